// The pull reader against the tree, over the conformance suite, real documents and
// generated inputs: for every chunk size a run reads its input with, condensed and with
// white space kept, the reader's events equal a walk of the trees that Parse builds from
// exactly the text each of its documents took; ReadElement gives the subtree the tree
// holds and Skip steps to the same end (see reader_differential.h).
//
// Each set of inputs is split into shards, separate tests that ctest runs side by side.
// A shard takes every run of its inputs whose number falls to it, so the runs of one
// large file spread over all shards. The release build runs every chunk size of the
// conformance suite, the bench corpus and the generated inputs, and the spread of sizes
// (SomeChunkSizes) of the fifteen thousand files of the comparison corpus. The sanitizer
// builds, many times slower, run that fixed spread for every input but the generated
// ones, over every fourth file of the bench corpus and every eighth of the comparison
// corpus, leaving out files above 256 kB.
#include "reader/reader_differential.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "reader/reader_documents.h"
#include "support/file_io.h"
#include "support/wide_text.h"

#if defined(__SANITIZE_ADDRESS__)
#define KELP_READER_DIFF_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELP_READER_DIFF_SANITIZED 1
#endif
#endif
#ifndef KELP_READER_DIFF_SANITIZED
#define KELP_READER_DIFF_SANITIZED 0
#endif

namespace {

namespace fs = std::filesystem;
using kelp_test::ReaderAction;
using kelp_test::ReaderDifferential;
using kelp_test::ReaderRun;

const int kShards = 8;
const bool kSanitized = KELP_READER_DIFF_SANITIZED != 0;

struct Input {
  std::string name;
  std::string bytes;
};

// The runs of one input: every chunk size of `sizes` reading on, then ReadElement on
// every root and on every element of depth 2, and Skip on those, at a few sizes, and
// reading its gzip form at a few more.
std::vector<ReaderRun> RunsFor(size_t size, const std::vector<size_t>& sizes) {
  std::vector<ReaderRun> runs;
  for (size_t chunk : sizes) runs.push_back({chunk, kelp_test::kRead, 0});
  const size_t whole = std::max<size_t>(size, 1);
  for (size_t chunk : {size_t(1), size_t(5), size_t(64), whole}) {
    if (chunk > whole) continue;
    runs.push_back({chunk, kelp_test::kReadElement, 1});
    runs.push_back({chunk, kelp_test::kReadElement, 2});
    runs.push_back({chunk, kelp_test::kSkip, 1});
    runs.push_back({chunk, kelp_test::kSkip, 2});
  }
  // The same input inflated on its way in, in chunks of compressed bytes.
  for (size_t chunk : {size_t(1), size_t(7), size_t(64), size_t(4096)})
    runs.push_back({chunk, kelp_test::kRead, 0, true});
  return runs;
}

// The differences found by one shard: the first of each input and setting, a few shown
// (KELP_READER_DIFF_SHOW=N shows N).
class Findings {
 public:
  static size_t Shown() {
    const char* env = getenv("KELP_READER_DIFF_SHOW");
    return env ? strtoul(env, nullptr, 10) : 12;
  }
  void Add(const std::string& name, bool keep, const std::string& report) {
    ++count_;
    if (shown_.size() < Shown())
      shown_.push_back(name + (keep ? " (white space kept)" : " (condensed)") + ", " + report);
  }
  void Expect(size_t inputs) const {
    std::ostringstream all;
    for (const std::string& s : shown_) all << "\n  " << s;
    if (count_ > shown_.size()) all << "\n  ... and " << count_ - shown_.size() << " more";
    EXPECT_EQ(count_, 0u) << count_ << " of " << 2 * inputs
                          << " readings (each input condensed and with white space kept) differ:"
                          << all.str();
  }

 private:
  size_t count_ = 0;
  std::vector<std::string> shown_;
};

// Checks the runs of `input` numbered so that they fall to `shard` (all of them for a
// negative shard), in both settings.
void CheckInput(const Input& input, const std::vector<ReaderRun>& runs, int shard, size_t number,
                Findings* findings, int tabSize = 4) {
  for (bool keep : {false, true}) {
    ReaderDifferential diff(input.bytes, keep, tabSize);
    for (size_t r = 0; r < runs.size(); ++r) {
      if (shard >= 0 && (number + r) % kShards != static_cast<size_t>(shard)) continue;
      const std::string report = diff.Check(runs[r]);
      if (!report.empty()) {
        findings->Add(input.name, keep, report);
        break;
      }
    }
  }
}

void CheckInputs(const std::vector<Input>& inputs, bool allSizes, int shard) {
  Findings findings;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const Input& input = inputs[i];
    const size_t size = input.bytes.size();
    const std::vector<size_t> sizes =
        allSizes ? kelp_test::FullChunkSizes(size) : kelp_test::SomeChunkSizes(size);
    CheckInput(input, RunsFor(size, sizes), shard, i, &findings);
  }
  findings.Expect(inputs.size());
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// ---- the conformance suite ------------------------------------------------------------

#ifdef KELP_CORPUS_DIR
class ConformanceSuite : public ::testing::TestWithParam<int> {};

TEST_P(ConformanceSuite, ReaderEqualsTheTrees) {
  std::vector<Input> inputs;
  std::error_code ec;
  std::vector<fs::path> paths;
  for (fs::recursive_directory_iterator it(KELP_CORPUS_DIR, ec), end; !ec && it != end;
       it.increment(ec))
    if (it->is_regular_file(ec)) paths.push_back(it->path());
  std::sort(paths.begin(), paths.end());
  ASSERT_FALSE(paths.empty()) << "no files in " << KELP_CORPUS_DIR;
  for (const fs::path& path : paths)
    inputs.push_back({fs::relative(path, KELP_CORPUS_DIR).string(), ReadFile(path)});
  CheckInputs(inputs, !kSanitized, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Shards, ConformanceSuite, ::testing::Range(0, kShards));
#endif

// ---- real documents -------------------------------------------------------------------

bool HasXmlEnding(const fs::path& path) {
  static const char* const kEndings[] = {".xml",    ".svg",     ".page",     ".gir", ".ui",
                                         ".policy", ".xsl",     ".lang",     ".xcd", ".xcu",
                                         ".glade",  ".docbook", ".xhtml",    ".xsd", ".xslt",
                                         ".rng",    ".pom",     ".devhelp2", ".mml", ".conf"};
  const std::string ending = path.extension().string();
  for (const char* e : kEndings)
    if (ending == e) return true;
  return false;
}

// The files of a corpus that tools/compare fetched: those its list names (files.tsv, as
// tools/compare/list writes it), else every file with an XML ending under it; none, with
// a note saying so, where it was not fetched.
std::vector<fs::path> CorpusList(const std::string& dir, std::string* note) {
  std::vector<fs::path> paths;
  std::ifstream list(dir + "/files.tsv");
  std::error_code ec;
  if (list) {
    std::string line;
    while (std::getline(list, line)) {
      const size_t tab = line.find('\t');
      if (tab != std::string::npos) paths.push_back(line.substr(tab + 1));
    }
  } else if (fs::is_directory(dir, ec)) {
    for (fs::recursive_directory_iterator
             it(dir, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec) && HasXmlEnding(it->path())) paths.push_back(it->path());
  } else {
    *note = "no corpus in " + dir + " (tools/compare/README.md says how to fetch it)";
  }
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

// The largest file the sanitizer builds check. The test command runs them with
// strict_string_checks, under which every string search of the parser reads on to the
// end of the text: a tree of a few megabytes then takes minutes.
const size_t kSanitizedMaxSize = 256 << 10;

// Reads the files of a corpus one at a time (the bench corpus holds files of tens of
// megabytes) and checks the runs of each that fall to `shard`. Every `stride`th file
// is checked, from the first; the sanitizer builds leave out the largest.
void CheckCorpus(const std::string& dir, bool allSizes, size_t stride, int shard) {
  std::string note;
  const std::vector<fs::path> paths = CorpusList(dir, &note);
  if (paths.empty()) GTEST_SKIP() << (note.empty() ? "no files listed in " + dir : note);
  Findings findings;
  size_t checked = 0;
  for (size_t i = 0; i < paths.size(); i += stride) {
    std::error_code ec;
    if (kSanitized && fs::file_size(paths[i], ec) > kSanitizedMaxSize) continue;
    const Input input{paths[i].string(), ReadFile(paths[i])};
    const size_t size = input.bytes.size();
    const std::vector<size_t> sizes =
        allSizes ? kelp_test::FullChunkSizes(size) : kelp_test::SomeChunkSizes(size);
    CheckInput(input, RunsFor(size, sizes), shard, i, &findings);
    ++checked;
  }
  findings.Expect(checked);
}

// The bench corpus, a few hundred files, large ones among them: every chunk size.
class BenchCorpus : public ::testing::TestWithParam<int> {};

TEST_P(BenchCorpus, ReaderEqualsTheTrees) {
  CheckCorpus(KELP_BENCH_CORPUS, !kSanitized, kSanitized ? 4 : 1, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Shards, BenchCorpus, ::testing::Range(0, kShards));

// The comparison corpus, some fifteen thousand files: every chunk size of so many would
// take hours, so the spread of sizes; the sanitizer builds take every eighth file.
class CompareCorpus : public ::testing::TestWithParam<int> {};

TEST_P(CompareCorpus, ReaderEqualsTheTrees) {
  std::string dir = KELP_COMPARE_CORPUS;
  if (const char* env = getenv("KELP_COMPARE_CORPUS")) dir = env;
  CheckCorpus(dir, false, kSanitized ? 8 : 1, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Shards, CompareCorpus, ::testing::Range(0, kShards));

// The fragments of real documents kept with the tests, always there.
TEST(RealFragments, ReaderEqualsTheTrees) {
  std::vector<Input> inputs;
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(KELP_REAL_DOCUMENTS_DIR))
    if (entry.is_regular_file()) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  ASSERT_FALSE(paths.empty());
  for (const fs::path& path : paths) inputs.push_back({path.filename().string(), ReadFile(path)});
  CheckInputs(inputs, true, -1);
}

// ---- generated inputs -----------------------------------------------------------------

const uint64_t kSeedsPerShard = 100;

class Generated : public ::testing::TestWithParam<int> {};

// Each generated input with every chunk size; its cuts and its changed copies, many
// more, with the spread of sizes.
TEST_P(Generated, ReaderEqualsTheTrees) {
  Findings findings;
  size_t inputs = 0;
  const uint64_t first = static_cast<uint64_t>(GetParam()) * kSeedsPerShard;
  for (uint64_t seed = first; seed < first + kSeedsPerShard; ++seed) {
    const std::string text = kelp_test::GeneratedInput(seed);
    const std::string name = "generated input " + std::to_string(seed);
    // Tabs counted to stops of 8 for some, of 4 for the rest.
    const int tab = seed % 3 == 0 ? 8 : 4;
    const Input whole{name + " '" + kelp_test::Printable(text, 40) + "'", text};
    CheckInput(whole, RunsFor(text.size(), kelp_test::FullChunkSizes(text.size())), -1, 0,
               &findings, tab);
    std::vector<Input> variants;
    for (const std::string& cut : kelp_test::CutInputs(text, 24, seed))
      variants.push_back({name + " cut at " + std::to_string(cut.size()), cut});
    size_t k = 0;
    for (const std::string& changed : kelp_test::ChangedInputs(text, 24, seed))
      variants.push_back({name + " changed (" + std::to_string(k++) + ")", changed});
    for (const Input& input : variants) {
      const size_t size = input.bytes.size();
      CheckInput(input, RunsFor(size, kelp_test::SomeChunkSizes(size)), -1, 0, &findings, tab);
    }
    inputs += 1 + variants.size();
  }
  findings.Expect(inputs);
}

INSTANTIATE_TEST_SUITE_P(Shards, Generated, ::testing::Range(0, kShards));

// ---- inputs chosen by hand --------------------------------------------------------------

struct Case {
  const char* name;
  std::string bytes;
};

std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<e>";
  s += "x";
  for (int i = 0; i < depth; ++i) s += "</e>";
  return s;
}

std::vector<Case> Cases() {
  const std::string doc = "<?xml version=\"1.0\"?>\n<r a=\"1\">\n\t<b>t&amp;x</b>\r\n</r>\n";
  return {
      {"empty input", ""},
      {"blank input", " \n\t "},
      {"text alone", "just text"},
      {"comment alone", "<!-- c -->"},
      {"text after the root", "<r/>trailing text"},
      {"blank after the last document", "<r/>\n\n  \t"},
      {"comment after the last document", "<r/><!-- c -->\n"},
      {"three documents", doc + doc + "<?xml version=\"1.0\"?><x/>"},
      {"documents without space between", "<a/><b></b><c>t</c>"},
      {"a second document cut short", "<a/>\n<b><c>"},
      {"CR LF everywhere", "<a>\r\n<b x='1\r\n2'>\r\n</b>\r\n</a>\r\n"},
      {"lone CR", "<a>\r<b>\r\r</b></a>\r"},
      {"tabs before tags", "<a>\n\t\t<b>\t x\t</b>\n\t</a>"},
      {"preserved white space",
       "<a xml:space='preserve'> <b> </b>\n <c xml:space='default'> "
       "x  y </c> </a>"},
      {"UTF-8 mark and characters", "\xEF\xBB\xBF<a \xC3\xA9='\xE6\x97\xA5'>\xF0\x9F\x98\x80</a>"},
      {"UTF-8 without a declaration", "<a>\xC3\xA9\xC3\xA9<b/></a>"},
      {"ISO-8859-1", "<?xml version='1.0' encoding='ISO-8859-1'?><a b='\xE9'>\xE9&#xE9;</a>"},
      {"code page of one byte", "<?xml version='1.0' encoding='windows-1252'?><a>\x80\xE9</a>"},
      {"Shift_JIS", "<?xml version='1.0' encoding='Shift_JIS'?><a>\x83\x5C\x82\xA0</a>"},
      {"UTF-16LE with a mark",
       kelp_test::Encode("<a b='1'>\n\xC3\xA9</a>", KELP_FILE_UTF16LE, true)},
      {"UTF-16BE without a mark", kelp_test::Encode("<a>x</a>\n<b/>", KELP_FILE_UTF16BE, false)},
      {"UTF-32LE", kelp_test::Encode("<a>\xF0\x9F\x98\x80</a>", KELP_FILE_UTF32LE, true)},
      {"UTF-16 with a lone surrogate", kelp_test::Encode("<a>x", KELP_FILE_UTF16LE, true) +
                                           kelp_test::Unit(0xD800, KELP_FILE_UTF16LE) +
                                           kelp_test::Encode("y</a>", KELP_FILE_UTF16LE, false)},
      {"doctype with an internal subset",
       "<!DOCTYPE r [\n<!ENTITY e 'a>b'>\n<!-- > -->\n]>\n<r>&e;</r>"},
      {"CDATA with brackets", "<a><![CDATA[ ]] ]]> <![CDATA[<&>]]></a>"},
      {"NUL inside", std::string("<a>x\0y</a>", 10)},
      {"nesting at the limit", Nested(KELP_MAX_DEPTH)},
      {"nesting past the limit", Nested(KELP_MAX_DEPTH + 1)},
      {"bad end tag", "<a><b></a></b>"},
      {"bad reference", "<a>&#xZZ;</a>"},
      {"unclosed comment", "<a><!-- x"},
      {"unclosed attribute", "<a b='1>"},
      {"many attributes",
       [] {
         std::string s = "<a";
         for (int i = 0; i < 200; ++i)
           s += " n" + std::to_string(i) + "='v" + std::to_string(i) + "'";
         return s + "/>";
       }()},
  };
}

TEST(ChosenInputs, ReaderEqualsTheTrees) {
  std::vector<Input> inputs;
  for (const Case& c : Cases()) inputs.push_back({c.name, c.bytes});
  CheckInputs(inputs, true, -1);
}

}  // namespace
