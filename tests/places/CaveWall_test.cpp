// The cave's wall: the order its bake is spread over frames in, and the checks its stored files pass before
// anything is sized from them (a size read from a file must never ask for an enormous buffer).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "places/vol3/cave/CaveBakePlan.h"
#include "places/vol3/cave/CaveStoredFiles.h"
#include "testing/AstcFixture.h"
#include "win/Inflate.h"

namespace lum {
namespace {

// Bakes the whole wall and checks the pieces tile it: each pixel once, rows in order, within the budget.
struct Baked {
  // The number of pieces handed out, which is one per frame.
  std::uint32_t frames = 0;
  // The first piece, kept to check its width and height.
  CavePiece first;
  // Becomes false once any piece reaches outside the wall, covers a pixel twice, or leaves a pixel
  // uncovered.
  bool tiled = true;
};

Baked bakeWhole(std::uint32_t width, std::uint32_t height, std::uint64_t budget) {
  CaveBakePlan plan;
  plan.start(width, height, budget);
  std::vector<std::uint8_t> covered(std::size_t{width} * height, 0);
  Baked baked;
  // Takes pieces until next() returns none, which ends the bake.
  while (const std::optional<CavePiece> piece = plan.next()) {
    if (baked.frames++ == 0) baked.first = *piece;
    for (std::uint32_t y = piece->y; y < piece->y + piece->height; ++y) {
      for (std::uint32_t x = piece->x; x < piece->x + piece->width; ++x) {
        // The bounds test comes before the index, and || stops at it, so an out-of-wall pixel is
        // never indexed.
        if (x >= width || y >= height || covered[std::size_t{y} * width + x]++ != 0) baked.tiled = false;
      }
    }
  }
  // Catches pixels that no piece reached.
  for (const std::uint8_t count : covered) baked.tiled = baked.tiled && count == 1;
  EXPECT_TRUE(plan.done());
  // The plan's own piece count must match the pieces actually taken.
  EXPECT_EQ(plan.pieces(), baked.frames);
  return baked;
}

TEST(CaveWall, TheBakeIsSpreadOverFramesInPiecesThatTileTheWall) {
  struct Case {
    const char* what;
    std::uint32_t width, height;
    const char* pixels;
    std::uint64_t budget;
    std::uint32_t frames;
    CavePiece first;
  };
  // 540 rows at 3 a frame and 360 rows at 2 a frame both take 180 frames. Under a row, 540 rows
  // make 67 bands of 8 and one of 4. 960 columns give 80 pieces a band at 12 each and 39 at 25
  // each, so 67 × 80 + 39. At 200 wide this is 17 plus 8. An unreadable setting gives the same
  // 2160 as an unset one.
  const Case cases[] = {
      // The default: three whole rows a frame.
      {"960x540", 960, 540, nullptr, 2160, 180, {0, 0, 960, 3}},
      {"640x360", 640, 360, "", 960, 180, {0, 0, 640, 2}},
      // A budget under a row: bands 8 rows high, 12 columns a piece, the last piece of a band cut short; the
      // last band, 4 rows high, pays for 25 columns a piece.
      {"under a row", 960, 540, "100", 100, 67 * 80 + 39, {0, 0, 12, 8}},
      {"short last band", 200, 12, "100", 100, 17 + 8, {0, 0, 12, 8}},
      {"one pixel a frame", 3, 2, "1", 1, 3, {0, 0, 1, 2}},
      {"unreadable setting", 960, 540, "lots", 2160, 180, {0, 0, 960, 3}},
      {"a whole wall a frame", 50, 7, "100000", 100000, 1, {0, 0, 50, 7}},
      {"one pixel wall", 1, 1, nullptr, 1, 1, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    // The budget is read from the setting for this wall size, then used to plan the bake.
    const std::uint64_t budget = caveBakeBudget(c.width, c.height, c.pixels);
    EXPECT_EQ(budget, c.budget) << c.what;
    const Baked baked = bakeWhole(c.width, c.height, budget);
    EXPECT_TRUE(baked.tiled) << c.what;
    EXPECT_EQ(baked.frames, c.frames) << c.what;
    EXPECT_EQ(baked.first.width, c.first.width) << c.what;
    EXPECT_EQ(baked.first.height, c.first.height) << c.what;
  }
}

TEST(CaveWall, TheDivisorIsAWholeNumberFromOneToEight) {
  const struct {
    const char* value;
    int divisor;
  } cases[] = {{nullptr, 1}, {"2", 2}, {"8", 8}, {"9", 1}, {"0", 1}, {"-2", 1}, {"2x", 1}, {"", 1}, {" 3", 1}};
  // Only a bare whole number from 1 to 8 is taken. Zero, nine, negatives, empty text, a leading
  // space or trailing letters all give 1.
  for (const auto& c : cases) EXPECT_EQ(caveBakeDivisor(c.value), c.divisor) << (c.value ? c.value : "unset");
}

// A zlib stream of stored blocks: enough to carry any bytes without a compressor.
std::string storedZlib(const std::string& plain) {
  std::string stream = "\x78\x01";
  std::size_t at = 0;
  // A do-while, so an empty input still writes one final empty block.
  do {
    // One stored block holds at most 65535 bytes, the largest value of its 16-bit length.
    const std::size_t length = std::min<std::size_t>(65535, plain.size() - at);
    const bool last = at + length == plain.size();
    // A header byte of 1 marks the last block and 0 marks a block with more to follow.
    stream.push_back(last ? '\x01' : '\x00');
    // Each block carries its length and that length's complement, both low byte first.
    for (const std::uint32_t word : {static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(~length)}) {
      stream.push_back(static_cast<char>(word & 0xFF));
      stream.push_back(static_cast<char>((word >> 8) & 0xFF));
    }
    stream.append(plain, at, length);
    at += length;
  } while (at < plain.size());
  const std::uint32_t sum = adler32(std::as_bytes(std::span(plain.data(), plain.size())));
  // The Adler-32 of the plain bytes closes the stream, high byte first.
  for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<char>((sum >> shift) & 0xFF));
  return stream;
}

std::vector<std::uint8_t> distanceFile(std::uint32_t width, std::uint32_t height, const std::string& stream) {
  std::string file = "CAVD";
  // A 16-byte header: the four letters, then width, height and stream size as 32-bit little-endian
  // words.
  for (const std::uint32_t word : {width, height, static_cast<std::uint32_t>(stream.size())}) {
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
  }
  file += stream;
  return {file.begin(), file.end()};
}

TEST(CaveWall, TheDistanceMapIsCheckedBeforeItIsUnpacked) {
  using Outcome = CaveDistance::Outcome;
  constexpr std::uint32_t kLargest = 4096;
  // Two bytes a pixel for 8 × 4 pixels, which is 64 bytes.
  const std::string plain(8 * 4 * 2, '\x3c');
  const std::vector<std::uint8_t> good = distanceFile(8, 4, storedZlib(plain));
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  std::vector<std::uint8_t> badSum = good;
  // Flips one bit of the trailing checksum, leaving the header and blocks intact.
  badSum.back() ^= 1;
  std::vector<std::uint8_t> magic = good;
  // Changes the fourth letter of the four-letter mark.
  magic[3] = 'E';
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    Outcome outcome;
    std::uint32_t largest = kLargest;
  };
  // Sizes are checked first, then unpacking. 8 × 5 needs 80 bytes but the stream holds only 64, so
  // it is notUnpacked. The enormous case raises the largest allowed width to 65535, so only the
  // size check can refuse it.
  const Case cases[] = {
      {"8x4", good, Outcome::made},
      {"nothing read", {}, Outcome::missing},
      {"a byte too long", longer, Outcome::notDistance},
      {"a byte too short", std::vector<std::uint8_t>(good.begin(), good.end() - 1), Outcome::notDistance},
      {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 16), Outcome::notDistance},
      {"wrong magic", magic, Outcome::notDistance},
      {"no width", distanceFile(0, 4, storedZlib(plain)), Outcome::notDistance},
      {"no packed bytes", distanceFile(8, 4, ""), Outcome::notDistance},
      {"wider than the device", distanceFile(kLargest + 1, 4, storedZlib(plain)), Outcome::notDistance},
      // 65535 × 65535 × 2 bytes would wrap a 32-bit size and is far above 2 GB: refused, never sized.
      {"enormous", distanceFile(65535, 65535, storedZlib(plain)), Outcome::notDistance, 65535},
      {"unpacks short", distanceFile(8, 5, storedZlib(plain)), Outcome::notUnpacked},
      {"wrong checksum", badSum, Outcome::notUnpacked},
  };
  for (const Case& c : cases) {
    const CaveDistance distance = readCaveDistance(c.file, c.largest);
    EXPECT_EQ(distance.outcome, c.outcome) << c.what;
    // Every outcome but made leaves the unpacked bytes empty.
    EXPECT_EQ(distance.halves.empty(), c.outcome != Outcome::made) << c.what;
  }
  const CaveDistance made = readCaveDistance(good, kLargest);
  EXPECT_EQ(made.width, 8u);
  EXPECT_EQ(made.height, 4u);
  EXPECT_EQ(std::string(made.halves.begin(), made.halves.end()), plain);
}

TEST(CaveWall, PicturesThatAreNotOneWallAreRefused) {
  const struct {
    const char* what;
    CaveSize albedo, fire, distance;
    bool oneWall;
  } cases[] = {
      {"one wall", {1280, 720}, {1280, 720}, {1280, 720}, true},
      {"distance at half size", {2048, 1024}, {2048, 1024}, {1024, 512}, false},
      {"fire of another width", {1280, 720}, {1276, 720}, {1280, 720}, false},
      {"fire of another height", {1280, 720}, {1280, 716}, {1280, 720}, false},
      {"not whole blocks", {1282, 720}, {1282, 720}, {1282, 720}, false},
      {"empty", {0, 0}, {0, 0}, {0, 0}, false},
  };
  // All three sizes must be equal and non-zero. Equal sizes 1282 wide are still refused, while
  // 1280 × 720 passes.
  for (const auto& c : cases) EXPECT_EQ(caveOneWall(c.albedo, c.fire, c.distance), c.oneWall) << c.what;
}

}  // namespace
}  // namespace lum
