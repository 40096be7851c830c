/*
 * Reads comparison records line by line, files what each one reports into Sections and prints a
 * report from them. A record passes through the stages in order: source, load, tree, saved text,
 * reload and meaning; one that did not load or was not saved skips the stages after that. A
 * Section maps each kind of difference to a Tally. Printing starts only after the last input has
 * been read, so a file that cannot be opened leaves no partial report.
 */
#include "summary.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "check.h"
#include "from_libxml2.h"

namespace compare {

namespace {

const size_t kExamples = 3;

// One kind's figures: `count` rises with each Add, `packages` holds a package once however often
// it occurs, and `examples` stops growing at kExamples.
struct Tally {
  size_t count = 0;
  std::set<std::string> packages;
  std::vector<std::string> examples;
};

class Section {
 public:
  explicit Section(const char* title) : title_(title) {}

  // Every kind in the list `kinds`, each with its detail from the list `details`.
  void AddAll(const std::string& kinds, const Record& r, const std::string& details) {
    // The two lists are walked in step, k and d marking where the current entries start. With two
    // kinds and one detail, d moves to the end of `details` after the first round, so the second
    // kind gets an empty detail.
    size_t k = 0, d = 0;
    for (;;) {
      size_t kEnd = kinds.find(kSeparator, k), dEnd = details.find(kSeparator, d);
      // At the last entry kEnd is npos and the length becomes very large, which substr cuts to
      // what is left.
      Add(kinds.substr(k, kEnd - k), r, details.substr(d, dEnd - d));
      if (kEnd == std::string::npos) break;
      k = kEnd + 1;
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
    if (!total)
      for (const auto& k : kinds_) total += k.second.count;
    fprintf(out, "\n## %s: %zu of %zu files\n", title_, total, of);
    std::vector<std::pair<std::string, const Tally*>> sorted;
    for (const auto& k : kinds_) sorted.emplace_back(k.first, &k.second);
    // The map yields kinds in the order of their text and the stable sort keeps that among equal
    // counts, so the same records print the same way.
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
    // For package foo, "/tmp/w/root/foo/usr/a.xml" becomes "foo:/usr/a.xml"; a path without that
    // folder is shown whole.
    const std::string& path = r[kPath];
    std::string mark = "/root/" + r[kPackage] + "/";
    size_t at = path.find(mark);
    if (at == std::string::npos) return path;
    return r[kPackage] + ":/" + path.substr(at + mark.size());
  }

  const char* title_;
  std::map<std::string, Tally> kinds_;
  size_t files_ = 0;  // files added through AddAll, which may count in several kinds
};

std::string WithoutPosition(const std::string& message) {
  size_t at = message.rfind(" (");
  return at == std::string::npos ? message : message.substr(0, at);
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
  std::set<std::string> packages;
  size_t total = 0, wellFormed = 0, compared = 0, saved = 0;

  for (const std::string& name : files) {
    std::ifstream in(name);
    if (!in) {
      fprintf(stderr, "kelp-compare: cannot read %s\n", name.c_str());
      return false;
    }
    std::string line;
    Record r;
    while (std::getline(in, line)) {
      // A line that does not parse is left out of the totals.
      if (!ParseRecord(line, &r)) continue;
      ++total;
      packages.insert(r[kPackage]);
      bool wf = r[kSource] == "well-formed";
      if (wf) {
        ++wellFormed;
      } else {
        sources.Add(r[kSourceKind], r, r[kSourceError]);
      }
      if (r[kLoad] != "loaded") {
        // A crash keeps its whole reason in the kind, since that is what tells one crash from
        // another; other load errors lose their position.
        std::string kind = r[kLoad] == "crashed" ? "check crashed: " + r[kLoadError]
                                                 : WithoutPosition(r[kLoadError]);
        (wf ? loadWellFormed : loadBroken).Add(kind, r, r[kLoadError]);
        continue;
      }
      if (wf) {
        ++compared;
        if (r[kTree] != "same") tree.AddAll(r[kTree], r, r[kTreeDetail]);
        if (r[kNormalised] != "-") {
          size_t start = 0;
          for (;;) {
            size_t comma = r[kNormalised].find(',', start);
            // The list is split at commas, and each name in it raises its own count by one.
            ++normalised[r[kNormalised].substr(start, comma - start)];
            if (comma == std::string::npos) break;
            start = comma + 1;
          }
        }
      }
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
  sources.Print(out, total);
  loadWellFormed.Print(out, wellFormed);
  // The denominator follows the stage: here it is the sources that are not well-formed, while
  // saved text is measured against all saved files, whatever their source.
  loadBroken.Print(out, total - wellFormed);
  tree.Print(out, compared);
  savedWellFormed.Print(out, saved);
  savedBroken.Print(out, saved);
  reload.Print(out, saved);
  meaning.Print(out, saved);
  fprintf(out, "\n## Normalisations the tree comparison needed (files)\n");
  for (const auto& n : normalised) fprintf(out, "%6zu  %s\n", n.second, n.first.c_str());
  return true;
}

}  // namespace compare
