// The scenes' own fragments drawn and read back: a painted area shows its canvas inside its box and the frame's
// light outside it, and the person's picture upright in it, and the lacemaker's bobbins are drawn where the
// camera sees them and move with their values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "painting/Framing.h"
#include "painting/PaintingParameters.h"
#include "painting/ThingPlace.h"
#include "painting/scenes/CloisterScene.h"
#include "painting/scenes/CopperKitchenScene.h"
#include "painting/scenes/DelftRoomScene.h"
#include "painting/scenes/LaBocaDerrickScene.h"
#include "painting/scenes/LaBocaShipsScene.h"
#include "painting/scenes/LongWaterScene.h"
#include "painting/scenes/SpanishLaceScene.h"
#include "places/TwoPictures.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PipelineDescription.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

// The pieces a drawn shape falls into: its covered pixels (coverage above `least`) joined to their eight
// neighbours, and how many pixels they cover.
struct CoveredPieces {
  int pieces = 0;
  int covered = 0;
};

CoveredPieces coveredPieces(const std::vector<float>& rgba, std::uint32_t wide, std::uint32_t high, float least) {
  CoveredPieces found;
  std::vector<int> piece(std::size_t{wide} * high, -1);
  for (std::size_t first = 0; first < piece.size(); ++first) {
    if (rgba[first * 4 + 3] <= least || piece[first] >= 0) continue;
    std::vector<std::size_t> open{first};
    piece[first] = found.pieces;
    while (!open.empty()) {
      const std::size_t at = open.back();
      open.pop_back();
      ++found.covered;
      const int x = static_cast<int>(at % wide), y = static_cast<int>(at / wide);
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= static_cast<int>(wide) || ny >= static_cast<int>(high)) continue;
          const std::size_t next = static_cast<std::size_t>(ny) * wide + static_cast<std::size_t>(nx);
          if (rgba[next * 4 + 3] > least && piece[next] < 0) piece[next] = found.pieces, open.push_back(next);
        }
      }
    }
    ++found.pieces;
  }
  return found;
}

class SceneShadersTest : public DeviceTest {
 protected:
  static constexpr std::uint32_t kWidth = 64, kHeight = 40;

  std::shared_ptr<Texture> plain(std::uint8_t grey, std::uint8_t alpha = 255) {
    std::array<std::uint8_t, 16> texels{};
    for (std::size_t i = 0; i < 16; i += 4) texels[i] = texels[i + 1] = texels[i + 2] = grey, texels[i + 3] = alpha;
    return device().createTexture(describePicture(2, 2, PixelFormat::RGBA8sRGB), texels.data(), 8);
  }

  // A dark picture of the picture's size: the live draws learn the picture's size from the first group's one.
  std::shared_ptr<Texture> pictureSized(std::uint32_t width = kWidth, std::uint32_t height = kHeight) {
    const std::vector<std::uint8_t> dark(std::size_t{width} * height * 4, 0);
    return device().createTexture(describePicture(width, height, PixelFormat::RGBA8sRGB), dark.data(), width * 4);
  }

  // The lamp groups' pictures a live draw reads: one picture at all sixteen slots, as a painting of one group binds.
  static void bindPictures(PassScope& scope, const Texture& picture) {
    for (std::uint32_t g = 0; g < 16; ++g) scope.setTexture(picture.readView(), g);
  }

  // The compose pass's weights for a painting of one lamp group, weighed 1, at an exposure of 1.
  static void bindOneGroupWeights(PassScope& scope) {
    std::array<std::array<float, 4>, 10> weights{};
    weights[0] = {1, 1, 1, 1}, weights[1] = {1, 0, 0, 0};
    scope.setUniforms(weights.data(), sizeof weights);
  }

  // One fullscreen draw of `fragment` over a target of `width` by `height` cleared to nothing.
  std::vector<float> drawSized(const char* fragment, std::uint32_t width, std::uint32_t height,
                               const std::function<void(PassScope&)>& bind) {
    return drawInto(device().createRenderTarget(describePicture(width, height, PixelFormat::RGBA16Float)), fragment,
                    bind);
  }

  // One fullscreen draw of `fragment` over a target cleared to nothing; `bind` gives it what it reads.
  std::vector<float> draw(const char* fragment, const std::function<void(PassScope&)>& bind) {
    return drawInto(device().createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float)),
                    fragment, bind);
  }
  // The parasol's clouds row over a picture of the fixture's size, its live values and the kept cloud field given.
  std::vector<float> parasolClouds(const std::array<float, 72>& values, const PaintingParameters& block,
                                   const std::shared_ptr<Buffer>& field) {
    const std::shared_ptr<Texture> sized = pictureSized();
    return draw("parasolCloudsFragment", [&](PassScope& scope) {
      bindPictures(scope, *sized);
      scope.setFragmentBytes(values.data(), sizeof values, 1);
      scope.setFragmentBytes(&block, sizeof block, 2);
      scope.setFragmentBuffer(field, 3);
    });
  }
  std::vector<float> drawInto(const std::shared_ptr<RenderTarget>& target, const char* fragment,
                              const std::function<void(PassScope&)>& bind,
                              const std::vector<const RenderTarget*>& reads = {}) {
    std::shared_ptr<Pipeline> pipeline =
        device().createPipeline("fullscreenVertex", fragment, PixelFormat::RGBA16Float, false, false, false, false, 1);
    EXPECT_TRUE(pipeline) << fragment << ": " << said();
    if (!pipeline || !target) return {};
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      PassDescription pass;
      pass.label = fragment;
      ColorAttachment colour;
      colour.target = target.get();
      colour.load = LoadAction::Clear;
      pass.colorAttachments.push_back(colour);
      pass.reads = reads;
      std::unique_ptr<PassScope> scope = passes.renderPass(pass);
      ASSERT_TRUE(scope);
      scope->setPipeline(pipeline);
      bind(*scope);
      scope->drawFullscreenTriangle();
    }));
    return readHalves(*target);
  }

  // What the lacemaker's live fragment reads of her curtain when none is seen: the frame's weights, a cloth's
  // buffers, a picture of the triangles seen too small to hold it, a cover of two far layers and no plate.
  void bindNoCurtain(PassScope& scope) {
    if (!clothStandIn_) {
      const std::array<float, 16> zeros{};
      const std::array<std::uint16_t, 8> far{0x7BFF, 0x7BFF, 0x7BFF, 0x7BFF, 0x7BFF, 0x7BFF, 0x7BFF, 0x7BFF};
      const std::array<std::uint32_t, 1> none{};
      clothStandIn_ = device().createBuffer(zeros.data(), sizeof zeros);
      TextureDescription layered = describePicture(1, 1, PixelFormat::RGBA16Float);
      layered.layers = 2;
      noCover_ = device().createTexture(layered, far.data(), 8);
      noSeen_ = device().createTexture(describePicture(1, 1, PixelFormat::R32Uint), none.data(), 4);
      noPlate_ = device().createTexture(describePicture(1, 1, PixelFormat::R32Float), zeros.data(), 4);
    }
    bindOneGroupWeights(scope);
    for (std::uint32_t slot = 5; slot <= 8; ++slot) scope.setFragmentBuffer(clothStandIn_, slot);
    scope.setTexture(noSeen_->readView(), 48);
    scope.setTexture(noCover_->readView(), 49);
    scope.setTexture(noPlate_->readView(), 50);
    scope.setTexture(noPlate_->readView(), 51);
  }

  // The parasol's live rows as the painting draws them, one after the other into one smaller picture of `wide` by
  // `high` cleared to `beneath`, each replacing what the picture held where it draws: the clouds' row from `sky`
  // and then, when given, the woman's from `woman`, both over the cloud field `field` of the picture `sized`.
  std::vector<float> parasolRows(const PaintingParameters& block, const Texture& sized,
                                 const std::shared_ptr<Buffer>& field, const std::array<float, 72>& sky,
                                 const std::array<float, 72>* woman, std::uint32_t wide, std::uint32_t high,
                                 std::array<double, 4> beneath = {}) {
    const std::shared_ptr<RenderTarget> target =
        device().createRenderTarget(describePicture(wide, high, PixelFormat::RGBA16Float));
    std::vector<std::shared_ptr<Pipeline>> pipelines;
    for (const char* fragment : {"parasolCloudsFragment", "parasolWomanFragment"}) {
      pipelines.push_back(device().createPipeline("fullscreenVertex", fragment, PixelFormat::RGBA16Float, false,
                                                  false, false, false, 1));
      EXPECT_TRUE(pipelines.back()) << fragment << ": " << said();
      if (!pipelines.back()) return {};
    }
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      PassDescription pass;
      pass.label = "the parasol's live rows";
      ColorAttachment colour;
      colour.target = target.get();
      colour.load = LoadAction::Clear;
      colour.clearColor = beneath;
      pass.colorAttachments.push_back(colour);
      std::unique_ptr<PassScope> scope = passes.renderPass(pass);
      ASSERT_TRUE(scope);
      for (std::size_t row = 0; row < (woman != nullptr ? 2u : 1u); ++row) {
        const std::array<float, 72>& values = row == 0 ? sky : *woman;
        scope->setPipeline(pipelines[row]);
        scope->setTexture(sized.readView(), 0);
        scope->setFragmentBytes(values.data(), sizeof values, 1);
        scope->setFragmentBytes(&block, sizeof block, 2);
        scope->setFragmentBuffer(field, 3);
        scope->drawFullscreenTriangle();
      }
    }));
    return readHalves(*target);
  }

  static std::array<float, 4> at(const std::vector<float>& picture, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * kWidth + x) * 4;
    return {picture[i], picture[i + 1], picture[i + 2], picture[i + 3]};
  }

  void TearDown() override {
    clothStandIn_.reset(), noCover_.reset(), noSeen_.reset(), noPlate_.reset();
    DeviceTest::TearDown();
  }

 private:
  std::shared_ptr<Buffer> clothStandIn_;
  std::shared_ptr<Texture> noCover_, noSeen_, noPlate_;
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
      bindPictures(scope, *light);
      // The person's picture and the one it replaces: none.
      for (std::uint32_t slot = 48; slot <= 49; ++slot) scope.setTexture(none->readView(), slot);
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

TEST_F(SceneShadersTest, APaintedAreaShowsThePersonsPictureTheRightWayUp) {
  const std::shared_ptr<Texture> light = plain(150), none = plain(0, 0);
  const std::shared_ptr<Texture> chosen = TwoPictures::twoBands(device(), {20, 20, 230}, {230, 20, 20});
  std::array<std::array<float, 4>, 10> uniforms{};
  uniforms[0] = {1, 1, 0, 1};
  uniforms[1] = {1, 0, 0, 0};
  uniforms[5] = {16, 8, 48, 32};
  uniforms[6] = {1.6f, 3, 1, 0.4f};
  uniforms[7] = {1, 0, 0, 0};  // the person's pictures, not fading
  const std::vector<float> picture = draw("delftRoomPaintedFragment", [&](PassScope& scope) {
    bindPictures(scope, *light);
    scope.setTexture(chosen->readView(), 48);
    scope.setTexture(none->readView(), 49);
    scope.setUniforms(uniforms.data(), sizeof uniforms);
  });
  ASSERT_EQ(picture.size(), std::size_t{kWidth} * kHeight * 4);
  const std::array<float, 4> top = at(picture, 32, 11), bottom = at(picture, 32, 29);
  EXPECT_GT(top[2], 2 * top[0]) << "blue at the top of the box";
  EXPECT_GT(bottom[0], 2 * bottom[2]) << "red at its bottom";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The picture on the Delft room's wall moves with its round turn, which goes once round in 45 seconds at full
// level and stands still in silence: half a second of a tune at half the level changes a good share of its canvas
// at a glance, and the canvas is the same on either side of the turn's going over from 1 back to 0.
TEST_F(SceneShadersTest, TheDelftRoomsPictureMovesWithItsRoundTurnAndGoesOverItUnbroken) {
  const std::shared_ptr<Texture> light = plain(150), none = plain(0, 0);
  const auto canvas = [&](float turn) {
    std::array<std::array<float, 4>, 10> uniforms{};
    uniforms[0] = {1, 1, 0, 1};
    uniforms[1] = {1, 0, 0, 0};
    uniforms[5] = {0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)};
    uniforms[6] = {1.57f, 3, 1, turn};
    return draw("delftRoomPaintedFragment", [&](PassScope& scope) {
      bindPictures(scope, *light);
      for (std::uint32_t slot = 48; slot <= 49; ++slot) scope.setTexture(none->readView(), slot);
      scope.setUniforms(uniforms.data(), sizeof uniforms);
    });
  };
  const auto changedShare = [](const std::vector<float>& a, const std::vector<float>& b) {
    int changed = 0;
    for (std::size_t i = 0; i + 3 < a.size() && a.size() == b.size(); i += 4) {
      float most = 0;
      for (std::size_t k = 0; k < 3; ++k) most = std::max(most, std::abs(a[i + k] - b[i + k]));
      changed += most > 0.05f ? 1 : 0;
    }
    return static_cast<double>(changed) / (kWidth * kHeight);
  };
  constexpr float kHalfSecondAtHalfLevel = 0.5f * 0.5f / 45.0f;
  const std::vector<float> before = canvas(0.3f), after = canvas(0.3f + kHalfSecondAtHalfLevel);
  ASSERT_EQ(before.size(), std::size_t{kWidth} * kHeight * 4);
  EXPECT_GT(changedShare(before, after), 0.3) << "the clouds, the ripples and the boats move";
  EXPECT_LT(changedShare(canvas(0.99999f), canvas(0.0f)), 0.01) << "no jump as the turn goes over";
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
  const std::shared_ptr<Texture> sized = pictureSized();
  const auto bobbins = [&](float swing) {
    std::array<float, 72> live{};
    for (int k = 0; k < 16; ++k) live[2 * k] = swing * (k % 2 == 0 ? 1.0f : -1.0f);
    live[68] = 32;  // values given
    return draw("dutchLaceLiveFragment", [&](PassScope& scope) {
      bindNoCurtain(scope);
      bindPictures(scope, *sized);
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

// The bobbins hang in pairs, each pair close together and a little apart from the next, as a lacemaker works them:
// along a row through their shanks the gaps between them are of two kinds, not the one even gap of a barcode.
TEST_F(SceneShadersTest, TheBobbinsHangInPairs) {
  constexpr std::uint32_t kWide = 320, kHigh = 180;
  const PaintingParameters block = pillowBlock();
  const std::shared_ptr<Texture> sized = pictureSized(kWide, kHigh);
  std::array<float, 72> live{};
  live[68] = 32;  // values given, all at rest
  const std::vector<float> picture =
      drawInto(device().createRenderTarget(describePicture(kWide, kHigh, PixelFormat::RGBA16Float)),
               "dutchLaceLiveFragment", [&](PassScope& scope) {
                 bindNoCurtain(scope);
                 scope.setTexture(sized->readView(), 0);
                 scope.setFragmentBytes(live.data(), sizeof live, 1);
                 scope.setFragmentBytes(&block, sizeof block, 2);
               });
  ASSERT_EQ(picture.size(), std::size_t{kWide} * kHigh * 4);
  // The row crossing the most separate bobbins, and the gaps between them there.
  std::vector<int> gaps;
  for (std::uint32_t y = 0; y < kHigh; ++y) {
    std::vector<int> starts, ends;
    bool before = false;
    for (std::uint32_t x = 0; x < kWide; ++x) {
      const bool here = picture[(std::size_t{y} * kWide + x) * 4 + 3] > 0.5f;
      if (here && !before) starts.push_back(static_cast<int>(x));
      if (!here && before) ends.push_back(static_cast<int>(x));
      before = here;
    }
    if (starts.size() < 12 || starts.size() <= gaps.size() + 1) continue;
    gaps.clear();
    for (std::size_t k = 1; k < starts.size() && k - 1 < ends.size(); ++k) gaps.push_back(starts[k] - ends[k - 1]);
  }
  ASSERT_GE(gaps.size(), 11u) << "a row crosses most of the sixteen bobbins";
  const auto [least, most] = std::minmax_element(gaps.begin(), gaps.end());
  EXPECT_GE(*most, 2 * std::max(*least, 1)) << "close within a pair, apart between pairs";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The processor's bobbins, looked for only where the eye's way passes near them, are the same as those looked for
// at every pixel: near and far, the pillow turned, its bobbins still and swung their widest. Through the long lens
// a pixel is small beside their swing, so that a look that left out the swing, or the pillow's turn seen from its
// side, would miss the outermost.
TEST_F(SceneShadersTest, TheBobbinsLookedForOnlyNearThemAreTheSameBobbins) {
  struct Case {
    const char* what;
    float eyeX, eyeZ, turn, swing, lens;
  };
  const Case cases[] = {{"a metre off, still", 0.3f, 0.9f, 0, 0, 35},
                        {"a metre off, swung", 0.3f, 0.9f, 0, 0.05f, 35},
                        {"three metres off through a long lens, swung", 0.3f, 3.0f, 0, 0.05f, 200},
                        {"turned a little, swung", 0.3f, 3.0f, 35, 0.05f, 200},
                        {"turned to face an eye at its side, swung", 3.0f, 0.1f, 90, 0.05f, 200}};
  const std::shared_ptr<Texture> sized = pictureSized();
  for (const Case& c : cases) {
    Framing framing;
    framing.eye = {c.eyeX, 0.25f, c.eyeZ}, framing.look = {0, 0.12f, 0}, framing.focalLength = c.lens;
    FramingThing& pillow = framing.things[8];
    pillow.present = 1, pillow.turn = c.turn, pillow.width = 0.4f, pillow.depth = 0.24f, pillow.height = 0.32f;
    PaintingParameters block;
    paintingParameters(block, framing, -1, 0);
    std::array<float, 72> live{};
    // Each half swung out towards its own side of the pillow and towards the eye.
    for (int k = 0; k < 16; ++k) live[2 * k] = c.swing * (k < 8 ? -1.0f : 1.0f), live[2 * k + 1] = c.swing;
    live[68] = 32;  // values given
    const auto bobbins = [&](const char* fragment) {
      return draw(fragment, [&](PassScope& scope) {
        bindNoCurtain(scope);
        bindPictures(scope, *sized);
        scope.setFragmentBytes(live.data(), sizeof live, 1);
        scope.setFragmentBytes(&block, sizeof block, 2);
      });
    };
    const std::vector<float> everywhere = bobbins("dutchLaceLiveFragment");
    ASSERT_FALSE(everywhere.empty()) << c.what;
    int drawn = 0;
    for (std::size_t i = 3; i < everywhere.size(); i += 4) drawn += everywhere[i] > 0.5f ? 1 : 0;
    EXPECT_GT(drawn, 10) << c.what << ": the bobbins show";
    EXPECT_EQ(bobbins("dutchLaceLiveNearFragment"), everywhere) << c.what;
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

PaintingParameters standInBlock(const Framing& framing) {
  PaintingParameters block;
  return paintingParameters(block, framing, -1, static_cast<std::int32_t>(framing.groups.size()));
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
      // The lettering is gilt on the desk's front: it is there at rest too.
      {"nightoffice", "nightOfficeLetteringLiveFragment",
       [](auto& v) {
         for (int m = 0; m < 22; ++m) v[7 + m] = std::sin(static_cast<float>(m));
         v[37] = 1;
       },
       false},
      {"copperkitchen", "copperKitchenFlameFragment", [](auto& v) { v[3] = 0.8f, v[2] = 1; }, false},
      {"copperkitchen", "copperKitchenKettleFragment", [](auto& v) { v[4] = v[5] = 1, v[7] = 0.4f; }, true},
      {"longwater", "longWaterJetFragment", [](auto& v) { v[0] = 1; }, true},
      {"spanishlace", "spanishLaceFlameFragment", [](auto& v) { v[2] = 1, v[7] = 1, v[8] = 1, v[9] = 1; }, false},
      {"spanishlace", "spanishLaceTopFragment", [](auto& v) { v[3] = 0.13f; }, false},
      {"laboca", "laBocaDerrickFragment", [](auto& v) { v[14] = -2, v[15] = -3; }, false},
      {"parasol", "parasolWomanFragment", [](auto& v) { v[6] = 0.01f; }, false},
  };
  const std::shared_ptr<Texture> sized = pictureSized();
  // The kept buffer a row may read at slot 3, here a clear sky for the parasol's veil to lie over.
  const std::vector<float> clearSky(std::size_t{4} * 2, 0.0f);
  const std::shared_ptr<Buffer> kept = device().createBuffer(clearSky.data(), clearSky.size() * sizeof(float));
  for (const Case& c : cases) {
    const Framing framing = standInFraming(c.painting);
    const PaintingParameters block = standInBlock(framing);
    const auto drawn = [&](bool live) {
      std::array<float, 72> values{};
      if (live) c.live(values);
      values[68] = 64;
      const std::vector<float> picture = draw(c.fragment, [&](PassScope& scope) {
        bindNoCurtain(scope);
        bindPictures(scope, *sized);
        scope.setFragmentBytes(values.data(), sizeof values, 1);
        scope.setFragmentBytes(&block, sizeof block, 2);
        scope.setFragmentBuffer(kept, 3);
      });
      // Counted where they cover a tenth of a pixel: the woman's veil, finer than a pixel here, covers its share.
      int count = 0;
      for (std::size_t i = 3; i < picture.size(); i += 4) count += picture[i] > 0.1f ? 1 : 0;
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

// The night office's lettering is words drawn by the trace, not a bar of light: along its busiest row the lit
// pixels fall into many separate runs (the letters' strokes), and a trace high at every place raises the words
// above where a trace low at every place leaves them.
TEST_F(SceneShadersTest, TheNightOfficesLettersRideTheSoundsTrace) {
  constexpr std::uint32_t kWide = 320, kHigh = 180;
  const Framing framing = standInFraming("nightoffice");
  const PaintingParameters block = standInBlock(framing);
  const std::shared_ptr<Texture> sized = pictureSized(kWide, kHigh);
  struct Lit {
    double meanRow = 0;
    int pixels = 0;
    int runsInBusiestRow = 0;
  };
  const auto lettering = [&](float trace) {
    std::array<float, 72> values{};
    for (int m = 0; m < 22; ++m) values[static_cast<std::size_t>(7 + m)] = m == 7 ? 0.0f : trace;
    values[37] = 1, values[68] = 50;
    const std::vector<float> picture = drawInto(
        device().createRenderTarget(describePicture(kWide, kHigh, PixelFormat::RGBA16Float)),
        "nightOfficeLetteringLiveFragment", [&](PassScope& scope) {
          bindNoCurtain(scope);
          bindPictures(scope, *sized);
          scope.setFragmentBytes(values.data(), sizeof values, 1);
          scope.setFragmentBytes(&block, sizeof block, 2);
        });
    Lit lit;
    if (picture.size() != std::size_t{kWide} * kHigh * 4) return lit;
    double rows = 0;
    int busiest = 0;
    for (std::uint32_t y = 0; y < kHigh; ++y) {
      int inRow = 0, runs = 0;
      bool before = false;
      for (std::uint32_t x = 0; x < kWide; ++x) {
        const bool here = picture[(std::size_t{y} * kWide + x) * 4 + 3] > 0.5f;
        inRow += here ? 1 : 0;
        runs += here && !before ? 1 : 0;
        before = here;
      }
      lit.pixels += inRow, rows += static_cast<double>(y) * inRow;
      if (inRow > busiest) busiest = inRow, lit.runsInBusiestRow = runs;
    }
    lit.meanRow = lit.pixels > 0 ? rows / lit.pixels : 0;
    return lit;
  };
  const Lit high = lettering(1.0f), low = lettering(-1.0f);
  ASSERT_GT(high.pixels, 0);
  ASSERT_GT(low.pixels, 0);
  EXPECT_GE(high.runsInBusiestRow, 10) << "letters, not one bar";
  EXPECT_GE(low.runsInBusiestRow, 10) << "letters, not one bar";
  EXPECT_LT(high.meanRow + 1.0, low.meanRow) << "a high trace raises the words";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The night office's lettering is gilt laid on the desk's front, not a light the music switches on: it shows with
// every value at rest, lit by the light of the desk's front about it, far brighter there than the dark wood it lies
// on, and brighter on a lighter picture than on a darker one.
TEST_F(SceneShadersTest, TheNightOfficesGiltLettersTakeTheLightOfTheDesksFront) {
  constexpr std::uint32_t kWide = 320, kHigh = 180;
  const Framing framing = standInFraming("nightoffice");
  const PaintingParameters block = standInBlock(framing);
  struct Seen {
    int pixels = 0;
    double brightest = 0;
  };
  // The lettering over a grey picture of one sRGB level, every live value 0.
  const auto lettering = [&](std::uint8_t level) {
    const std::vector<std::uint8_t> grey(std::size_t{kWide} * kHigh * 4, level);
    const std::shared_ptr<Texture> under =
        device().createTexture(describePicture(kWide, kHigh, PixelFormat::RGBA8sRGB), grey.data(), kWide * 4);
    std::array<float, 72> values{};
    values[68] = 50;
    const std::vector<float> picture = drawInto(
        device().createRenderTarget(describePicture(kWide, kHigh, PixelFormat::RGBA16Float)),
        "nightOfficeLetteringLiveFragment", [&](PassScope& scope) {
          bindNoCurtain(scope);
          bindPictures(scope, *under);
          scope.setFragmentBytes(values.data(), sizeof values, 1);
          scope.setFragmentBytes(&block, sizeof block, 2);
        });
    Seen seen;
    for (std::size_t i = 0; i + 3 < picture.size(); i += 4) {
      if (picture[i + 3] < 0.5f) continue;
      ++seen.pixels;
      const double luminance = 0.2126 * picture[i] + 0.7152 * picture[i + 1] + 0.0722 * picture[i + 2];
      seen.brightest = std::max(seen.brightest, luminance);
    }
    return seen;
  };
  // The compose pass's tone of the wood's own light: sRGB 40 is a light of 0.021, 90 of 0.102.
  const auto toned = [](double light) {
    return light * (2.51 * light + 0.03) / (light * (2.43 * light + 0.59) + 0.14);
  };
  const Seen dim = lettering(40), lit = lettering(90);
  EXPECT_GT(dim.pixels, 200) << "the words are there with no music";
  EXPECT_GT(dim.brightest, 4.0 * toned(0.021)) << "the gilt gives back far more light than the wood about it";
  EXPECT_GT(lit.brightest, 1.5 * dim.brightest) << "and is as lit as the desk's front is";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The night office's desk lamp lays one soft pool of light on the desk, over the desk's own light: from its
// brightest pixel outward along its row the light only fades, with no dark rings between, until it meets the
// desk's own light where the pool ends, with no edge there.
TEST_F(SceneShadersTest, TheNightOfficesLampPoolFadesSmoothlyFromItsMiddle) {
  constexpr std::uint32_t kWide = 320, kHigh = 180;
  constexpr std::uint8_t kDesk = 60;  // sRGB 60 is a light of 0.045, which the compose pass tones to 0.014
  const Framing framing = standInFraming("nightoffice");
  const PaintingParameters block = standInBlock(framing);
  const std::vector<std::uint8_t> grey(std::size_t{kWide} * kHigh * 4, kDesk);
  const std::shared_ptr<Texture> under =
      device().createTexture(describePicture(kWide, kHigh, PixelFormat::RGBA8sRGB), grey.data(), kWide * 4);
  std::array<float, 72> values{};
  values[37] = values[39] = 1, values[68] = 50;
  const std::vector<float> picture = drawInto(
      device().createRenderTarget(describePicture(kWide, kHigh, PixelFormat::RGBA16Float)),
      "nightOfficeDeskLiveFragment", [&](PassScope& scope) {
        bindNoCurtain(scope);
        bindPictures(scope, *under);
        scope.setFragmentBytes(values.data(), sizeof values, 1);
        scope.setFragmentBytes(&block, sizeof block, 2);
      });
  ASSERT_EQ(picture.size(), std::size_t{kWide} * kHigh * 4);
  const auto shown = [&](std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * kWide + x) * 4;
    return picture[i + 3] < 0.5f ? -1.0 : 0.2126 * picture[i] + 0.7152 * picture[i + 1] + 0.0722 * picture[i + 2];
  };
  std::uint32_t middleX = 0, middleY = 0;
  for (std::uint32_t y = 0; y < kHigh; ++y) {
    for (std::uint32_t x = 0; x < kWide; ++x) {
      if (shown(x, y) > shown(middleX, middleY)) middleX = x, middleY = y;
    }
  }
  const double toned = 0.045 * (2.51 * 0.045 + 0.03) / (0.045 * (2.43 * 0.045 + 0.59) + 0.14);
  ASSERT_GT(shown(middleX, middleY), toned + 0.05) << "the pool is lit";
  for (const int way : {-1, 1}) {
    int run = 0, rises = 0;
    double last = shown(middleX, middleY);
    for (int x = static_cast<int>(middleX) + way; x >= 0 && x < static_cast<int>(kWide); x += way) {
      const double here = shown(static_cast<std::uint32_t>(x), middleY);
      if (here < 0.0) break;
      rises += here > last + 0.004 ? 1 : 0;
      last = here, ++run;
    }
    EXPECT_GE(run, 12) << "side " << way << ": one pool many pixels wide, not a ring a pixel thick";
    EXPECT_EQ(rises, 0) << "side " << way << ": fading outward, no rings";
    EXPECT_NEAR(last, toned, 0.01) << "side " << way << ": its rim is the desk's own light";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// The plunge's water lies on the pool's top where the eye sees it and bends with the cast's heights: a flat cast
// and a rippled one cover the same pixels in different colours, and nothing is drawn beyond the pool's rim.
TEST_F(SceneShadersTest, ThePlungesWaterLiesInThePoolAndBendsWithItsCast) {
  const Framing framing = standInFraming("plunge");
  const PaintingParameters block = standInBlock(framing);
  const std::shared_ptr<Texture> sized = pictureSized();
  std::array<float, 72> values{};
  values[0] = 0.8f, values[68] = 21;
  // The cast's grid for a 64 by 40 picture is 3 by 2 cells.
  const auto water = [&](const std::array<float, 6>& heights) {
    const std::shared_ptr<Buffer> cast = device().createBuffer(heights.data(), sizeof heights);
    return draw("plungeLiveFragment", [&](PassScope& scope) {
      bindNoCurtain(scope);
      bindPictures(scope, *sized);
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

// What the music moves in the three paintings whose music showed least, drawn at rest (or a moment before) and as a
// tune moves it over a stand-in picture: the Delft room's half-doors swung open in its doorway, and rocked on their
// hinges by a beat while the music holds them open, however loud; the long water ruffled by the beat's breeze, the
// plunge's lightning. Each changes a share of the picture a person sees at a glance, and only within the part of
// the picture its row gives it (the lightning's bolt in the sky above the pavilion, where each plunge's
// seed puts it).
TEST_F(SceneShadersTest, TheMusicMovesWhatEachPaintingMovesVisiblyWhereItsRowPlacesIt) {
  constexpr std::uint32_t kWide = 160, kHigh = 90;
  // A stand-in lamp group's picture, shaded across and down so that what it mirrors or lights shows its moves.
  std::vector<std::uint8_t> texels(std::size_t{kWide} * kHigh * 4);
  for (std::uint32_t y = 0; y < kHigh; ++y) {
    for (std::uint32_t x = 0; x < kWide; ++x) {
      std::uint8_t* t = &texels[(std::size_t{y} * kWide + x) * 4];
      t[0] = static_cast<std::uint8_t>(40 + (x * 7 + y * 3) % 90), t[1] = static_cast<std::uint8_t>(60 + (y * 5) % 80);
      t[2] = static_cast<std::uint8_t>(50 + ((x / 4 + y / 4) % 2) * 60), t[3] = 255;
    }
  }
  const std::shared_ptr<Texture> group =
      device().createTexture(describePicture(kWide, kHigh, PixelFormat::RGBA8sRGB), texels.data(), kWide * 4);
  const std::array<float, 6> stillCast{};
  const std::shared_ptr<Buffer> cast = device().createBuffer(stillCast.data(), sizeof stillCast);
  struct Case {
    const char* painting;
    const char* fragment;
    int valueCount;
    void (*music)(std::array<float, 72>&);
    void (*before)(std::array<float, 72>&);  // the moment it is weighed against, at rest when none
    ScreenBox (*region)(const Framing&, float, float);
    double leastShare;  // of the picture's pixels that the music changes
  };
  const Case cases[] = {
      // The Delft room's row reaches the whole picture: its low sun falls on the room beyond the doorway.
      {"delftroom", "delftRoomLiveFragment", 4, [](auto& v) { v[0] = v[1] = v[2] = v[3] = 0.8f; }, nullptr,
       delftRoomLiveReach, 0.005},
      // A beat in music too faint to let the sun in stirs the half-doors alone, within the doorway.
      {"delftroom", "delftRoomLiveFragment", 4, [](auto& v) { v[0] = 0.04f; }, nullptr, delftRoomLiveBox, 0.002},
      // Half a second apart in a steady tune the springs stand nearly still, but the beat knocks them forward: the
      // quicker of the two that follow the whole music runs ahead of the slower (or, sinking, behind it). The row
      // keeps the springs' four places only, and so the fragment is given those four, as the program gives them.
      {"delftroom", "delftRoomLiveFragment", 4, [](auto& v) { v[0] = v[2] = v[3] = 0.46f, v[1] = 0.4744f; },
       [](auto& v) { v[0] = v[1] = v[2] = v[3] = 0.46f; }, delftRoomLiveReach, 0.002},
      // At the music's loudest too: a beat swings the leaves on, not against a door already as wide as it goes.
      {"delftroom", "delftRoomLiveFragment", 4, [](auto& v) { v[0] = v[2] = v[3] = 0.8f, v[1] = 0.7808f; },
       [](auto& v) { v[0] = v[1] = v[2] = v[3] = 0.8f; }, delftRoomLiveReach, 0.002},
      {"longwater", "longWaterLifeFragment", 26, [](auto& v) { v[0] = 0.9f, v[1] = 0.2f, v[3] = 30, v[10] = 1; },
       nullptr, longWaterLifeBox, 0.03},
      {"plunge", "plungeLiveFragment", 21, [](auto& v) { v[11] = 1, v[17] = 1, v[12] = 2; }, nullptr, nullptr, 0.3},
  };
  const auto drawn = [&](const char* fragment, const PaintingParameters& block, const std::array<float, 72>& values) {
    return drawInto(device().createRenderTarget(describePicture(kWide, kHigh, PixelFormat::RGBA16Float)), fragment,
                    [&](PassScope& scope) {
                      bindNoCurtain(scope);
                      bindPictures(scope, *group);
                      scope.setFragmentBytes(values.data(), sizeof values, 1);
                      scope.setFragmentBytes(&block, sizeof block, 2);
                      scope.setFragmentBuffer(cast, 3);
                    });
  };
  const float aspect = static_cast<float>(kWide) / static_cast<float>(kHigh);
  for (const Case& c : cases) {
    const Framing framing = standInFraming(c.painting);
    const PaintingParameters block = standInBlock(framing);
    std::array<float, 72> earlier{};
    earlier[68] = static_cast<float>(c.valueCount);
    std::array<float, 72> moved = earlier;
    c.music(moved);
    if (c.before != nullptr) c.before(earlier);
    const std::vector<float> still = drawn(c.fragment, block, earlier), playing = drawn(c.fragment, block, moved);
    ASSERT_EQ(still.size(), std::size_t{kWide} * kHigh * 4) << c.fragment;
    ASSERT_EQ(playing.size(), still.size()) << c.fragment;
    const ScreenBox box = c.region != nullptr ? c.region(framing, aspect, 0.0f) : ScreenBox{1, 0, 0, 1, 1};
    ASSERT_EQ(box.ok, 1) << c.painting;
    int changed = 0, astray = 0;
    for (std::uint32_t y = 0; y < kHigh; ++y) {
      for (std::uint32_t x = 0; x < kWide; ++x) {
        const std::size_t i = (std::size_t{y} * kWide + x) * 4;
        float difference = 0;
        for (std::size_t k = 0; k < 4; ++k) difference = std::max(difference, std::abs(still[i + k] - playing[i + k]));
        if (difference < 0.05f) continue;
        ++changed;
        const float u = (static_cast<float>(x) + 0.5f) / kWide, v = (static_cast<float>(y) + 0.5f) / kHigh;
        const float slack = 1.5f / kHigh;
        astray += u < box.x0 - slack || u > box.x1 + slack || v < box.y0 - slack || v > box.y1 + slack ? 1 : 0;
      }
    }
    EXPECT_GE(changed, static_cast<int>(c.leastShare * kWide * kHigh)) << c.fragment << ": the music shows";
    EXPECT_EQ(astray, 0) << c.fragment << ": only within its row's part of the picture";
  }
  // The plunge's bolt stands in the sky, over the pool's far end and the pavilion, where the seed puts it.
  const Framing framing = standInFraming("plunge");
  const PaintingParameters block = standInBlock(framing);
  const auto bolt = [&](float seed) {
    std::array<float, 72> values{};
    values[11] = 1, values[17] = 1, values[12] = seed, values[68] = 21;
    const std::vector<float> picture = drawn("plungeLiveFragment", block, values);
    double across = 0, down = 0;
    int pixels = 0;
    for (std::uint32_t y = 0; y < kHigh && picture.size() == std::size_t{kWide} * kHigh * 4; ++y) {
      for (std::uint32_t x = 0; x < kWide; ++x) {
        const std::size_t i = (std::size_t{y} * kWide + x) * 4;
        if (std::min({picture[i], picture[i + 1], picture[i + 2]}) < 0.97f) continue;
        across += x, down += y, ++pixels;
      }
    }
    return std::array<double, 3>{pixels > 0 ? across / pixels : -1.0, pixels > 0 ? down / pixels : -1.0,
                                 static_cast<double>(pixels)};
  };
  const std::array<double, 3> one = bolt(2), other = bolt(40000);
  EXPECT_GT(one[2], 15) << "a bolt stands out";
  EXPECT_GT(other[2], 15) << "a bolt stands out";
  EXPECT_LT(std::max(one[1], other[1]), kHigh / 3.0) << "in the sky at the picture's top";
  EXPECT_GT(std::abs(one[0] - other[0]), 10.0) << "where each plunge's seed puts it";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The Delft room's low sun through its doorway, at 160 by 90 over a plain grey room: in silence it is not there,
// with the leaves shut; with music it brightens the room beyond the doorway and to its right (the back wall and
// floor), never the doorway's own wall; and between two moments half a second apart in a steady tune, given the
// four spring places the row keeps, its patch slides far enough that a share of the picture a person sees at a
// glance changes by more than 20/255. The room's things keep it off them, and the table throws its shadow in it.
TEST_F(SceneShadersTest, TheDelftRoomsLowSunComesInWithTheMusicAndSlidesWithItsSwells) {
  constexpr std::uint32_t kWide = 160, kHigh = 90;
  const std::vector<std::uint8_t> grey(std::size_t{kWide} * kHigh * 4, 110);
  const std::shared_ptr<Texture> group =
      device().createTexture(describePicture(kWide, kHigh, PixelFormat::RGBA8sRGB), grey.data(), kWide * 4);
  const Framing framing = standInFraming("delftroom");
  const PaintingParameters block = standInBlock(framing);
  const ScreenBox door = delftRoomLiveBox(framing, static_cast<float>(kWide) / kHigh, 0.0f);
  ASSERT_EQ(door.ok, 1);
  const auto drawn = [&](std::array<float, 4> springs) {
    std::array<float, 72> values{};
    std::copy(springs.begin(), springs.end(), values.begin());
    values[68] = 4;
    return drawInto(device().createRenderTarget(describePicture(kWide, kHigh, PixelFormat::RGBA16Float)),
                    "delftRoomLiveFragment", [&](PassScope& scope) {
                      bindNoCurtain(scope);
                      bindPictures(scope, *group);
                      scope.setFragmentBytes(values.data(), sizeof values, 1);
                      scope.setFragmentBytes(&block, sizeof block, 2);
                    });
  };
  const auto outsideDoor = [&](std::uint32_t x, std::uint32_t y) {
    const float u = (static_cast<float>(x) + 0.5f) / kWide, v = (static_cast<float>(y) + 0.5f) / kHigh;
    return u < door.x0 || u > door.x1 || v < door.y0 || v > door.y1;
  };
  const std::vector<float> silent = drawn({0, 0, 0, 0});
  const std::vector<float> beat = drawn({0.462f, 0.468f, 0.442f, 0.59f});
  const std::vector<float> nextBeat = drawn({0.451f, 0.457f, 0.444f, 0.589f});
  ASSERT_EQ(silent.size(), std::size_t{kWide} * kHigh * 4);
  ASSERT_EQ(beat.size(), silent.size());
  ASSERT_EQ(nextBeat.size(), silent.size());
  const double under = std::pow(110.0 / 255.0, 2.2);  // the grey beneath, about as the compose shows it
  int silentLit = 0, lit = 0, litLeft = 0, darker = 0, moved = 0;
  for (std::uint32_t y = 0; y < kHigh; ++y) {
    for (std::uint32_t x = 0; x < kWide; ++x) {
      if (!outsideDoor(x, y)) continue;
      const std::size_t i = (std::size_t{y} * kWide + x) * 4;
      silentLit += silent[i + 3] > 0.5f ? 1 : 0;
      if (beat[i + 3] > 0.5f) {
        ++lit;
        const float u = (static_cast<float>(x) + 0.5f) / kWide;
        litLeft += u < door.x0 ? 1 : 0;
        darker += beat[i] < under ? 1 : 0;
      }
      float difference = 0;
      for (std::size_t k = 0; k < 3; ++k) difference = std::max(difference, std::abs(beat[i + k] - nextBeat[i + k]));
      moved += difference > 20.0f / 255.0f || (beat[i + 3] > 0.5f) != (nextBeat[i + 3] > 0.5f) ? 1 : 0;
    }
  }
  EXPECT_EQ(silentLit, 0) << "in silence the sun is not let in";
  EXPECT_GT(lit, static_cast<int>(kWide * kHigh / 50)) << "with music it falls on the room";
  EXPECT_EQ(litLeft, 0) << "beyond and to the right of the doorway, not on its own wall";
  EXPECT_EQ(darker, 0) << "where it falls the room is brighter";
  EXPECT_GE(moved, static_cast<int>(kWide * kHigh / 200)) << "half a second of a steady tune moves it";
  // Where the plate says one of the room's things (the picture, index 10) stands before the room, even a little,
  // the sun is not laid over it: here every other column.
  std::vector<float> distances(std::size_t{kWide} * kHigh, 0.0f);
  std::vector<std::uint16_t> things(std::size_t{kWide} * kHigh * 4, 0);
  for (std::uint32_t y = 0; y < kHigh; ++y) {
    for (std::uint32_t x = 1; x < kWide; x += 2) {
      distances[std::size_t{y} * kWide + x] = 0.5f;
      things[(std::size_t{y} * kWide + x) * 4 + 3] = 0x3755;  // 11/24 as a half float: thing 10
    }
  }
  const std::shared_ptr<Texture> plateA = device().createTexture(describePicture(kWide, kHigh, PixelFormat::R32Float),
                                                                  distances.data(), kWide * 4);
  const std::shared_ptr<Texture> plateB = device().createTexture(
      describePicture(kWide, kHigh, PixelFormat::RGBA16Float), things.data(), kWide * 8);
  std::array<float, 72> values{};
  values[0] = 0.462f, values[1] = 0.468f, values[2] = 0.442f, values[3] = 0.59f, values[68] = 4;
  const std::vector<float> before =
      drawInto(device().createRenderTarget(describePicture(kWide, kHigh, PixelFormat::RGBA16Float)),
               "delftRoomLiveFragment", [&](PassScope& scope) {
                 bindNoCurtain(scope);
                 bindPictures(scope, *group);
                 scope.setTexture(plateA->readView(), 50);
                 scope.setTexture(plateB->readView(), 51);
                 scope.setFragmentBytes(values.data(), sizeof values, 1);
                 scope.setFragmentBytes(&block, sizeof block, 2);
               });
  ASSERT_EQ(before.size(), silent.size());
  int litOpen = 0, litCovered = 0;
  for (std::uint32_t y = 0; y < kHigh; ++y) {
    for (std::uint32_t x = 0; x < kWide; ++x) {
      if (!outsideDoor(x, y) || before[(std::size_t{y} * kWide + x) * 4 + 3] < 0.5f) continue;
      (x % 2 == 1 ? litCovered : litOpen) += 1;
    }
  }
  EXPECT_GT(litOpen, lit / 4) << "the sun still falls between the things";
  EXPECT_EQ(litCovered, 0) << "and never over them";
  // The table under its carpet stands in the sun's way once the music turns it far enough round: taken out of the
  // framing, the sun falls where its shadow lay, and nowhere the table left dark.
  Framing noTable = framing;
  noTable.things[2].shown = 0;
  const PaintingParameters noTableBlock = standInBlock(noTable);
  std::array<float, 72> loud{};
  loud[0] = loud[1] = loud[2] = loud[3] = 0.9f, loud[68] = 4;
  const auto sunAt = [&](const PaintingParameters& parameters) {
    return drawInto(device().createRenderTarget(describePicture(kWide, kHigh, PixelFormat::RGBA16Float)),
                    "delftRoomLiveFragment", [&](PassScope& scope) {
                      bindNoCurtain(scope);
                      bindPictures(scope, *group);
                      scope.setFragmentBytes(loud.data(), sizeof loud, 1);
                      scope.setFragmentBytes(&parameters, sizeof parameters, 2);
                    });
  };
  const std::vector<float> withTable = sunAt(block), unshaded = sunAt(noTableBlock);
  ASSERT_EQ(withTable.size(), silent.size());
  ASSERT_EQ(unshaded.size(), silent.size());
  int shaded = 0, litOnlyWithTable = 0;
  for (std::size_t i = 0; i < withTable.size(); i += 4) {
    shaded += unshaded[i + 3] > 0.5f && withTable[i + 3] < 0.5f ? 1 : 0;
    litOnlyWithTable += withTable[i + 3] > 0.5f && unshaded[i + 3] < 0.5f ? 1 : 0;
  }
  EXPECT_GT(shaded, static_cast<int>(kWide * kHigh / 400)) << "the table throws no shadow in the low sun";
  EXPECT_EQ(litOnlyWithTable, 0) << "the table lets the sun in";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The long water's fountain at 320 by 180, laid over water of one grey: at its full height it stands out brighter
// than the water over an area a person sees at a glance, a column with a bell of water round it at the basin's
// middle and within the jet's box (the part of the picture the jet is drawn in), its faintest spray too, so that no
// straight cut shows; lower low bands draw it lower and narrower.
TEST_F(SceneShadersTest, TheLongWatersFountainStandsOutOverTheWaterAndRisesWithTheLowBands) {
  constexpr std::uint32_t kWide = 320, kHigh = 180;
  constexpr float kWater = 0.3f;
  const Framing framing = standInFraming("longwater");
  const PaintingParameters block = standInBlock(framing);
  const std::shared_ptr<Texture> sized = pictureSized(kWide, kHigh);
  const ScreenBox box = longWaterJetBox(framing, static_cast<float>(kWide) / kHigh, 0.0f);
  ASSERT_EQ(box.ok, 1);
  struct Fountain {
    int pixels = 0, astray = 0, top = kHigh, widest = 0;
    double across = 0, light = 0;
  };
  const auto fountain = [&](float height) {
    std::array<float, 72> values{};
    values[0] = height, values[68] = 1;
    const std::vector<float> picture = drawInto(
        device().createRenderTarget(describePicture(kWide, kHigh, PixelFormat::RGBA16Float)), "longWaterJetFragment",
        [&](PassScope& scope) {
          bindPictures(scope, *sized);
          scope.setFragmentBytes(values.data(), sizeof values, 1);
          scope.setFragmentBytes(&block, sizeof block, 2);
        });
    Fountain seen;
    if (picture.size() != std::size_t{kWide} * kHigh * 4) return seen;
    for (std::uint32_t y = 0; y < kHigh; ++y) {
      int inRow = 0;
      for (std::uint32_t x = 0; x < kWide; ++x) {
        const std::size_t i = (std::size_t{y} * kWide + x) * 4;
        const float u = (static_cast<float>(x) + 0.5f) / kWide, v = (static_cast<float>(y) + 0.5f) / kHigh;
        // Even its faintest spray: what the box's sides cut off would show as a straight edge.
        if (picture[i + 3] > 0.01f) seen.astray += u < box.x0 || u > box.x1 || v < box.y0 || v > box.y1 ? 1 : 0;
        if (picture[i + 3] < 0.1f) continue;
        // Laid over the water as the picture lays it: its colour carries its cover already.
        double over = 0;
        for (std::size_t c = 0; c < 3; ++c) over += picture[i + c] + (1.0f - picture[i + 3]) * kWater;
        seen.light += over / 3.0, seen.across += x, ++seen.pixels, ++inRow;
        seen.top = std::min(seen.top, static_cast<int>(y));
      }
      seen.widest = std::max(seen.widest, inRow);
    }
    if (seen.pixels > 0) seen.light /= seen.pixels, seen.across /= seen.pixels;
    return seen;
  };
  const Fountain full = fountain(1.0f), low = fountain(0.35f);
  EXPECT_GT(full.pixels, static_cast<int>(kWide * kHigh / 200)) << "the fountain reads at a glance";
  EXPECT_GT(full.light, kWater + 0.15) << "brighter than the water round it";
  EXPECT_GE(full.widest, 15) << "a bell of water, not a lone column";
  EXPECT_EQ(full.astray, 0) << "within the jet's box, all of it";
  EXPECT_NEAR(full.across, 0.5 * (box.x0 + box.x1) * kWide, 3.0) << "at the basin's middle";
  EXPECT_GT(low.pixels, 0);
  EXPECT_EQ(low.astray, 0);
  EXPECT_GT(low.top, full.top + 12) << "lower bands, a lower jet";
  EXPECT_LT(low.widest, full.widest) << "and a narrower bell";
  EXPECT_TRUE(refusals().empty()) << said();
}

// Drawn on a picture half the painting's size and laid over it enlarged, as the long water's rows are, the jet's
// bell and the splash's ring take each pixel they cross by the share they cover: the bell's outline shades off in
// most of its rows instead of stepping a whole pixel at a time, and the thin ring spreading from a splash is one
// unbroken ellipse, not a dashed one.
TEST_F(SceneShadersTest, TheLongWatersBellAndSplashRingStaySmoothOnTheSmallerPicture) {
  constexpr std::uint32_t kWide = 640, kHigh = 360, kSmallWide = kWide / 2, kSmallHigh = kHigh / 2;
  const Framing framing = standInFraming("longwater");
  const PaintingParameters block = standInBlock(framing);
  const std::shared_ptr<Texture> sized = pictureSized(kWide, kHigh);
  const auto halfSized = [&](const char* fragment, const std::array<float, 72>& values) {
    return drawInto(device().createRenderTarget(describePicture(kSmallWide, kSmallHigh, PixelFormat::RGBA16Float)),
                    fragment, [&](PassScope& scope) {
                      bindOneGroupWeights(scope);
                      bindPictures(scope, *sized);
                      scope.setFragmentBytes(values.data(), sizeof values, 1);
                      scope.setFragmentBytes(&block, sizeof block, 2);
                    });
  };
  const auto cover = [&](const std::vector<float>& picture, int x, int y) {
    return picture[(static_cast<std::size_t>(y) * kSmallWide + static_cast<std::size_t>(x)) * 4 + 3];
  };
  std::array<float, 72> jet{};
  jet[0] = 1, jet[68] = 1, jet[69] = 2;  // the jet at its full height, drawn at half the size
  const std::vector<float> bell = halfSized("longWaterJetFragment", jet);
  ASSERT_EQ(bell.size(), std::size_t{kSmallWide} * kSmallHigh * 4);
  // Each row's outermost pixels of water on either side, in the rows where the bell stands well clear of its
  // column, above where it tears into drops.
  int rows = 0, shaded = 0, top = -1, bottom = -1;
  for (int y = 0; y < static_cast<int>(kSmallHigh); ++y) {
    for (int x = 0; x < static_cast<int>(kSmallWide); ++x) {
      if (cover(bell, x, y) > 0.01f) top = top < 0 ? y : top, bottom = y;
    }
  }
  ASSERT_GT(bottom - top, 12) << "the jet shows";
  for (int y = top + (bottom - top) / 5; y < top + (bottom - top) / 2; ++y) {
    int left = -1, right = -1;
    for (int x = 0; x < static_cast<int>(kSmallWide); ++x) {
      if (cover(bell, x, y) > 0.01f) right = x, left = left < 0 ? x : left;
    }
    if (left < 0 || right - left < 8) continue;
    rows += 2;
    shaded += (cover(bell, left, y) < 0.4f ? 1 : 0) + (cover(bell, right, y) < 0.4f ? 1 : 0);
  }
  ASSERT_GT(rows, 6) << "the bell's upper rows";
  EXPECT_GT(shaded, rows / 5) << "its outline shades off over the pixels it crosses";
  // A splash a second and a half old, the ducks far off the picture and the water still, so that only its ring
  // is drawn; its pieces are its covered pixels joined to their eight neighbours.
  std::array<float, 72> life{};
  life[2] = 1.5f, life[68] = 26, life[69] = 2;
  for (int w = 0; w < 3; ++w) life[static_cast<std::size_t>(11 + 5 * w)] = -500.0f;
  const std::vector<float> ring = halfSized("longWaterLifeFragment", life);
  ASSERT_EQ(ring.size(), std::size_t{kSmallWide} * kSmallHigh * 4);
  const auto [pieces, covered] = coveredPieces(ring, kSmallWide, kSmallHigh, 0.02f);
  EXPECT_GT(covered, 20) << "the ring shows";
  EXPECT_EQ(pieces, 1) << "one unbroken ring";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The long water's ripples over a stand-in picture of a bright sky above water of one grey, where moving what the
// water mirrors shows nothing: each ripple's faces still shade the water, lighter where they catch the sky and
// darker where they show the depth, while the beat runs; the bar's ramps move them on, round the swans but not over
// them; and without the beat the water lies still and nothing is drawn.
TEST_F(SceneShadersTest, TheLongWatersRipplesCatchTheLightAndMoveWithTheBeat) {
  constexpr std::uint32_t kWide = 320, kHigh = 180;
  const Framing framing = standInFraming("longwater");
  const PaintingParameters block = standInBlock(framing);
  std::vector<std::uint8_t> texels(std::size_t{kWide} * kHigh * 4, 255);
  for (std::size_t i = std::size_t{kWide} * (kHigh / 10) * 4; i < texels.size(); i += 4) {
    texels[i] = texels[i + 1] = texels[i + 2] = 110;
  }
  const std::shared_ptr<Texture> grey =
      device().createTexture(describePicture(kWide, kHigh, PixelFormat::RGBA8sRGB), texels.data(), kWide * 4);
  const auto water = [&](float presence, float rising) {
    std::array<float, 72> values{};
    values[0] = rising, values[1] = 1.0f - rising, values[10] = presence, values[68] = 26;
    // Each wanderer far off the picture, so that only the water is drawn.
    for (int w = 0; w < 3; ++w) values[static_cast<std::size_t>(11 + 5 * w)] = -500.0f;
    return drawInto(device().createRenderTarget(describePicture(kWide, kHigh, PixelFormat::RGBA16Float)),
                    "longWaterLifeFragment", [&](PassScope& scope) {
                      bindOneGroupWeights(scope);
                      bindPictures(scope, *grey);
                      scope.setFragmentBytes(values.data(), sizeof values, 1);
                      scope.setFragmentBytes(&block, sizeof block, 2);
                    });
  };
  const std::vector<float> calm = water(0.0f, 0.5f), ruffled = water(1.0f, 0.2f), later = water(1.0f, 0.45f);
  // Barely ruffled, the water shows its level faces' light.
  const std::vector<float> level = water(0.002f, 0.2f);
  ASSERT_EQ(ruffled.size(), std::size_t{kWide} * kHigh * 4);
  ASSERT_EQ(later.size(), ruffled.size());
  ASSERT_EQ(level.size(), ruffled.size());
  int drawnCalm = 0;
  for (std::size_t i = 3; i < calm.size(); i += 4) drawnCalm += calm[i] > 0.5f ? 1 : 0;
  EXPECT_EQ(drawnCalm, 0) << "still water without the beat";
  int drawn = 0, lighter = 0, darker = 0, moved = 0;
  for (std::size_t i = 0; i < ruffled.size(); i += 4) {
    if (ruffled[i + 3] < 0.5f || level[i + 3] < 0.5f) continue;
    ++drawn;
    lighter += ruffled[i + 1] > level[i + 1] + 0.06f ? 1 : 0;
    darker += ruffled[i + 1] < level[i + 1] - 0.04f ? 1 : 0;
    moved += std::abs(ruffled[i + 1] - later[i + 1]) > 0.08f ? 1 : 0;
  }
  ASSERT_GT(drawn, static_cast<int>(kWide * kHigh / 10)) << "the basin's water";
  EXPECT_GT(lighter, drawn / 10) << "ripples' faces catch the sky";
  EXPECT_GT(darker, drawn / 10) << "and show the water's depth";
  EXPECT_GT(moved, drawn / 8) << "the bar's ramps move the ripples on";
  // The near swan keeps its own pixels, and the water close beside it ripples with the rest.
  const float aspect = static_cast<float>(kWide) / kHigh, length = framing.things[6].depth;
  const auto alphaAt = [&](std::array<float, 3> local) {
    const ScreenBox spot = thingScreenBox(framing, 6, {local[0] - 0.01f, local[1] - 0.01f, local[2] - 0.01f},
                                          {local[0] + 0.01f, local[1] + 0.01f, local[2] + 0.01f}, aspect, 0.0f);
    EXPECT_EQ(spot.ok, 1);
    const auto x = static_cast<std::size_t>(std::clamp(0.5f * (spot.x0 + spot.x1) * kWide, 0.0f, kWide - 1.0f));
    const auto y = static_cast<std::size_t>(std::clamp(0.5f * (spot.y0 + spot.y1) * kHigh, 0.0f, kHigh - 1.0f));
    return ruffled[(y * kWide + x) * 4 + 3];
  };
  EXPECT_LT(alphaAt({0.0f, 0.15f * length, 0.0f}), 0.5f) << "the swan's back";
  EXPECT_LT(alphaAt({0.0f, 0.6f * length, 0.3f * length}), 0.5f) << "its neck";
  EXPECT_GT(alphaAt({-0.4f, 0.0f, 0.0f}), 0.5f) << "the water beside it";
  EXPECT_TRUE(refusals().empty()) << said();
}

// Drawn on a picture half the painting's size, as the parasol's rows are, the woman's veil swung by the music is
// one unbroken length of gauze, not a row of dots; and a kite's string runs on in front of the clouds.
TEST_F(SceneShadersTest, TheParasolsVeilAndKiteStringsStayWholeOnTheSmallerPicture) {
  constexpr std::uint32_t kWide = 160, kHigh = 90;
  const Framing framing = standInFraming("parasol");
  const PaintingParameters block = standInBlock(framing);
  const std::shared_ptr<Texture> sized = pictureSized(kWide, kHigh);
  const auto halfSized = [&](const char* fragment, const std::array<float, 72>& values,
                             const std::shared_ptr<Buffer>& cast) {
    return drawInto(device().createRenderTarget(describePicture(kWide / 2, kHigh / 2, PixelFormat::RGBA16Float)),
                    fragment, [&](PassScope& scope) {
                      scope.setTexture(sized->readView(), 0);
                      scope.setFragmentBytes(values.data(), sizeof values, 1);
                      scope.setFragmentBytes(&block, sizeof block, 2);
                      if (cast) scope.setFragmentBuffer(cast, 3);
                    });
  };
  constexpr std::uint32_t kSmallWide = kWide / 2, kSmallHigh = kHigh / 2;
  std::array<float, 72> woman{};
  woman[0] = 1, woman[3] = 2, woman[5] = 1, woman[6] = 0.02f, woman[8] = 0.01f;
  woman[68] = 23, woman[69] = 2;  // values given, drawn at half the size
  // A clear sky: the veil lies over no cloud.
  const std::vector<float> none(std::size_t{10} * 5, 0.0f);
  const std::vector<float> veil =
      halfSized("parasolWomanFragment", woman, device().createBuffer(none.data(), none.size() * sizeof(float)));
  ASSERT_EQ(veil.size(), std::size_t{kSmallWide} * kSmallHigh * 4);
  // The veil's pieces: its covered pixels, joined to their eight neighbours.
  const auto [pieces, covered] = coveredPieces(veil, kSmallWide, kSmallHigh, 0.01f);
  EXPECT_GT(covered, 3) << "the veil shows";
  EXPECT_LE(pieces, 2) << "one length of gauze, parted at most where her hat stands before it";
  // Cloud over the whole sky: the strings show through it, darker than the cloud, where it covers most.
  const std::vector<float> field(std::size_t{10} * 5, 1.0f);  // the field's grid for a 160 by 90 picture
  const std::shared_ptr<Buffer> dense = device().createBuffer(field.data(), field.size() * sizeof(float));
  std::array<float, 72> sky{};
  sky[0] = 1, sky[68] = 13, sky[69] = 2;
  const std::vector<float> clouds = halfSized("parasolCloudsFragment", sky, dense);
  ASSERT_EQ(clouds.size(), std::size_t{kSmallWide} * kSmallHigh * 4);
  int strings = 0;
  for (std::size_t i = 0; i < clouds.size(); i += 4) {
    const float cover = clouds[i + 3];
    strings += cover > 0.85f && cover < 0.999f && clouds[i] < 0.8f * cover ? 1 : 0;
  }
  EXPECT_GT(strings, 3) << "a kite's string runs in front of the cloud";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The woman's veil is white gauze in the sun: laid over a pale sky by its cover, as the picture lays it, it shows
// brighter than the sky all along its length, never as grey pieces between brighter ones, at every turn of the
// ripples that run along it.
TEST_F(SceneShadersTest, TheParasolsVeilShowsBrighterThanThePaleSkyAllAlong) {
  constexpr std::uint32_t kWide = 320, kHigh = 180;
  constexpr float kSky = 0.8f;
  const Framing framing = standInFraming("parasol");
  const PaintingParameters block = standInBlock(framing);
  const std::shared_ptr<Texture> sized = pictureSized(kWide, kHigh);
  const std::vector<float> none(std::size_t{20} * 11, 0.0f);  // the field's grid for a 320 by 180 picture: clear
  const std::shared_ptr<Buffer> clear = device().createBuffer(none.data(), none.size() * sizeof(float));
  for (const float ripples : {0.0f, 1.0f, 2.5f, 4.0f}) {
    std::array<float, 72> woman{};
    woman[0] = 1, woman[3] = ripples, woman[5] = 1, woman[6] = 0.02f, woman[8] = 0.01f;
    woman[68] = 23, woman[69] = 2;
    const std::vector<float> veil =
        drawInto(device().createRenderTarget(describePicture(kWide / 2, kHigh / 2, PixelFormat::RGBA16Float)),
                 "parasolWomanFragment", [&](PassScope& scope) {
                   scope.setTexture(sized->readView(), 0);
                   scope.setFragmentBytes(woman.data(), sizeof woman, 1);
                   scope.setFragmentBytes(&block, sizeof block, 2);
                   scope.setFragmentBuffer(clear, 3);
                 });
    ASSERT_EQ(veil.size(), std::size_t{kWide / 2} * (kHigh / 2) * 4);
    int gauze = 0, grey = 0;
    for (std::size_t i = 0; i < veil.size(); i += 4) {
      if (veil[i + 3] < 0.3f) continue;
      ++gauze;
      grey += veil[i] + (1.0f - veil[i + 3]) * kSky < kSky ? 1 : 0;
    }
    EXPECT_GT(gauze, 3) << "ripples at " << ripples << ": the veil shows";
    EXPECT_EQ(grey, 0) << "ripples at " << ripples << ": nowhere darker than the sky behind it";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// The painting draws the parasol's two rows one after the other into one picture, each replacing what the picture
// held where it draws: the woman's veil, swung and rippled by the music as in a loud passage, lies over the clouds
// and must keep them there, covering every pixel it crosses at least as much as the cloud did, down to its faint
// loose end, rather than wiping the cloud away into pieces of bare sky. The clouds are bands a cell wide, slid
// along by a cell's drift, so that the veil lies over the same bands only when it reads her copy's drift.
TEST_F(SceneShadersTest, TheParasolsVeilLiesOverTheCloudsItCrosses) {
  constexpr std::uint32_t kWide = 160, kHigh = 90, kSmallWide = kWide / 2, kSmallHigh = kHigh / 2;
  const Framing framing = standInFraming("parasol");
  const PaintingParameters block = standInBlock(framing);
  const std::shared_ptr<Texture> sized = pictureSized(kWide, kHigh);
  std::vector<float> field(std::size_t{10} * 5);  // the field's grid for a 160 by 90 picture: every other column
  for (std::size_t cell = 0; cell < field.size(); ++cell) field[cell] = cell % 2 == 0 ? 1.0f : 0.0f;
  const std::shared_ptr<Buffer> dense = device().createBuffer(field.data(), field.size() * sizeof(float));
  const std::array<float, 3> clouds{1, 192, 0.5f};  // running, a cell's drift, the smoothed loudness
  std::array<float, 72> sky{};
  std::copy(clouds.begin(), clouds.end(), sky.begin());
  sky[68] = 13, sky[69] = 2;
  std::array<float, 72> woman{};
  woman[0] = 0.68f, woman[1] = 0.71f, woman[3] = 4.5f, woman[5] = 4.69f, woman[6] = -0.0099f, woman[8] = 0.0006f;
  std::copy(clouds.begin(), clouds.end(), woman.begin() + 10);  // her copy of the clouds' values
  woman[68] = 23, woman[69] = 2;
  // The rows drawn over `beneath`: the cleared smaller picture the painting draws them on is transparent.
  const auto rows = [&](bool withWoman, std::array<double, 4> beneath) {
    return parasolRows(block, *sized, dense, sky, withWoman ? &woman : nullptr, kSmallWide, kSmallHigh, beneath);
  };
  const std::vector<float> bands = rows(false, {}), veiled = rows(true, {}), over = rows(false, {0.25, 0.5, 0.75, 1});
  ASSERT_EQ(bands.size(), std::size_t{kSmallWide} * kSmallHigh * 4);
  ASSERT_EQ(veiled.size(), bands.size());
  // Where the sky is clear, or the rise and the figures stand in front of it, the clouds' row leaves the picture be.
  int beneath = 0;
  ASSERT_EQ(over.size(), bands.size());
  for (std::size_t i = 0; i < over.size(); i += 4) beneath += over[i] == 0.25f && over[i + 3] == 1.0f ? 1 : 0;
  EXPECT_GT(beneath, static_cast<int>(kSmallWide)) << "the clouds' row draws only its clouds and kites";
  int crossed = 0;
  for (std::size_t i = 0; i < bands.size(); i += 4) {
    if (veiled[i] == bands[i] && veiled[i + 3] == bands[i + 3]) continue;
    ++crossed;
    EXPECT_GE(veiled[i + 3], bands[i + 3] - 0.01f)
        << "at " << (i / 4) % kSmallWide << ", " << (i / 4) / kSmallWide << " the veil wipes the cloud away";
  }
  EXPECT_GT(crossed, 3) << "the veil crosses the cloud";
  EXPECT_TRUE(refusals().empty()) << said();
}

// Under the woman's veil her row draws the sky as the clouds' row draws it, from her copy of the clouds' values: the
// veil over clouds is the veil over a clear sky laid, by its cover, over the picture the clouds' row draws itself.
// Every value the sky reads (the drift, the swirl, the swell, the gust's phase and length) is set, each apart from
// her own value in the same place, so that a value read from her own where her copy's is meant moves the clouds
// or the kites under the gauze. The field is a checker of cells, slid by three drifts a third of a cell apart, so
// that clouds' edges run both ways under the few pixels of her veil.
TEST_F(SceneShadersTest, UnderTheParasolsVeilTheSkyIsTheOneTheCloudsRowDraws) {
  constexpr std::uint32_t kWide = 160, kHigh = 90, kSmallWide = kWide / 2, kSmallHigh = kHigh / 2;
  const Framing framing = standInFraming("parasol");
  const PaintingParameters block = standInBlock(framing);
  const std::shared_ptr<Texture> sized = pictureSized(kWide, kHigh);
  std::vector<float> checker(std::size_t{10} * 5);  // the field's grid for a 160 by 90 picture
  for (std::size_t cell = 0; cell < checker.size(); ++cell) checker[cell] = (cell % 10 + cell / 10) % 2 == 0 ? 1 : 0;
  const std::vector<float> none(checker.size(), 0.0f);
  const std::shared_ptr<Buffer> cloudy = device().createBuffer(checker.data(), checker.size() * sizeof(float));
  const std::shared_ptr<Buffer> clear = device().createBuffer(none.data(), none.size() * sizeof(float));
  // Running, the drift, the loudness and its peak, the swirl, the swell's lead and the swell as the music falls
  // quiet, the slow level, and a gust of the second kind half blown through of 4.6 s, 2 s after the last one ended,
  // the ninth.
  std::array<float, 72> sky{1, 150, 0.6f, 0.7f, 4.0f, 0.2f, 0.9f, 0.5f, 1, 0.5f, 4.6f, 2, 9};
  sky[68] = 13, sky[69] = 2;
  // Her own values as in a loud passage: her veil's sway (value 6) leaves the swell clamped to nothing, and her
  // spring's pace (value 9) hardly blows a gust.
  std::array<float, 72> woman{0.68f, 0.71f, 0.05f, 4.5f, 0.83f, 4.69f, -0.0099f, 0.04f, 0.0006f, 0.02f};
  woman[68] = 23, woman[69] = 2;
  const std::size_t size = std::size_t{kSmallWide} * kSmallHigh * 4;
  int overCloud = 0;
  for (const float drift : {150.0f, 214.0f, 278.0f}) {
    SCOPED_TRACE(::testing::Message() << "a drift of " << drift);
    sky[1] = drift;
    std::copy(sky.begin(), sky.begin() + 13, woman.begin() + 10);
    const std::vector<float> cloudsAlone = parasolRows(block, *sized, cloudy, sky, nullptr, kSmallWide, kSmallHigh),
                             veiled = parasolRows(block, *sized, cloudy, sky, &woman, kSmallWide, kSmallHigh),
                             kitesAlone = parasolRows(block, *sized, clear, sky, nullptr, kSmallWide, kSmallHigh),
                             veilAlone = parasolRows(block, *sized, clear, sky, &woman, kSmallWide, kSmallHigh);
    ASSERT_EQ(cloudsAlone.size(), size);
    ASSERT_EQ(veiled.size(), size);
    ASSERT_EQ(kitesAlone.size(), size);
    ASSERT_EQ(veilAlone.size(), size);
    float worst = 0;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < size; i += 4) {
      // A kite in the clear sky lies under the veil over a clear sky already; the clouds would go under both.
      if (kitesAlone[i + 3] > 0.0f) continue;
      const float cover = veilAlone[i + 3];
      overCloud += cover > 0.01f && cloudsAlone[i + 3] > 0.1f ? 1 : 0;
      for (std::size_t c = 0; c < 4; ++c) {
        const float apart = std::abs(veiled[i + c] - (veilAlone[i + c] + (1.0f - cover) * cloudsAlone[i + c]));
        if (apart > worst) worst = apart, worstAt = i / 4;
      }
    }
    EXPECT_LT(worst, 4e-3f) << "the sky under the gauze at " << worstAt % kSmallWide << ", " << worstAt / kSmallWide;
  }
  EXPECT_GT(overCloud, 9) << "the veil crosses the clouds";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The parasol's clouds come from the kept field slid by the drift, only in the sky: one dense column of cells
// shows as a band of cloud above the horizon, moved across by a quarter of the picture as the drift runs on.
TEST_F(SceneShadersTest, TheParasolsCloudsDriftAcrossTheSkyOnly) {
  const Framing framing = standInFraming("parasol");
  const PaintingParameters block = standInBlock(framing);
  // The field's grid for a 64 by 40 picture is 4 by 2 cells; only the first column is cloud.
  const std::array<float, 8> field{1, 0, 0, 0, 1, 0, 0, 0};
  const std::shared_ptr<Buffer> cast = device().createBuffer(field.data(), sizeof field);
  const auto clouds = [&](float drift) {
    std::array<float, 72> values{};
    values[0] = 1, values[1] = drift, values[68] = 13;
    return parasolClouds(values, block, cast);
  };
  const std::vector<float> still = clouds(0), drifted = clouds(480);
  ASSERT_FALSE(still.empty() || drifted.empty());
  // The middle of the cloud band's columns in the sky's top rows, taken round the picture's width since the field
  // wraps, in columns; and any cloud over the rise, which fills the picture's lowest fifth.
  const auto band = [&](const std::vector<float>& picture) {
    const float turn = 6.2831853f / static_cast<float>(kWidth);
    float across = 0, along = 0;
    int low = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        const float cover = at(picture, x, y)[3];
        const float angle = turn * static_cast<float>(x);
        if (y < 4) across += cover * std::cos(angle), along += cover * std::sin(angle);
        low += y >= kHeight * 4 / 5 && cover > 0.01f ? 1 : 0;
      }
    }
    EXPECT_EQ(low, 0) << "no cloud over the rise";
    EXPECT_GT(std::hypot(across, along), 1.0f) << "the dense column shows as cloud";
    return std::atan2(along, across) / turn;
  };
  const float first = band(still), moved = band(drifted);
  EXPECT_NEAR(first, 8.0f, 3.0f) << "over the first column of cells";
  EXPECT_NEAR(moved, first - kWidth / 4.0f, 3.0f) << "the drift slides the field a quarter of the picture";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The parasol's sky is stirred by the slow swell of the clouds' values (value 6), which follows the music's swells
// at leisure, and not by the quicker lead it follows (value 5): the clouds and kites with the swell up move from
// where they stand in the calm, and with only its lead up they stand still.
TEST_F(SceneShadersTest, TheParasolsSkyIsStirredByTheSlowSwellAndNotItsLead) {
  const Framing framing = standInFraming("parasol");
  const PaintingParameters block = standInBlock(framing);
  // The field's grid for a 64 by 40 picture is 4 by 2 cells: a checker.
  const std::array<float, 8> field{1, 0, 1, 0, 0, 1, 0, 1};
  const std::shared_ptr<Buffer> cast = device().createBuffer(field.data(), sizeof field);
  const auto sky = [&](float lead, float swell) {
    std::array<float, 72> values{};
    values[0] = 1, values[4] = 1.0f, values[5] = lead, values[6] = swell, values[68] = 13;
    return parasolClouds(values, block, cast);
  };
  const std::vector<float> calm = sky(0, 0), swelled = sky(0, 0.9f), led = sky(0.9f, 0);
  ASSERT_EQ(calm.size(), std::size_t{kWidth} * kHeight * 4);
  EXPECT_NE(swelled, calm) << "the swell stirs the sky";
  EXPECT_EQ(led, calm) << "its lead alone leaves the sky still";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The Spanish lace's live things at a picture's size: each candle's flame a teardrop of several pixels in a soft
// halo that adds light without covering and fades out inside the flames' box; the open fan's pleats and the top's
// painted stripes evened over their pixels, so that no pixel stands out from both its neighbours as a checker does.
TEST_F(SceneShadersTest, TheSpanishLacesFlamesGlowAndItsFanAndTopAreEvenedOverTheirPixels) {
  // The picture of a window of 640 by 360, whose live things are drawn at half its size, 288 by 180.
  constexpr std::uint32_t width = 576, height = 360;
  const Framing framing = standInFraming("spanishlace");
  const PaintingParameters block = standInBlock(framing);
  const std::shared_ptr<Texture> picture = pictureSized(width, height);
  const WedgeOpening opening = spanishLaceWedgeOpening(framing);
  const auto drawn = [&](const char* fragment, const std::array<float, 72>& values) {
    constexpr std::uint32_t divisor = 2;
    return drawSized(fragment, width / divisor, height / divisor, [&](PassScope& scope) {
      bindPictures(scope, *picture);
      scope.setFragmentBytes(values.data(), sizeof values, 1);
      scope.setFragmentBytes(&block, sizeof block, 2);
    });
  };
  // Pixels of a cover darker or lighter than both their neighbours across or both above and
  // below by more than a tenth: a checker's.
  const auto alone = [&](const std::vector<float>& picture, int& covered) {
    constexpr std::uint32_t w = width / 2, h = height / 2;
    const auto red = [&](std::uint32_t x, std::uint32_t y) { return picture[(std::size_t{y} * w + x) * 4]; };
    const auto full = [&](std::uint32_t x, std::uint32_t y) { return picture[(std::size_t{y} * w + x) * 4 + 3] > 0.95f; };
    const auto stands = [](float a, float here, float b) {
      return (a - here > 0.1f && b - here > 0.1f) || (here - a > 0.1f && here - b > 0.1f);
    };
    int lonely = 0;
    covered = 0;
    for (std::uint32_t y = 1; y + 1 < h; ++y) {
      for (std::uint32_t x = 1; x + 1 < w; ++x) {
        if (!full(x, y) || !full(x - 1, y) || !full(x + 1, y) || !full(x, y - 1) || !full(x, y + 1)) continue;
        ++covered;
        const float here = red(x, y);
        lonely += stands(red(x - 1, y), here, red(x + 1, y)) || stands(red(x, y - 1), here, red(x, y + 1)) ? 1 : 0;
      }
    }
    return lonely;
  };
  std::array<float, 72> flames{};
  flames[2] = 1, flames[3] = 0.5f, flames[68] = 13;
  const std::vector<float> glow = drawn("spanishLaceFlameFragment", flames);
  ASSERT_FALSE(glow.empty());
  const ScreenBox reach = spanishLaceFlameReach(framing, 1.6f, 5.0f / height);
  int flame = 0, halo = 0, astray = 0;
  for (std::uint32_t y = 0; y < height / 2; ++y) {
    for (std::uint32_t x = 0; x < width / 2; ++x) {
      const std::size_t i = (std::size_t{y} * (width / 2) + x) * 4;
      flame += glow[i + 3] > 0.5f && glow[i] > 0.6f ? 1 : 0;
      halo += glow[i + 3] < 0.05f && glow[i] > 0.01f ? 1 : 0;
      const float u = (static_cast<float>(x) + 0.5f) / (width / 2), v = (static_cast<float>(y) + 0.5f) / (height / 2);
      const bool lit = glow[i] > 0.002f || glow[i + 3] > 0.002f;
      astray += lit && (u < reach.x0 || u > reach.x1 || v < reach.y0 || v > reach.y1) ? 1 : 0;
    }
  }
  EXPECT_GE(flame, 10) << "two flames of several pixels each";
  EXPECT_GE(halo, flame) << "each in a halo of its light as large as itself";
  EXPECT_EQ(astray, 0) << "the halo fades out inside the flames' box";
  std::array<float, 72> fan{};
  fan[7] = 1, fan[8] = opening.halfAngle, fan[9] = opening.side, fan[68] = 13;
  int covered = 0;
  const int fanAlone = alone(drawn("spanishLaceFlameFragment", fan), covered);
  EXPECT_GT(covered, 20) << "the open fan shows";
  EXPECT_LE(fanAlone, covered / 10) << "its pleats are not a checker";
  std::array<float, 72> top{};
  top[0] = 1.2f, top[1] = 3, top[3] = 0.13f, top[68] = 18;
  const int topAlone = alone(drawn("spanishLaceTopFragment", top), covered);
  EXPECT_GT(covered, 8) << "the top shows";
  EXPECT_LE(topAlone, covered / 10) << "its stripes are not a checker";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The copper kitchen's kettle swings with its rock: each of its pixels shows the traced kettle's own pixel from
// where the swing carried it, to the right as it rocks one way and to the left as it rocks the other, and every
// pixel drawn lies in the box the kettle's row reaches. The picture under it is a ramp whose red tells its column.
TEST_F(SceneShadersTest, TheKettleSwingsWithItsRockWithinItsReach) {
  constexpr std::uint32_t width = 288, height = 180;
  const Framing framing = standInFraming("copperkitchen");
  const PaintingParameters block = standInBlock(framing);
  std::vector<float> ramp(std::size_t{width} * height * 4, 0.0f);
  const auto redOf = [](std::uint32_t x) { return 0.9f * (static_cast<float>(x) + 0.5f) / width; };
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) ramp[(std::size_t{y} * width + x) * 4] = redOf(x);
  }
  const std::shared_ptr<Texture> picture =
      device().createTexture(describePicture(width, height, PixelFormat::RGBA32Float), ramp.data(), width * 16);
  ASSERT_TRUE(picture);
  // The column whose red, toned as the compose pass tones it, is nearest a drawn red.
  const auto toned = [](float v) { return std::clamp(v * (2.51f * v + 0.03f) / (v * (2.43f * v + 0.59f) + 0.14f), 0.f, 1.f); };
  const auto columnOf = [&](float red) {
    std::uint32_t best = 0;
    for (std::uint32_t x = 1; x < width; ++x) {
      if (std::abs(toned(redOf(x)) - red) < std::abs(toned(redOf(best)) - red)) best = x;
    }
    return static_cast<float>(best);
  };
  const ScreenBox reach = copperKitchenKettleReach(framing, 1.6f, 5.0f / height);
  ASSERT_TRUE(reach.ok);
  const auto swing = [&](float rock) {
    std::array<float, 72> values{};
    values[0] = rock, values[2] = 1, values[68] = 8;
    const std::vector<float> drawn = drawSized("copperKitchenKettleFragment", width, height, [&](PassScope& scope) {
      bindOneGroupWeights(scope);
      bindPictures(scope, *picture);
      scope.setFragmentBytes(values.data(), sizeof values, 1);
      scope.setFragmentBytes(&block, sizeof block, 2);
    });
    int count = 0, astray = 0;
    double shift = 0;
    for (std::uint32_t y = 0; y < height && !drawn.empty(); ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::size_t i = (std::size_t{y} * width + x) * 4;
        if (drawn[i + 3] < 0.5f) continue;
        ++count;
        const float u = (static_cast<float>(x) + 0.5f) / width, v = (static_cast<float>(y) + 0.5f) / height;
        astray += u < reach.x0 || u > reach.x1 || v < reach.y0 || v > reach.y1 ? 1 : 0;
        shift += static_cast<float>(x) - columnOf(drawn[i]);
      }
    }
    EXPECT_EQ(astray, 0) << "rock " << rock << ": drawn only where the kettle's row reaches";
    return std::pair<int, double>{count, count > 0 ? shift / count : 0.0};
  };
  const auto [right, rightShift] = swing(1.0f);
  const auto [left, leftShift] = swing(-1.0f);
  EXPECT_GT(right, 60) << "the swung kettle and what it left are drawn";
  EXPECT_GT(left, 60);
  EXPECT_GT(rightShift, 1.0) << "rocked one way, each pixel shows the kettle from its left";
  EXPECT_LT(leftShift, -1.0) << "rocked the other, from its right";
  EXPECT_EQ(swing(0.0f).first, 0) << "at rest the traced kettle shows as it is";
  EXPECT_TRUE(refusals().empty()) << said();
}

// Ze Zero's ships: the held picture places each ship where its progress and heave put it, and the live draw shows
// the ships (and their mirror images) only within the screen boxes the live function gave them, elsewhere once
// they have sailed on; the quiet sea draws nothing more, so the half-size variant, with fewer waves, draws alike.
TEST_F(SceneShadersTest, ZeZerosShipsAreHeldAndDrawnWhereTheirValuesPutThem) {
  const Framing framing = standInFraming("laboca");
  const PaintingParameters block = standInBlock(framing);
  const std::shared_ptr<Texture> sized = pictureSized();
  // Both ships on their straight runs, rocked; the music gone quiet, so the sea lies flat.
  std::array<float, 72> values{};
  values[0] = 15, values[1] = 0.2f, values[2] = 0.1f, values[3] = -0.05f, values[4] = 20, values[21] = 0.5f;
  values[68] = 39;
  laBocaShipsScreenBoxes(values.data(), framing, 1.6f);
  const auto ships = [&](const std::array<float, 72>& v, std::vector<float>* heldOut,
                         const char* fragment = "laBocaLiveFragment") {
    const std::shared_ptr<RenderTarget> held =
        device().createRenderTarget(describePicture(38, 1, PixelFormat::RGBA16Float));
    const auto common = [&](PassScope& scope) {
      bindOneGroupWeights(scope);
      bindPictures(scope, *sized);
      scope.setFragmentBytes(v.data(), sizeof v, 1);
      scope.setFragmentBytes(&block, sizeof block, 2);
    };
    const std::vector<float> heldTexels = drawInto(held, "laBocaHeldFragment", common);
    if (heldOut != nullptr) *heldOut = heldTexels;
    return drawInto(device().createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float)),
                    fragment,
                    [&](PassScope& scope) {
                      common(scope);
                      scope.setTexture(held->readView(), 48);
                    },
                    {held.get()});
  };
  std::vector<float> held;
  const std::vector<float> seen = ships(values, &held);
  ASSERT_EQ(held.size(), std::size_t{38} * 4);
  ASSERT_FALSE(seen.empty());
  const ThingPlace a = thingPlace(framing, 3), b = thingPlace(framing, 17);
  EXPECT_NEAR(held[0], a.x, 0.02f) << "ship A on its straight run keeps its lane's x";
  EXPECT_NEAR(held[1], a.y + 0.2f, 0.01f) << "lifted by its heave";
  EXPECT_NEAR(held[2], a.z + 15, 0.05f) << "and sailed on by its progress";
  EXPECT_NEAR(held[16 + 2], b.z + 20, 0.05f);
  for (int axis = 1; axis < 4; ++axis) {
    const float* v = &held[static_cast<std::size_t>(axis) * 4];
    EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0f, 0.01f) << "ship A's axis " << axis;
  }
  const auto inBoxes = [&](const std::array<float, 72>& v, std::uint32_t x, std::uint32_t y) {
    const float u = (static_cast<float>(x) + 0.5f) / kWidth, w = (static_cast<float>(y) + 0.5f) / kHeight;
    const float slack = 1.5f / kHeight;
    for (int first = 23; first <= 35; first += 4) {
      const bool across = u >= v[first] - slack && u <= v[first + 2] + slack;
      if (across && w >= v[first + 1] - slack && w <= v[first + 3] + slack) return true;
    }
    return false;
  };
  std::array<float, 72> sailed = values;
  sailed[0] += 12, sailed[4] += 12;
  laBocaShipsScreenBoxes(sailed.data(), framing, 1.6f);
  const std::vector<float> later = ships(sailed, nullptr);
  int drawn = 0, astray = 0, moved = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const bool here = at(seen, x, y)[3] > 0.5f;
      drawn += here ? 1 : 0;
      astray += here && !inBoxes(values, x, y) ? 1 : 0;
      astray += at(later, x, y)[3] > 0.5f && !inBoxes(sailed, x, y) ? 1 : 0;
      moved += here != (at(later, x, y)[3] > 0.5f) ? 1 : 0;
    }
  }
  EXPECT_GT(drawn, 30) << "the two ships show";
  EXPECT_EQ(astray, 0) << "nothing is drawn outside the ships' and the smoke's boxes";
  EXPECT_GT(moved, 20) << "sailed on, they are drawn elsewhere";
  EXPECT_EQ(ships(values, nullptr, "laBocaLiveHalfFragment"), seen);
  // Drawn at half size, as on the processor, the smoke is laid over the picture by its share, not stippled.
  std::array<float, 72> halved = values;
  halved[69] = 2;
  const std::vector<float> laid = ships(halved, nullptr, "laBocaLiveHalfFragment");
  int thin = 0;
  for (std::size_t i = 3; i < laid.size(); i += 4) thin += laid[i] > 0.02f && laid[i] < 0.9f ? 1 : 0;
  EXPECT_GT(thin, 10) << "the smoke is laid by its share";
  EXPECT_TRUE(refusals().empty()) << said();
}

// Ze Zero's derrick is drawn solid at the size the eye sees it: on the picture of a window of 320 by 180, its boom
// swung out from the quay is a braced girder some 25 pixels long and two deep, with the stay over it, the hook block
// under its tip and the cart on the quay; over a hundred pixels in all, where a line a pixel wide along the same
// boom covers half as many.
TEST_F(SceneShadersTest, ZeZerosDerrickIsDrawnSolidAtItsSize) {
  constexpr std::uint32_t kWide = 288, kHigh = 180;
  const Framing framing = standInFraming("laboca");
  const PaintingParameters block = standInBlock(framing);
  const std::shared_ptr<Texture> sized = pictureSized(kWide, kHigh);
  std::array<float, 72> derrick{};
  laBocaDerrickLive(derrick.data(), 20, std::vector<float>(96, 0.5f), 1.0f / 60, framing);
  // The boom swung out by 1.2 radians from where it starts, 4.5 m from the mast.
  derrick[14] = -4.5f * std::sin(1.2f), derrick[15] += 4.5f - 4.5f * std::cos(1.2f);
  derrick[68] = 20;
  const std::vector<float> works = drawSized("laBocaDerrickFragment", kWide, kHigh, [&](PassScope& scope) {
    bindOneGroupWeights(scope);
    bindPictures(scope, *sized);
    scope.setFragmentBytes(derrick.data(), sizeof derrick, 1);
    scope.setFragmentBytes(&block, sizeof block, 2);
  });
  ASSERT_EQ(works.size(), std::size_t{kWide} * kHigh * 4);
  std::uint32_t left = kWide, right = 0;
  int covered = 0;
  for (std::size_t i = 0; i < works.size(); i += 4) {
    if (works[i + 3] <= 0.5f) continue;
    const auto x = static_cast<std::uint32_t>(i / 4 % kWide);
    left = std::min(left, x), right = std::max(right, x + 1);
    ++covered;
  }
  EXPECT_GE(right - std::min(left, right), 20u) << "the boom reaches across the quay";
  EXPECT_GT(covered, 100) << "the boom, its stay, the hook block and the cart drawn solid";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The cloister's painted sky shows the same clouds that dim its sunlit group: where the processor's cloud cover
// of a pixel's way is full the sky is painted grey-white, where it is clear, blue; and below the roofs' ridge the
// frame's own light is left as it was.
TEST_F(SceneShadersTest, TheCloistersSkyShowsTheCloudsThatShadeTheSun) {
  Framing framing;
  framing.light = {180, 25, 1};
  framing.focalLength = 35;
  FramingThing& court = framing.things[0];
  court.present = 1, court.shown = 1, court.width = 14.63f, court.depth = 14.63f, court.height = 4.88f;
  // The frame's light the size of the picture, whose shape the sky is seen through.
  const std::vector<std::uint8_t> grey(std::size_t{kWidth} * kHeight * 4, 150);
  const std::shared_ptr<Texture> light =
      device().createTexture(describePicture(kWidth, kHeight, PixelFormat::RGBA8sRGB), grey.data(), kWidth * 4);
  const std::shared_ptr<Texture> none = plain(0, 0);
  std::array<std::array<float, 4>, 10> uniforms{};
  uniforms[0] = {1, 1, 0, 1};
  uniforms[1] = {1, 0, 0, 0};
  uniforms[5] = {0, 0, kWidth, kHeight};
  const float phase = 0.3f;
  uniforms[6] = {1.6f, 3, 1, phase};
  const auto sky = [&](const Framing& seenFrom) {
    PaintingParameters block;
    paintingParameters(block, seenFrom, -1, 1);
    return draw("cloisterPaintedFragment", [&](PassScope& scope) {
      bindPictures(scope, *light);
      // The person's picture and the one it replaces: none.
      for (std::uint32_t slot = 48; slot <= 49; ++slot) scope.setTexture(none->readView(), slot);
      scope.setUniforms(uniforms.data(), sizeof uniforms);
      scope.setFragmentBytes(&block, sizeof block, 1);
    });
  };
  // High above the roofs, looking at the sky away from the sun.
  Framing above = framing;
  above.eye = {0, 30, 0}, above.look = {0, 30 + std::tan(0.35f) * 10, -10};
  const std::vector<float> picture = sky(above);
  ASSERT_FALSE(picture.empty());
  const float t = 12.0f / 35.0f, aspect = static_cast<float>(kWidth) / kHeight;
  const float pitch = 0.35f;
  int cloudy = 0, clear = 0, wrong = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const float a = ((static_cast<float>(x) + 0.5f) / kWidth - 0.5f) * 2 * aspect * t;
      const float b = (0.5f - (static_cast<float>(y) + 0.5f) / kHeight) * 2 * t;
      // Forward (0, sin, -cos) of the pitch; right (1, 0, 0); up (0, cos, sin).
      std::array<float, 3> way{a, std::sin(pitch) + b * std::cos(pitch), -std::cos(pitch) + b * std::sin(pitch)};
      const float length = std::hypot(way[0], way[1], way[2]);
      for (float& c : way) c /= length;
      // Low down the clear sky pales towards the horizon's white: only the blue sky above tells cloud from clear.
      if (way[1] < 0.3f) continue;
      const float cover = cloisterCloudCover(way, phase, 2);
      const std::array<float, 4> p = at(picture, x, y);
      if (cover > 0.9f) ++cloudy, wrong += p[2] - p[0] > 0.1f ? 1 : 0;
      if (cover < 0.02f) ++clear, wrong += p[2] - p[0] < 0.1f ? 1 : 0;
    }
  }
  EXPECT_GT(cloudy, 20) << "the view holds clouds";
  EXPECT_GT(clear, 20) << "and clear sky";
  EXPECT_LE(wrong, (cloudy + clear) / 20) << "the painted sky agrees with the cover the sun's shade is measured by";
  // In the court, looking up at the arcade's roof: it fills the picture's lower part with the frame's light.
  Framing inside = framing;
  inside.eye = {0, 1.6f, 0}, inside.look = {0, 1.6f + 10 * std::tan(0.5f), 10};
  const std::vector<float> court2 = sky(inside);
  ASSERT_FALSE(court2.empty());
  const std::array<float, 4> roof = at(court2, kWidth / 2, kHeight - 2), top = at(court2, kWidth / 2, 1);
  EXPECT_EQ(at(court2, 2, kHeight - 2), roof) << "below the ridge the frame's light alone";
  EXPECT_NE(top, roof) << "the sky is painted above it";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The lacemaker's curtain where the eye sees it: a square of cloth hung facing the eye, seen at twice the picture's
// pixels, is drawn over exactly its pixels in lace (not one flat colour), and darker where its cover says a fold
// nearer the light shades it.
TEST_F(SceneShadersTest, TheCurtainIsDrawnWhereItIsSeenAndShadedByNearerFolds) {
  Framing framing;
  framing.eye = {0, 1, 3}, framing.look = {0, 1, 0}, framing.focalLength = 35, framing.light = {180, 30, 1};
  FramingThing& hanging = framing.things[6];
  hanging.present = 1, hanging.shown = 1, hanging.x = 0, hanging.y = 0.5f, hanging.width = 1, hanging.height = 1;
  hanging.depth = 0.05f;
  PaintingParameters block;
  paintingParameters(block, framing, -1, 1);
  // The square of cloth in the curtain's own frame, its two triangles, and its normals facing the eye.
  const std::array<float, 16> corners{-0.5f, 0, 0, 1, 0.5f, 0, 0, 1, 0.5f, 1, 0, 1, -0.5f, 1, 0, 1};
  const std::array<std::uint32_t, 6> indices{0, 1, 2, 0, 2, 3};
  const std::array<float, 16> normals{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::shared_ptr<Buffer> positions = device().createBuffer(corners.data(), sizeof corners);
  const std::shared_ptr<Buffer> triangles = device().createBuffer(indices.data(), sizeof indices);
  const std::shared_ptr<Buffer> facing = device().createBuffer(normals.data(), sizeof normals);
  // Where the square lies in the picture, and the triangles seen there at twice its pixels.
  const SeenPoint low = seenPoint(framing, {-0.5f, 0.5f, 0}, 1.6f), high = seenPoint(framing, {0.5f, 1.5f, 0}, 1.6f);
  std::vector<std::uint32_t> seen(std::size_t{kWidth} * kHeight * 4, 0);
  for (std::uint32_t y = 0; y < kHeight * 2; ++y) {
    for (std::uint32_t x = 0; x < kWidth * 2; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / (kWidth * 2), v = (static_cast<float>(y) + 0.5f) / (kHeight * 2);
      const bool inside = u > low.x && u < high.x && v > high.y && v < low.y;
      if (inside) seen[std::size_t{y} * kWidth * 2 + x] = 1 + (u > v ? 1 : 0);
    }
  }
  const std::shared_ptr<Texture> seenTexture =
      device().createTexture(describePicture(kWidth * 2, kHeight * 2, PixelFormat::R32Uint), seen.data(), kWidth * 8);
  const std::shared_ptr<Texture> sized = pictureSized();
  const auto curtain = [&](std::uint16_t coverDepth) {
    std::array<std::uint16_t, 4 * 16 * 2> layers{};
    layers.fill(coverDepth);
    TextureDescription layered = describePicture(4, 4, PixelFormat::RGBA16Float);
    layered.layers = 2;
    const std::shared_ptr<Texture> cover = device().createTexture(layered, layers.data(), 32);
    std::array<float, 72> values{};
    values[68] = 32;
    return draw("dutchLaceLiveFragment", [&](PassScope& scope) {
      bindNoCurtain(scope);
      bindPictures(scope, *sized);
      scope.setFragmentBytes(values.data(), sizeof values, 1);
      scope.setFragmentBytes(&block, sizeof block, 2);
      scope.setFragmentBuffer(positions, 5);
      scope.setFragmentBuffer(triangles, 6);
      scope.setFragmentBuffer(positions, 7);
      scope.setFragmentBuffer(facing, 8);
      scope.setTexture(seenTexture->readView(), 48);
      scope.setTexture(cover->readView(), 49);
    });
  };
  const std::vector<float> open = curtain(0x7BFF), shaded = curtain(0);
  ASSERT_FALSE(open.empty() || shaded.empty());
  int drawn = 0, astray = 0;
  float least = 1e9f, most = -1e9f, openLight = 0, shadedLight = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const std::array<float, 4> p = at(open, x, y), q = at(shaded, x, y);
      if (p[3] < 0.5f) continue;
      ++drawn;
      const float u = (static_cast<float>(x) + 0.5f) / kWidth, v = (static_cast<float>(y) + 0.5f) / kHeight;
      const float slack = 1.0f / kHeight;
      astray += u < low.x - slack || u > high.x + slack || v < high.y - slack || v > low.y + slack ? 1 : 0;
      least = std::min(least, p[0] + p[1] + p[2]), most = std::max(most, p[0] + p[1] + p[2]);
      openLight += p[0] + p[1] + p[2], shadedLight += q[0] + q[1] + q[2];
    }
  }
  const float square = (high.x - low.x) * kWidth * (low.y - high.y) * kHeight;
  EXPECT_GT(static_cast<float>(drawn), 0.8f * square) << "the curtain covers the pixels it is seen at";
  EXPECT_EQ(astray, 0) << "and no others";
  EXPECT_GT(most - least, 0.05f) << "in lace, not one flat colour";
  EXPECT_LT(shadedLight, 0.8f * openLight) << "a nearer fold shades it from the light";
  EXPECT_TRUE(refusals().empty()) << said();
}

}  // namespace
}  // namespace lum::testing
