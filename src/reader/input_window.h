// The part of a reader's input that is in memory: the bytes from the token being read
// on, followed by a 0 terminator, so that the tree's scanners run on it unchanged. It
// is refilled in chunks of a fixed size; the bytes before what the reader still needs
// are dropped (the rest moves to the front) rather than the window growing, so its size
// follows the longest token, never the input.
#ifndef KELP_READER_INPUT_WINDOW_H_
#define KELP_READER_INPUT_WINDOW_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "files/byte_source.h"
#include "kelpdll.h"

namespace kelp {

class InputWindow {
 public:
  InputWindow() = default;
  InputWindow(const InputWindow&) = delete;
  InputWindow& operator=(const InputWindow&) = delete;
  ~InputWindow() { free(bytes_); }

  // Starts over on `source`, reading `chunk` bytes at a time. False when memory runs out.
  bool Reset(std::unique_ptr<ByteSource> source, size_t chunk) {
    source_ = std::move(source);
    // So large a chunk could not be had anyway; the bound keeps the sizes below from
    // overflowing.
    const size_t largest = SIZE_MAX / 4;
    chunk_ = chunk ? (chunk < largest ? chunk : largest) : 1;
    size_ = 0;
    base_ = 0;
    ended_ = false;
    fault_ = 0;
    return Reserve(chunk_ + 1);
  }
  void Release() {
    source_.reset();
    free(bytes_);
    bytes_ = nullptr;
    capacity_ = size_ = 0;
    ended_ = true;
  }

  char* Begin() const { return bytes_; }
  char* End() const { return bytes_ + size_; }
  size_t Size() const { return size_; }
  size_t Capacity() const { return capacity_; }
  // The offset in the whole input of the window's first byte.
  uint64_t Base() const { return base_; }
  // True once the input has no more bytes: the terminator is its end.
  bool Ended() const { return ended_; }
  // The KELP_ERROR_ code of a failed read, or 0.
  int Fault() const { return fault_; }

  // Drops the bytes before `keep` (an index: the kept bytes move to the front, their
  // index falls by `keep`), then reads until at least as many new bytes as the window
  // then holds (a chunk at least) are in, or the input ends: a token that needs many
  // reads is scanned again a number of times that grows with the logarithm of its
  // length only. The bytes may move in memory (Begin() changes). False when nothing
  // could be read: the end of the input, or a fault (Fault(), KELP_ERROR_OUT_OF_MEMORY
  // when the window could not grow).
  bool More(size_t keep) {
    if (keep) {
      memmove(bytes_, bytes_ + keep, size_ - keep);
      size_ -= keep;
      base_ += keep;
      bytes_[size_] = 0;
    }
    if (ended_) return false;
    const size_t goal = size_ + (size_ > chunk_ ? size_ : chunk_);
    bool any = false;
    while (size_ < goal) {
      if (capacity_ < size_ + chunk_ + 1 &&
          !Reserve(2 * capacity_ > size_ + chunk_ + 1 ? 2 * capacity_ : size_ + chunk_ + 1)) {
        fault_ = KELP_ERROR_OUT_OF_MEMORY;
        ended_ = true;
        return false;
      }
      const size_t got = source_ ? source_->Read(bytes_ + size_, chunk_) : 0;
      if (!got) {
        ended_ = true;
        if (source_) fault_ = source_->Fault();
        break;
      }
      size_ += got;
      any = true;
    }
    bytes_[size_] = 0;
    return any;
  }

 private:
  bool Reserve(size_t capacity) {
    if (capacity <= capacity_) {
      if (bytes_) bytes_[size_] = 0;
      return true;
    }
    char* grown = static_cast<char*>(realloc(bytes_, capacity));
    if (!grown) return false;
    bytes_ = grown;
    capacity_ = capacity;
    bytes_[size_] = 0;
    return true;
  }

  std::unique_ptr<ByteSource> source_;
  char* bytes_ = nullptr;
  size_t capacity_ = 0;
  size_t size_ = 0;
  size_t chunk_ = 1;
  uint64_t base_ = 0;
  bool ended_ = true;
  int fault_ = 0;
};

}  // namespace kelp

#endif  // KELP_READER_INPUT_WINDOW_H_
