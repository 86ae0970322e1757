// Names that may stand as a bakes folder, and the bakes paths built from them.
#include <gtest/gtest.h>

#include "win/BakesLookup.h"

namespace lum {
namespace {

// The limit is 32 characters: 32 are accepted and 33 refused. Only lowercase letters and digits
// pass, so capitals, dash, underscore, dot, slashes and ".." are refused. The names con, prn, aux
// and nul are refused, as are com1 to com9 and lpt1 to lpt9. com0, lpt0, com10 and longer names
// that merely start with a device name pass.
TEST(BakesLookup, ASafeSlugIsShortPlainAndNoDeviceName) {
  const std::pair<const char*, bool> cases[] = {
      {"", false},        {"abcdefghijklmnopqrstuvwxyz0123456", false}, {"abcdefghijklmnopqrstuvwxyz012345", true},
      {"Wheel", false},   {"sky-lantern", false}, {"sky_lantern", false}, {"sky.lantern", false},
      {"a\\b", false},    {"a/b", false},         {"..", false},          {"co", true},
      {"con", false},     {"prn", false},         {"aux", false},         {"nul", false},
      {"cons", true},     {"nuls", true},         {"com1", false},        {"com9", false},
      {"lpt1", false},    {"lpt9", false},        {"com0", true},         {"lpt0", true},
      {"com10", true},    {"coma", true},         {"wheel", true},        {"a1", true},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(isSafeSlug(name), safe) << "'" << name << "'";
}

TEST(BakesLookup, PaintingPathsLieUnderTheProgramsBakesFolder) {
  EXPECT_EQ(paintingBakesPath("/opt/sonorelume/", "waterlilies"), "/opt/sonorelume/Bakes/paintings/waterlilies");
  EXPECT_EQ(paintingBakesPath("/opt/sonorelume", "waterlilies"), "/opt/sonorelume/Bakes/paintings/waterlilies");
  // An empty program folder, or a slug that isSafeSlug refuses, gives an empty path. A trailing
  // slash on the folder is not doubled.
  EXPECT_EQ(paintingBakesPath("", "waterlilies"), "");
  EXPECT_EQ(paintingBakesPath("/opt/sonorelume/", "WaterLilies"), "");
  EXPECT_EQ(paintingBakesPath("/opt/sonorelume/", "com3"), "");
}

// Places are checked as group and name pairs: wheel ships under scenes but not under journeys.
// placeBakesPath gives an empty path for any pair not shipped, and for an empty program folder.
TEST(BakesLookup, OnlyTheListedPlacesShipBakes) {
  EXPECT_TRUE(shipsPlaceBakes("scenes", "wheel"));
  EXPECT_TRUE(shipsPlaceBakes("journeys", "coach"));
  EXPECT_TRUE(shipsPlaceBakes("festoria", "skating"));
  EXPECT_FALSE(shipsPlaceBakes("scenes", "departure"));
  EXPECT_FALSE(shipsPlaceBakes("journeys", "wheel"));
  EXPECT_EQ(placeBakesPath("/opt/sonorelume/", "journeys", "flightdeck"), "/opt/sonorelume/Bakes/journeys/flightdeck");
  EXPECT_EQ(placeBakesPath("/opt/sonorelume/", "scenes", "departure"), "");
  EXPECT_EQ(placeBakesPath("/opt/sonorelume/", "journeys", "wheel"), "");
  EXPECT_EQ(placeBakesPath("", "scenes", "wheel"), "");
}

}  // namespace
}  // namespace lum
