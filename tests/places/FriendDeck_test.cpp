// The friend deck over the nine friends: who comes first, that every cycle deals each friend once and never
// begins with the friend that ended the cycle before, and how a cue and the fade behave.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "places/vol7/FriendDeck.h"

namespace lum {
namespace {

// The friends a deck shows in order over `cues` cues, each fade run to its end.
std::vector<std::int32_t> friendsShown(FriendDeck& deck, int cues) {
  std::vector<std::int32_t> shown{deck.shown};
  for (int i = 0; i < cues; ++i) {
    deck.cue();
    deck.fadeStep(FriendDeck::kFadeSeconds);
    shown.push_back(deck.shown);
  }
  return shown;
}

TEST(FriendDeck, TheFirstFriendIsTheOneAskedForOrOneDrawnFromTheSeed) {
  struct Case {
    std::uint32_t seed;
    std::int32_t first;
    std::int32_t shown;
  };
  const Case cases[] = {
      {0x46454D42u, 0, 0},
      {0x4C424D42u, 2, 2},
      {12345u, 20, 8},  // held to the last friend
  };
  for (const Case& c : cases) {
    FriendDeck deck;
    deck.init(c.seed, c.first);
    EXPECT_EQ(deck.shown, c.shown) << c.seed;
    EXPECT_EQ(deck.next, c.shown) << c.seed;
  }
  // Drawn from the seed: repeatable, and the bag's own generator keeps the seed until it shuffles.
  std::set<std::int32_t> drawn;
  for (std::uint32_t seed = 1; seed < 200; seed += 2) {
    FriendDeck a, b;
    a.init(seed, -1);
    b.init(seed, -1);
    EXPECT_EQ(a.shown, b.shown) << seed;
    drawn.insert(a.shown);
    EXPECT_EQ(friendsShown(a, 30), friendsShown(b, 30)) << seed;
  }
  EXPECT_EQ(drawn.size(), 9u) << "every friend can come first";
}

TEST(FriendDeck, EveryCycleDealsTheNineOnceAndNeverRepeatsAcrossItsEdge) {
  for (std::uint32_t seed : {1u, 0x46454D42u, 0xdeadbeefu}) {
    FriendDeck deck;
    deck.init(seed, -1);
    const std::vector<std::int32_t> shown = friendsShown(deck, 9 * 12 - 1);
    for (std::size_t cycle = 0; cycle < 12; ++cycle) {
      const std::set<std::int32_t> friends(shown.begin() + 9 * cycle, shown.begin() + 9 * (cycle + 1));
      EXPECT_EQ(friends.size(), 9u) << seed << " cycle " << cycle;
      if (cycle > 0) {
        EXPECT_NE(shown[9 * cycle], shown[9 * cycle - 1]) << seed << " cycle " << cycle;
      }
    }
  }
}

TEST(FriendDeck, ACueDuringAFadeIsDroppedAndAFadeLastsTwoAndAHalfSeconds) {
  for (const double dt : {1.0 / 30, 1.0 / 60, 1.0 / 144}) {
    FriendDeck deck;
    deck.init(99, 4);
    deck.cue();
    const std::int32_t next = deck.next;
    ASSERT_NE(next, 4);
    double seconds = 0;
    while (deck.shown != next && seconds < 10) {
      deck.fadeStep(dt);
      seconds += dt;
      deck.cue();
      EXPECT_TRUE(deck.next == next || deck.shown == next) << "a cue during the fade changes nothing";
    }
    EXPECT_NEAR(seconds, FriendDeck::kFadeSeconds, dt + 1e-9) << dt;
  }
}

}  // namespace
}  // namespace lum
