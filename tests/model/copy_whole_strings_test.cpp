// A name or value may hold a 0 byte (a parsed "&#0;" gives one). Every way of copying a
// node takes names and values as whole strings, so the copy holds and prints the same
// bytes as its original instead of stopping at the 0.
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/print.h"

namespace {

using namespace std::string_literals;

// Every string of the subtree, whole, in document order: values, attribute names and
// values, the CDATA flag.
std::string Strings(const KelpNode& top) {
  std::string out;
  const KelpNode* node = &top;
  while (node) {
    out += "[" + node->ValueStr() + "]";
    if (const KelpElement* element = node->ToElement())
      for (const KelpAttribute* a = element->FirstAttribute(); a; a = a->Next())
        out += a->NameString() + "=" + a->ValueStr() + ";";
    if (const KelpText* text = node->ToText()) out += text->CDATA() ? "cdata" : "text";
    if (node->FirstChild()) {
      node = node->FirstChild();
      continue;
    }
    while (node != &top && !node->NextSibling()) node = node->Parent();
    node = node == &top ? nullptr : node->NextSibling();
  }
  return out;
}

// A document holding a 0 byte in every string a node can carry.
class WholeStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.SetValue("name\0.xml"s);
    doc.LinkEndChild(new KelpDeclaration("1.0"s, "UTF-8\0x"s, ""s));
    root = new KelpElement("root\0tail"s);
    doc.LinkEndChild(root);
    root->SetAttribute("k"s, "v\0w"s);
    root->SetAttribute("n\0a"s, "1"s);
    root->SetAttribute("n\0b"s, "2"s);  // differs from the name above only after the 0
    root->LinkEndChild(new KelpText("t\0u"s));
    KelpText* cdata = new KelpText("c\0d"s);
    cdata->SetCDATA(true);
    root->LinkEndChild(cdata);
    root->LinkEndChild(new KelpComment)->SetValue("x\0y"s);
    root->LinkEndChild(new KelpUnknown)->SetValue("!u\0v"s);
    root->LinkEndChild(new KelpElement("inner"))->ToElement()->SetAttribute("a"s, "b\0c"s);
  }

  void ExpectSameAs(const KelpNode& copy, const KelpNode& original) {
    EXPECT_EQ(Strings(copy), Strings(original));
    EXPECT_EQ(kelp_test::Printed(copy), kelp_test::Printed(original));
    EXPECT_EQ(kelp_test::Compact(copy), kelp_test::Compact(original));
  }

  KelpDocument doc;
  KelpElement* root = nullptr;
};

// Each row copies the document or one of its nodes by one path and hands the copy back,
// with what owns it in `owner`.
using Owner = std::unique_ptr<KelpNode>;

struct CopyPath {
  const char* name;
  std::function<KelpNode*(const KelpNode& original, Owner* owner)> copy;
};

// Test output names the path, not the bytes of the row.
void PrintTo(const CopyPath& path, std::ostream* out) { *out << path.name; }

KelpNode* Own(KelpNode* copy, Owner* owner) {
  owner->reset(copy);
  return copy;
}

template <typename Kind>
KelpNode* CopyConstructed(const KelpNode& original, Owner* owner) {
  return Own(new Kind(static_cast<const Kind&>(original)), owner);
}

template <typename Kind>
KelpNode* Assigned(const KelpNode& original, Kind* target, Owner* owner) {
  *target = static_cast<const Kind&>(original);
  return Own(target, owner);
}

KelpNode* Cloned(const KelpNode& original, Owner* owner) { return Own(original.Clone(), owner); }

const CopyPath kDocumentPaths[] = {
    {"Clone", Cloned},
    {"CopyConstruction", CopyConstructed<KelpDocument>},
    {"Assignment",
     [](const KelpNode& n, Owner* o) { return Assigned(n, new KelpDocument("old"), o); }},
};

class WholeStringsOfADocument : public WholeStrings,
                                public ::testing::WithParamInterface<CopyPath> {};

TEST_P(WholeStringsOfADocument, SurviveTheCopy) {
  Owner owner;
  KelpNode* copy = GetParam().copy(doc, &owner);
  ASSERT_NE(copy, nullptr);
  ExpectSameAs(*copy, doc);
}

INSTANTIATE_TEST_SUITE_P(CopyTest, WholeStringsOfADocument, ::testing::ValuesIn(kDocumentPaths),
                         [](const auto& row) { return std::string(row.param.name); });

// The copy that an insert or replace operation links into a fresh parent, at its one
// child.
template <typename Insert>
KelpNode* Inserted(Owner* owner, Insert insert) {
  KelpNode* parent = Own(new KelpElement("p"), owner);
  return insert(parent, parent->LinkEndChild(new KelpElement("place")));
}

const CopyPath kElementPaths[] = {
    {"Clone", Cloned},
    {"CopyConstruction", CopyConstructed<KelpElement>},
    {"Assignment",
     [](const KelpNode& n, Owner* o) { return Assigned(n, new KelpElement("old"), o); }},
    {"InsertEndChild",
     [](const KelpNode& n, Owner* o) {
       return Inserted(o, [&n](KelpNode* p, KelpNode*) { return p->InsertEndChild(n); });
     }},
    {"InsertBeforeChild",
     [](const KelpNode& n, Owner* o) {
       return Inserted(o, [&n](KelpNode* p, KelpNode* at) { return p->InsertBeforeChild(at, n); });
     }},
    {"InsertAfterChild",
     [](const KelpNode& n, Owner* o) {
       return Inserted(o, [&n](KelpNode* p, KelpNode* at) { return p->InsertAfterChild(at, n); });
     }},
    {"ReplaceChild",
     [](const KelpNode& n, Owner* o) {
       return Inserted(o, [&n](KelpNode* p, KelpNode* at) { return p->ReplaceChild(at, n); });
     }},
};

class WholeStringsOfAnElement : public WholeStrings,
                                public ::testing::WithParamInterface<CopyPath> {};

TEST_P(WholeStringsOfAnElement, SurviveTheCopy) {
  Owner owner;
  KelpNode* copy = GetParam().copy(*root, &owner);
  ASSERT_NE(copy, nullptr);
  ExpectSameAs(*copy, *root);
}

INSTANTIATE_TEST_SUITE_P(CopyTest, WholeStringsOfAnElement, ::testing::ValuesIn(kElementPaths),
                         [](const auto& row) { return std::string(row.param.name); });

// The leaf kinds' own copy constructors and assignments.
TEST_F(WholeStrings, LeafCopiesKeepTheirWholeValue) {
  for (const KelpNode* leaf = root->FirstChild(); leaf; leaf = leaf->NextSibling()) {
    SCOPED_TRACE(kelp_test::Compact(*leaf));
    Owner copyOwner, assignedOwner;
    KelpNode* copy = nullptr;
    KelpNode* assigned = nullptr;
    if (leaf->ToText()) {
      copy = CopyConstructed<KelpText>(*leaf, &copyOwner);
      assigned = Assigned(*leaf, new KelpText("old"), &assignedOwner);
    } else if (leaf->ToComment()) {
      copy = CopyConstructed<KelpComment>(*leaf, &copyOwner);
      assigned = Assigned(*leaf, new KelpComment("old"), &assignedOwner);
    } else if (leaf->ToUnknown()) {
      copy = CopyConstructed<KelpUnknown>(*leaf, &copyOwner);
      assigned = Assigned(*leaf, new KelpUnknown, &assignedOwner);
    } else {
      continue;
    }
    ExpectSameAs(*copy, *leaf);
    ExpectSameAs(*assigned, *leaf);
  }
  const KelpNode* declaration = doc.FirstChild();
  Owner copyOwner, assignedOwner;
  ExpectSameAs(*CopyConstructed<KelpDeclaration>(*declaration, &copyOwner), *declaration);
  ExpectSameAs(*Assigned(*declaration, new KelpDeclaration("2", "x", "no"), &assignedOwner),
               *declaration);
}

}  // namespace
