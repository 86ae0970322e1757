// The fire's processor side: the coarse grid and its block, the mean of a glow read-back, and the queue of
// read-backs that are never waited for.
#include "places/common/CampingFire.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "places/common/PendingReadBacks.h"
#include "render/FramePasses.h"

namespace lum {
namespace {

// Wraps floats as the raw bytes of a read-back, with its ready flag set as asked, so meanGlow and
// the queue can be tested without a device.
std::shared_ptr<BytesBack> floatsBack(const std::vector<float>& values, bool ready) {
  auto back = std::make_shared<BytesBack>();
  back->ready = ready ? 1 : 0;
  back->bytes.resize(values.size() * sizeof(float));
  std::memcpy(back->bytes.data(), values.data(), back->bytes.size());
  return back;
}

TEST(CampingFire, TheCoarseGridHalvesEachSideRoundingUp) {
  struct Case {
    std::uint32_t fine, coarse;
  };
  // The cases fit (n + 1) / 2: 75 gives 38, 136 gives 68, 1 gives 1 and 2 gives 1.
  for (const Case c : {Case{75, 38}, Case{80, 40}, Case{136, 68}, Case{76, 38}, Case{1, 1}, Case{2, 1}}) {
    EXPECT_EQ(CampingFire::coarseCells(c.fine), c.coarse) << c.fine;
  }
}

TEST(CampingFire, TheCoarseBlockIsTheFineOneOnCellsTwiceAsWideRelaxedFully) {
  CampingFireBlock fine;
  fine.cellsX = 75;
  fine.cellsY = 136;
  fine.cellsZ = 48;
  fine.steps = 9;
  fine.stepSeconds = 0.05f;
  fine.cellSize = 0.01f;
  fine.fireTime = 3.5f;
  fine.intensity = 20.9f;
  fine.placeValue = 0.5f;
  // The coarse block halves each cell count rounded up (75, 136 and 48 give 38, 68 and 24) and
  // doubles the cell size from 0.01 to 0.02. It sets relax to 1, while the fine block, never given
  // a relax, holds 0.8.
  const CampingFireBlock coarse = CampingFire::coarseBlockOf(fine);
  EXPECT_EQ(coarse.cellsX, 38u);
  EXPECT_EQ(coarse.cellsY, 68u);
  EXPECT_EQ(coarse.cellsZ, 24u);
  EXPECT_EQ(coarse.cellSize, 0.02f);
  EXPECT_EQ(coarse.relax, 1.0f);
  EXPECT_EQ(fine.relax, 0.8f);
  // Copying the five changed fields back and comparing every byte shows that steps, stepSeconds,
  // fireTime, intensity and placeValue pass through as they were.
  CampingFireBlock restored = coarse;
  restored.cellsX = fine.cellsX;
  restored.cellsY = fine.cellsY;
  restored.cellsZ = fine.cellsZ;
  restored.cellSize = fine.cellSize;
  restored.relax = fine.relax;
  EXPECT_EQ(std::memcmp(&restored, &fine, sizeof fine), 0) << "everything else is copied";
}

TEST(CampingFire, TheGlowIsTheMeanOfTheFloatsReadBack) {
  // 13600 floats of 0.002, and four floats summing to 0.008, both average 0.002. An empty
  // read-back gives -1.
  EXPECT_FLOAT_EQ(CampingFire::meanGlow(floatsBack(std::vector<float>(13600, 0.002f), true)->bytes), 0.002f);
  EXPECT_FLOAT_EQ(CampingFire::meanGlow(floatsBack({0.001f, 0.003f, 0.0f, 0.004f}, true)->bytes), 0.002f);
  EXPECT_EQ(CampingFire::meanGlow({}), -1.0f);
}

TEST(PendingReadBacks, TheNewestFinishedIsTakenWithEveryOlderOne) {
  PendingReadBacks queue;
  EXPECT_EQ(queue.takeNewestFinished(), nullptr);
  const auto first = floatsBack({1}, true), second = floatsBack({2}, true), third = floatsBack({3}, false);
  queue.add(first);
  queue.add(second);
  queue.add(third);
  // First and second are finished and third is not, so second is taken and first, being older, is
  // dropped with it, leaving only third.
  EXPECT_EQ(queue.takeNewestFinished(), second);
  EXPECT_EQ(queue.waiting(), 1u) << "the unfinished newest stays";
  EXPECT_EQ(queue.takeNewestFinished(), nullptr);
  third->ready = 1;
  EXPECT_EQ(queue.takeNewestFinished(), third);
  EXPECT_EQ(queue.waiting(), 0u);
}

TEST(PendingReadBacks, ANinthPushesTheOldestOut) {
  PendingReadBacks queue;
  std::vector<std::shared_ptr<BytesBack>> backs;
  for (int i = 0; i < 9; ++i) {
    backs.push_back(floatsBack({float(i)}, false));
    queue.add(backs.back());
  }
  EXPECT_EQ(queue.waiting(), 8u);
  backs[0]->ready = 1;
  // The ninth add dropped backs[0], so marking it finished finds nothing, and backs[1] is now the
  // oldest of the eight.
  EXPECT_EQ(queue.takeNewestFinished(), nullptr) << "the first is no longer queued";
  backs[1]->ready = 1;
  // Taking backs[1] leaves the seven newer, unfinished ones waiting.
  EXPECT_EQ(queue.takeNewestFinished(), backs[1]);
  EXPECT_EQ(queue.waiting(), 7u);
  queue.add(nullptr);
  EXPECT_EQ(queue.waiting(), 7u) << "a refused read-back is not queued";
}

}  // namespace
}  // namespace lum
