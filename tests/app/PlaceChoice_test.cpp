// The place choice against a scripted shell: which place is asked for, when the old picture is held, the
// hand-over of a finished opening, the walk and the fallback after a failure, cycling and the hold rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/PlaceChoice.h"
#include "effect/EffectRegistry.h"

namespace lum::win {
namespace {

// Serves as the factory of every built entry: these tests never construct a module, so only
// whether an entry has a factory at all matters, and entry 5 clears it to be passed over.
std::unique_ptr<EffectModule> makesNothing() { return nullptr; }

// A picture that is never drawn: only its identity matters here.
class FakePicture final : public RenderTarget, TextureReadView, TextureTargetView {
 public:
  const TextureDescription& description() const override { return description_; }
  // The picture is its own read and target view through its extra bases, so both views live
  // exactly as long as the picture and need no objects of their own.
  const TextureReadView& readView() const override { return *this; }
  const TextureTargetView& targetView() const override { return *this; }

 private:
  // Left default-constructed: nothing here reads the description, but description() must return a
  // reference to something that outlives the call.
  TextureDescription description_;
};

// Five places in two volumes, a place whose code is not in the program, and the lobby.
struct FakeRegistry {
  // Filled completely before any entry is built, so the descriptor addresses that entries keep are
  // not moved by a later push_back.
  std::vector<EffectDescriptor> descriptors;
  // Tests compare against the addresses at() and lobby() hand out, so this vector is not changed
  // in size after the constructor.
  std::vector<EffectEntry> entries;

  FakeRegistry() {
    // The order fixes the indices used throughout: batcat 0, burble 1, threadwell 2, braid 3,
    // clothesline 4, shellfield 5, lobby 6.
    const char* slugs[] = {"batcat", "burble", "threadwell", "braid", "clothesline", "shellfield", "lobby"};
    for (const char* slug : slugs) descriptors.push_back(EffectDescriptor{.slug = slug});
    // Only the lobby, the last descriptor pushed, is marked as using its own video.
    descriptors.back().usesOwnVideo = 1;
    // One volume per slug, in the same order: rows 0 to 2 and shellfield are in volume 1, braid
    // and clothesline in volume 4, and the lobby in volume 0, which no row has.
    const std::int32_t volumes[] = {1, 1, 1, 4, 4, 1, 0};
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
      // The loop runs after every descriptor is pushed, so &descriptors[i] stays valid for the
      // registry's life.
      entries.push_back(EffectEntry{&descriptors[i], makesNothing, volumes[i]});
    }
    // With no factory, PlaceChoice starts no opening for this entry, as
    // APlaceNotInTheProgramIsPassedOver expects.
    entries[5].factory = nullptr;  // "shellfield" is not built
  }
  const EffectEntry* at(std::size_t i) const { return &entries[i]; }
  // The lobby is the last entry, index 6.
  const EffectEntry* lobby() const { return &entries.back(); }
};

// The 1.5 seconds appears in the logged line "ready in 1.5 seconds" that
// TheFirstPictureShownIsLoggedOnceWithTheWaitSinceTheAsk counts.
OpeningEnd success() {
  OpeningEnd end;
  end.opened = true;
  end.seconds = 1.5;
  return end;
}

// With the defaults (notReady and no flags set), failureKind gives damaged; each flag shifts the
// kind as the FailureKinds cases show.
OpeningEnd failure(OpenStep step = OpenStep::notReady, bool memoryRanOut = false, bool driverRefused = false,
                   bool deviceLost = false) {
  OpeningEnd end;
  // A non-empty reason, so a failure always carries some text.
  end.why = "no";
  end.step = step;
  end.memoryRanOut = memoryRanOut;
  end.driverRefused = driverRefused;
  end.deviceLost = deviceLost;
  return end;
}

class FakeWorld final : public PlaceWorld {
 public:
  // Only the first five entries become rows: shellfield and the lobby are never rows, so neighbour
  // and cycling picks cannot land on them.
  explicit FakeWorld(const FakeRegistry& registry) : registry_(registry) {
    for (std::size_t i = 0; i < 5; ++i) {
      rowsGiven.rows.push_back({registry.descriptors[i].slug, ""});
      rowsGiven.entries.push_back(registry.at(i));
    }
    // Each volume gives a name, a first row and a row count: rows 0 to 2 form the first volume and
    // rows 3 to 4 the second.
    rowsGiven.volumes = {{"Sonorelume", 0, 3}, {"Zidavi", 3, 2}};
  }

  // Returned by value on each call, so a test can replace rowsGiven between calls and PlaceChoice
  // sees the change on its next ask.
  PlaceRows rows() override { return rowsGiven; }
  const EffectEntry* lobby() override { return registry_.lobby(); }
  bool liveWallpaper() override { return wallpaper; }
  std::shared_ptr<RenderTarget> livePicture() override { return livePictureNow; }
  // Counting closes and resetting the shared picture means a held() that still equals the old
  // picture proves PlaceChoice kept its own reference.
  void closeLive() override {
    ++closes;
    livePictureNow.reset();
  }
  // Every order is recorded, so tests read what was asked for, and in what order, from orders.
  void startOpening(const OpeningOrder& order) override {
    // ASSERT_FALSE in a void method fails the test and returns here, so an overlapping opening is
    // neither recorded nor allowed to replace the running one.
    ASSERT_FALSE(running) << "one opening at a time";
    running = true;
    done = false;
    orders.push_back(order);
  }
  // Becomes true only through finish(), so followOpening hands an opening over only after the test
  // lets it end.
  bool openingDone() override { return done; }
  std::int32_t openingPercent() override { return percent; }
  // Takes the next scripted end in order, or success once the script is empty; a successful end
  // leaves the fake waiting until keepOpened or dropOpened settles it.
  OpeningEnd endOpening() override {
    running = false;
    OpeningEnd end = ends.empty() ? success() : ends.front();
    if (!ends.empty()) ends.pop_front();
    if (end.opened) waiting = true;
    return end;
  }
  void keepOpened() override {
    waiting = false;
    ++kept;
    // A fresh object on each keep gives every kept opening its own identity, which the
    // held-picture tests compare by pointer.
    livePictureNow = std::make_shared<FakePicture>();
  }
  void dropOpened() override {
    waiting = false;
    ++dropped;
  }
  // First and second lines are pushed together, so captions[i] and secondLines[i] always belong to
  // the same call, as the first-time caption test relies on.
  void setCaption(const CaptionLines& lines) override {
    captions.push_back(lines.first);
    secondLines.push_back(lines.second);
  }
  void setTitle(const std::string& title) override { titles.push_back(title); }
  // The count shows the warm-up starts once, and warmUpFirst shows which entry it started from.
  void startWarmUp(const EffectEntry* first) override {
    ++warmUps;
    warmUpFirst = first;
  }
  void rememberPlace(std::string_view slug) override { remembered = slug; }
  // Only entries put in keptPlaces count as kept, which decides whether the caption warns of a
  // slow first opening.
  bool placeKept(const EffectEntry* entry) override { return keptPlaces.contains(entry); }

  // Lets the running opening finish (with the next scripted end, or success).
  void finish() { done = true; }

  PlaceRows rowsGiven;
  bool wallpaper = false;
  std::shared_ptr<RenderTarget> livePictureNow;
  bool running = false;
  bool done = false;
  bool waiting = false;
  // -1 is the unknown value that openingPercent also returns, so by default no percentage is added
  // to the caption.
  std::int32_t percent = -1;
  // Consumed front first by endOpening, one end per finished opening; when it runs out, every
  // later opening succeeds.
  std::deque<OpeningEnd> ends;
  std::vector<OpeningOrder> orders;
  std::vector<std::string> captions;
  std::vector<std::string> secondLines;
  std::set<const EffectEntry*> keptPlaces;
  std::vector<std::string> titles;
  std::string remembered;
  int closes = 0;
  int kept = 0;
  int dropped = 0;
  int warmUps = 0;
  const EffectEntry* warmUpFirst = nullptr;

 private:
  // Held by reference, so the registry must outlive the world, as the fixture's member order
  // guarantees.
  const FakeRegistry& registry_;
};

// Members are initialised in declaration order, and each refers to the one before it: registry,
// then world, then choice.
class PlaceChoiceTest : public ::testing::Test {
 protected:
  FakeRegistry registry;
  FakeWorld world{registry};
  // The third argument is the time the choice starts from.
  PlaceChoice choice{world, 1, 0.0};

  // Opens a place and lets it finish opening.
  void openNow(const EffectEntry* entry, double now = 1) {
    // All three steps use the same time, so openedAt and the cycle clock both take that time.
    choice.chooseRow(entry, now);
    world.finish();
    choice.followOpening(now);
  }
  // Reads the newest order, so it needs at least one opening to have been asked for.
  const char* lastSlug() const { return world.orders.back().entry->descriptor->slug; }

  // Settings that cycle every `minutes` within `within`.
  static Settings cycling(std::int32_t minutes, Within within) {
    // Every other setting keeps its default, so favorites start empty.
    Settings settings;
    settings.cycle = true;
    settings.minutes = minutes;
    settings.within = within;
    return settings;
  }
};

// A start after a run that ended inside an opening of the remembered place shows the lobby, and stays there:
// the lobby was chosen for the person, not shown for want of a place.
TEST_F(PlaceChoiceTest, AStartAfterARunEndedInsideAnOpeningShowsTheLobbyInstead) {
  // The second argument names the same place as the remembered one, so the start opens the lobby
  // instead of braid.
  choice.chooseStart("braid", "braid");
  EXPECT_EQ(world.orders.back().entry, registry.lobby());
  world.finish();
  choice.followOpening(1);
  // Four seconds later the lobby check still leaves the lobby alone, because this lobby counts as
  // chosen.
  choice.lobbyCheck(5, "braid");
  EXPECT_EQ(world.orders.size(), 1u) << "the lobby does not go back to the place by itself";
}

TEST_F(PlaceChoiceTest, ANoteOfAnotherPlaceLeavesTheStartAlone) {
  // The note names batcat, not the remembered braid, so braid (row 3) opens as usual.
  choice.chooseStart("braid", "batcat");
  EXPECT_EQ(world.orders.back().entry, registry.at(3));
}

TEST_F(PlaceChoiceTest, TheStartPlaceIsTheRememberedRowElseTheFirstRowElseTheLobby) {
  // The remembered slug wins when it is a row; an unknown or empty slug gives row 0; with no rows
  // at all only the lobby is left.
  EXPECT_EQ(startEntry(world.rowsGiven, "braid", registry.lobby()), registry.at(3));
  EXPECT_EQ(startEntry(world.rowsGiven, "nosuchplace", registry.lobby()), registry.at(0));
  EXPECT_EQ(startEntry(world.rowsGiven, "", registry.lobby()), registry.at(0));
  EXPECT_EQ(startEntry(PlaceRows{}, "braid", registry.lobby()), registry.lobby());
}

TEST_F(PlaceChoiceTest, NextAndPreviousWrapAroundAndCountFromTheLastRowWhenNoRowIsLive) {
  struct Case {
    const EffectEntry* live;
    std::int32_t direction;
    const EffectEntry* asked;
  };
  // The lobby and null are not rows, so counting starts from the last row, 4: +1 wraps to row 0
  // and -1 lands on row 3, braid.
  const Case cases[] = {
      {registry.at(0), +1, registry.at(1)},   {registry.at(4), +1, registry.at(0)},
      {registry.at(0), -1, registry.at(4)},   {registry.at(2), -1, registry.at(1)},
      {registry.lobby(), +1, registry.at(0)}, {registry.lobby(), -1, registry.at(3)},
      {nullptr, +1, registry.at(0)},
  };
  for (const Case& c : cases) EXPECT_EQ(neighbourEntry(world.rowsGiven, c.live, c.direction), c.asked);
  PlaceRows one;
  one.entries = {registry.at(0)};
  // With a single row, every step comes back to the row it counted from, and the answer is null
  // rather than that row.
  EXPECT_EQ(neighbourEntry(one, nullptr, +1), nullptr);
  EXPECT_EQ(neighbourEntry(one, registry.at(0), -1), nullptr);
}

TEST_F(PlaceChoiceTest, OpeningPercentIsUnknownWithoutAListCountAndNeverReachesAHundred) {
  // A first argument of zero or below means the list count is unknown, so the result is -1.
  EXPECT_EQ(openingPercent(0, 5), -1);
  EXPECT_EQ(openingPercent(-3, 5), -1);
  EXPECT_EQ(openingPercent(8, 0), 0);
  // Worked example: 3 of 8 is 37.5, truncated to 37; 8 of 8 and 20 of 8 are both held at 99, so a
  // caption never shows 100 before the opening ends.
  EXPECT_EQ(openingPercent(8, 3), 37);
  EXPECT_EQ(openingPercent(8, 8), 99);
  EXPECT_EQ(openingPercent(8, 20), 99);
}

TEST_F(PlaceChoiceTest, FailureKinds) {
  struct Case {
    OpeningEnd end;
    FailureKind kind;
  };
  // Order of the checks: a failure at the row step is noEffect even when memory also ran out;
  // running out of memory beats a driver refusal; a driver refusal, the graphics step, or a lost
  // device is refused; anything else is damaged.
  const Case cases[] = {
      {failure(OpenStep::row, true), FailureKind::noEffect},
      {failure(OpenStep::notReady, true, true), FailureKind::outOfRoom},
      {failure(OpenStep::notReady, false, true), FailureKind::refused},
      {failure(OpenStep::graphics), FailureKind::refused},
      {failure(OpenStep::notReady, false, false, true), FailureKind::refused},
      {failure(OpenStep::notReady), FailureKind::damaged},
  };
  for (const Case& c : cases) EXPECT_EQ(failureKind(c.end), c.kind);
}

TEST_F(PlaceChoiceTest, AFinishedOpeningBecomesTheLivePlaceAndTheFirstStartsTheWarmUpOnce) {
  choice.chooseStart("braid");
  ASSERT_TRUE(choice.opening());
  EXPECT_EQ(lastSlug(), std::string("braid"));
  // Before any percentage is known, the caption carries no number.
  EXPECT_EQ(world.captions.back(), "Getting Braid ready\u2026");
  world.percent = 40;
  // Both calls see 40, but only the first changes the caption, so two captions were set in all.
  choice.followOpening(2);
  choice.followOpening(2.1);
  EXPECT_EQ(world.captions.back(), "Getting Braid ready\u2026 40%");
  EXPECT_EQ(world.captions.size(), 2u) << "the caption changes only with the percentage";
  world.finish();
  // The hand-over keeps the picture, remembers the slug, clears the caption and starts generation
  // 1, with openedAt taken from this hand-over time, 3, not from the ask at 1.
  choice.followOpening(3);
  EXPECT_FALSE(choice.opening());
  EXPECT_EQ(choice.live(), registry.at(3));
  EXPECT_EQ(world.kept, 1);
  EXPECT_EQ(world.remembered, "braid");
  EXPECT_EQ(world.titles.back(), "Sonorelume");
  EXPECT_EQ(world.captions.back(), "") << "the caption is cleared";
  EXPECT_EQ(choice.openGeneration(), 1u);
  EXPECT_EQ(choice.openedAt(), 3);
  // A second opening moves the generation to 2 but does not start the warm-up again.
  openNow(registry.at(1));
  EXPECT_EQ(world.warmUps, 1);
  EXPECT_EQ(choice.openGeneration(), 2u);
}

TEST_F(PlaceChoiceTest, TheFirstOpeningStartsTheWarmUpEvenWhenItFails) {
  // The second failure is scripted for the lobby fallback, which never gets to end in this test;
  // the warm-up still starts from braid's failed end.
  world.ends = {failure(), failure()};
  choice.chooseStart("braid");
  world.finish();
  choice.followOpening(1);
  EXPECT_EQ(world.warmUps, 1);
  EXPECT_EQ(world.warmUpFirst, registry.at(3));
}

TEST_F(PlaceChoiceTest, ARequestDuringAnOpeningWaitsAndTheNewestWins) {
  openNow(registry.at(0));
  // Nothing is opening after openNow, so burble starts at once; threadwell and braid then wait,
  // and each replaces the one before.
  choice.chooseRow(registry.at(1), 2);
  choice.chooseRow(registry.at(2), 2);
  choice.chooseRow(registry.at(3), 2);
  EXPECT_EQ(world.orders.size(), 2u) << "the running opening is not stopped";
  EXPECT_EQ(choice.pending().entry, registry.at(3));
  world.finish();
  // Burble's opening ends after a newer request, so it is dropped, the old live place is gone, and
  // braid's opening starts.
  choice.followOpening(3);
  EXPECT_EQ(world.dropped, 1) << "the place just opened is dropped unseen";
  EXPECT_EQ(choice.live(), nullptr);
  EXPECT_EQ(lastSlug(), std::string("braid"));
  world.finish();
  choice.followOpening(4);
  EXPECT_EQ(choice.live(), registry.at(3));
}

TEST_F(PlaceChoiceTest, AskingForThePlaceThatIsOpeningUsesIt) {
  choice.chooseRow(registry.at(2), 1);
  // The press counts from the place being opened, row 2, so it asks for row 3.
  choice.chooseNext(+1, 1.5);  // a press while it opens asks for the row after it
  EXPECT_EQ(choice.pending().entry, registry.at(3));
  // Asking again for the place already opening clears the pending request instead of queueing a
  // second opening.
  choice.chooseRow(registry.at(2), 2);
  world.finish();
  choice.followOpening(3);
  EXPECT_EQ(world.dropped, 0);
  EXPECT_EQ(world.orders.size(), 1u);
  EXPECT_EQ(choice.live(), registry.at(2));
  EXPECT_EQ(choice.pending().entry, nullptr);
}

// A press while a place opens: the running opening goes on, but the curtain names the place asked for at once,
// not the one passed over, and names it until its own opening shows its progress. Back to the place opening,
// the curtain shows that one's progress again.
TEST_F(PlaceChoiceTest, TheCurtainNamesThePlaceAskedForFromThePressOn) {
  choice.chooseRow(registry.at(2), 1);
  world.percent = 30;
  // Only the running opening's own progress is shown, with the 30% read at this call.
  choice.followOpening(1.2);
  EXPECT_EQ(world.captions.back(), "Getting Threadwell ready\u2026 30%");
  choice.chooseNext(+1, 1.5);
  // The press sets the caption for braid straight away, without a percentage.
  EXPECT_EQ(world.captions.back(), "Getting Braid ready\u2026") << "named from the press on";
  world.percent = 60;
  choice.followOpening(2);
  EXPECT_EQ(world.captions.back(), "Getting Braid ready\u2026") << "the passed-over opening's progress is not shown";
  // Going back to threadwell, which is still opening, brings its progress back at the next follow.
  choice.chooseNext(-1, 2.2);
  choice.followOpening(2.3);
  EXPECT_EQ(world.captions.back(), "Getting Threadwell ready\u2026 60%");
  choice.chooseNext(+1, 2.5);
  world.finish();
  // Threadwell's end is dropped and braid's own opening starts; from then on the 60% belongs to
  // braid.
  choice.followOpening(3);
  EXPECT_EQ(lastSlug(), std::string("braid"));
  choice.followOpening(3.1);
  EXPECT_EQ(world.captions.back(), "Getting Braid ready\u2026 60%") << "its own opening shows its progress";
}

// While cycling keeps the old picture up there is no curtain; a place the person then chooses gets its curtain
// from the press on in a normal window, and none behind the desktop's icons.
TEST_F(PlaceChoiceTest, APlaceChosenDuringAHeldOpeningGetsItsCurtainOnlyWhereItWouldHaveOne) {
  for (const bool wallpaper : {false, true}) {
    SCOPED_TRACE(wallpaper ? "live wallpaper" : "window");
    FakeWorld here(registry);
    PlaceChoice mine(here, 1, 0);
    // Each pass builds its own world and choice, so captions counted in one pass do not mix with
    // the other.
    mine.chooseRow(registry.at(0), 0);
    here.finish();
    mine.followOpening(1);
    here.wallpaper = wallpaper;
    // A cycled choice holds the old picture and sets no caption.
    mine.choose(registry.at(1), 0, OpenCause::cycled);
    const std::size_t captions = here.captions.size();
    mine.chooseRow(registry.at(3), 2);
    // The person's choice adds one caption in a window and none as a live wallpaper.
    ASSERT_EQ(here.captions.size(), captions + (wallpaper ? 0u : 1u));
    if (!wallpaper) {
      EXPECT_EQ(here.captions.back(), "Getting Braid ready\u2026");
    }
    // Asking again for the held opening's place puts an empty caption up in both cases.
    mine.chooseRow(registry.at(1), 2.5);
    EXPECT_TRUE(here.captions.back().empty()) << "back to the held opening: no curtain";
  }
}

// Twelve built places in one volume, for walks longer than the five rows above.
struct ManyPlaces {
  // Sized up front, so the addresses taken by entries never move.
  std::vector<EffectDescriptor> descriptors = std::vector<EffectDescriptor>(12);
  std::vector<EffectEntry> entries;
  PlaceRows rows;

  // Everything points into this object's own vectors and deque, so it is used where it is built: a
  // copy would still point into the original.
  ManyPlaces() {
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
      slugs.push_back("place" + std::to_string(i));
      // Points into the strings in slugs; a deque keeps its elements in place when more are pushed
      // at the back, so each c_str stays valid.
      descriptors[i].slug = slugs.back().c_str();
    }
    // Built only after every descriptor is named, and rows take entry addresses only once all
    // twelve entries are pushed.
    for (const EffectDescriptor& descriptor : descriptors) entries.push_back({&descriptor, makesNothing, 1});
    for (const EffectEntry& entry : entries) {
      rows.rows.push_back({entry.descriptor->slug, ""});
      rows.entries.push_back(&entry);
    }
    // One volume of all twelve rows.
    rows.volumes = {{"Sonorelume", 0, descriptors.size()}};
  }

 private:
  // Declared after rows, but default-initialised before the constructor body runs, so it is ready
  // when the body pushes into it.
  std::deque<std::string> slugs;
};

// Ten presses of next place while places open slowly: each moves on from the place being opened (or the one
// already asked for), never back to the first row, and none is lost, whether each opening ends between two
// presses or all ten come during one opening.
TEST_F(PlaceChoiceTest, NextPressesDuringSlowOpeningsEachMoveOnePlaceFurther) {
  struct Case {
    bool openingEndsBetweenPresses;
    std::vector<std::size_t> opened;  // the rows whose openings were started, in order
  };
  // When every opening ends between presses, each press starts the next row: 0 through 10. When
  // all presses come during one opening, press 1 starts row 1, presses 2 to 10 only move the
  // pending row on to 10, and row 1's end is dropped for it.
  const Case cases[] = {
      {true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {false, {0, 1, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.openingEndsBetweenPresses ? "an opening ends between presses" : "presses during one opening");
    ManyPlaces many;
    // The world keeps the fixture's registry only for lobby(); its rows are replaced with the
    // twelve places.
    FakeWorld slow{registry};
    slow.rowsGiven = many.rows;
    PlaceChoice walk{slow, 1, 0.0};
    walk.chooseRow(many.rows.entries[0], 0);
    slow.finish();
    walk.followOpening(0.5);
    for (int press = 1; press <= 10; ++press) {
      walk.chooseNext(+1, press);
      walk.followOpening(press + 0.5);  // hands over an opening that ended before this press
      if (c.openingEndsBetweenPresses) slow.finish();
    }
    // Capped at 100 rounds, so an opening that never stops fails the assertion below instead of
    // looping forever.
    for (int finished = 0; walk.opening() && finished < 100; ++finished) {
      slow.finish();
      walk.followOpening(20);
    }
    ASSERT_FALSE(walk.opening()) << "an opening still runs after 100 were finished";
    std::vector<std::size_t> opened;
    for (const OpeningOrder& order : slow.orders) {
      // The entry's index is its offset within many.entries.
      opened.push_back(static_cast<std::size_t>(order.entry - many.entries.data()));
    }
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(walk.live(), many.rows.entries[10]);
  }
}

TEST_F(PlaceChoiceTest, ChoosingTheLivePlaceOpensItAgainFromScratch) {
  openNow(registry.at(1));
  // The live place is closed and a second order for it starts, rather than nothing happening.
  choice.chooseRow(registry.at(1), 2);
  EXPECT_EQ(world.orders.size(), 2u);
  EXPECT_EQ(choice.live(), nullptr) << "the live place was closed";
}

TEST_F(PlaceChoiceTest, APlaceNotInTheProgramIsPassedOver) {
  // Shellfield has no factory, so it starts no opening; a null entry is ignored the same way.
  choice.chooseRow(registry.at(5), 1);
  EXPECT_FALSE(choice.opening());
  EXPECT_TRUE(world.orders.empty());
  choice.choose(nullptr, 0, OpenCause::chosen);
  EXPECT_TRUE(world.orders.empty());
}

TEST_F(PlaceChoiceTest, WhenTheOldPictureIsHeld) {
  struct Case {
    bool wallpaper;
    OpenCause cause;
    bool held;
  };
  // Only a person's choice in a window shows the change with a curtain; a cycle, a restore or an
  // opening again holds the old picture, and as a live wallpaper even a choice holds it.
  const Case cases[] = {
      {false, OpenCause::chosen, false}, {false, OpenCause::cycled, true},  {false, OpenCause::restored, true},
      {false, OpenCause::again, true},   {true, OpenCause::chosen, true},
  };
  for (const Case& c : cases) {
    FakeWorld here(registry);
    PlaceChoice mine(here, 1, 0);
    mine.chooseRow(registry.at(0), 0);
    here.finish();
    mine.followOpening(1);
    here.wallpaper = c.wallpaper;
    const std::shared_ptr<RenderTarget> last = here.livePictureNow;
    const std::size_t captions = here.captions.size();
    mine.choose(registry.at(1), 0, c.cause);
    // Held means PlaceChoice still has the very picture that was live before the choice.
    EXPECT_EQ(mine.held() == last, c.held) << static_cast<int>(c.cause) << " wallpaper " << c.wallpaper;
    EXPECT_EQ(here.orders.back().hold, c.held);
    EXPECT_EQ(here.captions.size(), captions + (c.held ? 0u : 1u)) << "a held picture keeps the caption";
    here.percent = 50;
    mine.followOpening(2);
    // With the picture held, even a percentage change adds no caption.
    EXPECT_EQ(here.captions.size(), captions + (c.held ? 0u : 2u)) << "no progress while the picture is held";
  }
}

// The caption warns of the first time's long wait only for a place with nothing kept, at the opening's start
// and in its progress alike.
TEST_F(PlaceChoiceTest, OnlyAPlaceWithNothingKeptIsSaidToBeSlowTheFirstTime) {
  // Only burble has something kept, so only batcat is warned about as slow the first time.
  world.keptPlaces = {registry.at(1)};
  for (const EffectEntry* entry : {registry.at(0), registry.at(1)}) {
    SCOPED_TRACE(entry->descriptor->slug);
    const bool firstTime = !world.keptPlaces.contains(entry);
    const std::size_t before = world.secondLines.size();
    choice.chooseRow(entry, 1);
    world.percent = 30;
    choice.followOpening(2);
    ASSERT_EQ(world.secondLines.size(), before + 2) << "the opening's caption, then its progress";
    for (std::size_t at = before; at < world.secondLines.size(); ++at) {
      // Both captions of an opening, its start and its progress, agree on whether the second line
      // is empty.
      EXPECT_EQ(world.secondLines[at].empty(), !firstTime) << world.captions[at];
    }
    world.finish();
    choice.followOpening(3);
    // Put back to unknown so the next place's start caption is not given a percentage.
    world.percent = -1;
  }
}

// Counts every occurrence, overlapping ones included, since each search resumes one character
// after the last match.
std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The wait a person sees runs from the ask to the place's first picture on the screen, longer than the opening
// alone: it is logged once, at that picture, and not for an opening nobody asked for.
TEST_F(PlaceChoiceTest, TheFirstPictureShownIsLoggedOnceWithTheWaitSinceTheAsk) {
  openNow(registry.at(0), 1);
  // The first place's picture is shown before capture starts, so its line is not counted.
  choice.pictureShown(1.5);
  ::testing::internal::CaptureStdout();
  choice.chooseRow(registry.at(1), 10);
  // Nothing is live while burble opens, so this picture is not logged.
  choice.pictureShown(11);  // nothing live while it opens
  world.finish();
  choice.followOpening(12);
  // Worked example: asked for at 10 and shown at 13.5, so the wait logged is 3.5 seconds; the
  // picture at 14 logs nothing more.
  choice.pictureShown(13.5);
  choice.pictureShown(14);
  // The reopen logs its ready line again, making two, but its first picture at 16 is not logged,
  // since nobody asked for it.
  choice.reopen();
  world.finish();
  choice.followOpening(15);
  choice.pictureShown(16);
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(countOf(said, "place: burble ready in 1.5 seconds\n"), 2u) << said;
  EXPECT_EQ(countOf(said, "first picture"), 1u) << said;
  EXPECT_EQ(countOf(said, "place: burble first picture shown 3.5 seconds after it was asked for\n"), 1u) << said;
}

TEST_F(PlaceChoiceTest, TheHeldPictureStaysWhileTheNewPlaceBakesWithNothingToShowAtMostThirtySeconds) {
  struct Case {
    double now;
    std::uint8_t bake;
    bool kept;
  };
  // The takeover is at 10, so with bake 1 the picture stays until just before 40 (10 plus 30
  // seconds); bake 0 or 2 releases it at once.
  const Case cases[] = {{10, 1, true}, {39.9, 1, true}, {40, 1, false}, {10, 0, false}, {10, 2, false}};
  for (const Case& c : cases) {
    FakeWorld here(registry);
    PlaceChoice mine(here, 1, 0);
    mine.chooseRow(registry.at(0), 0);
    here.finish();
    mine.followOpening(1);
    mine.choose(registry.at(1), 0, OpenCause::cycled);
    here.finish();
    mine.followOpening(10);  // the takeover
    ASSERT_NE(mine.held(), nullptr);
    EXPECT_EQ(mine.keepHeld(c.now, c.bake), c.kept) << c.now << " " << int(c.bake);
    EXPECT_EQ(mine.held() != nullptr, c.kept) << "a released picture is gone for good";
    if (!c.kept) {
      // Once released, a later call cannot bring it back even with bake 1.
      EXPECT_FALSE(mine.keepHeld(c.now, 1));
    }
  }
}

TEST_F(PlaceChoiceTest, AFailedNextPlaceWalksOnAtMostThreeRowsThenFallsBackToTheLastGoodPlace) {
  openNow(registry.at(1));
  world.ends = {failure(), failure(), failure(), failure(), failure()};
  // Only the first failure, threadwell's, runs out of memory, and its words become the notice.
  world.ends[0].memoryRanOut = true;
  choice.chooseNext(+1, 2);
  std::vector<std::string> opened = {lastSlug()};
  for (int i = 0; i < 4; ++i) {
    world.finish();
    choice.followOpening(3 + i);
    opened.push_back(lastSlug());
  }
  // The walk goes on from threadwell to braid, clothesline and, wrapping, batcat: three rows more,
  // then back to burble, the last good place.
  EXPECT_EQ(opened, (std::vector<std::string>{"threadwell", "braid", "clothesline", "batcat", "burble"}));
  // Orders 0 and 1 are burble's first opening and threadwell; the retry count grows with each row
  // walked on, and the fallback starts again at 0.
  EXPECT_EQ(world.orders[2].retries, 1u);
  EXPECT_EQ(world.orders[4].retries, 3u);
  EXPECT_EQ(world.orders[5].retries, 0u);
  EXPECT_TRUE(world.orders[5].fallback);
  const std::string first =
      "Threadwell could not be opened: the graphics card ran out of room.  Close other programs that use it, or "
      "make the window smaller, then choose Threadwell again.";
  EXPECT_EQ(choice.notice(), first) << "the first failure's words stay up";
  // The fallback fails too: the lobby.
  world.finish();
  // The fifth scripted failure is the fallback's, so the lobby opens next and the first notice is
  // kept.
  choice.followOpening(8);
  EXPECT_EQ(world.orders.back().entry, registry.lobby());
  EXPECT_EQ(choice.notice(), first);
  // The lobby opens; the notice stays until a place opens by a direct request.
  world.finish();
  choice.followOpening(9);
  EXPECT_EQ(choice.live(), registry.lobby());
  EXPECT_EQ(choice.notice(), first);
  // The lobby is live, yet burble stays remembered.
  EXPECT_EQ(world.remembered, "burble") << "the lobby is never remembered";
  // A direct request that opens clears the notice.
  openNow(registry.at(2), 10);
  EXPECT_EQ(choice.notice(), "");
}

TEST_F(PlaceChoiceTest, APreviousPlaceWalkGoesBackwards) {
  openNow(registry.at(1));
  world.ends = {failure()};
  // Counting back from burble gives batcat; its failure walks on backwards, wrapping to
  // clothesline.
  choice.chooseNext(-1, 2);
  EXPECT_EQ(lastSlug(), std::string("batcat"));
  world.finish();
  choice.followOpening(3);
  EXPECT_EQ(lastSlug(), std::string("clothesline"));
  EXPECT_EQ(world.orders.back().direction, -1);
}

TEST_F(PlaceChoiceTest, AFailedChoiceFallsBackToTheLastGoodPlaceElseTheLobby) {
  world.ends = {failure()};
  choice.chooseRow(registry.at(2), 1);
  world.finish();
  choice.followOpening(2);
  // No opening has succeeded yet, so there is no good place to fall back to and the lobby opens,
  // without a held picture.
  EXPECT_EQ(world.orders.back().entry, registry.lobby()) << "no place was good yet";
  EXPECT_TRUE(world.orders.back().fallback);
  EXPECT_FALSE(world.orders.back().hold);
  world.finish();
  choice.followOpening(3);
  world.ends = {failure()};
  // The lobby's success made it the last good place, so braid's failure falls back to it.
  openNow(registry.at(3), 4);  // braid fails: the lobby was the last good place
  EXPECT_EQ(world.orders.back().entry, registry.lobby());
}

TEST_F(PlaceChoiceTest, TheLobbyFailingAsAFallbackLeavesNothingLiveAndNoCaption) {
  world.ends = {failure(), failure()};
  choice.chooseRow(registry.at(2), 1);
  world.finish();
  choice.followOpening(2);
  world.finish();
  choice.followOpening(3);
  EXPECT_FALSE(choice.opening());
  EXPECT_EQ(choice.live(), nullptr);
  // Once the fallback lobby fails too, nothing more is tried: the curtain is cleared and only two
  // orders were made.
  EXPECT_EQ(world.captions.back(), "");
  EXPECT_EQ(world.orders.size(), 2u);
}

TEST_F(PlaceChoiceTest, TheLastGoodPlaceFailingFallsToTheLobby) {
  openNow(registry.at(0));
  world.ends = {failure()};
  // The failing place is the last good place itself, so the fallback skips it and goes to the
  // lobby.
  choice.chooseRow(registry.at(0), 2);
  world.finish();
  choice.followOpening(3);
  EXPECT_EQ(world.orders.back().entry, registry.lobby());
}

TEST_F(PlaceChoiceTest, AFailureTellsThePersonAndDropsTheHeldPicture) {
  openNow(registry.at(0));
  world.ends = {failure(OpenStep::row)};
  // A cycled choice holds batcat's picture; the row-step failure that follows releases it and
  // gives the noEffect notice.
  choice.choose(registry.at(4), 0, OpenCause::cycled);
  ASSERT_NE(choice.held(), nullptr);
  world.finish();
  choice.followOpening(2);
  EXPECT_EQ(choice.held(), nullptr);
  EXPECT_EQ(choice.notice(),
            "The Clothesline could not be opened.  Please tell us at https://sonorelume.app/report; meanwhile, "
            "choose another place.");
}

TEST_F(PlaceChoiceTest, TheLobbyShowingOnItsOwnGoesBackToTheStartPlace) {
  // Opened through chooseRow, not chooseLobby, so this lobby is not counted as chosen and the
  // check takes the person back to braid.
  openNow(registry.lobby(), 1);
  choice.lobbyCheck(5, "braid");
  ASSERT_TRUE(choice.opening());
  EXPECT_EQ(lastSlug(), std::string("braid"));
  // The restore holds the lobby's picture.
  EXPECT_TRUE(world.orders.back().hold) << "a restore keeps the lobby's picture up";
  world.finish();
  choice.followOpening(6);
  // The lobby the person chose stays.
  choice.chooseLobby(7);
  world.finish();
  choice.followOpening(8);
  choice.lobbyCheck(10, "braid");
  EXPECT_FALSE(choice.opening());
}

TEST_F(PlaceChoiceTest, TheLobbyCheckRunsAtMostOnceASecondAndNotOverANotice) {
  openNow(registry.lobby(), 1);
  const PlaceRows rows = world.rowsGiven;
  world.rowsGiven = {};
  // The check at 1.5 finds no rows, yet it still counts as a check, so 2.4 is too soon and 2.5 is
  // the first time a second has passed.
  choice.lobbyCheck(1.5, "braid");
  EXPECT_FALSE(choice.opening()) << "no rows";
  world.rowsGiven = rows;
  choice.lobbyCheck(2.4, "braid");
  EXPECT_FALSE(choice.opening()) << "within a second of the last check";
  choice.lobbyCheck(2.5, "braid");
  EXPECT_TRUE(choice.opening());
  FakeWorld here(registry);
  PlaceChoice mine(here, 1, 0);
  here.ends = {failure()};
  mine.chooseRow(registry.at(2), 1);
  here.finish();
  mine.followOpening(1);
  here.finish();
  // Threadwell fails and the lobby comes up as a fallback with a notice, which the check does not
  // override.
  mine.followOpening(2);  // the lobby, as a fallback
  mine.lobbyCheck(3, "braid");
  EXPECT_FALSE(mine.opening()) << "the failure's notice keeps the lobby up";
}

TEST_F(PlaceChoiceTest, CyclingPicksWithinTheLivePlacesVolumeOnceThePeriodHasPassed) {
  openNow(registry.at(0), 0);
  const Settings settings = cycling(1, Within::volume);
  // 59 seconds is short of the one-minute period.
  choice.cycleCheck(59, settings);
  EXPECT_EQ(world.orders.size(), 1u);
  std::vector<const EffectEntry*> picked;
  double now = 0;
  for (int i = 0; i < 4; ++i) {
    now += 60;
    choice.cycleCheck(now, settings);
    ASSERT_TRUE(choice.opening());
    // Every pick stays in volume 1 with burble's picture held; only rows count, so shellfield is
    // never picked.
    EXPECT_EQ(world.orders.back().entry->volume, 1);
    EXPECT_TRUE(world.orders.back().hold);
    picked.push_back(world.orders.back().entry);
    world.finish();
    choice.followOpening(now);
  }
  // A pick is never the live place, so successive picks differ.
  EXPECT_NE(picked[0], registry.at(0));
  EXPECT_NE(picked[0], picked[1]);
}

TEST_F(PlaceChoiceTest, CyclingWithinTheVolumeFromTheLobbyTakesEveryRow) {
  openNow(registry.lobby(), 0);
  const Settings settings = cycling(1, Within::volume);
  std::set<const EffectEntry*> picked;
  for (int i = 1; i <= 40 && picked.size() < 5; ++i) {
    // Choosing the lobby again each round restarts the clock at i*100, so the check 60 seconds
    // later is due.
    choice.chooseLobby(i * 100.0);
    world.finish();
    choice.followOpening(i * 100.0);
    // The lobby's volume 0 has no rows, so the pick may come from any of the five rows; up to 40
    // rounds give the random picks time to cover them all.
    choice.cycleCheck(i * 100.0 + 60, settings);
    ASSERT_TRUE(choice.opening());
    picked.insert(world.orders.back().entry);
    world.finish();
    choice.followOpening(i * 100.0 + 60);
  }
  EXPECT_EQ(picked.size(), 5u);
}

TEST_F(PlaceChoiceTest, CyclingWithinFavouritesWithNoneRestartsTheClockWithoutAPick) {
  openNow(registry.at(0), 0);
  Settings settings = cycling(2, Within::favorites);
  // With no favourites nothing is picked, but the clock restarts at 120, so the next pick is due
  // at 240, not at 239.
  choice.cycleCheck(120, settings);
  EXPECT_FALSE(choice.opening());
  settings.favorites = {"braid"};
  choice.cycleCheck(239, settings);
  EXPECT_FALSE(choice.opening()) << "the next check comes a full period later";
  choice.cycleCheck(240, settings);
  ASSERT_TRUE(choice.opening());
  EXPECT_EQ(lastSlug(), std::string("braid"));
}

TEST_F(PlaceChoiceTest, CyclingOffOrAMenuChoiceDelaysIt) {
  openNow(registry.at(0), 0);
  Settings settings;
  settings.minutes = 1;
  // Cycling is off by default, so no time is enough.
  choice.cycleCheck(600, settings);
  EXPECT_FALSE(choice.opening()) << "cycling is off";
  settings.cycle = true;
  // Cycling is now on, and the choice at 590 restarts the clock: 620 is 30 seconds in, 650 is the
  // full 60.
  openNow(registry.at(1), 590);  // a menu choice restarts the clock
  choice.cycleCheck(620, settings);
  EXPECT_FALSE(choice.opening());
  choice.cycleCheck(650, settings);
  EXPECT_TRUE(choice.opening());
}

TEST_F(PlaceChoiceTest, PausedTimeDoesNotCountTowardsCycling) {
  openNow(registry.at(0), 0);
  const Settings settings = cycling(1, Within::all);
  // The 45 paused seconds are skipped: by 104 only 59 have counted, and at 105 the minute is up.
  choice.delayCycleClock(45);  // a pause of 45 seconds ended
  choice.cycleCheck(104, settings);
  EXPECT_FALSE(choice.opening()) << "only 59 unpaused seconds have passed";
  choice.cycleCheck(105, settings);
  EXPECT_TRUE(choice.opening());
}

TEST_F(PlaceChoiceTest, TheThirtiethWiderAskInARowReopensThePlaceOnce) {
  openNow(registry.at(0));
  for (int i = 0; i < 29; ++i) EXPECT_FALSE(choice.widerCheck(true, 3840, 1080));
  // A false answer sets the streak back to zero, so 29 more trues still fall short.
  EXPECT_FALSE(choice.widerCheck(false, 3840, 1080)) << "a no resets the streak";
  for (int i = 0; i < 29; ++i) EXPECT_FALSE(choice.widerCheck(true, 3840, 1080));
  EXPECT_EQ(world.orders.size(), 1u);
  // The thirtieth true in a row reopens burble with its picture held; while that opening runs,
  // further trues do nothing.
  EXPECT_TRUE(choice.widerCheck(true, 3840, 1080));
  ASSERT_EQ(world.orders.size(), 2u);
  EXPECT_EQ(world.orders.back().entry, registry.at(0));
  EXPECT_TRUE(world.orders.back().hold) << "an opening again keeps the picture up";
  EXPECT_FALSE(choice.widerCheck(true, 3840, 1080)) << "not while it opens";
}

}  // namespace
}  // namespace lum::win
