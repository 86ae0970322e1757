// The overlays painted for real: GTK windows on the X display the tests run under (Xvfb, no window manager
// and no compositor, so every overlay shows opaque), read back from the screen and compared with what the
// layout and the colours say. The grabs are written as PNG files beside the test's temporary folder's name,
// for a person to look at when a check fails. Skipped without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "os/PngFile.h"
#include "os/ScreenGrab.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"
#include "win/RectPrinting.h"
#include "win/Win32Window.h"

namespace lum::win {
namespace {

constexpr std::uint32_t background = 0xFF121216;

struct Grab {
  Rect rect;
  std::vector<std::uint32_t> pixels;

  std::int32_t width() const { return static_cast<std::int32_t>(rect.width()); }
  std::uint32_t at(std::int32_t x, std::int32_t y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(x)];
  }
  static int red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
  static int green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
  static int blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }
  // The rows and columns, inside `area` (grab-relative), of pixels brighter than `level` in green.
  Rect brightBounds(const Rect& area, int level) const {
    Rect found{area.right, area.bottom, area.left, area.top};
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
      for (std::int32_t x = area.left; x < area.right; ++x) {
        if (green(at(x, y)) <= level) continue;
        found = {std::min(found.left, x), std::min(found.top, y), std::max(found.right, x + 1),
                 std::max(found.bottom, y + 1)};
      }
    }
    return found;
  }
};

class OverlayPainting : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') GTEST_SKIP() << "no display";
    std::string why;
    window = Win32Window::create({"Sonorelume overlays " + std::to_string(::getpid()), {}}, why);
    ASSERT_NE(window, nullptr) << why;
    settle();
    ASSERT_GT(window->clientWidth, 0);
  }

  // Lets the display server map, place and paint what was asked.
  void settle() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < end) {
      window->pump();
      waitForInput(10);
    }
  }

  Rect client() const { return window->window->clientRect(); }

  Grab grab(const Rect& rect, const std::string& name) {
    Grab taken{rect, os::grabScreen(rect)};
    EXPECT_EQ(taken.pixels.size(), static_cast<std::size_t>(rect.width() * rect.height())) << name;
    std::vector<std::byte> rgba;
    for (std::uint32_t p : taken.pixels) {
      for (int byte : {Grab::red(p), Grab::green(p), Grab::blue(p), 255}) rgba.push_back(std::byte(byte));
    }
    os::writePng(folder.file(name + ".png"), static_cast<std::uint32_t>(rect.width()),
                 static_cast<std::uint32_t>(rect.height()), rgba);
    return taken;
  }

  void TearDown() override {
    if (HasFailure()) std::printf("the grabs are in %s\n", folder.path().c_str());
  }

  testing::TempFolder folder;
  std::unique_ptr<Win32Window> window;
};

TEST_F(OverlayPainting, TheNoticeStripPaintsCentredTextOnTheDarkBackground) {
  window->setOtherNoticeText("No sound heard.\nPlay some music.");
  settle();
  ASSERT_GT(window->noticeHeight, 0);
  const Rect c = client();
  const Grab strip = grab({c.left, c.bottom - window->noticeHeight, c.right, c.bottom}, "notice");
  ASSERT_FALSE(strip.pixels.empty());
  EXPECT_EQ(strip.at(0, 0), background);
  EXPECT_EQ(strip.at(strip.width() - 1, window->noticeHeight - 1), background);
  const Rect text = strip.brightBounds({0, 0, strip.width(), window->noticeHeight}, 150);
  ASSERT_FALSE(text.empty()) << "no text was painted";
  // Two lines, centred, inside the 12 and 6 pixels of room.
  EXPECT_GE(text.top, 6);
  EXPECT_LE(text.bottom, window->noticeHeight - 6);
  EXPECT_GT(text.height(), 20) << "two lines of an 11-point face";
  EXPECT_NEAR((text.left + text.right) / 2.0, strip.width() / 2.0, 3);
  // The text is the overlay's near-white, never brighter.
  int brightest = 0;
  for (std::uint32_t p : strip.pixels) brightest = std::max(brightest, Grab::green(p));
  EXPECT_EQ(brightest, 0xEC);
}

TEST_F(OverlayPainting, TheRateBoxAndCornerNoteSitInTheirCorners) {
  window->setNoticeText("59.9 fps");
  window->fadeCaption("Added to favourites", 1);
  settle();
  const Rect c = client();
  const Grab top = grab({c.right - 200, c.top, c.right, c.top + 80}, "rate-box");
  ASSERT_FALSE(top.pixels.empty());
  // The box is 12 pixels in from the top and the right; the picture shows outside it.
  EXPECT_NE(top.at(199, 5), background);
  EXPECT_EQ(top.at(200 - 13, 12), background);
  const Rect digits = top.brightBounds({0, 0, 200, 80}, 150);
  ASSERT_FALSE(digits.empty());
  EXPECT_LE(digits.right, 200 - 12 - 12);
  EXPECT_GE(digits.top, 12 + 6);
  const Grab bottom = grab({c.right - 400, c.bottom - 100, c.right, c.bottom}, "corner-note");
  ASSERT_FALSE(bottom.pixels.empty());
  EXPECT_EQ(bottom.at(400 - 13, 100 - 13), background);
  EXPECT_NE(bottom.at(399, 99), background);
  const Rect words = bottom.brightBounds({0, 0, 400, 100}, 150);
  ASSERT_FALSE(words.empty());
  EXPECT_LE(words.right, 400 - 12 - 12);
  EXPECT_LE(words.bottom, 100 - 12 - 6);
}

TEST_F(OverlayPainting, TheCurtainShowsItsTitleAndTextInTheirColours) {
  window->setCaption("Opening Threadwell", "Getting the place ready");
  settle();
  const Rect c = client();
  const Grab curtain = grab(c, "curtain");
  ASSERT_FALSE(curtain.pixels.empty());
  const std::int32_t w = curtain.width();
  const std::int32_t h = static_cast<std::int32_t>(c.height());
  EXPECT_EQ(curtain.at(0, 0), background);
  EXPECT_EQ(curtain.at(w - 1, h - 1), background);
  const CurtainLayout layout = curtainLayout({0, 0, w, h}, 96);
  // The title in near-white below where the icon stands, centred.
  const Rect title = curtain.brightBounds({0, layout.title.top, w, layout.title.top + 40}, 200);
  ASSERT_FALSE(title.empty());
  EXPECT_NEAR((title.left + title.right) / 2.0, w / 2.0, 3);
  // The body text in its own grey, with a touch of blue, never as bright as the title.
  const Rect bodyArea{0, layout.title.top + 40, w, layout.title.top + 80};
  const Rect body = curtain.brightBounds(bodyArea, 60);
  ASSERT_FALSE(body.empty());
  int brightest = 0;
  std::uint32_t brightestPixel = 0;
  for (std::int32_t y = bodyArea.top; y < bodyArea.bottom; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      if (Grab::green(curtain.at(x, y)) > brightest) {
        brightest = Grab::green(curtain.at(x, y));
        brightestPixel = curtain.at(x, y);
      }
    }
  }
  EXPECT_EQ(brightestPixel, 0xFF96969Eu);
}

TEST_F(OverlayPainting, TheCaptionNameIsWhiteOverItsShadow) {
  // A curtain behind the caption gives it a known backdrop.
  window->setCaption("Behind the caption", "");
  const std::uint32_t backdrop = background;
  window->setNoticeCard("Threadwell", "", true, 1, -1);
  settle();
  ASSERT_GT(window->nameBitmapWidth, 0);
  const Rect c = client();
  const std::int32_t margin = std::max(12, static_cast<std::int32_t>(c.height() * 0.025));
  const Rect nameRect{c.left + margin, c.bottom - margin - window->nameBitmapHeight,
                      c.left + margin + window->nameBitmapWidth, c.bottom - margin};
  const Grab name = grab(nameRect, "caption-name");
  ASSERT_FALSE(name.pixels.empty());
  int white = 0;
  for (std::uint32_t p : name.pixels) white += p == 0xFFFFFFFFu ? 1 : 0;
  EXPECT_GT(white, 20) << "the letters' cores are white";
  // Without a compositor the window keeps only the covered pixels: round the letters the picture shows,
  // which here is the test's own backdrop.
  EXPECT_EQ(name.at(0, 0), backdrop);
  const Rect letters = name.brightBounds({0, 0, name.width(), window->nameBitmapHeight}, 100);
  EXPECT_GE(letters.left, 1);
  EXPECT_GE(letters.top, 1);
}

// The caption's windows take a new outline with every place's name. A window manager's frame follows a new
// outline only when the manager gets to it, and showed the last name's pixels under the new one meanwhile: the
// caption stands outside the manager, while the notice strip and the curtain stay managed windows.
TEST_F(OverlayPainting, TheCaptionIsNotFramedByTheWindowManagerAndTheOtherOverlaysAre) {
  window->setCaption("Behind the caption", "");
  window->setOtherNoticeText("No sound heard.");
  window->setNoticeCard("Threadwell", "", true, 1, -1);
  settle();
  const std::string tree = testing::commandOutput("xwininfo -root -tree 2>/dev/null");
  struct Role {
    const char* className;
    const char* overrideRedirect;
  };
  for (const Role& role : {Role{"SonorelumeCaption", "yes"}, Role{"SonorelumeNotice", "no"},
                           Role{"SonorelumeCurtain", "no"}}) {
    SCOPED_TRACE(role.className);
    const std::size_t at = tree.find(std::string("(\"sonorelume\" \"") + role.className + "\")");
    ASSERT_NE(at, std::string::npos) << tree;
    const std::size_t hex = tree.rfind("0x", at);
    const std::string id = tree.substr(hex, tree.find(' ', hex) - hex);
    const std::string info = testing::commandOutput("xwininfo -all -id " + id + " 2>/dev/null");
    EXPECT_NE(info.find(std::string("Override Redirect State: ") + role.overrideRedirect), std::string::npos)
        << info;
  }
}

}  // namespace
}  // namespace lum::win
