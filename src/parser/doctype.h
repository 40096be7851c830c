// Finds the end of a document type declaration. Unknown markup otherwise ends at its
// first '>', but a DOCTYPE may carry an internal subset whose declarations hold '>'
// themselves (<!DOCTYPE a [ <!ENTITY b 'c'> ]>); cutting it there would leave " ]>"
// behind as stray text and hide the rest of the document.
//
// Use: once the bytes after '<' are known to begin with "!DOCTYPE", feed every byte
// after the '<' (the '!' first), in order, to one scanner. Feed returns true for the
// byte that is the declaration's closing '>'; that byte is not part of the node's
// value. The scanner never looks ahead, so the same code serves a buffer and a stream;
// the caller stops at the end of input itself. The parse of a text in memory treats a
// declaration that never closes as other markup (it ends at its first '>').
//
// Rules: a quoted literal ('...' or "...") hides '>' and '['. A '[' opens the internal
// subset, which runs to its matching ']'; inside it, quoted literals, comments
// (<!-- ... -->) and processing instructions (<? ... ?>) hide '>', '[' and ']'. The
// first '>' outside the subset and outside a literal ends the declaration.
#ifndef KELP_PARSER_DOCTYPE_H_
#define KELP_PARSER_DOCTYPE_H_

namespace kelp {

class DoctypeScanner {
 public:
  // True when `c` is the final '>' of the declaration.
  bool Feed(char c) {
    switch (state_) {
      case kQuoted:
        if (c == quote_) state_ = kPlain;
        return false;
      case kComment:
        // "-->" ends the comment; any run of two or more dashes before '>' will do.
        if (c == '-') {
          if (dashes_ < 2) ++dashes_;
        } else if (c == '>' && dashes_ == 2) {
          state_ = kPlain;
        } else {
          dashes_ = 0;
        }
        return false;
      case kPi:
        if (c == '>' && question_) state_ = kPlain;
        question_ = (c == '?');
        return false;
      case kPlain:
        break;
    }
    if (depth_ > 0) return FeedSubset(c);
    if (c == '"' || c == '\'') {
      quote_ = c;
      state_ = kQuoted;
    } else if (c == '[') {
      depth_ = 1;
      markup_ = 0;
    } else if (c == '>') {
      return true;
    }
    return false;
  }

 private:
  bool FeedSubset(char c) {
    // markup_ counts how much of "<!--" (or "<?") has just been seen.
    if (markup_ == 1 && c == '?') {
      state_ = kPi;
      question_ = false;
      markup_ = 0;
      return false;
    }
    if ((markup_ == 1 && c == '!') || (markup_ >= 2 && markup_ < 4 && c == '-')) {
      if (++markup_ == 4) {
        state_ = kComment;
        dashes_ = 0;
        markup_ = 0;
      }
      return false;
    }
    markup_ = (c == '<') ? 1 : 0;
    if (c == '"' || c == '\'') {
      quote_ = c;
      state_ = kQuoted;
    } else if (c == '[') {
      ++depth_;
    } else if (c == ']') {
      --depth_;
    }
    return false;
  }

  enum State { kPlain, kQuoted, kComment, kPi };
  State state_ = kPlain;
  char quote_ = 0;
  int depth_ = 0;          // open '[' of the subset
  int markup_ = 0;         // progress through "<!--" inside the subset
  int dashes_ = 0;         // trailing dashes seen inside a comment
  bool question_ = false;  // the last byte of a processing instruction was '?'
};

}  // namespace kelp

#endif  // KELP_PARSER_DOCTYPE_H_
