// A host that reaches the library only through the installed header and library:
// it builds, navigates, streams and prints trees, and exits non-zero on any mismatch.
#include <cstdio>
#include <sstream>
#include <string>

#include "kelpdll.h"

// Exercises the library as a host program would: every check goes through Expect, which prints a
// message and counts the mismatch, so one failure does not hide later ones and the count decides
// the exit code. The function declared here is defined in another source file that includes the
// same header, so calling it also shows that two such files link together.
int HeaderAloneMaxDepth();

namespace {

int failures = 0;

void Expect(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "consumer: %s\n", what);
    ++failures;
  }
}

}  // namespace

int main() {
  Expect(HeaderAloneMaxDepth() == KELP_MAX_DEPTH, "header constant");

  KelpDocument doc("host.xml");
  KelpElement* root = new KelpElement("list");
  doc.LinkEndChild(root);
  KelpElement item("item");
  item.SetAttribute("n", 7);
  // Both insertions use the same local object, so each must add a copy. The root was linked as the
  // heap pointer itself.
  root->InsertEndChild(item);
  root->InsertEndChild(item);

  KelpHandle handle(&doc);
  Expect(handle.FirstChildElement("list").ChildElement("item", 1).ToElement() != 0,
         "handle finds the second item");
  // Indexes count from 0, so with two items index 2 is the first one past the end.
  Expect(handle.FirstChildElement("list").ChildElement("item", 2).ToNode() == 0,
         "handle gives null past the last item");
  int n = 0;
  KelpElement* first = handle.FirstChild("list").FirstChild().ToElement();
  Expect(first && first->QueryIntAttribute("n", &n) == KELP_SUCCESS && n == 7, "attribute");

  std::string out;
  out << doc;
  Expect(out == "<list><item n=\"7\" /><item n=\"7\" /></list>", "string output");

  std::istringstream in("<a><b>x</b></a><c/>");
  KelpDocument streamed;
  in >> streamed;
  Expect(!streamed.Error(), "stream input reports no error");
  KelpElement* b = KelpHandle(&streamed).FirstChild("a").FirstChild("b").ToElement();
  Expect(b && std::string(b->GetText()) == "x", "stream input builds the tree");
  Expect(in.peek() == '<', "stream input leaves the next document in the stream");

  KelpDocument parsed;
  parsed.Parse("<r><!-- c --><e k='v'/></r>");
  const KelpElement* e = parsed.RootElement() ? parsed.RootElement()->FirstChildElement("e") : 0;
  Expect(!parsed.Error() && e && e->Attribute("k") && std::string(e->Attribute("k")) == "v",
         "parse");
  parsed.Parse("<r>x</s>");
  // The wrong end tag follows a three-byte start tag and one byte of text, so it starts at column
  // 5, counting from 1.
  Expect(parsed.ErrorId() == KELP_ERROR_READING_END_TAG && parsed.ErrorRow() == 1 &&
             parsed.ErrorCol() == 5,
         "parse error state");

  if (failures == 0) std::printf("consumer: ok\n");
  return failures == 0 ? 0 : 1;
}
