// A steady frame of the papyrus marsh asks the heap for nothing: the marsh's step and the whole painting's
// composition reuse what the first frame set up.
#include <gtest/gtest.h>

#include "painting/PapyrusScene.h"
#include "testing/CountingNew.h"

namespace lum::testing {
namespace {

TEST(PapyrusFrame, ASteadyFrameAllocatesNothing) {
  PapyrusCanvas canvas;
  PapyrusMarsh marsh = freshMarsh();
  const auto frame = [&](bool rise) {
    stepMarsh(marsh, 0.7, 0.5, 0.4, 1.0 / 60, true, 120, rise);
    composeScene(canvas, marsh, 1280, 720);
  };
  frame(true);  // the flock flies too
  const std::size_t painted = canvas.vertices.size();
  CountingNew counting;
  frame(false);
  EXPECT_EQ(counting.count(), 0u);
  EXPECT_GT(canvas.vertices.size(), painted / 2);
}

}  // namespace
}  // namespace lum::testing
