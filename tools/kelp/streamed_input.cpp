#include "streamed_input.h"

#include <string>
#include <vector>

#include "cli.h"
#include "diagnostic.h"
#include "input.h"
#include "progress.h"
#include "text_position.h"

namespace kelp_tool {

namespace {

// Reports an error the library names by its code, without a position, as a failed load
// reports it.
int ReportLibraryError(const std::string& display, int id) {
  KelpDocument doc;
  doc.SetLoadLimit(InputLimit());
  doc.SetError(id, nullptr, nullptr, KELP_ENCODING_UNKNOWN);
  PrintDiagnostic(display, 0, 0, doc.ErrorDesc(), nullptr);
  return kExitFailed;
}

int ReportFault(const std::string& display, const InputText& text) {
  switch (text.fault()) {
    case InputText::kEncoding: {
      // Reported where the decoded text stops, as a load reports it.
      KelpDocument doc;
      doc.SetError(KELP_ERROR_ENCODING, nullptr, nullptr, KELP_ENCODING_UNKNOWN);
      TextPosition at = text.PositionAt(text.window_base() + text.window().size());
      PrintDiagnostic(display, at.row, at.col, doc.ErrorDesc(), text.Window());
      return kExitFailed;
    }
    case InputText::kTooLarge:
      return ReportLibraryError(display, KELP_ERROR_LOAD_LIMIT);
    case InputText::kDamaged:
      return ReportLibraryError(display, KELP_ERROR_COMPRESSED_DATA);
    case InputText::kReadError:
      return IoError(display, text.reason());
    case InputText::kOutOfMemory:
      return OutOfMemory(display);
    case InputText::kNoFault:
      break;
  }
  return kExitOk;
}

}  // namespace

int StreamedInput::Open(const std::string& name, KelpReader* reader, bool progress) {
  reader_ = reader;
  display_ = name == "-" ? "<stdin>" : name;
  std::string reason;
  if (!text_.Open(name, display_, InputLimit(), progress, &reason))
    return IoError(display_, reason);
  text_.Start(InputEncoding());
  // A fault in the first piece is reported before anything is read from it, as a load
  // reads nothing then.
  if (text_.fault() != InputText::kNoFault) return ReportFault(display_, text_);
  KelpEncoding encoding = text_.decoded() ? KELP_ENCODING_UTF8 : InputEncoding();
  if (!reader_->Open(stream_, encoding)) {
    PrintDiagnostic(display_, 0, 0, reader_->ErrorDesc(), nullptr);
    return reader_->ErrorId() == KELP_ERROR_OUT_OF_MEMORY ? kExitFailed : kExitTrouble;
  }
  return kExitOk;
}

std::vector<TrailTag> StreamedInput::OpenBefore() const {
  std::vector<TrailTag> open(open_.begin(), open_.begin() + static_cast<long>(depth_));
  KelpReader::EventType event = reader_->Event();
  if (event == KelpReader::START_ELEMENT && !reader_->IsEmptyElement() && !open.empty())
    open.pop_back();
  else if (event == KelpReader::END_ELEMENT)
    open.push_back(popped_);
  return open;
}

void StreamedInput::Close() {
  if (depth_ == 0) return;
  TrailTag& tag = open_[--depth_];
  popped_.name.swap(tag.name);
  popped_.at = std::string::npos;
  popped_.row = tag.row;
  popped_.col = tag.col;
}

KelpElement* StreamedInput::ReadElement() {
  bool empty = empty_open_;
  KelpElement* element = reader_->ReadElement();
  if (!element) return nullptr;
  if (!empty) Close();
  empty_open_ = false;
  return element;
}

bool StreamedInput::Next() {
  if (!reader_->Read()) return false;
  KelpReader::EventType event = reader_->Event();
  bool clean = true;
  if (event == KelpReader::START_ELEMENT) {
    if (reader_->IsEmptyElement()) {
      empty_open_ = true;
    } else {
      if (depth_ == open_.size()) open_.emplace_back();
      TrailTag& tag = open_[depth_++];
      tag.name.assign(reader_->Name());
      tag.at = std::string::npos;
      TextPosition at = Absolute(reader_->Row(), reader_->Column());
      tag.row = at.row;
      tag.col = at.col;
    }
  } else if (event == KelpReader::END_ELEMENT) {
    // The end of an empty element stands at its "/>", inside the start tag: no place to
    // begin a walk over the tags.
    clean = !empty_open_;
    if (!empty_open_) Close();
    empty_open_ = false;
  } else if (event == KelpReader::END_DOCUMENT) {
    clean = false;
    ++documents_;
    doc_start_ = reader_->Offset();
    doc_base_ = text_.PositionAt(doc_start_);
  }
  if (clean && text_.WantsMark()) text_.Mark(reader_->Offset(), OpenBefore());
  return true;
}

TextPosition StreamedInput::Absolute(int row, int col) const {
  if (documents_ == 0 || row <= 0) return TextPosition{row, col};
  if (row > 1) return TextPosition{doc_base_.row + row - 1, col};
  // On the document's first row its columns count from its first byte, whose column in
  // the input may not be 1: the tab stops differ, so the columns are walked again.
  const std::string& window = text_.window();
  uint64_t base = text_.window_base();
  if (doc_start_ < base) return TextPosition{doc_base_.row, doc_base_.col + col - 1};
  size_t i = static_cast<size_t>(doc_start_ - base);
  for (int c = 0; i < window.size() && c < col - 1 && window[i] != '\n';) {
    c = window[i] == '\t' ? (c / 4 + 1) * 4 : c + 1;
    ++i;
    while (i < window.size() && (static_cast<unsigned char>(window[i]) & 0xC0) == 0x80) ++i;
  }
  TextPosition at = text_.PositionAt(base + i);
  return at.row > 0 ? at : TextPosition{doc_base_.row, doc_base_.col + col - 1};
}

const KelpNode* StreamedInput::Tail() const {
  if (!tail_ || !tail_->FirstChild()) return nullptr;
  return tail_->FirstChild()->NextSibling();
}

int StreamedInput::Finish() {
  Progress::Tool().Clear();
  if (text_.fault() != InputText::kNoFault) return ReportFault(display_, text_);
  if (!reader_->Error()) return kExitOk;
  if (reader_->ErrorId() == KELP_ERROR_DOCUMENT_EMPTY && reader_->ErrorRow() == 0 &&
      documents_ > 0 && doc_start_ >= text_.window_base()) {
    // Text after the last root element and no markup: a load of the whole input keeps
    // it as top-level text, so it is no fault here either. It is read as such a load
    // reads it, after an element.
    std::string text = "<r/>";
    text.append(text_.window(), static_cast<size_t>(doc_start_ - text_.window_base()),
                std::string::npos);
    tail_.reset(new KelpDocument);
    tail_->SetKeepWhiteSpace(reader_->KeepWhiteSpace());
    KelpEncoding encoding = text_.decoded() ? KELP_ENCODING_UTF8 : InputEncoding();
    if (tail_->Parse(text.c_str(), nullptr, encoding) && !tail_->Error()) return kExitOk;
    tail_.reset();
  }
  TextWindow window = text_.Window();
  TextPosition at = Absolute(reader_->ErrorRow(), reader_->ErrorCol());
  LoadReport report =
      ExplainError(reader_->ErrorId(), reader_->ErrorDesc(), at.row, at.col, window);
  PrintDiagnostic(display_, report.row, report.col, report.message.c_str(), window);
  return kExitFailed;
}

}  // namespace kelp_tool
