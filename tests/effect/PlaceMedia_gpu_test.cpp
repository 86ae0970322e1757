// The user's pictures and videos as a place receives them, on the software graphics: textures made by the live
// place's texture makers (the video's on the wall's reader thread), drawn through the lobby's film panel and
// read back.
#include <gtest/gtest.h>
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "effect/Effect.h"
#include "effect/EffectRegistry.h"
#include "effect/LobbyQuad.h"
#include "effect/LivePlace.h"
#include "effect/PlaceMedia.h"
#include "hearing/Listener.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/MadeClips.h"
#include "testing/TempFolder.h"
#include "win/PictureChoice.h"

namespace lum {
namespace {

using Colour = std::array<float, 4>;

// "/colour/R-G-B" in tenths: a 64 × 32 picture of that colour.
DecodedImage colourPicture(const std::string& path, std::uint32_t) {
  // Everything after the last '/' is read as three whole numbers, so "/colour/8-0-0" gives 8, 0,
  // 0, which become 0.8, 0, 0. A path without '/' makes rfind give npos, and npos + 1 wraps to 0,
  // so the whole path is read. Text that does not parse into three numbers gives an empty image.
  // The height argument is ignored.
  const std::size_t at = path.rfind('/');
  int r = 0, g = 0, b = 0;
  if (std::sscanf(path.c_str() + at + 1, "%d-%d-%d", &r, &g, &b) != 3) return {};
  DecodedImage image;
  image.width = 64;
  image.height = 32;
  // 64 × 32 = 2048 pixels, each pushed as four half floats (R, G, B and an alpha of 1), rounded to
  // nearest by _cvtss_sh mode 0. That is 8192 values in all.
  for (std::size_t i = 0; i < std::size_t{64} * 32; ++i)
    for (float value : {r / 10.0f, g / 10.0f, b / 10.0f, 1.0f}) image.pixels.push_back(_cvtss_sh(value, 0));
  return image;
}

class PlaceMediaGpuTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp, which makes device_ from options_.
    options_.validation = true;
    DeviceTest::SetUp();
    // If the base could not make a device, device_ cannot be used, so the pipeline and depth state
    // are not made.
    if (HasFatalFailure()) return;
    // Draws into RGBA16Float, the same format as the screen target that shown() makes, so the two
    // must change together.
    video_ = device_->createPipeline("lobbyQuadVertex", "lobbyVideoFragment", PixelFormat::RGBA16Float, false, true,
                                     false, false, 1);
    depthOff_ = device_->createDepthState(false, false);
    ASSERT_TRUE(video_ && depthOff_) << said();
  }
  void TearDown() override {
    // Released before the base TearDown so that they go while their device still exists.
    video_.reset();
    depthOff_.reset();
    DeviceTest::TearDown();
  }

  // The texture drawn in the lobby's film panel over black, showing its content rectangle; the colours at the
  // panel's centre and 0.7 of the way up to its top edge (inside a bar, were the bars shown).
  std::pair<Colour, Colour> shown(const std::shared_ptr<Texture>& texture) {
    const TextureDescription& d = texture->description();
    const LobbyQuad panel = lobbyVideoPanel(16.0f / 9.0f, {d.width, d.height, d.content});
    const std::shared_ptr<RenderTarget> screen =
        device_->createRenderTarget(describePicture(320, 180, PixelFormat::RGBA16Float));
    EXPECT_TRUE(screen);
    if (!screen) return {};
    EXPECT_TRUE(device_->runNow([&](FramePasses& passes) {
      PassDescription description;
      description.label = "the panel";
      ColorAttachment colour;
      colour.target = screen.get();
      colour.load = LoadAction::Clear;
      colour.clearColor = {0, 0, 0, 1};
      description.colorAttachments.push_back(colour);
      std::unique_ptr<PassScope> scope = passes.renderPass(description);
      // A failed ASSERT here only returns from the lambda; the failure still marks the test.
      ASSERT_TRUE(scope);
      scope->setDepthState(depthOff_);
      scope->setPipeline(video_);
      scope->setTexture(texture->readView(), 0);
      scope->setUniforms(&panel, sizeof panel);
      scope->drawTriangles(6, 0);
    }));
    const std::vector<float> values = readHalves(*screen);
    // An empty read-back yields default colours, which the callers' expectations then reject.
    if (values.empty()) return {};
    const auto at = [&](float x, float y) {
      const float aspect = 16.0f / 9.0f;
      // x runs from -aspect to +aspect and y from -1 to +1, with y up. For example, x = 0, y = 0
      // gives column 160 and row 90, so i = (90·320 + 160)·4 = 115840. y = 1 gives row 0.
      const auto column = static_cast<std::size_t>((x / aspect * 0.5f + 0.5f) * 320);
      const auto row = static_cast<std::size_t>((0.5f - y * 0.5f) * 180);
      const std::size_t i = (row * 320 + column) * 4;
      return Colour{values[i], values[i + 1], values[i + 2], values[i + 3]};
    };
    const float x = panel.centre[0], y = panel.centre[1];
    // The second sample sits 0.7 × panel.colour2[3] above the panel centre.
    return {at(x, y), at(x, y + 0.7f * panel.colour2[3])};
  }

  std::shared_ptr<Pipeline> video_;
  std::shared_ptr<DepthState> depthOff_;
};

void expectNear(const Colour& got, const Colour& wanted, float tolerance, const char* what) {
  // Only red, green and blue are compared; alpha is left out.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], wanted[i], tolerance) << what << ", component " << i;
}

// Advances by `seconds` in steps of 0.1 s.
void play(PhotoSlideshow& show, double seconds) {
  // The 1e-9 keeps the sum of 0.1 steps from falling just short of the target and adding a step.
  // So 5.4 s is 54 steps, not 55.
  for (double t = 0; t < seconds - 1e-9; t += 0.1) show.advance(0.1);
}

TEST_F(PlaceMediaGpuTest, ASlideshowShowsItsFirstPictureAtOnceAndFadesToTheNextOnATurnAfter8s) {
  auto choice = std::make_shared<PictureChoice>();
  choice->set({"/colour/8-0-0", "/colour/0-0-8"});
  ChosenSlideshow show(choice, ChosenOrder{32, false, 0, 0, 1}, colourPicture,
                       [this](const ReducedImage& picture) { return win::slideshowTexture(device(), picture); });
  ASSERT_TRUE(show.ready());
  const SlideshowFrame first = show.frame();
  ASSERT_TRUE(first.current);
  EXPECT_EQ(first.current->description().format, PixelFormat::RGBA16Float);
  EXPECT_EQ(first.current->description().height, 32u);
  expectNear(shown(first.current).first, {0.8f, 0, 0, 1}, 0.02f, "the first picture");

  // Stepping 5.4 s and then 0.2 s moves across 5.5 s. The next picture decodes away from the test
  // thread, so the loop polls with advance(0), at most 500 × 2 ms ≈ 1 s.
  play(show, 5.4);
  EXPECT_FALSE(show.frame().incoming) << "the next picture is not decoded before 5.5 s";
  play(show, 0.2);
  for (int polls = 0; polls < 500 && !show.frame().incoming; ++polls) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    show.advance(0);
  }
  ASSERT_TRUE(show.frame().incoming);
  expectNear(shown(show.frame().incoming).first, {0, 0, 0.8f, 1}, 0.02f, "the next picture");

  // The clock then stands at 5.6 s. Adding 2.4 s reaches 8.0 s, and the next 1.3 s gives a fade of
  // 1.3 / 2.5 = 0.52.
  show.markTurn();
  play(show, 2.4);  // 8.0 s shown: the change begins on this frame
  play(show, 1.3);
  EXPECT_NEAR(show.frame().fade, 0.52f, 0.05f) << "halfway through 2.5 s";
  // Another 1.3 s brings the change to 2.6 s, past 2.5 s. The change is done, nothing is incoming,
  // and the blue picture is current.
  play(show, 1.3);
  const SlideshowFrame after = show.frame();
  EXPECT_FALSE(after.incoming);
  expectNear(shown(after.current).first, {0, 0, 0.8f, 1}, 0.02f, "the picture after the change");
}

// Polls the wall with zero time until its texture is a new one; false after 5 s.
bool newFrame(VideoWall& wall, const std::shared_ptr<Texture>& old) {
  // 2500 polls × 2 ms is the 5 s limit. Textures are compared by pointer, so only a new texture
  // object counts.
  for (int polls = 0; polls < 2500; ++polls) {
    wall.advance(0);
    if (wall.currentFrame() && wall.currentFrame() != old) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

TEST_F(PlaceMediaGpuTest, ALetterboxedClipsFilmDropsItsBars) {
  lum::testing::TempFolder folder;
  const std::string clip = folder.file("letterboxed.mp4");
  // A 128 × 48 red picture padded to 128 × 96, with 24 black rows above, leaves red in rows
  // 24..71.
  ASSERT_TRUE(lum::testing::makeClip(clip, "color=c=red:s=128x48:r=10:d=1,pad=128:96:0:24:black"));
  auto choice = std::make_shared<PictureChoice>();
  choice->set({clip});
  ChosenVideoWall wall(
      choice, win::openChosenVideo,
      [this](const VideoFrameBytes& frame, const VideoFilm& film) {
        return win::videoFrameTexture(device(), frame, film);
      },
      1080, 4.0);
  const std::shared_ptr<Texture> frame = wall.currentFrame();
  ASSERT_TRUE(frame) << "the first frame is there when the wall is made";
  const TextureDescription& d = frame->description();
  EXPECT_EQ(d.format, PixelFormat::RGBA8sRGB);
  EXPECT_EQ(d.width, 128u);
  EXPECT_EQ(d.height, 96u);
  // The picture's rows 24..71 are scanned at 24..68 and widened by 4 each way.
  EXPECT_EQ(d.content.y, 20);
  // Rows 24..68 are 45 rows; 4 added at each end gives 20..72, which is 53 rows.
  EXPECT_EQ(d.content.height, 53);
  EXPECT_EQ(d.content.width, 128);
  const auto [centre, top] = shown(frame);
  expectNear(centre, {1, 0, 0, 1}, 0.1f, "the film's middle");
  // Had the panel shown the whole 96-row texture, this point would fall in the black bar. Red here
  // shows that the panel frames only the content rectangle.
  EXPECT_GT(top[0], 0.5f) << "high in the panel is film, not a black bar";
}

TEST_F(PlaceMediaGpuTest, OneClipLoopsByRewinding) {
  lum::testing::TempFolder folder;
  const std::string clip = folder.file("red-then-blue.mp4");
  // 0.5 s of red, then 0.5 s of blue, at 10 frames a second: a 1 s clip.
  ASSERT_TRUE(lum::testing::makeClip(
      clip, "color=c=red:s=64x36:r=10:d=0.5[a];color=c=blue:s=64x36:r=10:d=0.5[b];[a][b]concat=n=2:v=1"));
  auto choice = std::make_shared<PictureChoice>();
  choice->set({clip});
  std::atomic<int> opens{0};
  ChosenVideoWall wall(
      choice,
      [&opens](const std::string& path, std::uint32_t height) {
        // Each time the wall opens the clip is counted here, so looping that reopened the clip
        // would show in the count.
        ++opens;
        return win::openChosenVideo(path, height);
      },
      [this](const VideoFrameBytes& frame, const VideoFilm& film) {
        return win::videoFrameTexture(device(), frame, film);
      },
      1080, 4.0);
  ASSERT_TRUE(wall.currentFrame());
  expectNear(shown(wall.currentFrame()).first, {1, 0, 0, 1}, 0.1f, "the start");
  const struct {
    double step;
    Colour colour;
    const char* what;
  } steps[] = {
      {0.7, {0, 0, 1, 1}, "0.7 s in"},
      {0.5, {1, 0, 0, 1}, "1.2 s in: the clip started again"},
      {0.5, {0, 0, 1, 1}, "1.7 s in"},
  };
  // The steps add up to 0.7, 1.2 and 1.7 s. In a 1 s loop these fall at 0.7 (blue), 0.2 (red) and
  // 0.7 (blue). Each step waits for a new texture, since frames arrive on the wall's reader
  // thread.
  for (const auto& step : steps) {
    const std::shared_ptr<Texture> before = wall.currentFrame();
    wall.advance(step.step);
    ASSERT_TRUE(newFrame(wall, before)) << step.what;
    expectNear(shown(wall.currentFrame()).first, step.colour, 0.1f, step.what);
  }
  EXPECT_EQ(opens.load(), 1) << "rewound, never reopened";
}

// What the last opened test place was given.
EffectContext given;

// create copies its whole context into the global given and always succeeds, so each test can read
// what the live place handed over.
class GivenPlace final : public EffectModule {
 public:
  bool create(const EffectContext& context) override {
    given = context;
    return true;
  }
  void hear(const Hearing&) override {}
};
std::unique_ptr<EffectModule> makeGivenPlace() { return std::make_unique<GivenPlace>(); }

// Each descriptor asks for one kind of media: pictures through pictureSize, the user's videos
// through usesVideos, and its own films through usesOwnVideo.
const EffectDescriptor kPictures{.slug = "testpictures", .tagline = "shows pictures", .pictureSize = 32};
const EffectDescriptor kVideos{.slug = "testvideos", .tagline = "shows videos", .usesVideos = 1};
const EffectDescriptor kFilms{.slug = "testfilms", .tagline = "shows its own films", .usesOwnVideo = 1};
const EffectEntry kPicturesRow{&kPictures, makeGivenPlace, 1};
const EffectEntry kVideosRow{&kVideos, makeGivenPlace, 1};
const EffectEntry kFilmsRow{&kFilms, makeGivenPlace, 0};

TEST_F(PlaceMediaGpuTest, AnOpenedPlaceGetsTheChosenPicturesAndVideosItsRowAsksFor) {
  lum::testing::TempFolder folder;
  const std::string clip = folder.file("green.mp4");
  ASSERT_TRUE(lum::testing::makeClip(clip, "color=c=green:s=64x36:r=10:d=0.5"));
  NoPicturesChosen emptyPhotos;
  auto pictures = std::make_shared<PictureChoice>();
  pictures->set({"/colour/0-8-0"});
  auto videos = std::make_shared<PictureChoice>();
  videos->set({clip});
  win::LivePlace::Services services;
  services.emptyPhotos = &emptyPhotos;
  services.pictures = pictures;
  services.userVideos = videos;
  services.ownVideos = videos;
  // given is cleared first, so any pointer read afterwards came from this opening.
  const auto open = [&](const EffectEntry& row) {
    given = {};
    std::string why;
    std::unique_ptr<win::LivePlace> place =
        win::LivePlace::open(row, device(), nullptr, services, "", 5, {16, 16}, why, nullptr);
    EXPECT_TRUE(place) << why;
    return place;
  };

  std::unique_ptr<win::LivePlace> place = open(kPicturesRow);
  // No pictureReader is set in services yet.
  EXPECT_EQ(given.photos, &emptyPhotos) << "without a picture reader the empty slideshow stands in";
  services.pictureReader = colourPicture;
  place = open(kPicturesRow);
  ASSERT_NE(given.photos, nullptr);
  EXPECT_NE(given.photos, &emptyPhotos);
  EXPECT_TRUE(given.photos->ready());
  EXPECT_EQ(given.videos, nullptr);
  EXPECT_EQ(given.ownVideo, nullptr);

  place = open(kVideosRow);
  EXPECT_EQ(given.photos, nullptr);
  // The row asks for videos, but services has no videoReader yet.
  EXPECT_EQ(given.videos, nullptr) << "without a video opener no wall";
  services.videoReader = win::openChosenVideo;
  place = open(kVideosRow);
  ASSERT_NE(given.videos, nullptr);
  EXPECT_EQ(given.ownVideo, nullptr);
  ASSERT_TRUE(given.videos->currentFrame()) << "the wall's first frame is there when the place opens";
  // ffmpeg's "green" is 128 of 255. Read through the RGBA8sRGB texture this comes back as linear ≈
  // 0.22.
  expectNear(shown(given.videos->currentFrame()).first, {0, 0.22f, 0, 1}, 0.05f, "the chosen video");

  place = open(kFilmsRow);
  EXPECT_EQ(given.videos, nullptr);
  ASSERT_NE(given.ownVideo, nullptr);
  // The ownVideos choice holds the single green clip.
  EXPECT_EQ(given.ownVideo->count(), 1u);
  // The place is closed first; only then can its wall's reader end within the 1 s wait.
  place.reset();
  EXPECT_TRUE(ChosenVideoWall::waitForReaders(1.0)) << "closed places' readers end";
}

}  // namespace
}  // namespace lum
