// The output pass drawn for real on the software graphics, onto an 8-bit BGRA target like a screen image, and
// read back: colours converted from linear Display P3 and encoded for the screen, pictures copied one to one,
// stretched (within one step of the Catmull-Rom filter computed here), fitted into tiles with black bars, and the
// screen left black without a picture.
#include <gtest/gtest.h>
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/FramePasses.h"
#include "render/vulkan/OutputPass.h"
#include "render/vulkan/OutputPipelines.h"

namespace lum::vulkan::detail {
namespace {

using Colour = std::array<float, 3>;

// What the output pass must give for one linear Display P3 colour: 8-bit sRGB-encoded red, green and blue.
std::array<int, 3> expectedScreen(const Colour& p3) {
  std::array<int, 3> out{};
  for (int row = 0; row < 3; ++row) {
    double c = 0;
    for (int i = 0; i < 3; ++i) c += double{kDisplayP3ToSrgb[row * 4 + i]} * p3[i];
    if (std::isnan(c)) c = 0;
    c = std::clamp(c, 0.0, 1.0);
    const double encoded = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    out[row] = static_cast<int>(std::lround(encoded * 255.0));
  }
  return out;
}

std::uint16_t half(float value) { return _cvtss_sh(value, _MM_FROUND_TO_NEAREST_INT); }
float halfRounded(float value) { return _cvtsh_ss(half(value)); }

// A picture of linear colours, one per texel, row after row.
struct Picture {
  PixelSize size;
  std::vector<Colour> texels;

  static Picture filled(PixelSize size, Colour colour) {
    return {size, std::vector<Colour>(size.area(), colour)};
  }
};

class OutputPassGpu : public testing::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    std::string why;
    ASSERT_TRUE(OutputPipelines::registerShaders(device(), why)) << why;
    pipelines_ = OutputPipelines::make(device());
    ASSERT_TRUE(pipelines_) << ::testing::PrintToString(refusals());
  }

  void TearDown() override {
    pipelines_.reset();
    DeviceTest::TearDown();
  }

  std::shared_ptr<RenderTarget> upload(FramePasses& passes, const Picture& picture) {
    TextureDescription d = describePicture(picture.size.width, picture.size.height, PixelFormat::RGBA16Float);
    d.read = 1;
    auto target = device().createRenderTarget(d);
    std::vector<std::uint16_t> halves;
    halves.reserve(picture.texels.size() * 4);
    for (const Colour& c : picture.texels) {
      for (float v : c) halves.push_back(half(v));
      halves.push_back(half(1.0f));
    }
    EXPECT_TRUE(passes.upload(*target, halves.data(), std::uint64_t{picture.size.width} * 8, {}));
    return target;
  }

  // Draws the picture (or none) onto a screen of that size and answers its pixels as B, G, R, A bytes.
  std::vector<std::uint8_t> show(const Picture* picture, PixelSize screenSize, PixelSize asked,
                                 const std::vector<PixelRect>& tiles, bool scalesUp) {
    auto screen = device().createRenderTarget(describePicture(screenSize.width, screenSize.height,
                                                              PixelFormat::BGRA8Unorm));
    auto frame = device().newFrame();
    std::vector<const RenderTarget*> screenReads;
    std::shared_ptr<RenderTarget> shown;
    {
      auto passes = makeFramePasses(device(), *frame, nullptr, screenReads);
      if (picture) shown = upload(*passes, *picture);
    }
    addOutputPass(*frame, *screen, *pipelines_, shown, asked, tiles, scalesUp);
    auto back = frame->readBackTarget(*screen);
    EXPECT_TRUE(frame->submit());
    EXPECT_TRUE(frame->wait());
    EXPECT_TRUE(back->ready);
    EXPECT_TRUE(refusals().empty()) << ::testing::PrintToString(refusals());
    return back->pixels;
  }

  static std::array<int, 3> rgbAt(const std::vector<std::uint8_t>& bgra, PixelSize size, std::uint32_t x,
                                  std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * size.width + x) * 4;
    return {bgra.at(at + 2), bgra.at(at + 1), bgra.at(at)};
  }

  static void expectNear(const std::array<int, 3>& got, const std::array<int, 3>& want, std::uint32_t x,
                         std::uint32_t y) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(got[c], want[c], 1) << "channel " << c << " at (" << x << ", " << y << ")";
    }
  }

  // Every pixel of the screen inside `rect` has `want`; every alpha is opaque.
  static void expectRect(const std::vector<std::uint8_t>& bgra, PixelSize size, PixelRect rect,
                         const std::array<int, 3>& want) {
    int misses = 0;
    for (std::uint32_t y = rect.y; y < rect.y + rect.height; ++y) {
      for (std::uint32_t x = rect.x; x < rect.x + rect.width; ++x) {
        const auto got = rgbAt(bgra, size, x, y);
        const bool near = std::abs(got[0] - want[0]) <= 1 && std::abs(got[1] - want[1]) <= 1 &&
                          std::abs(got[2] - want[2]) <= 1 && bgra[(std::size_t{y} * size.width + x) * 4 + 3] == 255;
        if (!near && ++misses <= 3) expectNear(got, want, x, y);
      }
    }
    EXPECT_EQ(misses, 0) << "pixels off in {" << rect.x << ", " << rect.y << ", " << rect.width << ", "
                         << rect.height << "}";
  }

  std::unique_ptr<OutputPipelines> pipelines_;
};

constexpr std::array<int, 3> kBlack{0, 0, 0};

// The Catmull-Rom stretch as the filter defines it, in double precision: within each area, the picture's texels
// (as half floats, their edges repeated outwards) weighted four across and four down from the sample point,
// raised to at least 0, converted and encoded.
std::array<int, 3> catmullRomAt(const Picture& picture, double withinX, double withinY) {
  const auto weights = [](double within, std::uint32_t size, int& first) {
    const double q = within * size;
    const double base = std::floor(q - 0.5);
    const double f = q - (base + 0.5);
    first = static_cast<int>(base) - 1;
    return std::array<double, 4>{f * (-0.5 + f * (1.0 - 0.5 * f)), 1.0 + f * f * (-2.5 + 1.5 * f),
                                 f * (0.5 + f * (2.0 - 1.5 * f)), f * f * (-0.5 + 0.5 * f)};
  };
  int left = 0;
  int top = 0;
  const auto across = weights(withinX, picture.size.width, left);
  const auto down = weights(withinY, picture.size.height, top);
  std::array<double, 3> sum{};
  for (int j = 0; j < 4; ++j) {
    const int y = std::clamp(top + j, 0, static_cast<int>(picture.size.height) - 1);
    for (int i = 0; i < 4; ++i) {
      const int x = std::clamp(left + i, 0, static_cast<int>(picture.size.width) - 1);
      const Colour& texel = picture.texels[static_cast<std::size_t>(y) * picture.size.width + x];
      for (int c = 0; c < 3; ++c) sum[c] += across[i] * down[j] * halfRounded(texel[c]);
    }
  }
  Colour linear{};
  for (int c = 0; c < 3; ++c) linear[c] = static_cast<float>(std::max(sum[c], 0.0));
  return expectedScreen(linear);
}

// A test picture with what a stretch must get right: smooth ramps, hard edges between bright and black colours
// (where the filter overshoots below 0 and above 1), and single bright texels.
Picture stretchTestPicture(PixelSize size) {
  Picture picture = Picture::filled(size, {0.0f, 0.0f, 0.0f});
  for (std::uint32_t y = 0; y < size.height; ++y) {
    for (std::uint32_t x = 0; x < size.width; ++x) {
      const float u = static_cast<float>(x) / size.width;
      const float v = static_cast<float>(y) / size.height;
      Colour c{u, 0.6f * v, 0.3f + 0.5f * u * v};
      if ((x / 5 + y / 4) % 3 == 0) c = {0.95f, 0.05f, 0.0f};
      if ((x * 7 + y * 3) % 17 == 0) c = {0.0f, 0.0f, 0.0f};
      if (x % 11 == 4 && y % 9 == 2) c = {1.4f, 1.2f, 0.9f};
      picture.texels[std::size_t{y} * size.width + x] = c;
    }
  }
  return picture;
}

TEST_F(OutputPassGpu, MidGreyIsEncodedEverywhere) {
  const PixelSize size{96, 64};
  const Picture grey = Picture::filled(size, {0.5f, 0.5f, 0.5f});
  const auto pixels = show(&grey, size, size, {}, false);
  ASSERT_EQ(pixels.size(), size.area() * 4);
  EXPECT_EQ(expectedScreen({0.5f, 0.5f, 0.5f}), (std::array<int, 3>{188, 188, 188}));
  expectRect(pixels, size, {0, 0, size.width, size.height}, {188, 188, 188});
}

TEST_F(OutputPassGpu, ColoursAreConvertedClampedAndNanIsBlack) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Colour> colours{
      {0.8f, 0.3f, 0.1f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f},
      {2.0f, 0.5f, 0.0f}, {0.001f, 0.002f, 0.0025f}, {nan, 0.5f, 0.5f}, {0.25f, 0.5f, nan},
  };
  const PixelSize size{static_cast<std::uint32_t>(colours.size()), 1};
  const Picture strip{size, colours};
  const auto pixels = show(&strip, size, size, {}, false);
  ASSERT_EQ(pixels.size(), size.area() * 4);
  for (std::uint32_t x = 0; x < size.width; ++x) expectNear(rgbAt(pixels, size, x, 0), expectedScreen(colours[x]), x, 0);
  expectNear(rgbAt(pixels, size, 6, 0), kBlack, 6, 0);
  expectNear(rgbAt(pixels, size, 1, 0), {0, 255, 0}, 1, 0);
}

TEST_F(OutputPassGpu, OneToOneCopiesLeaveBlackBeyondTheSmallerPicture) {
  const PixelSize screen{64, 48};
  const Picture small = Picture::filled({40, 30}, {0.5f, 0.5f, 0.5f});
  const auto pixels = show(&small, screen, screen, {}, false);
  ASSERT_EQ(pixels.size(), screen.area() * 4);
  expectRect(pixels, screen, {0, 0, 40, 30}, {188, 188, 188});
  expectRect(pixels, screen, {40, 0, 24, 48}, kBlack);
  expectRect(pixels, screen, {0, 30, 64, 18}, kBlack);
}

TEST_F(OutputPassGpu, ALargerPictureShowsItsTopLeft) {
  const PixelSize screen{32, 32};
  Picture large = Picture::filled({64, 64}, {1.0f, 1.0f, 1.0f});
  for (std::uint32_t y = 0; y < 32; ++y) {
    for (std::uint32_t x = 0; x < 32; ++x) large.texels[y * 64 + x] = {0.5f, 0.5f, 0.5f};
  }
  const auto pixels = show(&large, screen, screen, {}, false);
  expectRect(pixels, screen, {0, 0, 32, 32}, {188, 188, 188});
}

TEST_F(OutputPassGpu, AHalfSizePictureIsStretchedOverTheScreen) {
  const PixelSize screen{64, 48};
  const Picture half = Picture::filled({32, 24}, {0.5f, 0.5f, 0.5f});
  const auto pixels = show(&half, screen, screen, {}, true);
  expectRect(pixels, screen, {0, 0, 64, 48}, {188, 188, 188});

  // Two halves of different colours stay apart away from their seam.
  Picture split = Picture::filled({32, 24}, {0.5f, 0.5f, 0.5f});
  for (std::uint32_t y = 0; y < 24; ++y) {
    for (std::uint32_t x = 16; x < 32; ++x) split.texels[y * 32 + x] = {0.0f, 0.0f, 0.0f};
  }
  const auto stretched = show(&split, screen, screen, {}, true);
  expectRect(stretched, screen, {0, 0, 28, 48}, {188, 188, 188});
  expectRect(stretched, screen, {36, 0, 28, 48}, kBlack);
}

TEST_F(OutputPassGpu, TheStretchIsCatmullRomWithinOneStep) {
  struct Case {
    const char* name;
    PixelSize picture;
    PixelSize screen;
    std::vector<PixelRect> tiles;
  };
  // Scales that are not whole numbers, a picture narrower only, and tiles one above the other and side by side
  // (each with a band of its own in the stretch).
  const Case cases[] = {
      {"threeEighths", {48, 27}, {128, 72}, {}},
      {"fiveEighths", {80, 45}, {128, 72}, {}},
      {"narrowerOnly", {101, 72}, {128, 72}, {}},
      {"stackedTiles", {48, 27}, {128, 144}, {{0, 0, 128, 72}, {0, 72, 128, 72}}},
      {"tilesOfTwoShapes", {48, 27}, {200, 90}, {{0, 0, 120, 90}, {120, 10, 80, 80}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture picture = stretchTestPicture(c.picture);
    const PixelSize asked = c.tiles.empty() ? c.screen : PixelSize{128, 72};
    const auto pixels = show(&picture, c.screen, asked, c.tiles, true);
    ASSERT_EQ(pixels.size(), c.screen.area() * 4);
    std::vector<PixelRect> clipped;
    clipTiles(c.tiles, c.screen, clipped);
    std::vector<PresentBlock> blocks;
    presentBlocks(c.picture, asked, clipped, true, blocks);
    int misses = 0;
    int drawn = 0;
    for (const PresentBlock& block : blocks) {
      ASSERT_EQ(block.picture[2], 1u);
      const auto [ax, ay, aw, ah] = block.area;
      for (std::uint32_t y = static_cast<std::uint32_t>(ay); y < ay + ah; ++y) {
        for (std::uint32_t x = static_cast<std::uint32_t>(ax); x < ax + aw; ++x) {
          const auto want = catmullRomAt(picture, (x + 0.5 - ax) / aw, (y + 0.5 - ay) / ah);
          const auto got = rgbAt(pixels, c.screen, x, y);
          ++drawn;
          const bool near = std::abs(got[0] - want[0]) <= 1 && std::abs(got[1] - want[1]) <= 1 &&
                            std::abs(got[2] - want[2]) <= 1;
          if (!near && ++misses <= 3) expectNear(got, want, x, y);
        }
      }
    }
    EXPECT_EQ(misses, 0) << "of " << drawn << " pixels";
  }
}

TEST_F(OutputPassGpu, TilesGetThePictureFittedWithBlackBars) {
  const PixelSize screen{128, 64};
  // A 2:1 picture in two square tiles: 64 by 32 in each, 16 rows of black above and below.
  const Picture wide = Picture::filled({64, 32}, {0.5f, 0.5f, 0.5f});
  const auto pixels = show(&wide, screen, {64, 64}, {{0, 0, 64, 64}, {64, 0, 64, 64}}, false);
  ASSERT_EQ(pixels.size(), screen.area() * 4);
  for (std::uint32_t left : {0u, 64u}) {
    SCOPED_TRACE(left);
    expectRect(pixels, screen, {left, 0, 64, 16}, kBlack);
    expectRect(pixels, screen, {left, 16, 64, 32}, {188, 188, 188});
    expectRect(pixels, screen, {left, 48, 64, 16}, kBlack);
  }
}

TEST_F(OutputPassGpu, ATileReachingPastTheScreenIsCut) {
  const PixelSize screen{64, 64};
  const Picture grey = Picture::filled({32, 32}, {0.5f, 0.5f, 0.5f});
  // The tile is cut to 64 by 32 at (0, 32); the square picture fits 32 by 32 in its middle.
  const auto pixels = show(&grey, screen, {32, 32}, {{0, 32, 100, 32}}, false);
  expectRect(pixels, screen, {0, 0, 64, 32}, kBlack);
  expectRect(pixels, screen, {0, 32, 16, 32}, kBlack);
  expectRect(pixels, screen, {16, 32, 32, 32}, {188, 188, 188});
  expectRect(pixels, screen, {48, 32, 16, 32}, kBlack);
}

TEST_F(OutputPassGpu, NoPictureLeavesTheScreenBlack) {
  const PixelSize screen{48, 32};
  const auto pixels = show(nullptr, screen, screen, {}, false);
  ASSERT_EQ(pixels.size(), screen.area() * 4);
  expectRect(pixels, screen, {0, 0, 48, 32}, kBlack);
}

}  // namespace
}  // namespace lum::vulkan::detail
