// The load limit of a stream read (operator>>): the caller's stream seen through a view
// that ends once the limit is reached.
#ifndef KELP_PARSER_STREAM_LIMIT_H_
#define KELP_PARSER_STREAM_LIMIT_H_

#include <stddef.h>

#include <new>
#include <streambuf>

#include "kelpdll.h"
#include "model/error.h"

namespace kelp {

// Passes the characters of `source` through one at a time, without a buffer of its own,
// so that the source stands exactly where reading stopped: the stream readers rely on
// that. After `limit` characters the view ends; a reader that asks for one more while
// the source has more records KELP_ERROR_LOAD_LIMIT on `doc` and sees the end.
//
// Every character taken goes into `tag`, the reading's buffer, so the view also grows
// that: by doubling, as a string does, but never past what the limit lets it hold.
class LimitedInput : public std::streambuf {
 public:
  LimitedInput(std::streambuf* source, size_t limit, KelpDocument* doc, KELP_STRING* tag)
      : source_(source), left_(limit), doc_(doc), tag_(tag) {}

  bool Exceeded() const { return exceeded_; }

 protected:
  int_type underflow() override { return left_ ? source_->sgetc() : Refuse(); }
  int_type uflow() override {
    if (!left_) return Refuse();
    if (!MakeRoom()) return traits_type::eof();
    int_type c = source_->sbumpc();
    if (!traits_type::eq_int_type(c, traits_type::eof())) --left_;
    return c;
  }

 private:
  int_type Refuse() {
    // A source that ends right at the limit is no reason to refuse.
    if (!exceeded_ && !traits_type::eq_int_type(source_->sgetc(), traits_type::eof())) {
      exceeded_ = true;
      RecordError(doc_, KELP_ERROR_LOAD_LIMIT);
    }
    return traits_type::eof();
  }

  // Room in the buffer for the character about to be taken. Memory that runs out is
  // recorded here: the stream's own handler would hide it as an end of input.
  bool MakeRoom() {
    size_t have = tag_->capacity();
    if (tag_->size() < have) return true;
    size_t most = tag_->size() + left_;
    try {
      if (have <= most / 2) {
        tag_->reserve(have * 2);
      } else {
        // A string grows to at least twice its capacity, so the last step makes a new
        // one of the size wanted.
        KELP_STRING grown;
        grown.reserve(most);
        grown.assign(*tag_);
        tag_->swap(grown);
      }
    } catch (const std::bad_alloc&) {
      RecordError(doc_, KELP_ERROR_OUT_OF_MEMORY);
      return false;
    }
    return true;
  }

  std::streambuf* source_;
  size_t left_;
  KelpDocument* doc_;
  KELP_STRING* tag_;
  bool exceeded_ = false;
};

}  // namespace kelp

#endif  // KELP_PARSER_STREAM_LIMIT_H_
