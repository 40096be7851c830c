// kelp_bench [FOLDER] [--scale=BYTES] [--gz-max=BYTES] [Google Benchmark flags]
// kelp_bench --instr=[destroy/|print/]LIBRARY FILE
// kelp_bench --dump=FOLDER [--scale=BYTES]
// kelp_bench --peak=LIBRARY PATH
// kelp_bench --dump-large=FOLDER
// kelp_bench --resident=LIBRARY FILE
// Any of these with --kept-heap: glibc keeps the memory freed into its heap
// (M_TRIM_THRESHOLD at its largest, M_MMAP_MAX 0), as a long-running host may set it.
//
// Without a folder the inputs are generated (see inputs.h); --dump writes them out as
// files instead of measuring them. The gzip rows, whose compression work dwarfs the
// rest, are left out for inputs larger than --gz-max (8 MiB by default). Rows are named
// operation/library/input; bytes per second are bytes of the input document, so every
// operation of one input is measured on the same scale. The parse+destroy rows also carry the
// heap a tree holds (bytes per input byte) and the allocations spent (per 1000 input
// bytes), counted in one extra parse outside the timed loop. The kelp-alloc-floor rows
// time only the allocations and frees a Kelp tree of that input needs.
//
// --instr=LIBRARY parses FILE once inside kelp_bench_measured_parse, destroying the
// tree inside kelp_bench_measured_destroy; --instr=print/PRINTER prints a parsed tree
// once inside kelp_bench_measured_print. A caller tells callgrind which function to
// count (--toggle-collect); an uncounted warm-up comes first.
//
// --peak=LIBRARY builds the trees of PATH (a file, or a folder of documents as one set)
// and prints what that took from the system: the growth of the process's resident
// anonymous memory (heap, mapped pages, whatever allocator the library uses), of its
// peak resident size, and of the bytes live in malloc. Meant for a fresh process per
// measurement, since freed memory a process keeps would serve the next build for free.
//
// --resident=LIBRARY builds the tree of FILE and prints the process's resident memory
// less what the system may take back without asking (Rss less LazyFree, from
// /proc/self/smaps_rollup) before, with the tree, right after it is destroyed, a second
// and ten seconds later, for Kelp after KelpReleaseMemory, and after malloc_trim.
//
// --dump-large writes generated records of 1, 10, 100 and 1000 MB and a 5 MB file of
// chains 200 levels deep (inputs.h). The parse+destroy rows count the minor page
// faults of the timed loop (faults_per_mb, per MB of input); the threads-N rows run N
// threads, each pinned to a CPU of its own, that parse and destroy the --threads-input
// file (freedesktop.org.xml by default, or gen-records.xml) in turn, and report MB/s per
// thread, by the clock and per CPU-second of each thread (cpu_bytes_per_second). The
// small-a/ and small-1kb/ sets (1000 documents of `<a/>` and of about 1 kB) are measured
// whatever the inputs.
//
// Every library pays for the memory it frees: each timed destroy ends by asking for
// one large block, which makes glibc merge the freed small blocks then and there. The
// parse+destroy rows build and destroy each document in turn; the halves rows time the
// two halves apart (bench/run shows them as the parse and destroy rows).
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "alloc_count.h"
#include "inputs.h"
#include "ops.h"
#include "reader_ops.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

using bench::Input;
using bench::Parser;
using bench::Printer;

std::string temp_dir;

// Builds every document of `in`, or none: null when the library rejects one of them.
bool BuildAll(const Parser& parser, const Input& in, std::vector<void*>* trees) {
  for (const std::string& doc : in.docs) {
    void* tree = parser.build(doc);
    if (!tree) {
      for (void* t : *trees) parser.destroy(t);
      trees->clear();
      return false;
    }
    trees->push_back(tree);
  }
  return true;
}

// glibc keeps freed small blocks in fast bins and merges them only when a large block
// is asked for next. Without this the next library measured would pay for the garbage
// of the one before it; every timed destroy ends with it, so each library pays for its
// own freed memory.
void SettleHeap() {
  void* block = malloc(256 << 10);
  benchmark::DoNotOptimize(block);
  free(block);
}

void DestroyAll(const Parser& parser, std::vector<void*>* trees) {
  for (void* t : *trees) parser.destroy(t);
  trees->clear();
  SettleHeap();
}

// Counts the heap of one build of every document, outside the timed loop. False when
// the library rejects one of them.
bool CountHeap(benchmark::State& state, const Parser& parser, const Input& in) {
  std::vector<void*> trees;
  bench::StartHeapCount();
  bool ok = BuildAll(parser, in, &trees);
  bench::HeapCount heap = bench::StopHeapCount();
  DestroyAll(parser, &trees);
  if (!ok) {
    state.SkipWithError("the library rejects this input");
    return false;
  }
  if (parser.tree && bench::HeapCountWorks()) {
    state.counters["heap_per_byte"] = static_cast<double>(heap.live) / in.bytes;
    state.counters["allocs_per_kb"] = 1000.0 * heap.allocations / in.bytes;
  }
  return true;
}

long MinorFaults() {
  rusage usage;
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// Each document built and destroyed in turn, as a program that loads one file after
// another does.
void ParseAndDestroy(benchmark::State& state, const Parser& parser, const Input& in) {
  if (!CountHeap(state, parser, in)) return;
  const long faults = MinorFaults();
  for (auto _ : state) {
    for (const std::string& doc : in.docs) {
      // Const, so that the input-only barrier is used: the read-write one truncates
      // pointers in some GCC builds.
      void* const tree = parser.build(doc);
      benchmark::DoNotOptimize(tree);
      parser.destroy(tree);
      if (in.settle_each) SettleHeap();
    }
    if (!in.settle_each) SettleHeap();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.bytes));
  state.counters["faults_per_mb"] = static_cast<double>(MinorFaults() - faults) * 1e6 /
                                    (static_cast<double>(state.iterations()) * in.bytes);
}

// `count` CPUs this process may run on, spread over those it has; fewer when it has
// fewer. The machine has one hardware thread per core, so distinct CPUs are distinct
// cores.
std::vector<int> SpreadCpus(int count) {
  cpu_set_t set;
  std::vector<int> all;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &set)) all.push_back(c);
  }
  std::vector<int> chosen;
  if (static_cast<int>(all.size()) < count) return chosen;
  for (int i = 0; i < count; ++i) chosen.push_back(all[all.size() * i / count]);
  return chosen;
}

double ThreadSeconds();

// `threads` threads, each pinned to a CPU of its own, each parsing and destroying the
// document in turn; an iteration lasts as long as the slowest thread, and the rate is
// that of one thread. The threads live through every iteration, as a host's workers do:
// each builds one untimed tree first, so the timed rounds see what a thread that keeps
// parsing sees, and none ends while the others are timed.
void Threads(benchmark::State& state, const Parser& parser, const Input& in, int threads) {
  const std::vector<int> cpus = SpreadCpus(threads);
  if (cpus.empty()) {
    state.SkipWithError("not enough CPUs");
    return;
  }
  const std::string& doc = in.docs[0];
  const int rounds = std::max<int>(1, static_cast<int>(24e6 / static_cast<double>(doc.size())));
  std::vector<double> seconds(threads), cpuSeconds(threads);
  std::atomic<long> generation{0};  // -1: stop
  std::atomic<int> ready{0}, done{0};
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpus[t], &one);
      pthread_setaffinity_np(pthread_self(), sizeof one, &one);
      parser.destroy(parser.build(doc));
      SettleHeap();
      ready.fetch_add(1);
      for (long seen = 0;;) {
        long now;
        while ((now = generation.load()) == seen) std::this_thread::yield();
        if (now < 0) return;
        seen = now;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadSeconds();
        for (int r = 0; r < rounds; ++r) {
          void* const tree = parser.build(doc);
          benchmark::DoNotOptimize(tree);
          parser.destroy(tree);
          SettleHeap();
        }
        seconds[t] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds[t] = ThreadSeconds() - cpuStart;
        done.fetch_add(1);
      }
    });
  }
  while (ready.load() != threads) std::this_thread::yield();
  double cpu = 0;
  for (auto _ : state) {
    done.store(0);
    generation.fetch_add(1);
    while (done.load() != threads) std::this_thread::yield();
    state.SetIterationTime(*std::max_element(seconds.begin(), seconds.end()));
    for (double c : cpuSeconds) cpu += c / threads;
  }
  generation.store(-1);
  for (std::thread& t : running) t.join();
  const double bytes =
      static_cast<double>(state.iterations()) * rounds * static_cast<double>(doc.size());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  // The same per second of each thread's own CPU time, which a machine busy with other
  // work disturbs far less than the time on the clock.
  state.counters["cpu_bytes_per_second"] = cpu > 0 ? bytes / cpu : 0;
}

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The two halves of ParseAndDestroy timed apart: every document is built, then every
// tree destroyed. One row carries both rates as counters (bytes of input per second of
// each half), so a library whose destroy takes microseconds needs no extra runs.
void TimeHalves(benchmark::State& state, const Parser& parser, const Input& in) {
  std::vector<void*> trees;
  if (!BuildAll(parser, in, &trees)) {
    state.SkipWithError("the library rejects this input");
    return;
  }
  DestroyAll(parser, &trees);
  // CPU time of this thread, as the other rows report, so that other work on the
  // machine does not count.
  double build = 0, destroy = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    BuildAll(parser, in, &trees);
    const double built = ThreadSeconds();
    DestroyAll(parser, &trees);
    destroy += ThreadSeconds() - built;
    build += built - start;
  }
  const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(in.bytes);
  state.counters["parse_bytes_per_second"] = build > 0 ? bytes / build : 0;
  state.counters["destroy_bytes_per_second"] = destroy > 0 ? bytes / destroy : 0;
}

void Print(benchmark::State& state, const Printer& printer, const Parser& parser, const Input& in) {
  std::vector<void*> trees;
  if (!BuildAll(parser, in, &trees)) {
    state.SkipWithError("the library rejects this input");
    return;
  }
  for (auto _ : state) {
    for (void* tree : trees) {
      const size_t printed = printer.print(tree);
      benchmark::DoNotOptimize(printed);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.bytes));
  DestroyAll(parser, &trees);
}

// What a Kelp tree costs the allocator alone: its blocks, of the same sizes and in the
// same order, allocated, written once and freed. No parser that builds such a tree
// with the system allocator can be faster than this.
void AllocationFloor(benchmark::State& state, const Parser& kelp, const Input& in) {
  std::vector<void*> trees;
  if (!BuildAll(kelp, in, &trees)) {
    state.SkipWithError("Kelp rejects this input");
    return;
  }
  std::vector<size_t> sizes;
  for (void* tree : trees) {
    std::vector<size_t> more = bench::KelpBlockSizes(tree);
    sizes.insert(sizes.end(), more.begin(), more.end());
  }
  DestroyAll(kelp, &trees);
  std::vector<void*> blocks(sizes.size());
  for (auto _ : state) {
    for (size_t i = 0; i < sizes.size(); ++i) {
      blocks[i] = operator new(sizes[i]);
      memset(blocks[i], 0, sizes[i]);
    }
    benchmark::ClobberMemory();
    for (void* block : blocks) operator delete(block);
    SettleHeap();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.bytes));
}

std::string TempPath(size_t input, size_t doc, const char* what) {
  return temp_dir + "/" + std::to_string(input) + "-" + std::to_string(doc) + what;
}

bool WriteGz(const std::string& path, const std::string& text) {
  gzFile gz = gzopen(path.c_str(), "wb");
  if (!gz) return false;
  bool ok =
      gzwrite(gz, text.data(), static_cast<unsigned>(text.size())) == static_cast<int>(text.size());
  return gzclose(gz) == Z_OK && ok;
}

void GzLoad(benchmark::State& state, bool kelp, const Input& in, size_t index) {
  std::vector<std::string> paths;
  for (size_t d = 0; d < in.docs.size(); ++d) {
    paths.push_back(TempPath(index, d, ".xml.gz"));
    if (!WriteGz(paths.back(), in.docs[d])) {
      state.SkipWithError("cannot write the compressed input");
      return;
    }
  }
  for (auto _ : state) {
    for (size_t d = 0; d < paths.size(); ++d) {
      bool ok =
          kelp ? bench::KelpLoadGz(paths[d]) : bench::PlainGzRead(paths[d], in.docs[d].size());
      if (!ok) {
        state.SkipWithError("the load failed");
        break;
      }
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.bytes));
  for (const std::string& p : paths) unlink(p.c_str());
}

void GzSave(benchmark::State& state, bool kelp, const Parser& parser, const Input& in,
            size_t index) {
  std::vector<void*> trees;
  if (!BuildAll(parser, in, &trees)) {
    state.SkipWithError("Kelp rejects this input");
    return;
  }
  std::vector<std::string> printed, paths;
  for (size_t d = 0; d < trees.size(); ++d) {
    printed.push_back(bench::KelpPrinted(trees[d]));
    paths.push_back(TempPath(index, d, "-out.xml.gz"));
  }
  for (auto _ : state) {
    for (size_t d = 0; d < trees.size(); ++d) {
      bool ok =
          kelp ? bench::KelpSaveGz(trees[d], paths[d]) : bench::PlainGzWrite(printed[d], paths[d]);
      if (!ok) {
        state.SkipWithError("the save failed");
        break;
      }
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.bytes));
  DestroyAll(parser, &trees);
  for (const std::string& p : paths) unlink(p.c_str());
}

const Parser* FindParser(const bench::Ops& ops, const std::string& library) {
  for (const Parser& p : ops.parsers)
    if (p.library == library) return &p;
  return nullptr;
}

void Register(const bench::Ops& ops, const std::vector<Input>& inputs, size_t gz_max,
              const std::string& threads_input) {
  const Parser* kelp = FindParser(ops, "kelp");
  for (size_t i = 0; i < inputs.size(); ++i) {
    const Input& in = inputs[i];
    if (in.name == threads_input && in.docs.size() == 1) {
      for (const char* library : {"kelp", "pugixml"}) {
        const Parser* p = FindParser(ops, library);
        if (!p) continue;
        for (int n : {1, 2, 4})
          benchmark::RegisterBenchmark(
              ("threads-" + std::to_string(n) + "/" + p->library + "/" + in.name).c_str(),
              [p, &in, n](benchmark::State& s) { Threads(s, *p, in, n); })
              ->UseManualTime();
      }
    }
    for (const Parser& p : ops.parsers) {
      benchmark::RegisterBenchmark(("parse+destroy/" + p.library + "/" + in.name).c_str(),
                                   [&p, &in](benchmark::State& s) { ParseAndDestroy(s, p, in); });
      if (!p.tree) continue;
      benchmark::RegisterBenchmark(("halves/" + p.library + "/" + in.name).c_str(),
                                   [&p, &in](benchmark::State& s) { TimeHalves(s, p, in); });
    }
    for (const Printer& pr : ops.printers) {
      const Parser* parser = FindParser(ops, pr.library);
      benchmark::RegisterBenchmark(
          (pr.row + "/" + pr.name + "/" + in.name).c_str(),
          [&pr, parser, &in](benchmark::State& s) { Print(s, pr, *parser, in); });
    }
    benchmark::RegisterBenchmark(
        ("parse+destroy/kelp-alloc-floor/" + in.name).c_str(),
        [kelp, &in](benchmark::State& s) { AllocationFloor(s, *kelp, in); });
    if (in.bytes > gz_max) continue;
    benchmark::RegisterBenchmark(("gzload/kelp/" + in.name).c_str(),
                                 [&in, i](benchmark::State& s) { GzLoad(s, true, in, i); });
    benchmark::RegisterBenchmark(("gzload/gzread/" + in.name).c_str(),
                                 [&in, i](benchmark::State& s) { GzLoad(s, false, in, i); });
    benchmark::RegisterBenchmark(
        ("gzsave/kelp/" + in.name).c_str(),
        [kelp, &in, i](benchmark::State& s) { GzSave(s, true, *kelp, in, i); });
    benchmark::RegisterBenchmark(
        ("gzsave/gzwrite/" + in.name).c_str(),
        [kelp, &in, i](benchmark::State& s) { GzSave(s, false, *kelp, in, i); });
  }
}

}  // namespace

// The three functions a caller tells callgrind to count (--toggle-collect).
extern "C" __attribute__((noinline)) void* kelp_bench_measured_parse(const Parser* parser,
                                                                     const std::string* text) {
  return parser->build(*text);
}

extern "C" __attribute__((noinline)) void kelp_bench_measured_destroy(const Parser* parser,
                                                                      void* tree) {
  parser->destroy(tree);
  SettleHeap();
}

extern "C" __attribute__((noinline)) size_t kelp_bench_measured_print(const Printer* printer,
                                                                      void* tree) {
  return printer->print(tree);
}

namespace {

// WHAT is LIBRARY (one parse), destroy/LIBRARY (one destroy) or print/PRINTER (one
// print of a parsed tree). Each measured call follows an uncounted warm-up of the same
// kind, which settles lazy binding and first-touch work.
int CountInstructions(const bench::Ops& ops, const std::string& what, const char* path) {
  const bool destroy = what.compare(0, 8, "destroy/") == 0;
  const bool print = what.compare(0, 6, "print/") == 0;
  const std::string name = destroy ? what.substr(8) : print ? what.substr(6) : what;
  const Printer* printer = nullptr;
  if (print) {
    for (const Printer& p : ops.printers)
      if (p.name == name) printer = &p;
  }
  const Parser* parser = FindParser(ops, printer ? printer->library : name);
  if (!parser || (print && !printer)) {
    fprintf(stderr, "kelp_bench: no %s in this build\n", what.c_str());
    return 2;
  }
  std::string text;
  if (!bench::ReadFile(path, &text)) {
    fprintf(stderr, "kelp_bench: cannot read %s\n", path);
    return 2;
  }
  void* warm = parser->build(text);
  if (!warm) {
    fprintf(stderr, "kelp_bench: %s rejects %s\n", parser->library.c_str(), path);
    return 1;
  }
  if (print) {
    printer->print(warm);
    const size_t printed = kelp_bench_measured_print(printer, warm);
    parser->destroy(warm);
    printf("%s %zu %zu\n", what.c_str(), text.size(), printed);
    return 0;
  }
  // The warm-up tree goes outside the measured function: callgrind counts every call
  // of it, and one destroy is what the figure means.
  parser->destroy(warm);
  SettleHeap();
  void* tree = kelp_bench_measured_parse(parser, &text);
  kelp_bench_measured_destroy(parser, tree);
  printf("%s %zu\n", what.c_str(), text.size());
  return 0;
}

// Resident anonymous memory and peak resident size of this process, in bytes; -1 when
// /proc does not tell.
struct Resident {
  long long anon = -1;
  long long peak = -1;
};

Resident ReadResident() {
  Resident r;
  FILE* status = fopen("/proc/self/status", "r");
  if (!status) return r;
  char line[256];
  long long kb;
  while (fgets(line, sizeof line, status)) {
    if (sscanf(line, "RssAnon: %lld kB", &kb) == 1) r.anon = kb * 1024;
    if (sscanf(line, "VmHWM: %lld kB", &kb) == 1) r.peak = kb * 1024;
  }
  fclose(status);
  return r;
}

// Lowers the peak resident size to the current one (Linux 4.0 and later); false when
// the kernel does not allow it.
bool ResetPeakResident() {
  FILE* f = fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool ok = fputs("5", f) >= 0;
  return fclose(f) == 0 && ok;
}

// Resident bytes less LazyFree; -1 when /proc does not tell.
long long ResidentNotLazy() {
  FILE* f = fopen("/proc/self/smaps_rollup", "r");
  if (!f) return -1;
  long long rss = -1, lazy = 0, kb;
  char line[256];
  while (fgets(line, sizeof line, f)) {
    if (sscanf(line, "Rss: %lld kB", &kb) == 1) rss = kb * 1024;
    if (sscanf(line, "LazyFree: %lld kB", &kb) == 1) lazy = kb * 1024;
  }
  fclose(f);
  return rss < 0 ? -1 : rss - lazy;
}

int MeasureResident(const bench::Ops& ops, const std::string& library, const char* path) {
  const Parser* parser = FindParser(ops, library);
  if (!parser || !parser->tree) {
    fprintf(stderr, "kelp_bench: no tree-building %s in this build\n", library.c_str());
    return 2;
  }
  std::string text;
  if (!bench::ReadFile(path, &text)) {
    fprintf(stderr, "kelp_bench: cannot read %s\n", path);
    return 2;
  }
  malloc_trim(0);
  const double mb = 1024.0 * 1024.0;
  printf("%s %s, %zu bytes; resident less LazyFree, MiB:\n", library.c_str(), path, text.size());
  printf("  before the build       %10.1f\n", ResidentNotLazy() / mb);
  void* tree = parser->build(text);
  if (!tree) {
    fprintf(stderr, "kelp_bench: %s rejects %s\n", library.c_str(), path);
    return 1;
  }
  printf("  with the tree          %10.1f\n", ResidentNotLazy() / mb);
  parser->destroy(tree);
  SettleHeap();
  printf("  right after destroy    %10.1f\n", ResidentNotLazy() / mb);
  sleep(1);
  printf("  a second later         %10.1f\n", ResidentNotLazy() / mb);
  sleep(9);
  printf("  ten seconds later      %10.1f\n", ResidentNotLazy() / mb);
  if (library == "kelp") {
    bench::KelpRelease();
    printf("  after KelpReleaseMemory %9.1f\n", ResidentNotLazy() / mb);
  }
  // What is left is glibc's: the freed long strings, which it keeps until it trims.
  malloc_trim(0);
  printf("  after malloc_trim      %10.1f\n", ResidentNotLazy() / mb);
  return 0;
}

int MeasurePeak(const bench::Ops& ops, const std::string& library, const char* path) {
  const Parser* parser = FindParser(ops, library);
  if (!parser || !parser->tree) {
    fprintf(stderr, "kelp_bench: no tree-building %s in this build\n", library.c_str());
    return 2;
  }
  Input in;
  if (!bench::LoadPath(path, &in)) return 2;
  std::vector<void*> trees;
  trees.reserve(in.docs.size());
  // What the input and the start-up left free goes back first, so that the build is
  // served by the system, not by blocks an earlier step happened to leave behind.
  malloc_trim(0);
  const bool peakReset = ResetPeakResident();
  const Resident before = ReadResident();
  bench::StartHeapCount();
  const bool ok = BuildAll(*parser, in, &trees);
  const bench::HeapCount heap = bench::StopHeapCount();
  const Resident after = ReadResident();
  DestroyAll(*parser, &trees);
  if (!ok) {
    fprintf(stderr, "kelp_bench: %s rejects %s\n", library.c_str(), path);
    return 1;
  }
  if (before.anon < 0 || after.anon < 0) {
    fprintf(stderr, "kelp_bench: /proc/self/status gives no RssAnon\n");
    return 2;
  }
  // library input bytes anon-growth peak-growth (-1: unknown) malloc-peak (-1: not counted)
  printf("%s %s %zu %lld %lld %lld\n", library.c_str(), in.name.c_str(), in.bytes,
         after.anon - before.anon, peakReset ? after.peak - before.peak : -1LL,
         bench::HeapCountWorks() ? heap.peak : -1LL);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string instr, dump, peak, dump_large, threads_input, resident;
  std::vector<const char*> files;
  size_t scale = 4u << 20;
  size_t gz_max = 8u << 20;
  for (int i = 1; i < argc; ++i) {
    if (strncmp(argv[i], "--scale=", 8) == 0) {
      scale = strtoul(argv[i] + 8, nullptr, 10);
    } else if (strncmp(argv[i], "--gz-max=", 9) == 0) {
      gz_max = strtoul(argv[i] + 9, nullptr, 10);
    } else if (strcmp(argv[i], "--kept-heap") == 0) {
      mallopt(M_TRIM_THRESHOLD, -1);  // the largest threshold there is
      mallopt(M_MMAP_MAX, 0);
    } else if (strncmp(argv[i], "--resident=", 11) == 0) {
      resident = argv[i] + 11;
    } else if (strncmp(argv[i], "--dump-large=", 13) == 0) {
      dump_large = argv[i] + 13;
    } else if (strncmp(argv[i], "--threads-input=", 16) == 0) {
      threads_input = argv[i] + 16;
    } else if (strncmp(argv[i], "--dump=", 7) == 0) {
      dump = argv[i] + 7;
    } else if (strncmp(argv[i], "--instr=", 8) == 0) {
      instr = argv[i] + 8;
    } else if (strncmp(argv[i], "--peak=", 7) == 0) {
      peak = argv[i] + 7;
    } else if (argv[i][0] == '-') {
      fprintf(stderr, "kelp_bench: unknown option %s\n", argv[i]);
      return 2;
    } else {
      files.push_back(argv[i]);
    }
  }
  bench::Ops ops;
  bench::AddKelpOps(&ops);
  bench::AddPeerOps(&ops);
  bench::AddQueryOps(&ops);
  bench::AddReaderOps(&ops);
  bench::AddReaderPeerOps(&ops);
  if (!instr.empty()) {
    if (files.size() != 1) {
      fprintf(stderr, "usage: kelp_bench --instr=LIBRARY FILE\n");
      return 2;
    }
    return CountInstructions(ops, instr, files[0]);
  }
  if (!resident.empty()) {
    if (files.size() != 1) {
      fprintf(stderr, "usage: kelp_bench --resident=LIBRARY FILE\n");
      return 2;
    }
    return MeasureResident(ops, resident, files[0]);
  }
  if (!peak.empty()) {
    if (files.size() != 1) {
      fprintf(stderr, "usage: kelp_bench --peak=LIBRARY PATH\n");
      return 2;
    }
    return MeasurePeak(ops, peak, files[0]);
  }
  if (files.size() > 1) {
    fprintf(stderr, "usage: kelp_bench [FOLDER] [--scale=BYTES] [benchmark flags]\n");
    return 2;
  }

  std::vector<Input> inputs;
  if (!dump.empty()) return bench::WriteInputs(bench::Generate(scale), dump) ? 0 : 1;
  if (!dump_large.empty()) return bench::WriteLarge(dump_large) ? 0 : 1;
  if (files.empty()) {
    inputs = bench::Generate(scale);
  } else if (!bench::LoadFolder(files[0], &inputs)) {
    return 2;
  }
  // Measured whatever the inputs: how one element's attribute count scales, and the
  // cost of small documents.
  inputs.push_back(bench::ManyAttributes(1000000));
  for (Input& small : bench::Small()) inputs.push_back(std::move(small));
  if (threads_input.empty()) {
    threads_input = "gen-records.xml";
    for (const Input& in : inputs)
      if (in.name == "freedesktop.org.xml") threads_input = in.name;
  }
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kelp-bench-XXXXXX";
  std::vector<char> dir(pattern.begin(), pattern.end());
  dir.push_back('\0');
  if (!mkdtemp(dir.data())) {
    perror("kelp_bench: mkdtemp");
    return 2;
  }
  temp_dir = dir.data();

  Register(ops, inputs, gz_max, threads_input);
  bench::RegisterReaderGzip(inputs, 64u << 20);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  rmdir(temp_dir.c_str());
  return 0;
}
