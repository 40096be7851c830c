// The words a reader gets from a document: every element's string value after XPath's
// normalize-space(), as libxml2 reads the text. A save that keeps the document's
// meaning keeps every one of them; where one changes, the kind of change is named.
#ifndef KELP_TOOLS_COMPARE_WORDS_H_
#define KELP_TOOLS_COMPARE_WORDS_H_

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "diff.h"

namespace compare {

struct Words {
  static const size_t kNoParent = static_cast<size_t>(-1);

  // Every element in document order: its name, its parent's index, whether it has
  // markup (elements, comments, processing instructions) among its children, and its
  // normalised string value. In the value a
  // reference to a DTD's entity stands as «&name;» and a '&' of the text itself as
  // «&amp;», so that a reference and a text that spells one differ.
  std::vector<std::string> names;
  std::vector<size_t> parents;
  std::vector<char> mixed;
  std::vector<std::string> values;
  // Where each element's words stand in its parent's value: [first, end) in bytes. A
  // space at the edge of the element's own text counts as inside it.
  std::vector<std::pair<size_t, size_t>> spans;

  // The names of the references to a DTD's entities in text, in document order.
  std::vector<std::string> references;

  // An element in the scope of xml:space="preserve": its texts as read (CDATA
  // included, references written as above), one a stretch between two child
  // elements, blank ones and empty ones included.
  struct Preserved {
    size_t element = 0;
    std::vector<std::string> texts;
  };
  std::vector<Preserved> preserved;

  bool doctype = false;  // the document has a document type declaration
  bool legacy = false;   // it declares an encoding other than UTF-8 or UTF-16
  // A text or attribute value spells a reference: it holds «&name;» (not one of the
  // five predefined names) or «&#...;» as text. A save cannot tell such text from a
  // kept reference in a document with a DTD or a legacy encoding.
  bool spelledReference = false;
};

// What a save did to the words of a source.
struct WordsChange {
  // The kinds of change, the first element of each kind with its detail. Only the
  // deepest elements whose words change are classified: their ancestors change with
  // them.
  std::vector<Difference> kinds;
  size_t elementsChanged = 0;   // deepest elements whose words change
  size_t referencesLost = 0;    // references of the source whose character or spelling is gone
  size_t preservedTexts = 0;    // stretches of text under xml:space="preserve", empty ones too
  size_t preservedChanged = 0;  // those not byte-exact in the save
  std::string preservedExample;
};

// The code points the source spells as character references, from its raw bytes.
std::set<uint32_t> CharacterReferences(const std::string& path);

// Compares the words of `source` with those of `saved`.
WordsChange CompareWords(const Words& source, const Words& saved,
                         const std::set<uint32_t>& characterReferences);

// Every kind CompareWords may name, in the order the summary lists them.
const std::vector<std::string>& WordKinds();

// The kinds that count as a reference of the source lost in the save.
bool LosesReference(const std::string& kind);

// The kinds that are a change between a reference and a text that spells it.
bool IsReferenceKind(const std::string& kind);

}  // namespace compare

#endif  // KELP_TOOLS_COMPARE_WORDS_H_
