#pragma once
// What most place GPU tests stand on: a screen picture of one size, the context a place is made in, the uniforms
// and hearing handed to it, and a frame drawn as the live place draws it, then read back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "effect/Effect.h"
#include "effect/StatLine.h"
#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "render/ComputeFixture.h"
#include "render/DeviceFixture.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/Resources.h"
#include "render/TextureDescription.h"
#include "testing/BlockWords.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum::testing {

// `Base` is DeviceTest, or ComputeDeviceTest for places that run kernels.
template <class Base>
class PlaceScreenTest : public Base {
 protected:
  explicit PlaceScreenTest(PixelSize size) : size_(size) {}

  void SetUp() override {
    Base::SetUp();
    if (this->HasFatalFailure()) return;
    screen_ = this->device().createRenderTarget(
        describePicture(size_.width, size_.height, PixelFormat::RGBA16Float));
    ASSERT_TRUE(screen_);
    context_.device = &this->device();
    context_.size = size_;
  }

  void TearDown() override {
    screen_.reset();
    Base::TearDown();
  }

  // A place made from `context_`; `said` receives what it wrote to the log. Null, and a failure, when refused.
  template <class Place>
  std::unique_ptr<Place> openPlace(std::string& said) {
    auto place = std::make_unique<Place>();
    ::testing::internal::CaptureStderr();
    const bool made = place->create(context_);
    said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(made) << said;
    return made ? std::move(place) : nullptr;
  }

  template <class Place>
  std::unique_ptr<Place> openPlace() {
    std::string said;
    return openPlace<Place>(said);
  }

  // A hearing of the screen's size that hands over `uniforms_` and `heard_`, with the aspect set in both.
  Hearing screenHearing() {
    uniforms_.aspect = float(size_.width) / float(size_.height);
    Hearing hearing;
    hearing.width = size_.width;
    hearing.height = size_.height;
    hearing.aspect = uniforms_.aspect;
    hearing.uniforms = &uniforms_;
    hearing.heard = &heard_;
    return hearing;
  }

  // `place`'s frame drawn, its screen pass reading what `shown` answers; its watched buffers are then told the
  // frame completed, as the live frame does, and the screen is read back.
  LinearPicture drawAndRead(EffectModule& place, const std::function<const RenderTarget*()>& shown) {
    EXPECT_TRUE(drawPlaceFrame(this->device(), place, *screen_, size_, shown));
    for (const auto& buffer : place.frameWatchers()) buffer->frameCompleted();
    return this->readHalves(*screen_);
  }

  // The value of `place`'s statistic `name`; 0, and a failure, when it has none.
  static double statistic(EffectModule& place, std::string_view name) {
    std::vector<StatLine> lines;
    place.statistics(lines);
    for (const StatLine& line : lines) {
      if (line.name == name) return line.isCount ? double(line.count) : line.real;
    }
    ADD_FAILURE() << "no statistic " << name;
    return 0;
  }

  PixelSize size_;
  std::shared_ptr<RenderTarget> screen_;
  EffectContext context_;
  FrameUniforms uniforms_{};
  Heard heard_{};
};

}  // namespace lum::testing
