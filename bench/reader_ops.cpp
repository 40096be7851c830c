// Kelp's pull reader as a host uses it, through the public header: every event and
// attribute folded (reader_ops.h), from a document in memory or from a gzip file, and
// the gzip rows that set it beside gunzip plus pugixml.
#include "reader_ops.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "kelpdll.h"

#include <benchmark/benchmark.h>

namespace bench {
namespace {

// Chains every field into one running value, so a change in any event, position, name, value or
// attribute can reach the result. Read() returning false ends the loop after a failure as well as
// at the end of input, so callers check Error() before using the hash.
uint64_t FoldEvents(KelpReader& reader) {
  uint64_t h = 0;
  while (reader.Read()) {
    h = Fold(h, static_cast<uint64_t>(reader.Event()));
    h = Fold(h, static_cast<uint64_t>(reader.Row()));
    h = Fold(h, static_cast<uint64_t>(reader.Column()));
    const KELP_STRING& name = reader.NameStr();
    h = Fold(h, name.data(), name.size());
    const KELP_STRING& value = reader.ValueStr();
    h = Fold(h, value.data(), value.size());
    const int count = reader.AttributeCount();
    for (int i = 0; i < count; ++i) {
      const KelpAttribute* a = reader.AttributeAt(i);
      const KELP_STRING& an = a->NameString();
      const KELP_STRING& av = a->ValueStr();
      h = Fold(Fold(h, an.data(), an.size()), av.data(), av.size());
    }
  }
  return h;
}

void* ReadMemory(const std::string& text) {
  KelpReader reader;
  if (!reader.OpenMemory(text.data(), text.size())) return nullptr;
  const uint64_t h = FoldEvents(reader);
  return reader.Error() ? nullptr : FoldResult(h);
}

// There is nothing to release, because ReadMemory's reader is a local that is gone before the
// result is returned.
void Keep(void*) {}

bool ReadGzFile(const std::string& path) {
  KelpReader reader;
  if (!reader.OpenFile(path.c_str())) return false;
  const uint64_t h = FoldEvents(reader);
  // Without a visible use of the hash, the compiler could drop the folding work.
  benchmark::DoNotOptimize(h);
  return !reader.Error();
}

// glibc merges freed small blocks only when a large one is asked for: each row pays for
// its own garbage here, as the rows of main.cpp do.
void SettleHeap() {
  void* block = malloc(256 << 10);
  benchmark::DoNotOptimize(block);
  free(block);
}

// Returns the path of a new file that the caller must unlink, or an empty string on failure, with
// no file left behind.
std::string TempGz(const std::string& text) {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kelp-reader-XXXXXX";
  // mkstemp overwrites the X characters in place, so it needs a writable, null-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return std::string();
  gzFile gz = gzdopen(fd, "wb6");  // gzip's own default level
  const bool ok = gz && gzwrite(gz, text.data(), static_cast<unsigned>(text.size())) ==
                            static_cast<int>(text.size());
  // gzclose flushes pending output and closes fd too, so its result matters even after a full
  // write; close(fd) is only for a failed gzdopen. Both return 0, the value of Z_OK, on success.
  if ((gz ? gzclose(gz) : close(fd)) != Z_OK || !ok) {
    unlink(name.data());
    return std::string();
  }
  return name.data();
}

void GzRead(benchmark::State& state, bool kelp, const Input& in) {
  std::vector<std::string> paths;
  for (const std::string& doc : in.docs) {
    paths.push_back(TempGz(doc));
    if (paths.back().empty()) {
      state.SkipWithError("cannot write the compressed input");
      break;
    }
  }
  for (auto _ : state) {
    // A failed TempGz leaves its empty string last, so checking back() is enough.
    if (paths.empty() || paths.back().empty()) break;
    for (size_t d = 0; d < paths.size(); ++d) {
      const bool ok = kelp ? ReadGzFile(paths[d]) : GunzipAndPugixml(paths[d], in.docs[d].size());
      // With three documents, settling happens three times per iteration if settle_each is set,
      // otherwise once after the third.
      if (in.settle_each) SettleHeap();
      if (!ok) {
        state.SkipWithError("the read failed");
        break;
      }
    }
    if (!in.settle_each) SettleHeap();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.bytes));
  for (const std::string& p : paths)
    if (!p.empty()) unlink(p.c_str());
}

}  // namespace

void AddReaderOps(Ops* ops) { ops->parsers.push_back({"kelp-reader", ReadMemory, Keep, false}); }

// The lambdas hold references to elements of inputs and run later, so the vector must stay alive
// and unmodified until the benchmarks have finished.
void RegisterReaderGzip(const std::vector<Input>& inputs, size_t max_bytes) {
  for (const Input& in : inputs) {
    if (in.bytes > max_bytes) continue;
    benchmark::RegisterBenchmark(("gzread/kelp-reader-" KELP_BENCH_INFLATER "/" + in.name).c_str(),
                                 [&in](benchmark::State& s) { GzRead(s, true, in); });
#if defined(KELP_BENCH_PUGIXML)
    benchmark::RegisterBenchmark(("gzread/gunzip+pugixml/" + in.name).c_str(),
                                 [&in](benchmark::State& s) { GzRead(s, false, in); });
#endif
  }
}

}  // namespace bench
