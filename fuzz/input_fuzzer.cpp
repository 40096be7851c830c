// The reader's input stages against the whole-file reads they stand in for. The first
// two bytes choose the chunk sizes and the encoding given; the rest is the input:
//   - read as a file through the gzip-detecting source (zlib's inflater and ISA-L's), it
//     gives what zlib's gzip reader gives, and fails exactly where that reports an error;
//   - compressed here and read back through either inflater, it comes back unchanged;
//   - through the text stage, it gives the text a load parses (the same form found, the
//     same decoding, folding, end at a NUL, and encoding fault).
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "files/byte_source.h"
#include "files/normalize.h"
#include "files/text_source.h"
#include "fuzz_support.h"
#include "kelpdll.h"
#include "model/text_form.h"

namespace {

// What zlib's gzip reader makes of the file: its bytes, and whether it ended cleanly.
std::string GzRead(const std::string& path, bool* ok) {
  std::string out;
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) kelp_fuzz::Fail("gzopen");
  char buf[65536];
  int got;
  while ((got = gzread(file, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(got));
  int err = Z_OK;
  gzerror(file, &err);
  *ok = got == 0 && err == Z_OK;
  gzclose(file);
  return out;
}

std::string Drain(kelp::ByteSource* source, size_t chunk, int* fault) {
  std::string out;
  std::vector<char> buf(chunk);
  size_t got;
  bool shortSeen = false;
  while ((got = source->Read(buf.data(), chunk)) > 0) {
    if (shortSeen) kelp_fuzz::Fail("a short chunk before the end");
    if (got < chunk) shortSeen = true;
    out.append(buf.data(), got);
  }
  *fault = source->Fault();
  return out;
}

std::string Deflated(const std::string& text, int level) {
  z_stream z = {};
  if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    kelp_fuzz::Fail("deflateInit2");
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) kelp_fuzz::Fail("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The text a load of `bytes` parses, with the loads' own whole-buffer steps.
std::string LoadedText(const std::string& bytes, KelpEncoding encoding, int* fault,
                       kelp::TextForm* form) {
  *fault = 0;
  *form = kelp::DetectTextForm(bytes.data(), bytes.size(), encoding);
  std::string text = bytes;
  if (form->encoding != KELP_FILE_UTF8) {
    std::string decoded;
    kelp::DecodeResult r = kelp::DecodeToUtf8(bytes.data() + form->markLength,
                                              bytes.size() - form->markLength, *form, &decoded);
    if (r == kelp::kDecodeNoCodec) {
      *form = kelp::TextForm();
    } else {
      text = decoded;
      if (r == kelp::kDecodeFault) *fault = KELP_ERROR_ENCODING;
    }
  }
  text.push_back('\0');
  text.resize(kelp::NormalizeLineEnds(&text[0], text.size() - 1));
  return text;
}

const size_t kChunks[] = {1, 2, 3, 5, 7, 8, 13, 64, 4096, 65536};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t chunk = kChunks[data[0] % (sizeof kChunks / sizeof kChunks[0])];
  const size_t other = kChunks[(data[0] >> 4) % (sizeof kChunks / sizeof kChunks[0])];
  const KelpEncoding encodings[] = {KELP_ENCODING_UNKNOWN, KELP_ENCODING_UTF8,
                                    KELP_ENCODING_LEGACY};
  const KelpEncoding encoding = encodings[data[1] % 3];
  const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  bool zlibOk = false;
  const std::string gunzipped = GzRead(kelp_fuzz::RunFile(bytes.data(), bytes.size()), &zlibOk);

  std::vector<kelp::Inflater> inflaters = {kelp::Inflater::kZlib};
  if (kelp::HaveIsal()) inflaters.push_back(kelp::Inflater::kIsal);
  for (kelp::Inflater inflater : inflaters) {
    std::unique_ptr<kelp::ByteSource> source =
        kelp::GzipDetectingSource(kelp::MemorySource(bytes.data(), bytes.size()), inflater);
    if (!source) kelp_fuzz::Fail("no source");
    int fault = 0;
    std::string got = Drain(source.get(), chunk, &fault);
    if (zlibOk && (fault || got != gunzipped)) kelp_fuzz::Fail("gzip input read otherwise");
    if (!zlibOk && fault != KELP_ERROR_COMPRESSED_DATA)
      kelp_fuzz::Fail("a gzip input zlib rejects was not a fault");

    const std::string member = Deflated(bytes, data[1] % 10);
    source = kelp::GzipDetectingSource(kelp::MemorySource(member.data(), member.size()), inflater);
    if (!source) kelp_fuzz::Fail("no source");
    got = Drain(source.get(), other, &fault);
    if (fault || got != bytes) kelp_fuzz::Fail("a member did not inflate back");
  }

  int wantFault = 0;
  kelp::TextForm wantForm;
  const std::string want = LoadedText(bytes, encoding, &wantFault, &wantForm);
  std::unique_ptr<kelp::TextSource> text =
      kelp::MakeTextSource(kelp::MemorySource(bytes.data(), bytes.size()), encoding);
  if (!text) kelp_fuzz::Fail("no text source");
  if (!text->Begin()) kelp_fuzz::Fail("a text in memory failed to begin");
  if (text->Form().encoding != wantForm.encoding || text->Form().mark != wantForm.mark ||
      text->Form().codePage != wantForm.codePage)
    kelp_fuzz::Fail("another form found");
  int fault = 0;
  const std::string got = Drain(text.get(), chunk, &fault);
  if (fault != wantFault) kelp_fuzz::Fail("another encoding fault");
  if (got != want) kelp_fuzz::Fail("another text");
  return 0;
}
