/*
 * Writes a document from reader events one at a time, building a short-lived node for each and
 * streaming it to a string. The caller runs Begin, then Write per event, WriteTail for leftover
 * text, and End; a false result from any of them means the output is incomplete. A start tag is
 * held back for one event, so Write and FlushPending share the pending state. WriterContext holds
 * the scratch document that text and elements are linked into while written, and is rebuilt when a
 * top-level declaration or document type arrives. Apart from the UTF-8 mark, output goes through
 * PutPiece, which encodes it when an encoder is set.
 */
#include "compact_events.h"

#include <string.h>

#include <string>

namespace kelp_tool {

namespace {

const char kBom[] = "\xEF\xBB\xBF";
const char kSelfClosing[] = " />";

}  // namespace

WriterContext::WriterContext(const kelp::TextForm& form, const std::string& start,
                             KelpEncoding encoding)
    : form_(form), start_(start), encoding_(encoding) {
  SetUp();
}

WriterContext::~WriterContext() = default;

// Replaces the whole scratch document, so a holder() pointer taken earlier is dead afterwards.
// State that must outlast a rebuild therefore lives in declaration_ and doctype_.
void WriterContext::SetUp() {
  // The small document is parsed from what the input begins with, so that it settles
  // its encoding (and so what the writer escapes) as the input's tree did.
  std::string text = start_.compare(0, 3, kBom) == 0 ? kBom : "";
  text += declaration_;
  text += "<r/>";
  doc_.reset(new KelpDocument);
  doc_->SetFileEncoding(form_.encoding, form_.mark, form_.codePage.c_str());
  doc_->Parse(text.c_str(), nullptr, encoding_);
  holder_ = doc_->RootElement();
  // The parse may yield no root element; holder_ must still be non-null, since text and elements
  // are linked into it.
  if (!holder_) holder_ = static_cast<KelpElement*>(doc_->LinkEndChild(new KelpElement("r")));
  if (doctype_) {
    KelpUnknown* doctype = new KelpUnknown;
    doctype->SetValue("!DOCTYPE r");
    doc_->LinkEndChild(doctype);
  }
}

void WriterContext::Follow(const KelpReader& reader) {
  if (reader.Depth() != 1) return;
  if (reader.Event() == KelpReader::UNKNOWN) {
    if (doctype_ || reader.ValueStr().compare(0, 8, "!DOCTYPE") != 0) return;
    // From here on the writer keeps the references such a document may declare.
    doctype_ = true;
    // SetUp reads doctype_, so the flag has to be set before this call.
    SetUp();
  } else if (reader.Event() == KelpReader::DECLARATION) {
    KelpDeclaration declaration(reader.Version(), reader.Encoding(), reader.Standalone());
    declaration_.clear();
    declaration_ << declaration;
    SetUp();
  }
}

CompactEvents::CompactEvents(const kelp::TextForm& form, const std::string& start,
                             KelpEncoding encoding, Put put)
    : form_(form), put_(std::move(put)), context_(form, start, encoding) {}

CompactEvents::~CompactEvents() = default;

bool CompactEvents::PutPiece(const std::string& piece) {
  if (!encoder_) return put_(piece.data(), piece.size());
  encoded_.clear();
  if (!encoder_->Encode(piece.data(), piece.size(), &encoded_)) {
    encodable_ = false;
    return false;
  }
  // An encoder may accept a piece and yield no bytes; that counts as success and put_ is not
  // called.
  return encoded_.empty() || put_(encoded_.data(), encoded_.size());
}

bool CompactEvents::PutNode(const KelpNode& node) {
  // Streaming a node appends to the string, so the reused buffer has to be emptied first.
  piece_.clear();
  piece_ << node;
  return PutPiece(piece_);
}

bool CompactEvents::Begin() {
  if (form_.encoding == KELP_FILE_UTF8) return !context_.doc().UseBom() || put_(kBom, 3);
  encoder_.reset(new kelp::TextEncoder(form_.encoding, form_.codePage.c_str()));
  return PutPiece(kelp::SavedMark(form_.encoding, form_.mark));
}

bool CompactEvents::End() {
  // A start tag still held here had no event after it, so it goes out as empty.
  if (pending_ && !FlushPending(true)) return false;
  if (!PutPiece("\n")) return false;
  // Finish comes after the last piece, the line feed; a failure there also marks the text as not
  // encodable.
  if (encoder_ && !encoder_->Finish()) encodable_ = false;
  return encodable_;
}

bool CompactEvents::FlushPending(bool empty) {
  pending_ = false;
  size_t n = sizeof kSelfClosing - 1;
  // With content to follow, the three characters " />" are cut and '>' added: <a b="1" /> becomes
  // <a b="1">. A tag with another ending is left as it is.
  if (!empty && pending_tag_.size() >= n &&
      pending_tag_.compare(pending_tag_.size() - n, n, kSelfClosing) == 0) {
    pending_tag_.resize(pending_tag_.size() - n);
    pending_tag_ += '>';
  }
  return PutPiece(pending_tag_);
}

bool CompactEvents::WriteText(const std::string& value, bool cdata) {
  KelpText* text = new KelpText(value);
  text->SetCDATA(cdata);
  // The node is linked before it is written because escaping depends on the document around it,
  // and removed afterwards so the holder does not grow with the input.
  context_.holder()->LinkEndChild(text);
  bool ok = PutNode(*text);
  context_.holder()->RemoveChild(text);
  return ok;
}

bool CompactEvents::WriteTail(const KelpNode* first) {
  for (const KelpNode* node = first; node; node = node->NextSibling()) {
    const KelpText* text = node->ToText();
    if (text && !WriteText(text->ValueStr(), text->CDATA())) return false;
  }
  return true;
}

bool CompactEvents::Write(const KelpReader& reader) {
  KelpReader::EventType event = reader.Event();
  // For <a></a> the end event finds the tag pending, writes <a /> and is used up. For <a>x</a> the
  // text event first releases <a>, and the later end event writes </a>.
  if (pending_) {
    bool empty = event == KelpReader::END_ELEMENT;
    if (!FlushPending(empty)) return false;
    if (empty) return true;
  }
  if (event == KelpReader::END_ELEMENT && skip_end_) {
    skip_end_ = false;
    return true;
  }
  switch (event) {
    case KelpReader::START_ELEMENT: {
      KelpElement* stand_in = new KelpElement(reader.NameStr());
      context_.holder()->LinkEndChild(stand_in);
      for (int i = 0; i < reader.AttributeCount(); ++i) {
        const KelpAttribute* attribute = reader.AttributeAt(i);
        stand_in->SetAttribute(attribute->NameString(), attribute->ValueStr());
      }
      pending_tag_.clear();
      pending_tag_ << *stand_in;
      context_.holder()->RemoveChild(stand_in);
      if (reader.IsEmptyElement()) {
        // The element is already complete, so its coming end event must write nothing.
        skip_end_ = true;
        return PutPiece(pending_tag_);
      }
      pending_ = true;
      return true;
    }
    case KelpReader::END_ELEMENT:
      piece_ = "</";
      piece_ += reader.NameStr();
      piece_ += '>';
      return PutPiece(piece_);
    case KelpReader::TEXT:
      return WriteText(reader.ValueStr(), reader.IsCDATA());
    case KelpReader::COMMENT: {
      KelpComment comment(reader.Value());
      return PutNode(comment);
    }
    case KelpReader::UNKNOWN: {
      KelpUnknown unknown;
      unknown.SetValue(reader.ValueStr());
      context_.Follow(reader);
      return PutNode(unknown);
    }
    case KelpReader::DECLARATION: {
      KelpDeclaration declaration(reader.Version(), reader.Encoding(), reader.Standalone());
      context_.Follow(reader);
      return PutNode(declaration);
    }
    case KelpReader::END_DOCUMENT:
    case KelpReader::NONE:
      break;
  }
  return true;
}

}  // namespace kelp_tool
