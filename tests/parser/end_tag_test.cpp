// End tags are matched against the open element's name several bytes at a time where
// the input allows it: every name length, every place of a mismatch and input that ends
// inside the end tag must be read as a byte-by-byte comparison reads them, also when
// the document ends right before a page the process may not read.
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"

#include <sys/mman.h>

namespace {

// A document copied so that its terminator is the last readable byte: the page after it
// is unmapped, so a read past the terminator beyond its page would crash the test.
class PageEnd {
 public:
  PageEnd() : page_(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
    void* map =
        mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return;
    pages_ = static_cast<char*>(map);
    if (mprotect(pages_ + page_, page_, PROT_NONE) != 0) {
      munmap(pages_, 2 * page_);
      pages_ = nullptr;
    }
  }
  ~PageEnd() {
    if (pages_) munmap(pages_, 2 * page_);
  }
  bool ok() const { return pages_ != nullptr; }
  const char* Place(const std::string& text) {
    char* start = pages_ + page_ - 1 - text.size();
    memcpy(start, text.data(), text.size());
    start[text.size()] = 0;
    return start;
  }

 private:
  size_t page_;
  char* pages_ = nullptr;
};

struct Outcome {
  bool error;
  int id;
  std::string root;
};

Outcome ParseAt(const char* text) {
  KelpDocument doc;
  doc.Parse(text);
  const KelpElement* root = doc.RootElement();
  return {doc.Error(), doc.ErrorId(), root ? root->ValueStr() : std::string()};
}

std::string NameOf(size_t length) {
  std::string name;
  for (size_t i = 0; i < length; ++i) name += static_cast<char>('a' + i % 26);
  return name;
}

TEST(EndTag, MatchesItsNameOfEveryLength) {
  PageEnd end;
  ASSERT_TRUE(end.ok());
  for (size_t length = 1; length <= 40; ++length) {
    const std::string name = NameOf(length);
    for (const std::string& tail : {std::string(">"), std::string(" \t>")}) {
      const std::string text = "<" + name + ">x</" + name + tail;
      for (const char* in : {text.c_str(), end.Place(text)}) {
        const Outcome got = ParseAt(in);
        EXPECT_FALSE(got.error) << text;
        EXPECT_EQ(got.root, name);
      }
    }
  }
}

TEST(EndTag, RejectsEveryOtherName) {
  PageEnd end;
  ASSERT_TRUE(end.ok());
  for (size_t length = 1; length <= 20; ++length) {
    const std::string name = NameOf(length);
    std::vector<std::string> others = {name.substr(0, length - 1), name + "z"};
    for (size_t i = 0; i < length; ++i) {
      std::string other = name;
      other[i] = 'Z';  // a mismatch at each place
      others.push_back(other);
    }
    for (const std::string& other : others) {
      const std::string text = "<" + name + "></" + other + ">";
      for (const char* in : {text.c_str(), end.Place(text)}) {
        const Outcome got = ParseAt(in);
        EXPECT_TRUE(got.error) << text;
        EXPECT_EQ(got.id, KELP_ERROR_READING_END_TAG) << text;
      }
    }
  }
}

// The input ends inside the end tag: after each byte of "</name>" but the last.
TEST(EndTag, InputEndingInsideItIsAnError) {
  PageEnd end;
  ASSERT_TRUE(end.ok());
  for (size_t length : {1u, 2u, 3u, 7u, 15u, 16u, 17u}) {
    const std::string name = NameOf(length);
    const std::string closing = "</" + name + ">";
    for (size_t cut = 2; cut < closing.size(); ++cut) {
      const std::string text = "<" + name + ">" + closing.substr(0, cut);
      for (const char* in : {text.c_str(), end.Place(text)}) {
        EXPECT_TRUE(ParseAt(in).error) << text;
      }
    }
  }
}

}  // namespace
