// kelp check --strict over the W3C XML conformance suite: the XML 1.0 fifth-edition
// cases (namespace and XML 1.1 cases apart), UTF-16 ones decoded as the library does. A case passes
// the way the tool judges it: the library loads the file and the well-formedness scan finds
// nothing. Not-wf cases that need external entities, which the scan does not read, are kept out of
// the assertions and listed. The per-collection figures are printed.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "wellformed.h"

namespace {

struct Case {
  std::string collection;  // folder of the case under the suite, e.g. "xmltest/not-wf/sa"
  std::string id, type;    // TYPE: valid, invalid or not-wf
  std::string path;
  bool needs_external;  // ENTITIES other than "none"
  bool library_loads = false;
  bool scan_passes = false;  // only when the library loads it
  std::string scan_message;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Folder(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// "a/b/../c" to "a/c": the suite's URIs climb out of their folders now and then.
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

bool Applies(const KelpElement& test) {
  const char* edition = test.Attribute("EDITION");
  if (edition && !strstr(edition, "5")) return false;
  const char* version = test.Attribute("VERSION");
  if (version && !strstr(version, "1.0")) return false;
  const char* recommendation = test.Attribute("RECOMMENDATION");
  if (recommendation &&
      (strncmp(recommendation, "NS", 2) == 0 || strcmp(recommendation, "XML1.1") == 0))
    return false;
  std::string type = test.Attribute("TYPE") ? test.Attribute("TYPE") : "";
  return type == "valid" || type == "invalid" || type == "not-wf";
}

// The index names each collection file through an external entity of its own DTD, inside
// a TESTCASES element that gives the folder: read both from its text.
std::vector<std::pair<std::string, std::string>> CollectionFiles(const std::string& index) {
  std::map<std::string, std::string> entities;
  for (size_t at = 0; (at = index.find("<!ENTITY", at)) != std::string::npos; ++at) {
    std::istringstream decl(index.substr(at + 8, index.find('>', at) - at - 8));
    std::string name, system, file;
    decl >> name >> system >> file;
    if (system == "SYSTEM" && file.size() > 2) entities[name] = file.substr(1, file.size() - 2);
  }
  std::vector<std::pair<std::string, std::string>> files;  // (xml:base, file)
  const std::string base_attr = "xml:base=\"";
  for (size_t at = 0; (at = index.find("<TESTCASES", at)) != std::string::npos; ++at) {
    size_t base_at = index.find(base_attr, at);
    size_t end = index.find("</TESTCASES>", at);
    if (base_at == std::string::npos || base_at > end) continue;
    base_at += base_attr.size();
    std::string base = index.substr(base_at, index.find('"', base_at) - base_at);
    for (size_t ref = index.find('&', at); ref < end; ref = index.find('&', ref + 1)) {
      std::string name = index.substr(ref + 1, index.find(';', ref) - ref - 1);
      if (entities.count(name)) files.emplace_back(base, entities[name]);
    }
  }
  return files;
}

std::vector<Case> LoadCases() {
  const std::string root = KELP_CORPUS_DIR;
  std::vector<Case> cases;
  for (const auto& [base, file] : CollectionFiles(ReadAll(root + "/xmlconf.xml"))) {
    if (base.find("namespaces") != std::string::npos || base.find("xml-1.1") != std::string::npos)
      continue;
    KelpDocument list;
    // The Sun lists have several top-level TEST elements, which the library reads as
    // siblings.
    if (!list.LoadFile((root + "/" + file).c_str())) {
      ADD_FAILURE() << file << ": " << list.ErrorDesc();
      continue;
    }
    std::vector<const KelpElement*> stack;
    for (const KelpNode* n = list.FirstChildElement(); n; n = n->NextSiblingElement())
      stack.push_back(n->ToElement());
    while (!stack.empty()) {
      const KelpElement* e = stack.back();
      stack.pop_back();
      for (const KelpElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
        stack.push_back(c);
      if (strcmp(e->Value(), "TEST") != 0 || !Applies(*e) || !e->Attribute("URI")) continue;
      Case c;
      std::string uri = Normalise(base + e->Attribute("URI"));
      c.collection = Folder(uri);
      c.id = e->Attribute("ID") ? e->Attribute("ID") : uri;
      c.type = e->Attribute("TYPE");
      c.path = root + "/" + uri;
      const char* entities = e->Attribute("ENTITIES");
      c.needs_external = entities && strcmp(entities, "none") != 0;
      std::string text = ReadAll(c.path);
      KelpDocument doc;
      c.library_loads = doc.LoadFileGZ(c.path.c_str());
      kelp_tool::WellFormedError error;
      c.scan_passes = kelp_tool::CheckWellFormed(text, &error);
      c.scan_message = error.message;
      cases.push_back(c);
    }
  }
  std::sort(cases.begin(), cases.end(),
            [](const Case& a, const Case& b) { return a.path < b.path; });
  return cases;
}

class Conformance : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cases_ = new std::vector<Case>(LoadCases()); }
  static void TearDownTestSuite() {
    delete cases_;
    cases_ = nullptr;
  }
  static std::vector<Case>* cases_;
};

std::vector<Case>* Conformance::cases_ = nullptr;

bool Reported(const Case& c) { return !c.library_loads || !c.scan_passes; }

TEST_F(Conformance, EveryStandaloneNotWfCaseOfXmltestIsReported) {
  int seen = 0;
  for (const Case& c : *cases_) {
    if (c.collection != "xmltest/not-wf/sa") continue;
    ++seen;
    EXPECT_TRUE(Reported(c)) << c.id;
  }
  EXPECT_GT(seen, 180);
}

// The library reads a name that begins with ':' as no name, by design, so this valid
// case fails to load before the scan runs.
const char* const kLibraryRejects[] = {"valid-sa-012"};

TEST_F(Conformance, EveryStandaloneValidCaseOfXmltestPasses) {
  int seen = 0;
  for (const Case& c : *cases_) {
    if (c.collection != "xmltest/valid/sa") continue;
    ++seen;
    bool known = std::find(std::begin(kLibraryRejects), std::end(kLibraryRejects), c.id) !=
                 std::end(kLibraryRejects);
    EXPECT_EQ(Reported(c), known) << c.id << ": " << c.scan_message;
  }
  EXPECT_GT(seen, 110);
}

TEST_F(Conformance, EveryNotWfCaseWithoutExternalEntitiesIsReported) {
  for (const Case& c : *cases_) {
    if (c.type != "not-wf" || c.needs_external) continue;
    EXPECT_TRUE(Reported(c)) << c.id << " " << c.path;
  }
}

// Valid and invalid documents are well-formed: the scan must pass every one, in every
// collection. (Whether the library loads them is its own matter, printed below.)
TEST_F(Conformance, TheScanPassesEveryWellFormedCase) {
  int seen = 0;
  for (const Case& c : *cases_) {
    if (c.type == "not-wf") continue;
    ++seen;
    EXPECT_TRUE(c.scan_passes) << c.id << " " << c.path << ": " << c.scan_message;
  }
  EXPECT_GT(seen, 500);
}

TEST_F(Conformance, PrintsTheFigures) {
  struct Tally {
    int passed = 0, total = 0;
  };
  std::map<std::string, std::map<std::string, Tally>> figures;
  std::vector<const Case*> external, library_rejects;
  for (const Case& c : *cases_) {
    if (c.type == "not-wf" && c.needs_external) {
      external.push_back(&c);
      continue;
    }
    // The IBM and Sun folders split each collection by production; count them whole.
    std::string collection = c.collection;
    for (const char* prefix : {"ibm/not-wf", "ibm/valid", "ibm/invalid"})
      if (collection.compare(0, strlen(prefix), prefix) == 0) collection = prefix;
    Tally& tally = figures[collection][c.type];
    ++tally.total;
    if (c.type == "not-wf" ? Reported(c) : !Reported(c)) ++tally.passed;
    if (c.type != "not-wf" && !c.library_loads) library_rejects.push_back(&c);
  }
  printf("%-22s %14s %14s %14s\n", "collection", "not-wf found", "valid pass", "invalid pass");
  for (const auto& [collection, by_type] : figures) {
    printf("%-22s", collection.c_str());
    for (const char* type : {"not-wf", "valid", "invalid"}) {
      auto t = by_type.find(type);
      if (t == by_type.end())
        printf(" %14s", "-");
      else
        printf(" %8d/%-5d", t->second.passed, t->second.total);
    }
    printf("\n");
  }
  printf("\nnot-wf cases left out because they need external entities (%zu):\n", external.size());
  for (const Case* c : external)
    printf("  %s (%s)\n", c->id.c_str(), Reported(*c) ? "reported anyway" : "not reported");
  printf("\nwell-formed cases the library itself does not load (%zu):\n", library_rejects.size());
  for (const Case* c : library_rejects) printf("  %s\n", c->id.c_str());
}

}  // namespace
