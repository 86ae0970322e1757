// The video wall over scripted clips: each frame's pixels tell its video and number, each texture the frame
// and film it was made from. The reader runs on its own thread as in the program; the tests poll the wall.
#include "win/ChosenVideoWall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "render/Resources.h"
#include "win/PictureChoice.h"

namespace lum {
namespace {

constexpr std::uint32_t kSide = 32;

struct ClipScript {
  int frames = 10;          // at 0.1 s each
  std::uint32_t bars = 0;   // black rows above and below the picture
  std::uint8_t level = 200;  // the picture's brightness
};

struct Counts {
  std::mutex mutex;
  std::map<std::string, int> opens;
  std::map<std::string, int> rewinds;
};

class ScriptedFrame final : public DecodedVideoFrame {
 public:
  ScriptedFrame(int video, int number, ClipScript script) : video_(video), number_(number), script_(script) {}
  double time() const override { return 5.0 + number_ * 0.1; }  // streams need not start at 0
  double duration() const override { return 0.1; }
  bool copyPixels(VideoFrameBytes& out) override {
    out.width = out.height = kSide;
    out.bytes.assign(std::size_t{kSide} * kSide * 4, 0);
    for (std::uint32_t y = script_.bars; y < kSide - script_.bars; ++y)
      for (std::uint32_t x = 0; x < kSide; ++x) {
        std::uint8_t* pixel = &out.bytes[(std::size_t{y} * kSide + x) * 4];
        pixel[0] = script_.level;
        pixel[1] = static_cast<std::uint8_t>(number_);
        pixel[2] = static_cast<std::uint8_t>(video_);
      }
    for (std::size_t i = 3; i < out.bytes.size(); i += 4) out.bytes[i] = 255;
    return true;
  }

 private:
  int video_, number_;
  ClipScript script_;
};

class ScriptedClip final : public VideoClipReader {
 public:
  ScriptedClip(int video, ClipScript script, Counts& counts, std::string path)
      : video_(video), script_(script), counts_(counts), path_(std::move(path)) {}
  std::unique_ptr<DecodedVideoFrame> readFrame() override {
    if (next_ >= script_.frames) return nullptr;
    return std::make_unique<ScriptedFrame>(video_, next_++, script_);
  }
  bool seek(std::int64_t position) override {
    std::lock_guard lock(counts_.mutex);
    ++counts_.rewinds[path_];
    next_ = static_cast<int>(position / 1000000);
    return true;
  }

 private:
  int video_;
  ClipScript script_;
  Counts& counts_;
  std::string path_;
  int next_ = 0;
};

// The pixels a texture was made from, kept in its description: the film as its content rectangle, the video in
// the first caller byte and the frame number in the second.
class MadeTexture final : public Texture, public TextureReadView {
 public:
  MadeTexture(const VideoFrameBytes& pixels, const VideoFilm& film) {
    description_.width = pixels.width;
    description_.height = pixels.height;
    description_.content = {double(film.x), double(film.y), double(film.width), double(film.height)};
    const std::uint8_t* middle = &pixels.bytes[(std::size_t{pixels.height / 2} * pixels.width) * 4];
    description_.callerByte0 = middle[2];
    description_.callerByte1 = middle[1];
  }
  const TextureDescription& description() const override { return description_; }
  const TextureReadView& readView() const override { return *this; }

 private:
  TextureDescription description_;
};

class WallTest : public ::testing::Test {
 protected:
  Counts counts;
  std::map<std::string, ClipScript> scripts;
  std::shared_ptr<PictureChoice> choice = std::make_shared<PictureChoice>();

  std::unique_ptr<ChosenVideoWall> makeWall(double firstFrameWait = 4.0) {
    ChosenVideoWall::Opener open = [this](const std::string& path, std::uint32_t) -> std::unique_ptr<VideoClipReader> {
      std::lock_guard lock(counts.mutex);
      ++counts.opens[path];
      const auto found = scripts.find(path);
      if (found == scripts.end()) return nullptr;
      const int video = static_cast<int>(std::distance(scripts.begin(), found)) + 1;
      return std::make_unique<ScriptedClip>(video, found->second, counts, path);
    };
    return std::make_unique<ChosenVideoWall>(
        choice, open,
        [](const VideoFrameBytes& pixels, const VideoFilm& film) {
          return std::make_shared<MadeTexture>(pixels, film);
        },
        1080, firstFrameWait);
  }

  int opens(const std::string& path) {
    std::lock_guard lock(counts.mutex);
    return counts.opens[path];
  }
  int rewinds(const std::string& path) {
    std::lock_guard lock(counts.mutex);
    return counts.rewinds[path];
  }
};

// Video (1 on) and frame number of the texture on the wall; {0, -1} for none.
std::pair<int, int> shownOn(const ChosenVideoWall& wall) {
  const std::shared_ptr<Texture> frame = wall.currentFrame();
  if (!frame) return {0, -1};
  return {frame->description().callerByte0, frame->description().callerByte1};
}

// Advances by `seconds`, then polls until the wall shows a new texture holding `wanted`; what it shows in the end.
std::pair<int, int> advanceTo(ChosenVideoWall& wall, double seconds, std::pair<int, int> wanted) {
  const std::shared_ptr<Texture> before = wall.currentFrame();
  wall.advance(seconds);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while ((wall.currentFrame() == before || shownOn(wall) != wanted) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    wall.advance(0);
  }
  return shownOn(wall);
}

TEST_F(WallTest, TheFirstFrameIsThereAtOnceAndFramesFollowThePlacesTime) {
  scripts["/v/a.mp4"] = {};
  choice->set({"/v/a.mp4"});
  auto wall = makeWall();
  EXPECT_EQ(shownOn(*wall), std::make_pair(1, 0)) << "the constructor waits for the first frame";
  EXPECT_EQ(wall->count(), 1u);
  EXPECT_EQ(advanceTo(*wall, 0.35, {1, 3}), std::make_pair(1, 3)) << "frames due together skip to the newest";
  EXPECT_EQ(advanceTo(*wall, 5.0, {1, 3}), std::make_pair(1, 3))
      << "at most 1 s a step: 1.35 s is frame 3 of the second pass";
}

TEST_F(WallTest, ALoneVideoLoopsByRewindingAndAListPlaysInTurn) {
  scripts["/v/a.mp4"] = {};
  choice->set({"/v/a.mp4"});
  auto wall = makeWall();
  for (int second = 1; second <= 3; ++second) {
    EXPECT_EQ(advanceTo(*wall, 1.0, {1, 0}), std::make_pair(1, 0));
    EXPECT_EQ(rewinds("/v/a.mp4"), second);
  }
  EXPECT_EQ(opens("/v/a.mp4"), 1) << "never reopened";

  {
    std::lock_guard lock(counts.mutex);
    scripts["/v/b.mp4"] = {5};
  }
  choice->set({"/v/a.mp4", "/v/b.mp4"});
  EXPECT_EQ(advanceTo(*wall, 0, {1, 0}), std::make_pair(1, 0)) << "a new list starts from its first video";
  EXPECT_EQ(advanceTo(*wall, 1.0, {2, 0}), std::make_pair(2, 0)) << "the second video after the first";
  EXPECT_EQ(advanceTo(*wall, 0.55, {1, 0}), std::make_pair(1, 0)) << "and round again";
}

TEST_F(WallTest, BarsAreLeftOutOfTheFilmAndADarkFrameKeepsTheWholeFrame) {
  struct Case {
    ClipScript script;
    ContentRect film;
  };
  const Case cases[] = {
      {{10, 8, 200}, {0, 4, 32, 21}},   // picture rows 8..23: scanned rows 8..20, widened by 4
      {{10, 0, 200}, {0, 0, 32, 32}},   // no bars
      {{10, 8, 20}, {0, 0, 32, 32}},    // nothing brighter than 24: the whole frame
      {{10, 14, 200}, {0, 0, 32, 32}},  // a strip under 0.4 of the height is not a picture
  };
  for (const Case& c : cases) {
    scripts.clear();
    scripts["/v/a.mp4"] = c.script;
    choice->set({"/v/a.mp4"});
    auto wall = makeWall();
    const std::shared_ptr<Texture> frame = wall->currentFrame();
    ASSERT_TRUE(frame);
    const ContentRect film = frame->description().content;
    EXPECT_EQ(film.x, c.film.x) << "bars " << c.script.bars << " level " << int(c.script.level);
    EXPECT_EQ(film.y, c.film.y) << "bars " << c.script.bars << " level " << int(c.script.level);
    EXPECT_EQ(film.width, c.film.width);
    EXPECT_EQ(film.height, c.film.height);
  }
}

// Each check waits for a frame the reader hands over after the step that would have tried the video again. Every
// wall shares the one list, so each is gone, and its reader ended, before the list changes.
TEST_F(WallTest, VideosThatWillNotPlayArePassedOverUntilARetryFindsThemBack) {
  scripts["/v/good.mp4"] = {5};
  choice->set({"/v/missing.mp4", "/v/good.mp4"});
  {
    auto wall = makeWall();
    EXPECT_EQ(shownOn(*wall), std::make_pair(1, 0)) << "the missing video passed over for the next";
    for (int loop = 1; loop <= 2; ++loop) {
      EXPECT_EQ(advanceTo(*wall, 0.5, {1, 0}), std::make_pair(1, 0)) << "round the list again, loop " << loop;
    }
    EXPECT_EQ(opens("/v/missing.mp4"), 1) << "a video that will not open is not opened again";
  }
  ASSERT_TRUE(ChosenVideoWall::waitForReaders(5.0));

  scripts["/v/empty.mp4"] = {0};
  choice->set({"/v/empty.mp4", "/v/good.mp4"});
  {
    auto wall = makeWall();
    EXPECT_EQ(shownOn(*wall), std::make_pair(2, 0));
    {
      std::lock_guard lock(counts.mutex);  // the reader's opener reads the scripts under it
      scripts["/v/empty.mp4"] = {10};      // the file came good
    }
    EXPECT_EQ(advanceTo(*wall, 0.5, {2, 0}), std::make_pair(2, 0)) << "passed over until a retry";
    EXPECT_EQ(opens("/v/empty.mp4"), 1);
  }
  ASSERT_TRUE(ChosenVideoWall::waitForReaders(5.0));

  // A retry tries the list again once every video in it was passed over.
  scripts["/v/empty.mp4"] = {0};
  choice->set({"/v/empty.mp4"});
  auto wall = makeWall();
  EXPECT_FALSE(wall->currentFrame());
  {
    std::lock_guard lock(counts.mutex);
    scripts["/v/empty.mp4"] = {10};
  }
  wall->retry();
  EXPECT_EQ(advanceTo(*wall, 0.1, {1, 1}), std::make_pair(1, 1));
}

TEST_F(WallTest, ADestroyedWallDoesNotWaitForItsReaderWhichThenEnds) {
  scripts["/v/a.mp4"] = {};
  choice->set({"/v/a.mp4"});
  {
    auto wall = makeWall();
    wall->advance(0.3);
  }
  EXPECT_TRUE(ChosenVideoWall::waitForReaders(1.0));

  ChosenVideoWall noList(nullptr, nullptr, nullptr, 1080, 4.0);
  noList.advance(1);
  EXPECT_FALSE(noList.currentFrame());
  EXPECT_EQ(noList.count(), 0u);
}

TEST(VideoFilm, FoundInEveryFourthPixelWidenedByFour) {
  VideoFrameBytes frame{40, 20, std::vector<std::uint8_t>(40 * 20 * 4, 0)};
  EXPECT_EQ(findFilm(frame).width, 0u) << "all black";
  for (std::uint32_t y = 4; y < 17; ++y)
    for (std::uint32_t x = 8; x < 30; ++x) frame.bytes[(y * 40 + x) * 4 + 1] = 25;  // green alone counts
  const VideoFilm film = findFilm(frame);
  EXPECT_EQ(film.x, 4u);
  EXPECT_EQ(film.width, 29u);  // columns 8..28 scanned, 4..32 kept
  EXPECT_EQ(film.y, 0u);
  EXPECT_EQ(film.height, 20u);  // rows 4..16 scanned, 0..19 kept (not past the last row)
  frame.bytes.resize(10);
  EXPECT_EQ(findFilm(frame).width, 0u) << "too few bytes";
}

}  // namespace
}  // namespace lum
