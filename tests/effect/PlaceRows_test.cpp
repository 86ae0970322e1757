/*
 * Checks how the menu's place rows are built from the registry and the catalogue. The program's
 * own table is checked for its runs of volumes, its order and its first and last rows. Small
 * hand-made registries cover the rules the shipped tables leave untried: volumes that share a
 * name, unknown volumes, rows that are passed over, matching without regard to case, the built
 * flag and the cap on rows. Also checked are the lookup of a remembered slug, the choice of rows
 * to cycle through, and the lowering of a leading "The".
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/PlaceRows.h"
#include "effect/Catalogue.h"
#include "effect/EffectRegistry.h"

namespace lum::win {
namespace {

TEST(PlaceRows, TheProgramsRowsRunVolumeByVolumeWithoutTheLobby) {
  struct Run {
    const char* name;
    std::size_t count;
  };
  const Run runs[] = {{"Sonorelume", 16}, {"Glimmerly", 11}, {"Duvudazev", 10},
                      {"Zidavi", 11}, {"Zedadori", 11}, {"Dovuviv Ozavirevo", 11},
                      {"Devedod Ezid Oride", 15}, {"Festoria", 16}};
  PlaceRows rows = placeRows();
  // One less than the registry's count, because the lobby entry gets no row.
  ASSERT_EQ(rows.rows.size(), effectCount() - 1);
  ASSERT_EQ(rows.entries.size(), rows.rows.size());
  ASSERT_EQ(rows.volumes.size(), std::size(runs));
  std::size_t first = 0;
  for (std::size_t i = 0; i < std::size(runs); ++i) {
    EXPECT_EQ(rows.volumes[i].name, runs[i].name);
    EXPECT_EQ(rows.volumes[i].first, first);
    EXPECT_EQ(rows.volumes[i].count, runs[i].count);
    // Each volume starts where the previous run ended: Sonorelume at 0, Glimmerly at 16, Duvudazev
    // at 27, and so on.
    first += runs[i].count;
  }
  for (std::size_t i = 0; i < rows.rows.size(); ++i) {
    EXPECT_EQ(rows.rows[i].slug, effectSlug(rows.entries[i]));
    EXPECT_EQ(rows.entries[i], effectsBegin() + i) << "registry order";
  }
  EXPECT_EQ(rows.rows[0].shown, "BatCat");
  EXPECT_EQ(rows.rows.back().shown, "The Hearth");
}

// A small registry and catalogue built by hand, for the rules the shipped tables do not exercise.
struct HandMade {
  std::vector<EffectDescriptor> descriptors;
  std::vector<EffectEntry> entries;
  Catalogue names;

  // Only the descriptors are stored here. Their addresses are taken later, in rows().
  void add(const char* slug, std::int32_t volume) {
    descriptors.push_back(EffectDescriptor{.slug = slug});
    entries.push_back(EffectEntry{nullptr, nullptr, volume});
  }
  PlaceRows rows() {
    // Pointers are set only after every add, because push_back may move the descriptors vector and
    // leave earlier addresses dangling.
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].descriptor = &descriptors[i];
    return buildPlaceRows(entries.data(), entries.size(), names);
  }
};

TEST(PlaceRows, VolumesOfOneNameShareARunAndUnknownVolumesStartTheirOwn) {
  HandMade made;
  made.names.volumes = {{1, "First"}, {2, "First"}, {3, "Third"}};
  // The entries are all given volume 1, yet the runs differ, so a row's volume comes from its
  // catalogue place.
  made.names.places = {{"a", 1, "A"}, {"b", 2, "B"}, {"c", 7, "C"}, {"d", 7, "D"}, {"e", 3, "E"}};
  for (const char* slug : {"a", "b", "c", "d", "e"}) made.add(slug, 1);
  PlaceRows rows = made.rows();
  ASSERT_EQ(rows.volumes.size(), 4u);
  EXPECT_EQ(rows.volumes[0].name, "First");
  EXPECT_EQ(rows.volumes[0].count, 2u);
  EXPECT_EQ(rows.volumes[1].name, "");
  EXPECT_EQ(rows.volumes[1].first, 2u);
  EXPECT_EQ(rows.volumes[1].count, 1u);
  EXPECT_EQ(rows.volumes[2].name, "");
  // Places c and d both have volume 7, which the catalogue does not name. Each still starts its
  // own run, so there are four runs, not three.
  EXPECT_EQ(rows.volumes[2].first, 3u) << "an unknown volume never joins the run before";
  EXPECT_EQ(rows.volumes[3].name, "Third");
}

TEST(PlaceRows, PassesOverTheLobbyRowsWithoutSlugAndPlacesTheCatalogueDoesNotKnow) {
  HandMade made;
  made.names.volumes = {{1, "One"}};
  made.names.places = {{"kept", 1, "Kept"}, {"lobby", 1, "Lobby"}, {"upper", 1, "Upper"}};
  made.add("kept", 1);
  made.add("lobby", 0);
  made.add(nullptr, 1);
  made.add("unnamed", 1);
  made.add("UPPER", 1);
  // Passed over are the "lobby" entry (volume 0), the entry with no slug, and "unnamed", which the
  // catalogue does not know. That leaves two rows.
  made.descriptors[1].usesOwnVideo = 1;
  PlaceRows rows = made.rows();
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0].shown, "Kept");
  EXPECT_EQ(rows.rows[1].slug, "UPPER") << "the catalogue is matched without regard to case";
  EXPECT_EQ(rows.rows[1].shown, "Upper");
  // A row's entry points at its own registry entry, index 4, not at the row's position.
  EXPECT_EQ(rows.entries[1], &made.entries[4]);
}

// A row stands for its place whether or not the place's code is in this program; the menus grey the latter.
TEST(PlaceRows, EachRowSaysWhetherItsPlaceIsBuilt) {
  HandMade made;
  made.names.volumes = {{1, "One"}};
  made.names.places = {{"made", 1, "Made"}, {"missing", 1, "Missing"}};
  made.add("made", 1);
  made.add("missing", 1);
  // A factory is present even though it makes nothing, and that is enough for the row to count as
  // built. The second entry keeps its null factory.
  made.entries[0].factory = [] { return std::unique_ptr<EffectModule>(); };
  const PlaceRows rows = made.rows();
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_TRUE(rows.rows[0].built);
  EXPECT_FALSE(rows.rows[1].built);

  // The program's own table: exactly the rows whose entries can be opened.
  const PlaceRows program = placeRows();
  for (std::size_t i = 0; i < program.rows.size(); ++i)
    EXPECT_EQ(program.rows[i].built, placeIsBuilt(program.entries[i])) << program.rows[i].slug;
}

TEST(PlaceRows, StopsAtTheMostRowsAMenuHolds) {
  HandMade made;
  made.names.volumes = {{1, "One"}};
  std::vector<std::string> slugs;
  for (int i = 0; i < 130; ++i) slugs.push_back("p" + std::to_string(i));
  // Every slug is pushed before any c_str() is taken, so the vector does not move the strings
  // those pointers refer to.
  for (const std::string& slug : slugs) made.names.places.push_back({slug.c_str(), 1, slug.c_str()});
  for (const std::string& slug : slugs) made.add(slug.c_str(), 1);
  PlaceRows rows = made.rows();
  EXPECT_EQ(rows.rows.size(), maxPlaceRows);
  // The cut keeps the first rows in order, so the last one kept shows where the cap falls.
  EXPECT_EQ(rows.rows.back().slug, "p127");
  ASSERT_EQ(rows.volumes.size(), 1u);
  EXPECT_EQ(rows.volumes[0].count, maxPlaceRows);
}

TEST(PlaceRows, ARememberedSlugResolvesExactlyElseToTheFirstRow) {
  struct Case {
    const char* slug;
    const char* opened;
  };
  // Matching is exact: "Threadwell" fails on case. A miss, an empty slug and "lobby" all fall back
  // to the first row.
  const Case cases[] = {{"threadwell", "threadwell"}, {"woodfire", "woodfire"}, {"Threadwell", "batcat"},
                        {"gone", "batcat"}, {"", "batcat"}, {"lobby", "batcat"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slug);
    EXPECT_STREQ(effectSlug(placeForSlug(c.slug)), c.opened);
  }
}

TEST(PlaceRows, CyclingChoosesAllRowsOrOnlyTheFavourites) {
  PlaceRows rows = placeRows();
  std::vector<std::string> favourites = {"nebula", "woodfire", "nowhere", "Braid"};
  // With no volume given, Within::volume returns every row, as Within::all does.
  EXPECT_EQ(cycleCandidates(rows, favourites, Within::all).size(), rows.rows.size());
  EXPECT_EQ(cycleCandidates(rows, favourites, Within::volume).size(), rows.rows.size());
  std::vector<std::size_t> chosen = cycleCandidates(rows, favourites, Within::favorites);
  // "nowhere" names no row and "Braid" differs in case, so only two of the four favourites are
  // chosen.
  ASSERT_EQ(chosen.size(), 2u) << "exact slugs only";
  EXPECT_EQ(rows.rows[chosen[0]].slug, "nebula");
  EXPECT_EQ(rows.rows[chosen[1]].slug, "woodfire");
  EXPECT_TRUE(cycleCandidates(rows, {"nowhere"}, Within::favorites).empty());
}

TEST(PlaceRows, LowersALeadingTheInsideASentence) {
  struct Case {
    const char* name;
    const char* lowered;
  };
  // "The" is lowered only when a space follows it. "The" alone and "Theatre" are left as they are,
  // and an already lowered "the" stays.
  const Case cases[] = {{"The Skyline", "the Skyline"}, {"The ", "the "},  {"The", "The"},
                        {"Theatre", "Theatre"},         {"BatCat", "BatCat"}, {"", ""},
                        {"the Hearth", "the Hearth"}};
  for (const Case& c : cases) EXPECT_EQ(lowerLeadingThe(c.name), c.lowered) << c.name;
}

}  // namespace
}  // namespace lum::win
