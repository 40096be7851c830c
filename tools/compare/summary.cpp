/*
 * Turns the records of earlier checks into one text report. Summarise parses each line into a
 * Record, follows it through load, tree, save, reload and meaning, and files what differs in the
 * Section of that stage, leaving the record early when a stage gives the later ones nothing to
 * look at. Well-formed sources also go to three WordTally objects, which read different fields of
 * the same record and count under the row names that WordRows lists. Printing begins after the
 * last record, because the headings carry totals.
 */
#include "summary.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <utility>

#include "check.h"
#include "from_libxml2.h"
#include "words.h"

namespace compare {

namespace {

// Examples kept for a kind: the first ones read, so the order of the input files decides which are
// shown.
const size_t kExamples = 3;

struct Tally {
  size_t count = 0;
  std::set<std::string> packages;
  std::vector<std::string> examples;
};

// One headed block of the report. AddAll takes a record that may show several kinds and counts its
// file once in files_; Add counts one kind and leaves files_ as it is.
class Section {
 public:
  explicit Section(std::string title) : title_(std::move(title)) {}

  // Every kind in the list `kinds`, each with its detail from the list `details`.
  void AddAll(const std::string& kinds, const Record& r, const std::string& details) {
    size_t k = 0, d = 0;
    for (;;) {
      size_t kEnd = kinds.find(kSeparator, k), dEnd = details.find(kSeparator, d);
      Add(kinds.substr(k, kEnd - k), r, details.substr(d, dEnd - d));
      if (kEnd == std::string::npos) break;
      k = kEnd + 1;
      // Details may run out before kinds. d then rests at details.size(), where substr still gives
      // an empty string instead of throwing: kinds A and B with the single detail X give A the
      // detail X and B an empty one.
      d = dEnd == std::string::npos ? details.size() : dEnd + 1;
    }
    ++files_;
  }

  void Add(const std::string& kind, const Record& r, const std::string& detail) {
    Tally& t = kinds_[kind];
    ++t.count;
    t.packages.insert(r[kPackage]);
    if (t.examples.size() < kExamples)
      t.examples.push_back(Where(r) + (detail == "-" ? "" : "  " + detail));
  }

  void Print(FILE* out, size_t of) const {
    size_t total = files_;
    // A section filled by Add alone has files_ at 0, so its total is the sum of the counts, one
    // for each record added.
    if (!total)
      for (const auto& k : kinds_) total += k.second.count;
    fprintf(out, "\n## %s: %zu of %zu files\n", title_.c_str(), total, of);
    std::vector<std::pair<std::string, const Tally*>> sorted;
    for (const auto& k : kinds_) sorted.emplace_back(k.first, &k.second);
    // Stable, so that kinds with equal counts keep the map's order by name and equal input prints
    // an equal report.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
      return a.second->count > b.second->count;
    });
    for (const auto& k : sorted) {
      fprintf(out, "%6zu  %s  (%zu packages)\n", k.second->count, k.first.c_str(),
              k.second->packages.size());
      for (const std::string& e : k.second->examples)
        fprintf(out, "          e.g. %s\n", e.c_str());
    }
  }

 private:
  // The path inside its package, after the folder the package was unpacked into.
  static std::string Where(const Record& r) {
    // For package foo, /tmp/x/root/foo/usr/a.xml becomes foo:/usr/a.xml. A path without the mark
    // is shown whole.
    const std::string& path = r[kPath];
    std::string mark = "/root/" + r[kPackage] + "/";
    size_t at = path.find(mark);
    if (at == std::string::npos) return path;
    return r[kPackage] + ":/" + path.substr(at + mark.size());
  }

  std::string title_;
  std::map<std::string, Tally> kinds_;
  size_t files_ = 0;  // files added through AddAll, which may count in several kinds
};

// Cuts a message at its last " (", so that messages differing only in what follows fall into one
// kind: "bad tag (3:14)" and "bad tag (9:2)" both become "bad tag".
std::string WithoutPosition(const std::string& message) {
  size_t at = message.rfind(" (");
  return at == std::string::npos ? message : message.substr(0, at);
}

// Keeps empty parts and returns at least one element: "2/15" gives "2" and "15", "-" gives itself,
// and an empty list gives one empty string. Add relies on the number of parts.
std::vector<std::string> Split(const std::string& list, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = list.find(separator, start);
    parts.push_back(list.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

size_t Number(const std::string& s) { return s == "-" ? 0 : std::strtoul(s.c_str(), nullptr, 10); }

// The fields of one library's save of a well-formed source.
struct SaveFields {
  Field load, saved, savedError, words, wordsDetail, referencesLost, preserved, preservedDetail;
};
// Entries match the members of SaveFields by position, and all have the type Field, so a swapped
// pair would compile and read the wrong column.
const SaveFields kKelpFields = {kLoad,        kSaved,          kSavedError, kWords,
                                kWordsDetail, kReferencesLost, kPreserved,  kPreservedDetail};
const SaveFields kKeepFields = {kKeepLoad,      kKeepSaved,          kKeepSavedError,
                                kKeepWords,     kKeepWordsDetail,    kKeepReferencesLost,
                                kKeepPreserved, kKeepPreservedDetail};
const SaveFields kPugiFields = {kPugiLoad,      kPugiSaved,          kPugiSavedError,
                                kPugiWords,     kPugiWordsDetail,    kPugiReferencesLost,
                                kPugiPreserved, kPugiPreservedDetail};

// What one library's default load and save did to the well-formed sources: the rows
// of the word-level table, one column a library.
class WordTally {
 public:
  WordTally(const char* name, SaveFields fields)
      : fields_(fields),
        kinds_((std::string(name) +
                ": kinds of word change (a file counts once in each kind it shows)")),
        lost_((std::string(name) + ": references of the source lost")),
        preserved_((std::string(name) + ": texts under xml:space=\"preserve\" not byte-exact")),
        broken_((std::string(name) + ": saves not well-formed from well-formed sources")) {}

  // Adds a record of a well-formed source; returns whether the library lost anything.
  bool Add(const Record& r) {
    ++rows_["well-formed sources"];
    if (r[kAmbiguous] == "yes")
      ++rows_["  with a DTD or legacy encoding and text that spells a reference"];
    // A failed load, like a failed save below, is reported as a loss and ends the record here, as
    // there is no saved text to compare.
    if (r[fields_.load] != "loaded") {
      ++rows_["not loaded"];
      return true;
    }
    if (r[fields_.saved] != "well-formed") {
      ++rows_["save not well-formed, or not saved"];
      broken_.Add(
          r[fields_.saved] == "not saved" ? "not saved" : WithoutPosition(r[fields_.savedError]), r,
          r[fields_.savedError]);
      return true;
    }
    ++rows_["saves compared word by word"];
    bool lost = false;
    const std::string& words = r[fields_.words];
    if (words != "same" && words != "-") {
      ++rows_["words change"];
      bool referencesOnly = true;
      // One kind that is not a reference kind is enough to clear referencesOnly. A record marked
      // ambiguous whose kinds are all reference kinds goes to the ambiguous row and is no loss by
      // its words; it can still become one through the references or preserved texts below.
      std::vector<std::string> kinds = Split(words, kSeparator);
      for (const std::string& k : kinds) {
        ++rows_["  " + k];
        referencesOnly = referencesOnly && IsReferenceKind(k);
      }
      kinds_.AddAll(words, r, r[fields_.wordsDetail]);
      if (referencesOnly && r[kAmbiguous] == "yes") {
        ++rows_["  of which only between a reference and its spelling, DTD or legacy (ambiguous)"];
      } else {
        ++rows_["words change, the ambiguous cases aside"];
        lost = true;
      }
    }
    size_t references = Number(r[fields_.referencesLost]);
    if (references) {
      ++rows_["kept references lost (files)"];
      rows_["kept references lost (references, at least)"] += references;
      // The two lists run in parallel. The loop stops at the first kind that loses a reference and
      // takes its detail; without one the example shows the path alone.
      std::vector<std::string> kinds = Split(words, kSeparator);
      std::vector<std::string> details = Split(r[fields_.wordsDetail], kSeparator);
      std::string detail = "-";
      for (size_t i = 0; i < kinds.size() && i < details.size() && detail == "-"; ++i)
        if (LosesReference(kinds[i])) detail = details[i];
      lost_.Add("references lost", r, detail);
      lost = true;
    }
    // The field reads changed/total: "2/15" adds 15 stretches to the texts and 2 to those not
    // byte-exact. A field without a slash, such as "-", splits into one part and is passed over.
    std::vector<std::string> preserved = Split(r[fields_.preserved], '/');
    if (preserved.size() == 2) {
      rows_["texts under xml:space=\"preserve\" (stretches between child elements)"] +=
          Number(preserved[1]);
      if (Number(preserved[1])) ++rows_["files with elements under xml:space=\"preserve\""];
      if (size_t changed = Number(preserved[0])) {
        ++rows_["  files with such texts not byte-exact"];
        rows_["  such texts not byte-exact (stretches)"] += changed;
        preserved_.Add("not byte-exact", r, r[fields_.preservedDetail]);
        lost = true;
      }
    }
    // Counts among the saves that were compared; the two early returns above report a loss without
    // adding to this row.
    if (lost) ++rows_["any loss (files)"];
    return lost;
  }

  size_t Row(const std::string& name) const {
    auto found = rows_.find(name);
    return found == rows_.end() ? 0 : found->second;
  }

  void PrintExamples(FILE* out, size_t of) const {
    kinds_.Print(out, of);
    lost_.Print(out, of);
    preserved_.Print(out, of);
    broken_.Print(out, of);
  }

 private:
  SaveFields fields_;
  // Keyed by the exact row text, leading spaces included. A key spelled differently from its entry
  // in WordRows would be counted but not printed, and the printed row would show 0.
  std::map<std::string, size_t> rows_;
  Section kinds_, lost_, preserved_, broken_;
};

// The rows of the word-level table, every one printed even when it is 0, so that two
// summaries line up row by row.
std::vector<std::string> WordRows() {
  std::vector<std::string> rows = {
      "well-formed sources",
      "  with a DTD or legacy encoding and text that spells a reference",
      "not loaded",
      "save not well-formed, or not saved",
      "saves compared word by word",
      "words change"};
  for (const std::string& k : WordKinds()) rows.push_back("  " + k);
  for (const char* r :
       {"  of which only between a reference and its spelling, DTD or legacy (ambiguous)",
        "words change, the ambiguous cases aside", "kept references lost (files)",
        "kept references lost (references, at least)",
        "files with elements under xml:space=\"preserve\"",
        "texts under xml:space=\"preserve\" (stretches between child elements)",
        "  files with such texts not byte-exact", "  such texts not byte-exact (stretches)",
        "any loss (files)"})
    rows.push_back(r);
  return rows;
}

}  // namespace

bool Summarise(const std::vector<std::string>& files, FILE* out) {
  Section sources("Sources libxml2 rejects (it loads no DTD)");
  Section loadWellFormed("Well-formed sources Kelp fails to load");
  Section loadBroken("Not well-formed sources Kelp fails to load");
  Section tree("Trees that differ from libxml2's (well-formed sources Kelp loaded)");
  Section savedWellFormed("Saved text not well-formed, source well-formed");
  Section savedBroken("Saved text not well-formed, source not well-formed either");
  Section reload("Saved text that Kelp loads back different");
  Section meaning("Saved text that libxml2 reads different from the source");
  std::map<std::string, size_t> normalised;
  WordTally kelpWords("Kelp", kKelpFields), pugiWords("pugixml", kPugiFields),
      keptWords("Kelp, white space kept", kKeepFields);
  size_t kelpOnly = 0, pugiOnly = 0, bothLose = 0;
  size_t wordsKelpOnly = 0, wordsPugiOnly = 0, wordsBoth = 0;
  std::set<std::string> packages;
  size_t total = 0, wellFormed = 0, compared = 0, saved = 0;

  for (const std::string& name : files) {
    std::ifstream in(name);
    // Nothing has gone to `out` yet, so an unreadable file leaves no partial report.
    if (!in) {
      fprintf(stderr, "kelp-compare: cannot read %s\n", name.c_str());
      return false;
    }
    std::string line;
    Record r;
    while (std::getline(in, line)) {
      if (!ParseRecord(line, &r)) continue;
      ++total;
      packages.insert(r[kPackage]);
      bool wf = r[kSource] == "well-formed";
      if (wf) {
        ++wellFormed;
        // Add counts as well as answers, so each tally is called before the answers are combined.
        // This stands ahead of the load check below so that pugixml is counted even for files Kelp
        // fails to load.
        bool kelpLost = kelpWords.Add(r), pugiLost = pugiWords.Add(r);
        keptWords.Add(r);
        kelpOnly += kelpLost && !pugiLost;
        pugiOnly += pugiLost && !kelpLost;
        bothLose += kelpLost && pugiLost;
        // Looks at the words alone and includes the ambiguous changes, which the loss flags above
        // leave out.
        auto changes = [&r](Field f) { return r[f] != "same" && r[f] != "-"; };
        bool kw = changes(kWords), pw = changes(kPugiWords);
        wordsKelpOnly += kw && !pw;
        wordsPugiOnly += pw && !kw;
        wordsBoth += kw && pw;
      } else {
        sources.Add(r[kSourceKind], r, r[kSourceError]);
      }
      if (r[kLoad] != "loaded") {
        // A crash keeps its message whole, while other errors lose their position so that the same
        // error in different places is one kind.
        std::string kind = r[kLoad] == "crashed" ? "check crashed: " + r[kLoadError]
                                                 : WithoutPosition(r[kLoadError]);
        (wf ? loadWellFormed : loadBroken).Add(kind, r, r[kLoadError]);
        continue;
      }
      if (wf) {
        ++compared;
        if (r[kTree] != "same") tree.AddAll(r[kTree], r, r[kTreeDetail]);
        // A comma-separated list: "a,b" raises both a and b by one, so these counts can add up to
        // more than the files compared.
        if (r[kNormalised] != "-") {
          size_t start = 0;
          for (;;) {
            size_t comma = r[kNormalised].find(',', start);
            ++normalised[r[kNormalised].substr(start, comma - start)];
            if (comma == std::string::npos) break;
            start = comma + 1;
          }
        }
      }
      // From here on `saved` is the number that the save, reload and meaning sections are set
      // against.
      if (r[kSaved] == "not saved") continue;
      ++saved;
      if (r[kSaved] == "not well-formed")
        (wf ? savedWellFormed : savedBroken).Add(r[kSavedKind], r, r[kSavedError]);
      if (r[kReload] == "reload failed") {
        reload.Add("reload failed: " + WithoutPosition(r[kReloadDetail]), r, r[kReloadDetail]);
      } else if (r[kReload] != "same") {
        reload.AddAll(r[kReload], r, r[kReloadDetail]);
      }
      if (r[kMeaning] != "same" && r[kMeaning] != "-")
        meaning.AddAll(r[kMeaning], r, r[kMeaningDetail]);
    }
  }

  fprintf(out, "# Kelp against libxml2: %zu files from %zu packages\n", total, packages.size());
  fprintf(out, "libxml2 options: %s\n", kLibxml2OptionsText);
  fprintf(out, "well-formed sources: %zu; compared with libxml2's tree: %zu; saved by Kelp: %zu\n",
          wellFormed, compared, saved);
  // Each section is set against the files that could have reached its stage, so the second number
  // differs from heading to heading.
  sources.Print(out, total);
  loadWellFormed.Print(out, wellFormed);
  loadBroken.Print(out, total - wellFormed);
  tree.Print(out, compared);
  savedWellFormed.Print(out, saved);
  savedBroken.Print(out, saved);
  reload.Print(out, saved);
  meaning.Print(out, saved);
  fprintf(out, "\n## Normalisations the tree comparison needed (files)\n");
  for (const auto& n : normalised) fprintf(out, "%6zu  %s\n", n.second, n.first.c_str());

  fprintf(out,
          "\n## Words: libxml2's reading of each well-formed source against its reading of a "
          "default load and save\n");
  fprintf(out,
          "(every element's normalize-space() string value; the deepest elements that change are"
          " classified)\n");
  fprintf(out, "(last column: Kelp's default save of a load that keeps white space)\n");
  fprintf(out, "%-82s %8s %8s %8s\n", "", "Kelp", "pugixml", "kept");
  for (const std::string& row : WordRows())
    fprintf(out, "%-82s %8zu %8zu %8zu\n", row.c_str(), kelpWords.Row(row), pugiWords.Row(row),
            keptWords.Row(row));
  fprintf(out, "\n## Kelp and pugixml file by file (well-formed sources)\n");
  fprintf(out, "%-40s %8s %8s\n", "", "words", "any loss");
  // The words column comes from the words fields alone, the other from what WordTally::Add
  // returned, which includes failed loads and saves.
  fprintf(out, "%-40s %8zu %8zu\n", "Kelp changes, pugixml keeps", wordsKelpOnly, kelpOnly);
  fprintf(out, "%-40s %8zu %8zu\n", "pugixml changes, Kelp keeps", wordsPugiOnly, pugiOnly);
  fprintf(out, "%-40s %8zu %8zu\n", "both change", wordsBoth, bothLose);
  kelpWords.PrintExamples(out, wellFormed);
  pugiWords.PrintExamples(out, wellFormed);
  keptWords.PrintExamples(out, wellFormed);
  return true;
}

}  // namespace compare
