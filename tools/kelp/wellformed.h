// The well-formedness scan of kelp check --strict: XML 1.0 (fifth edition) as a
// conforming non-validating parser checks it, over the raw bytes of a document.
//
// The library is lenient by design and its tree no longer shows some faults (a kept '&',
// text after the root), so this scan reads the bytes itself and shares nothing with the
// library's parser. It reads the internal DTD subset far enough to know the declared
// entities and checks the replacement text of every internal entity the document
// references, as content or inside an attribute value; it reads no external entity, so
// a document with an external subset or a parameter-entity reference (and not
// standalone="yes") may use entities it does not declare. Conditional sections, allowed
// only in external subsets, are an error here. Text in an encoding other than UTF-8 (by
// its declaration, unless the caller imposes one) is read a byte at a time, each byte from 0x80 up
// taken as a character that may appear anywhere, even in names.
#ifndef KELP_TOOLS_KELP_WELLFORMED_H_
#define KELP_TOOLS_KELP_WELLFORMED_H_

#include <stddef.h>

#include <string>

#include "text_position.h"

namespace kelp_tool {

struct WellFormedError {
  int row = 0, col = 0;  // from 1; columns count tab stops of 4 and characters, as the
                         // library's positions do
  std::string message;
  // From CheckWellFormedStream: the text around the fault as a diagnostic shows it
  // (decoded, line ends folded), and where its first byte lies.
  std::string context;
  TextPosition context_start{1, 1};
};

// A document's bytes, as stored, a piece at a time.
class WfSource {
 public:
  virtual ~WfSource() = default;
  // The next piece into *piece (not empty); false at the end.
  virtual bool Next(std::string* piece) = 0;
};

// How the scan takes the bytes from 0x80 up: as the encoding declaration says (UTF-8
// when there is none), or as UTF-8 or as single-byte characters whatever it says, as
// kelp --encoding utf8 or legacy makes the library read them.
enum class WfEncoding { kByDeclaration, kUtf8, kSingleByte };

// Scans `text`, the whole document as stored (line ends not yet normalised, a 0 byte
// being one more forbidden character). Text in UTF-16 or UTF-32 (by its byte-order mark
// or its first '<') or in a code page of several bytes a character named by its
// declaration (with kByDeclaration) is scanned as the library reads it, decoded to
// UTF-8, and its declaration must name that encoding. True when it is well-formed;
// otherwise false with the first fault found and where it lies, counted in the decoded
// text.
bool CheckWellFormed(const std::string& text, WellFormedError* error,
                     WfEncoding encoding = WfEncoding::kByDeclaration);

// The same for a document read from `source` as it comes: memory holds the markup being
// read and a little text before it, not the document; text in UTF-16, UTF-32 or a code
// page of several bytes a character is decoded as it comes. The same verdicts, messages
// and positions.
bool CheckWellFormedStream(WfSource* source, WellFormedError* error,
                           WfEncoding encoding = WfEncoding::kByDeclaration);

// The text as CheckWellFormed scans it: decoded to UTF-8 when it is stored in another
// encoding, as it is otherwise. For showing the line of a fault.
std::string TextAsUtf8(const std::string& text, WfEncoding encoding = WfEncoding::kByDeclaration);

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_WELLFORMED_H_
