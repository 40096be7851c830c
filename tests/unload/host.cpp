// Loads a plugin that uses the library a thousand times and unloads it again, with
// threads alive throughout: some live through every cycle, one per cycle parses and ends
// only after the unload, and trees cross threads. Nothing the library made for a thread
// may outlive the unload (a thread-exit hook into unloaded code crashes the thread that
// ends later), and nothing may pile up: the thread-specific keys a process has are few,
// and neither keys nor mapped memory may grow with the cycles.
//
// With KELP_UNLOAD_MUST_UNLOAD the library must really leave the process at every
// unload (a build whose library is not kept loaded, such as clang's); otherwise that is
// only reported.
#include <dlfcn.h>
#include <pthread.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kCycles = 1000;
constexpr int kWorkers = 3;

using Count = int (*)(const char*);
using Build = void* (*)(const char*);
using Destroy = void (*)(void*);

[[noreturn]] void Fail(const char* what, int cycle) {
  std::fprintf(stderr, "unload test: %s (cycle %d)\n", what, cycle);
  std::exit(1);
}

// The lowest free thread-specific key: it rises when keys leak.
unsigned long KeyProbe() {
  pthread_key_t key;
  if (pthread_key_create(&key, nullptr) != 0) return ~0ul;
  pthread_key_delete(key);
  return static_cast<unsigned long>(key);
}

// The process's mapped address space in kB.
long MappedKb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmSize: %ld kB", &kb) == 1) break;
  std::fclose(f);
  return kb;
}

// Threads that live through every cycle and run what they are given, one job each time.
class Workers {
 public:
  Workers() {
    for (int i = 0; i < kWorkers; ++i) threads_.emplace_back([this] { Run(); });
  }
  ~Workers() {
    {
      std::lock_guard<std::mutex> hold(m_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  // Every worker runs `job` once; returns when all have.
  void RunOnAll(std::function<void(int)> job) {
    std::unique_lock<std::mutex> hold(m_);
    job_ = std::move(job);
    done_ = 0;
    ++round_;
    changed_.notify_all();
    changed_.wait(hold, [this] { return done_ == kWorkers; });
  }

 private:
  void Run() {
    long seen = 0;
    int index;
    {
      std::lock_guard<std::mutex> hold(m_);
      index = next_++;
    }
    for (;;) {
      std::function<void(int)> job;
      {
        std::unique_lock<std::mutex> hold(m_);
        changed_.wait(hold, [&] { return stop_ || round_ != seen; });
        if (stop_) return;
        seen = round_;
        job = job_;
      }
      job(index);
      std::lock_guard<std::mutex> hold(m_);
      if (++done_ == kWorkers) changed_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable changed_;
  std::function<void(int)> job_;
  long round_ = 0;
  int done_ = 0;
  int next_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

std::string Sample(int elements) {
  std::string text = "<root>";
  for (int i = 0; i < elements; ++i) text += "<e a=\"" + std::to_string(i) + "\">text</e>";
  return text + "</root>";
}

}  // namespace

int main() {
  const std::string text = Sample(3000);
  Workers workers;
  unsigned long keysAtStart = 0;
  long mappedAtStart = 0;
  int unloaded = 0;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    void* plugin = dlopen(KELP_UNLOAD_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (!plugin) Fail(dlerror(), cycle);
    Count count = reinterpret_cast<Count>(dlsym(plugin, "plugin_count_elements"));
    Build build = reinterpret_cast<Build>(dlsym(plugin, "plugin_build"));
    Destroy destroy = reinterpret_cast<Destroy>(dlsym(plugin, "plugin_destroy"));
    if (!count || !build || !destroy) Fail("the plugin lacks a function", cycle);

    if (count(text.c_str()) != 3000) Fail("a parse on the main thread went wrong", cycle);
    // Each worker parses, and frees a tree another worker built.
    void* trees[kWorkers];
    workers.RunOnAll([&](int i) { trees[i] = build(text.c_str()); });
    workers.RunOnAll([&](int i) {
      destroy(trees[(i + 1) % kWorkers]);
      if (count(text.c_str()) != 3000) Fail("a parse on a worker went wrong", cycle);
    });

    // A thread that used the library and ends only after the unload.
    std::mutex m;
    std::condition_variable changed;
    bool parsed = false, closed = false;
    std::thread late([&] {
      const bool ok = count(text.c_str()) == 3000;
      std::unique_lock<std::mutex> hold(m);
      parsed = true;
      changed.notify_all();
      changed.wait(hold, [&] { return closed; });
      if (!ok) Fail("a parse on the late thread went wrong", cycle);
    });
    {
      std::unique_lock<std::mutex> hold(m);
      changed.wait(hold, [&] { return parsed; });
    }
    if (dlclose(plugin) != 0) Fail(dlerror(), cycle);
    if (void* still = dlopen("libkelp.so." KELP_UNLOAD_SOVERSION, RTLD_NOW | RTLD_NOLOAD)) {
      dlclose(still);
      if (KELP_UNLOAD_MUST_UNLOAD) Fail("the library stayed loaded after the unload", cycle);
    } else {
      ++unloaded;
    }
    {
      std::lock_guard<std::mutex> hold(m);
      closed = true;
    }
    changed.notify_all();
    late.join();

    if (cycle == 9) {
      keysAtStart = KeyProbe();
      mappedAtStart = MappedKb();
    }
  }
  const unsigned long keys = KeyProbe();
  const long mapped = MappedKb();
  std::printf(
      "unload test: %d cycles, library unloaded in %d; lowest free key %lu -> %lu; "
      "mapped %ld kB -> %ld kB\n",
      kCycles, unloaded, keysAtStart, keys, mappedAtStart, mapped);
  if (keys > keysAtStart) Fail("thread-specific keys grew with the cycles", kCycles);
  if (mapped > mappedAtStart + 16 * 1024) Fail("mapped memory grew with the cycles", kCycles);
  return 0;
}
