// The buffering shared by every sink, and the one write each target needs.
#include <limits.h>
#include <zlib.h>

#include <exception>
#include <ostream>

#include "kelpdll.h"
#include "output/sink.h"

namespace kelp {

const char Sink::kSpaces[] = "                                                                ";

void Sink::PutSpaces(unsigned long long n) {
  if (n > kCapacity) {
    FlushBuffer();
    if (ok_) ok_ = DrainSpaces(n);
    return;
  }
  if (n > kCapacity - len_) FlushBuffer();
  memset(buf_ + len_, ' ', n);
  len_ += n;
}

bool Sink::DrainSpaces(unsigned long long n) {
  // The buffer is empty here; it is filled once and written as often as needed.
  memset(buf_, ' ', kCapacity);
  for (; n > kCapacity; n -= kCapacity)
    if (!Drain(buf_, kCapacity)) return false;
  return Drain(buf_, n);
}

void Sink::FlushBuffer() {
  if (len_ > 0 && ok_) ok_ = Drain(buf_, len_);
  len_ = 0;
}

void Sink::PutLong(const char* p, size_t n) {
  FlushBuffer();
  if (n >= kCapacity) {
    if (ok_) ok_ = Drain(p, n);
    return;
  }
  memcpy(buf_, p, n);
  len_ = n;
}

bool Sink::Flush() {
  FlushBuffer();
  return ok_;
}

bool FileSink::Drain(const char* p, size_t n) { return file_ && fwrite(p, 1, n, file_) == n; }

bool GzSink::Drain(const char* p, size_t n) {
  if (!gz_) return false;
  gzFile gz = static_cast<gzFile>(gz_);
  // gzwrite takes an unsigned length and reports the bytes taken as an int.
  const size_t kChunk = 1u << 30;
  while (n > 0) {
    const unsigned part = static_cast<unsigned>(n < kChunk ? n : kChunk);
    if (gzwrite(gz, p, part) != static_cast<int>(part)) return false;
    p += part;
    n -= part;
  }
  return true;
}

bool StringSink::Drain(const char* p, size_t n) {
  // Running out of memory is a failed write like any other; nothing may escape a
  // sink, whose destructor flushes.
  try {
    out_->append(p, n);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool StreamSink::Drain(const char* p, size_t n) {
  try {
    out_.write(p, static_cast<std::streamsize>(n));
  } catch (...) {
    return false;
  }
  return !out_.fail();
}

bool WriterSink::Drain(const char* p, size_t n) { return writer_.Put(p, n); }

}  // namespace kelp
