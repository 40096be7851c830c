// KelpReader: the public face of the reader's state (src/reader/reader_core.h) and the
// ways into its input (src/files/byte_source.h).
#include <istream>
#include <memory>
#include <new>

#include "files/byte_source.h"
#include "files/text_source.h"
#include "kelpdll.h"
#include "reader/reader_core.h"

namespace {

// The reader's state, or null when even that could not be made: the reader then
// reports running out of memory and reads nothing.
kelp::ReaderCore* MakeCore() {
  // The constructor itself may allocate and throw, which a nothrow new would not catch.
  try {
    return new kelp::ReaderCore();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Every input is read as a load reads its file: its form found, decoded to UTF-8, its
// line ends folded. Null when memory ran out.
bool OpenText(kelp::ReaderCore* core, std::unique_ptr<kelp::ByteSource> source,
              KelpEncoding encoding, int error) {
  // The core is opened even without a source: it records `error`, enters its failed phase and
  // returns false, so the cause can be read from the reader afterwards.
  if (!source) return core->Open(nullptr, encoding, error);
  std::unique_ptr<kelp::TextSource> text = kelp::MakeTextSource(std::move(source), encoding);
  if (!text) return core->Open(nullptr, encoding, KELP_ERROR_OUT_OF_MEMORY);
  // A fault this early shows at the first read.
  const KelpEncoding parse = text->Begin() ? text->ParseEncoding() : encoding;
  return core->Open(std::move(text), parse, error);
}

// One shared empty string, so that methods returning a reference have something lasting to refer
// to.
const KELP_STRING& NoString() {
  static const KELP_STRING none;
  return none;
}

}  // namespace

KelpReader::KelpReader() : core(MakeCore()) {}

KelpReader::~KelpReader() { delete core; }

// Set this before opening: Open copies it into the document whose settings the text rules consult.
void KelpReader::SetKeepWhiteSpace(bool keep) {
  if (core) core->keepWhiteSpace = keep;
}
bool KelpReader::KeepWhiteSpace() const { return core && core->keepWhiteSpace; }
void KelpReader::SetTabSize(int tabsize) {
  if (core) core->tabSize = tabsize;
}
int KelpReader::TabSize() const { return core ? core->tabSize : 4; }
void KelpReader::SetChunkSize(size_t bytes) {
  // A chunk of 0 becomes 1, as the window must ask for at least one byte to make progress. The
  // size takes effect at the next open.
  if (core) core->chunkSize = bytes ? bytes : 1;
}
size_t KelpReader::ChunkSize() const { return core ? core->chunkSize : 0; }

bool KelpReader::OpenFile(const char* path, KelpEncoding encoding) {
  if (!core) return false;
  // This code stands for a null path, for which no source is tried; otherwise OpenFileSource is
  // given the chance to set its own.
  int error = KELP_ERROR_OPENING_FILE;
  std::unique_ptr<kelp::ByteSource> source;
  if (path) source = kelp::OpenFileSource(path, &error);
  return OpenText(core, std::move(source), encoding, error);
}

bool KelpReader::Open(FILE* file, KelpEncoding encoding) {
  if (!core) return false;
  if (!file) return core->Open(nullptr, encoding, KELP_ERROR_OPENING_FILE);
  return OpenText(core, kelp::FileSource(file), encoding, KELP_ERROR_OUT_OF_MEMORY);
}

bool KelpReader::Open(std::istream& in, KelpEncoding encoding) {
  if (!core) return false;
  return OpenText(core, kelp::StreamSource(in), encoding, KELP_ERROR_OUT_OF_MEMORY);
}

bool KelpReader::OpenMemory(const char* data, size_t size, KelpEncoding encoding) {
  if (!core) return false;
  // The size is dropped along with a null pointer, since the "" put in its place has no bytes to
  // read.
  if (!data) size = 0;
  return OpenText(core, kelp::MemorySource(data ? data : "", size), encoding,
                  KELP_ERROR_OUT_OF_MEMORY);
}

// An error already recorded stays readable after closing; the next open clears it.
void KelpReader::Close() {
  if (core) core->Close();
}

// False both at the end of the input and on a failure; Error() tells which.
bool KelpReader::Read() { return core && core->Read(); }
KelpReader::EventType KelpReader::Event() const { return core ? core->event : NONE; }
// A root element has depth 1, its children 2, and END_DOCUMENT 0.
int KelpReader::Depth() const { return core ? core->depth : 0; }
// The stored position counts from 0, so an event in the first row gives 1 and 0 is left to mean
// that there is no event.
int KelpReader::Row() const { return core && core->event != NONE ? core->where.row + 1 : 0; }
int KelpReader::Column() const { return core && core->event != NONE ? core->where.col + 1 : 0; }
// Counted in the decoded UTF-8 text with its line ends folded, so it can differ from the offset in
// the raw input. It keeps the last event's value once reading has ended.
uint64_t KelpReader::Offset() const { return core ? core->offset : 0; }
// An input may hold several documents one after another; the first has index 0.
int KelpReader::DocumentIndex() const { return core ? core->documentIndex : 0; }

const char* KelpReader::Name() const { return NameStr().c_str(); }
const KELP_STRING& KelpReader::NameStr() const {
  if (!core) return NoString();
  const EventType type = core->event;
  return type == START_ELEMENT || type == END_ELEMENT ? *core->name : NoString();
}
const char* KelpReader::Value() const { return ValueStr().c_str(); }
// On the start and end of an element this is the element's name, as it is the value of an element
// node in the tree.
const KELP_STRING& KelpReader::ValueStr() const { return core ? *core->value : NoString(); }
// True on both events of a "<a/>": its START_ELEMENT and the END_ELEMENT that follows.
bool KelpReader::IsEmptyElement() const { return core && core->emptyElement; }
bool KelpReader::IsCDATA() const { return core && core->cdata; }
const char* KelpReader::Version() const {
  // The core sets `declaration` only for a DECLARATION event and clears it at the next step, so
  // other events give "".
  return core && core->declaration ? core->declaration->Version() : "";
}
const char* KelpReader::Encoding() const {
  return core && core->declaration ? core->declaration->Encoding() : "";
}
const char* KelpReader::Standalone() const {
  return core && core->declaration ? core->declaration->Standalone() : "";
}

int KelpReader::AttributeCount() const {
  // The list is emptied at the start of each step and filled by a start tag only, so other events
  // count 0.
  return core ? static_cast<int>(core->attributes.size()) : 0;
}
const KelpAttribute* KelpReader::AttributeAt(int index) const {
  if (!core || index < 0 || index >= AttributeCount()) return nullptr;
  // The attribute belongs to the reader, which reuses it for a later start tag; copy what must
  // outlast the next Read.
  return core->attributes[static_cast<size_t>(index)];
}
const KelpAttribute* KelpReader::FindAttribute(const char* name) const {
  if (!core || !name || core->event != START_ELEMENT) return nullptr;
  for (const KelpAttribute* attribute : core->attributes)
    if (strcmp(attribute->Name(), name) == 0) return attribute;
  return nullptr;
}
// Null means there is no such attribute, while one written as a="" gives an empty string.
const char* KelpReader::Attribute(const char* name) const {
  const KelpAttribute* attribute = FindAttribute(name);
  return attribute ? attribute->Value() : nullptr;
}

namespace {

// The element whose queries answer the reader's: the START_ELEMENT's, or one without
// attributes on any other event.
const KelpElement* QueriedElement(const kelp::ReaderCore* core) {
  if (!core) return nullptr;
  // The event has to be checked because the element keeps the attributes of the last start tag
  // until another is parsed; without the check they would still answer on a later text or end
  // event.
  return core->event == KelpReader::START_ELEMENT ? &core->Element() : &core->NoAttributes();
}

}  // namespace

// The conversion is the tree element's own, so the result codes match those of a query on a loaded
// document.
int KelpReader::QueryIntAttribute(const char* name, int* out) const {
  const KelpElement* element = QueriedElement(core);
  return element ? element->QueryIntAttribute(name, out) : static_cast<int>(KELP_NO_ATTRIBUTE);
}
int KelpReader::QueryUnsignedAttribute(const char* name, unsigned* out) const {
  const KelpElement* element = QueriedElement(core);
  return element ? element->QueryUnsignedAttribute(name, out) : static_cast<int>(KELP_NO_ATTRIBUTE);
}
int KelpReader::QueryInt64Attribute(const char* name, int64_t* out) const {
  const KelpElement* element = QueriedElement(core);
  return element ? element->QueryInt64Attribute(name, out) : static_cast<int>(KELP_NO_ATTRIBUTE);
}
int KelpReader::QueryBoolAttribute(const char* name, bool* out) const {
  const KelpElement* element = QueriedElement(core);
  return element ? element->QueryBoolAttribute(name, out) : static_cast<int>(KELP_NO_ATTRIBUTE);
}
int KelpReader::QueryDoubleAttribute(const char* name, double* out) const {
  const KelpElement* element = QueriedElement(core);
  return element ? element->QueryDoubleAttribute(name, out) : static_cast<int>(KELP_NO_ATTRIBUTE);
}
// The fallback is also the answer on events other than START_ELEMENT, where the element asked has
// no attributes.
int KelpReader::IntAttribute(const char* name, int fallback) const {
  const KelpElement* element = QueriedElement(core);
  return element ? element->IntAttribute(name, fallback) : fallback;
}
double KelpReader::DoubleAttribute(const char* name, double fallback) const {
  const KelpElement* element = QueriedElement(core);
  return element ? element->DoubleAttribute(name, fallback) : fallback;
}
bool KelpReader::BoolAttribute(const char* name, bool fallback) const {
  const KelpElement* element = QueriedElement(core);
  return element ? element->BoolAttribute(name, fallback) : fallback;
}

bool KelpReader::Skip() { return core && core->Skip(); }
// The tree returned belongs to the caller, and the reader is left on the element's END_ELEMENT.
// Null means the event was no START_ELEMENT or the reading failed.
KelpElement* KelpReader::ReadElement() { return core ? core->ReadElement() : nullptr; }

// A reader without a core is always in error, since it has no document to record one in; ErrorId
// and ErrorDesc then answer with fixed values.
bool KelpReader::Error() const { return !core || core->document.Error(); }
int KelpReader::ErrorId() const {
  return core ? core->document.ErrorId() : static_cast<int>(KELP_ERROR_OUT_OF_MEMORY);
}
const char* KelpReader::ErrorDesc() const {
  return core ? core->document.ErrorDesc() : "Memory allocation failed.";
}
// A document that holds no error reports row 1; the reader says 0, "no position".
int KelpReader::ErrorRow() const {
  return core && core->document.Error() ? core->document.ErrorRow() : 0;
}
int KelpReader::ErrorCol() const {
  return core && core->document.Error() ? core->document.ErrorCol() : 0;
}

size_t KelpReader::BufferedCapacity() const { return core ? core->BufferedCapacity() : 0; }
