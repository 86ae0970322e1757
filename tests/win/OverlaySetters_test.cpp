// The window's overlay setters over a scripted window system: what each shows where, that nothing is laid out
// or painted again when nothing changed, the caption's two pictures, and the rules that hide every overlay.
#include <gtest/gtest.h>

#include "os/PngFile.h"
#include "os/ScriptedWindowSystem.h"
#include "testing/TempFolder.h"
#include "win/RectPrinting.h"
#include "win/Win32Window.h"

namespace lum::win {
namespace {

using os::ScriptedOverlayWindow;

// The client of the scripted window: 1280 × 720 at (320, 181) on the screen.
constexpr std::int32_t clientLeft = 320;
constexpr std::int32_t clientTop = 181;

// Shifts a client rectangle into screen coordinates by adding the client's origin, so {0, 0, 1280,
// 720} becomes {320, 181, 1600, 901}.
Rect onScreen(Rect r) { return {r.left + clientLeft, r.top + clientTop, r.right + clientLeft, r.bottom + clientTop}; }

// Each test gets a fresh window built over a scripted window system. The window owns that system,
// and the fixture keeps a raw pointer to it so it can inspect the overlays and post events.
class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scripted = std::make_unique<os::ScriptedWindowSystem>();
    scripted->monitorList = {{"DP-1", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1, true, 60000}};
    scripted->decoration = {8, 51, 8, 8};
    // The pointer is taken before the move below, since after the move `scripted` is empty. It
    // stays usable only while `window` holds the system.
    system = scripted.get();
    std::string why;
    window = Win32Window::create(std::move(scripted), {"Sonorelume", {}}, why);
    // A fatal failure in SetUp keeps the test body from running, so no test reaches a null window.
    ASSERT_NE(window, nullptr) << why;
    // The window makes six overlays in a fixed order, and the accessors below index into that
    // order.
    ASSERT_EQ(system->overlays.size(), 6u);
    // The client origin must match clientLeft and clientTop, which every onScreen expectation
    // relies on.
    ASSERT_EQ(system->lastWindow->clientRect(), (Rect{clientLeft, clientTop, clientLeft + 1280, clientTop + 720}));
  }

  // Indices 0 to 2 are the three notice-role overlays, 3 and 4 the two caption pictures, and 5 the
  // curtain.
  ScriptedOverlayWindow& notice() const { return *system->overlays[0]; }
  ScriptedOverlayWindow& rateBox() const { return *system->overlays[1]; }
  ScriptedOverlayWindow& cornerNote() const { return *system->overlays[2]; }
  ScriptedOverlayWindow& logo() const { return *system->overlays[3]; }
  ScriptedOverlayWindow& name() const { return *system->overlays[4]; }
  ScriptedOverlayWindow& curtain() const { return *system->overlays[5]; }

  // Posts a resized event to the scripted main window, then pumps it, so the window has handled
  // the resize and laid out its overlays before this returns.
  void resize(std::int32_t width, std::int32_t height, bool minimised) {
    os::NativeEvent event{.kind = os::NativeEvent::Kind::resized};
    event.width = width;
    event.height = height;
    event.minimised = minimised;
    system->lastWindow->post(event);
    window->pump();
  }

  os::ScriptedWindowSystem* system = nullptr;
  std::unique_ptr<Win32Window> window;
};

TEST_F(OverlayTest, TheOverlaysAreMadeHiddenWithTheirRoles) {
  for (int i : {0, 1, 2}) EXPECT_EQ(system->overlays[i]->role, os::OverlayRole::notice);
  EXPECT_EQ(logo().role, os::OverlayRole::caption);
  EXPECT_EQ(curtain().role, os::OverlayRole::curtain);
  // Every overlay starts hidden, even those that already have a role and an opacity.
  for (ScriptedOverlayWindow* overlay : system->overlays) EXPECT_FALSE(overlay->shown);
  EXPECT_DOUBLE_EQ(notice().opacity, 215 / 255.0);
  EXPECT_DOUBLE_EQ(rateBox().opacity, 215 / 255.0);
}

TEST_F(OverlayTest, TheRateBoxKeepsItsSizeAndRepaintsOnlyANewText) {
  window->setNoticeText("59.9 fps");
  // "000.0 fps" at 20 pixels: 9 characters of 10 pixels, a line of 26; 24 and 12 pixels of room round it.
  EXPECT_TRUE(rateBox().shown);
  // The box is 114 × 38 and stands 12 pixels in from the client's top-right corner, so its left
  // edge is 1280 − 12 − 114 = 1154, or 1474 on screen.
  EXPECT_EQ(rateBox().rect, onScreen({1280 - 12 - 114, 12, 1280 - 12, 12 + 38}));
  ASSERT_EQ(rateBox().scene.texts.size(), 1u);
  EXPECT_EQ(rateBox().scene.texts[0].text, "59.9 fps");
  // The text sits inside the box's padding at (12, 6) and spans 90 × 26, the width of nine
  // 10-pixel characters.
  EXPECT_EQ(rateBox().scene.texts[0].rect, (Rect{12, 6, 102, 32}));
  EXPECT_EQ(rateBox().scene.background, 0x121216u);
  EXPECT_EQ(rateBox().scene.texts[0].colour, 0xECECECu);
  // Setting the same text again neither shows nor paints the box a second time.
  window->setNoticeText("59.9 fps");
  EXPECT_EQ(rateBox().showCount, 1);
  EXPECT_EQ(rateBox().paintCount, 1);
  window->setNoticeText("60.0 fps");
  EXPECT_EQ(rateBox().paintCount, 2);
  // A new text is repainted, but the box keeps the size it took from the widest text it allows.
  EXPECT_EQ(rateBox().rect, onScreen({1280 - 12 - 114, 12, 1280 - 12, 12 + 38}));
  // An empty text hides the box.
  window->setNoticeText("");
  EXPECT_FALSE(rateBox().shown);
}

TEST_F(OverlayTest, TheNoticeWrapsAcrossTheBottomAndLiftsTheCaption) {
  window->setNoticeCard("Threadwell", "", true, 1, -1);
  const std::int32_t nameBottom = name().rect.bottom;
  // The name card stands 18 pixels above the client's bottom.
  EXPECT_EQ(nameBottom, clientTop + 720 - 18);
  // 200 characters of 8 pixels in 1256 pixels: two lines of 20.
  window->setOtherNoticeText(std::string(200, 'x'));
  // The 52-pixel height is the two 20-pixel lines plus 12 pixels of padding. The notice spans the
  // full client width at the bottom.
  EXPECT_EQ(notice().rect, onScreen({0, 720 - 52, 1280, 720}));
  EXPECT_EQ(window->noticeHeight, 52);
  // The name card moves up by exactly the notice's height so that the two don't overlap.
  EXPECT_EQ(name().rect.bottom, nameBottom - 52);
  const int nameShows = name().showCount;
  window->setOtherNoticeText(std::string(200, 'x'));
  EXPECT_EQ(name().showCount, nameShows) << "an unchanged notice lays nothing out";
  window->setOtherNoticeText("");
  EXPECT_FALSE(notice().shown);
  EXPECT_EQ(window->noticeHeight, 0);
  // Clearing the notice puts the name card back at its first position.
  EXPECT_EQ(name().rect.bottom, nameBottom);
}

TEST_F(OverlayTest, TheCornerNoteFadesWithoutRepainting) {
  struct Step {
    float opacity;
    bool shown;
    double opacitySet;
    int raises;
  } steps[] = {
      {1.0f, true, 215 / 255.0, 1},
      {0.5f, true, 108 / 255.0, 1},
      {0.5f, true, 108 / 255.0, 1},
      {0.0f, false, 1 / 255.0, 1},
  };
  for (const Step& step : steps) {
    window->fadeCaption("Added to favourites", step.opacity);
    EXPECT_EQ(cornerNote().shown, step.shown) << step.opacity;
    EXPECT_DOUBLE_EQ(cornerNote().opacity, step.opacitySet) << step.opacity;
    EXPECT_EQ(cornerNote().raiseCount, step.raises) << step.opacity;
  }
  // Fading only changes the window's opacity, so the text is painted once across all four steps.
  EXPECT_EQ(cornerNote().paintCount, 1);
  // 19 characters of 10 pixels at 20 pixels, in the bottom-right corner 12 pixels from the edges.
  window->fadeCaption("Added to favourites", 1);
  // The note is 19 × 10 + 24 = 214 wide and 38 tall, with 12 pixels from the right and bottom
  // edges.
  EXPECT_EQ(cornerNote().rect, onScreen({1280 - 12 - 214, 720 - 12 - 38, 1280 - 12, 720 - 12}));
  window->fadeCaption("Removed", 1);
  // A different text raises the note again, while repeating the same text does not.
  EXPECT_EQ(cornerNote().raiseCount, 2) << "a new text comes to the top";
}

TEST_F(OverlayTest, TheNameCardDrawsItsNameOnceAndFadesByOpacity) {
  window->setNoticeCard("Threadwell", "", true, 1, -1);
  EXPECT_TRUE(name().shown);
  EXPECT_FALSE(logo().shown) << "no logo pixels";
  // The key records what was drawn. An unchanged key lets later calls skip drawing the name again.
  EXPECT_EQ(window->nameDrawnKey, "Threadwell@28/1208");
  EXPECT_EQ(name().putCount, 1);
  // 10 characters of 14 pixels, a line of 37, with a one-pixel shadow and a pixel round it.
  EXPECT_EQ(name().pixelsSize, (os::TextSize{143, 40}));
  // The name card stands 18 pixels from the left and from the bottom of the client.
  EXPECT_EQ(name().rect, onScreen({18, 720 - 18 - 40, 18 + 143, 720 - 18}));
  for (float opacity : {0.8f, 0.5f, 0.25f}) {
    window->setNoticeCard("Threadwell", "", true, opacity, -1);
    // The tolerance of half of 1/255 allows for the opacity being rounded to whole byte steps.
    EXPECT_NEAR(name().opacity, opacity, 0.5 / 255);
  }
  // Changing only the opacity neither puts new pixels nor computes coverage again.
  EXPECT_EQ(name().putCount, 1);
  EXPECT_EQ(name().coverageCount, 1);
  // Clearing the card hides both pictures and empties both keys. This is why the call at 150 draws
  // the name again.
  window->setNoticeCard("", "", false, 0, -1);
  EXPECT_FALSE(name().shown);
  EXPECT_FALSE(logo().shown);
  EXPECT_TRUE(window->nameDrawnKey.empty());
  EXPECT_TRUE(window->logoDrawnKey.empty());
  window->setNoticeCard("Threadwell", "", true, 1, -1);
  EXPECT_EQ(name().putCount, 2) << "a shown name is drawn afresh";
}

TEST_F(OverlayTest, TheLogoStandsBottomRightAndTheNameKeepsClearOfIt) {
  window->logoPixels.assign(212 * 160, 0xFF336699);
  window->logoWidth = 212;
  window->logoHeight = 160;
  // This is a 212 × 160 logo at half opacity, with a 200-character name long enough to be cut.
  window->setNoticeCard(std::string(200, 'n'), "", true, 1, 0.5f);
  // A 720-pixel picture: margin 18, the logo 64 high (0.09 × 720), 85 wide.
  EXPECT_EQ(logo().rect, onScreen({1280 - 18 - 85, 720 - 18 - 64, 1280 - 18, 720 - 18}));
  // Scaling 212 × 160 to 64 pixels tall gives 212 × 64 / 160 = 84.8 pixels wide, which rounds to
  // 85. The key is that drawn size.
  EXPECT_EQ(window->logoDrawnKey, "85x64");
  EXPECT_EQ(logo().pixels.front(), 0xFF336699u);
  EXPECT_NEAR(logo().opacity, 0.5, 0.5 / 255);
  // The name is cut to the room left of the logo, three margins short of it.
  EXPECT_EQ(name().pixelsSize.width, 1280 - 18 - 85 - 3 * 18);
  window->setNoticeCard(std::string(200, 'n'), "", false, 1, 0.5f);
  EXPECT_FALSE(logo().shown);
  // Without the logo the width is 1280 − 4 × 18 = 1208 pixels.
  EXPECT_EQ(name().pixelsSize.width, 1280 - 18 - 3 * 18) << "without the logo the name has more room";
}

TEST_F(OverlayTest, TheLogoIsReadFromAPictureFilePremultiplied) {
  testing::TempFolder folder;
  // Two pixels: opaque orange, and white at half opacity.
  const std::vector<std::byte> rgba{std::byte{255}, std::byte{128}, std::byte{0},   std::byte{255},
                                    std::byte{255}, std::byte{255}, std::byte{255}, std::byte{128}};
  ASSERT_TRUE(os::writePng(folder.file("logo.png"), 2, 1, rgba));
  window->setNoticeCard("Threadwell", "", true, 1, -1);
  window->setLogo(folder.file("logo.png"));
  // The pixels are stored as alpha, red, green, blue. Premultiplying the half-opaque white scales
  // each colour by 128/255, so 255 becomes 128, which is 0x80.
  EXPECT_EQ(window->logoPixels, (std::vector<std::uint32_t>{0xFFFF8000, 0x80808080}));
  EXPECT_TRUE(logo().shown);
  // A 2 × 1 picture drawn 64 tall comes out 128 wide.
  EXPECT_EQ(window->logoDrawnKey, "128x64");
  // The same picture names the window on the desktop.
  const os::PremultipliedPicture& icon = system->lastWindow->icon;
  EXPECT_EQ(icon.pixels, window->logoPixels);
  EXPECT_EQ(icon.width, 2u);
  EXPECT_EQ(icon.height, 1u);
  // An unreadable file clears the logo pixels and hides the logo overlay, but it leaves the name
  // shown and the desktop icon unchanged.
  window->setLogo(folder.file("missing.png"));
  EXPECT_TRUE(window->logoPixels.empty());
  EXPECT_FALSE(logo().shown) << "the caption goes without it";
  EXPECT_TRUE(name().shown);
  EXPECT_EQ(icon.width, 2u) << "the window keeps the icon it had";
}

TEST_F(OverlayTest, TheCurtainCoversThePictureUnderTheNotice) {
  window->setCaption("Opening Threadwell", "");
  EXPECT_TRUE(curtain().shown);
  // The curtain covers the whole client area.
  EXPECT_EQ(curtain().rect, onScreen({0, 0, 1280, 720}));
  // The curtain is stacked directly beneath the notice, so the notice stays readable over it.
  EXPECT_EQ(curtain().below, &notice());
  ASSERT_EQ(curtain().scene.texts.size(), 1u) << "no body text, only the title";
  // The title is set 24 pixels in from each side and starts at y = 400, with room to the client's
  // bottom.
  EXPECT_EQ(curtain().scene.texts[0].rect, (Rect{24, 400, 1256, 720}));
  EXPECT_EQ(curtain().scene.texts[0].font.pixelHeight, 24);
  window->setCaption("Opening Threadwell", "40%");
  ASSERT_EQ(curtain().scene.texts.size(), 2u);
  // One title line of 32 pixels, then half a margin.
  EXPECT_EQ(curtain().scene.texts[1].rect, (Rect{24, 444, 1256, 720}));
  EXPECT_EQ(curtain().scene.texts[1].colour, 0x96969Eu);
  const int paints = curtain().paintCount;
  window->setCaption("Opening Threadwell", "40%");
  // An unchanged title and body are not painted again.
  EXPECT_EQ(curtain().paintCount, paints);
  // An empty title hides the curtain even when a body text is given.
  window->setCaption("", "40%");
  EXPECT_FALSE(curtain().shown);
}

TEST_F(OverlayTest, MinimisingHidesEveryOverlayAndRestoringBringsBackThoseWithText) {
  window->setNoticeText("59.9 fps");
  window->setOtherNoticeText("No sound heard.");
  window->fadeCaption("Saved", 1);
  window->setCaption("Opening", "");
  window->setNoticeCard("Threadwell", "", true, 1, -1);
  // A minimised resize with zero size hides every overlay, whatever its text.
  resize(0, 0, true);
  for (ScriptedOverlayWindow* overlay : system->overlays) EXPECT_FALSE(overlay->shown);
  // While minimised, the corner note is faded to 0, so restoring must not bring it back.
  window->fadeCaption("Saved", 0);
  // Restoring brings back each overlay that still has text to show.
  resize(1280, 720, false);
  EXPECT_TRUE(rateBox().shown);
  EXPECT_TRUE(notice().shown);
  EXPECT_FALSE(cornerNote().shown) << "its opacity is 0";
  EXPECT_TRUE(curtain().shown);
  EXPECT_TRUE(name().shown);
}

TEST_F(OverlayTest, TheLiveWallpaperHidesEveryOverlay) {
  window->setNoticeText("59.9 fps");
  window->setOtherNoticeText("No sound heard.");
  window->fadeCaption("Saved", 1);
  window->setCaption("Opening", "");
  window->setNoticeCard("Threadwell", "", true, 1, -1);
  // Any nonzero desktop host makes the layout hide every overlay, and setting it back to 0 lets
  // them show again.
  window->desktopHost = 42;
  window->layOverlays();
  for (ScriptedOverlayWindow* overlay : system->overlays) EXPECT_FALSE(overlay->shown);
  window->desktopHost = 0;
  window->layOverlays();
  EXPECT_TRUE(name().shown);
}

TEST_F(OverlayTest, HidingTheWindowTakesEveryOverlayWithItAndKeepsThemDown) {
  window->setNoticeText("59.9 fps");
  window->setOtherNoticeText("No sound heard.");
  window->fadeCaption("Saved", 1);
  window->setCaption("Opening", "");
  window->setNoticeCard("Threadwell", "", true, 1, -1);
  ASSERT_TRUE(system->lastWindow->shown);
  // Hiding the main window hides all six overlays along with it.
  window->hide();
  EXPECT_FALSE(system->lastWindow->shown);
  for (ScriptedOverlayWindow* overlay : system->overlays) EXPECT_FALSE(overlay->shown);
  // A setter called on the way out does not bring an overlay back over a hidden window.
  window->setOtherNoticeText("Listening again.");
  window->setCaption("Opening", "50%");
  for (ScriptedOverlayWindow* overlay : system->overlays) EXPECT_FALSE(overlay->shown);
}

// With overlay creation refused, creating the window still succeeds. The setters then keep no rate
// or curtain text.
TEST(OverlayRefused, SettersDoNothingWithoutTheirWindows) {
  auto scripted = std::make_unique<os::ScriptedWindowSystem>();
  scripted->monitorList = {{"DP-1", {0, 0, 1920, 1080}, {}, 1, true, 60000}};
  scripted->refuseOverlays = true;
  std::string why;
  std::unique_ptr<Win32Window> window = Win32Window::create(std::move(scripted), {"Sonorelume", {}}, why);
  ASSERT_NE(window, nullptr);
  window->setNoticeText("59.9 fps");
  window->setOtherNoticeText("No sound heard.");
  window->fadeCaption("Saved", 1);
  window->setCaption("Opening", "");
  window->setNoticeCard("Threadwell", "", true, 1, -1);
  EXPECT_TRUE(window->rateBox.text.empty());
  EXPECT_TRUE(window->curtainTitle.empty());
  // The caption name is still recorded even though no overlay exists to show it.
  EXPECT_EQ(window->captionName, "Threadwell") << "the caption is kept for when its windows come";
}

}  // namespace
}  // namespace lum::win
