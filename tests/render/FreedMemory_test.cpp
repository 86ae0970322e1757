// The heaps' freed pages handed back to the system after a compile on a device that draws with the processor:
// only once the process has grown by a compile's scratch since the last time, and for real when it has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/vulkan/FreedMemory.h"

namespace lum::vulkan::detail {
namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

// Under AddressSanitizer the program's blocks come from the sanitizer's own allocator, not from the heaps the
// hand-back trims.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
constexpr bool kOwnAllocator = __has_feature(address_sanitizer);
#else
constexpr bool kOwnAllocator = false;
#endif

TEST(FreedMemory, HandsBackOnlyOnceTheProcessHasGrownByACompilesScratch) {
  struct Case {
    const char* what;
    std::size_t resident;
    std::size_t afterLast;
    bool worth;
  };
  // Written out, not in terms of the rule's own constant, so that a changed threshold fails here.
  const Case cases[] = {
      {"nothing grown", 600 * MiB, 600 * MiB, false},
      {"grown by 63 MiB", 663 * MiB, 600 * MiB, false},
      {"a byte short of 64 MiB grown", 664 * MiB - 1, 600 * MiB, false},
      {"grown by 64 MiB", 664 * MiB, 600 * MiB, true},
      {"a large shader's scratch kept", 900 * MiB, 600 * MiB, true},
      {"shrunk since", 500 * MiB, 600 * MiB, false},
      {"64 MiB, never handed back yet", 64 * MiB, 0, true},
      {"63 MiB, never handed back yet", 63 * MiB, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(worthHandingBack(c.resident, c.afterLast), c.worth)
        << c.what << ": " << c.resident << " bytes resident, " << c.afterLast << " after the last hand-back";
  }
}

std::size_t residentMiB() { return residentBytes() / MiB; }

// Scratch freed in blocks below the size the heaps map on their own, every other block of it kept, so that
// the freed ones can neither merge nor leave with the heap's top: they stay inside the heap until handed back.
struct HeldScratch {
  explicit HeldScratch(std::size_t freedMiB) {
    constexpr std::size_t block = 64 * 1024;
    std::vector<char*> freed;
    for (std::size_t i = 0; i < freedMiB * MiB / block; ++i) {
      for (std::vector<char*>* into : {&freed, &kept}) {
        into->push_back(static_cast<char*>(std::malloc(block)));
        std::memset(into->back(), 1, block);
      }
    }
    for (char* b : freed) std::free(b);
  }
  ~HeldScratch() {
    for (char* b : kept) std::free(b);
  }
  std::vector<char*> kept;
};

TEST(FreedMemory, AProcessorDeviceHandsAGrownHeapBackAndAGraphicsCardsDoesNot) {
  if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator keeps its own heaps";
  const HeldScratch scratch(2 * kGrowthWorthHandingBack / MiB);
  const std::size_t held = residentMiB();
  handBackFreedMemory(false);
  EXPECT_GT(residentMiB() + kGrowthWorthHandingBack / MiB, held) << "a graphics card's driver compiles elsewhere";
  handBackFreedMemory(true);
  EXPECT_LT(residentMiB() + kGrowthWorthHandingBack / MiB, held) << "the freed scratch stayed resident";
}

// After a step that freed a great deal together, everything free goes back, however little the process grew,
// and the growth is counted from there: the same scratch left again is not handed back by the growth rule.
TEST(FreedMemory, EverythingFreeIsHandedBackAtOnceAndTheGrowthCountedFromWhatIsLeft) {
  if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator keeps its own heaps";
  const std::size_t freedMiB = kGrowthWorthHandingBack / MiB / 3;
  handBackAllFreedMemory(true);
  const HeldScratch first(freedMiB);
  const std::size_t held = residentMiB();
  handBackFreedMemory(true);
  EXPECT_GT(residentMiB() + freedMiB / 2, held) << "grown by less than a compile's scratch, the heaps kept it";
  handBackAllFreedMemory(false);
  EXPECT_GT(residentMiB() + freedMiB / 2, held) << "a graphics card's driver compiles elsewhere";
  handBackAllFreedMemory(true);
  EXPECT_LT(residentMiB() + freedMiB / 2, held) << "the freed scratch stayed resident";
  const HeldScratch second(freedMiB);
  const std::size_t heldAgain = residentMiB();
  handBackFreedMemory(true);
  EXPECT_GT(residentMiB() + freedMiB / 2, heldAgain) << "the growth was not counted from the last hand-back";
}

}  // namespace
}  // namespace lum::vulkan::detail
