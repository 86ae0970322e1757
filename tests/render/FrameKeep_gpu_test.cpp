// What a frame keeps for a place: an object lives until the frame has completed however early its owner lets it
// go, once however often it is kept, and a target kept so is read by the program's screen pass in the layout
// the pass samples it in; a pipeline lives while a place or a frame in flight holds it, and no longer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "RenderPassRunnerFixture.h"
#include "render/EncodeScope.h"

namespace lum {
namespace {

using vulkan::detail::targetPicture;

class FrameKeepTest : public testing::PassTest {
 protected:
  // The frame's passes, used by `fill` and gone when it returns, as a place's door is after `encode`.
  void encode(vulkan::Frame& frame, const std::function<void(FramePasses&)>& fill) {
    std::unique_ptr<FramePasses> passes = vulkan::makeFramePasses(device(), frame, nullptr, screenReads_);
    ASSERT_TRUE(passes);
    fill(*passes);
  }

  std::vector<const RenderTarget*> screenReads_;
};

TEST_F(FrameKeepTest, AKeptObjectOutlivesItsOwnerUntilTheFrameCompletes) {
  std::unique_ptr<vulkan::Frame> frame = device().newFrame();
  ASSERT_TRUE(frame);
  auto object = std::make_shared<std::string>("a place's buffer");
  const std::weak_ptr<std::string> watched = object;
  encode(*frame, [&](FramePasses& passes) {
    passes.keep(object);
    passes.keep(object);
  });
  EXPECT_EQ(watched.use_count(), 2) << "the owner and the frame, once however often kept";
  EXPECT_TRUE(screenReads_.empty()) << "only a target is read by the screen pass";
  object.reset();
  ASSERT_TRUE(frame->submit());
  EXPECT_FALSE(watched.expired()) << "the frame has not completed";
  ASSERT_TRUE(frame->wait());
  EXPECT_TRUE(watched.expired()) << "the frame has completed";
}

TEST_F(FrameKeepTest, AFrameNeverSubmittedLetsGoOfWhatItKeptWhenItGoes) {
  std::unique_ptr<vulkan::Frame> frame = device().newFrame();
  ASSERT_TRUE(frame);
  std::weak_ptr<RenderTarget> watched;
  encode(*frame, [&](FramePasses& passes) {
    std::shared_ptr<RenderTarget> picture = target(4, 4, PixelFormat::RGBA8Unorm);
    watched = picture;
    passes.keep(std::move(picture));
  });
  EXPECT_FALSE(watched.expired());
  frame.reset();
  EXPECT_TRUE(watched.expired());
}

// The device keeps no pipeline for itself; places and frames do. Two places asking for one pipeline share it: the
// closing place lets go of it with its last frame in flight, the opening place asks for it and is given the same
// one, and draws with it once that frame is done. When the last place has let go and its frames are done it is
// gone, and asking again builds it again, without recording the request again.
TEST_F(FrameKeepTest, APipelineLivesWhileAPlaceOrAFrameHoldsIt) {
  constexpr float kRed[4] = {1, 0, 0, 1};
  constexpr float kBlue[4] = {0, 0, 1, 1};
  std::shared_ptr<RenderTarget> picture = target(8, 8, PixelFormat::RGBA8Unorm);
  const auto paint = [&](const std::shared_ptr<Pipeline>& with, const float* colour) {
    std::shared_ptr<PixelsBack> back;
    runFrame([&](FramePasses& passes) {
      drawPass(passes, *picture, {0, 0, 0, 1}, [&](PassScope& scope) {
        scope.setPipeline(with);
        scope.setUniforms(colour, 4 * sizeof(float));
        scope.drawFullscreenTriangle();
      });
      back = passes.readBack(*picture, {});
    });
    return back && back->ready ? pixelAt(*back, 4, 4) : std::array<int, 4>{-1, -1, -1, -1};
  };

  device().setAskingPlace("closing");
  std::shared_ptr<Pipeline> closing = pipeline("scopesUniformColourFragment");
  ASSERT_TRUE(closing);
  const std::weak_ptr<Pipeline> watched = closing;
  std::unique_ptr<vulkan::Frame> frame = device().newFrame();
  ASSERT_TRUE(frame);
  std::shared_ptr<PixelsBack> last;
  encode(*frame, [&](FramePasses& passes) {
    drawPass(passes, *picture, {0, 0, 0, 1}, [&](PassScope& scope) {
      scope.setPipeline(closing);
      scope.setUniforms(kRed, sizeof kRed);
      scope.drawFullscreenTriangle();
    });
    last = passes.readBack(*picture, {});
  });
  ASSERT_TRUE(frame->submit());
  closing.reset();
  EXPECT_FALSE(watched.expired()) << "the closing place's frame in flight holds it";
  device().setAskingPlace("opening");
  std::shared_ptr<Pipeline> opening = pipeline("scopesUniformColourFragment");
  EXPECT_EQ(opening, watched.lock()) << "the opening place shares the pipeline still alive";
  ASSERT_TRUE(frame->wait());
  frame.reset();
  ASSERT_TRUE(last && last->ready);
  EXPECT_EQ(pixelAt(*last, 4, 4), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(paint(opening, kBlue), (std::array<int, 4>{0, 0, 255, 255}));

  opening.reset();
  EXPECT_TRUE(watched.expired()) << "the device held on to a pipeline no place or frame holds";
  std::shared_ptr<Pipeline> again = pipeline("scopesUniformColourFragment");
  ASSERT_TRUE(again);
  EXPECT_EQ(paint(again, kRed), (std::array<int, 4>{255, 0, 0, 255}));
  const std::vector<PipelineRecipe> asked = device().pipelinesAsked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].place, "closing");
  EXPECT_EQ(asked[1].place, "opening");
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(FrameKeepTest, AKeptTargetIsSampledByTheScreenPassAfterItsOwnerLetItGo) {
  std::shared_ptr<RenderTarget> screen = target(16, 16, PixelFormat::RGBA8Unorm);
  std::shared_ptr<Pipeline> sample = pipeline("scopesPictureFragment");
  std::unique_ptr<vulkan::Frame> frame = device().newFrame();
  ASSERT_TRUE(frame);
  std::weak_ptr<RenderTarget> watched;
  std::string drawnLabel;
  encode(*frame, [&](FramePasses& passes) {
    std::shared_ptr<RenderTarget> drawn = target(16, 16, PixelFormat::RGBA8Unorm);
    watched = drawn;
    drawnLabel = targetPicture(*drawn)->label;
    drawPass(passes, *drawn, {0.0, 0.5, 1.0, 1.0}, {}, "the place's picture");
    passes.keep(drawn);
  });
  ASSERT_FALSE(watched.expired()) << "the place let its target go; the frame keeps it";
  ASSERT_EQ(screenReads_.size(), 1u);

  vulkan::RenderPassDescription screenPass;
  screenPass.label = "the screen pass";
  vulkan::RenderPassDescription::ColorAttachment colour;
  colour.target = screen.get();
  colour.load = static_cast<std::uint8_t>(LoadAction::Clear);
  screenPass.colorAttachments.push_back(colour);
  screenPass.reads = screenReads_;
  bool sampled = false;
  frame->addPass(std::move(screenPass), [&](EncodeScope& scope) {
    const std::shared_ptr<RenderTarget> drawn = watched.lock();
    if (!drawn) return;
    scope.setPipeline(sample);
    scope.setTexture(drawn->readView(), 0);
    scope.drawFullscreenTriangle();
    sampled = true;
  });
  const std::shared_ptr<vulkan::ReadBack> back = frame->readBackTarget(*screen);
  ASSERT_TRUE(frame->submit());
  ASSERT_TRUE(frame->wait());
  EXPECT_TRUE(sampled) << "the kept target was alive when the screen pass was recorded";
  EXPECT_TRUE(watched.expired());
  EXPECT_TRUE(refusals().empty()) << said();
  ASSERT_TRUE(back->ready);
  const std::uint8_t* pixel = back->pixels.data() + 5 * back->rowBytes + 5 * 4;
  EXPECT_EQ((std::array<int, 4>{pixel[0], pixel[1], pixel[2], pixel[3]}), (std::array<int, 4>{0, 128, 255, 255}));
  const std::vector<std::string>& notes = frame->barrierNotes();
  const std::string madeReadable = "pass 'the screen pass': '" + drawnLabel +
                                   "' ATTACHMENT_OPTIMAL -> READ_ONLY_OPTIMAL, after colour output, before vertex "
                                   "shaders and fragment shaders";
  EXPECT_NE(std::find(notes.begin(), notes.end(), madeReadable), notes.end()) << ::testing::PrintToString(notes);
}

}  // namespace
}  // namespace lum
