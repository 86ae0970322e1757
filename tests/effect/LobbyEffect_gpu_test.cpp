// The lobby drawn on the software graphics into a screen picture and read back: the gradient's colours, the
// title's ink, the bar's width following the loudness, the start card set only when it changes, and the film
// panel's fragment function over a made-up frame.
#include <gtest/gtest.h>
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "effect/LobbyCard.h"
#include "effect/LobbyEffect.h"
#include "hearing/Hearing.h"
#include "os/PangoText.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/HeldFilm.h"
#include "testing/LinearPicture.h"
#include "testing/TempFolder.h"
#include "win/VideoWall.h"

namespace lum {
namespace {

using Colour = std::array<float, 4>;

// A picture read back as linear floats, four a pixel, top row first.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<float> values;

  Colour at(std::uint32_t x, std::uint32_t y) const {
    const std::size_t i = (std::size_t{y} * width + x) * 4;
    return {values[i], values[i + 1], values[i + 2], values[i + 3]};
  }
  // The pixel under a point of the lobby's units (x from -aspect to +aspect, y from -1 at the bottom).
  Colour atPoint(float x, float y) const {
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float column = (x / aspect * 0.5f + 0.5f) * static_cast<float>(width);
    const float row = (0.5f - y * 0.5f) * static_cast<float>(height);
    return at(static_cast<std::uint32_t>(std::clamp(column, 0.0f, width - 1.0f)),
              static_cast<std::uint32_t>(std::clamp(row, 0.0f, height - 1.0f)));
  }
  std::uint32_t rowOf(float y) const {
    return static_cast<std::uint32_t>(std::clamp((0.5f - y * 0.5f) * height, 0.0f, height - 1.0f));
  }
};

float brightness(const Colour& c) { return std::max({c[0], c[1], c[2]}); }

void expectColour(const Colour& got, const std::array<float, 4>& wanted, float tolerance) {
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], wanted[i], tolerance) << "component " << i;
}

// A rasterizer that counts what it is asked to set and hands the words to the real one.
class CountingText final : public TextRasterizer {
 public:
  explicit CountingText(TextRasterizer& inner) : inner_(inner) {}
  TextPicture rasterizeRuns(const std::vector<TextRun>& runs, const char* face,
                            std::vector<TextPlacement>* placements) override {
    return inner_.rasterizeRuns(runs, face, placements);
  }
  TextPicture rasterize(const std::string& text, double points, const char* face) override {
    asked.push_back(text + " in " + (face ? face : "no face"));
    return inner_.rasterize(text, points, face);
  }
  std::vector<std::string> asked;

 private:
  TextRasterizer& inner_;
};

struct CardSource {
  win::StartCard card;
  int calls = 0;
};

void fillCard(win::StartCard& out, void* context) {
  CardSource& source = *static_cast<CardSource*>(context);
  ++source.calls;
  out = source.card;
}

class LobbyGpuTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    options_.validation = true;
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    std::string whyNot;
    pango_ = os::PangoText::make(whyNot);
    ASSERT_TRUE(pango_) << whyNot;
    text_ = std::make_unique<CountingText>(*pango_);
    depthOff_ = device_->createDepthState(false, false);
    ASSERT_TRUE(depthOff_);
  }

  void TearDown() override {
    setLobbyCardSource(nullptr, nullptr);
    lobby_.reset();
    depthOff_.reset();
    DeviceTest::TearDown();
  }

  void openLobby(VideoWall* film = nullptr, bool processor = false) {
    EffectContext context;
    context.device = device_;
    context.text = text_.get();
    context.ownVideo = film;
    context.tier.processor = processor;
    ASSERT_TRUE(lobby_->create(context)) << said();
  }

  // One frame of the lobby at a picture size: heard with a wave of constant amplitude, drawn into a screen
  // picture cleared red (so that any pixel the gradient missed shows) and read back.
  Picture frame(std::uint32_t width, std::uint32_t height, float amplitude, bool paused = false) {
    const std::vector<float> wave(800, amplitude);
    Hearing hearing;
    hearing.wave = wave;
    hearing.dt = 1.0 / 60;
    hearing.paused = paused;
    hearing.width = width;
    hearing.height = height;
    hearing.aspect = static_cast<float>(width) / static_cast<float>(height);
    lobby_->hear(hearing);
    return drawn(width, height, [&](EncodeScope& scope) {
      lobby_->drawToScreen(ScreenDraw{&scope, depthOff_, nullptr, nullptr, {width, height}});
    });
  }

  template <typename Draw>
  Picture drawn(std::uint32_t width, std::uint32_t height, Draw draw) {
    const std::shared_ptr<RenderTarget> screen =
        device_->createRenderTarget(describePicture(width, height, PixelFormat::RGBA16Float));
    EXPECT_TRUE(screen);
    if (!screen) return {};
    EXPECT_TRUE(device_->runNow([&](FramePasses& passes) {
      PassDescription description;
      description.label = "the screen";
      ColorAttachment colour;
      colour.target = screen.get();
      colour.load = LoadAction::Clear;
      colour.clearColor = {1, 0, 0, 1};
      description.colorAttachments.push_back(colour);
      std::unique_ptr<PassScope> scope = passes.renderPass(description);
      ASSERT_TRUE(scope);
      draw(*scope);
    }));
    return readBack(*screen);
  }

  Picture readBack(const RenderTarget& target) {
    std::vector<float> values = readHalves(target);
    if (values.empty()) return {};
    return {target.description().width, target.description().height, std::move(values)};
  }

  // The number of amber pixels along the bar's middle row.
  std::uint32_t barPixels(const Picture& picture) const {
    const std::uint32_t row = picture.rowOf(0.33f);
    std::uint32_t count = 0;
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      const Colour c = picture.at(x, row);
      if (c[0] > 0.4f && c[0] > 2 * c[2]) ++count;
    }
    return count;
  }

  std::unique_ptr<TextRasterizer> pango_;
  std::unique_ptr<CountingText> text_;
  std::shared_ptr<DepthState> depthOff_;
  std::unique_ptr<LobbyEffect> lobby_ = std::make_unique<LobbyEffect>();
  lum::testing::TempFolder folder_;
};

TEST_F(LobbyGpuTest, TheGradientCoversThePictureAndTheTitleIsInked) {
  openLobby();
  const Picture picture = frame(320, 180, 0.0f);
  ASSERT_EQ(picture.width, 320u);
  expectColour(picture.at(0, 0), {0.005f, 0.015f, 0.058f, 1}, 2e-3f);
  expectColour(picture.at(319, 179), {0.001f, 0.0025f, 0.011f, 1}, 2e-3f);
  for (std::size_t i = 0; i < picture.values.size(); i += 4) {
    ASSERT_FALSE(picture.values[i] > 0.99f && picture.values[i + 1] < 0.01f) << "pixel " << i / 4 << " was left as cleared";
  }
  // The title's band holds white ink in its middle and none near the side borders.
  const std::uint32_t row = picture.rowOf(0.66f);
  float brightest = 0;
  for (std::uint32_t x = 0; x < picture.width; ++x) brightest = std::max(brightest, brightness(picture.at(x, row)));
  EXPECT_GT(brightest, 0.6f) << "the program's name is drawn";
  EXPECT_LT(brightness(picture.atPoint(-1.7f, 0.66f)), 0.06f);
  EXPECT_LT(brightness(picture.atPoint(1.7f, 0.66f)), 0.06f);
}

TEST_F(LobbyGpuTest, TheBarWidensWithTheLoudnessAndSinksInSilence) {
  openLobby();
  const std::uint32_t quiet = barPixels(frame(640, 360, 0.0f));
  const std::uint32_t loud = barPixels(frame(640, 360, 0.5f));
  // Half widths 0.04 and 0.6 of a picture 2 × 16/9 wide, 640 pixels across.
  EXPECT_NEAR(quiet, 0.08 / (32.0 / 9) * 640, 3);
  EXPECT_NEAR(loud, 1.2 / (32.0 / 9) * 640, 3);
  const std::uint32_t paused = barPixels(frame(640, 360, 0.0f, true));
  EXPECT_EQ(paused, loud) << "a paused record leaves the bar";
  const std::uint32_t sinking = barPixels(frame(640, 360, 0.0f));
  EXPECT_LT(sinking, loud);
  EXPECT_GT(sinking, quiet);
}

// On graphics that draw with the processor and trace rays every place runs, so the amber line under the title says
// so where the needs stand elsewhere, in the same type.
TEST_F(LobbyGpuTest, TheLineUnderTheTitleSaysWhatTheseGraphicsWillDo) {
  const bool traces = device_->canTraceRays();
  for (const bool processor : {false, true}) {
    lobby_ = std::make_unique<LobbyEffect>();
    text_->asked.clear();
    openLobby(nullptr, processor);
    const std::string line(lobbyNeedsWords(processor, traces));
    EXPECT_EQ(std::count(text_->asked.begin(), text_->asked.end(), line + " in HelveticaNeue-Bold"), 1)
        << "processor " << processor;
    EXPECT_EQ(line.starts_with("Requires"), !(processor && traces));
    const Picture picture = frame(640, 360, 0.0f);
    const std::uint32_t row = picture.rowOf(0.435f);
    std::uint32_t amber = 0;
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      const Colour c = picture.at(x, row);
      amber += c[0] > 0.3f && c[0] > 2 * c[2] ? 1 : 0;
    }
    EXPECT_GT(amber, 40u) << "the line is inked in amber where the needs stand, processor " << processor;
  }
}

TEST_F(LobbyGpuTest, TheStartCardIsSetAgainOnlyWhenItChanges) {
  CardSource source;
  source.card = {"Your places are open", "", "Choose one from the Places menu."};
  setLobbyCardSource(fillCard, &source);
  openLobby();
  text_->asked.clear();
  const Picture first = frame(640, 360, 0.0f);
  frame(640, 360, 0.0f);
  frame(640, 360, 0.0f);
  EXPECT_EQ(source.calls, 3) << "the lobby asks the source every frame";
  EXPECT_EQ(text_->asked, (std::vector<std::string>{"Your places are open in HelveticaNeue-Medium",
                                                    "Choose one from the Places menu. in HelveticaNeue-Medium"}));
  // The card's title stands under the bar.
  const std::uint32_t row = first.rowOf(0.33f - 0.17f);
  float brightest = 0;
  for (std::uint32_t x = 0; x < first.width; ++x) brightest = std::max(brightest, brightness(first.at(x, row)));
  EXPECT_GT(brightest, 0.5f);

  source.card = {"No place is ready yet", "Open", "No place in this copy could be opened."};
  text_->asked.clear();
  frame(640, 360, 0.0f);
  EXPECT_EQ(text_->asked, (std::vector<std::string>{"No place is ready yet in HelveticaNeue-Medium",
                                                    "Open in HelveticaNeue-Bold",
                                                    "No place in this copy could be opened. in HelveticaNeue-Medium"}));
}

TEST_F(LobbyGpuTest, TheFilmPanelShowsItsFrameOverItsShadow) {
  const std::shared_ptr<Pipeline> gradient = device_->createPipeline(
      "lobbyQuadVertex", "lobbyGradientFragment", PixelFormat::RGBA16Float, false, false, false, false, 1);
  const std::shared_ptr<Pipeline> video = device_->createPipeline(
      "lobbyQuadVertex", "lobbyVideoFragment", PixelFormat::RGBA16Float, false, true, false, false, 1);
  ASSERT_TRUE(gradient && video) << said();
  // A made-up frame of 16 by 8 pixels: green on its left half, blue on its right; the display rectangle shows
  // its left half alone.
  std::vector<std::uint16_t> texels;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool left = x < 8;
      for (float value : {0.0f, left ? 0.8f : 0.0f, left ? 0.0f : 0.8f, 1.0f}) {
        texels.push_back(_cvtss_sh(value, 0));
      }
    }
  }
  const std::shared_ptr<Texture> film =
      device_->createTexture(describePicture(16, 8, PixelFormat::RGBA16Float), texels.data(), 16 * 8);
  ASSERT_TRUE(film);
  const float aspect = 16.0f / 9.0f;
  const LobbyQuad background = lobbyBackground(aspect);
  const LobbyQuad panel = lobbyVideoPanel(aspect, {16, 8, {0, 0, 8, 8}});
  const Picture picture = drawn(640, 360, [&](EncodeScope& scope) {
    scope.setDepthState(depthOff_);
    scope.setPipeline(gradient);
    scope.setUniforms(&background, sizeof background);
    scope.drawTriangles(6, 0);
    scope.setPipeline(video);
    scope.setTexture(film->readView(), 0);
    scope.setUniforms(&panel, sizeof panel);
    scope.drawTriangles(6, 0);
  });
  const float x = panel.centre[0];
  const float y = panel.centre[1];
  const float halfWidth = panel.colour2[2];
  const float halfHeight = panel.colour2[3];
  expectColour(picture.atPoint(x, y), {0, 0.8f, 0, 1}, 0.02f);
  expectColour(picture.atPoint(x + 0.7f * halfWidth, y), {0, 0.8f, 0, 1}, 0.02f);
  EXPECT_LT(picture.atPoint(x + 0.97f * halfWidth, y)[2], 0.01f) << "the hidden half does not bleed in at the edge";
  // Just past the panel's bottom right corner the shadow darkens the gradient; far from it nothing changed.
  const Colour shadowed = picture.atPoint(x + halfWidth + 0.02f, y - halfHeight - 0.02f);
  const Colour open = picture.atPoint(-1.5f, y - halfHeight - 0.02f);
  EXPECT_LT(shadowed[2], 0.6f * open[2]);
  expectColour(picture.atPoint(x - halfWidth - 0.1f, y + halfHeight + 0.1f),
               picture.atPoint(-1.5f, y + halfHeight + 0.1f), 1e-3f);
  // The rounded corner leaves the very corner of the film's rectangle without film.
  EXPECT_LT(picture.atPoint(x - halfWidth + 0.002f, y + halfHeight - 0.002f)[1], 0.4f);
}

TEST_F(LobbyGpuTest, TheOwnFilmPlaysWithTheSoundInItsPanel) {
  testing::HeldFilm film;
  openLobby(&film);
  const Picture without = frame(640, 360, 0.0f);
  EXPECT_NEAR(film.played, 1.0 / 60, 1e-9) << "heard frames advance the film";
  frame(640, 360, 0.0f, true);
  EXPECT_NEAR(film.played, 1.0 / 60, 1e-9) << "a paused record leaves the film";

  // A 32 × 18 frame whose film is its left half, green; its right half blue, shown only if the film is ignored.
  std::vector<std::uint8_t> texels;
  for (int y = 0; y < 18; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool inFilm = x < 16;
      texels.insert(texels.end(), {0, std::uint8_t(inFilm ? 200 : 0), std::uint8_t(inFilm ? 0 : 200), 255});
    }
  }
  TextureDescription description = describePicture(32, 18, PixelFormat::RGBA8sRGB);
  description.content = {0, 0, 16, 18};
  film.frame = device_->createTexture(description, texels.data(), 32 * 4);
  ASSERT_TRUE(film.frame);
  const Picture with = frame(640, 360, 0.0f);
  const LobbyQuad panel = lobbyVideoPanel(16.0f / 9.0f, {32, 18, description.content});
  const Colour middle = with.atPoint(panel.centre[0], panel.centre[1]);
  EXPECT_GT(middle[1], 0.4f) << "the film's green fills the panel";
  EXPECT_LT(middle[2], 0.05f);
  EXPECT_LT(brightness(without.atPoint(panel.centre[0], panel.centre[1])), 0.06f) << "no panel without a frame";
  EXPECT_GT(panel.colour2[2] / panel.colour2[3], 0.85f) << "the panel takes the film's shape, 16 by 18";
  EXPECT_LT(panel.colour2[2] / panel.colour2[3], 0.93f);
}

TEST_F(LobbyGpuTest, GrabsAtBothShapes) {
  CardSource source;
  source.card = {"Your places are open", "", "Choose one from the Places menu."};
  setLobbyCardSource(fillCard, &source);
  openLobby();
  for (const auto& [width, height] : {std::pair{1280u, 720u}, std::pair{720u, 1280u}}) {
    const Picture picture = frame(width, height, 0.15f);
    const std::string path = folder_.file("lobby-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    EXPECT_TRUE(testing::writeLinearPng(path, picture.width, picture.height, picture.values));
    std::printf("grab: %s\n", path.c_str());
    float brightest = 0;
    for (std::size_t i = 0; i < picture.values.size(); i += 4) brightest = std::max(brightest, picture.values[i]);
    EXPECT_GT(brightest, 0.6f) << "words are drawn at " << width << " by " << height;
  }
}

}  // namespace
}  // namespace lum
