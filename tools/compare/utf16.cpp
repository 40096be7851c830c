/*
 * Checks how Kelp reads and writes the UTF-16 documents of the W3C XML suite. ReadCases picks the
 * cases from the suite's index, FormOf keeps those whose bytes are UTF-16, and the Checker tests
 * each by its type: well-formed ones are loaded, compared with an iconv conversion to UTF-8 and
 * saved in four ways, the others must be refused by the command-line tool. The cases share one
 * scratch folder, whose files are overwritten from case to case and removed at the end. The result
 * is the number of failed checks, or -1 when the checks could not start.
 */
#include "utf16.h"

#include <fcntl.h>
#include <iconv.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "diff.h"
#include "from_kelp.h"
#include "kelpdll.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/wait.h>

namespace compare {

namespace {

struct Case {
  std::string id, type, path, shown;  // shown: the path below the suite
  bool external = false;              // ENTITIES other than "none"
};

enum class Order { kLittle, kBig };

// `order` and `mark` mean something only when `utf16` is true; other input leaves them at their
// defaults.
struct Form {
  bool utf16 = false;
  Order order = Order::kLittle;
  bool mark = false;
};

// A file that cannot be opened reads as an empty string, which FormOf takes for not UTF-16.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

std::string ReadGzip(const std::string& path) {
  std::string bytes;
  gzFile in = gzopen(path.c_str(), "rb");
  if (!in) return bytes;
  char buf[65536];
  int n;
  while ((n = gzread(in, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
  gzclose(in);
  return bytes;
}

// UTF-16 by its mark, or without one by a first '<' as two bytes.
Form FormOf(const std::string& b) {
  Form f;
  if (b.size() < 2) return f;
  unsigned char b0 = static_cast<unsigned char>(b[0]), b1 = static_cast<unsigned char>(b[1]);
  // The UTF-32 little-endian mark FF FE 00 00 begins with the UTF-16 one, FF FE, so it has to be
  // ruled out first.
  bool utf32 = b.size() >= 4 && ((b0 == 0xFF && b1 == 0xFE && b[2] == 0 && b[3] == 0) ||
                                 (b0 == 0 && b1 == 0 && b[2] == '\xFE' && b[3] == '\xFF'));
  if (utf32) return f;
  if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
    f.utf16 = f.mark = true;
    f.order = b0 == 0xFF ? Order::kLittle : Order::kBig;
  } else if ((b0 == '<' && b1 == 0) || (b0 == 0 && b1 == '<')) {
    f.utf16 = true;
    f.order = b0 == '<' ? Order::kLittle : Order::kBig;
  }
  return f;
}

std::string Describe(const Form& f) {
  return std::string("UTF-16 ") + (f.order == Order::kLittle ? "LE" : "BE") +
         (f.mark ? ", mark" : ", no mark");
}

// The text after the mark, converted by iconv to UTF-8; false when iconv refuses it.
bool ToUtf8(const std::string& bytes, Order order, bool mark, std::string* out) {
  // With the byte order in its name, the encoding has no use for a mark, and iconv would convert
  // one into a U+FEFF character at the start of the text. That is why the mark is cut off first.
  iconv_t cd = iconv_open("UTF-8", order == Order::kLittle ? "UTF-16LE" : "UTF-16BE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in = bytes.substr(mark ? 2 : 0);
  // Room for the worst case: a two-byte unit becomes at most three bytes of UTF-8 and a four-byte
  // pair becomes four. 100 bytes of input need at most 150, and the buffer has 216.
  out->assign(in.size() * 2 + 16, '\0');
  char* ip = &in[0];
  char* op = &(*out)[0];
  size_t il = in.size(), ol = out->size();
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  out->resize(out->size() - ol);
  // iconv must have reported no error and left no input unread; a lone byte at the end fails here.
  return r != static_cast<size_t>(-1) && il == 0;
}

// Works on the text of the path alone: "ibm/valid/../a.xml" gives "ibm/a.xml". A leading slash is
// lost, and a ".." with nothing before it is dropped.
std::string Normalise(const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream in(path);
  std::string part;
  while (std::getline(in, part, '/')) {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

// An absent attribute gives "", the same as an empty one, and the filters in ReadCases let both
// through.
std::string Prop(const xmlNode* n, const char* name) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  std::string s = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return s;
}

// The base of a TEST: the xml:base of the nearest TESTCASES above it that has one.
std::string BaseOf(const xmlNode* n) {
  for (; n && n->type == XML_ELEMENT_NODE; n = n->parent) {
    xmlChar* v = xmlGetNsProp(n, reinterpret_cast<const xmlChar*>("base"), XML_XML_NAMESPACE);
    if (v) {
      std::string s = reinterpret_cast<const char*>(v);
      xmlFree(v);
      return s;
    }
  }
  return "";
}

// The XML 1.0 cases of the suite, from its index with the collections' entities
// expanded: a collection is an external entity inside a TESTCASES element whose
// xml:base gives the collection's folder.
bool ReadCases(const std::string& suite, std::vector<Case>* cases) {
  std::string index = suite + "/xmlconf.xml";
  // With NOENT the collections' elements stand in the tree in place of the references to them,
  // where the walk below can find them; NONET keeps the parser off the network.
  xmlDocPtr doc = xmlReadFile(index.c_str(), nullptr,
                              XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_NONET |
                                  XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
  if (!doc || !xmlDocGetRootElement(doc)) {
    if (doc) xmlFreeDoc(doc);
    return false;
  }
  std::vector<const xmlNode*> stack{xmlDocGetRootElement(doc)};
  while (!stack.empty()) {
    const xmlNode* e = stack.back();
    stack.pop_back();
    // Children are pushed before the tests below, so a `continue` skips this element without
    // cutting off what lies under it. The order of the walk does not matter, as the cases are
    // sorted at the end.
    for (const xmlNode* c = e->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE) stack.push_back(c);
    if (strcmp(reinterpret_cast<const char*>(e->name), "TEST") != 0) continue;
    std::string base = BaseOf(e);
    if (base.find("namespaces") != std::string::npos || base.find("xml-1.1") != std::string::npos)
      continue;
    std::string version = Prop(e, "VERSION"), edition = Prop(e, "EDITION"),
                recommendation = Prop(e, "RECOMMENDATION");
    if (!version.empty() && version.find("1.0") == std::string::npos) continue;
    // A case that names no edition is kept; one that does must list the fifth, so "1 2 3 4" is
    // skipped and "5" kept.
    if (!edition.empty() && edition.find('5') == std::string::npos) continue;
    if (recommendation.compare(0, 2, "NS") == 0 || recommendation == "XML1.1") continue;
    Case c;
    c.id = Prop(e, "ID");
    c.type = Prop(e, "TYPE");
    // Base and URI are joined without a separator, so the base must bring its own trailing slash.
    c.shown = Normalise(base + Prop(e, "URI"));
    c.path = suite + "/" + c.shown;
    std::string entities = Prop(e, "ENTITIES");
    c.external = !entities.empty() && entities != "none";
    cases->push_back(c);
  }
  xmlFreeDoc(doc);
  std::sort(cases->begin(), cases->end(),
            [](const Case& a, const Case& b) { return a.shown < b.shown; });
  // An index that yields no case counts as a failure, so that it cannot pass for a run with 0
  // failed.
  return !cases->empty();
}

// Returns "" for equal trees, else the first difference alone. It needs Differences to have stored
// at least one entry whenever it returns false.
std::string FirstDifference(const Tree& got, const Tree& want, const char* gotName,
                            const char* wantName) {
  std::vector<Difference> ds;
  if (Differences(got, want, gotName, wantName, &ds)) return "";
  return ds[0].kind + ": " + ds[0].detail;
}

std::string KelpError(const KelpDocument& doc) {
  return std::string(doc.ErrorDesc()) + " (" + std::to_string(doc.ErrorRow()) + ":" +
         std::to_string(doc.ErrorCol()) + ")";
}

// Runs the checks and keeps their totals. Each check ends in a problem text, where "" means it
// passed; Report prints that text and counts it, and Summary adds up the counts.
class Checker {
 public:
  Checker(std::string kelpTool, std::string scratch, FILE* out)
      : kelpTool_(std::move(kelpTool)), scratch_(std::move(scratch)), out_(out) {}

  void WellFormed(const Case& c, const Form& form) {
    std::string bytes = ReadBytes(c.path);
    KelpDocument doc;
    std::string converted;
    std::string problem;
    if (!doc.LoadFile(c.path.c_str())) {
      problem = "load failed: " + KelpError(doc);
    } else if (!ToUtf8(bytes, form.order, form.mark, &converted)) {
      problem = "iconv refuses the case";
    } else {
      std::string utf8Path = scratch_ + "/converted.xml";
      KelpDocument expected;
      // The converted text keeps its XML declaration, which may still name UTF-16, so the encoding
      // is given to LoadFile explicitly.
      if (!WriteBytes(utf8Path, converted) ||
          !expected.LoadFile(utf8Path.c_str(), KELP_ENCODING_UTF8)) {
        problem = "the UTF-8 conversion does not load: " + KelpError(expected);
      } else {
        problem = FirstDifference(StoredTree(doc), StoredTree(expected), "utf-16", "utf-8");
      }
    }
    Report("tree of the iconv conversion", c, form, problem);
    // Without a loaded document there is nothing to save, so a failed load costs one failed check
    // and not five.
    if (doc.Error()) return;
    std::string plain = scratch_ + "/saved.xml", gz = scratch_ + "/saved.xml.gz";
    Report("SaveFile", c, form,
           RoundTrip(doc, form, plain, false, [&] { return doc.SaveFile(plain.c_str()); }));
    Report("SaveFileGZ", c, form,
           RoundTrip(doc, form, gz, true, [&] { return doc.SaveFileGZ(gz.c_str()); }));
    // The tool reads the case from its own path in a separate process; its output is then held
    // against the tree loaded here.
    for (const char* command : {"format", "compact"}) {
      Report(std::string("kelp ") + command + " -o", c, form,
             RoundTrip(doc, form, plain, false, [&] {
               int status = 0;
               return Run({command, c.path, "-o", plain}, &status).empty() && status == 0;
             }));
    }
  }

  void NotWellFormed(const Case& c, const Form& form) {
    int status = 0;
    std::string problem = Run({"check", "--strict", c.path}, &status);
    // Any nonzero exit status counts as a refusal, but a crash or a tool that could not run
    // already has its text in `problem` and fails.
    if (problem.empty() && status == 0) problem = "kelp check --strict accepts it";
    Report("refused by kelp check --strict", c, form, problem);
  }

  int Summary() const {
    fprintf(out_, "\n");
    int failed = 0, passed = 0;
    for (const auto& t : totals_) {
      fprintf(out_, "%-40s %3d of %3d\n", t.first.c_str(), t.second.first,
              t.second.first + t.second.second);
      passed += t.second.first;
      failed += t.second.second;
    }
    fprintf(out_, "%d passed, %d failed\n", passed, failed);
    return failed;
  }

 private:
  // Runs the command-line tool with `args`, its output thrown away; "" when it ran to
  // an exit status, which goes into `status`.
  std::string Run(const std::vector<std::string>& args, int* status) {
    std::vector<char*> argv{const_cast<char*>(kelpTool_.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execv(kelpTool_.c_str(), argv.data());
      // _exit leaves the copy of the parent's stdio buffers unflushed; exit would print pending
      // report lines a second time. Status 127 tells the parent that execv failed.
      _exit(127);
    }
    int raw = 0;
    if (pid < 0 || waitpid(pid, &raw, 0) != pid) return "could not run " + kelpTool_;
    if (WIFSIGNALED(raw)) return std::string("kelp crashed: ") + strsignal(WTERMSIG(raw));
    if (WEXITSTATUS(raw) == 127) return "could not run " + kelpTool_;
    *status = WEXITSTATUS(raw);
    return "";
  }

  // Writes `doc` to `path` with `write` and checks what was written: UTF-16 in the
  // source's byte order with its mark, whose conversion and whose reload give the tree
  // that was saved.
  template <typename Write>
  std::string RoundTrip(const KelpDocument& doc, const Form& form, const std::string& path,
                        bool compressed, Write write) {
    // Several saves use the same path, so the old file goes first: a writer that reports success
    // without writing must not be judged by an earlier save.
    unlink(path.c_str());
    if (!write()) return "not written";
    std::string bytes = compressed ? ReadGzip(path) : ReadBytes(path);
    Form saved = FormOf(bytes);
    // Only the byte order has to match the source. The mark is required even when the source had
    // none.
    if (!saved.utf16 || !saved.mark || saved.order != form.order)
      return "saved as " + (saved.utf16 ? Describe(saved) : std::string("not UTF-16")) +
             ", not UTF-16 " + (form.order == Order::kLittle ? "LE" : "BE") + " with its mark";
    std::string converted;
    if (!ToUtf8(bytes, saved.order, true, &converted)) return "iconv refuses the save";
    std::string utf8Path = scratch_ + "/saved-utf8.xml";
    KelpDocument fromConversion, reload;
    if (!WriteBytes(utf8Path, converted) ||
        !fromConversion.LoadFile(utf8Path.c_str(), KELP_ENCODING_UTF8))
      return "the save's UTF-8 conversion does not load: " + KelpError(fromConversion);
    // The iconv conversion judges the saved bytes without Kelp's own UTF-16 reading; the reload
    // below then tests that reading. An error made alike in saving and loading would show here and
    // not there.
    std::string d = FirstDifference(StoredTree(fromConversion), StoredTree(doc), "save", "load");
    if (!d.empty()) return d;
    if (!(compressed ? reload.LoadFileGZ(path.c_str()) : reload.LoadFile(path.c_str())))
      return "the save does not load back: " + KelpError(reload);
    return FirstDifference(StoredTree(reload), StoredTree(doc), "reload", "load");
  }

  void Report(const std::string& what, const Case& c, const Form& form,
              const std::string& problem) {
    std::string total = c.type + ": " + what;
    (problem.empty() ? totals_[total].first : totals_[total].second)++;
    fprintf(out_, "%s  %-8s %-32s %-44s %s%s%s\n", problem.empty() ? "pass" : "FAIL",
            c.type.c_str(), what.c_str(), c.shown.c_str(), Describe(form).c_str(),
            c.external ? ", external entities" : "",
            problem.empty() ? "" : ("  " + problem).c_str());
  }

  std::string kelpTool_, scratch_;
  FILE* out_;
  std::map<std::string, std::pair<int, int>> totals_;  // passed, failed
};

}  // namespace

int CheckUtf16Cases(const std::string& suite, const std::string& kelpTool, FILE* out) {
  std::vector<Case> cases;
  if (!ReadCases(suite, &cases)) {
    fprintf(stderr, "kelp-compare: cannot read the suite in %s\n", suite.c_str());
    return -1;
  }
  char dir[] = "/tmp/kelp-utf16-XXXXXX";
  if (!mkdtemp(dir)) return -1;
  Checker check(kelpTool, dir, out);
  for (const Case& c : cases) {
    Form form = FormOf(ReadBytes(c.path));
    if (!form.utf16) continue;
    // Invalid cases break a validity rule but are still well-formed, so they must load and save
    // like valid ones. A type other than these three gets no check.
    if (c.type == "valid" || c.type == "invalid") {
      check.WellFormed(c, form);
    } else if (c.type == "not-wf") {
      check.NotWellFormed(c, form);
    }
  }
  // rmdir removes an empty folder only, so a new scratch file in Checker must be added to this
  // list.
  for (const char* f : {"/converted.xml", "/saved.xml", "/saved.xml.gz", "/saved-utf8.xml"})
    unlink((std::string(dir) + f).c_str());
  rmdir(dir);
  return check.Summary();
}

}  // namespace compare
