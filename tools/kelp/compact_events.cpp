#include "compact_events.h"

#include <string.h>

#include <string>

namespace kelp_tool {

namespace {

const char kBom[] = "\xEF\xBB\xBF";
const char kSelfClosing[] = " />";

}  // namespace

CompactEvents::CompactEvents(const kelp::TextForm& form, const std::string& start,
                             KelpEncoding encoding, Put put)
    : form_(form), start_(start), encoding_(encoding), put_(std::move(put)) {
  SetUp();
}

CompactEvents::~CompactEvents() = default;

void CompactEvents::SetUp() {
  // The small document is parsed from what the input begins with, so that it settles
  // its encoding (and so what the writer escapes) as the input's tree did.
  std::string text = start_.compare(0, 3, kBom) == 0 ? kBom : "";
  text += declaration_;
  text += "<r/>";
  doc_.reset(new KelpDocument);
  doc_->SetFileEncoding(form_.encoding, form_.mark, form_.codePage.c_str());
  doc_->Parse(text.c_str(), nullptr, encoding_);
  holder_ = doc_->RootElement();
  if (!holder_) holder_ = static_cast<KelpElement*>(doc_->LinkEndChild(new KelpElement("r")));
  if (doctype_) {
    KelpUnknown* doctype = new KelpUnknown;
    doctype->SetValue("!DOCTYPE r");
    doc_->LinkEndChild(doctype);
  }
}

bool CompactEvents::PutPiece(const std::string& piece) {
  if (!encoder_) return put_(piece.data(), piece.size());
  encoded_.clear();
  if (!encoder_->Encode(piece.data(), piece.size(), &encoded_)) {
    encodable_ = false;
    return false;
  }
  return encoded_.empty() || put_(encoded_.data(), encoded_.size());
}

bool CompactEvents::PutNode(const KelpNode& node) {
  piece_.clear();
  piece_ << node;
  return PutPiece(piece_);
}

bool CompactEvents::Begin() {
  if (form_.encoding == KELP_FILE_UTF8) return !doc_->UseBom() || put_(kBom, 3);
  encoder_.reset(new kelp::TextEncoder(form_.encoding, form_.codePage.c_str()));
  return PutPiece(kelp::SavedMark(form_.encoding, form_.mark));
}

bool CompactEvents::End() {
  if (pending_ && !FlushPending(true)) return false;
  if (!PutPiece("\n")) return false;
  if (encoder_ && !encoder_->Finish()) encodable_ = false;
  return encodable_;
}

bool CompactEvents::FlushPending(bool empty) {
  pending_ = false;
  size_t n = sizeof kSelfClosing - 1;
  if (!empty && pending_tag_.size() >= n &&
      pending_tag_.compare(pending_tag_.size() - n, n, kSelfClosing) == 0) {
    pending_tag_.resize(pending_tag_.size() - n);
    pending_tag_ += '>';
  }
  return PutPiece(pending_tag_);
}

bool CompactEvents::Write(const KelpReader& reader) {
  KelpReader::EventType event = reader.Event();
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
      holder_->LinkEndChild(stand_in);
      for (int i = 0; i < reader.AttributeCount(); ++i) {
        const KelpAttribute* attribute = reader.AttributeAt(i);
        stand_in->SetAttribute(attribute->Name(), attribute->Value());
      }
      pending_tag_.clear();
      pending_tag_ << *stand_in;
      holder_->RemoveChild(stand_in);
      if (reader.IsEmptyElement()) {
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
    case KelpReader::TEXT: {
      KelpText* text = new KelpText(reader.ValueStr());
      text->SetCDATA(reader.IsCDATA());
      holder_->LinkEndChild(text);
      bool ok = PutNode(*text);
      holder_->RemoveChild(text);
      return ok;
    }
    case KelpReader::COMMENT: {
      KelpComment comment(reader.Value());
      return PutNode(comment);
    }
    case KelpReader::UNKNOWN: {
      KelpUnknown unknown;
      unknown.SetValue(reader.ValueStr());
      if (reader.Depth() == 1 && !doctype_ && reader.ValueStr().compare(0, 8, "!DOCTYPE") == 0) {
        // From here on the writer keeps the references such a document may declare.
        doctype_ = true;
        SetUp();
      }
      return PutNode(unknown);
    }
    case KelpReader::DECLARATION: {
      KelpDeclaration declaration(reader.Version(), reader.Encoding(), reader.Standalone());
      if (reader.Depth() == 1) {
        declaration_.clear();
        declaration_ << declaration;
        SetUp();
      }
      return PutNode(declaration);
    }
    case KelpReader::END_DOCUMENT:
    case KelpReader::NONE:
      break;
  }
  return true;
}

}  // namespace kelp_tool
