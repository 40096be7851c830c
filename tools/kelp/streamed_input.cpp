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
  kelp::DecodeResult decoded = text_.Start(InputEncoding());
  if (decoded == kelp::kDecodeFault) {
    // Reported where the decoded text stops, as a load reports it.
    KelpDocument doc;
    doc.SetError(KELP_ERROR_ENCODING, nullptr, nullptr, KELP_ENCODING_UNKNOWN);
    TextPosition at = PositionOf(text_.window(), text_.window().size(), true);
    PrintDiagnostic(display_, at.row, at.col, doc.ErrorDesc(), &text_.window());
    return kExitFailed;
  }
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
      tag.row = reader_->Row();
      tag.col = reader_->Column();
    }
  } else if (event == KelpReader::END_ELEMENT) {
    // The end of an empty element stands at its "/>", inside the start tag: no place to
    // begin a walk over the tags.
    clean = !empty_open_;
    if (!empty_open_) Close();
    empty_open_ = false;
  } else if (event == KelpReader::END_DOCUMENT) {
    clean = false;
  }
  if (clean && text_.WantsMark()) text_.Mark(reader_->Offset(), OpenBefore());
  return true;
}

int StreamedInput::Finish() {
  Progress::Tool().Clear();
  if (text_.fault() != InputText::kNoFault) return ReportFault(display_, text_);
  if (!reader_->Error()) return kExitOk;
  TextWindow window = text_.Window();
  LoadReport report = ExplainError(reader_->ErrorId(), reader_->ErrorDesc(), reader_->ErrorRow(),
                                   reader_->ErrorCol(), window);
  PrintDiagnostic(display_, report.row, report.col, report.message.c_str(), window);
  return kExitFailed;
}

}  // namespace kelp_tool
