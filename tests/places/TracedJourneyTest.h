#pragma once
// What the traced journeys' GPU tests stand on: the place opened on a 320×240 screen (a shape outside 16:9 and
// 16:10, so it traces at its own size), and frames at 60 a second, two beats a second, drawn as the live place
// draws them with the pictures its screen pass samples, or with only those the place kept for it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "places/PlaceScreenTest.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/FramePasses.h"
#include "testing/PlaceFrame.h"

namespace lum::testing {

// `Base`: the device fixture; a place that writes buffers on the graphics takes the one with kernels attached.
template <class Place, class Base = DeviceTest>
class TracedJourneyTest : public PlaceScreenTest<Base> {
 protected:
  static constexpr PixelSize kScreen{320, 240};

  TracedJourneyTest() : PlaceScreenTest<Base>(kScreen) {}

  void SetUp() override {
    PlaceScreenTest<Base>::SetUp();
    if (this->HasFatalFailure()) return;
    ASSERT_TRUE(place_->create(this->context_));
  }

  void TearDown() override {
    place_.reset();
    PlaceScreenTest<Base>::TearDown();
  }

  // `count` frames of `step` seconds with the bands at `bands`, each encoded at `size`; the last picture.
  LinearPicture frames(int count, const std::vector<float>& bands, PixelSize size = kScreen, double step = 1.0 / 60) {
    for (int n = 0; n < count; ++n) {
      hearOne(bands, size, step);
      PlaceFrameOptions options;
      options.encoded = size;
      options.reads = [this](std::vector<const RenderTarget*>& reads) { sampled(reads); };
      EXPECT_TRUE(drawPlaceFrame(this->device(), *place_, *this->screen_, kScreen, options));
    }
    return this->readHalves(*this->screen_);
  }

  // Every band at `level`.
  LinearPicture frames(int count, float level, PixelSize size = kScreen, double step = 1.0 / 60) {
    return frames(count, std::vector<float>(192, level), size, step);
  }

  // `count` frames in silence, encoded at `size`, drawn as the live place draws them: the screen pass reads only
  // the pictures the place's own passes kept for it, so a picture it samples without keeping it is refused there
  // as in the program. The last picture.
  LinearPicture framesAsShown(int count, PixelSize size = kScreen) {
    const std::vector<float> silence(192, 0.0f);
    const ScreenDepth depth = makeScreenDepth(this->device(), kScreen);
    for (int n = 0; n < count; ++n) {
      hearOne(silence, size, 1.0 / 60);
      std::unique_ptr<vulkan::Frame> frame = this->device().newFrame();
      if (!frame) {
        ADD_FAILURE() << "no frame";
        break;
      }
      PassDescription screenPass;
      screenPass.label = "the screen";
      screenPass.colorAttachments.resize(1);
      screenPass.colorAttachments[0].target = this->screen_.get();
      screenPass.colorAttachments[0].load = LoadAction::Clear;
      {
        std::unique_ptr<FramePasses> passes =
            vulkan::makeFramePasses(this->device(), *frame, nullptr, screenPass.reads);
        if (!passes) break;
        place_->encode(FrameEncoder{nullptr, size, passes.get()});
        std::unique_ptr<PassScope> scope = passes->renderPass(screenPass);
        if (!scope) break;
        place_->drawToScreen(ScreenDraw{scope.get(), depth.states[0], depth.states[1], depth.states[2], kScreen});
      }
      EXPECT_TRUE(frame->submit() && frame->wait());
    }
    return this->readHalves(*this->screen_);
  }

  // How far `screen` lies, at its worst channel, from the bake's developed picture stretched over it, each pixel
  // its nearest, with its light toned at `exposure` as the traced places tone theirs (0: left as it is): near 0
  // when the screen shows the picture being built and nothing over it.
  float apartFromDeveloped(const LinearPicture& screen, float exposure) {
    const RenderTarget& developed = *place_->bake().developed;
    const std::uint32_t width = developed.description().width, height = developed.description().height;
    const LinearPicture film = this->readHalves(developed);
    EXPECT_EQ(film.size(), std::size_t{width} * height * 4);
    const auto tone = [exposure](float value) {
      if (exposure <= 0) return value;
      const float light = value * exposure;
      return std::clamp((light * (2.51f * light + 0.03f)) / (light * (2.43f * light + 0.59f) + 0.14f), 0.0f, 1.0f);
    };
    float worst = 0;
    for (std::uint32_t y = 0; y < kScreen.height && film.size() == std::size_t{width} * height * 4; ++y) {
      for (std::uint32_t x = 0; x < kScreen.width; ++x) {
        const std::size_t from = (std::size_t{y * height / kScreen.height} * width + x * width / kScreen.width) * 4;
        const std::size_t at = (std::size_t{y} * kScreen.width + x) * 4;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(screen[at + c] - tone(film[from + c])));
      }
    }
    return worst;
  }

  double beats_ = 0;
  std::unique_ptr<Place> place_ = std::make_unique<Place>();

 private:
  void hearOne(const std::vector<float>& bands, PixelSize size, double step) {
    beats_ += 2.0 * step;
    Hearing hearing = this->screenHearing();
    hearing.bands = bands.data();
    hearing.bandCount = bands.size();
    hearing.beats = beats_;
    hearing.dt = step;
    hearing.aspect = float(size.width) / float(size.height);
    hearing.width = size.width;
    hearing.height = size.height;
    place_->hear(hearing);
  }

  void sampled(std::vector<const RenderTarget*>& reads) const {
    const std::initializer_list<const RenderTarget*> pictures = {place_->bake().shownPicture(),
                                                                 place_->bake().bestPicture()};
    for (const RenderTarget* read : pictures) {
      if (read != nullptr) reads.push_back(read);
    }
    if constexpr (requires { place_->meetsPicture(); }) {
      if (place_->meetsPicture() != nullptr) reads.push_back(place_->meetsPicture());
    }
    if constexpr (requires { place_->probePicture(); }) {
      if (place_->probePicture() != nullptr) reads.push_back(place_->probePicture());
    }
    if constexpr (requires { place_->guideOnScreen(); }) {
      if (place_->guideOnScreen() != nullptr) reads.push_back(place_->guideOnScreen());
    }
    if constexpr (requires { place_->liveFrame(); }) {
      if (place_->liveFrame() != nullptr) reads.push_back(place_->liveFrame());
    }
  }
};

}  // namespace lum::testing
