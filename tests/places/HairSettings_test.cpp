// The cinema of cousins' settings: the counts that size its buffers are bounded and a refused one is said and
// replaced by its default, the sizes derived from them hold in 64 bits, and the switches read as documented.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "places/vol1/cousins/HairSettings.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

// readWith clears these names before every read, so values from the surrounding environment never
// reach a case.
const std::vector<std::string> kVariables{
    "LUM_HAIR_HEADS",    "LUM_HAIR_PERGUIDE", "LUM_HAIR_SS",     "LUM_HAIR_MSAA",
    "LUM_HAIR_DISTANCE", "LUM_HAIR_PROBE",    "LUM_HAIR_OUTING", "LUM_HAIR_PHONES",
    "LUM_HAIR_SIGNLESS", "LUM_HAIR_PAST",     "LUM_HAIR_NOBLUR"};

// Reads the settings with only the given variables set, answering them and what was said on standard error.
std::pair<HairSettings, std::string> readWith(const std::vector<std::pair<std::string, std::string>>& set) {
  // Each listed name is set to nullopt first, and then only the case's pairs are applied on top.
  testing::ScopedEnvironment environment;
  for (const auto& name : kVariables) environment.set(name, std::nullopt);
  for (const auto& [name, value] : set) environment.set(name, value);
  ::testing::internal::CaptureStderr();
  // read() runs while standard error is captured, so the returned string holds only what this read
  // printed.
  HairSettings settings = HairSettings::read();
  return {settings, ::testing::internal::GetCapturedStderr()};
}

// Sets one variable per case. heads accepts 1 to 48 and falls back to 6, and perGuide accepts 1 to
// 64 and falls back to 0. supersample accepts 1 to 4, falls back to 2, and reads as fixed whenever
// LUM_HAIR_SS is set, even when refused. 4294967297 is 2^32 + 1 and is refused rather than wrapped
// to 1.
TEST(HairSettings, CountsThatSizeBuffersAreBoundedAndARefusedOneIsSaid) {
  struct Case {
    const char* name;
    const char* value;
    std::uint32_t heads;
    std::uint32_t perGuide;
    std::uint32_t supersample;
    bool fixed;
    const char* said;  // empty: nothing
  };
  // 48 heads is accepted but warns that self-shadowing is off because the atlas holds 12. 12 heads
  // passes silently.
  const Case cases[] = {
      {"LUM_HAIR_HEADS", "48", 48, 0, 2, false,
       "LUM_HAIR_HEADS=48: the hair's shadow atlas holds 12 heads, so self-shadowing is off.\n"},
      {"LUM_HAIR_HEADS", "12", 12, 0, 2, false, ""},
      {"LUM_HAIR_HEADS", "49", 6, 0, 2, false,
       "HairEffect 1.0: LUM_HAIR_HEADS='49' is not a number between 1 and 48, so 6 is used.\n"},
      {"LUM_HAIR_HEADS", "4294967297", 6, 0, 2, false,
       "HairEffect 1.0: LUM_HAIR_HEADS='4294967297' is not a number between 1 and 48, so 6 is used.\n"},
      {"LUM_HAIR_HEADS", "0", 6, 0, 2, false,
       "HairEffect 1.0: LUM_HAIR_HEADS='0' is not a number between 1 and 48, so 6 is used.\n"},
      {"LUM_HAIR_HEADS", "six", 6, 0, 2, false,
       "HairEffect 1.0: LUM_HAIR_HEADS='six' is not a number between 1 and 48, so 6 is used.\n"},
      {"LUM_HAIR_PERGUIDE", "64", 6, 64, 2, false, ""},
      {"LUM_HAIR_PERGUIDE", "1", 6, 1, 2, false, ""},
      {"LUM_HAIR_PERGUIDE", "65", 6, 0, 2, false,
       "HairEffect 1.0: LUM_HAIR_PERGUIDE='65' is not a number between 1 and 64, so 0 is used.\n"},
      {"LUM_HAIR_PERGUIDE", "-1", 6, 0, 2, false,
       "HairEffect 1.0: LUM_HAIR_PERGUIDE='-1' is not a number between 1 and 64, so 0 is used.\n"},
      {"LUM_HAIR_SS", "4", 6, 0, 4, true, ""},
      {"LUM_HAIR_SS", "1", 6, 0, 1, true, ""},
      {"LUM_HAIR_SS", "5", 6, 0, 2, true,
       "HairEffect 1.0: LUM_HAIR_SS='5' is not a number between 1 and 4, so 2 is used.\n"},
      {"LUM_HAIR_SS", "nan", 6, 0, 2, true,
       "HairEffect 1.0: LUM_HAIR_SS='nan' is not a number between 1 and 4, so 2 is used.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    const auto [settings, said] = readWith({{c.name, c.value}});
    EXPECT_EQ(settings.heads, c.heads);
    EXPECT_EQ(settings.perGuide, c.perGuide);
    EXPECT_EQ(settings.supersample, c.supersample);
    EXPECT_EQ(settings.supersampleFixed, c.fixed);
    // An empty expected string means nothing at all was printed, since the capture is compared in
    // full.
    EXPECT_EQ(said, c.said);
  }
}

// guideBytes is 576000 per head whatever perGuide is, so 6 heads give 3,456,000, and guidePoints
// is that over 16. indexedSegments is 17,280 times the larger of perGuide and 10, independent of
// heads, and the index count is six per segment.
TEST(HairSettings, SizesFollowTheCountsInSixtyFourBits) {
  struct Case {
    std::uint32_t heads;
    std::uint32_t perGuide;
    std::uint64_t guideBytes;
    std::uint64_t segments;
  };
  const Case cases[] = {
      {6, 0, 3456000, 172800},      // unset: the tier's most, 10 hairs a strand
      {6, 9, 3456000, 172800},      // below the tier's most: the list still holds 10
      {6, 25, 3456000, 432000},     // 25 x 17,280
      {48, 64, 27648000, 1105920},  // the largest accepted
      // A record filled by hand past the bounds still gets exact sizes rather than wrapped ones.
      {std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<std::uint32_t>::max(),
       std::uint64_t{std::numeric_limits<std::uint32_t>::max()} * 576000,
       std::uint64_t{std::numeric_limits<std::uint32_t>::max()} * 17280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.heads) + " heads, " + std::to_string(c.perGuide) + " a strand");
    HairSettings settings;
    settings.heads = c.heads;
    settings.perGuide = c.perGuide;
    // The last row needs 64 bits: 4294967295 times 576000 overflows 32 bits, so the product must
    // be widened before multiplying.
    EXPECT_EQ(settings.guideBytes(), c.guideBytes);
    EXPECT_EQ(settings.guidePoints(), c.guideBytes / 16);
    EXPECT_EQ(settings.indexedSegments(), c.segments);
    EXPECT_EQ(settings.segmentIndexCount(), c.segments * 6);
  }
  // A perGuide read from the environment feeds the same sizes: 25 gives 432,000 segments.
  const auto [fromRun, said] = readWith({{"LUM_HAIR_PERGUIDE", "25"}});
  EXPECT_EQ(fromRun.indexedSegments(), 25u * 17280u);
}

TEST(HairSettings, SamplesSwitchesAndWaitsReadAsDocumented) {
  {
    // With nothing set, the defaults are 4 pipeline samples, supersample factor 1, sign on, past
    // and noBlur off, no waits, distance 1, and nothing printed.
    const auto [s, said] = readWith({});
    EXPECT_EQ(s.pipelineSamples(), 4u);
    EXPECT_EQ(s.supersampleFactor(), 1u);  // multisampled: no supersampling
    EXPECT_TRUE(s.sign);
    EXPECT_FALSE(s.past);
    EXPECT_FALSE(s.noBlur);
    EXPECT_FALSE(s.outingWait);
    EXPECT_FALSE(s.phonesWait);
    EXPECT_EQ(s.distance, 1.0);
    EXPECT_TRUE(said.empty());
  }
  {
    // LUM_HAIR_MSAA=0 gives one pipeline sample and lets LUM_HAIR_SS=3 take effect as a factor of
    // 3.
    const auto [s, said] = readWith({{"LUM_HAIR_MSAA", "0"}, {"LUM_HAIR_SS", "3"}});
    EXPECT_EQ(s.pipelineSamples(), 1u);
    EXPECT_EQ(s.supersampleFactor(), 3u);
  }
  {
    // A negative MSAA reads as 0 samples, so the unset supersample factor becomes 2. A negative
    // distance keeps 1.0, and the probe is taken as given.
    const auto [s, said] = readWith({{"LUM_HAIR_MSAA", "-2"}, {"LUM_HAIR_DISTANCE", "-1"}, {"LUM_HAIR_PROBE", "3"}});
    EXPECT_EQ(s.samples, 0u);
    EXPECT_EQ(s.supersampleFactor(), 2u);
    EXPECT_EQ(s.distance, 1.0);
    EXPECT_EQ(s.probe, 3.0f);
  }
  {
    const auto [s, said] =
        readWith({{"LUM_HAIR_OUTING", "1"}, {"LUM_HAIR_PHONES", "2.5"}, {"LUM_HAIR_DISTANCE", "2"}});
    EXPECT_EQ(s.outingWait, std::optional<double>(1.0));
    EXPECT_EQ(s.phonesWait, std::optional<double>(2.5));
    EXPECT_EQ(s.distance, 2.0);
  }
  // Zero, negative, unreadable and infinite waits are all refused, leaving both optionals empty.
  for (const char* wait : {"0", "-4", "soon", "inf"}) {
    SCOPED_TRACE(wait);
    const auto [s, said] = readWith({{"LUM_HAIR_OUTING", wait}, {"LUM_HAIR_PHONES", wait}});
    EXPECT_FALSE(s.outingWait);
    EXPECT_FALSE(s.phonesWait);
  }
  // Any value other than "0" or empty turns signless on, so sign is false. An empty LUM_HAIR_PAST
  // or LUM_HAIR_NOBLUR still turns its switch on, so being set is enough.
  const std::pair<const char*, bool> signs[] = {{"0", true}, {"", true}, {"1", false}, {"yes", false}};
  for (const auto& [value, sign] : signs) {
    SCOPED_TRACE(std::string("LUM_HAIR_SIGNLESS='") + value + "'");
    const auto [s, said] = readWith({{"LUM_HAIR_SIGNLESS", value}, {"LUM_HAIR_PAST", ""}, {"LUM_HAIR_NOBLUR", ""}});
    EXPECT_EQ(s.sign, sign);
    EXPECT_TRUE(s.past);
    EXPECT_TRUE(s.noBlur);
  }
}

}  // namespace
}  // namespace lum
