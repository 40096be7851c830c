// An element with very many attributes copies in time linear in their number: a copy
// appends them without looking each name up, since its source holds no name twice.
// Checked by completing on 100,000 attributes (a lookup per attribute would take
// minutes); the timing itself is a row of the benchmark.
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"

namespace {

const int kCount = 100000;

struct CopyPath {
  const char* name;
  std::function<const KelpElement*(const KelpElement& source, std::unique_ptr<KelpNode>* owner)>
      copy;
};

// Test output names the path, not the bytes of the row.
void PrintTo(const CopyPath& path, std::ostream* out) { *out << path.name; }

const CopyPath kPaths[] = {
    {"Clone",
     [](const KelpElement& e, std::unique_ptr<KelpNode>* o) {
       o->reset(e.Clone());
       return (*o)->ToElement();
     }},
    {"CopyConstruction",
     [](const KelpElement& e, std::unique_ptr<KelpNode>* o) {
       o->reset(new KelpElement(e));
       return (*o)->ToElement();
     }},
    {"Assignment",
     [](const KelpElement& e, std::unique_ptr<KelpNode>* o) {
       KelpElement* target = new KelpElement("t");
       o->reset(target);
       target->SetAttribute("old", "gone");
       *target = e;
       return static_cast<const KelpElement*>(target);
     }},
    {"InsertEndChild",
     [](const KelpElement& e, std::unique_ptr<KelpNode>* o) {
       o->reset(new KelpDocument);
       return (*o)->InsertEndChild(e)->ToElement();
     }},
};

class ManyAttributes : public ::testing::TestWithParam<CopyPath> {};

TEST_P(ManyAttributes, CopyAllInOrder) {
#ifndef NDEBUG
  GTEST_SKIP() << "the attribute set's debug assertion looks every added name up";
#endif
  // Parsed, because setting them one by one looks each name up.
  std::string text = "<e";
  for (int i = 0; i < kCount; ++i)
    text += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
  text += "/>";
  KelpDocument doc;
  ASSERT_NE(doc.Parse(text.c_str()), nullptr);
  const KelpElement& source = *doc.RootElement();
  std::unique_ptr<KelpNode> owner;
  const KelpElement* copy = GetParam().copy(source, &owner);
  ASSERT_NE(copy, nullptr);
  int i = 0;
  for (const KelpAttribute* a = copy->FirstAttribute(); a; a = a->Next(), ++i) {
    ASSERT_EQ(a->NameString(), "a" + std::to_string(i));
    ASSERT_EQ(a->IntValue(), i);
  }
  EXPECT_EQ(i, kCount);
  EXPECT_EQ(copy->Attribute("old"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(CopyTest, ManyAttributes, ::testing::ValuesIn(kPaths),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
