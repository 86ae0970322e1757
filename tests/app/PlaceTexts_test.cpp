// The words around opening a place: the caption while it gets ready, the failure notices, the start card.
#include <gtest/gtest.h>

#include "app/PlaceTexts.h"
#include "app/StartCard.h"
#include "effect/EffectRegistry.h"

namespace lum::win {
namespace {

// The warning that the first opening is slow; every case below expects it because each call passes
// true, whatever the name or percentage.
constexpr char secondLine[] =
    "The first time a place opens on this computer can take a few minutes (CPU dependent). After that it opens in "
    "seconds.";

// A percentage of -1 drops the number, while 0 is still shown, so only a negative value hides it.
// An empty name becomes "the place". A leading "The " is lowered only when a name follows it, so
// "The Copper Kitchen" reads "the Copper Kitchen".
TEST(ProgressCaption, NamesThePlaceLowersALeadingTheAndShowsAKnownPercentage) {
  struct Case {
    const char* name;
    std::int32_t percent;
    const char* first;
  };
  const Case cases[] = {
      {"The Copper Kitchen", 42, "Getting the Copper Kitchen ready\u2026 42%"},
      {"The Copper Kitchen", -1, "Getting the Copper Kitchen ready\u2026"},
      {"Threadwell", 0, "Getting Threadwell ready\u2026 0%"},
      {"", -1, "Getting the place ready\u2026"},
      {"", 99, "Getting the place ready\u2026 99%"},
      {"The", 5, "Getting The ready\u2026 5%"},          // too short to be "The " and a name
      {"Theatre", -1, "Getting Theatre ready\u2026"},    // "The" without its space stays
  };
  for (const Case& c : cases) {
    // True says nothing of the place is kept, which is why the second line is always the warning
    // here.
    const CaptionLines lines = progressCaption(c.name, c.percent, true);
    EXPECT_EQ(lines.first, c.first) << c.name << " " << c.percent;
    EXPECT_EQ(lines.second, secondLine);
  }
}

// A place that kept something from an earlier opening opens quickly: the caption does not warn of a long wait.
TEST(ProgressCaption, TheLongFirstWaitIsToldOnlyWhenNothingOfThePlaceIsKept) {
  // False leaves the first line as it was and empties the second; the call after it checks that
  // true brings the warning back for the same name and percentage.
  const CaptionLines kept = progressCaption("The Copper Kitchen", 42, false);
  EXPECT_EQ(kept.first, "Getting the Copper Kitchen ready\u2026 42%");
  EXPECT_EQ(kept.second, "");
  EXPECT_EQ(progressCaption("The Copper Kitchen", 42, true).second, secondLine);
}

// A name starting "The " stays capital at the start of the sentence but is lowered in the closing
// clause ("choose the Clothesline again"). An empty name gives "This place" and "choose it again".
TEST(OpenFailureText, EachKindWithANameAndWithout) {
  struct Case {
    FailureKind kind;
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {FailureKind::noEffect, "Threadwell",
       "Threadwell could not be opened.  Please tell us at https://sonorelume.app/report; meanwhile, choose another "
       "place."},
      {FailureKind::damaged, "The Clothesline",
       "The Clothesline could not be opened: some of its files are damaged.  To fix it: install Sonorelume again, "
       "or run ./lum build in the folder it was built in."},
      {FailureKind::outOfRoom, "The Clothesline",
       "The Clothesline could not be opened: the graphics card ran out of room.  Close other programs that use it, "
       "or make the window smaller, then choose the Clothesline again."},
      {FailureKind::refused, "Threadwell",
       "Threadwell could not be opened: the graphics card refused it.  Update the graphics card's driver from its "
       "maker's site, then choose Threadwell again."},
      {FailureKind::outOfRoom, "",
       "This place could not be opened: the graphics card ran out of room.  Close other programs that use it, or "
       "make the window smaller, then choose it again."},
      {FailureKind::refused, "",
       "This place could not be opened: the graphics card refused it.  Update the graphics card's driver from its "
       "maker's site, then choose it again."},
  };
  for (const Case& c : cases) EXPECT_EQ(openFailureText(c.kind, c.name), c.text);
}

// The earlier words win only when the flag is true and they are not empty; otherwise the second
// words are answered.
TEST(FailureNotice, KeepsTheEarlierWordsOnlyDuringAWalkOrFallback) {
  EXPECT_EQ(failureNotice("first", "second", true), "first");
  EXPECT_EQ(failureNotice("first", "second", false), "second");
  EXPECT_EQ(failureNotice("", "second", true), "second");
}

// findEffect reports through its out-parameter. The upper-case "THREADWELL" still finds
// "Threadwell", while an unknown slug, the lobby's entry and a null pointer all give an empty
// name.
TEST(PlaceName, ComesFromTheCatalogueWithSlugsComparedCaseFolded) {
  const EffectEntry* entry = nullptr;
  ASSERT_TRUE(findEffect("clothesline", entry));
  EXPECT_EQ(placeName(entry), "The Clothesline");
  const EffectDescriptor shouting{.slug = "THREADWELL"};
  const EffectEntry loud{&shouting, nullptr, 1};
  EXPECT_EQ(placeName(&loud), "Threadwell");
  const EffectDescriptor unknown{.slug = "nosuchplace"};
  const EffectEntry stranger{&unknown, nullptr, 1};
  EXPECT_EQ(placeName(&stranger), "");
  EXPECT_EQ(placeName(&lobbyPlace()), "") << "the lobby is in no catalogue";
  EXPECT_EQ(placeName(nullptr), "");
}

// Unlike placeName, matching here is exact: a capital letter, a trailing space, an empty slug, a
// bare prefix of a listed slug ("copper") and an unlisted slug are each refused.
TEST(WidePicture, ExactlyTheEighteenSlugs) {
  for (const char* slug : {"cabin", "plunge", "advent", "kitchen", "baytree", "toyshop", "village", "parasol",
                           "workshop", "dutchlace", "snowglobe", "delftroom", "longwater", "windowseat", "bayarizona",
                           "spanishlace", "nightoffice", "copperkitchen"}) {
    EXPECT_TRUE(hasWidePicture(slug)) << slug;
  }
  for (const char* slug : {"Cabin", "cabin ", "threadwell", "", "copper"}) EXPECT_FALSE(hasWidePicture(slug)) << slug;
}

TEST(StartCard, SaysWhetherAnyPlaceCanBeChosen) {
  struct Case {
    bool anyPlace;
    const char* title;
    const char* body;
  };
  // Both cards leave the action empty; only the title and the body depend on whether any place can
  // be chosen.
  for (const Case& c : {Case{true, "Your places are open", "Choose one from the Places menu."},
                        Case{false, "No place is ready yet", "No place in this copy could be opened."}}) {
    const StartCard card = startCardText(c.anyPlace);
    EXPECT_EQ(card.title, c.title);
    EXPECT_EQ(card.action, "") << c.title;
    EXPECT_EQ(card.body, c.body);
  }
}

// The card is asked for twice to check that the source answers alike each time. The title expects
// the "places are open" card because the built program's registry and catalogue have places in
// common.
TEST(StartCard, TheSourceGivesTheSameCardEachTimeAndReachesTheLobby) {
  setLobbyCardSource(startCard, nullptr);
  StartCard first;
  StartCard second;
  ASSERT_TRUE(lobbyCard(first));
  ASSERT_TRUE(lobbyCard(second));
  EXPECT_EQ(first.title, "Your places are open") << "the program's registry and catalogue share places";
  EXPECT_EQ(first.title, second.title);
  EXPECT_EQ(first.action, second.action);
  EXPECT_EQ(first.body, second.body);
  // The source is cleared so that later tests in the same process see no lobby card source.
  setLobbyCardSource(nullptr, nullptr);
}

}  // namespace
}  // namespace lum::win
