/*
 * Checks grabScreen on a display. An unreachable display or window gives no pixels and a reason.
 * Window 0 gives the whole screen at four bytes per pixel with alpha 255. The rectangle form gives
 * nothing unless the rectangle lies on the screen. Tests needing a real display skip when DISPLAY
 * is unset.
 */
#include "os/ScreenGrab.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(ScreenGrab, AMissingDisplayGivesNothingAndSaysWhy) {
  std::string why;
  const lum::os::ScreenGrab grab = lum::os::grabScreen(":4711", 0, why);
  EXPECT_TRUE(grab.pixels.empty());
  EXPECT_NE(why.find(":4711"), std::string::npos) << why;
}

TEST(ScreenGrab, TheWholeScreenComesAsOpaqueRgbaRows) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display to grab";
  std::string why;
  const lum::os::ScreenGrab grab = lum::os::grabScreen("", 0, why);
  ASSERT_FALSE(grab.pixels.empty()) << why;
  ASSERT_EQ(grab.pixels.size(), std::size_t{grab.width} * grab.height * 4);
  for (std::size_t alpha = 3; alpha < grab.pixels.size(); alpha += 4) {
    ASSERT_EQ(grab.pixels[alpha], std::byte{255}) << "at byte " << alpha;
  }
}

TEST(ScreenGrab, AnUnknownWindowGivesNothing) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display to grab";
  std::string why;
  const lum::os::ScreenGrab grab = lum::os::grabScreen("", 0x7fffffff, why);
  EXPECT_TRUE(grab.pixels.empty());
  EXPECT_FALSE(why.empty());
}

TEST(ScreenGrab, ARectangleOffTheScreenGivesNothing) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display to grab";
  // ScreenRect reads as left, top, right, bottom. A negative left, a right far past the screen or
  // a zero width each give nothing, while 4 by 3 gives 12 values, one per pixel.
  EXPECT_TRUE(lum::os::grabScreen(lum::os::ScreenRect{-1, 0, 10, 10}).empty());
  EXPECT_TRUE(lum::os::grabScreen(lum::os::ScreenRect{0, 0, 100000, 10}).empty());
  EXPECT_TRUE(lum::os::grabScreen(lum::os::ScreenRect{5, 5, 5, 9}).empty());
  EXPECT_EQ(lum::os::grabScreen(lum::os::ScreenRect{0, 0, 4, 3}).size(), 12u);
}

}  // namespace
