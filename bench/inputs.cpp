// Generated documents use a fixed linear congruential sequence, so every run and every
// machine measures the same bytes.
#include "inputs.h"

#include <dirent.h>
#include <stdint.h>
#include <stdio.h>

#include <algorithm>

#include <sys/stat.h>

namespace bench {
namespace {

// Judges by the first byte after an optional UTF-8 mark and blanks. Empty or blank text fails, and
// so does UTF-16 text that opens with its byte-order mark, since that mark is neither skipped nor
// '<'.
bool LooksLikeXml(const std::string& text) {
  size_t i = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
  while (i < text.size() &&
         (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
    ++i;
  return i < text.size() && text[i] == '<';
}

// readdir promises no order, so the names are sorted to keep inputs and the documents of a set in
// the same order on every run. A folder that cannot be opened gives an empty list, just like an
// empty one.
std::vector<std::string> SortedEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool IsDirectory(const std::string& path) {
  // stat follows symbolic links, so a link to a folder counts as a folder; a path that cannot be
  // examined counts as none.
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegular(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Each generator makes its own Random, which starts from the same state, so the text of one input
// does not depend on which others were generated before it.
class Random {
 public:
  uint32_t Next() {
    // The arithmetic wraps modulo 2^64 by design. The low bits of such a sequence repeat after
    // short periods, so the shift keeps just the top 31 bits.
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state_ >> 33);
  }
  // Gives 0 to n - 1; n must not be zero.
  size_t Below(size_t n) { return Next() % n; }
  std::string Word() {
    static const char* const kWords[] = {"kelp",  "reef",   "tide",  "current", "shore", "holdfast",
                                         "frond", "blade",  "stipe", "spore",   "algae", "urchin",
                                         "otter", "canopy", "swell", "brine",   "coral", "lagoon",
                                         "surge", "drift",  "sand",  "pebble",  "foam",  "gull"};
    return kWords[Below(sizeof kWords / sizeof kWords[0])];
  }
  std::string Sentence(size_t words) {
    std::string s;
    for (size_t i = 0; i < words; ++i) {
      if (i) s += ' ';
      s += Word();
    }
    return s;
  }

 private:
  uint64_t state_ = 0x4B454C50u;
};

Input Records(size_t scale) {
  Random rng;
  Input in;
  in.name = "gen-records.xml";
  std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog>\n";
  // The size is tested before each record, so the text passes `scale` by at most one record and
  // the closing tag. `bytes` stays 0 here; Generate fills it in.
  for (int id = 1; t.size() < scale; ++id) {
    // The score runs from 0 to 999.99, and to_string writes six decimals: 12345 becomes
    // "123.450000".
    t += "  <record id=\"" + std::to_string(id) + "\" kind=\"" + rng.Word() + "\" score=\"" +
         std::to_string(rng.Below(100000) / 100.0) + "\">\n";
    t += "    <name>" + rng.Sentence(2 + rng.Below(3)) + "</name>\n";
    t += "    <value unit=\"m\">" + std::to_string(rng.Below(1000000)) + "</value>\n";
    if (rng.Below(4) == 0) t += "    <!-- checked by " + rng.Word() + " -->\n";
    t += "    <note>" + rng.Sentence(5 + rng.Below(20)) + " &amp; " + rng.Word() +
         "</note>\n  </record>\n";
  }
  t += "</catalog>\n";
  in.docs.push_back(t);
  return in;
}

Input Prose(size_t scale) {
  Random rng;
  Input in;
  in.name = "gen-prose.xml";
  std::string t = "<?xml version=\"1.0\"?>\n<book>\n";
  while (t.size() < scale) {
    t += "<chapter title=\"" + rng.Sentence(3) + "\">\n";
    for (int p = 0; p < 8; ++p) {
      // Mixes the three kinds of reference a parser must resolve: named, decimal and hexadecimal.
      // 233 and xE9 are the same character.
      t += "<p>" + rng.Sentence(40 + rng.Below(80)) + " &lt;" + rng.Word() + "&gt; &#233;t&#xE9; " +
           rng.Sentence(20) + ".</p>\n";
    }
    // Inside CDATA the '<' and '&&' stand unescaped, so the parser has to take them as text.
    t += "<code><![CDATA[if (a < b && c > d) { return \"" + rng.Word() + "\"; }]]></code>\n";
    t += "</chapter>\n";
  }
  t += "</book>\n";
  in.docs.push_back(t);
  return in;
}

// Chains of 100 to 199 levels, or of exactly `depth` levels when it is given.
Input Deep(size_t scale, int depth = 0) {
  Random rng;
  Input in;
  in.name = "gen-deep.xml";
  std::string t = "<deep>";
  while (t.size() < scale) {
    // With no depth given, Below(100) adds 0 to 99 to 100. Both loops below must use this one
    // value, or the tags would not balance.
    const int levels = depth ? depth : 100 + static_cast<int>(rng.Below(100));
    for (int d = 0; d < levels; ++d) t += "<n d=\"" + std::to_string(d) + "\">";
    t += rng.Sentence(3);
    for (int d = 0; d < levels; ++d) t += "</n>";
    t += '\n';
  }
  t += "</deep>\n";
  in.docs.push_back(t);
  return in;
}

}  // namespace

Input ManyAttributes(int count) {
  Input in;
  in.name = "gen-attributes-" + std::to_string(count) + ".xml";
  std::string t = "<e";
  // A count of 2 gives <e a0="0" a1="1"/>. The names are all different, so a search for repeated
  // names finds none and has to go through them all.
  for (int i = 0; i < count; ++i) t += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  t += "/>\n";
  in.bytes = t.size();
  in.docs.push_back(t);
  return in;
}

namespace {

Input Icons(size_t scale) {
  Random rng;
  Input in;
  in.name = "gen-icons/";
  // The scale bounds the sum over all icons rather than one document, so a larger scale means more
  // files, not bigger ones.
  size_t total = 0;
  while (total < scale) {
    std::string t =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">\n";
    const size_t paths = 1 + rng.Below(6);
    for (size_t i = 0; i < paths; ++i) {
      // 100000 plus 0 to 799999 always has six digits, which makes a valid colour without padding.
      t += "  <path fill=\"#" + std::to_string(100000 + rng.Below(800000)) + "\" d=\"m ";
      for (int k = 0; k < 30; ++k)
        t += std::to_string(rng.Below(1600) / 100.0) + "," + std::to_string(rng.Below(16)) + " ";
      t += "z\"/>\n";
    }
    t += "</svg>\n";
    total += t.size();
    in.docs.push_back(t);
  }
  return in;
}

}  // namespace

// Leaves *text alone when the file cannot be opened; after a read error it holds what was read so
// far.
bool ReadFile(const std::string& path, std::string* text) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  text->clear();
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, n);
  // fread returns 0 both at the end and on an error, and ferror tells the two apart.
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

namespace {

bool WriteText(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose comes first so that it runs even after a short write. It also flushes the buffer, so a
  // full disk may show up only here.
  return fclose(f) == 0 && ok;
}

}  // namespace

bool WriteInputs(const std::vector<Input>& inputs, const std::string& folder) {
  // The result is not checked, because the folder may already exist; if it could not be made,
  // opening the first file in it fails and is reported.
  mkdir(folder.c_str(), 0777);
  for (const Input& in : inputs) {
    bool ok = true;
    // A trailing slash marks a set, which becomes a subfolder with one file per document. Any
    // other input is a single document, and docs[0] is all that is written.
    if (in.name.back() == '/') {
      const std::string set = folder + "/" + in.name;
      mkdir(set.c_str(), 0777);
      for (size_t i = 0; i < in.docs.size() && ok; ++i) {
        char name[32];
        // Zero padding makes the order by name match the order in `docs`: 7 becomes 00007.svg and
        // sorts before 00010.svg.
        snprintf(name, sizeof name, "%05zu.svg", i);
        ok = WriteText(set + name, in.docs[i]);
      }
    } else {
      ok = WriteText(folder + "/" + in.name, in.docs[0]);
    }
    if (!ok) {
      fprintf(stderr, "kelp_bench: cannot write %s into %s\n", in.name.c_str(), folder.c_str());
      return false;
    }
  }
  return true;
}

namespace {

// Every XML file directly in `folder`, as one set named after it; false when none is.
bool LoadSet(const std::string& folder, const std::string& name, Input* set) {
  // Adds to `bytes` and `docs`, so the caller must pass a fresh Input.
  set->name = name + "/";
  std::string text;
  for (const std::string& member : SortedEntries(folder)) {
    const std::string file = folder + "/" + member;
    // Files that cannot be read or do not look like XML are passed over without a message, and
    // subfolders are not entered.
    if (!IsRegular(file) || !ReadFile(file, &text) || !LooksLikeXml(text)) continue;
    // The size has to be taken before the move below empties the string. ReadFile clears `text` on
    // the next turn, so it can be used again.
    set->bytes += text.size();
    set->docs.push_back(std::move(text));
  }
  return !set->docs.empty();
}

bool LoadDocument(const std::string& path, const std::string& name, Input* in) {
  std::string text;
  if (!ReadFile(path, &text) || !LooksLikeXml(text)) return false;
  in->name = name;
  in->bytes = text.size();
  in->docs.push_back(std::move(text));
  return true;
}

std::string BaseName(const std::string& path) {
  // Trailing slashes go first, so "data/icons/" and "data/icons" both give "icons".
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

}  // namespace

bool LoadFolder(const std::string& folder, std::vector<Input>* inputs) {
  if (!IsDirectory(folder)) {
    fprintf(stderr, "kelp_bench: %s is not a folder\n", folder.c_str());
    return false;
  }
  for (const std::string& name : SortedEntries(folder)) {
    const std::string path = folder + "/" + name;
    Input in;
    // Regular files become documents and folders become sets; anything else, or an entry without
    // XML, is left out and the scan goes on.
    if (IsRegular(path) ? LoadDocument(path, name, &in)
                        : IsDirectory(path) && LoadSet(path, name, &in))
      inputs->push_back(std::move(in));
  }
  // Tests the whole vector, so it tells whether this folder gave anything only if the caller
  // passed it in empty.
  if (inputs->empty()) {
    fprintf(stderr, "kelp_bench: no XML files in %s\n", folder.c_str());
    return false;
  }
  return true;
}

bool LoadPath(const std::string& path, Input* in) {
  const bool ok = IsDirectory(path) ? LoadSet(path, BaseName(path), in)
                                    : LoadDocument(path, BaseName(path), in);
  if (!ok) fprintf(stderr, "kelp_bench: no XML in %s\n", path.c_str());
  return ok;
}

std::vector<Input> Small() {
  Input tiny;
  tiny.name = "small-a/";
  tiny.docs.assign(1000, "<a/>");
  Random rng;
  Input kb;
  kb.name = "small-1kb/";
  for (int d = 0; d < 1000; ++d) {
    std::string t = "<?xml version=\"1.0\"?>\n<record id=\"" + std::to_string(d) + "\">\n";
    // Fields are added until 960 bytes are reached. The last one adds at most 121 bytes and the
    // closing tag 10, so each document ends up between 970 and 1090 bytes.
    while (t.size() < 960) {
      t += "  <field name=\"" + rng.Word() + "\" type=\"" + rng.Word() + "\">" +
           rng.Sentence(3 + rng.Below(6)) + "</field>\n";
    }
    kb.docs.push_back(t + "</record>\n");
  }
  std::vector<Input> inputs = {tiny, kb};
  for (Input& in : inputs) {
    for (const std::string& d : in.docs) in.bytes += d.size();
    in.settle_each = false;
  }
  return inputs;
}

bool WriteLarge(const std::string& folder) {
  // Sizes are in units of 1,000,000 bytes. Each is generated, written and released before the next
  // one, and the first failure ends the run.
  for (size_t mb : {1, 10, 100, 1000}) {
    Input in = Records(mb * 1000000);
    in.name = "records-" + std::to_string(mb) + "mb.xml";
    if (!WriteInputs({in}, folder)) return false;
  }
  Input deep = Deep(5000000, 200);
  deep.name = "deep-200.xml";
  return WriteInputs({deep}, folder);
}

std::vector<Input> Generate(size_t scale) {
  // Deep and Icons get a half and a quarter of the scale: with 4 MiB, about 2 MiB of chains and 1
  // MiB of icons.
  std::vector<Input> inputs = {Records(scale), Prose(scale), Deep(scale / 2), Icons(scale / 4)};
  for (Input& in : inputs) {
    in.bytes = 0;
    for (const std::string& d : in.docs) in.bytes += d.size();
  }
  return inputs;
}

}  // namespace bench
