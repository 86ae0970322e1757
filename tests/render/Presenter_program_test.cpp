// The presenter for real, in plain X windows the test makes on the display the tests run under (Xvfb), on the
// software graphics: a mid-grey linear picture must reach the screen as the output pass encodes it, both in the
// read-back of the screen image and in what the X server holds; resizing replaces the swap chain; a hidden
// window, no picture, a foreign picture, a new native window and the making's refusals. Skipped without a
// display.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/Presenter.h"
#include "render/vulkan/WindowSurface.h"
#include "testing/BoundedWait.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <vulkan/vulkan_xlib.h>

namespace lum::vulkan {
namespace {

using Rgb = std::array<int, 3>;

// Linear 0.5 in every channel, encoded for the screen.
constexpr Rgb kMidGrey{188, 188, 188};
constexpr Rgb kBlack{0, 0, 0};

// A plain X window behind the device's window interface; `open` replaces its native window with a new one.
class TestWindow final : public WindowSurface {
 public:
  // The display is borrowed: the fixture opens it and closes it, and must keep it open until this
  // window is destroyed.
  explicit TestWindow(Display* display) : display_(display) {}
  ~TestWindow() override {
    // Destroys every window that open has made, not only the current one, because open leaves
    // earlier windows in place. XSync then waits until the server has carried out the destroys.
    for (Window made : made_) XDestroyWindow(display_, made);
    XSync(display_, False);
  }

  // Each call makes a new top-level window at the root's origin and makes it current, so later
  // makeSurface and pixelSize calls refer to it. It returns only after the map notice or the wait
  // limit.
  void open(unsigned width, unsigned height) {
    // Other tests' windows may lie over this one on the shared display; the server keeps what is covered, so
    // the picture can still be read back from the window.
    XSetWindowAttributes attributes{};
    attributes.backing_store = Always;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, width, height, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWBackingStore, &attributes);
    // Kept so the destructor can still destroy this window after a later open replaces window_.
    made_.push_back(window_);
    // Structure events are asked for before the map, so the MapNotify that waitFor looks for
    // cannot be missed.
    XSelectInput(display_, window_, StructureNotifyMask);
    XMapWindow(display_, window_);
    waitFor(MapNotify, "mapped");
  }

  // Blocks until the server reports the new configuration, so the next pixelSize, and with it the
  // presenter, sees the new size.
  void resize(unsigned width, unsigned height) {
    XResizeWindow(display_, window_, width, height);
    // Sends the queued resize request and waits until the server has processed it, before polling
    // for the event.
    XSync(display_, False);
    waitFor(ConfigureNotify, "resized");
  }

  // What the X server shows of the window, as red, green and blue a pixel, row after row.
  std::vector<Rgb> shown() const {
    // The size is read afresh from the server, so it follows both resize and open.
    const PixelSize size = pixelSize();
    std::vector<Rgb> pixels;
    // XGetImage gives null when the area cannot be read; the empty result then makes
    // expectOnScreen try again.
    XImage* image = XGetImage(display_, window_, 0, 0, size.width, size.height, AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    pixels.reserve(size.area());
    for (unsigned y = 0; y < size.height; ++y) {
      for (unsigned x = 0; x < size.width; ++x) {
        const unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
        // The shifts take red from bits 16 to 23 and green from bits 8 to 15 of the pixel value,
        // so they hold only for masks placed there, as on a 24-bit TrueColor visual.
        pixels.push_back({static_cast<int>((pixel & image->red_mask) >> 16),
                          static_cast<int>((pixel & image->green_mask) >> 8),
                          static_cast<int>(pixel & image->blue_mask)});
      }
    }
    XDestroyImage(image);
    return pixels;
  }

  // The device must enable these two extensions on its instance before makeSurface can create an
  // Xlib surface.
  std::vector<std::string> instanceExtensions() const override {
    return {VK_KHR_SURFACE_EXTENSION_NAME, VK_KHR_XLIB_SURFACE_EXTENSION_NAME};
  }

  VkSurfaceKHR makeSurface(VkInstance instance, std::string& whyNot) override {
    // The Xlib surface entry point is looked up on the instance at run time; the lookup gives null
    // when the instance lacks the extension.
    auto create = reinterpret_cast<PFN_vkCreateXlibSurfaceKHR>(vkGetInstanceProcAddr(instance, "vkCreateXlibSurfaceKHR"));
    if (create == nullptr) {
      whyNot = "vkCreateXlibSurfaceKHR is missing";
      return VK_NULL_HANDLE;
    }
    VkXlibSurfaceCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR;
    info.dpy = display_;
    info.window = window_;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    // A null allocator means Vulkan's default host allocation. On failure the surface is not
    // returned, and the VkResult's number goes into whyNot.
    const VkResult result = create(instance, &info, nullptr, &surface);
    if (result != VK_SUCCESS) whyNot = "vkCreateXlibSurfaceKHR answered " + std::to_string(result);
    return result == VK_SUCCESS ? surface : VK_NULL_HANDLE;
  }

  PixelSize pixelSize() const override {
    // A hidden window reports zero by zero without asking the server.
    // AHiddenWindowShowsNothingUntilItIsBack checks that the presenter then returns notShown and
    // never calls the frame callback.
    if (hidden) return {};
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window_, &attributes);
    return {static_cast<std::uint32_t>(attributes.width), static_cast<std::uint32_t>(attributes.height)};
  }

  // This text appears inside the presenter's description and its refusals, which the tests compare
  // word for word.
  std::string describe() const override { return "a plain X window of the test"; }

  // Stands for a minimised window: no pixels.
  bool hidden = false;

 private:
  // Waits (the wait limit at most) for the server's word that the window was `what`, an event of `type`.
  void waitFor(int type, const char* what) {
    XEvent event;
    // waitUntil polls the predicate until it returns true or the shared wait limit passes.
    const bool said = testing::waitUntil([&] {
      // Drains this window's structure events in order and drops those of other types, so a
      // ConfigureNotify queued ahead of the MapNotify does not hold the wait up.
      while (XCheckWindowEvent(display_, window_, StructureNotifyMask, &event)) {
        if (event.type == type) return true;
      }
      return false;
    });
    // A late notice is only a non-fatal failure: the test goes on with a window that may not be
    // ready.
    if (!said) {
      ADD_FAILURE() << "the X server did not say the window was " << what << " within " << testing::waitLimit.count()
                    << " s";
    }
  }

  Display* display_;
  // Zero until the first open; makeSurface and pixelSize use the latest window.
  Window window_ = 0;
  std::vector<Window> made_;
};

// A picture of some other render interface.
class ForeignTarget final : public RenderTarget, public TextureReadView, public TextureTargetView {
 public:
  // A 16 by 16 half-float description that no device made. The object serves as its own read and
  // target views, and NoPictureOrAForeignOneLeavesTheScreenBlack expects the presenter to refuse
  // it and show black.
  ForeignTarget() : description_(describePicture(16, 16, PixelFormat::RGBA16Float)) {}
  const TextureDescription& description() const override { return description_; }
  const TextureReadView& readView() const override { return *this; }
  const TextureTargetView& targetView() const override { return *this; }

 private:
  TextureDescription description_;
};

// Opens the display and maps a 160 by 120 window, then names that window in the device options
// before the device is made. RefusesWhatItCannotShow shows that a presenter refuses a device made
// for another window or for none.
class PresenterProgram : public testing::DeviceTest {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    // GTEST_SKIP leaves SetUp early with display_ still null, which TearDown takes as the sign
    // that nothing was made.
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display";
    // A connection closed by the test before may still be going away in the server: try again for a second.
    for (int attempt = 0; attempt < 20 && display_ == nullptr; ++attempt) {
      // Up to 20 tries, 50 ms apart, which is about one second in all.
      display_ = XOpenDisplay(nullptr);
      if (display_ == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(display_, nullptr) << "the display " << display << " would not open";
    window_ = std::make_unique<TestWindow>(display_);
    window_->open(160, 120);
    // Must come before DeviceTest::SetUp, which makes the device with this window.
    options_.window = window_.get();
    DeviceTest::SetUp();
  }

  void TearDown() override {
    // The presenter goes first, before the device and the window it uses are torn down.
    presenter_.reset();
    // Reached when the test skipped for lack of a display; DeviceTest::SetUp never ran, so its
    // TearDown is not called.
    if (display_ == nullptr) return;
    DeviceTest::TearDown();
    // The window is destroyed while the display is still open, because its destructor calls Xlib
    // on it.
    window_.reset();
    XCloseDisplay(display_);
  }

  std::unique_ptr<VulkanPresenter> makeTestPresenter(PresenterOptions options = {}) {
    // Screen images must allow transfer reads so they can be copied into the grab that
    // presentAndCheck reads. This replaces any usage the caller set.
    options.screenUsage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    std::string why;
    auto presenter = makePresenter(device(), *window_, options, why);
    // Uses EXPECT rather than ASSERT, so a refusal is reported with its reason and the null result
    // goes back to the test's own ASSERT_TRUE.
    EXPECT_TRUE(presenter) << why;
    return presenter;
  }

  // A frame callback whose picture is cleared to linear mid-grey at the size asked.
  DrawFrame greyPicture() {
    // The presenter calls this with the size to draw at and shows the picture it returns.
    return [this](Frame& frame, PixelSize size) -> std::shared_ptr<RenderTarget> {
      TextureDescription d = describePicture(size.width, size.height, PixelFormat::RGBA16Float);
      d.read = 1;
      auto picture = device().createRenderTarget(d);
      RenderPassDescription pass;
      pass.label = "a mid-grey picture";
      RenderPassDescription::ColorAttachment colour;
      colour.target = picture.get();
      // The pass only clears: with no draws, the attachment ends at linear 0.5 in each colour
      // channel and 1 in alpha.
      colour.load = static_cast<std::uint8_t>(LoadAction::Clear);
      colour.clearColor = {0.5f, 0.5f, 0.5f, 1.0f};
      pass.colorAttachments.push_back(colour);
      frame.addPass(std::move(pass), {});
      return picture;
    };
  }

  // Presents, finishes the frame and checks the read-back of the shown screen image pixel by pixel.
  PresentResult presentAndCheck(const DrawFrame& draw, Rgb want) {
    // The grab in the result is read only after finishFrames below.
    PresentResult result = presenter_->present(draw, true);
    EXPECT_EQ(result.status, PresentStatus::shown);
    // Waits for the frames in flight, so the grab's copy has finished and its pixels can be read.
    presenter_->finishFrames();
    EXPECT_TRUE(result.grab);
    if (!result.grab) return result;
    EXPECT_TRUE(result.grab->ready);
    EXPECT_EQ(result.grab->width, result.size.width);
    EXPECT_EQ(result.grab->height, result.size.height);
    EXPECT_EQ(result.grab->format, static_cast<std::uint8_t>(PixelFormat::BGRA8Unorm));
    const std::vector<std::uint8_t>& bgra = result.grab->pixels;
    // Four bytes a pixel: 160 by 120 gives 76800 pixels and 307200 bytes.
    EXPECT_EQ(bgra.size(), result.size.area() * 4);
    std::size_t off = 0;
    // Bytes come as blue, green, red, alpha. Red and blue are swapped back into Rgb order, and
    // alpha must be fully opaque.
    for (std::size_t at = 0; at + 3 < bgra.size(); at += 4) {
      const Rgb got{bgra[at + 2], bgra[at + 1], bgra[at]};
      // Counts the pixels that are off instead of failing on each one, so a wrong picture gives
      // one failure and not thousands.
      if (!near(got, want) || bgra[at + 3] != 255) ++off;
    }
    EXPECT_EQ(off, 0u) << "pixels of the screen image differ from " << ::testing::PrintToString(want);
    return result;
  }

  // Waits up to three seconds for the X server to hold the picture in every pixel of the window.
  void expectOnScreen(Rgb want) {
    std::vector<Rgb> pixels;
    std::size_t off = 0;
    // 60 tries, 50 ms apart, give about three seconds for the X server to hold the presented
    // image.
    for (int attempt = 0; attempt < 60; ++attempt) {
      pixels = window_->shown();
      off = 0;
      for (const Rgb& pixel : pixels) off += near(pixel, want) ? 0 : 1;
      // An empty read-back never passes, so a failed XGetImage is tried again.
      if (!pixels.empty() && off == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Stops here when nothing could be read, before pixels[0] below is touched.
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(off, 0u) << "of " << pixels.size() << " pixels on screen, first " << ::testing::PrintToString(pixels[0]);
  }

  // Each channel may be off by one: 187 or 189 passes for 188, while 186 fails.
  static bool near(const Rgb& got, const Rgb& want) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(got[c] - want[c]) > 1) return false;
    }
    return true;
  }

  Display* display_ = nullptr;
  std::unique_ptr<TestWindow> window_;
  std::unique_ptr<VulkanPresenter> presenter_;
};

TEST_F(PresenterProgram, AMidGreyPictureIsShownEncodedEverywhere) {
  presenter_ = makeTestPresenter();
  ASSERT_TRUE(presenter_);
  const PresentResult result = presentAndCheck(greyPicture(), kMidGrey);
  EXPECT_EQ(result.size, (PixelSize{160, 120}));
  // No frame was presented before the first one.
  EXPECT_EQ(result.framesBefore, 0u);
  EXPECT_GT(result.secondsToPresent, 0.0);
  expectOnScreen(kMidGrey);
  EXPECT_TRUE(refusals().empty()) << ::testing::PrintToString(refusals());
}

TEST_F(PresenterProgram, ResizingReplacesTheSwapChain) {
  presenter_ = makeTestPresenter();
  ASSERT_TRUE(presenter_);
  presentAndCheck(greyPicture(), kMidGrey);
  // Taken after the first present, so only the replacement that the resize causes is counted.
  const std::uint64_t replaced = presenter_->screenFacts().swapChainsReplaced;

  // The next present sees 200 by 150 through pixelSize.
  window_->resize(200, 150);
  const PresentResult result = presentAndCheck(greyPicture(), kMidGrey);
  EXPECT_EQ(result.size, (PixelSize{200, 150}));
  EXPECT_EQ(result.framesBefore, 1u);
  EXPECT_EQ(presenter_->screenFacts().swapChainsReplaced, replaced + 1);
  EXPECT_EQ(presenter_->screenFacts().width, 200u);
  EXPECT_EQ(presenter_->screenFacts().height, 150u);
  expectOnScreen(kMidGrey);

  // A further frame at the same 200 by 150 must not replace the swap chain again.
  presentAndCheck(greyPicture(), kMidGrey);
  EXPECT_EQ(presenter_->screenFacts().swapChainsReplaced, replaced + 1) << "the same size keeps the swap chain";
}

TEST_F(PresenterProgram, AHiddenWindowShowsNothingUntilItIsBack) {
  presenter_ = makeTestPresenter();
  ASSERT_TRUE(presenter_);
  presentAndCheck(greyPicture(), kMidGrey);
  const std::uint64_t replaced = presenter_->screenFacts().swapChainsReplaced;

  window_->hidden = true;
  bool called = false;
  const PresentResult hidden = presenter_->present(
      [&](Frame&, PixelSize) -> std::shared_ptr<RenderTarget> {
        called = true;
        return nullptr;
      },
      true);
  EXPECT_EQ(hidden.status, PresentStatus::notShown);
  // While the window has no pixels, the callback is not run and no time is spent getting a screen
  // image (secondsToImage stays 0).
  EXPECT_FALSE(called);
  EXPECT_EQ(hidden.secondsToImage, 0.0);
  EXPECT_EQ(presenter_->screenFacts().swapChainsReplaced, replaced);

  window_->hidden = false;
  const PresentResult back = presentAndCheck(greyPicture(), kMidGrey);
  // Only the one grey frame from before hiding counts.
  EXPECT_EQ(back.framesBefore, 1u) << "the hidden call presented nothing";
}

TEST_F(PresenterProgram, NoPictureOrAForeignOneLeavesTheScreenBlack) {
  presenter_ = makeTestPresenter();
  ASSERT_TRUE(presenter_);
  presentAndCheck(greyPicture(), kMidGrey);
  // An empty DrawFrame means no picture: the screen image is black, and no refusal is recorded.
  presentAndCheck({}, kBlack);
  expectOnScreen(kBlack);
  EXPECT_TRUE(refusals().empty());

  presentAndCheck(greyPicture(), kMidGrey);
  const auto foreign = std::make_shared<ForeignTarget>();
  // A picture this device did not make is also shown black, but it leaves a refusal.
  presentAndCheck([&](Frame&, PixelSize) -> std::shared_ptr<RenderTarget> { return foreign; }, kBlack);
  EXPECT_EQ(onlyRefusal(),
            "The picture handed to the window was not made by this Vulkan device, so the window is shown black.  This "
            "is a fault in the program.");
}

TEST_F(PresenterProgram, RepeatTilesAskTheLargestAndGetThePictureEach) {
  presenter_ = makeTestPresenter();
  ASSERT_TRUE(presenter_);
  // Two side-by-side tiles of 80 by 120 cover the 160 by 120 window.
  presenter_->setRepeatTiles({{0, 0, 80, 120}, {80, 0, 80, 120}});
  PixelSize asked;
  const DrawFrame grey = greyPicture();
  presentAndCheck(
      [&](Frame& frame, PixelSize size) {
        asked = size;
        return grey(frame, size);
      },
      kMidGrey);
  // The callback was asked for the largest tile's size, yet presentAndCheck found every pixel of
  // the whole screen grey.
  EXPECT_EQ(asked, (PixelSize{80, 120}));
}

TEST_F(PresenterProgram, ANewNativeWindowIsShownInAfterTheMove) {
  presenter_ = makeTestPresenter();
  ASSERT_TRUE(presenter_);
  presentAndCheck(greyPicture(), kMidGrey);
  const std::uint64_t replaced = presenter_->screenFacts().swapChainsReplaced;

  // A new 120 by 90 native window takes the place of the old one behind the same TestWindow.
  window_->open(120, 90);
  std::string why;
  // The move alone replaces the swap chain once, before any present.
  ASSERT_TRUE(presenter_->moveToWindow(why)) << why;
  EXPECT_EQ(presenter_->screenFacts().swapChainsReplaced, replaced + 1);
  const PresentResult result = presentAndCheck(greyPicture(), kMidGrey);
  EXPECT_EQ(result.size, (PixelSize{120, 90}));
  expectOnScreen(kMidGrey);
}

TEST_F(PresenterProgram, DescribesWhatTheScreenShows) {
  presenter_ = makeTestPresenter();
  ASSERT_TRUE(presenter_);
  const ScreenFacts& facts = presenter_->screenFacts();
  // The text starts with the device name, the window's describe text, the size, format, colour
  // space, range and present mode. The image count follows and may vary, so only the later phrase
  // is searched for.
  const std::string start = facts.deviceName +
                            ", a plain X window of the test: 160 by 120, 8-bit BGRA (B8G8R8A8_UNORM) in sRGB, SDR, "
                            "FIFO (each frame waits for the display), ";
  const std::string text = presenter_->describe();
  EXPECT_EQ(text.substr(0, start.size()), start);
  EXPECT_NE(text.find(" screen images, 2 frames in flight"), std::string::npos) << text;
  EXPECT_EQ(facts.screenUsage, VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
  EXPECT_GE(facts.imageCount, 2u);

  // The software graphics have no present wait: frames are paced by the acquire alone.
  EXPECT_FALSE(facts.waitsForDisplay);
  // Asking for display waits does not turn them on when the device has no present wait.
  presenter_->setWaitsForDisplay(true);
  presentAndCheck(greyPicture(), kMidGrey);
  // With no present wait, waitShown returns at once: nothing was shown and no time was waited.
  const ShownWait wait = presenter_->waitShown(60.0, true);
  EXPECT_FALSE(wait.usedDisplayWait);
  EXPECT_FALSE(wait.shown);
  EXPECT_EQ(wait.seconds, 0.0);
}

TEST_F(PresenterProgram, KeepsBarrierNotesWhenAsked) {
  PresenterOptions options;
  options.keepBarrierNotes = true;
  presenter_ = makeTestPresenter(options);
  ASSERT_TRUE(presenter_);
  const PresentResult result = presentAndCheck(greyPicture(), kMidGrey);
  bool outputPass = false;
  // Any note that names the output pass will do; no other wording of the notes is pinned.
  for (const std::string& note : result.barrierNotes) outputPass = outputPass || note.find("output pass") != std::string::npos;
  EXPECT_TRUE(outputPass) << ::testing::PrintToString(result.barrierNotes);
}

TEST_F(PresenterProgram, RefusesWhatItCannotShow) {
  struct Case {
    std::uint32_t framesInFlight;
    std::string why;
  };
  const std::vector<Case> cases{
      {0, "A presenter was asked for 0 frames in flight; 1, 2 or 3 are allowed.  This is a fault in the program."},
      {4, "A presenter was asked for 4 frames in flight; 1, 2 or 3 are allowed.  This is a fault in the program."},
  };
  for (const Case& c : cases) {
    PresenterOptions options;
    options.framesInFlight = c.framesInFlight;
    std::string why;
    // makePresenter is called directly, because makeTestPresenter would add a failure for the
    // expected refusal.
    EXPECT_FALSE(makePresenter(device(), *window_, options, why));
    EXPECT_EQ(why, c.why);
  }

  // A second TestWindow that is never opened; the device was not made with it.
  TestWindow other(display_);
  std::string why;
  EXPECT_FALSE(makePresenter(device(), other, {}, why));
  EXPECT_EQ(why,
            "The device was made for another window, so it cannot show pictures in a plain X window of the test.  "
            "Make the device with this window (DeviceOptions::window).  This is a fault in the program.");

  std::string whyNot;
  // A second device from the software options, with no window named.
  auto windowless = makeVulkanDevice(testing::softwareOptions(), whyNot);
  ASSERT_TRUE(windowless) << whyNot;
  EXPECT_FALSE(makePresenter(*windowless, *window_, {}, why));
  EXPECT_EQ(why,
            "The device was made without a window, so it cannot show pictures in a plain X window of the test.  "
            "Make the device with this window (DeviceOptions::window).  This is a fault in the program.");
}

}  // namespace
}  // namespace lum::vulkan
