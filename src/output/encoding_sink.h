// Output in the encoding of a document's file. The layouts write UTF-8 whatever the
// target; a save of a document read in UTF-16, UTF-32 or a code page of several bytes a
// character puts this sink between the layout and the file, so that the file comes back
// in the form it was read in.
#ifndef KELP_OUTPUT_ENCODING_SINK_H_
#define KELP_OUTPUT_ENCODING_SINK_H_

#include <new>
#include <string>

#include "kelpdll.h"
#include "model/text_encode.h"
#include "output/sink.h"

namespace kelp {

// Encodes what it is given and hands the result to `target`. A character cut between two
// drains waits for the rest; bytes that are no UTF-8 character, or a character the code
// page lacks, fail the write from there on.
class EncodingSink : public Sink {
 public:
  EncodingSink(Sink& target, KelpFileEncoding encoding, const char* codePage)
      : target_(target), encoder_(encoding, codePage) {}

  // Flushes this sink and then the target. False when a write failed, or when the text
  // ended inside a character.
  bool Finish() {
    bool ok = Flush();
    ok = encoder_.Finish() && ok;
    return target_.Flush() && ok;
  }

 private:
  bool Drain(const char* p, size_t n) override {
    try {
      encoded_.clear();
      if (!encoder_.Encode(p, n, &encoded_)) return false;
    } catch (const std::bad_alloc&) {
      return false;
    }
    target_.Put(encoded_.data(), encoded_.size());
    return target_.ok();
  }

  Sink& target_;
  TextEncoder encoder_;
  std::string encoded_;
};

}  // namespace kelp

#endif  // KELP_OUTPUT_ENCODING_SINK_H_
