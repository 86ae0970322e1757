// Real picture files, made by the toolkit's savers in the test, decoded through the picture loaders.
#include <gtest/gtest.h>
#include <immintrin.h>
#include <unistd.h>

#include "os/PictureWriting.h"
#include "testing/NamedPipe.h"
#include "testing/PeakMemory.h"
#include "testing/PictureBombs.h"
#include "testing/TempFolder.h"
#include "win/PictureDecoding.h"

namespace lum::win {
namespace {

struct Rgba {
  std::uint8_t r, g, b, a;
};

std::vector<std::uint8_t> filled(std::uint32_t width, std::uint32_t height, Rgba colour) {
  std::vector<std::uint8_t> pixels;
  pixels.reserve(std::size_t{width} * height * 4);
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
    pixels.insert(pixels.end(), {colour.r, colour.g, colour.b, colour.a});
  }
  return pixels;
}

// The EXIF block a camera writes for a picture to be turned: a big-endian TIFF header and one IFD holding the
// orientation tag (274, a short).
std::string exifSegment(std::uint8_t orientation) {
  const std::string body = std::string("Exif\0\0", 6) + std::string("MM\0\x2a\0\0\0\x08", 8) +
                           std::string("\0\x01", 2) +
                           std::string("\x01\x12\0\x03\0\0\0\x01\0", 9) + static_cast<char>(orientation) +
                           std::string("\0\0", 2) + std::string("\0\0\0\0", 4);
  const std::size_t length = body.size() + 2;
  return std::string("\xff\xe1", 2) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xff) + body;
}

float floatOf(std::uint16_t half) { return _cvtsh_ss(half); }

// The decoded picture's pixel at (x, y) counted from the top left; its rows are stored bottom first.
const std::uint16_t* pixelAt(const DecodedImage& image, std::uint32_t x, std::uint32_t y) {
  return image.pixels.data() + (std::size_t{image.height - 1 - y} * image.width + x) * 4;
}

class PictureDecoding : public ::testing::Test {
 protected:
  // A 300 × 200 JPEG whose top 50 rows are red and the rest blue, carrying the given EXIF orientation.
  std::string orientedJpeg(std::uint8_t orientation) {
    std::vector<std::uint8_t> pixels = filled(300, 200, {0, 0, 255, 255});
    for (std::size_t i = 0; i < 300 * 50; ++i) {
      pixels[i * 4] = 255;
      pixels[i * 4 + 2] = 0;
    }
    const std::string plain = folder.file("plain.jpg");
    EXPECT_TRUE(os::writePictureFile(plain, "jpeg", pixels, 300, 200));
    std::string bytes = testing::readFile(plain);
    bytes.insert(2, exifSegment(orientation));  // right after the start-of-picture marker
    const std::string path = folder.file("turned" + std::to_string(orientation) + ".jpg");
    testing::writeFile(path, bytes);
    return path;
  }

  testing::TempFolder folder;
};

TEST_F(PictureDecoding, APhotographTurnedAQuarterIsFittedUprightToTwiceTheAskedHeight) {
  const std::string path = orientedJpeg(6);
  std::string reason = "left from before";
  const DecodedImage image = decodePictureFitted(path, 50, reason);
  EXPECT_EQ(reason, "");
  ASSERT_EQ(image.width, 67u);
  ASSERT_EQ(image.height, 100u);
  ASSERT_EQ(image.pixels.size(), 67u * 100u * 4u);
  // Turned a quarter clockwise, the stored top (red) stands at the right.
  EXPECT_GT(floatOf(pixelAt(image, 66, 50)[0]), 0.8f);
  EXPECT_LT(floatOf(pixelAt(image, 66, 50)[2]), 0.1f);
  EXPECT_LT(floatOf(pixelAt(image, 0, 50)[0]), 0.1f);
  EXPECT_GT(floatOf(pixelAt(image, 0, 50)[2]), 0.8f);
  EXPECT_EQ(pixelAt(image, 30, 50)[3], 0x3C00);
}

TEST_F(PictureDecoding, TheFittedSizeFollowsTheOrientationAndTheAskedHeight) {
  struct Case {
    std::uint8_t orientation;
    std::uint32_t asked;
    std::uint32_t width;
    std::uint32_t height;
  };
  const Case cases[] = {
      {1, 50, 150, 100},   // reduced to 100 tall
      {1, 0, 300, 200},    // 0 asks for no reduction
      {1, 100, 300, 200},  // twice the asked height reaches the picture's: none either
      {6, 0, 200, 300},    // turned, not reduced
      {8, 150, 200, 300},  // turned; 300 is not above twice 150
      {3, 25, 75, 50},     // turned half round keeps its sides
  };
  for (const Case& c : cases) {
    std::string reason;
    const DecodedImage image = decodePictureFitted(orientedJpeg(c.orientation), c.asked, reason);
    EXPECT_EQ(image.width, c.width) << int(c.orientation) << " at " << c.asked << ": " << reason;
    EXPECT_EQ(image.height, c.height) << int(c.orientation) << " at " << c.asked;
  }
}

TEST_F(PictureDecoding, ThePlainDecodeTakesThePictureAsStored) {
  std::string reason = "kept";
  const DecodedImage image = decodePictureHalf(orientedJpeg(6), reason);
  EXPECT_EQ(image.width, 300u);
  EXPECT_EQ(image.height, 200u);
  EXPECT_EQ(reason, "kept");
  EXPECT_GT(floatOf(pixelAt(image, 150, 10)[0]), 0.8f);  // red still on top
}

TEST_F(PictureDecoding, APictureTwentyThousandWideIsFittedButRefusedByThePlainDecode) {
  const std::string path = folder.file("wide.png");
  ASSERT_TRUE(os::writePictureFile(path, "png", filled(20000, 2, {10, 20, 30, 255}), 20000, 2));
  std::string reason;
  EXPECT_TRUE(decodePictureHalf(path, reason).empty());
  EXPECT_EQ(reason, "its size, 20000 by 2, is not one this reads");
  std::uint32_t width = 5;
  std::uint32_t height = 5;
  EXPECT_TRUE(decodePixels8(path, width, height, reason).empty());
  EXPECT_EQ(width, 0u);
  const DecodedImage fitted = decodePictureFitted(path, 0, reason);
  EXPECT_EQ(fitted.width, 20000u);
  EXPECT_EQ(fitted.height, 2u);
  EXPECT_EQ(reason, "");
}

TEST_F(PictureDecoding, TransparencyIsPremultipliedAndCornersKeepTheirPlaces) {
  std::vector<std::uint8_t> pixels = filled(4, 3, {255, 255, 255, 0});
  pixels[0] = 255, pixels[1] = 0, pixels[2] = 0, pixels[3] = 255;  // top left: opaque red
  const std::string path = folder.file("corner.png");
  ASSERT_TRUE(os::writePictureFile(path, "png", pixels, 4, 3));
  std::string reason;
  for (const DecodedImage& image : {decodePictureHalf(path, reason), decodePictureFitted(path, 0, reason)}) {
    ASSERT_EQ(image.width, 4u) << reason;
    EXPECT_EQ((std::vector<std::uint16_t>(pixelAt(image, 0, 0), pixelAt(image, 0, 0) + 4)),
              (std::vector<std::uint16_t>{0x3C00, 0, 0, 0x3C00}));
    EXPECT_EQ((std::vector<std::uint16_t>(pixelAt(image, 3, 2), pixelAt(image, 3, 2) + 4)),
              (std::vector<std::uint16_t>{0, 0, 0, 0}));
  }
}

// A picture described in linear light is taken to sRGB first: its byte 128 is half the light, not the sRGB
// curve's 0.216.
TEST_F(PictureDecoding, AnEmbeddedColourProfileIsHonouredByTheFittedDecodeOnly) {
  const std::string profile = os::linearLightProfile();
  ASSERT_FALSE(profile.empty());
  const std::string path = folder.file("linear.jpg");
  ASSERT_TRUE(os::writePictureFile(path, "jpeg", filled(8, 8, {128, 128, 128, 255}), 8, 8, profile));
  std::string reason;
  const DecodedImage fitted = decodePictureFitted(path, 0, reason);
  ASSERT_FALSE(fitted.empty()) << reason;
  EXPECT_NEAR(floatOf(pixelAt(fitted, 4, 4)[1]), 0.502f, 0.015f);
  const DecodedImage plain = decodePictureHalf(path, reason);
  EXPECT_NEAR(floatOf(pixelAt(plain, 4, 4)[1]), 0.2159f, 0.005f);
}

TEST_F(PictureDecoding, AColourProfileTheEngineCannotReadIsPassedOver) {
  const std::string path = folder.file("garbled.jpg");
  const std::string garbled(200, 'x');
  ASSERT_TRUE(os::writePictureFile(path, "jpeg", filled(8, 8, {128, 128, 128, 255}), 8, 8, garbled));
  std::string reason;
  const DecodedImage fitted = decodePictureFitted(path, 0, reason);
  ASSERT_FALSE(fitted.empty()) << reason;
  EXPECT_NEAR(floatOf(pixelAt(fitted, 4, 4)[1]), 0.2159f, 0.005f);
}

TEST_F(PictureDecoding, FilesThatAreNotPicturesAreRefusedWithTheirReason) {
  testing::writeFile(folder.file("notes.png"), "these are words, not a picture");
  const std::string missing = folder.file("missing.jpg");
  std::string reason;
  EXPECT_TRUE(decodePictureFitted(missing, 64, reason).empty());
  EXPECT_EQ(reason.rfind("the picture loaders could not open it as a picture (", 0), 0u) << reason;
  EXPECT_NE(reason.find("): it may be missing, damaged, or of a kind they cannot open"), std::string::npos);
  EXPECT_TRUE(decodePictureFitted(folder.file("notes.png"), 64, reason).empty());
  EXPECT_EQ(reason.rfind("the picture loaders could not open it as a picture (", 0), 0u) << reason;
  EXPECT_TRUE(decodePictureHalf(missing, reason).empty());
  EXPECT_NE(reason.find("): it may be missing, or not a picture"), std::string::npos) << reason;
}

// A named pipe chosen as a picture is refused at once, never waited on for a writer that will not come.
TEST_F(PictureDecoding, ANamedPipeInAPicturesPlaceIsRefusedWithoutWaiting) {
  const std::string pipe = folder.file("fifo.jpg");
  ASSERT_TRUE(testing::makeNamedPipe(pipe));
  std::string fitted;
  std::string plain;
  EXPECT_TRUE(testing::endsWithin(10, pipe, [&] {
    EXPECT_TRUE(decodePictureFitted(pipe, 64, fitted).empty());
    EXPECT_TRUE(decodePictureHalf(pipe, plain).empty());
  }));
  EXPECT_NE(fitted.find("(not a regular file)"), std::string::npos) << fitted;
  EXPECT_NE(plain.find("(not a regular file)"), std::string::npos) << plain;
}

// Files far smaller than the pictures they claim: each is refused from its header with words naming the size,
// before a loader holds a pixel, so that decoding it, even shown small, stays well within memory. A JPEG is
// decoded reduced, an eighth each way, and is held to the larger limit: one of 100 million pixels, too many for a
// picture read whole, is read (its scan, cut short, is what ends it) and stays within memory all the same.
TEST_F(PictureDecoding, APictureClaimingMorePixelsThanMayBeReadIsRefusedFromItsHeader) {
  ASSERT_TRUE(os::writePictureFile(folder.file("small.jpg"), "jpeg", filled(16, 16, {90, 90, 90, 255}), 16, 16));
  struct Bomb {
    const char* name;
    std::string bytes;
    const char* words;  // the refusal; none for a picture that is read
  };
  const std::string small = testing::readFile(folder.file("small.jpg"));
  const Bomb bombs[] = {
      {"bomb.png", testing::zeroRowsPng(30000, 30000),
       "it is 30000 by 30000 pixels; at most 64 million are read of a picture stored as PNG"},
      {"wide.jpg", testing::jpegClaiming(small, 65000, 65000),
       "it is 65000 by 65000 pixels; at most 256 million are read of a picture stored as JPEG"},
      {"tall.jpg", testing::jpegClaiming(small, 10000, 10000), nullptr},
      // A logical screen of 9000 by 9000 (0x2328) and no picture in it.
      {"screen.gif", "GIF89a" + std::string("\x28\x23\x28\x23\0\0\0;", 8),
       "it is 9000 by 9000 pixels; at most 64 million are read of a picture stored as GIF"},
  };
  for (const Bomb& bomb : bombs) {
    const std::string path = folder.file(bomb.name);
    testing::writeFile(path, bomb.bytes);
    std::string fitted;
    std::string plain;
    const std::optional<std::uint64_t> growth = testing::peakGrowthBytes([&] {
      if (!decodePictureFitted(path, 64, fitted).empty() && bomb.words != nullptr) ::_exit(2);
    });
    ASSERT_TRUE(growth.has_value()) << bomb.name << " was decoded, or its decode did not end";
    EXPECT_LT(*growth, 300ull << 20) << bomb.name;
    const bool decoded = !decodePictureFitted(path, 64, fitted).empty();
    if (bomb.words == nullptr) {
      EXPECT_NE(fitted.rfind("it is ", 0), 0u) << bomb.name << " was refused for its size: " << fitted;
      continue;
    }
    EXPECT_FALSE(decoded) << bomb.name;
    EXPECT_EQ(fitted, bomb.words) << bomb.name;
    EXPECT_TRUE(decodePictureHalf(path, plain).empty()) << bomb.name;
    EXPECT_EQ(plain, bomb.words) << bomb.name;
  }
}

}  // namespace
}  // namespace lum::win
