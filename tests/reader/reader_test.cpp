// The pull reader against the tree: every document the reader reads gives the events a
// walk of Parse's tree of exactly that document's bytes gives, in every chunk size, and
// a reading that fails fails as that parse does, at the same row and column.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "reader/reader_events.h"
#include "support/wide_text.h"

namespace {

using reader_test::ReadAll;
using reader_test::Reading;
using reader_test::ReadOptions;
using reader_test::TreeEvents;

// Documents that exercise each kind of token, the text rules and the ways a token can
// straddle a chunk boundary.
const char* const kDocuments[] = {
    "<a/>",
    "<a></a>",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- head -->\n<root a=\"1\" b='two'>\n"
    "  <item id=\"7\">text</item>\n  <item/>\n</root>\n",
    "<p>Open the <b>menu</b> now</p>",
    "<p>  lead and trail  </p>",
    "<p> <b>x</b> <i>y</i> </p>",
    "<p>a &amp; b &lt; c &#65;&#x42; &unknown; &#x2014;</p>",
    "<p>&#x41<x;tail</p>",
    "<a x=\"&#65;&quot;&lt;\" y='tab\there' z=\"line\nbreak\"/>",
    "<a x=unquoted y=2/>",
    "<a><![CDATA[ <not> markup ]] ]]></a>",
    "<a><!-- a -- comment --><?pi data?><!weird></a>",
    "<!DOCTYPE a [ <!ENTITY e 'v>w'> <!-- ] > --> <?p ]>?> ]>\n<a>&e;</a>",
    "<!DOCTYPE a SYSTEM \"x>y.dtd\">\n<a/>",
    "<a xml:space=\"preserve\">  kept  <b>  also </b><c xml:space=\"default\">  squeezed  </c>"
    "  </a>",
    "<a>\n  <b xml:space='preserve'> <c> </c> </b>\n  <d> </d>\n</a>",
    "\xEF\xBB\xBF<a>bom</a>",
    "<?xml version='1.0' encoding='ISO-8859-1'?><a>&#xE9;&#x2014;\xE9</a>",
    "<?xml version='1.0' encoding='windows-1252'?><a>&#x2014;</a>",
    "<a>caf\xC3\xA9 \xE2\x82\xAC</a>",
    "\t<a>\n\t\t<b>tabs</b>\n</a>",
    "lead text <a/>",
    "<a><?xml version='1.1'?></a>",
    "<a>x</a  >",
    "<a\n  first=\"1\"\n  second=\"2\"\n>body</a>",
    "<a/>\n<b/>\n<c>three</c>",
    "<a/><!-- after -->",
    "<a/>\n\xEF\xBB\xBF<?xml version='1.0'?><b/>",
    "<r><a/><a/><a/><b><c><d>deep</d></c></b></r>",
    "<!DOCTYPE a [ <!ENTITY e 'v'>",
    "<1a/>< a/>",
    "<?xml a\" version=\"x>y\" encoding='UTF-8'?><a/>",
    "<?xml version=\"1.0\" foo=\"b>r\" standalone=yes ?><a/>",
    "<?XML VERSION='1.0'?><a/>",
    "<?xml version=\"&#x;\"?><a/>",
    "<a/>\n&#32;<!-- a blank text, then markup: a document -->",
};

// Inputs that fail, each somewhere else.
const char* const kFailures[] = {
    "",
    "   \n",
    "just text",
    "<a>",
    "<a>text",
    "<a>\n  ",
    "<a></b>",
    "<a b=\"1\" b=\"2\"/>",
    "<a b/>",
    "<a b=\"1\"/ >",
    "<a><!-- never closed",
    "<a><![CDATA[ never closed",
    "<a><!never closed",
    "<?xml version='1.0'",
    "<a>&#xZZ;</a>",
    "<a>&#12</a>",
    "<a><b></a>",
    "<a>\n<b>\n</c>",
    "<a/>\n<b>",
    "<a/>trailing text",
    "<a/>\n&#32;\n",  // a text whose value is blank is still text, not white space
    "<a/>&#10;&#9;",
    "<a><?xml version=1\"></a>",
    "<a><?xml version></a>",
    "<a><?xml version='1' encoding=\"x?></a>",
    "<?xml version=\"1.0\" encoding='UTF-8",
};

std::vector<size_t> Chunks() {
  std::vector<size_t> chunks;
  for (size_t chunk = 1; chunk <= 17; ++chunk) chunks.push_back(chunk);
  chunks.push_back(64);
  chunks.push_back(64 * 1024);
  return chunks;
}

// The reader's documents, each against the tree of its own bytes.
void ExpectAsTree(const std::string& text, const ReadOptions& options) {
  SCOPED_TRACE("chunk " + std::to_string(options.chunk) +
               (options.keepWhiteSpace ? ", white space kept" : "") + ": " + text);
  const Reading reading = ReadAll(text, options);
  uint64_t start = 0;
  for (size_t i = 0; i < reading.documents.size(); ++i) {
    const reader_test::ReadDocument& document = reading.documents[i];
    if (!document.complete) break;  // judged below with the rest of the input
    int errorId = 0, errorRow = 0, errorCol = 0;
    const std::string bytes = text.substr(start, document.end - start);
    EXPECT_EQ(TreeEvents(bytes, options, &errorId, &errorRow, &errorCol), document.events)
        << "document " << i;
    EXPECT_EQ(0, errorId) << "document " << i;
    start = document.end;
  }
  if (reading.errorId) {
    int errorId = 0, errorRow = 0, errorCol = 0;
    TreeEvents(text.substr(start), options, &errorId, &errorRow, &errorCol);
    EXPECT_EQ(errorId, reading.errorId);
    EXPECT_EQ(errorRow, reading.errorRow);
    EXPECT_EQ(errorCol, reading.errorCol);
  }
}

// ExpectAsTree for `document` in every chunk size, white space kept and dropped; a
// document that `fails` must also report an error each time.
void ExpectAsTreeInEveryChunkSize(const char* document, bool fails) {
  for (bool keep : {false, true})
    for (size_t chunk : Chunks()) {
      ReadOptions options;
      options.chunk = chunk;
      options.keepWhiteSpace = keep;
      ExpectAsTree(document, options);
      if (fails) {
        EXPECT_NE(0, ReadAll(document, options).errorId) << document;
      }
    }
}

TEST(Reader, EventsAreTheTreesInEveryChunkSize) {
  for (const char* document : kDocuments) ExpectAsTreeInEveryChunkSize(document, false);
}

TEST(Reader, FailuresAreTheTreesInEveryChunkSize) {
  for (const char* document : kFailures) ExpectAsTreeInEveryChunkSize(document, true);
}

TEST(Reader, TabSizeCountsColumnsAsTheTree) {
  for (int tabs : {1, 4, 8})
    for (size_t chunk : {size_t(1), size_t(5), size_t(4096)}) {
      ReadOptions options;
      options.chunk = chunk;
      options.tabSize = tabs;
      ExpectAsTree("\t<a>\n\t\t<b\tc='1'>\tx</b>\n</a>", options);
    }
}

// Input whose encoding fails partway: the tokens that lie wholly before the fault are
// read as if the input went on, then the fault ends the reading (or an error met first
// in those tokens does), the same in every chunk size, one chunk of the whole input too.
TEST(Reader, AFaultOfTheEncodingEndsTheReadingAlikeInEveryChunkSize) {
  struct Case {
    const char* name;
    const char* before;  // the text before a lone surrogate
    size_t events;
    int error;
    int row;
    int col;
  } const cases[] = {
      {"after whole tokens", "<a>\n<b>text</b>\n<c x='1'/>", 6, KELP_ERROR_ENCODING, 3, 11},
      {"inside a text", "<a>some text", 1, KELP_ERROR_ENCODING, 1, 13},
      {"after an error of its own", "<a b/>\n<c>", 0, KELP_ERROR_READING_ATTRIBUTES, 1, 5},
      // Counted from the start of the document it falls in, not the one before.
      {"in a later document", "<abcdefgh></abcdefgh>  ", 3, KELP_ERROR_ENCODING, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = kelp_test::Encode(c.before, KELP_FILE_UTF16LE, true) +
                              kelp_test::Unit(0xD800, KELP_FILE_UTF16LE) +
                              kelp_test::Encode("</a>", KELP_FILE_UTF16LE, false);
    std::vector<size_t> chunks = Chunks();
    chunks.push_back(input.size());
    for (size_t chunk : chunks) {
      SCOPED_TRACE("chunk " + std::to_string(chunk));
      ReadOptions options;
      options.chunk = chunk;
      const Reading reading = ReadAll(input, options);
      size_t events = 0;
      for (const reader_test::ReadDocument& document : reading.documents)
        events += document.events.size();
      EXPECT_EQ(c.events, events);
      EXPECT_EQ(c.error, reading.errorId);
      EXPECT_EQ(c.row, reading.errorRow);
      EXPECT_EQ(c.col, reading.errorCol);
    }
  }
}

}  // namespace
