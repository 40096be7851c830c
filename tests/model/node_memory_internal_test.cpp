// The small-object memory behind nodes and attributes: blocks are sound, trees may be
// freed on any thread, and memory goes back when trees and threads are done with it.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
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

// Resident memory the system cannot take back without asking: resident pages less those
// marked free but not yet reclaimed. -1 when /proc does not tell.
long long ResidentBytes() {
  FILE* f = std::fopen("/proc/self/smaps_rollup", "r");
  if (!f) return -1;
  long long rss = -1, lazy = 0, kb;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "Rss: %lld kB", &kb) == 1) rss = kb * 1024;
    if (std::sscanf(line, "LazyFree: %lld kB", &kb) == 1) lazy = kb * 1024;
  }
  std::fclose(f);
  return rss < 0 ? -1 : rss - lazy;
}

// Past the cache, empty slabs go back to the system in batches but stay mapped, so the
// next large tree reuses them without faulting their pages in; KelpReleaseMemory drops
// everything cached at once. What is kept stays usable, and memory taken again is whole.
TEST(NodeMemory, SlabsPastTheCacheGoBackToTheSystemAndAreReusedInPlace) {
  if (!nm::PoolInUse()) GTEST_SKIP() << "blocks come from the global heap in this build";
  constexpr std::size_t kBlock = 512;
  constexpr std::size_t kBytes = std::size_t{192} << 20;  // three times the cache
  constexpr std::size_t kBlocks = kBytes / kBlock;
  constexpr long long kKept = (64 + 64 + 8) << 20;  // the cache, one batch, slack
  std::vector<void*> blocks(kBlocks);
  KelpReleaseMemory();  // what earlier tests left cached
  const long long base = ResidentBytes();
  std::set<const void*> firstSlabs;
  for (int round = 0; round < 3; ++round) {
    std::size_t elsewhere = 0;
    for (std::size_t i = 0; i < kBlocks; ++i) {
      blocks[i] = nm::Allocate(kBlock);
      ASSERT_NE(blocks[i], nullptr);
      std::memset(blocks[i], round + 1, kBlock);
      if (round == 0)
        firstSlabs.insert(nm::SlabOf(blocks[i]));
      else
        elsewhere += firstSlabs.count(nm::SlabOf(blocks[i])) == 0;
    }
    // Later rounds reuse the slabs of the first, whether their pages stayed resident,
    // were reclaimed by the system or were dropped by KelpReleaseMemory.
    EXPECT_EQ(elsewhere, 0u) << "round " << round;
    for (std::size_t i = 0; i < kBlocks; i += 997)
      ASSERT_EQ(static_cast<unsigned char*>(blocks[i])[kBlock - 1], round + 1);
    if (base >= 0) {
      EXPECT_GE(ResidentBytes(), base + static_cast<long long>(kBytes) * 9 / 10);
    }
    for (void* p : blocks) nm::Free(p);
    nm::Usage u = nm::CurrentUsage();
    EXPECT_LE(u.cachedBytes, std::size_t{128} << 20);
    EXPECT_LE(u.slabBytes, std::size_t{4} << 20);
    EXPECT_GE(u.cachedBytes + u.releasedBytes, kBytes - (std::size_t{4} << 20));
    if (base >= 0) {
      EXPECT_LE(ResidentBytes(), base + kKept) << "round " << round;
    }
    if (round == 1) {
      // Everything cached goes now.
      KelpReleaseMemory();
      EXPECT_EQ(nm::CurrentUsage().cachedBytes, 0u);
      if (base >= 0) {
        EXPECT_LE(ResidentBytes(), base + (8 << 20));
      }
    }
  }
}

// Releasing the cached memory leaves every live tree whole, and allocation goes on.
TEST(NodeMemory, ReleasingMemoryKeepsLiveTreesWhole) {
  const std::string text = Sample(30000);
  KelpDocument* kept = Parsed(text);
  for (int i = 0; i < 3; ++i) {
    delete Parsed(text);
    KelpReleaseMemory();
  }
  std::string printed, again;
  printed << *kept;
  delete kept;
  KelpReleaseMemory();
  KelpDocument* fresh = Parsed(text);
  again << *fresh;
  EXPECT_EQ(printed, again);
  EXPECT_EQ(printed.size() > text.size() / 2, true);
  delete fresh;
}

}  // namespace
