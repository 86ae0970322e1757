// Where the overlays go: the notice strip, the rate box, the corner note, the curtain and the caption, their
// fonts at each DPI, the caption's area on repeated monitors and the caption's two pictures.
#include "win/OverlayLayout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "win/RectPrinting.h"

namespace lum::win {
namespace {

// Heights are point sizes times dpi / 72, rounded. The notice and curtain text at 11 points give
// 14.67 → 15 at 96 and 29.33 → 29 at 192. The rate box and corner note use 15 points and the
// curtain title 18.
TEST(OverlayLayout, FontsAndMarginsFollowTheDpi) {
  struct Case {
    std::uint32_t dpi;
    std::int32_t notice, rateBox, cornerNote, curtainTitle, curtainText;
  } cases[] = {
      {96, 15, 20, 20, 24, 15},
      {120, 18, 25, 25, 30, 18},
      {144, 22, 30, 30, 36, 22},
      {192, 29, 40, 40, 48, 29},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(noticeFont(c.dpi).pixelHeight, c.notice) << c.dpi;
    EXPECT_EQ(rateBoxFont(c.dpi).pixelHeight, c.rateBox) << c.dpi;
    EXPECT_EQ(cornerNoteFont(c.dpi).pixelHeight, c.cornerNote) << c.dpi;
    EXPECT_EQ(curtainTitleFont(c.dpi).pixelHeight, c.curtainTitle) << c.dpi;
    EXPECT_EQ(curtainTextFont(c.dpi).pixelHeight, c.curtainText) << c.dpi;
  }
  EXPECT_EQ(rateBoxFont(96).face, "Consolas");
  EXPECT_EQ(rateBoxFont(96).weight, 700);
  EXPECT_EQ(cornerNoteFont(96).weight, 600);
  EXPECT_EQ(noticeFont(96).face, "Segoe UI");
  // At 144 DPI the margins are 18 pixels: a 100 × 30 text in a 1000 × 500 picture.
  EXPECT_EQ(rateBoxRect({100, 30}, 1000, 500, 144), (Rect{858, 18, 982, 60}));
  // Margins scale with DPI (12 at 96, 18 at 144), but the padding stays 12 across and 6 down: 100
  // + 24 = 124 wide and 30 + 12 = 42 tall, with right edge 1000 − 18 = 982 and bottom 500 − 18 =
  // 482.
  EXPECT_EQ(cornerNoteRect({100, 30}, 1000, 500, 144), (Rect{858, 440, 982, 482}));
}

TEST(OverlayLayout, TheRateBoxKeepsTheSizeOfItsWidestNumber) {
  // A lone rate is measured as 000.0 fps, so 59.9 and 144.0 get the same box width. Any longer
  // text is measured as it stands.
  EXPECT_EQ(rateBoxMeasureText("59.9 fps"), "000.0 fps");
  EXPECT_EQ(rateBoxMeasureText("144.0 fps"), "000.0 fps");
  EXPECT_EQ(rateBoxMeasureText("59.9 fps, 16.7 ms"), "59.9 fps, 16.7 ms");
}

TEST(OverlayLayout, PanelsStayInsideTheClient) {
  struct Case {
    const char* name;
    TextSize text;
    std::int32_t width, height;
    // At 96 DPI the notice spans the full width at the bottom and is 40 + 12 tall, while the boxes
    // sit 12 in. A 400-tall text is clipped to the 100-pixel client, dropping the vertical
    // margins. A 2000-wide text is clamped to 300 wide while its height still follows the text (20
    // + 12).
    Rect notice, rateBox, cornerNote;
  } cases[] = {
      {"roomy", {200, 40}, 1280, 720, {0, 668, 1280, 720}, {1044, 12, 1268, 64}, {1044, 656, 1268, 708}},
      {"text taller than the client", {200, 400}, 300, 100, {0, 0, 300, 100}, {64, 0, 288, 100}, {64, 0, 288, 100}},
      {"text wider than the client", {2000, 20}, 300, 200, {0, 168, 300, 200}, {0, 12, 300, 44}, {0, 156, 300, 188}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(noticeRect(c.text, c.width, c.height), c.notice) << c.name;
    EXPECT_EQ(rateBoxRect(c.text, c.width, c.height, 96), c.rateBox) << c.name;
    EXPECT_EQ(cornerNoteRect(c.text, c.width, c.height, 96), c.cornerNote) << c.name;
  }
}

// Any of the first three flags, a zero width or the sixth field set hides every overlay; a zero
// height alone does not.
TEST(OverlayLayout, TheCommonRuleHidesEveryOverlay) {
  struct Case {
    OverlayConditions conditions;
    bool show;
  } cases[] = {
      {{false, false, false, 1280, 720}, true},  {{true, false, false, 1280, 720}, false},
      {{false, true, false, 1280, 720}, false},  {{false, false, true, 1280, 720}, false},
      {{false, false, false, 0, 720}, false},    {{false, false, false, 1280, 0}, true},
      {{false, false, false, 1280, 720, true}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(overlaysMayShow(c.conditions), c.show);
}

// Full opacity gives alpha 215, scaled and rounded (0.5 → 107.5 → 108). Opacity is clamped to
// 0..1, NaN and empty text give 0, and 0.001 × 215 = 0.215 rounds to 0.
TEST(OverlayLayout, CornerNoteAlpha) {
  struct Case {
    const char* text;
    float opacity;
    int alpha;
  } cases[] = {
      {"Saved", 1.0f, 215}, {"Saved", 0.5f, 108}, {"Saved", 0.0f, 0}, {"Saved", 2.0f, 215},
      {"Saved", -1.0f, 0},  {"Saved", NAN, 0},    {"", 1.0f, 0},      {"Saved", 0.001f, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(cornerNoteAlphaFor(c.text, c.opacity), c.alpha) << c.opacity;
}

TEST(OverlayLayout, TheCurtainLiftsItsIconTwoMarginsAboveTheMiddle) {
  const CurtainLayout layout = curtainLayout({0, 0, 1280, 720}, 96);
  // The margin is 24 at 96 DPI. The 128-pixel icon is centred at 360 − 48 = 312, so it spans
  // 248..376, and the title starts one margin lower at 400.
  EXPECT_EQ(layout.icon, (Rect{576, 248, 704, 376}));
  EXPECT_EQ(layout.title, (Rect{24, 400, 1256, 720}));
  // The body starts below a 32-pixel title plus 12: 400 + 32 + 12 = 444.
  EXPECT_EQ(curtainBodyRect(layout, 32, 720), (Rect{24, 444, 1256, 720}));
  const CurtainLayout large = curtainLayout({0, 0, 1280, 720}, 192);
  // At 192 DPI it all doubles: a 256-pixel icon centred at 360 − 96 = 264, so its top is 264 − 128
  // = 136.
  EXPECT_EQ(large.icon, (Rect{512, 136, 768, 392}));
  EXPECT_EQ(large.margin, 48);
}

// Margin, logo and name height follow 2.5 %, 9 % and 4 % of the height: 1080 gives 27, 97.2 → 97
// and 43.2 → 43. The floors are 12, 40 and 16 at 96 DPI and double at 192. The logo is capped at
// 200 and the name at 80.
TEST(CaptionLayout, SizesFollowThePictureHeightWithinDpiBounds) {
  struct Case {
    std::int32_t height;
    std::uint32_t dpi;
    std::int32_t margin, logo, font;
  } cases[] = {
      {1080, 96, 27, 97, 43}, {300, 96, 12, 40, 16}, {4320, 96, 108, 200, 80}, {300, 192, 24, 80, 32},
  };
  for (const Case& c : cases) {
    const CaptionPlan plan = captionPlan({0, 0, 1920, c.height}, c.height, 0, c.dpi, true, 212, 160);
    EXPECT_EQ(plan.margin, c.margin) << c.height;
    EXPECT_EQ(plan.logo.height(), c.logo) << c.height;
    EXPECT_EQ(plan.namePixels, c.font) << c.height;
  }
}

TEST(CaptionLayout, TheLogoStandsInTheCornerAndTheNameKeepsClearOfIt) {
  const CaptionPlan plan = captionPlan({0, 0, 1920, 1080}, 1080, 0, 96, true, 212, 160);
  // 97 × 212 / 160 = 128.5, rounded.
  EXPECT_EQ(plan.logo, (Rect{1764, 956, 1893, 1053}));
  EXPECT_EQ(plan.nameLeft, 27);
  EXPECT_EQ(plan.bottom, 1053);
  // The name may run to three margins short of the logo's left edge. With no logo it runs to three
  // margins short of where the logo's right edge would be.
  EXPECT_EQ(plan.nameWidest, 1764 - 81);
  const CaptionPlan noLogo = captionPlan({0, 0, 1920, 1080}, 1080, 0, 96, false, 212, 160);
  EXPECT_FALSE(noLogo.logoShown);
  EXPECT_EQ(noLogo.nameWidest, 1893 - 81);
}

TEST(CaptionLayout, TheNoticeStripLiftsTheCaptionOnlyWhenTheAreaReachesTheBottom) {
  // This area reaches the client's bottom, so the 40-pixel strip adds to the 18-pixel margin (720
  // × 0.025).
  EXPECT_EQ(captionPlan({0, 0, 1280, 720}, 720, 40, 96, false, 0, 0).bottom, 720 - 18 - 40);
  // The repeated picture's area on the primary monitor ends above the client's bottom.
  EXPECT_EQ(captionPlan({0, 60, 1920, 1140}, 1200, 40, 96, false, 0, 0).bottom, 1140 - 27);
}

TEST(CaptionLayout, KeysNameWhatWasDrawn) {
  EXPECT_EQ(logoKey(212, 160), "212x160");
  EXPECT_EQ(nameKey("Threadwell", 43, 900), "Threadwell@43/900");
}

// Results are relative to the window's top left. In these cases the primary holds a centred 16:9
// area: 1920 × 1200 gives 1920 × 1080 from 60, and 1280 × 1024 gives 1280 × 720 from 152. With the
// window starting at −1280, a primary at 0 becomes 1280..3200.
TEST(CaptionArea, TheRepeatedPictureOnThePrimaryMonitor) {
  const auto monitor = [](Rect bounds, bool primary) {
    MonitorInfo m;
    m.bounds = bounds;
    m.primary = primary;
    return m;
  };
  struct Case {
    const char* name;
    std::vector<MonitorInfo> monitors;
    Rect window;
    bool repeat;
    Rect area;
  } cases[] = {
      {"no repeat", {monitor({0, 0, 1920, 1080}, true)}, {0, 0, 3840, 1080}, false, {0, 0, 3840, 1080}},
      {"one monitor", {monitor({0, 0, 1920, 1080}, true)}, {0, 0, 1920, 1080}, true, {0, 0, 1920, 1080}},
      {"wider secondary",
       {monitor({0, 0, 1920, 1200}, true), monitor({1920, 0, 4480, 1440}, false)},
       {0, 0, 4480, 1440},
       true,
       {0, 60, 1920, 1140}},
      {"primary on the right, window offset",
       {monitor({-1280, 0, 0, 1024}, false), monitor({0, 0, 1920, 1080}, true)},
       {-1280, 0, 1920, 1080},
       true,
       {1280, 0, 3200, 1080}},
      {"no primary among them: the first piece",
       {monitor({0, 0, 1280, 1024}, false), monitor({1280, 0, 3200, 1080}, false)},
       {0, 0, 3200, 1080},
       true,
       {0, 152, 1280, 872}},
      {"no monitor meets the window", {monitor({5000, 0, 6000, 100}, true)}, {0, 0, 800, 600}, true, {0, 0, 800, 600}},
  };
  for (const Case& c : cases) EXPECT_EQ(captionArea(c.monitors, c.window, c.repeat), c.area) << c.name;
}

TEST(CaptionPictures, ResamplingKeepsAFlatColourAndAveragesEdges) {
  const std::uint32_t red = 0xFFFF0000;
  const std::vector<std::uint32_t> flat(4 * 4, red);
  // Shrinking a uniform 4 × 4 picture to 3 × 5 keeps every pixel its colour.
  for (std::uint32_t pixel : resampleLogo(flat, 4, 4, 3, 5)) EXPECT_EQ(pixel, red);
  // A two-pixel picture, black and white, shrunk to one pixel: the mean of both.
  const std::vector<std::uint32_t> pair{0xFF000000, 0xFFFFFFFF};
  // Each channel is averaged and rounded: 255 / 2 = 127.5 gives 0x80, and alpha stays 0xFF.
  EXPECT_EQ(resampleLogo(pair, 2, 1, 1, 1), (std::vector<std::uint32_t>{0xFF808080}));
  // Three pixels are declared but two given, so nothing is produced.
  EXPECT_TRUE(resampleLogo(pair, 3, 1, 1, 1).empty()) << "a picture whose size lies";
}

TEST(CaptionPictures, TheNameIsWhiteOverItsShadow) {
  // One covered pixel at (0, 0) in a 3 × 3 bitmap, shadow 1: white there, 80 % black at (1, 1).
  std::vector<std::uint8_t> coverage(9, 0);
  coverage[0] = 255;
  const std::vector<std::uint32_t> pixels = shadowedName(coverage, 3, 3, 1);
  EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[4], 0xCC000000u);
  // Pixel 4 is (1, 1), where 0xCC = 204 is 80 % of 255. Pixel 8 is (2, 2), neither covered nor
  // shadowed, so it stays fully transparent.
  EXPECT_EQ(pixels[8], 0u);
  // Half coverage over full shadow: grey 128, alpha 0.5 + 0.5 × 0.8 = 0.9.
  std::vector<std::uint8_t> half{255, 0, 0, 0, 0, 0, 0, 0, 0};
  half[4] = 128;
  // 0.9 × 255 = 229.5 rounds to 0xE6.
  EXPECT_EQ(shadowedName(half, 3, 3, 1)[4], 0xE6808080u);
  // The offset grows with the name's height: 43 pixels give 1 and 80 give 2.
  EXPECT_EQ(nameShadowOffset(43), 1);
  EXPECT_EQ(nameShadowOffset(80), 2);
  // Each dimension gains two offsets (300 + 4 = 304, 50 + 4 = 54), and the width is capped at the
  // third argument.
  EXPECT_EQ(nameBitmapSize({300, 50}, 2, 1000).width, 304);
  EXPECT_EQ(nameBitmapSize({3000, 50}, 2, 1000).width, 1000);
  EXPECT_EQ(nameBitmapSize({3000, 50}, 2, 1000).height, 54);
}

}  // namespace
}  // namespace lum::win
