// The reader's memory follows its longest token, never its input: a long input made as
// it is read passes through a window that stays small.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "files/byte_source.h"
#include "kelpdll.h"
#include "reader/reader_core.h"

namespace {

// A document of `records` records made as it is read: nothing of it is stored but the
// record being handed out. Record 0 may carry a long text of `longText` bytes.
class RecordSource : public kelp::ByteSource {
 public:
  RecordSource(long records, size_t longText) : left_(records), longText_(longText) {
    pending_ = "<?xml version=\"1.0\"?>\n<records>\n";
  }

  size_t Read(char* out, size_t size) override {
    size_t given = 0;
    while (given < size) {
      if (at_ == pending_.size()) {
        if (!Next()) break;
      }
      const size_t n = std::min(size - given, pending_.size() - at_);
      memcpy(out + given, pending_.data() + at_, n);
      at_ += n;
      given += n;
    }
    return given;
  }

 private:
  bool Next() {
    if (left_ < 0) return false;
    at_ = 0;
    if (left_ == 0) {
      pending_ = "</records>\n";
      left_ = -1;
      return true;
    }
    pending_ = "  <record id=\"" + std::to_string(left_) + "\" kind='plain'><name>record " +
               std::to_string(left_) + "</name><!-- c --><v>" + std::to_string(left_ * 31) +
               "</v></record>\n";
    if (longText_) {
      pending_ = "  <long>" + std::string(longText_, 'x') + "</long>\n";
      longText_ = 0;
    }
    --left_;
    return true;
  }

  long left_;
  size_t longText_;
  std::string pending_;
  size_t at_ = 0;
};

struct Reading {
  long records = 0;
  size_t largestWindow = 0;
  bool error = false;
};

Reading ReadRecords(long records, size_t longText, size_t chunk) {
  kelp::ReaderCore reader;
  reader.chunkSize = chunk;
  Reading run;
  EXPECT_TRUE(reader.Open(std::unique_ptr<kelp::ByteSource>(new RecordSource(records, longText)),
                          KELP_ENCODING_UNKNOWN, 0));
  while (reader.Read()) {
    run.largestWindow = std::max(run.largestWindow, reader.BufferedCapacity());
    if (reader.event == KelpReader::START_ELEMENT && *reader.name == "record") ++run.records;
  }
  run.error = reader.document.Error();
  return run;
}

TEST(ReaderMemory, TheWindowStaysAsSmallAsItsChunksOnALongInput) {
  for (size_t chunk : {size_t(64), size_t(4096), size_t(64 * 1024)}) {
    SCOPED_TRACE(chunk);
    const long records = chunk == 64 ? 20000 : 200000;  // 2 MB and 20 MB
    const Reading run = ReadRecords(records, 0, chunk);
    EXPECT_FALSE(run.error);
    EXPECT_EQ(records, run.records);
    // A chunk's worth of new bytes beside what is kept, grown at most twice.
    EXPECT_LE(run.largestWindow, 4 * chunk + 256);
  }
}

TEST(ReaderMemory, ALongTokenGrowsTheWindowToItsSizeOnly) {
  const size_t longText = 1 << 20;
  const Reading run = ReadRecords(100000, longText, 4096);
  EXPECT_FALSE(run.error);
  EXPECT_EQ(100000 - 1, run.records);  // the long text stands in for one
  EXPECT_GE(run.largestWindow, longText);
  EXPECT_LE(run.largestWindow, 4 * longText);
}

// White space between documents, however long, is kept by nothing.
class SpacedDocuments : public kelp::ByteSource {
 public:
  size_t Read(char* out, size_t size) override {
    size_t given = 0;
    for (; given < size && left_ > 0; ++given, --left_) {
      const long at = 16 * 1024 * 1024 - left_;
      out[given] = at < 4 ? "<a/>"[at] : left_ <= 4 ? "<b/>"[4 - left_] : (at % 80 ? ' ' : '\n');
    }
    return given;
  }

 private:
  long left_ = 16 * 1024 * 1024;
};

TEST(ReaderMemory, WhiteSpaceBetweenDocumentsIsNotKept) {
  kelp::ReaderCore reader;
  reader.chunkSize = 4096;
  ASSERT_TRUE(reader.Open(std::unique_ptr<kelp::ByteSource>(new SpacedDocuments),
                          KELP_ENCODING_UNKNOWN, 0));
  size_t largest = 0;
  int documents = 0;
  while (reader.Read()) {
    largest = std::max(largest, reader.BufferedCapacity());
    documents += reader.event == KelpReader::END_DOCUMENT;
  }
  EXPECT_FALSE(reader.document.Error()) << reader.document.ErrorDesc();
  EXPECT_EQ(2, documents);
  EXPECT_LE(largest, 4 * 4096 + 256);
}

}  // namespace
