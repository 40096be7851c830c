// Where printed bytes go. Every layout of the output subsystem writes its text once,
// over a Sink; the channels differ only in Drain. Small writes are batched in a local
// buffer so a target sees few, large writes; the first failed write sticks, and the
// caller checks once, after Flush.
#ifndef KELP_OUTPUT_SINK_H_
#define KELP_OUTPUT_SINK_H_

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <iosfwd>
#include <string>

class KelpWriter;

namespace kelp {

class Sink {
 public:
  Sink() = default;
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;
  virtual ~Sink() = default;

  void Put(char c) {
    if (len_ == kCapacity) FlushBuffer();
    buf_[len_++] = c;
  }
  void Put(const char* p, size_t n) {
    if (n <= kCapacity - len_) {
      Copy(buf_ + len_, p, n);
      len_ += n;
      return;
    }
    PutLong(p, n);
  }
  void Put(const char* s) { Put(s, strlen(s)); }
  void Put(const std::string& s) { Put(s.data(), s.size()); }
  // Four spaces per level; nothing for a depth of 0 or less. Wide, so that levels
  // below a depth of INT_MAX are indented too.
  void PutIndent(long long depth) {
    if (depth <= 0) return;
    if (depth <= kShortIndent) {
      Put(kSpaces, static_cast<size_t>(depth) * 4);
      return;
    }
    PutSpaces(static_cast<unsigned long long>(depth) * 4);
  }

  // Room for `n` more bytes in the buffer, to be written in place and then taken with
  // Commit(n); null when they do not fit, and the caller puts them piece by piece.
  char* Room(size_t n) { return n <= kCapacity - len_ ? buf_ + len_ : nullptr; }
  void Commit(size_t n) { len_ += n; }

  // Hands the buffered bytes to the target. Returns false when any write has failed.
  bool Flush();
  bool ok() const { return ok_; }

 protected:
  static const size_t kCapacity = 16384;

 private:
  static const int kShortIndent = 16;
  static const char kSpaces[];  // kShortIndent * 4 spaces

  void PutSpaces(unsigned long long n);

  // Writes all n bytes to the target; false when it could not.
  virtual bool Drain(const char* p, size_t n) = 0;
  // Writes n spaces, more than the buffer holds, to the target. By default whole
  // buffers of spaces through Drain; a target may count them instead.
  virtual bool DrainSpaces(unsigned long long n);

 public:
  // Most pieces are a few bytes long (tags, names, short values): copy those with
  // fixed-size moves that compile inline, instead of a library call each.
  static void Copy(char* to, const char* from, size_t n) {
    if (n >= 8 && n <= 16) {
      memcpy(to, from, 8);
      memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      memcpy(to, from, 4);
      memcpy(to + n - 4, from + n - 4, 4);
    } else if (n < 4) {
      for (size_t i = 0; i < n; ++i) to[i] = from[i];
    } else {
      memcpy(to, from, n);
    }
  }

 private:
  void FlushBuffer();
  void PutLong(const char* p, size_t n);

  char buf_[kCapacity];
  size_t len_ = 0;
  bool ok_ = true;
};

// A C stream opened for writing.
class FileSink : public Sink {
 public:
  explicit FileSink(FILE* file) : file_(file) {}
  ~FileSink() override { Flush(); }

 private:
  bool Drain(const char* p, size_t n) override;
  FILE* file_;
};

// A zlib gzFile opened for writing, passed untyped. Pieces of any length are written
// whole: the formatted zlib write silently drops anything longer than its buffer.
class GzSink : public Sink {
 public:
  explicit GzSink(void* gz) : gz_(gz) {}
  ~GzSink() override { Flush(); }

 private:
  bool Drain(const char* p, size_t n) override;
  void* gz_;
};

// Appends to a string the caller owns.
class StringSink : public Sink {
 public:
  explicit StringSink(std::string* out) : out_(out) {}
  ~StringSink() override { Flush(); }

 private:
  bool Drain(const char* p, size_t n) override;
  std::string* out_;
};

// A standard output stream. A stream that throws on failure would throw out of the
// sink's destructor, so its exception counts as a failed write; the caller reports
// the failure on the stream once the walk is over.
class StreamSink : public Sink {
 public:
  explicit StreamSink(std::ostream& out) : out_(out) {}
  ~StreamSink() override { Flush(); }

 private:
  bool Drain(const char* p, size_t n) override;
  std::ostream& out_;
};

// A host's KelpWriter. Its Put may throw: the exception leaves through the write, and
// this sink, unlike the others, does not flush from its destructor, so that nothing is
// handed to the writer after it threw or said stop.
class WriterSink : public Sink {
 public:
  explicit WriterSink(KelpWriter& writer) : writer_(writer) {}

 private:
  bool Drain(const char* p, size_t n) override;
  KelpWriter& writer_;
};

}  // namespace kelp

#endif  // KELP_OUTPUT_SINK_H_
