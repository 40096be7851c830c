// The strict scan read as the input comes against the scan of the whole text: the same
// verdict, message and place, on generated documents large enough that the scan drops
// what lies behind it, cut into pieces of any size, and on the W3C suite when present.
#include <dirent.h>
#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wellformed.h"

namespace {

using kelp_tool::CheckWellFormed;
using kelp_tool::CheckWellFormedStream;
using kelp_tool::WellFormedError;
using kelp_tool::WfSource;

// The text in pieces of `size` bytes.
class Pieces : public WfSource {
 public:
  Pieces(const std::string& text, size_t size) : text_(text), size_(size) {}
  bool Next(std::string* piece) override {
    if (at_ >= text_.size()) return false;
    *piece = text_.substr(at_, size_);
    at_ += size_;
    return true;
  }

 private:
  const std::string& text_;
  size_t size_;
  size_t at_ = 0;
};

void ExpectSameVerdict(const std::string& text, const std::string& what) {
  WellFormedError whole;
  bool whole_ok = CheckWellFormed(text, &whole);
  for (size_t size : {size_t{1}, size_t{7}, size_t{4096}, size_t{1} << 20}) {
    SCOPED_TRACE(what + " in pieces of " + std::to_string(size));
    Pieces pieces(text, size);
    WellFormedError streamed;
    EXPECT_EQ(CheckWellFormedStream(&pieces, &streamed), whole_ok);
    EXPECT_EQ(streamed.message, whole.message);
    EXPECT_EQ(streamed.row, whole.row);
    EXPECT_EQ(streamed.col, whole.col);
  }
}

// About `size` bytes of records over many lines, each line ended by `eol`.
std::string Records(size_t size, const char* eol) {
  std::string text = std::string("<?xml version=\"1.0\"?>") + eol + "<records>" + eol;
  for (int i = 0; text.size() < size; ++i) {
    text += "\t<record id=\"" + std::to_string(i) + "\" note='a &amp; b'><v>caf\xC3\xA9 " +
            std::to_string(i) + "</v><!-- c --><![CDATA[x < y]]><?pi z?></record>" + eol;
  }
  return text;
}

TEST(StrictStream, LargeDocumentsGiveTheVerdictsOfTheWholeText) {
  const size_t kSize = 3u << 20;  // the scan drops what lies a megabyte behind
  for (const char* eol : {"\n", "\r\n", "\r"}) {
    std::string records = Records(kSize, eol);
    std::string name = eol[0] == '\n' ? "LF" : eol[1] ? "CRLF" : "CR";
    ExpectSameVerdict(records + "</records>" + eol, name + ", well-formed");
    ExpectSameVerdict(records, name + ", the root not closed");
    ExpectSameVerdict(records + "<record>\x01</record></records>", name + ", a control character");
    ExpectSameVerdict(records + "<a></b></records>", name + ", a mismatched end tag");
    ExpectSameVerdict(records + "</records><second/>", name + ", a second root");
    ExpectSameVerdict(records + "<a b='1' b='2'/></records>", name + ", a repeated attribute");
    ExpectSameVerdict(records + "<!-- a -- b --></records>", name + ", '--' in a comment");
  }
  // One piece of text longer than what the scan keeps behind, with a fault at its end.
  std::string long_text = "<a>" + std::string(3u << 20, 'x') + " & </a>";
  ExpectSameVerdict(long_text, "a long text");
  std::string long_line = "<a>" + std::string(3u << 20, ' ') + "<b x=1/></a>";
  ExpectSameVerdict(long_line, "a long line");
  // A document type declaration whose subset holds what looks like its end.
  std::string doctype =
      "<!DOCTYPE a [<!ENTITY e \"]>\"><!-- ]> --><?pi ]>?><!ATTLIST a x CDATA '>'>]>" +
      std::string(2u << 20, ' ') + "<a>&e;&f;</a>";
  ExpectSameVerdict(doctype, "a document type declaration");
}

// UTF-8 `text` (of characters below U+10000) in UTF-16LE after its mark.
std::string Utf16(const std::string& text) {
  std::string out = "\xFF\xFE";
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned code = c;
    size_t n = 1;
    if (c >= 0xE0)
      code = c & 0x0F, n = 3;
    else if (c >= 0xC0)
      code = c & 0x1F, n = 2;
    for (size_t k = 1; k < n; ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out += static_cast<char>(code & 0xFF);
    out += static_cast<char>(code >> 8);
    i += n;
  }
  return out;
}

TEST(StrictStream, LargeUtf16DocumentsGiveTheVerdictsOfTheWholeText) {
  std::string records = Records(3u << 20, "\n");
  ExpectSameVerdict(Utf16(records + "</records>\n"), "well-formed");
  ExpectSameVerdict(Utf16(records + "</records>\n") + "<", "an odd last byte");
  ExpectSameVerdict(Utf16(records + "<a></b></records>"), "a mismatched end tag");
  // A fault of the scan early and one of the encoding late: the encoding's is reported,
  // as the whole text is decoded before it is scanned.
  ExpectSameVerdict(Utf16("<records><a></b>" + records.substr(40) + "</records>") + "\x00\xDC",
                    "an unpaired surrogate at the end");
  std::string middle = Utf16(records);
  middle.insert(middle.size() / 2 & ~size_t{1}, "\x00\xD8");
  ExpectSameVerdict(middle + Utf16("</records>").substr(2), "an unpaired surrogate inside");
}

void Walk(const std::string& dir, std::vector<std::string>* files) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    if (e->d_type == DT_DIR)
      Walk(path, files);
    else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0)
      files->push_back(path);
  }
  closedir(d);
}

TEST(StrictStream, TheConformanceSuiteGivesTheVerdictsOfTheWholeText) {
#ifdef KELP_CORPUS_DIR
  std::vector<std::string> files;
  Walk(KELP_CORPUS_DIR, &files);
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ExpectSameVerdict(text.str(), file);
  }
#else
  GTEST_SKIP() << "the W3C suite is not at hand";
#endif
}

}  // namespace
