// The Clothesline's environment words: the exact, case-sensitive words of LUM_LINE_SKIP, the two fliers'
// names and the clouds' starting phase.
#include "places/vol4/ClotheslineSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include <string>

#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

// Words are split on commas and must match exactly and case-sensitively; anything else adds
// nothing. Empty items are passed over, so "sky,,shadowlookup" still sets sky (0x1) and
// shadowlookup (0x200).
TEST(ClotheslineSettingsTest, SkipWordsMustStandExactly) {
  const struct {
    const char* words;
    std::uint32_t mask;
  } cases[] = {
      {"sky,grass", 0x11},
      {"", 0x0},
      {"Sky", 0x0},
      {" sky", 0x0},
      {"skyline", 0x0},
      {"sky,,shadowlookup", 0x201},
      {"clouds,solver,shadowpass,cloth,timbers,ground,streaks", 0x1EE},
  };
  for (const auto& c : cases) EXPECT_EQ(clotheslineSkipMask(c.words), c.mask) << c.words;
}

// Only the exact lowercase "witch" (1) and "hawk" (2) name a flier; anything else gives 0.
TEST(ClotheslineSettingsTest, FliersAndCloudPhase) {
  EXPECT_EQ(clotheslineFlierKind("witch"), 1u);
  EXPECT_EQ(clotheslineFlierKind("hawk"), 2u);
  for (const char* other : {"Hawk", "hawks", "", "witch "}) EXPECT_EQ(clotheslineFlierKind(other), 0u) << other;

  // A leading number is read and any trailing text is ignored; text without a leading number,
  // infinity, overflow, NaN or an unset value gives 0.
  const struct {
    const char* text;
    double phase;
  } cases[] = {{"12.5 words", 12.5}, {"-3", -3.0}, {"words 12", 0.0}, {"inf", 0.0},
               {"1e999", 0.0},       {"nan", 0.0}, {nullptr, 0.0}};
  for (const auto& c : cases) EXPECT_EQ(clotheslineCloudPhase(c.text), c.phase) << (c.text ? c.text : "unset");
}

// Both lines are printed even when the mask or the flier kind comes out 0.
TEST(ClotheslineSettingsTest, MessagesArePrintedWhateverTheMask) {
  const struct {
    const char* skip;
    const char* flier;
    std::uint32_t mask;
    std::uint32_t kind;
  } cases[] = {{"sky,grass", "hawk", 0x11, 2}, {" sky", "Hawk", 0, 0}, {"", "witch", 0, 1}};
  for (const auto& c : cases) {
    testing::ScopedEnvironment environment;
    environment.set("LUM_LINE_SKIP", std::string(c.skip));
    environment.set("LUM_LINE_FLIER", std::string(c.flier));
    // With the phase unset, the settings must read a cloud phase of 0.
    environment.set("LUM_CLOUD_PHASE", std::nullopt);
    ::testing::internal::CaptureStdout();
    const ClotheslineSettings settings = readClotheslineSettings("Line");
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(settings.lineSkip, c.mask) << c.skip;
    EXPECT_EQ(settings.forcedFlier, c.kind) << c.flier;
    EXPECT_EQ(settings.cloudPhase, 0.0);
    char mask[16];
    // The printed mask is lowercase hex with 0x in front and a full stop after, as in 0x11.
    std::snprintf(mask, sizeof mask, "0x%x.", c.mask);
    EXPECT_NE(said.find("Line: LUM_LINE_SKIP=" + std::string(c.skip) + ", leaving out " + mask), std::string::npos)
        << said;
    EXPECT_NE(said.find("Line: LUM_LINE_FLIER=" + std::string(c.flier) + ", flying it over and over."),
              std::string::npos)
        << said;
  }
}

}  // namespace
}  // namespace lum
