// What a host does with the reader: open the ways it offers, walk several documents,
// query attributes, skip elements and take records as trees.
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "reader/reader_events.h"
#include "support/temp_dir.h"
#include "support/wide_text.h"

namespace {

using reader_test::EventLine;
using reader_test::SubtreeLines;

// The records sit at depth 2 and their children at depth 3, and the depth checks below rely on it.
// Between them the records hold an entity, a CDATA section, a comment and an empty element, so
// each kind of content passes through every test that uses this text.
const char kRecords[] =
    "<?xml version=\"1.0\"?>\n"
    "<records count=\"3\">\n"
    "  <record id=\"1\" ok=\"yes\" ratio=\"0.5\"><name>one</name><tag/></record>\n"
    "  <record id=\"2\" ok=\"no\"><name>two &amp; more</name><!-- note --></record>\n"
    "  <record id=\"-3\"><name><![CDATA[<three>]]></name></record>\n"
    "</records>\n";

// Stops at the first false from Read(), which means either the end of the input or an error. A
// caller that needs to tell them apart must look at the last line or at ErrorId().
std::vector<std::string> Events(KelpReader* reader) {
  std::vector<std::string> lines;
  while (reader->Read()) lines.push_back(EventLine(*reader));
  return lines;
}

// The chunk size is set before the open. At the default of 7, the 36-byte start tag of the first
// record spans at least six chunks, so a plain call already covers tokens cut at chunk borders.
std::vector<std::string> MemoryEvents(const std::string& text, size_t chunk = 7) {
  KelpReader reader;
  reader.SetChunkSize(chunk);
  EXPECT_TRUE(reader.OpenMemory(text.data(), text.size()));
  return Events(&reader);
}

TEST(ReaderInput, EveryWayInGivesTheSameEvents) {
  const std::vector<std::string> expected = MemoryEvents(kRecords);
  // Guards the reference itself. Had it stopped early with an error, the other ways in could stop
  // at the same place and still compare equal.
  ASSERT_EQ("end-document", expected.back());
  for (bool gzip : {false, true}) {
    SCOPED_TRACE(gzip ? "gzip" : "plain");
    kelp_test::TempFile file(kRecords, gzip);
    KelpReader byName;
    byName.SetChunkSize(5);
    ASSERT_TRUE(byName.OpenFile(file.name()));
    EXPECT_EQ(expected, Events(&byName));

    // This reader keeps the default chunk size, while the others use small ones, so the events
    // must not depend on it.
    FILE* stream = fopen(file.name(), "rb");
    ASSERT_TRUE(stream);
    KelpReader byStream;
    ASSERT_TRUE(byStream.Open(stream));
    EXPECT_EQ(expected, Events(&byStream));
    // The stream still belongs to the caller after the reader has reached its end: it is rewound,
    // read again and closed here, while byStream is still alive.
    rewind(stream);
    std::string bytes;
    char buffer[4096];
    // Copies the raw file, so in the gzip pass these bytes are still compressed. Appending by
    // length keeps any NUL bytes they contain.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, stream)) > 0;) bytes.append(buffer, n);
    fclose(stream);

    std::istringstream in(bytes);
    KelpReader byIstream;
    byIstream.SetChunkSize(2);
    ASSERT_TRUE(byIstream.Open(in));
    EXPECT_EQ(expected, Events(&byIstream));
  }
}

TEST(ReaderInput, AFileThatCannotBeOpenedIsAnError) {
  kelp_test::TempDir dir;
  KelpReader reader;
  EXPECT_FALSE(reader.OpenFile(dir.Path("missing.xml").c_str()));
  EXPECT_TRUE(reader.Error());
  EXPECT_EQ(KELP_ERROR_OPENING_FILE, reader.ErrorId());
  // A failed open leaves nothing to read: Read() returns false and the event stays NONE, so a host
  // that ignores the result of the open sees an empty input.
  EXPECT_FALSE(reader.Read());
  EXPECT_EQ(KelpReader::NONE, reader.Event());
  EXPECT_FALSE(reader.Open(static_cast<FILE*>(nullptr)));
  EXPECT_EQ(KELP_ERROR_OPENING_FILE, reader.ErrorId());
}

TEST(ReaderInput, ADamagedGzipFileFailsAfterWhatItHeld) {
  kelp_test::TempDir dir;
  std::string records = "<records>";
  // The numbers vary so that the compressed file stays large enough to hold many events before the
  // cut. The largest product, 19999 * 7919 = 158372081, fits an int.
  for (int i = 0; i < 20000; ++i)
    records += "<r n=\"" + std::to_string(i) + "\">" + std::to_string(i * 7919) + "</r>\n";
  records += "</records>";
  kelp_test::TempFile whole(records, true);
  std::string bytes;
  {
    FILE* f = fopen(whole.name(), "rb");
    ASSERT_TRUE(f);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    fclose(f);
  }
  // Multiplying first matters, since 2 / 3 alone is zero in integers; 9000 bytes become 6000. The
  // cut also removes the gzip trailer with its checksum and length.
  bytes.resize(bytes.size() * 2 / 3);  // cut inside the deflate stream
  const std::string path = dir.Path("cut.xml.gz");
  FILE* out = fopen(path.c_str(), "wb");
  ASSERT_TRUE(out);
  fwrite(bytes.data(), 1, bytes.size(), out);
  fclose(out);
  KelpReader reader;
  // The open succeeds because the head of the file is intact. The damage shows only when reading
  // reaches the cut, after the events before it have been delivered.
  ASSERT_TRUE(reader.OpenFile(path.c_str()));
  int events = 0;
  while (reader.Read()) ++events;
  EXPECT_GT(events, 0);
  EXPECT_EQ(KELP_ERROR_COMPRESSED_DATA, reader.ErrorId());
  EXPECT_FALSE(reader.Read());
}

// The lines of a document loaded from `path`, as the reader's events would be.
std::vector<std::string> LoadedLines(const char* path, int* errorId, int* errorRow, int* errorCol) {
  KelpDocument doc;
  doc.LoadFile(path);
  std::vector<std::string> lines;
  for (const KelpNode* child = doc.FirstChild(); child; child = child->NextSibling())
    SubtreeLines(*child, 1, &lines);
  // Added even when the load failed, so the lines are comparable only for a load without an error.
  // It also comes after all top-level nodes, whereas the reader ends a document right after its
  // root, so input given here must have nothing behind the root.
  lines.push_back("end-document");
  *errorId = doc.ErrorId();
  *errorRow = doc.Error() ? doc.ErrorRow() : 0;
  *errorCol = doc.Error() ? doc.ErrorCol() : 0;
  return lines;
}

TEST(ReaderInput, TextIsReadAsALoadReadsIt) {
  // Mixes CR LF and lone CR in text, in an attribute value and under xml:space, with characters of
  // two and four UTF-8 bytes. The four-byte one becomes a surrogate pair in UTF-16. The
  // declaration names no encoding, so the same body can be encoded in each form.
  const std::string body =
      "<?xml version=\"1.0\"?>\r\n<a x=\"1\r\n2\">caf\xC3\xA9\r\n<b>\xF0\x9F\x8D\x80</b>\r"
      "<c xml:space='preserve'>\r\n kept\r</c></a>";
  // The surrogate case is joined from three pieces, and only the first carries a mark, because a
  // mark belongs at the start of the input alone.
  struct Case {
    const char* name;
    std::string bytes;
  } const cases[] = {
      {"UTF-8 with CR LF", body},
      {"UTF-8 with its mark", kelp_test::Encode(body, KELP_FILE_UTF8, true)},
      {"UTF-16LE with its mark", kelp_test::Encode(body, KELP_FILE_UTF16LE, true)},
      {"UTF-16BE without", kelp_test::Encode(body, KELP_FILE_UTF16BE, false)},
      {"UTF-32LE with its mark", kelp_test::Encode(body, KELP_FILE_UTF32LE, true)},
      {"GB18030", "<?xml version='1.0' encoding='GB18030'?><a>\xC4\xE3\xBA\xC3</a>"},
      {"Latin-1", "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9&#x2014;</a>"},
      {"a lone surrogate", kelp_test::Encode("<a>\nok", KELP_FILE_UTF16LE, true) +
                               kelp_test::Unit(0xD800, KELP_FILE_UTF16LE) +
                               kelp_test::Encode("</a>", KELP_FILE_UTF16LE, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kelp_test::TempFile file(c.bytes);
    int errorId = 0, errorRow = 0, errorCol = 0;
    const std::vector<std::string> loaded =
        LoadedLines(file.name(), &errorId, &errorRow, &errorCol);
    // One byte splits every wider unit, three bytes never line up with units of two or four, and
    // 64 KiB takes each of these short inputs whole.
    for (size_t chunk : {size_t(1), size_t(3), size_t(64 * 1024)}) {
      SCOPED_TRACE(chunk);
      KelpReader reader;
      reader.SetChunkSize(chunk);
      ASSERT_TRUE(reader.OpenFile(file.name()));
      std::vector<std::string> lines;
      while (reader.Read()) {
        std::string line = EventLine(reader);
        // A tree does not record whether an element was written empty, so the mark is removed
        // before comparing. Everything from the mark to the end of the line goes, so the case
        // texts must not contain that word after a space.
        const size_t empty = line.find(" empty");
        if (empty != std::string::npos) line.erase(empty);
        lines.push_back(line);
      }
      EXPECT_EQ(errorId, reader.ErrorId());
      // Compared without a condition: LoadedLines gives row and column 0 when there is no error,
      // and the reader must do the same.
      EXPECT_EQ(errorRow, reader.ErrorRow());
      EXPECT_EQ(errorCol, reader.ErrorCol());
      // After an error the two sides may hold different numbers of events, so only the error and
      // its position are compared then.
      if (!errorId) {
        EXPECT_EQ(loaded, lines);
      }
    }
  }
}

TEST(ReaderDocuments, EachDocumentEndsAfterItsRootAndCountsFromItsStart) {
  // The first root fills bytes 0 to 9, so its document ends at offset 10. The line break there
  // already belongs to the second document, which is why the comment at offset 11 is on row 2 of
  // that document.
  const std::string text = "<a x='1'/>\n<!-- second -->\n<b>\n  <c/>\n</b><c>3</c>";
  KelpReader reader;
  reader.SetChunkSize(3);
  ASSERT_TRUE(reader.OpenMemory(text.data(), text.size()));
  struct Seen {
    KelpReader::EventType type;
    int document;
    int depth;
    int row;
    int col;
    uint64_t offset;
  };
  // Rows and columns restart with each document while offsets run on through the input: the third
  // root is at 1:1 but at offset 42. The end of an empty element points at its "/>", as offset 8
  // does for the first root. END_DOCUMENT has depth 0 and top-level nodes depth 1.
  const Seen expected[] = {
      {KelpReader::START_ELEMENT, 0, 1, 1, 1, 0},  {KelpReader::END_ELEMENT, 0, 1, 1, 9, 8},
      {KelpReader::END_DOCUMENT, 0, 0, 1, 11, 10}, {KelpReader::COMMENT, 1, 1, 2, 1, 11},
      {KelpReader::START_ELEMENT, 1, 1, 3, 1, 27}, {KelpReader::START_ELEMENT, 1, 2, 4, 3, 33},
      {KelpReader::END_ELEMENT, 1, 2, 4, 5, 35},   {KelpReader::END_ELEMENT, 1, 1, 5, 1, 38},
      {KelpReader::END_DOCUMENT, 1, 0, 5, 5, 42},  {KelpReader::START_ELEMENT, 2, 1, 1, 1, 42},
      {KelpReader::TEXT, 2, 2, 1, 4, 45},          {KelpReader::END_ELEMENT, 2, 1, 1, 5, 46},
      {KelpReader::END_DOCUMENT, 2, 0, 1, 9, 50},
  };
  for (const Seen& seen : expected) {
    ASSERT_TRUE(reader.Read()) << reader.ErrorDesc();
    // Must come after Read(), because the line describes the event the reader is on at that
    // moment.
    SCOPED_TRACE(EventLine(reader));
    EXPECT_EQ(seen.type, reader.Event());
    EXPECT_EQ(seen.document, reader.DocumentIndex());
    EXPECT_EQ(seen.depth, reader.Depth());
    EXPECT_EQ(seen.row, reader.Row());
    EXPECT_EQ(seen.col, reader.Column());
    EXPECT_EQ(seen.offset, reader.Offset());
  }
  // Read() also returns false on failure, so the error check that follows is what proves a clean
  // end.
  EXPECT_FALSE(reader.Read());
  EXPECT_FALSE(reader.Error());
  EXPECT_EQ(KelpReader::NONE, reader.Event());
}

TEST(ReaderDocuments, WhatFollowsTheLastRoot) {
  // Here documents counts the END_DOCUMENT events, and a document that fails gets none. So
  // "<a/>\n<b>" counts 1: the first document ended, the second broke off.
  struct Case {
    const char* text;
    int documents;
    int error;
  } const cases[] = {
      {"<a/>", 1, 0},
      {"<a/>\n\n  \t", 1, 0},                               // white space: no document
      {"<a/>\n<!-- tail -->\n", 2, 0},                      // a document without a root
      {"<a/>\ntail", 1, KELP_ERROR_DOCUMENT_EMPTY},         // text alone
      {"<a/>\r\n&#32;\r\n", 1, KELP_ERROR_DOCUMENT_EMPTY},  // text that spells a space
      {"<a/>\n<b>", 1, KELP_ERROR_READING_ELEMENT_VALUE},   // cut off
      {"\xEF\xBB\xBF<a/>\xEF\xBB\xBF<b/>", 2, 0},           // a byte-order mark each
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KelpReader reader;
    ASSERT_TRUE(reader.OpenMemory(c.text, strlen(c.text)));
    // Each comparison adds 0 or 1.
    int ends = 0;
    while (reader.Read()) ends += reader.Event() == KelpReader::END_DOCUMENT;
    EXPECT_EQ(c.documents, ends);
    EXPECT_EQ(c.error, reader.ErrorId());
  }
}

TEST(ReaderAttributes, QueriesAnswerAsTheElementsDo) {
  const std::string text = "<r i='-7' u='7' big='9000000000' b='Yes' d='2.5' s='word' i='x'/>";
  KelpReader reader;
  // The last 8 bytes are " i='x'/>", so the input stops inside the start tag. An unfinished tag
  // must give no event at all, not an element with the attributes read so far.
  ASSERT_TRUE(reader.OpenMemory(text.data(), text.size() - 8));  // up to before the repeat
  // Cut the repeated attribute off: "<r ... s='word' " then the input ends.
  EXPECT_FALSE(reader.Read());

  // The values are chosen to strain the conversions: 9000000000 is beyond 32 bits but fits
  // int64_t, -7 is negative for the unsigned query, and 'word' is no number.
  const std::string good = "<r i='-7' u='7' big='9000000000' b='Yes' d='2.5' s='word'/>";
  ASSERT_TRUE(reader.OpenMemory(good.data(), good.size()));
  ASSERT_TRUE(reader.Read());
  KelpDocument doc;
  doc.Parse(good.c_str());
  const KelpElement* element = doc.RootElement();
  ASSERT_TRUE(element);
  EXPECT_EQ(6, reader.AttributeCount());
  // Valid indices run from 0 to 5; one past the end and a negative index both give null.
  EXPECT_EQ(nullptr, reader.AttributeAt(6));
  EXPECT_EQ(nullptr, reader.AttributeAt(-1));
  EXPECT_STREQ("big", reader.AttributeAt(2)->Name());
  EXPECT_EQ(reader.AttributeAt(3), reader.FindAttribute("b"));
  EXPECT_EQ(nullptr, reader.FindAttribute(nullptr));
  EXPECT_STREQ("word", reader.Attribute("s"));
  EXPECT_EQ(nullptr, reader.Attribute("none"));
  for (const char* name : {"i", "u", "big", "b", "d", "s", "none"}) {
    SCOPED_TRACE(name);
    // Both outputs start from the same value, so the comparison also covers what a failed query
    // leaves in them. The name "none" is on neither side and takes the path of a missing
    // attribute.
    int i = 1, ei = 1;
    EXPECT_EQ(element->QueryIntAttribute(name, &ei), reader.QueryIntAttribute(name, &i));
    EXPECT_EQ(ei, i);
    unsigned u = 1, eu = 1;
    EXPECT_EQ(element->QueryUnsignedAttribute(name, &eu), reader.QueryUnsignedAttribute(name, &u));
    EXPECT_EQ(eu, u);
    int64_t l = 1, el = 1;
    EXPECT_EQ(element->QueryInt64Attribute(name, &el), reader.QueryInt64Attribute(name, &l));
    EXPECT_EQ(el, l);
    bool b = false, eb = false;
    EXPECT_EQ(element->QueryBoolAttribute(name, &eb), reader.QueryBoolAttribute(name, &b));
    EXPECT_EQ(eb, b);
    double d = 1, ed = 1;
    EXPECT_EQ(element->QueryDoubleAttribute(name, &ed), reader.QueryDoubleAttribute(name, &d));
    EXPECT_EQ(ed, d);
    // The fallbacks 42 and 4.5 appear nowhere in the tag, so a fallback cannot be mistaken for a
    // converted value.
    EXPECT_EQ(element->IntAttribute(name, 42), reader.IntAttribute(name, 42));
    EXPECT_EQ(element->DoubleAttribute(name, 4.5), reader.DoubleAttribute(name, 4.5));
    EXPECT_EQ(element->BoolAttribute(name, true), reader.BoolAttribute(name, true));
  }
  // The END_ELEMENT has no attributes.
  ASSERT_TRUE(reader.Read());
  EXPECT_EQ(KelpReader::END_ELEMENT, reader.Event());
  EXPECT_EQ(0, reader.AttributeCount());
  EXPECT_EQ(nullptr, reader.FindAttribute("i"));
  // With no attribute, IntAttribute returns the fallback 0 and the right side is
  // KELP_NO_ATTRIBUTE, which matches. A value of -7 still held from the start tag would select 0
  // instead.
  EXPECT_EQ(KELP_NO_ATTRIBUTE, reader.IntAttribute("i", 0) == -7 ? 0 : KELP_NO_ATTRIBUTE);
}

TEST(ReaderRecords, ReadElementGivesTheSubtreeTheTreeHolds) {
  KelpDocument doc;
  doc.Parse(kRecords);
  for (size_t chunk : {size_t(1), size_t(4), size_t(64 * 1024)}) {
    SCOPED_TRACE(chunk);
    KelpReader reader;
    reader.SetChunkSize(chunk);
    ASSERT_TRUE(reader.OpenMemory(kRecords, strlen(kRecords)));
    // Steps through the tree's records in pace with the reader, one sibling for each record taken.
    const KelpElement* expected = doc.RootElement()->FirstChildElement("record");
    int records = 0;
    while (reader.Read()) {
      // The event is tested as well as the name because the END_ELEMENT of a record carries the
      // same name.
      if (reader.Event() != KelpReader::START_ELEMENT || strcmp(reader.Name(), "record") != 0)
        continue;
      // The caller owns the returned element, and the unique_ptr frees it on every way out of the
      // loop body.
      std::unique_ptr<KelpElement> record(reader.ReadElement());
      ASSERT_TRUE(record) << reader.ErrorDesc();
      // ReadElement leaves the reader on the end of the record, so the next Read() goes on behind
      // it and the children never appear as events.
      EXPECT_EQ(KelpReader::END_ELEMENT, reader.Event());
      EXPECT_STREQ("record", reader.Name());
      EXPECT_EQ(2, reader.Depth());
      // Stops before a null is dereferenced if the reader yields more records than the tree holds.
      ASSERT_TRUE(expected);
      std::vector<std::string> got, want;
      SubtreeLines(*record, 2, &got);
      SubtreeLines(*expected, 2, &want);
      EXPECT_EQ(want, got);
      EXPECT_EQ(nullptr, record->Parent());
      expected = expected->NextSiblingElement("record");
      ++records;
    }
    EXPECT_FALSE(reader.Error()) << reader.ErrorDesc();
    // Without this count, a reader that found no records would pass, since the checks in the loop
    // would never run.
    EXPECT_EQ(3, records);
  }
}

TEST(ReaderRecords, SkipLandsOnTheEndOfTheElement) {
  KelpReader reader;
  ASSERT_TRUE(reader.OpenMemory(kRecords, strlen(kRecords)));
  std::vector<std::string> names;
  while (reader.Read()) {
    if (reader.Event() == KelpReader::START_ELEMENT && reader.Depth() == 2) {
      // Taken before Skip(), because the END_ELEMENT it lands on has no attributes. Every record
      // in kRecords has an id, which matters as a null cannot become a std::string.
      names.push_back(reader.Attribute("id"));
      ASSERT_TRUE(reader.Skip());
      EXPECT_EQ(KelpReader::END_ELEMENT, reader.Event());
      EXPECT_STREQ("record", reader.Name());
      EXPECT_EQ(2, reader.Depth());
    } else {
      // Only the children of records are at depth 3, so meeting one means that Skip() stopped too
      // early.
      EXPECT_NE(3, reader.Depth()) << EventLine(reader);
    }
  }
  EXPECT_FALSE(reader.Error());
  // The outer parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ((std::vector<std::string>{"1", "2", "-3"}), names);

  // An empty element's end comes next; elsewhere nothing moves.
  const char text[] = "<a><b/>t</a>";
  ASSERT_TRUE(reader.OpenMemory(text, strlen(text)));
  EXPECT_TRUE(reader.Skip());  // NONE: nothing to skip
  ASSERT_TRUE(reader.Read());
  ASSERT_TRUE(reader.Read());
  EXPECT_TRUE(reader.IsEmptyElement());
  EXPECT_TRUE(reader.Skip());
  EXPECT_EQ(KelpReader::END_ELEMENT, reader.Event());
  EXPECT_TRUE(reader.IsEmptyElement());
  // Already on the end of <b/>, so a second call succeeds without moving, and the next Read()
  // gives the text at column 8.
  EXPECT_TRUE(reader.Skip());
  EXPECT_EQ(KelpReader::END_ELEMENT, reader.Event());
  ASSERT_TRUE(reader.Read());
  EXPECT_EQ("text [t] d2 @1:8", EventLine(reader));
  EXPECT_EQ(nullptr, reader.ReadElement());  // not on a start
}

TEST(ReaderRecords, AnErrorInsideARecordGivesNoTree) {
  const char text[] = "<r><record><a>1</a><b>2</c></record></r>";
  KelpReader reader;
  ASSERT_TRUE(reader.OpenMemory(text, strlen(text)));
  ASSERT_TRUE(reader.Read());
  ASSERT_TRUE(reader.Read());
  // The child <a> was complete before the failure, yet no partial tree is handed out.
  EXPECT_EQ(nullptr, reader.ReadElement());
  EXPECT_EQ(KELP_ERROR_READING_END_TAG, reader.ErrorId());
  EXPECT_EQ(1, reader.ErrorRow());
  // Counting from 1, <r> starts at column 1, <record> at 4, <a> at 12 and <b> at 20, which puts
  // the mismatched </c> at 24.
  EXPECT_EQ(24, reader.ErrorCol());
  EXPECT_FALSE(reader.Read());
  // After an error Skip() fails, whereas on a freshly opened reader with no event yet it succeeds.
  EXPECT_FALSE(reader.Skip());
}

TEST(ReaderLimits, NestingPastTheLimitFailsAtItsTag) {
  std::string deep;
  // The <= makes one tag more than the limit allows.
  for (int i = 0; i <= KELP_MAX_DEPTH; ++i) deep += "<e>";
  KelpReader reader;
  ASSERT_TRUE(reader.OpenMemory(deep.data(), deep.size()));
  int starts = 0;
  while (reader.Read()) ++starts;
  EXPECT_EQ(KELP_MAX_DEPTH, starts);
  EXPECT_EQ(KELP_ERROR_PARSING_ELEMENT, reader.ErrorId());
  EXPECT_EQ(1, reader.ErrorRow());
  // Each tag takes three columns, so the first one too many starts at 3 * limit + 1; a limit of 2
  // would fail at column 7.
  EXPECT_EQ(3 * KELP_MAX_DEPTH + 1, reader.ErrorCol());
}

TEST(ReaderLimits, AChunkOfNoBytesIsOne) {
  KelpReader reader;
  reader.SetChunkSize(0);
  EXPECT_EQ(1u, reader.ChunkSize());
  ASSERT_TRUE(reader.OpenMemory(kRecords, strlen(kRecords)));
  // Compares single-byte chunks with the default of 7 in MemoryEvents.
  EXPECT_EQ(MemoryEvents(kRecords), Events(&reader));
}

TEST(ReaderLimits, CloseAndReopenStartAfresh) {
  KelpReader reader;
  EXPECT_FALSE(reader.Read());  // nothing open
  EXPECT_FALSE(reader.Error());
  const char bad[] = "<a></b>";
  ASSERT_TRUE(reader.OpenMemory(bad, strlen(bad)));
  while (reader.Read()) {
  }
  EXPECT_TRUE(reader.Error());
  ASSERT_TRUE(reader.OpenMemory(kRecords, strlen(kRecords)));
  EXPECT_FALSE(reader.Error());
  // Opening again clears the error together with its position.
  EXPECT_EQ(0, reader.ErrorRow());
  ASSERT_TRUE(reader.Read());
  // Closed in the middle of a document: the current event is dropped and Read() yields nothing
  // more, although input was left.
  reader.Close();
  EXPECT_EQ(KelpReader::NONE, reader.Event());
  EXPECT_FALSE(reader.Read());
}

}  // namespace
