// The meadow and the sand night, the second volume's door places, in the program's rows: the Places menu lists
// them among the openable rows (the registry no longer passes them over), and walking from place to place, as
// cycling does, reaches both.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/PlaceChoice.h"
#include "app/ShellPlaces.h"
#include "effect/EffectRegistry.h"
#include "places/BuiltPlaces.h"
#include "testing/ProgramPlaces.h"

namespace lum::win {
namespace {

TEST(DoorPlaceRows, TheMenuListsCheckmeadAndSandriftAndAWalkThroughThePlacesReachesBoth) {
  ASSERT_TRUE(providePlaceMakers(builtPlaceMakers()));
  const PlaceRows rows = openableRows(placeRows());
  ASSERT_GT(rows.entries.size(), 2u);
  for (const char* slug : {"checkmead", "sandrift"}) {
    const auto row = std::find_if(rows.rows.begin(), rows.rows.end(), [&](const PlaceRow& r) { return r.slug == slug; });
    ASSERT_NE(row, rows.rows.end()) << slug << " is in the Places menu";
    EXPECT_TRUE(placeIsBuilt(rows.entries[std::size_t(row - rows.rows.begin())])) << slug;
  }
  bool metCheckmead = false, metSandrift = false;
  const EffectEntry* live = rows.entries.front();
  for (std::size_t step = 0; step < rows.entries.size(); ++step) {
    live = neighbourEntry(rows, live, +1);
    ASSERT_NE(live, nullptr);
    metCheckmead = metCheckmead || effectSlug(live) == std::string("checkmead");
    metSandrift = metSandrift || effectSlug(live) == std::string("sandrift");
  }
  EXPECT_TRUE(metCheckmead);
  EXPECT_TRUE(metSandrift);
  EXPECT_EQ(live, rows.entries.front()) << "the walk wraps around to where it began";
}

}  // namespace
}  // namespace lum::win
