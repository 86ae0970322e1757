// The rows the shell opens from: rows whose code is not in the program are passed over, and the volume runs
// close up around them. And the quiet priority the pipelines made ahead run at.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/ShellPlaces.h"
#include "effect/EffectRegistry.h"
#include "os/ThreadPriority.h"
#include "places/BuiltPlaces.h"
#include "testing/ProgramPlaces.h"

namespace lum::win {
namespace {

std::unique_ptr<EffectModule> makesNothing() { return nullptr; }

TEST(OpenableRows, PassesOverRowsWithoutCodeAndClosesUpTheVolumeRuns) {
  // The flags pair with the slugs by index: a2, b1 and b3 are built and get a maker, the rest a
  // null one.
  const char* slugs[] = {"a1", "a2", "b1", "b2", "b3", "c1"};
  const bool built[] = {false, true, true, false, true, false};
  std::vector<EffectDescriptor> descriptors;
  for (const char* slug : slugs) descriptors.push_back(EffectDescriptor{.slug = slug});
  std::vector<EffectEntry> entries;
  for (std::size_t i = 0; i < descriptors.size(); ++i) {
    entries.push_back(EffectEntry{&descriptors[i], built[i] ? makesNothing : nullptr, 1});
  }
  PlaceRows rows;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    rows.rows.push_back({slugs[i], slugs[i]});
    rows.entries.push_back(&entries[i]);
  }
  // Each volume is a name, its first row and its row count: A covers rows 0 to 1, B rows 2 to 4, C
  // row 5.
  rows.volumes = {{"A", 0, 2}, {"B", 2, 3}, {"C", 5, 1}};

  const PlaceRows openable = openableRows(rows);
  ASSERT_EQ(openable.rows.size(), 3u);
  EXPECT_EQ(openable.rows[0].slug, "a2");
  EXPECT_EQ(openable.rows[1].slug, "b1");
  EXPECT_EQ(openable.rows[2].slug, "b3");
  EXPECT_EQ(openable.entries[2], &entries[4]);
  // Traced: A keeps a2 at row 0 with count 1, B keeps b1 and b3 from row 1 with count 2, and C,
  // holding only the unbuilt c1, is dropped.
  ASSERT_EQ(openable.volumes.size(), 2u) << "a volume with nothing built has no run";
  EXPECT_EQ(openable.volumes[0].name, "A");
  EXPECT_EQ(openable.volumes[0].first, 0u);
  EXPECT_EQ(openable.volumes[0].count, 1u);
  EXPECT_EQ(openable.volumes[1].name, "B");
  EXPECT_EQ(openable.volumes[1].first, 1u);
  EXPECT_EQ(openable.volumes[1].count, 2u);
}

TEST(OpenableRows, TheProgramsRowsAreThePlacesWhoseMakersWereHandedOver) {
  // The makers are handed over first, so the rows read below reflect them.
  ASSERT_TRUE(providePlaceMakers(builtPlaceMakers()));
  std::set<std::string> made;
  for (const PlaceMaker& maker : builtPlaceMakers()) made.insert(maker.slug);
  const PlaceRows all = placeRows();
  std::vector<std::string> madeRows;
  for (const PlaceRow& row : all.rows)
    if (made.contains(row.slug)) madeRows.push_back(row.slug);
  const PlaceRows openable = openableRows(all);
  std::vector<std::string> openableSlugs;
  for (const PlaceRow& row : openable.rows) openableSlugs.push_back(row.slug);
  EXPECT_EQ(openableSlugs, madeRows);
  for (const EffectEntry* entry : openable.entries) EXPECT_TRUE(placeIsBuilt(entry)) << effectSlug(entry);
}

TEST(ThreadPriority, TheLowestPriorityIsTheCallingThreadsAlone) {
  const auto niceness = [] {
    // On Linux, getpriority with PRIO_PROCESS and a thread id reads the niceness of that one
    // thread, not of the whole process.
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
  };
  const int before = niceness();
  int lowered = before;
  bool answered = false;
  // The lowering runs on a thread of its own, so the main thread's niceness can be compared with
  // its value from before once the thread has joined.
  std::thread quiet([&] {
    answered = os::lowestPriorityForThisThread();
    lowered = niceness();
  });
  quiet.join();
  EXPECT_TRUE(answered);
  // 19 is the highest niceness Linux allows, that is, the lowest priority.
  EXPECT_EQ(lowered, 19);
  EXPECT_EQ(niceness(), before) << "the calling thread only";
}

}  // namespace
}  // namespace lum::win
