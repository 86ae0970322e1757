// The backdrop's processor side: half floats for devices that cannot filter 32-bit floats, and the kept
// backdrop's file taken only when its magic, key, size and both arrays are whole.
#include "places/vol2/camping/CampingPasses.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace lum {
namespace {

TEST(CampingPasses, FloatsBecomeHalvesRoundedToNearestEven) {
  struct Case {
    float value;
    std::uint16_t half;
  };
  // The expected values follow IEEE half precision. 70000 lies past the largest finite half,
  // 65504, and becomes infinity with its sign. 2^-20 is 16 steps of the smallest subnormal, 2^-24.
  // 1e-9 rounds to a zero that keeps its sign. 1 + 2^-11 lies halfway between 1 and 1 + 2^-10 and
  // goes to the even 1.0. 1 + 3 * 2^-11 lies halfway between 1 + 2^-10 and 1 + 2^-9 and goes to
  // the even 1 + 2^-9.
  const Case cases[] = {{1.0f, 0x3C00},       {-2.0f, 0xC000},       {70000.0f, 0x7C00}, {-70000.0f, 0xFC00},
                        {65504.0f, 0x7BFF},   {0x1p-20f, 0x0010},    {1e-9f, 0x0000},    {-1e-9f, 0x8000},
                        {1.0f + 0x1p-11f, 0x3C00}, {1.0f + 3 * 0x1p-11f, 0x3C02}};
  std::vector<float> floats;
  for (const Case& c : cases) floats.push_back(c.value);
  std::vector<std::uint16_t> halves;
  // The output holds one half for each float, in the same order.
  toHalves(floats, halves);
  ASSERT_EQ(halves.size(), floats.size());
  for (std::size_t i = 0; i < floats.size(); ++i) EXPECT_EQ(halves[i], cases[i].half) << cases[i].value;
}

TEST(CampingPasses, AKeptBackdropIsTakenOnlyWhenEverythingMatches) {
  const std::uint32_t width = 3, height = 2;
  // 24 floats are four channels for each of the 3 by 2 pixels. The two arrays hold different
  // values, so a swap between them would show.
  std::vector<float> plain(24), difference(24);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    plain[i] = 0.25f * float(i);
    difference[i] = 100.0f + float(i);
  }
  const std::uint64_t key = 0x0123456789ABCDEFull;
  const std::string bytes = backdropFileBytes(key, width, height, plain, difference);
  // 20 bytes come before two arrays of 16 bytes a pixel: 20 + 2 * 16 * 6 = 212.
  ASSERT_EQ(bytes.size(), 20u + 2 * 16 * width * height);
  EXPECT_EQ(bytes.substr(0, 4), "PMAC");

  std::vector<float> readPlain, readDifference;
  // A file read with the key and size it was written with gives both arrays back exactly.
  ASSERT_TRUE(readBackdropFile(bytes, key, width, height, readPlain, readDifference));
  EXPECT_EQ(readPlain, plain);
  EXPECT_EQ(readDifference, difference);

  struct Refused {
    const char* why;
    std::string bytes;
    std::uint64_t key;
    std::uint32_t width, height;
  };
  std::string foreign = bytes;
  foreign[0] = 'X';
  // Swapping width and height keeps the same count of pixels and of bytes, so only the stored size
  // can refuse it. Cutting 4 bytes removes only the last float of the difference array.
  const Refused refused[] = {
      {"a key one bit away", bytes, key ^ 1, width, height},
      {"another size", bytes, key, height, width},
      {"cut short inside the difference", bytes.substr(0, bytes.size() - 4), key, width, height},
      {"another magic", foreign, key, width, height},
      {"nothing", "", key, width, height},
  };
  for (const Refused& r : refused) {
    // Each refused read gets fresh vectors; only the false return is checked, not what the read
    // left in them.
    std::vector<float> a, b;
    EXPECT_FALSE(readBackdropFile(r.bytes, r.key, r.width, r.height, a, b)) << r.why;
  }
}

}  // namespace
}  // namespace lum
