// The scenes' own fragments drawn and read back: a painted area shows its canvas inside its box and the frame's
// light outside it, and the lacemaker's bobbins are drawn where the camera sees them and move with their values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "painting/Framing.h"
#include "painting/PaintingParameters.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PipelineDescription.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

class SceneShadersTest : public DeviceTest {
 protected:
  static constexpr std::uint32_t kWidth = 64, kHeight = 40;

  std::shared_ptr<Texture> plain(std::uint8_t grey, std::uint8_t alpha = 255) {
    std::array<std::uint8_t, 16> texels{};
    for (std::size_t i = 0; i < 16; i += 4) texels[i] = texels[i + 1] = texels[i + 2] = grey, texels[i + 3] = alpha;
    return device().createTexture(describePicture(2, 2, PixelFormat::RGBA8sRGB), texels.data(), 8);
  }

  // One fullscreen draw of `fragment` over a target cleared to nothing; `bind` gives it what it reads.
  std::vector<float> draw(const char* fragment, const std::function<void(PassScope&)>& bind) {
    std::shared_ptr<Pipeline> pipeline =
        device().createPipeline("fullscreenVertex", fragment, PixelFormat::RGBA16Float, false, false, false, false, 1);
    EXPECT_TRUE(pipeline) << fragment << ": " << said();
    std::shared_ptr<RenderTarget> target =
        device().createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    if (!pipeline || !target) return {};
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      PassDescription pass;
      pass.label = fragment;
      ColorAttachment colour;
      colour.target = target.get();
      colour.load = LoadAction::Clear;
      pass.colorAttachments.push_back(colour);
      std::unique_ptr<PassScope> scope = passes.renderPass(pass);
      ASSERT_TRUE(scope);
      scope->setPipeline(pipeline);
      bind(*scope);
      scope->drawFullscreenTriangle();
    }));
    return readHalves(*target);
  }

  static std::array<float, 4> at(const std::vector<float>& picture, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * kWidth + x) * 4;
    return {picture[i], picture[i + 1], picture[i + 2], picture[i + 3]};
  }
};

TEST_F(SceneShadersTest, APaintedAreaShowsItsCanvasInsideItsBoxLitByTheFrame) {
  const std::shared_ptr<Texture> light = plain(150), none = plain(0, 0);
  std::array<std::array<float, 4>, 10> uniforms{};
  uniforms[0] = {1, 1, 0, 1};
  uniforms[1] = {1, 0, 0, 0};
  uniforms[5] = {16, 8, 48, 32};
  uniforms[6] = {1.6f, 3, 1, 0.4f};
  for (const char* fragment : {"dutchLacePaintedFragment", "delftRoomPaintedFragment", "nightOfficeCalendarFragment"}) {
    const std::vector<float> picture = draw(fragment, [&](PassScope& scope) {
      for (std::uint32_t g = 0; g < 16; ++g) scope.setTexture(light->readView(), g);
      scope.setTexture(none->readView(), 48);
      scope.setUniforms(uniforms.data(), sizeof uniforms);
    });
    ASSERT_EQ(picture.size(), std::size_t{kWidth} * kHeight * 4) << fragment;
    const std::array<float, 4> outside = at(picture, 4, 4);
    EXPECT_GT(outside[0], 0.05f) << fragment;
    EXPECT_EQ(at(picture, 60, 36), outside) << fragment << ": outside its box the frame's light alone";
    float least = 1e9f, most = -1e9f;
    int differing = 0;
    for (std::uint32_t y = 10; y < 30; ++y) {
      for (std::uint32_t x = 18; x < 46; ++x) {
        const std::array<float, 4> p = at(picture, x, y);
        least = std::min(least, p[0] + p[1] + p[2]), most = std::max(most, p[0] + p[1] + p[2]);
        differing += p != outside ? 1 : 0;
        EXPECT_EQ(p[3], 1.0f);
      }
    }
    EXPECT_GT(differing, 20 * 28 / 2) << fragment << ": its canvas is painted inside the box";
    EXPECT_GT(most - least, 0.1f) << fragment << ": and is not one flat colour";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// The bobbins' pillow a metre in front of the eye, filling the middle of the picture.
PaintingParameters pillowBlock() {
  Framing framing;
  framing.eye = {0, 0.25f, 0.9f}, framing.look = {0, 0.12f, 0}, framing.focalLength = 35;
  FramingThing& pillow = framing.things[8];
  pillow.present = 1, pillow.width = 0.4f, pillow.depth = 0.24f, pillow.height = 0.32f;
  PaintingParameters block;
  return paintingParameters(block, framing, -1, 0);
}

TEST_F(SceneShadersTest, TheBobbinsAreDrawnWhereTheEyeSeesThemAndSwing) {
  const PaintingParameters block = pillowBlock();
  // The live draws learn the picture's size from the first group's picture.
  const std::vector<std::uint8_t> dark(std::size_t{kWidth} * kHeight * 4, 0);
  const std::shared_ptr<Texture> sized =
      device().createTexture(describePicture(kWidth, kHeight, PixelFormat::RGBA8sRGB), dark.data(), kWidth * 4);
  const auto bobbins = [&](float swing) {
    std::array<float, 72> live{};
    for (int k = 0; k < 16; ++k) live[2 * k] = swing * (k % 2 == 0 ? 1.0f : -1.0f);
    live[68] = 32;  // values given
    return draw("dutchLaceLiveFragment", [&](PassScope& scope) {
      scope.setTexture(sized->readView(), 0);
      scope.setFragmentBytes(live.data(), sizeof live, 1);
      scope.setFragmentBytes(&block, sizeof block, 2);
    });
  };
  const std::vector<float> still = bobbins(0.0f), swung = bobbins(0.05f);
  ASSERT_FALSE(still.empty());
  int drawn = 0, moved = 0, edges = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const bool here = at(still, x, y)[3] > 0.5f;
      drawn += here ? 1 : 0;
      moved += here != (at(swung, x, y)[3] > 0.5f) ? 1 : 0;
      edges += here && (x < 4 || x >= kWidth - 4) ? 1 : 0;
    }
  }
  EXPECT_GT(drawn, 40) << "threads and bobbins hang across the pillow's front";
  EXPECT_LT(drawn, static_cast<int>(kWidth * kHeight / 2)) << "and leave the rest of the picture as it was";
  EXPECT_EQ(edges, 0) << "nothing is drawn beyond the pillow's sides";
  EXPECT_GT(moved, 10) << "swung, they are drawn elsewhere";
  EXPECT_TRUE(refusals().empty()) << said();
}

Framing standInFraming(const std::string& name) {
  std::ifstream file(buildFolder() + "/Resources/" + name + ".framing");
  std::stringstream text;
  text << file.rdbuf();
  Framing framing;
  std::string error;
  EXPECT_TRUE(framingText(text.str(), name, framing, error)) << error;
  return framing;
}

// Each painting's live fragment over its own stand-in framing: its things are drawn where the eye sees them, over
// part of the picture only, and where its values say nothing is there, nothing is drawn.
TEST_F(SceneShadersTest, EachLiveFragmentDrawsItsThingsWhereItsPaintingPlacesThem) {
  struct Case {
    const char* painting;
    const char* fragment;
    void (*live)(std::array<float, 72>&);
    bool restsUnseen;  // with every value 0 nothing shows
  };
  const Case cases[] = {
      {"dutchlace", "dutchLaceLiveFragment", [](auto& v) { v[0] = 0.02f; }, false},
      {"delftroom", "delftRoomLiveFragment", [](auto& v) { v[0] = v[1] = v[2] = v[3] = 0.6f; }, false},
      {"nightoffice", "nightOfficeDeskLiveFragment",
       [](auto& v) { std::fill(v.begin(), v.begin() + 7, 0.8f), v[37] = v[39] = 1; }, false},
      {"nightoffice", "nightOfficeLetteringLiveFragment",
       [](auto& v) {
         for (int m = 0; m < 22; ++m) v[7 + m] = std::sin(static_cast<float>(m));
         v[37] = 1;
       },
       true},
      {"copperkitchen", "copperKitchenFlameFragment", [](auto& v) { v[3] = 0.8f, v[2] = 1; }, false},
      {"copperkitchen", "copperKitchenKettleFragment", [](auto& v) { v[4] = v[5] = 1, v[7] = 0.4f; }, true},
      {"longwater", "longWaterJetFragment", [](auto& v) { v[0] = 1; }, true},
      {"spanishlace", "spanishLaceFlameFragment", [](auto& v) { v[2] = 1, v[7] = 1, v[8] = 1, v[9] = 1; }, false},
      {"spanishlace", "spanishLaceTopFragment", [](auto& v) { v[3] = 0.13f; }, false},
      {"laboca", "laBocaDerrickFragment", [](auto& v) { v[14] = -2, v[15] = -3; }, false},
      {"parasol", "parasolWomanFragment", [](auto& v) { v[6] = 0.01f; }, false},
  };
  const std::vector<std::uint8_t> dark(std::size_t{kWidth} * kHeight * 4, 0);
  const std::shared_ptr<Texture> sized =
      device().createTexture(describePicture(kWidth, kHeight, PixelFormat::RGBA8sRGB), dark.data(), kWidth * 4);
  for (const Case& c : cases) {
    const Framing framing = standInFraming(c.painting);
    PaintingParameters block;
    paintingParameters(block, framing, -1, static_cast<std::int32_t>(framing.groups.size()));
    const auto drawn = [&](bool live) {
      std::array<float, 72> values{};
      if (live) c.live(values);
      values[68] = 64;
      const std::vector<float> picture = draw(c.fragment, [&](PassScope& scope) {
        scope.setTexture(sized->readView(), 0);
        scope.setFragmentBytes(values.data(), sizeof values, 1);
        scope.setFragmentBytes(&block, sizeof block, 2);
      });
      int count = 0;
      for (std::size_t i = 3; i < picture.size(); i += 4) count += picture[i] > 0.5f ? 1 : 0;
      return count;
    };
    const int live = drawn(true);
    EXPECT_GT(live, 0) << c.fragment;
    EXPECT_LT(live, static_cast<int>(kWidth * kHeight * 3 / 5)) << c.fragment << ": only its things";
    if (c.restsUnseen) {
      EXPECT_EQ(drawn(false), 0) << c.fragment << ": at rest nothing shows";
    }
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// The plunge's water lies on the pool's top where the eye sees it and bends with the cast's heights: a flat cast
// and a rippled one cover the same pixels in different colours, and nothing is drawn beyond the pool's rim.
TEST_F(SceneShadersTest, ThePlungesWaterLiesInThePoolAndBendsWithItsCast) {
  const Framing framing = standInFraming("plunge");
  PaintingParameters block;
  paintingParameters(block, framing, -1, static_cast<std::int32_t>(framing.groups.size()));
  const std::vector<std::uint8_t> dark(std::size_t{kWidth} * kHeight * 4, 0);
  const std::shared_ptr<Texture> sized =
      device().createTexture(describePicture(kWidth, kHeight, PixelFormat::RGBA8sRGB), dark.data(), kWidth * 4);
  std::array<float, 72> values{};
  values[0] = 0.8f, values[68] = 21;
  // The cast's grid for a 64 by 40 picture is 3 by 2 cells.
  const auto water = [&](const std::array<float, 6>& heights) {
    const std::shared_ptr<Buffer> cast = device().createBuffer(heights.data(), sizeof heights);
    return draw("plungeLiveFragment", [&](PassScope& scope) {
      scope.setTexture(sized->readView(), 0);
      scope.setFragmentBytes(values.data(), sizeof values, 1);
      scope.setFragmentBytes(&block, sizeof block, 2);
      scope.setFragmentBuffer(cast, 3);
    });
  };
  const std::vector<float> flat = water({}), rippled = water({0.03f, -0.03f, 0.03f, -0.02f, 0.04f, -0.03f});
  ASSERT_FALSE(flat.empty() || rippled.empty());
  int drawn = 0, sameCover = 0, changed = 0, edges = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const std::array<float, 4> a = at(flat, x, y), b = at(rippled, x, y);
      const bool here = a[3] > 0.5f;
      drawn += here ? 1 : 0;
      sameCover += here == (b[3] > 0.5f) ? 1 : 0;
      changed += here && std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 0.02f ? 1 : 0;
      edges += here && (y < 15 || x < 4 || x >= kWidth - 4) ? 1 : 0;
    }
  }
  EXPECT_GT(drawn, 60) << "the pool's water fills the foreground";
  EXPECT_LT(drawn, static_cast<int>(kWidth * kHeight / 3)) << "and only the pool";
  EXPECT_EQ(edges, 0) << "nothing above the horizon or beside the pool";
  EXPECT_EQ(sameCover, static_cast<int>(kWidth * kHeight)) << "the heights bend the light, not the pool's rim";
  EXPECT_GT(changed, drawn / 3) << "the rippled water shows other colours";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The parasol's clouds come from the kept field slid by the drift, only in the sky: one dense column of cells
// shows as a band of cloud above the horizon, moved across by a quarter of the picture as the drift runs on.
TEST_F(SceneShadersTest, TheParasolsCloudsDriftAcrossTheSkyOnly) {
  const Framing framing = standInFraming("parasol");
  PaintingParameters block;
  paintingParameters(block, framing, -1, static_cast<std::int32_t>(framing.groups.size()));
  const std::vector<std::uint8_t> dark(std::size_t{kWidth} * kHeight * 4, 0);
  const std::shared_ptr<Texture> sized =
      device().createTexture(describePicture(kWidth, kHeight, PixelFormat::RGBA8sRGB), dark.data(), kWidth * 4);
  // The field's grid for a 64 by 40 picture is 4 by 2 cells; only the first column is cloud.
  const std::array<float, 8> field{1, 0, 0, 0, 1, 0, 0, 0};
  const std::shared_ptr<Buffer> cast = device().createBuffer(field.data(), sizeof field);
  const auto clouds = [&](float drift) {
    std::array<float, 72> values{};
    values[0] = 1, values[1] = drift, values[68] = 13;
    return draw("parasolCloudsFragment", [&](PassScope& scope) {
      scope.setTexture(sized->readView(), 0);
      scope.setFragmentBytes(values.data(), sizeof values, 1);
      scope.setFragmentBytes(&block, sizeof block, 2);
      scope.setFragmentBuffer(cast, 3);
    });
  };
  const std::vector<float> still = clouds(0), drifted = clouds(480);
  ASSERT_FALSE(still.empty() || drifted.empty());
  // The middle of the cloud band's columns in the sky's top rows, taken round the picture's width since the field
  // wraps, in columns; and any cloud below the horizon.
  const auto band = [&](const std::vector<float>& picture) {
    const float turn = 6.2831853f / static_cast<float>(kWidth);
    float across = 0, along = 0;
    int low = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        const float cover = at(picture, x, y)[3];
        const float angle = turn * static_cast<float>(x);
        if (y < 4) across += cover * std::cos(angle), along += cover * std::sin(angle);
        low += y >= kHeight * 3 / 5 && cover > 0.01f ? 1 : 0;
      }
    }
    EXPECT_EQ(low, 0) << "no cloud below the horizon";
    EXPECT_GT(std::hypot(across, along), 1.0f) << "the dense column shows as cloud";
    return std::atan2(along, across) / turn;
  };
  const float first = band(still), moved = band(drifted);
  EXPECT_NEAR(first, 8.0f, 3.0f) << "over the first column of cells";
  EXPECT_NEAR(moved, first - kWidth / 4.0f, 3.0f) << "the drift slides the field a quarter of the picture";
  EXPECT_TRUE(refusals().empty()) << said();
}

}  // namespace
}  // namespace lum::testing
