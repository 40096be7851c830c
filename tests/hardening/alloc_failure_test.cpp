// Every operation that allocates, run again and again with the allocator failing at
// the 1st, 2nd, 3rd, ... allocation (once, or from then on) until a run needs fewer
// allocations than the one that fails. At each step nothing may crash, leak or throw,
// and the operation either does all of its work or fails the way the interface says:
// a null or false result, KELP_ERROR_OUT_OF_MEMORY on the document where the document
// records it, a print that stops short, a string left as it was, a failed stream.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/alloc_hook.h"
#include "support/file_io.h"
#include "support/print.h"
#include "support/temp_dir.h"
#include "support/wide_text.h"

namespace {

using alloc_hook::Mode;

// Big enough that names, values and texts leave the small-string buffer and go to the
// heap, and varied enough to reach every node kind and both quote styles.
const char kText[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<!-- a comment long enough to need the heap -->\n"
    "<!DOCTYPE catalogue_of_things>\n"
    "<catalogue_of_things identifier=\"an-identifier-that-is-long\" b='x'>\n"
    "  <item_with_a_long_name n=\"1\">text &amp; more text that needs the "
    "heap</item_with_a_long_name>\n"
    "  <item n='2'><![CDATA[ raw <cdata> long enough to allocate ]]></item>\n"
    "  <empty_element_with_long_name/>\n"
    "  <?php echo 'unknown markup that is long'; ?>\n"
    "  mixed text after the nodes, &#x41;&#66; and caf\xc3\xa9\n"
    "</catalogue_of_things>\n";

using kelp_test::Printed;

// The reference: what each operation gives when memory is plentiful.
const std::string& Expected() {
  static const std::string text = [] {
    KelpDocument doc;
    doc.Parse(kText);
    return Printed(doc);
  }();
  return text;
}

// A file name in a directory of this run, made before any allocation is counted.
std::string TempName(const char* name) {
  static const kelp_test::TempDir dir;
  return dir.Path(name);
}

// Removes a file when the scope ends, allocating nothing.
struct Unlink {
  const std::string& name;
  ~Unlink() { unlink(name.c_str()); }
};

// What one run under a failing allocator came to. Only plain values, so that judging
// a run allocates nothing that outlives it.
enum Verdict {
  kComplete,  // did all its work, exactly as with memory to spare
  kReported,  // failed and said so as the interface promises
  kWrong,     // anything else: lost work reported as success, a wrong error, ...
};

struct Outcome {
  Verdict verdict;
  const char* why;  // for kWrong
};

Outcome Complete() { return {kComplete, ""}; }
Outcome Reported() { return {kReported, ""}; }
Outcome Wrong(const char* why) { return {kWrong, why}; }

// The same, with the document's error state in the message.
Outcome Wrong(const char* why, const KelpDocument& doc) {
  static char text[256];
  snprintf(text, sizeof text, "%s (error %d \"%s\" at %d:%d)", why, doc.ErrorId(), doc.ErrorDesc(),
           doc.ErrorRow(), doc.ErrorCol());
  return {kWrong, text};
}

// A failed load or parse: the document says memory ran out, with the fixed message.
Outcome OutOfMemory(const KelpDocument& doc) {
  if (!doc.Error()) return Wrong("failed without an error", doc);
  if (doc.ErrorId() != KELP_ERROR_OUT_OF_MEMORY) return Wrong("failed with another error", doc);
  if (std::string(doc.ErrorDesc()) != "Memory allocation failed.")
    return Wrong("wrong message", doc);
  return Reported();
}

// Arms the failure for the extent of one operation; everything after End() runs with
// memory to spare again.
class Window {
 public:
  Window(long nth, Mode mode) { alloc_hook::Arm(nth, mode); }
  ~Window() { End(); }
  void End() { alloc_hook::Disarm(); }
};

// A loaded or parsed document: all of it, or a reported failure. A parse that ran out
// of memory between two top-level nodes still returns where it stopped, so the error
// state is the verdict.
Outcome JudgeLoad(bool ok, const KelpDocument& doc) {
  if (doc.Error()) return OutOfMemory(doc);
  if (!ok) return Wrong("failed without an error", doc);
  if (Printed(doc) != Expected()) return Wrong("succeeded with a different tree", doc);
  return Complete();
}

Outcome ParseText(long nth, Mode mode) {
  KelpDocument doc;
  Window w(nth, mode);
  const char* end = doc.Parse(kText);
  w.End();
  return JudgeLoad(end != nullptr, doc);
}

Outcome ParseUtf8(long nth, Mode mode) {
  KelpDocument doc;
  Window w(nth, mode);
  const char* end = doc.Parse(kText, 0, KELP_ENCODING_UTF8);
  w.End();
  return JudgeLoad(end != nullptr, doc);
}

// The loads from a file differ in how the file is written and handed over; the stream
// is opened and closed outside the window.
struct FileLoad {
  const char* name;
  bool gzip;
  bool (*load)(KelpDocument& doc, const char* path, FILE* opened);
  KelpFileEncoding form = KELP_FILE_UTF8;  // the text is written in it, with its mark
};

bool LoadByName(KelpDocument& doc, const char* path, FILE*) { return doc.LoadFile(path); }
bool LoadGzByName(KelpDocument& doc, const char* path, FILE*) { return doc.LoadFileGZ(path); }

const FileLoad kFileLoads[] = {
    {"LoadFile", false, LoadByName},
    {"LoadOpenFile", false,
     [](KelpDocument& doc, const char*, FILE* opened) { return doc.LoadFile(opened); }},
    {"LoadFileGZ", true, LoadGzByName},
    // Decoded into a copy of their own first.
    {"LoadFileUtf16", false, LoadByName, KELP_FILE_UTF16LE},
    {"LoadFileGZUtf32", true, LoadGzByName, KELP_FILE_UTF32BE},
};

Outcome LoadFromFile(const FileLoad& way, long nth, Mode mode) {
  static const std::string name = TempName("load.xml");
  Unlink cleanup{name};
  const std::string text =
      way.form == KELP_FILE_UTF8 ? kText : kelp_test::Encode(kText, way.form, true);
  if (way.gzip) {
    kelp_test::WriteGz(name, text);
  } else {
    kelp_test::WritePlain(name, text);
  }
  FILE* opened = fopen(name.c_str(), "rb");
  KelpDocument doc;
  Window w(nth, mode);
  bool ok = way.load(doc, name.c_str(), opened);
  w.End();
  if (opened) fclose(opened);
  return JudgeLoad(ok, doc);
}

Outcome StreamIn(long nth, Mode mode) {
  std::istringstream in(kText);
  KelpDocument doc;
  Window w(nth, mode);
  in >> doc;
  w.End();
  return JudgeLoad(!doc.Error(), doc);
}

// The same through the view a load limit reads a stream with, which grows the buffer.
Outcome StreamInLimited(long nth, Mode mode) {
  std::istringstream in(kText);
  KelpDocument doc;
  doc.SetLoadLimit(1u << 20);
  Window w(nth, mode);
  in >> doc;
  w.End();
  return JudgeLoad(!doc.Error(), doc);
}

// Through the reader that decodes UTF-16 on the way in.
Outcome StreamInUtf16(long nth, Mode mode) {
  std::istringstream in(kelp_test::Encode(kText, KELP_FILE_UTF16BE, true));
  KelpDocument doc;
  Window w(nth, mode);
  in >> doc;
  w.End();
  return JudgeLoad(!doc.Error(), doc);
}

// Through the reader that decodes a code page, named by the declaration, on the way in.
Outcome StreamInCodePage(long nth, Mode mode) {
  static const std::string utf8 = [] {
    std::string text = kText;
    text.replace(text.find("UTF-8"), 5, "GB18030");
    return text;
  }();
  static const std::string expected = [] {
    KelpDocument doc;
    doc.Parse(utf8.c_str(), nullptr, KELP_ENCODING_UTF8);
    return Printed(doc);
  }();
  // GB18030 holds every character; only the e acute of "caf\xc3\xa9" changes, to A8 A6.
  std::string bytes = utf8;
  bytes.replace(bytes.find("caf\xc3\xa9"), 5, "caf\xA8\xA6");
  std::istringstream in(bytes);
  KelpDocument doc;
  Window w(nth, mode);
  in >> doc;
  w.End();
  if (doc.Error()) return OutOfMemory(doc);
  if (Printed(doc) != expected) return Wrong("succeeded with a different tree", doc);
  return Complete();
}

// Operations on a tree parsed beforehand.
struct Parsed {
  Parsed() { doc.Parse(kText); }
  KelpDocument doc;
};

Outcome CloneDocument(long nth, Mode mode) {
  Parsed p;
  Window w(nth, mode);
  KelpNode* clone = p.doc.ToDocument()->RootElement()->Clone();
  w.End();
  if (!clone) return Reported();
  KelpDocument holder;
  holder.LinkEndChild(clone);
  KelpDocument whole;
  whole.Parse(kText);
  std::string expected = Printed(*whole.RootElement());
  if (Printed(*clone) != expected) return Wrong("a clone differs");
  return Complete();
}

Outcome CopyDocument(long nth, Mode mode) {
  Parsed p;
  Window w(nth, mode);
  KelpDocument copy(p.doc);
  w.End();
  // A copy has no way to report: it may come out short, never wrong.
  std::string printed = Printed(copy);
  if (printed == Expected()) return Complete();
  return Reported();
}

Outcome AssignDocument(long nth, Mode mode) {
  Parsed p;
  KelpDocument target("target");
  target.Parse("<old>content</old>");
  Window w(nth, mode);
  target = p.doc;
  w.End();
  std::string printed = Printed(target);
  if (printed == Expected()) return Complete();
  if (printed.find("<old>") != std::string::npos) return Wrong("assignment kept old children");
  return Reported();
}

Outcome InsertCopy(long nth, Mode mode) {
  Parsed p;
  KelpDocument target;
  KelpElement* parent = new KelpElement("parent");
  target.LinkEndChild(parent);
  Window w(nth, mode);
  KelpNode* copy = parent->InsertEndChild(*p.doc.RootElement());
  w.End();
  if (!copy) {
    if (parent->FirstChild()) return Wrong("a failed insert left a child");
    return Reported();
  }
  if (Printed(*copy) != Printed(*p.doc.RootElement())) return Wrong("the inserted copy differs");
  return Complete();
}

Outcome SetAttribute(long nth, Mode mode) {
  Parsed p;
  KelpElement* root = p.doc.RootElement();
  Window w(nth, mode);
  root->SetAttribute("a_new_attribute_with_a_long_name", "and a value long enough too");
  w.End();
  const char* value = root->Attribute("a_new_attribute_with_a_long_name");
  if (value && std::string(value) == "and a value long enough too" && !p.doc.Error())
    return Complete();
  if (value) return Wrong("the attribute was added with a wrong value");
  return OutOfMemory(p.doc);
}

Outcome SetDoubleValue(long nth, Mode mode) {
  Parsed p;
  KelpAttribute* attribute = p.doc.RootElement()->FirstAttribute();
  attribute->SetDocument(&p.doc);
  const std::string before = attribute->ValueStr();
  Window w(nth, mode);
  attribute->SetDoubleValue(1e300);  // far too long for the string's own buffer
  w.End();
  if (attribute->ValueStr().size() > 300 && !p.doc.Error()) return Complete();
  if (attribute->ValueStr() != before) return Wrong("a failed set changed the value");
  return OutOfMemory(p.doc);
}

Outcome ElementParse(long nth, Mode mode) {
  KelpDocument doc;
  KelpElement* root = new KelpElement("");
  doc.LinkEndChild(root);
  const char* text = strstr(kText, "<catalogue_of_things ");
  Window w(nth, mode);
  const char* end = root->Parse(text);
  w.End();
  if (doc.Error()) return OutOfMemory(doc);
  if (!end) return Wrong("failed without an error", doc);
  std::string expected = Expected();
  expected = expected.substr(expected.find("<catalogue_of_things "));
  if (Printed(doc) != expected) return Wrong("succeeded with a different tree", doc);
  return Complete();
}

Outcome PrintFile(long nth, Mode mode) {
  Parsed p;
  FILE* f = tmpfile();
  Window w(nth, mode);
  p.doc.Print(f, 0);
  w.End();
  std::string out = kelp_test::ReadStream(f);
  fclose(f);
  // Print reports nothing; it may stop short, but what it wrote must be right.
  if (out == Expected()) return Complete();
  if (Expected().compare(0, out.size(), out) != 0) return Wrong("printed wrong bytes");
  return Reported();
}

// Saves with `save` while allocations fail; a save that reports success must have
// written the whole document, as `load` then reads it back.
Outcome SaveAndReload(long nth, Mode mode, const std::string& name,
                      bool (KelpDocument::*save)(const char*) const,
                      bool (KelpDocument::*load)(const char*, KelpEncoding),
                      KelpFileEncoding form = KELP_FILE_UTF8) {
  Unlink cleanup{name};
  Parsed p;
  p.doc.SetFileEncoding(form, false);
  Window w(nth, mode);
  bool ok = (p.doc.*save)(name.c_str());
  w.End();
  if (!ok) return Reported();
  KelpDocument back;
  if (!(back.*load)(name.c_str(), KELP_ENCODING_UNKNOWN) || Printed(back) != Expected())
    return Wrong("a save that reported success wrote something else");
  return Complete();
}

Outcome SaveFile(long nth, Mode mode) {
  static const std::string name = TempName("save.xml");
  return SaveAndReload(nth, mode, name, &KelpDocument::SaveFile, &KelpDocument::LoadFile);
}

Outcome SaveGz(long nth, Mode mode) {
  static const std::string name = TempName("save.xml.gz");
  return SaveAndReload(nth, mode, name, &KelpDocument::SaveFileGZ, &KelpDocument::LoadFileGZ);
}

// Encoded on the way to the file.
Outcome SaveFileUtf16(long nth, Mode mode) {
  static const std::string name = TempName("save16.xml");
  return SaveAndReload(nth, mode, name, &KelpDocument::SaveFile, &KelpDocument::LoadFile,
                       KELP_FILE_UTF16BE);
}

Outcome SaveGzCodePage(long nth, Mode mode) {
  static const std::string name = TempName("save-gb.xml.gz");
  Unlink cleanup{name};
  Parsed p;
  p.doc.SetFileEncoding(KELP_FILE_CODE_PAGE, false, "GB18030");
  Window w(nth, mode);
  bool ok = p.doc.SaveFileGZ(name.c_str());
  w.End();
  if (!ok) return Reported();
  // GB18030 writes the e acute of "caf\xc3\xa9" as A8 A6.
  std::string back = kelp_test::ReadGz(name);
  if (back.find("caf\xA8\xA6") == std::string::npos)
    return Wrong("a save that reported success wrote something else");
  return Complete();
}

Outcome PrinterVisitor(long nth, Mode mode) {
  Parsed p;
  KelpPrinter full;
  p.doc.Accept(&full);
  KelpPrinter printer;
  Window w(nth, mode);
  bool ok = p.doc.Accept(&printer);
  w.End();
  if (printer.Str() == full.Str()) return ok ? Complete() : Wrong("complete output, false");
  if (ok) return Wrong("a cut-short print returned true");
  if (full.Str().compare(0, printer.Size(), printer.Str()) != 0) return Wrong("wrong bytes");
  return Reported();
}

Outcome PrintIntoString(long nth, Mode mode) {
  Parsed p;
  std::string full = "before:";
  full << p.doc;
  std::string out = "before:";
  Window w(nth, mode);
  out << p.doc;
  w.End();
  if (out == full) return Complete();
  // Either all of the print is appended or none of it.
  if (out == "before:") return Reported();
  return Wrong("the string holds part of the print");
}

Outcome PrintIntoStream(long nth, Mode mode) {
  Parsed p;
  std::ostringstream full;
  full << p.doc;
  std::ostringstream out;
  Window w(nth, mode);
  out << p.doc;
  w.End();
  if (out.str() == full.str() && out.good()) return Complete();
  if (out.good()) return Wrong("a cut-short print left the stream good");
  return Reported();
}

// A host's writer that keeps the text in a string: memory it cannot get stops the
// write, as its Put says.
Outcome WriteIntoWriter(long nth, Mode mode) {
  Parsed p;
  kelp_test::StringWriter full;
  p.doc.Write(full);
  kelp_test::StringWriter writer;
  Window w(nth, mode);
  bool ok = p.doc.Write(writer);
  w.End();
  if (writer.text == full.text) return ok ? Complete() : Wrong("complete output, false");
  if (ok) return Wrong("a cut-short write returned true");
  if (full.text.compare(0, writer.text.size(), writer.text) != 0) return Wrong("wrong bytes");
  return Reported();
}

// Paths: compiling one and running it either work whole or report failure; the lookups
// by namespace that return a node allocate nothing at all, so never fail.
const char kPathText[] = "//item_with_a_long_name[@n = '1' and contains(., 'more text')] | //*[@b]";

Outcome CompilePath(long nth, Mode mode) {
  KelpPath path;
  Window w(nth, mode);
  bool ok = path.Compile(kPathText);
  w.End();
  if (ok) return path.Ok() && path.ErrorOffset() == -1 ? Complete() : Wrong("ok without a program");
  if (path.Ok()) return Wrong("a failed compile says ok");
  return Reported();
}

Outcome BindAndCopyPath(long nth, Mode mode) {
  KelpPath path(kPathText);
  Window w(nth, mode);
  bool bound = path.BindPrefix("p", "urn:a-namespace-long-enough-for-the-heap");
  KelpPath copy(path);
  w.End();
  if (!bound && !path.Ok()) return Wrong("a failed bind lost the compiled path");
  if (copy.Ok()) return bound ? Complete() : Reported();
  return Reported();
}

Outcome SelectAndCount(long nth, Mode mode) {
  Parsed p;
  KelpPath path(kPathText);
  std::vector<KelpMatch> matches;
  size_t count = 99;
  Window w(nth, mode);
  bool selected = p.doc.SelectNodes(path, &matches);
  bool counted = p.doc.CountNodes(path, &count);
  KelpMatch first = p.doc.SelectNode(path);
  w.End();
  if (selected && matches.size() != 2) return Wrong("selected the wrong nodes");
  if (!selected && !matches.empty()) return Wrong("a failed select left matches");
  if (counted != (count == 2) || (!counted && count != 0)) return Wrong("a wrong count");
  if (first && first.node != p.doc.RootElement()) return Wrong("the wrong first node");
  return selected && counted && first ? Complete() : Reported();
}

Outcome NamespaceLookups(long nth, Mode mode) {
  KelpDocument doc;
  doc.Parse("<r xmlns='urn:d' xmlns:p='urn:p'><p:a p:x='1'/><b/></r>");
  Window w(nth, mode);
  const KelpElement* r = doc.FirstChildElementNS("urn:d", "r");
  const KelpElement* a = r ? r->FirstChildElementNS("urn:p", "a") : nullptr;
  const KelpElement* b = a ? a->NextSiblingElementNS("urn:d", "b") : nullptr;
  const KelpAttribute* x = a ? a->FindAttributeNS("urn:p", "x") : nullptr;
  const char* uri = x ? x->NamespaceURI() : nullptr;
  w.End();
  if (!b || !x || !uri || strcmp(uri, "urn:p") != 0) return Wrong("a lookup failed");
  return Complete();
}

// The pull reader: every event of kText with its name, value and attributes folded
// into one number, so that judging a run allocates nothing.
size_t ReadEvents(KelpReader* reader) {
  size_t sum = 0;
  while (reader->Read()) {
    sum = sum * 31 + reader->Event() + reader->ValueStr().size() * 7 + reader->Row() * 3 +
          reader->Column();
    for (int i = 0; i < reader->AttributeCount(); ++i)
      sum = sum * 31 + reader->AttributeAt(i)->ValueStr().size();
  }
  return sum;
}

Outcome JudgeReader(const KelpReader& reader, bool same) {
  if (!reader.Error()) return same ? Complete() : Wrong("read other events without an error");
  if (reader.ErrorId() != KELP_ERROR_OUT_OF_MEMORY) return Wrong("failed with another error");
  if (std::string(reader.ErrorDesc()) != "Memory allocation failed.") return Wrong("wrong message");
  return Reported();
}

Outcome ReaderEvents(long nth, Mode mode) {
  static const size_t expected = [] {
    KelpReader reader;
    reader.SetChunkSize(16);
    reader.OpenMemory(kText, strlen(kText));
    return ReadEvents(&reader);
  }();
  Window w(nth, mode);
  KelpReader reader;
  reader.SetChunkSize(16);
  if (!reader.OpenMemory(kText, strlen(kText))) {
    w.End();
    return JudgeReader(reader, false);
  }
  const size_t sum = ReadEvents(&reader);
  w.End();
  return JudgeReader(reader, sum == expected);
}

Outcome ReaderElement(long nth, Mode mode) {
  KelpDocument whole;
  whole.Parse(kText);
  const std::string expected = Printed(*whole.RootElement());
  Window w(nth, mode);
  KelpReader reader;
  reader.SetChunkSize(16);
  KelpElement* element = nullptr;
  if (reader.OpenMemory(kText, strlen(kText))) {
    while (reader.Read() && reader.Event() != KelpReader::START_ELEMENT) {
    }
    element = reader.Event() == KelpReader::START_ELEMENT ? reader.ReadElement() : nullptr;
  }
  w.End();
  std::unique_ptr<KelpElement> owned(element);
  if (!element) return JudgeReader(reader, false);
  if (reader.Error()) return Wrong("a tree and an error");
  return Printed(*element) == expected ? Complete() : Wrong("a different tree");
}

struct Case {
  const char* name;
  Outcome (*run)(long nth, Mode mode);
};

const Case kCases[] = {
    {"Parse", ParseText},
    {"ParseUtf8", ParseUtf8},
    {"StreamIn", StreamIn},
    {"StreamInLimited", StreamInLimited},
    {"StreamInUtf16", StreamInUtf16},
    {"StreamInCodePage", StreamInCodePage},
    {"Clone", CloneDocument},
    {"CopyConstruct", CopyDocument},
    {"Assign", AssignDocument},
    {"InsertEndChild", InsertCopy},
    {"SetAttribute", SetAttribute},
    {"SetDoubleValue", SetDoubleValue},
    {"ElementParse", ElementParse},
    {"Print", PrintFile},
    {"SaveFile", SaveFile},
    {"SaveFileGZ", SaveGz},
    {"SaveFileUtf16", SaveFileUtf16},
    {"SaveFileGZCodePage", SaveGzCodePage},
    {"PrinterVisitor", PrinterVisitor},
    {"StringOperator", PrintIntoString},
    {"StreamOperator", PrintIntoStream},
    {"Write", WriteIntoWriter},
    {"CompilePath", CompilePath},
    {"BindAndCopyPath", BindAndCopyPath},
    {"SelectNodes", SelectAndCount},
    {"NamespaceLookups", NamespaceLookups},
    {"ReaderEvents", ReaderEvents},
    {"ReaderElement", ReaderElement},
};

struct Param {
  const char* name;
  std::function<Outcome(long nth, Mode mode)> run;
  Mode mode;
};

void PrintTo(const Param& param, std::ostream* os) {
  *os << param.name
      << (param.mode == alloc_hook::kFailOnce ? ", failing once" : ", failing from then on");
}

class AllocationFailure : public ::testing::TestWithParam<Param> {};

// No operation here comes near this many allocations; reaching it means the loop
// would not end.
const long kMaxAllocations = 100000;

TEST_P(AllocationFailure, FailsSoundlyAtEveryAllocation) {
  const Param& param = GetParam();
  Expected();
  // A first run with memory to spare: the reference, and lazy set-up in the C++ and
  // C libraries done before anything is counted.
  Outcome first = param.run(kMaxAllocations + 1, param.mode);
  ASSERT_EQ(first.verdict, kComplete) << first.why;

  for (long nth = 1; nth <= kMaxAllocations; ++nth) {
    long live = alloc_hook::Live();
    Outcome run{kWrong, "threw an exception"};
    try {
      run = param.run(nth, param.mode);
    } catch (...) {
      alloc_hook::Disarm();
    }
    bool injected = alloc_hook::Disarm();
    EXPECT_EQ(alloc_hook::Live(), live) << "leaked blocks when allocation " << nth << " failed";
    EXPECT_NE(run.verdict, kWrong) << run.why << " when allocation " << nth << " failed";
    if (!injected) {
      EXPECT_EQ(run.verdict, kComplete) << "failed with memory to spare";
      break;
    }
    if (::testing::Test::HasFailure()) break;  // one broken step tells the story
  }
}

std::vector<Param> AllParams() {
  std::vector<Param> params;
  for (Mode mode : {alloc_hook::kFailOnce, alloc_hook::kFailFromNth}) {
    for (const Case& c : kCases) params.push_back({c.name, c.run, mode});
    for (const FileLoad& way : kFileLoads) {
      params.push_back(
          {way.name, [&way](long nth, Mode m) { return LoadFromFile(way, nth, m); }, mode});
    }
  }
  return params;
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, AllocationFailure, ::testing::ValuesIn(AllParams()),
                         [](const ::testing::TestParamInfo<Param>& row) {
                           return std::string(row.param.name) +
                                  (row.param.mode == alloc_hook::kFailOnce ? "_FailOnce"
                                                                           : "_FailFromThenOn");
                         });

}  // namespace
