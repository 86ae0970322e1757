// The canvas stage on the software graphics: a pair of canvases drawn on alternate frames, each frame reading
// the last, shown through the program's screen pass; the paused picture carried into a new pair; and its
// refusals and verbose lines as they stand.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "effect/CanvasStage.h"
#include "os/Log.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "render/vulkan/VulkanDevice.h"
#include "testing/TempFolder.h"
#include "testing/RefusingPasses.h"

namespace lum {
namespace {

using Colour = std::array<float, 4>;

// Differs from kBlue in each of red, green and blue, so a colour read back from the screen tells
// which of the two reached it.
constexpr Colour kRed{0.5f, 0.25f, 0.0f, 1.0f};
// The screen's clear colour in shownOnScreen, and the colour painted in frames expected to open no
// pass, so seeing it means the stage showed nothing.
constexpr Colour kBlue{0.0f, 0.0f, 1.0f, 1.0f};
// Larger than any graphics let a picture be, so the device refuses it.
constexpr std::uint32_t kTooWide = 1u << 20;

// Frame passes that refuse every render pass, as graphics short of memory do.
using testing::RefusingPasses;

// The fixture switches validation on before the base SetUp, builds a colour-painting pipeline and
// a picture-echoing pipeline, and creates the stage; each test then sizes the stage itself with
// resize before drawing.
class CanvasStageTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    // Set in options_ before the base SetUp, which makes device_.
    options_.validation = true;
    DeviceTest::SetUp();
    // A fatal failure in the base leaves no device to build pipelines on, so nothing below may
    // run.
    if (HasFatalFailure()) return;
    paint_ = device_->createPipeline("scopesFullscreenVertex", "scopesUniformColourFragment",
                                     PixelFormat::RGBA16Float, false, false, false, false, 1);
    echo_ = device_->createPipeline("scopesFullscreenVertex", "scopesPictureFragment", PixelFormat::RGBA16Float,
                                    false, false, false, false, 1);
    ASSERT_TRUE(paint_ && echo_) << said();
    // create comes before any resize; the tests below call resize themselves before drawing.
    ASSERT_TRUE(stage_.create(*device_));
  }

  void TearDown() override {
    // Verbose printing is switched off again so a test that turned it on does not leave later
    // tests printing.
    setVerbose(false);
    // The stage and both pipelines are released here, before the base TearDown, so nothing made
    // from device_ is still held when the base tears down.
    stage_ = CanvasStage{};
    paint_.reset();
    echo_.reset();
    DeviceTest::TearDown();
  }

  // One frame of a place: the canvas pass (painted a colour, or an echo of the previous canvas), marked drawn
  // when the stage gave a pass. Answers whether it did.
  bool canvasFrame(bool paused, const Colour* paint, std::span<const RenderTarget* const> extraReads = {}) {
    // Stays false when open gives no pass, as it does paused, refused or not ready, and then
    // markDrawn is skipped.
    bool opened = false;
    EXPECT_TRUE(device_->runNow([&](FramePasses& passes) {
      // extraReads lists further targets the canvas pass reads besides the previous canvas; it may
      // hold null entries and duplicates.
      std::unique_ptr<PassScope> scope = stage_.open(passes, extraReads, paused);
      if (!scope) return;
      opened = true;
      if (paint) {
        scope->setPipeline(paint_);
        scope->setUniforms(paint->data(), sizeof *paint);
      } else {
        scope->setPipeline(echo_);
        // The echo samples the canvas finished last frame, so the new canvas repeats the last
        // picture.
        scope->setTexture(stage_.previousTarget()->readView(), 0);
      }
      scope->drawFullscreenTriangle();
    }));
    // Marked only after runNow has returned and only when a pass was opened, so a paused or
    // refused frame never counts as drawn.
    if (opened) stage_.markDrawn();
    return opened;
  }

  // The program's screen pass: a 4 by 4 screen cleared blue, then the stage's copy.
  Colour shownOnScreen() {
    const std::shared_ptr<RenderTarget> screen =
        device_->createRenderTarget(describePicture(4, 4, PixelFormat::RGBA16Float));
    EXPECT_TRUE(screen);
    EXPECT_TRUE(device_->runNow([&](FramePasses& passes) {
      PassDescription description;
      description.label = "the screen";
      ColorAttachment colour;
      colour.target = screen.get();
      colour.load = LoadAction::Clear;
      // Any pixel the stage's copy does not cover stays kBlue.
      colour.clearColor = {kBlue[0], kBlue[1], kBlue[2], kBlue[3]};
      description.colorAttachments.push_back(colour);
      // target(false) is the picture to show; it is null until a pass has been marked drawn, and
      // only then is it named as a read of the screen pass.
      if (RenderTarget* shown = stage_.target(false).get()) description.reads.push_back(shown);
      std::unique_ptr<PassScope> scope = passes.renderPass(description);
      ASSERT_TRUE(scope);
      // uniforms_ is value-initialised and never changed by these tests.
      stage_.drawToScreen(*scope, uniforms_);
    }));
    return colourEverywhere(*screen);
  }

  std::shared_ptr<Pipeline> paint_;
  std::shared_ptr<Pipeline> echo_;
  CanvasStage stage_;
  FrameUniforms uniforms_{};
};

// Each of the four components may be off by 1e-3, enough for half-float rounding of the colours
// used here.
void expectNear(const Colour& got, const Colour& wanted) {
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], wanted[i], 1e-3) << "component " << i;
}

// The colour the test expects a canvas pass that draws nothing to be cleared to.
const Colour kClear{0.0039f, 0.0075f, 0.0222f, 1.0f};

// A zero side is made as one, so 0 by 5 gives a 1 by 5 pair; resizing again to the same size keeps
// the same canvases.
TEST_F(CanvasStageTest, ResizingMakesCanvasesOfThePictureSizeWithZeroTakenAsOne) {
  struct Case {
    std::uint32_t width, height, madeWidth, madeHeight;
  };
  for (const Case& c : {Case{0, 0, 1, 1}, Case{0, 5, 1, 5}, Case{7, 0, 7, 1}, Case{3, 4, 3, 4}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    ASSERT_TRUE(stage_.resize(*device_, c.width, c.height));
    EXPECT_TRUE(stage_.ready());
    EXPECT_EQ(stage_.width(), c.madeWidth);
    EXPECT_EQ(stage_.height(), c.madeHeight);
    // Remembered to check that the second, identical resize does not rebuild the pair.
    const RenderTarget* before = stage_.target(true).get();
    ASSERT_TRUE(stage_.resize(*device_, c.width, c.height));
    EXPECT_EQ(stage_.target(true).get(), before) << "the same size keeps the pair";
  }
}

// The first frame paints red; the second frame draws into the other canvas, echoing the first, so
// both canvases end red and the screen shows red.
TEST_F(CanvasStageTest, EachFrameDrawsTheOtherCanvasAndReadsTheLastOne) {
  ASSERT_TRUE(stage_.resize(*device_, 8, 8));
  ASSERT_TRUE(canvasFrame(false, &kRed));
  RenderTarget* first = stage_.target(true).get();
  // Once marked drawn, the canvas just drawn is also the one shown.
  EXPECT_EQ(stage_.target(false).get(), first);
  expectNear(colourEverywhere(*first), kRed);

  // A resize to the same size between frames keeps the pair, as the test above shows.
  ASSERT_TRUE(stage_.resize(*device_, 8, 8));
  // The extra reads hold a null entry and the previous canvas twice, and the frame still opens.
  const RenderTarget* extra[] = {nullptr, first, stage_.previousTarget()};
  ASSERT_TRUE(canvasFrame(false, nullptr, extra));
  EXPECT_EQ(stage_.previousTarget(), first);
  RenderTarget* second = stage_.target(true).get();
  EXPECT_NE(second, first);
  EXPECT_EQ(stage_.target(false).get(), second);
  expectNear(colourEverywhere(*second), kRed);
  expectNear(shownOnScreen(), kRed);
}

// open alone, with nothing drawn, leaves the canvas at the stage's clear colour.
TEST_F(CanvasStageTest, ABareCanvasPassIsClearedToTheStageColour) {
  ASSERT_TRUE(stage_.resize(*device_, 4, 4));
  bool opened = false;
  ASSERT_TRUE(device_->runNow([&](FramePasses& passes) { opened = stage_.open(passes, {}, false) != nullptr; }));
  ASSERT_TRUE(opened);
  expectNear(colourEverywhere(*stage_.target(true)), kClear);
}

// Before any pass is marked drawn there is nothing to show, so the screen keeps its blue clear.
TEST_F(CanvasStageTest, NothingIsShownBeforeAPictureWasFinished) {
  ASSERT_TRUE(stage_.resize(*device_, 4, 4));
  expectNear(shownOnScreen(), kBlue);
  // A pass opened but never marked drawn leaves nothing to show, paused or not.
  bool opened = false;
  ASSERT_TRUE(device_->runNow([&](FramePasses& passes) { opened = stage_.open(passes, {}, false) != nullptr; }));
  ASSERT_TRUE(opened);
  EXPECT_EQ(stage_.target(false), nullptr);
  expectNear(shownOnScreen(), kBlue);
  // Paused with no finished picture, no pass opens and the screen stays blue.
  EXPECT_FALSE(canvasFrame(true, &kRed));
  expectNear(shownOnScreen(), kBlue);
}

// A paused frame opens no pass, so the blue paint never lands, drawn() stays false and the red
// canvas is still the one shown.
TEST_F(CanvasStageTest, APausedPlaceDrawsNoPassAndKeepsShowingItsLastPicture) {
  ASSERT_TRUE(stage_.resize(*device_, 8, 8));
  ASSERT_TRUE(canvasFrame(false, &kRed));
  RenderTarget* last = stage_.target(true).get();
  ASSERT_TRUE(stage_.resize(*device_, 8, 8));
  EXPECT_FALSE(canvasFrame(true, &kBlue));
  EXPECT_FALSE(stage_.drawn());
  EXPECT_EQ(stage_.target(false).get(), last);
  expectNear(shownOnScreen(), kRed);
}

// Resizing from 8 by 8 to 4 by 2 leaves the new pair without a picture until the first paused
// frame copies the old one in; a second paused frame at the same size copies nothing and prints
// nothing.
TEST_F(CanvasStageTest, APausedResizeCarriesTheLastPictureIntoTheNewPairOnce) {
  ASSERT_TRUE(stage_.resize(*device_, 8, 8));
  ASSERT_TRUE(canvasFrame(false, &kRed));
  // Verbose on, so the stage prints the resize and carry lines captured below.
  setVerbose(true);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(stage_.resize(*device_, 4, 2));
  EXPECT_FALSE(stage_.hasPicture());
  EXPECT_FALSE(canvasFrame(true, &kBlue));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "CanvasStage 1.0: canvas targets now 4x2\n"
            "CanvasStage 1.0: the paused picture was carried into the 4x2 canvas\n");
  ASSERT_TRUE(stage_.hasPicture());
  RenderTarget* carried = stage_.target(false).get();
  ASSERT_NE(carried, nullptr);
  // The carried picture lives in the new pair, at width 4 rather than the old 8.
  EXPECT_EQ(carried->description().width, 4u);
  expectNear(colourEverywhere(*carried), kRed);
  expectNear(shownOnScreen(), kRed);

  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(stage_.resize(*device_, 4, 2));
  EXPECT_FALSE(canvasFrame(true, &kBlue));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "carried once only";
}

// An unpaused pass on the new pair clears its canvas and takes the old picture's place, so a pause
// afterwards finds nothing to carry.
TEST_F(CanvasStageTest, UnpausingBeforeTheCarryDropsTheOldPicture) {
  ASSERT_TRUE(stage_.resize(*device_, 8, 8));
  ASSERT_TRUE(canvasFrame(false, &kRed));
  ASSERT_TRUE(stage_.resize(*device_, 4, 4));
  bool opened = false;
  ASSERT_TRUE(device_->runNow([&](FramePasses& passes) { opened = stage_.open(passes, {}, false) != nullptr; }));
  ASSERT_TRUE(opened);
  EXPECT_FALSE(stage_.hasPicture());
  expectNear(colourEverywhere(*stage_.target(true)), kClear);
  // Pausing now carries nothing.
  setVerbose(true);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(canvasFrame(true, &kBlue));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(stage_.hasPicture());
}

// kTooWide, 1 << 20, is the 1048576 in the expected line; the refused resize leaves the stage not
// ready, still 8 wide, opening no pass, and still showing red.
TEST_F(CanvasStageTest, ARefusedResizeKeepsThePairAndItsPicture) {
  ASSERT_TRUE(stage_.resize(*device_, 8, 8));
  ASSERT_TRUE(canvasFrame(false, &kRed));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(stage_.resize(*device_, kTooWide, 8));
  // Searched for with find rather than compared whole, so the test passes whatever else reaches
  // stderr next to the stage's line.
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("CanvasStage 1.0: could not make a 1048576x8 canvas, so the previous pair is being kept and "
                      "the last picture is shown again until one can be made.\n"),
            std::string::npos)
      << said;
  EXPECT_FALSE(stage_.ready());
  EXPECT_EQ(stage_.width(), 8u);
  EXPECT_FALSE(canvasFrame(false, &kBlue));
  expectNear(shownOnScreen(), kRed);
}

// RefusingPasses refuses every render pass, so open answers null and prints its two lines while
// the red picture stays on screen.
TEST_F(CanvasStageTest, ARefusedCanvasPassShowsTheLastPictureAgain) {
  ASSERT_TRUE(stage_.resize(*device_, 8, 8));
  ASSERT_TRUE(canvasFrame(false, &kRed));
  RefusingPasses refusing;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(stage_.open(refusing, {}, false), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "CanvasStage 1.0: the graphics would not open the offscreen pass this frame, so the last picture is "
            "shown again.\nThe next frame tries again; a single one of these is invisible.\n");
  expectNear(shownOnScreen(), kRed);
  // Paused next frame, the canvas the refused pass would have drawn holds nothing; the last picture stays.
  EXPECT_FALSE(canvasFrame(true, &kBlue));
  expectNear(shownOnScreen(), kRed);
}

// An empty shader folder still gives a device, but the stage's copy-to-screen pipeline cannot be
// built, so create fails and prints exactly one line.
TEST(CanvasStageCreate, WithoutItsShadersTheStageRefusesWithOneLine) {
  testing::useSoftwareGraphics();
  testing::TempFolder empty;
  vulkan::DeviceOptions options = testing::softwareOptions();
  options.shaderFolder = empty.path();
  // A handler that does nothing, so the device's messages are not reported through it.
  options.onMessage = [](const vulkan::DeviceMessage&) {};
  std::string whyNot;
  std::unique_ptr<RenderDevice> device = vulkan::makeVulkanDevice(options, whyNot);
  ASSERT_TRUE(device) << whyNot;
  CanvasStage stage;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(stage.create(*device));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "CanvasStage 1.0: could not build the pipeline that copies the canvas to the screen, so the effects "
            "that feed back through it cannot run.\n");
}

}  // namespace
}  // namespace lum
