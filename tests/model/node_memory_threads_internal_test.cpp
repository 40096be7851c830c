// The node memory across threads: trees freed on any thread, threads that end, the
// slabs each thread keeps for itself, and giving memory back while other threads live.
// These are the tests the ThreadSanitizer build runs.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "model/node_memory.h"

namespace {

namespace nm = kelp::node_memory;

std::size_t HeldBytes() {
  nm::Usage u = nm::CurrentUsage();
  return u.slabBytes + u.largeBytes;
}

// A document of `elements` elements with two attributes and a text each.
std::string Sample(int elements) {
  std::string text = "<root>";
  for (int i = 0; i < elements; ++i)
    text +=
        "<item id=\"" + std::to_string(i) + "\" kind=\"k\">text " + std::to_string(i) + "</item>";
  return text + "</root>";
}

KelpDocument* Parsed(const std::string& text) {
  KelpDocument* doc = new KelpDocument();
  EXPECT_TRUE(doc->Parse(text.c_str()) != nullptr || !doc->Error());
  return doc;
}

// The slabs the elements of a tree lie in.
std::set<const void*> SlabsOf(const KelpDocument* doc) {
  std::set<const void*> slabs;
  for (const KelpNode* e = doc->RootElement()->FirstChild(); e; e = e->NextSibling())
    slabs.insert(nm::SlabOf(const_cast<KelpNode*>(e)));
  return slabs;
}

TEST(NodeMemoryThreads, TreesFreedOnAnotherThreadDoNotMakeMemoryGrow) {
  if (!nm::PoolInUse()) GTEST_SKIP() << "blocks come from the global heap in this build";
  const std::string text = Sample(20000);
  std::size_t base = HeldBytes();
  std::size_t afterFirst = 0;
  for (int round = 0; round < 40; ++round) {
    KelpDocument* doc = Parsed(text);
    std::thread([doc] { delete doc; }).join();
    if (round == 0) afterFirst = HeldBytes();
  }
  // The parsing thread reuses what the other thread gave back: at most one tree's worth
  // more than after the first round.
  EXPECT_LE(HeldBytes(), afterFirst + (afterFirst - base) + (1u << 20));
}

TEST(NodeMemoryThreads, ATreeOutlivingItsThreadIsGivenBackWhenDestroyed) {
  if (!nm::PoolInUse()) GTEST_SKIP() << "blocks come from the global heap in this build";
  const std::string text = Sample(20000);
  std::size_t base = HeldBytes();
  KelpDocument* doc = nullptr;
  std::thread([&] { doc = Parsed(text); }).join();
  EXPECT_GT(HeldBytes(), base + (1u << 20));
  delete doc;
  EXPECT_LE(HeldBytes(), base + (1u << 16));
}

TEST(NodeMemoryThreads, AThreadThatEndsGivesBackItsEmptySlabs) {
  if (!nm::PoolInUse()) GTEST_SKIP() << "blocks come from the global heap in this build";
  KelpReleaseMemory();  // what this thread kept from earlier tests
  const std::string text = Sample(20000);
  std::size_t base = HeldBytes();
  std::thread([&] {
    for (int i = 0; i < 3; ++i) delete Parsed(text);
  }).join();
  EXPECT_LE(HeldBytes(), base + (1u << 16));
  EXPECT_LE(nm::CurrentUsage().cachedBytes, std::size_t{4} << 20);
}

// A thread that builds tree after tree gets back the slabs it gave up, not those of
// the other threads doing the same at the same time.
TEST(NodeMemoryThreads, EachThreadReusesItsOwnSlabs) {
  if (!nm::PoolInUse()) GTEST_SKIP() << "blocks come from the global heap in this build";
  constexpr int kThreads = 4;
  const std::string text = Sample(20000);
  std::vector<std::set<const void*>> mine(kThreads), later(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 6; ++round) {
        KelpDocument* doc = Parsed(text);
        std::set<const void*> slabs = SlabsOf(doc);
        if (round == 0) mine[t] = slabs;
        if (round > 0) later[t].insert(slabs.begin(), slabs.end());
        delete doc;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) {
    std::size_t own = 0;
    for (const void* slab : later[t]) own += mine[t].count(slab);
    EXPECT_GE(own * 10, later[t].size() * 9) << "thread " << t;
  }
}

// KelpReleaseMemory empties the stashes of threads that are alive and idle; they go on
// allocating afterwards, and what all threads keep stays within the bound.
TEST(NodeMemoryThreads, ReleasingMemoryReachesOtherThreads) {
  if (!nm::PoolInUse()) GTEST_SKIP() << "blocks come from the global heap in this build";
  constexpr int kThreads = 3;
  const std::string text = Sample(20000);
  std::mutex m;
  std::condition_variable changed;
  int idle = 0;
  bool released = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2; ++i) delete Parsed(text);
      std::unique_lock<std::mutex> hold(m);
      ++idle;
      changed.notify_all();
      changed.wait(hold, [&] { return released; });
      hold.unlock();
      KelpDocument* doc = Parsed(text);
      EXPECT_EQ(doc->RootElement()->LastChild()->ToElement()->Attribute("id"),
                std::to_string(19999));
      delete doc;
    });
  }
  {
    std::unique_lock<std::mutex> hold(m);
    changed.wait(hold, [&] { return idle == kThreads; });
    EXPECT_GT(nm::CurrentUsage().cachedBytes, std::size_t{1} << 20);
    EXPECT_LE(nm::CurrentUsage().cachedBytes, std::size_t{128} << 20);
    KelpReleaseMemory();
    EXPECT_EQ(nm::CurrentUsage().cachedBytes, 0u);
    released = true;
    changed.notify_all();
  }
  for (std::thread& t : threads) t.join();
}

// Threads that allocate, hand blocks to each other and free them, while others end and
// their heaps are adopted: every block stays whole and all memory comes back.
TEST(NodeMemoryThreads, ThreadsSharingBlocksKeepThemWholeAndGiveThemBack) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 6;
  constexpr int kBlocks = 5000;
  std::size_t base = HeldBytes();
  std::vector<std::vector<unsigned char*>> handed(kThreads);
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::thread> threads;
    std::vector<std::vector<unsigned char*>> made(kThreads);
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        // Free what the previous round's neighbour made, checking its contents.
        for (unsigned char* p : handed[(t + 1) % kThreads]) {
          std::size_t size = p[0] * 16u + 1;
          for (std::size_t i = 1; i < size; ++i) ASSERT_EQ(p[i], p[0]);
          nm::Free(p);
        }
        for (int i = 0; i < kBlocks; ++i) {
          unsigned char tag = static_cast<unsigned char>((i * 7 + t + round) % 32);
          std::size_t size = tag * 16u + 1;
          unsigned char* p = static_cast<unsigned char*>(nm::Allocate(size));
          ASSERT_NE(p, nullptr);
          std::memset(p, tag, size);
          made[t].push_back(p);
        }
      });
    }
    for (std::thread& t : threads) t.join();
    handed = made;
  }
  for (auto& list : handed)
    for (unsigned char* p : list) nm::Free(p);
  if (nm::PoolInUse()) {
    EXPECT_LE(HeldBytes(), base + (1u << 16));
  }
}

}  // namespace
