// The 1906 arrival's pictures on lavapipe: made at the drawing size with the quarter picture and the pixel
// list's room, kept while the size stays, made again (and the harbour marked undrawn) when it changes.
#include <gtest/gtest.h>

#include "places/vol5/ArrivalPictures.h"
#include "render/ComputeFixture.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum::testing {
namespace {

using ArrivalPicturesGpuTest = ComputeDeviceTest;

TEST_F(ArrivalPicturesGpuTest, PicturesFollowTheDrawingSize) {
  ArrivalPictures pictures;
  ASSERT_TRUE(pictures.makeCrowd(device(), 5, 3, 0, "test")) << said();
  EXPECT_EQ(pictures.quarterLight->description().width, 3u);
  EXPECT_EQ(pictures.quarterLight->description().height, 2u);
  EXPECT_EQ(pictures.pixelListCapacity, 3u);
  EXPECT_EQ(pictures.pixelList->length(), (3u + 4u) * 4u);
  EXPECT_EQ(pictures.light->description().format, PixelFormat::R8Uint);
  const RenderTarget* first = pictures.seen.get();
  ASSERT_TRUE(pictures.makeCrowd(device(), 5, 3, 8, "test"));
  EXPECT_EQ(pictures.seen.get(), first) << "an unchanged size keeps its pictures";
  ASSERT_TRUE(pictures.makeCrowd(device(), 64, 36, 8, "test"));
  EXPECT_NE(pictures.seen.get(), first);
  EXPECT_EQ(pictures.pixelListCapacity, 64u * 36u) << "the whole-list part lists every pixel";

  ASSERT_TRUE(pictures.makeHarbour(device(), 64, 36, 5, "test"));
  EXPECT_EQ(pictures.harbour->description().width, 74u);
  EXPECT_EQ(pictures.harbour->description().height, 46u);
  pictures.harbourDrawn = true;
  ASSERT_TRUE(pictures.makeHarbour(device(), 64, 36, 5, "test"));
  EXPECT_TRUE(pictures.harbourDrawn);
  ASSERT_TRUE(pictures.makeHarbour(device(), 64, 36, 6, "test"));
  EXPECT_FALSE(pictures.harbourDrawn) << "a new margin draws the harbour again";
}

}  // namespace
}  // namespace lum::testing
