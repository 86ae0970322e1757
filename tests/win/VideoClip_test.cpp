// The video clip reader over real clips made by the ffmpeg tool, and the arithmetic it rests on.
#include <gtest/gtest.h>

#include <algorithm>

#include "testing/MadeClips.h"
#include "testing/NamedPipe.h"
#include "testing/TempFolder.h"
#include "win/VideoClip.h"
#include "win/VideoFrames.h"

namespace lum::win {
namespace {

struct AskedCase {
  std::uint32_t width, height, aspectNumerator, aspectDenominator, rotation, limit;
  std::uint32_t askedWidth, askedHeight;
};

TEST(VideoClipSize, AskedSizesFitTheLimitUprightKeepTheShapeAndStayEven) {
  const AskedCase cases[] = {
      {1920, 1080, 1, 1, 0, 1080, 1920, 1080},   // already fits
      {1920, 1080, 1, 1, 0, 144, 256, 144},      // the picker's test play
      {1920, 1080, 1, 1, 90, 1080, 1080, 608},   // a phone video: 1920 high once upright
      {1920, 1080, 1, 1, 270, 0, 1920, 1080},    // no limit: never enlarged, asked at its stored orientation
      {720, 576, 16, 11, 0, 1080, 1046, 576},    // anamorphic: 1047.27 wide, rounded, made even
      {7, 3, 1, 1, 0, 0, 6, 2},                  // odd sides lose their last column and row
      {1, 1, 1, 1, 0, 0, 2, 2},                  // at least 2 a side
      {8000, 4000, 1, 1, 0, 0, 4096, 2048},      // no side past 4096
      {640, 480, 0, 1, 0, 0, 640, 480},          // an unknown aspect counts as square
      {100, 100, 1000, 1, 0, 0, 1000, 100},      // an absurd aspect is held to 10
  };
  for (const AskedCase& c : cases) {
    const AskedVideoSize asked =
        askedVideoSize(c.width, c.height, c.aspectNumerator, c.aspectDenominator, c.rotation, c.limit);
    EXPECT_EQ(asked.width, c.askedWidth) << c.width << "x" << c.height << " limit " << c.limit;
    EXPECT_EQ(asked.height, c.askedHeight) << c.width << "x" << c.height << " limit " << c.limit;
  }
}

// A 3 × 2 picture in blue, green, red, unused order whose pixel k holds k in every colour byte.
std::vector<std::uint8_t> numbered(std::int32_t pitch) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pitch) * 2, 99);
  for (std::uint8_t k = 0; k < 6; ++k) {
    std::uint8_t* pixel = &bytes[static_cast<std::size_t>(k / 3) * pitch + (k % 3) * 4];
    pixel[0] = static_cast<std::uint8_t>(10 + k);  // blue
    pixel[1] = static_cast<std::uint8_t>(20 + k);  // green
    pixel[2] = static_cast<std::uint8_t>(30 + k);  // red
  }
  return bytes;
}

TEST(VideoClipPixels, TurningPutsEachSourcePixelWhereTheTurnSendsItAsRgba) {
  struct Case {
    std::uint32_t rotation, width, height;
    std::vector<int> sources;  // the numbered source pixel at each output pixel, rows top first
  };
  const Case cases[] = {
      {0, 3, 2, {0, 1, 2, 3, 4, 5}},
      {90, 2, 3, {3, 0, 4, 1, 5, 2}},
      {180, 3, 2, {5, 4, 3, 2, 1, 0}},
      {270, 2, 3, {2, 5, 1, 4, 0, 3}},
  };
  const std::vector<std::uint8_t> source = numbered(16);  // rows padded past their 12 bytes
  for (const Case& c : cases) {
    VideoFrameBytes out;
    ASSERT_TRUE(turnPixels(source.data(), 3, 2, 16, c.rotation, out));
    ASSERT_EQ(out.width, c.width);
    ASSERT_EQ(out.height, c.height);
    ASSERT_EQ(out.bytes.size(), 24u);
    for (std::size_t i = 0; i < 6; ++i) {
      const std::uint8_t k = static_cast<std::uint8_t>(c.sources[i]);
      EXPECT_EQ(out.bytes[i * 4], 30 + k) << "rotation " << c.rotation << " pixel " << i;
      EXPECT_EQ(out.bytes[i * 4 + 1], 20 + k);
      EXPECT_EQ(out.bytes[i * 4 + 2], 10 + k);
      EXPECT_EQ(out.bytes[i * 4 + 3], 255);
    }
  }
}

TEST(VideoClipPixels, RowsStoredBottomUpAreReadTopFirstAndBadSourcesAreRefused) {
  const std::vector<std::uint8_t> source = numbered(12);
  VideoFrameBytes out;
  // The second stored row first, stepping back a row at a time: the picture comes out upside down.
  ASSERT_TRUE(turnPixels(source.data() + 12, 3, 2, -12, 0, out));
  EXPECT_EQ(out.bytes[0], 33);
  EXPECT_EQ(out.bytes[12], 30);

  EXPECT_FALSE(turnPixels(nullptr, 3, 2, 12, 0, out));
  EXPECT_FALSE(turnPixels(source.data(), 0, 2, 12, 0, out));
  EXPECT_FALSE(turnPixels(source.data(), 3, 2, 11, 0, out));
  std::vector<std::uint8_t> shrunk;
  EXPECT_FALSE(shrinkPixels(source.data(), 3, 2, 8, 1, 1, shrunk));
  EXPECT_FALSE(shrinkPixels(source.data(), 3, 2, 12, 0, 1, shrunk));
}

TEST(VideoClipPixels, ShrinkingAveragesBoxesRoundingToNearest) {
  // 4 × 2 → 2 × 1: each output pixel averages a 2 × 2 box; 3 × 1 → 2 × 1 gives boxes of one and two columns.
  const std::vector<std::uint8_t> source = {0, 0, 0, 0,   1, 10, 100, 0, 2, 2, 2, 0,  4, 4, 4, 0,
                                            1, 0, 0, 0,   1, 11, 101, 0, 6, 6, 6, 0,  7, 7, 7, 0};
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(shrinkPixels(source.data(), 4, 2, 16, 2, 1, out));
  const std::vector<std::uint8_t> expected = {1, 5, 50, 255, 5, 5, 5, 255};  // (0+1+1+1+2)/4 rounds 3/4 to 1
  EXPECT_EQ(out, expected);
  ASSERT_TRUE(shrinkPixels(source.data(), 3, 1, 16, 2, 1, out));
  const std::vector<std::uint8_t> uneven = {0, 0, 0, 255, 2, 6, 51, 255};  // (1+2)/2 = 1.5 rounds up to 2
  EXPECT_EQ(out, uneven);
}

TEST(VideoClipExtensions, DemuxerExtensionsJoinTheFixedListWithoutSoundPlaylistsOrOddNames) {
  const std::vector<std::string> kept =
      videoExtensionsFrom({"mp3,webm", " MKV , ts", "flac,m3u", "a.b,*x,x y,sixteenlettersxyz", ""});
  for (const char* wanted : {".3gp", ".avi", ".mkv", ".mp4", ".ts", ".webm", ".wmv"})
    EXPECT_NE(std::find(kept.begin(), kept.end(), wanted), kept.end()) << wanted;
  for (const char* unwanted : {".mp3", ".flac", ".m3u", ".a.b", ".b", ".*x", ".x y", ".sixteenlettersxyz", "."})
    EXPECT_EQ(std::find(kept.begin(), kept.end(), unwanted), kept.end()) << unwanted;
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
  EXPECT_EQ(std::adjacent_find(kept.begin(), kept.end()), kept.end());
}

TEST(VideoClipExtensions, TheInstalledDemuxersAddVideosButNeverPicturesOrSongs) {
  const std::vector<std::string> extensions = videoExtensions();
  for (const char* wanted : {".mp4", ".mkv", ".webm", ".mov"})
    EXPECT_NE(std::find(extensions.begin(), extensions.end(), wanted), extensions.end()) << wanted;
  for (const char* unwanted : {".jpg", ".png", ".tif", ".mp3", ".wav"})
    EXPECT_EQ(std::find(extensions.begin(), extensions.end(), unwanted), extensions.end()) << unwanted;
}

// Red, green, blue of the pixel at (x, y) from the top left.
std::array<int, 3> colourAt(const VideoFrameBytes& frame, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* pixel = &frame.bytes[(std::size_t{y} * frame.width + x) * 4];
  return {pixel[0], pixel[1], pixel[2]};
}

bool near(std::array<int, 3> colour, std::array<int, 3> wanted) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(colour[i] - wanted[i]) > 24) return false;
  return true;
}

// One second at 10 frames a second, red on the left and blue on the right.
constexpr const char* kRedBlue = "color=c=red:s=32x32:r=10:d=1[a];color=c=blue:s=32x32:r=10:d=1[b];[a][b]hstack";

class VideoClipFiles : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  std::string clip = folder.file("red-blue.mp4");
  void SetUp() override { ASSERT_TRUE(testing::makeClip(clip, kRedBlue)); }
};

TEST_F(VideoClipFiles, AClipGivesEveryFrameInOrderAsRgbaThenEnds) {
  std::string why;
  std::unique_ptr<VideoClipReader> reader = openVideoClip(clip, 1080, why);
  ASSERT_TRUE(reader) << why;
  double last = -1;
  int frames = 0;
  while (std::unique_ptr<DecodedVideoFrame> frame = reader->readFrame()) {
    EXPECT_GT(frame->time(), last);
    last = frame->time();
    EXPECT_NEAR(frame->duration(), 0.1, 0.001);
    VideoFrameBytes pixels;
    ASSERT_TRUE(frame->copyPixels(pixels));
    ASSERT_EQ(pixels.width, 64u);
    ASSERT_EQ(pixels.height, 32u);
    ASSERT_EQ(pixels.bytes.size(), 64u * 32u * 4u);
    EXPECT_TRUE(near(colourAt(pixels, 4, 16), {255, 0, 0}));
    EXPECT_TRUE(near(colourAt(pixels, 60, 16), {0, 0, 255}));
    EXPECT_EQ(pixels.bytes[3], 255);
    EXPECT_FALSE(frame->copyPixels(pixels)) << "the pixels are handed out once";
    ++frames;
  }
  EXPECT_EQ(frames, 10);
  EXPECT_NEAR(last, 0.9, 0.001);
  EXPECT_FALSE(reader->readFrame()) << "the end stays the end";
}

TEST_F(VideoClipFiles, RewindingStartsAgainAndAFrameOutlivesItsReader) {
  std::string why;
  std::unique_ptr<VideoClipReader> reader = openVideoClip(clip, 0, why);
  ASSERT_TRUE(reader) << why;
  while (reader->readFrame()) {
  }
  ASSERT_TRUE(reader->seek(0));
  std::unique_ptr<DecodedVideoFrame> first = reader->readFrame();
  ASSERT_TRUE(first);
  EXPECT_NEAR(first->time(), 0.0, 0.001);
  reader.reset();
  VideoFrameBytes pixels;
  ASSERT_TRUE(first->copyPixels(pixels));
  EXPECT_TRUE(near(colourAt(pixels, 4, 4), {255, 0, 0}));
}

TEST_F(VideoClipFiles, ATurnedClipComesOutUprightAsPlayersShowIt) {
  const std::string turned = folder.file("turned.mov");
  ASSERT_TRUE(testing::makeTurnedCopy(clip, turned, 90));
  std::string why;
  std::unique_ptr<VideoClipReader> reader = openVideoClip(turned, 1080, why);
  ASSERT_TRUE(reader) << why;
  std::unique_ptr<DecodedVideoFrame> frame = reader->readFrame();
  ASSERT_TRUE(frame);
  VideoFrameBytes pixels;
  ASSERT_TRUE(frame->copyPixels(pixels));
  ASSERT_EQ(pixels.width, 32u);
  ASSERT_EQ(pixels.height, 64u);
  // The ffmpeg tool's own player turns this file so that the blue half is on top.
  EXPECT_TRUE(near(colourAt(pixels, 16, 4), {0, 0, 255}));
  EXPECT_TRUE(near(colourAt(pixels, 16, 60), {255, 0, 0}));
}

TEST(VideoClipShapes, FramesComeAtTheAskedSizeForWidePixelsAndLimits) {
  testing::TempFolder folder;
  struct Case {
    const char* graph;
    const char* extra;
    std::uint32_t limit, width, height;
  };
  const Case cases[] = {
      {"color=c=green:s=720x576:r=25:d=0.12", "-vf setsar=16/11", 1080, 1046, 576},
      {"color=c=green:s=1280x720:r=25:d=0.12", "", 144, 256, 144},
  };
  for (const Case& c : cases) {
    const std::string path = folder.file("shape.mp4");
    ASSERT_TRUE(testing::makeClip(path, c.graph, c.extra)) << c.graph;
    std::string why;
    std::unique_ptr<VideoClipReader> reader = openVideoClip(path, c.limit, why);
    ASSERT_TRUE(reader) << why;
    std::unique_ptr<DecodedVideoFrame> frame = reader->readFrame();
    ASSERT_TRUE(frame);
    VideoFrameBytes pixels;
    ASSERT_TRUE(frame->copyPixels(pixels));
    EXPECT_EQ(pixels.width, c.width) << c.graph;
    EXPECT_EQ(pixels.height, c.height) << c.graph;
    EXPECT_TRUE(near(colourAt(pixels, c.width / 2, c.height / 2), {0, 128, 0}));
  }
}

TEST(VideoClipShapes, FilesWithoutPicturesAreRefusedWithTheirReason) {
  testing::TempFolder folder;
  const std::string sound = folder.file("tune.m4a");
  ASSERT_TRUE(testing::makeSoundOnlyFile(sound));
  testing::writeFile(folder.file("notes.mp4"), "not a video at all");
  std::string why;
  EXPECT_FALSE(openVideoClip(sound, 1080, why));
  EXPECT_EQ(why, "it holds no video");
  for (const std::string& path : {folder.file("notes.mp4"), folder.file("missing.mp4")}) {
    why.clear();
    EXPECT_FALSE(openVideoClip(path, 1080, why));
    EXPECT_EQ(why.rfind("the video libraries cannot open it (", 0), 0u) << why;
  }
  EXPECT_FALSE(openChosenVideo(folder.file("missing.mp4"), 1080));
  EXPECT_TRUE(mediaFoundationReady(nullptr));
}

// A named pipe chosen as a video is refused at once with its reason, never waited on for a writer.
TEST(VideoClipShapes, ANamedPipeInAVideosPlaceIsRefusedWithoutWaiting) {
  testing::TempFolder folder;
  const std::string pipe = folder.file("fifo.mp4");
  ASSERT_TRUE(testing::makeNamedPipe(pipe));
  std::string why;
  EXPECT_TRUE(testing::endsWithin(10, pipe, [&] { EXPECT_FALSE(openVideoClip(pipe, 1080, why)); }));
  EXPECT_EQ(why, "the video libraries cannot open it (not a regular file)");
}

}  // namespace
}  // namespace lum::win
