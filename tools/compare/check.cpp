/*
 * Takes one XML file through three parsers and records how their readings and saves differ, with
 * libxml2's reading as the reference. CheckFile fills a record with "-" and hands it to Check,
 * which writes fields as it goes and returns at the first step that fails, so the fields of later
 * steps keep their "-". Each save is read back with libxml2, and the pugixml and kept-white-space
 * checks run only for a source that libxml2 finds well-formed. FormatRecord and ParseRecord carry
 * a record as a line of text, which works only while no field holds a tab or a line break.
 */
#include "check.h"

#include <cstdio>
#include <set>

#include "diff.h"
#include "from_kelp.h"
#include "from_libxml2.h"
#include "kelpdll.h"
#include "pugixml.hpp"
#include "words.h"

namespace compare {

namespace {

// A file that cannot be opened, or that has fewer than three bytes, counts as having no mark.
bool HasBom(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char b[3] = {0, 0, 0};
  size_t n = fread(b, 1, 3, f);
  fclose(f);
  return n == 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
}

std::string KelpError(const KelpDocument& doc) {
  return std::string(doc.ErrorDesc()) + " (" + std::to_string(doc.ErrorRow()) + ":" +
         std::to_string(doc.ErrorCol()) + ")";
}

// Tabs and line breaks would split the record, the separator a list of kinds.
std::string Clean(std::string s) {
  for (char& c : s)
    if (c == '\t' || c == '\n' || c == '\r' || c == kSeparator) c = ' ';
  // The result is never empty, and Put relies on that to decide where separators go.
  return s.empty() ? "-" : s;
}

// `same` when `ds` is empty, else the kinds of `ds` into `kinds` and their details
// into `details`, each list joined by the separator.
// Only tabs and line breaks: the lists of kinds keep their separators.
std::string CleanField(std::string s) {
  for (char& c : s)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return s.empty() ? "-" : s;
}

// The two lists run in step: the nth kind belongs to the nth detail.
void Put(const std::vector<Difference>& ds, std::string* kinds, std::string* details) {
  if (ds.empty()) {
    *kinds = "same";
    // `details` is left as it was, which is "-" in a record that CheckFile began.
    return;
  }
  kinds->clear();
  details->clear();
  for (const Difference& d : ds) {
    if (!kinds->empty()) *kinds += kSeparator;
    if (!details->empty()) *details += kSeparator;
    *kinds += Clean(d.kind);
    *details += Clean(d.detail);
  }
}

// What libxml2 says of a text, into three fields.
void PutRead(const Libxml2Result& read, std::string* state, std::string* error, std::string* kind) {
  *state = read.wellFormed ? "well-formed" : "not well-formed";
  // A well-formed read leaves `error` and `kind` untouched, so their fields keep "-".
  if (!read.wellFormed) {
    *error = read.error;
    *kind = read.kind;
  }
}

void Compare(const Tree& got, const Tree& want, const char* gotName, const char* wantName,
             std::string* kinds, std::string* details) {
  std::vector<Difference> ds;
  Differences(got, want, gotName, wantName, &ds);
  Put(ds, kinds, details);
}

// The word check of a save against its well-formed source, into five fields.
void PutWords(const Libxml2Result& source, const Libxml2Result& saved,
              const std::set<uint32_t>& characterReferences, Record* out, Field words) {
  // The five fields are reached by offset from `words`, so kWords, kPugiWords and kKeepWords must
  // each be followed in the enum by the detail, the references lost, the preserved count and its
  // example, in that order.
  Record& r = *out;
  WordsChange change = CompareWords(source.words, saved.words, characterReferences);
  Put(change.kinds, &r[words], &r[words + 1]);
  r[words + 2] = std::to_string(change.referencesLost);
  // Two changed texts out of five give "2/5".
  r[words + 3] =
      std::to_string(change.preservedChanged) + "/" + std::to_string(change.preservedTexts);
  r[words + 4] = Clean(change.preservedExample);
}

// Kelp's default save of a well-formed source loaded with its white space kept.
void CheckKeptWhiteSpace(const std::string& path, const std::string& savePath,
                         const Libxml2Result& source, const std::set<uint32_t>& characterReferences,
                         Record* out) {
  Record& r = *out;
  KelpDocument doc;
  doc.SetKeepWhiteSpace(true);
  if (!doc.LoadFile(path.c_str())) {
    r[kKeepLoad] = "failed";
    r[kKeepLoadError] = KelpError(doc);
    return;
  }
  r[kKeepLoad] = "loaded";
  if (!doc.SaveFile(savePath.c_str())) {
    r[kKeepSaved] = "not saved";
    return;
  }
  Libxml2Result saved = ReadWithLibxml2(savePath);
  // This group of fields has no place for a kind, so PutRead's third result is dropped.
  std::string kind;
  PutRead(saved, &r[kKeepSaved], &r[kKeepSavedError], &kind);
  if (saved.wellFormed) PutWords(source, saved, characterReferences, out, kKeepWords);
}

// pugixml's default load and save of a well-formed source, beside Kelp's.
void CheckPugixml(const std::string& path, const std::string& savePath, const Libxml2Result& source,
                  const std::set<uint32_t>& characterReferences, Record* out) {
  Record& r = *out;
  pugi::xml_document doc;
  pugi::xml_parse_result loaded = doc.load_file(path.c_str());
  if (!loaded) {
    r[kPugiLoad] = "failed";
    r[kPugiLoadError] =
        std::string(loaded.description()) + " (offset " + std::to_string(loaded.offset) + ")";
    return;
  }
  r[kPugiLoad] = "loaded";
  if (!doc.save_file(savePath.c_str())) {
    r[kPugiSaved] = "not saved";
    return;
  }
  Libxml2Result saved = ReadWithLibxml2(savePath);
  std::string kind;
  PutRead(saved, &r[kPugiSaved], &r[kPugiSavedError], &kind);
  if (saved.wellFormed) PutWords(source, saved, characterReferences, out, kPugiWords);
}

// The order of the steps decides what a failed one still leaves in the record. The pugixml and
// kept-white-space checks come before Kelp's default load, so their fields are filled even when
// that load fails. A source that libxml2 rejects is still loaded, saved and reloaded by Kelp; only
// the comparisons that need libxml2's trees or words are left out.
void Check(const std::string& path, const std::string& savePath, Record* out) {
  Record& r = *out;
  Libxml2Result source = ReadWithLibxml2(path);
  PutRead(source, &r[kSource], &r[kSourceError], &r[kSourceKind]);
  std::set<uint32_t> characterReferences;
  if (source.wellFormed) {
    characterReferences = CharacterReferences(path);
    r[kAmbiguous] = (source.words.doctype || source.words.legacy) && source.words.spelledReference
                        ? "yes"
                        : "no";
    // Each save gets its own suffix, so it does not overwrite Kelp's default save at `savePath`.
    CheckPugixml(path, savePath + ".pugixml", source, characterReferences, out);
    CheckKeptWhiteSpace(path, savePath + ".kept", source, characterReferences, out);
  }

  KelpDocument doc;
  if (!doc.LoadFile(path.c_str())) {
    r[kLoad] = "failed";
    r[kLoadError] = KelpError(doc);
    return;
  }
  r[kLoad] = "loaded";

  if (source.wellFormed) {
    // Starts from a copy of the names noted for libxml2's tree, so that the field can list what
    // either side needed.
    Normalised normalised = source.normalised;
    Tree kelp = ComparableTree(doc, HasBom(path), &normalised);
    Compare(kelp, source.tree, "kelp", "libxml2", &r[kTree], &r[kTreeDetail]);
    std::string list;
    for (const std::string& n : normalised) list += (list.empty() ? "" : ",") + n;
    // With no normalisations the list is empty, and CleanField later turns it into "-".
    r[kNormalised] = list;
  }

  if (!doc.SaveFile(savePath.c_str())) {
    r[kSaved] = "not saved";
    return;
  }
  Libxml2Result saved = ReadWithLibxml2(savePath);
  PutRead(saved, &r[kSaved], &r[kSavedError], &r[kSavedKind]);

  KelpDocument again;
  if (again.LoadFile(savePath.c_str())) {
    // Both trees come from Kelp, so they are compared as stored, without the adjustments that a
    // comparison with libxml2 needs.
    Compare(StoredTree(again), StoredTree(doc), "reload", "load", &r[kReload], &r[kReloadDetail]);
  } else {
    r[kReload] = "reload failed";
    r[kReloadDetail] = KelpError(again);
  }

  if (source.wellFormed && saved.wellFormed) {
    // The exact trees are used here, so that a reference which became text spelling it shows up as
    // a change.
    Compare(saved.exactTree, source.exactTree, "saved", "source", &r[kMeaning], &r[kMeaningDetail]);
    PutWords(source, saved, characterReferences, out, kWords);
  }
}

}  // namespace

Record CheckFile(const std::string& package, const std::string& path, const std::string& savePath) {
  Record r(kFieldCount, "-");
  r[kPackage] = package;
  r[kPath] = path;
  Check(path, savePath, &r);
  // Runs last and over the whole record, so that a tab in a path or an error message cannot shift
  // the fields of the line.
  for (std::string& f : r) f = CleanField(f);
  return r;
}

Record CrashRecord(const std::string& package, const std::string& path, const std::string& why) {
  Record r(kFieldCount, "-");
  r[kPackage] = package;
  r[kPath] = path;
  r[kLoad] = "crashed";
  r[kLoadError] = why;
  return r;
}

// Nothing is escaped here, so the fields must already be free of tabs and line breaks.
std::string FormatRecord(const Record& r) {
  std::string line;
  for (size_t i = 0; i < r.size(); ++i) line += (i ? "\t" : "") + r[i];
  return line + "\n";
}

// Expects the line without its line break, which would otherwise stay in the last field. When the
// count of fields is wrong it returns false and leaves the fields it found in `r`.
bool ParseRecord(const std::string& line, Record* r) {
  r->clear();
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    r->push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
    if (tab == std::string::npos) break;
    // After a tab that ends the line, `start` equals the line's length, and substr then gives the
    // empty last field.
    start = tab + 1;
  }
  return r->size() == kFieldCount;
}

}  // namespace compare
