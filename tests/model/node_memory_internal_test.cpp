// The small-object memory behind nodes and attributes: blocks are sound, trees may be
// freed on any thread, and memory goes back when trees and threads are done with it.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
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

TEST(NodeMemory, BlocksOfEverySizeAreAlignedDistinctAndWritable) {
  std::vector<void*> blocks;
  for (std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{17},
        std::size_t{104}, std::size_t{216}, std::size_t{511}, std::size_t{512}, std::size_t{513},
        std::size_t{4096}, std::size_t{200000}}) {
    for (int i = 0; i < 300; ++i) {
      void* p = nm::Allocate(size);
      ASSERT_NE(p, nullptr) << size;
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << size;
      std::memset(p, 0xA5, size);
      blocks.push_back(p);
    }
  }
  std::vector<void*> sorted = blocks;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  for (void* p : blocks) nm::Free(p);
  nm::Free(nullptr);
}

TEST(NodeMemory, EveryFormOfNewAndDeleteWorksOnNodes) {
  KelpElement* plain = new KelpElement("a");
  KelpElement* nothrow = new (std::nothrow) KelpElement("b");
  ASSERT_NE(nothrow, nullptr);
  alignas(KelpText) unsigned char storage[sizeof(KelpText)];
  KelpText* placed = new (storage) KelpText("c");
  KelpComment* many = new KelpComment[3];
  KelpComment* manyNothrow = new (std::nothrow) KelpComment[2];
  ASSERT_NE(manyNothrow, nullptr);
  plain->LinkEndChild(nothrow);
  EXPECT_STREQ(plain->FirstChild()->Value(), "b");
  EXPECT_STREQ(placed->Value(), "c");
  placed->~KelpText();
  delete[] many;
  delete[] manyNothrow;
  delete plain;
}

TEST(NodeMemory, TreesFreedOnAnotherThreadDoNotMakeMemoryGrow) {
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

TEST(NodeMemory, ATreeOutlivingItsThreadIsGivenBackWhenDestroyed) {
  if (!nm::PoolInUse()) GTEST_SKIP() << "blocks come from the global heap in this build";
  const std::string text = Sample(20000);
  std::size_t base = HeldBytes();
  KelpDocument* doc = nullptr;
  std::thread([&] { doc = Parsed(text); }).join();
  EXPECT_GT(HeldBytes(), base + (1u << 20));
  delete doc;
  EXPECT_LE(HeldBytes(), base + (1u << 16));
}

TEST(NodeMemory, AThreadThatEndsGivesBackItsEmptySlabs) {
  if (!nm::PoolInUse()) GTEST_SKIP() << "blocks come from the global heap in this build";
  const std::string text = Sample(20000);
  std::size_t base = HeldBytes();
  std::thread([&] {
    for (int i = 0; i < 3; ++i) delete Parsed(text);
  }).join();
  EXPECT_LE(HeldBytes(), base + (1u << 16));
  EXPECT_LE(nm::CurrentUsage().cachedBytes, std::size_t{4} << 20);
}

TEST(NodeMemory, FreedTreesReturnTheirSlabs) {
  if (!nm::PoolInUse()) GTEST_SKIP() << "blocks come from the global heap in this build";
  std::size_t base = HeldBytes();
  KelpDocument* doc = Parsed(Sample(50000));
  EXPECT_GT(HeldBytes(), base + (4u << 20));
  delete doc;
  // A live thread keeps one empty slab per size class it used.
  EXPECT_LE(HeldBytes(), base + (2u << 20));
}

// An element's attributes are freed in one walk of their list, children too, whether the
// element dies or is assigned over; names and values both empty must not end the walk.
TEST(NodeMemory, ElementsGiveBackEveryAttribute) {
  if (!nm::PoolInUse()) GTEST_SKIP() << "blocks come from the global heap in this build";
  constexpr int kCount = 4000;
  std::size_t base = HeldBytes();
  KelpElement* element = new KelpElement("e");
  KelpElement small("s");
  for (int i = 0; i < kCount; ++i) {
    element->SetAttribute(i == kCount / 2 ? "" : "a" + std::to_string(i), "");
    element->LinkEndChild(new KelpText("t"));
  }
  EXPECT_GT(HeldBytes(), base + (3u << 18));
  *element = small;
  EXPECT_LE(HeldBytes(), base + (1u << 18));
  for (int i = 0; i < kCount; ++i) element->SetAttribute("b" + std::to_string(i), "v");
  element->SetAttribute("", "");
  for (int i = 0; i < kCount; ++i) element->SetAttribute("c" + std::to_string(i), "v");
  delete element;
  EXPECT_LE(HeldBytes(), base + (1u << 18));
}

// Past the cache, empty slabs go back to the system (in batches); what is kept stays
// usable, and memory taken again after that is whole.
TEST(NodeMemory, SlabsPastTheCacheGoBackToTheSystem) {
  if (!nm::PoolInUse()) GTEST_SKIP() << "blocks come from the global heap in this build";
  constexpr std::size_t kBlock = 512;
  constexpr std::size_t kBlocks = (std::size_t{96} << 20) / kBlock;  // past the 64 MiB cache
  std::vector<void*> blocks(kBlocks);
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < kBlocks; ++i) {
      blocks[i] = nm::Allocate(kBlock);
      ASSERT_NE(blocks[i], nullptr);
      std::memset(blocks[i], round + 1, kBlock);
    }
    for (std::size_t i = 0; i < kBlocks; i += 997)
      ASSERT_EQ(static_cast<unsigned char*>(blocks[i])[kBlock - 1], round + 1);
    for (void* p : blocks) nm::Free(p);
    nm::Usage u = nm::CurrentUsage();
    EXPECT_LE(u.cachedBytes, std::size_t{72} << 20);  // the cache and one batch at most
    EXPECT_LE(u.slabBytes, std::size_t{4} << 20);
  }
}

// Threads that allocate, hand blocks to each other and free them, while others end and
// their heaps are adopted: every block stays whole and all memory comes back.
TEST(NodeMemory, ThreadsSharingBlocksKeepThemWholeAndGiveThemBack) {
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
