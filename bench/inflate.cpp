// kelp_inflate_bench: the reader's input stages in the chunks the reader reads (64 KiB by
// default), in MB/s of output: the streaming inflaters, zlib and ISA-L, and the text
// stage (form, decoding, line ends) over text in memory. Each file named on the command
// line (or in --corpus=DIR) is gzipped in memory at zlib's default level first, as
// `gzip` makes it.
//   kelp_inflate_bench [--corpus=DIR] [--chunk=BYTES] [FILE...] [benchmark flags]
#include <dirent.h>
#include <string.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/byte_source.h"
#include "files/text_source.h"

#include <benchmark/benchmark.h>

namespace {

// Compresses the whole text in one deflate call, which works because deflateBound gives a size
// that one Z_FINISH pass cannot exceed. The buffer starts at that bound and is cut to total_out
// afterwards.
std::string Gzip(const std::string& text) {
  z_stream z = {};
  // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
  // own wrapper.
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

bool EndsWith(const std::string& s, const char* tail) {
  size_t n = strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

void Inflate(benchmark::State& state, const std::string* gz, size_t textSize, size_t chunk,
             kelp::Inflater inflater) {
  // The buffer is allocated once, outside the timed loop. The source is made anew in each pass,
  // because reading uses it up, so its set-up is part of the time.
  std::vector<char> buf(chunk);
  for (auto _ : state) {
    std::unique_ptr<kelp::ByteSource> source =
        kelp::GzipDetectingSource(kelp::MemorySource(gz->data(), gz->size()), inflater);
    size_t total = 0, got;
    while ((got = source->Read(buf.data(), chunk)) > 0) total += got;
    // A short or overlong result counts as a failure just as a reported fault does, so a decoder
    // that stops early cannot show a good rate.
    if (total != textSize || source->Fault()) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(textSize));
}

void Text(benchmark::State& state, const std::string* text, size_t chunk) {
  std::vector<char> buf(chunk);
  for (auto _ : state) {
    std::unique_ptr<kelp::TextSource> source =
        kelp::MakeTextSource(kelp::MemorySource(text->data(), text->size()), KELP_ENCODING_UNKNOWN);
    size_t total = 0, got;
    while ((got = source->Read(buf.data(), chunk)) > 0) total += got;
    // The exact output length is not known here, since decoding and line-end handling may change
    // it, so the check asks only for some output and no fault.
    if (total == 0 || source->Fault()) state.SkipWithError("text stage failed");
    benchmark::DoNotOptimize(buf.data());
  }
  // Bytes of the text handed in, not of what was read out.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text->size()));
}

}  // namespace

int main(int argc, char** argv) {
  // Initialize takes the benchmark flags it knows out of argv, so the loop below sees just the
  // remaining arguments.
  benchmark::Initialize(&argc, argv);
  size_t chunk = 64 * 1024;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.compare(0, 8, "--chunk=") == 0) {
      chunk = std::stoul(arg.substr(8));
    } else if (arg.compare(0, 9, "--corpus=") == 0) {
      std::string dir = arg.substr(9);
      if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
          std::string name = e->d_name;
          if (EndsWith(name, ".xml") || EndsWith(name, ".policy"))
            paths.push_back(dir + "/" + name);
        }
        closedir(d);
      }
    } else {
      paths.push_back(arg);
    }
  }
  static std::vector<std::string> texts, gzips;
  // The rows keep pointers to elements of these vectors until RunSpecifiedBenchmarks. Reserving
  // one slot per path keeps push_back from moving the strings and leaving earlier pointers
  // dangling.
  texts.reserve(paths.size());
  gzips.reserve(paths.size());
  for (const std::string& path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    texts.push_back(ss.str());
    gzips.push_back(Gzip(texts.back()));
    // For "a/b.xml" the slash is at 1 and the name starts at 2. Without a slash, npos + 1 wraps to
    // 0 and the whole path is kept.
    std::string base = path.substr(path.find_last_of('/') + 1);
    benchmark::RegisterBenchmark(("zlib/" + base).c_str(), Inflate, &gzips.back(),
                                 texts.back().size(), chunk, kelp::Inflater::kZlib);
    if (kelp::HaveIsal())
      benchmark::RegisterBenchmark(("isal/" + base).c_str(), Inflate, &gzips.back(),
                                   texts.back().size(), chunk, kelp::Inflater::kIsal);
    benchmark::RegisterBenchmark(("text/" + base).c_str(), Text, &texts.back(), chunk);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
