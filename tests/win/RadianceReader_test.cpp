// The Radiance reader: pixels from flat and run-length rows, every refusal with its reason, and the file reading
// in front of it (regular files only, of a bounded size).
#include "win/RadianceReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <immintrin.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <limits>
#include <vector>

#include "testing/TempFolder.h"

namespace lum {
namespace {

// The smallest header the reader accepts: the magic first line, an RGBE FORMAT line, and the empty
// line that ends the header.
const std::string kHeader = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n";

// Each value is cast to char, so values above 127 keep only their low eight bits; 136, for
// example, becomes the byte 0x88 that the run-length counts need.
std::string bytesOf(std::initializer_list<int> values) {
  std::string bytes;
  for (const int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// The size line gives the height before the width, while this helper takes the width first. "-Y h
// +X w" is the only layout the reader accepts.
std::string picture(std::uint32_t width, std::uint32_t height, const std::string& rows,
                    const std::string& header = kHeader) {
  return header + "-Y " + std::to_string(height) + " +X " + std::to_string(width) + "\n" + rows;
}

// The reason is written only on a refusal, so callers preset it to see whether a successful read
// left it alone.
DecodedImage read(const std::string& file, std::string& reason) {
  return readRadiance(std::as_bytes(std::span(file.data(), file.size())), reason);
}

// _cvtsh_ss needs a CPU with the F16C instructions. Each pixel comes out as four halves: red,
// green, blue, then an alpha of 1.
std::vector<float> floatsOf(const DecodedImage& image) {
  std::vector<float> floats;
  for (const std::uint16_t half : image.pixels) floats.push_back(_cvtsh_ss(half));
  return floats;
}

struct PixelCase {
  const char* name;
  std::string file;
  std::uint32_t width, height;
  std::vector<float> floats;  // rows bottom first
};

// A channel's value is its byte divided by 256, times 2 to the power of the exponent byte minus
// 128. For example, 128 with exponent 128 gives 0.5, and 128 with exponent 129 gives 1.0.
TEST(RadianceReader, ReadsFlatAndRunLengthRowsBottomRowFirst) {
  // 2, 2 marks a run-length row, and 0, 8 is its width as a high and a low byte. Each channel is
  // then coded on its own: a count above 128 repeats the next byte count − 128 times, and a count
  // of 128 or less is followed by that many literal bytes.
  const std::string runRow = bytesOf({2, 2, 0, 8, 136, 128,                     // red: 128 eight times
                                      8, 0, 16, 32, 48, 64, 80, 96, 112,       // green: eight literals
                                      136, 0, 136, 129});                       // blue 0, exponent 129
  std::vector<float> runFloats;
  // Red 128 with exponent 129 is 1.0. Green 16·x with the same exponent is 16·x/256·2 = x·16/128.
  for (int x = 0; x < 8; ++x) runFloats.insert(runFloats.end(), {1.0f, x * 16 / 128.0f, 0.0f, 1.0f});
  // A width under 8 is read flat, so 2, 2, 0, 7 is taken as a pixel with exponent 7. That pixel's
  // tiny value, like the six zero-exponent pixels after it, ends up as black with an alpha of 1.
  std::vector<float> sevenWide(7 * 4, 0.0f);
  for (int x = 0; x < 7; ++x) sevenWide[4 * x + 3] = 1.0f;
  // In the infinity case, 255/256 · 2^24 is far past 65504, the largest half, while 1/256 · 2^−28
  // = 2^−36 is under the smallest half and becomes 0.
  const PixelCase cases[] = {
      {"128, 64, 0 over 128", picture(1, 1, bytesOf({128, 64, 0, 128})), 1, 1, {0.5f, 0.25f, 0.0f, 1.0f}},
      {"exponent 0 is black", picture(1, 1, bytesOf({200, 100, 50, 0})), 1, 1, {0, 0, 0, 1}},
      {"the first row becomes the last", picture(1, 2, bytesOf({128, 0, 0, 129, 0, 128, 0, 129})), 1, 2,
       {0, 1, 0, 1, 1, 0, 0, 1}},
      {"beyond the largest half is infinite, below the smallest is zero",
       picture(2, 1, bytesOf({255, 0, 0, 152, 1, 0, 0, 100})), 2, 1,
       {std::numeric_limits<float>::infinity(), 0, 0, 1, 0, 0, 0, 1}},
      {"a run-length row", picture(8, 1, runRow), 8, 1, runFloats},
      {"seven wide is always flat",
       picture(7, 1, bytesOf({2, 2, 0, 7}) + std::string(24, '\0')), 7, 1, sevenWide},
      {"#?RGBE alone, no FORMAT line, trailing bytes",
       picture(1, 1, bytesOf({128, 64, 0, 128}) + "more", "#?RGBE\nEXPOSURE=2\n\n"), 1, 1, {0.5f, 0.25f, 0, 1}},
      {"more after #?RADIANCE, a size line without blanks and with more after it",
       "#?RADIANCE and more\n\n-Y1+X1 and more\n" + bytesOf({128, 64, 0, 128}), 1, 1, {0.5f, 0.25f, 0, 1}},
  };
  // Presetting the reason to "untouched" checks that a read that succeeds never writes a reason.
  for (const PixelCase& c : cases) {
    std::string reason = "untouched";
    const DecodedImage image = read(c.file, reason);
    EXPECT_EQ(reason, "untouched") << c.name;
    EXPECT_EQ(image.width, c.width) << c.name;
    EXPECT_EQ(image.height, c.height) << c.name;
    EXPECT_EQ(floatsOf(image), c.floats) << c.name;
  }
}

struct RefusalCase {
  const char* name;
  std::string file;
  std::string reason;
};

// A refusal names the first thing that fails, so each case breaks exactly one thing in an
// otherwise readable file.
TEST(RadianceReader, RefusesWithItsReason) {
  const std::string notRadiance = "it is not a Radiance picture (its first line is not #?RADIANCE)";
  const std::string pixel = bytesOf({128, 64, 0, 128});
  const std::string runHead = bytesOf({2, 2, 0, 8});
  // A first line and a header line of 4097 characters are both refused. A negative height wraps
  // round as unsigned, and an overlong one stops at the largest 32-bit value. 32768 by 4096 passes
  // the size check and fails only on the byte count, while 16384 square, twice as many pixels, is
  // refused by size. A run count of 0 is treated as a run past the row's end.
  const RefusalCase cases[] = {
      {"no bytes", "", notRadiance},
      {"lower case", "#?radiance\n\n-Y 1 +X 1\n" + pixel, notRadiance},
      {"no line feed", "#?RADIANCE", notRadiance},
      {"a first line too long", "#?RADIANCE" + std::string(4087, 'x') + "\n\n-Y 1 +X 1\n" + pixel, notRadiance},
      {"no empty line", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n", "its header has no end"},
      {"a header line too long", "#?RADIANCE\n" + std::string(4097, 'x') + "\n\n-Y 1 +X 1\n" + pixel,
       "its header has no end"},
      {"XYZE", picture(1, 1, pixel, "#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n"),
       "its colours are 32-bit_rle_xyze, not RGB"},
      {"a carriage return in the FORMAT line", picture(1, 1, pixel, "#?RADIANCE\r\nFORMAT=32-bit_rle_rgbe\r\n\n"),
       "its colours are 32-bit_rle_rgbe\r, not RGB"},
      {"no size line", kHeader + "-Y 1 +X 1", "it has no size"},
      {"bottom first", kHeader + "+Y 1 +X 1\n" + pixel,
       "its rows are laid out another way (\"+Y 1 +X 1\"), not top first and left to right"},
      {"right to left", kHeader + "-Y 1 -X 1\n" + pixel,
       "its rows are laid out another way (\"-Y 1 -X 1\"), not top first and left to right"},
      {"X before Y", kHeader + "+X 1 -Y 1\n" + pixel,
       "its rows are laid out another way (\"+X 1 -Y 1\"), not top first and left to right"},
      {"a blank before the letters", kHeader + " -Y 1 +X 1\n" + pixel,
       "its rows are laid out another way (\" -Y 1 +X 1\"), not top first and left to right"},
      {"no width", kHeader + "-Y 1 +X\n" + pixel,
       "its rows are laid out another way (\"-Y 1 +X\"), not top first and left to right"},
      {"32769 wide", picture(32769, 1, pixel), "its size, 32769 by 1, is not one a picture has"},
      {"16384 square", picture(16384, 16384, pixel), "its size, 16384 by 16384, is not one a picture has"},
      {"no rows", picture(0, 1, pixel), "its size, 0 by 1, is not one a picture has"},
      {"a negative height wraps round", kHeader + "-Y -1 +X 1\n" + pixel,
       "its size, 1 by 4294967295, is not one a picture has"},
      {"a height past 32 bits stays at the largest", kHeader + "-Y 99999999999 +X 1\n" + pixel,
       "its size, 1 by 4294967295, is not one a picture has"},
      {"32768 by 4096 passes the size test", picture(32768, 4096, pixel),
       "it is cut short (" + std::to_string(picture(32768, 4096, pixel).size()) + " bytes, too few for 32768 by 4096)"},
      {"too few bytes for the rows", picture(1, 1, "abc"),
       "it is cut short (" + std::to_string(picture(1, 1, "abc").size()) + " bytes, too few for 1 by 1)"},
      {"the bytes end inside a run-length channel", picture(8, 1, runHead + bytesOf({8, 1, 2, 3, 4, 5, 6, 7, 8})),
       "it is cut short"},
      {"a flat row cut short after a run-length one",
       picture(8, 2, runHead + bytesOf({136, 1, 136, 1, 136, 1, 136, 128}) + std::string(12, '\x05')),
       "it is cut short"},
      {"a run-length row of another width", picture(8, 1, bytesOf({2, 2, 0, 9}) + std::string(8, '\x01')),
       "a row's length is not the picture's width"},
      {"a run overshooting the width by one", picture(8, 1, runHead + bytesOf({135, 1, 130, 1}) + "padding"),
       "a run goes past the row's end"},
      {"a literal run overshooting", picture(8, 1, runHead + bytesOf({9}) + std::string(9, '\x01')),
       "a run goes past the row's end"},
      {"a run count of 0", picture(8, 1, runHead + bytesOf({0}) + std::string(8, '\x01')),
       "a run goes past the row's end"},
      {"the old run-length form", picture(1, 1, bytesOf({1, 1, 1, 5})),
       "it uses the old run-length form, which this does not read"},
  };
  // A refused read must leave the image empty and must never allocate pixel storage, hence the
  // check on capacity as well as on emptiness.
  for (const RefusalCase& c : cases) {
    std::string reason;
    const DecodedImage image = read(c.file, reason);
    EXPECT_EQ(reason, c.reason) << c.name;
    EXPECT_TRUE(image.empty()) << c.name;
    EXPECT_EQ(image.pixels.capacity(), 0u) << c.name;
  }
}

// These cases check what readRadianceFile refuses before any parsing, by path type and size, while
// an empty regular file still reaches the parser.
TEST(RadianceFile, ReadsOnlyARegularFileOfABoundedSize) {
  testing::TempFolder folder;
  const std::string good = folder.file("good.hdr");
  testing::writeFile(good, picture(1, 1, bytesOf({128, 64, 0, 128})));
  const std::string empty = folder.file("empty.hdr");
  testing::writeFile(empty, "");
  const std::string pipe = folder.file("pipe.hdr");
  // A named pipe exists on disk but is not a regular file, so opening it must be refused rather
  // than waiting for a writer.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string huge = folder.file("huge.hdr");
  testing::writeFile(huge, "#?RADIANCE\n");
  // One byte over kMostRadianceFileBytes is enough to trip the size refusal, whatever the bytes
  // are.
  ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(kMostRadianceFileBytes) + 1), 0) << "sparse, no disk used";

  std::string reason;
  const DecodedImage image = readRadianceFile(good, reason);
  EXPECT_EQ(floatsOf(image), (std::vector<float>{0.5f, 0.25f, 0.0f, 1.0f}));
  // A missing path fails at opening, the folder itself fails the regular-file check like the pipe,
  // and the empty file passes both checks only to be refused by the parser.
  const std::pair<std::string, std::string> refusals[] = {
      {folder.file("missing.hdr"), "it could not be opened (it may be missing)"},
      {empty, "it is not a Radiance picture (its first line is not #?RADIANCE)"},
      {pipe, "it is not a regular file"},
      {folder.path(), "it is not a regular file"},
      {huge, "it is larger than 537919488 bytes, more than any picture needs"},
  };
  for (const auto& [path, expected] : refusals) {
    // The reason is cleared first so each check sees only the text this call wrote.
    reason.clear();
    EXPECT_TRUE(readRadianceFile(path, reason).empty()) << path;
    EXPECT_EQ(reason, expected) << path;
  }
}

}  // namespace
}  // namespace lum
