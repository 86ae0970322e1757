// The shell's side of the chosen pictures and videos: their list files read at start and written through the
// background writer, and what the File menu shows of them for the places of this program's catalogue.
#include "app/ChosenFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "app/Commands.h"
#include "app/MediaMenu.h"
#include "app/WriteBehind.h"
#include "effect/EffectRegistry.h"
#include "testing/TempFolder.h"
#include "win/KeptChoices.h"

namespace lum::win {
namespace {

using testing::TempFolder;

TEST(ChosenFiles, TheLatestListReachesItsFileAndAnEmptyPathKeepsNothing) {
  TempFolder home;
  const std::string path = home.file("pictures.txt");
  WriteBehind writer;
  // Each call to the saver passes the list's whole text; what the file holds is checked only after
  // the writer has been drained.
  const auto save = listSaver(writer, path, "pictures");
  // The writer is held busy, so that both texts wait together: only the second is written.
  std::promise<void> release;
  // A std::future can only be moved, so it is shared to let the job's lambda hold a copy; the job
  // then waits until set_value below.
  std::shared_future<void> released = release.get_future().share();
  writer.put("a busy job", [released] { released.wait(); });
  save(std::string(kPicturesHeader) + "use=/first\n");
  save(std::string(kPicturesHeader) + "use=/second\n");
  // Released only once both saves are queued; releasing earlier would let the first text be
  // written before the second is asked for.
  release.set_value();
  writer.drain();
  EXPECT_EQ(testing::readFile(path), std::string(kPicturesHeader) + "use=/second\n");
  // The write is expected to leave no side file, named as the list with ".new" added, beside the
  // list.
  EXPECT_FALSE(testing::exists(path + ".new"));

  // A saver made with an empty path can still be called; its text must reach no file, and reading
  // the empty path gives no list.
  const auto nowhere = listSaver(writer, "", "videos");
  nowhere("use=/dropped\n");
  writer.drain();
  EXPECT_EQ(readKeptList(""), std::nullopt);
}

TEST(ChosenFiles, AListFileIsReadUpToOneBytePastTheLargestList) {
  TempFolder home;
  // A missing file and a folder both give no list at all, not an empty one.
  EXPECT_EQ(readKeptList(home.file("missing.txt")), std::nullopt);
  EXPECT_EQ(readKeptList(home.path()), std::nullopt) << "a folder in the file's place is no text";
  testing::writeFile(home.file("small.txt"), "use=/a\n");
  EXPECT_EQ(readKeptList(home.file("small.txt")), "use=/a\n");
  // Worked through: were kLargestChoiceFile 1000, the file holds 1010 '#' bytes and the read stops
  // at 1001, one byte past the limit, never the whole file.
  testing::writeFile(home.file("large.txt"), std::string(kLargestChoiceFile + 10, '#'));
  const auto large = readKeptList(home.file("large.txt"));
  ASSERT_TRUE(large.has_value());
  EXPECT_EQ(large->size(), kLargestChoiceFile + 1);
  std::size_t passedOver = 0;
  // The one extra byte is what readChoiceList counts as passed over, so text cut at the limit
  // still shows that the file went beyond it.
  readChoiceList(*large, &passedOver);
  EXPECT_EQ(passedOver, 1u) << "so that the reader refuses it as too large";
}

// Returns the first entry with the id, or null when the model has none, so a test can tell an
// absent entry from a greyed one.
const MenuEntry* entryWithId(const MenuRows& model, std::uint32_t id) {
  const auto found = std::find_if(model.begin(), model.end(), [id](const MenuEntry& e) { return e.id == id; });
  return found == model.end() ? nullptr : &*found;
}

// rows.rows and rows.entries run side by side, so a slug's entry sits at the index where its row
// was found; null when no row has the slug.
const EffectEntry* entryOf(const PlaceRows& rows, const std::string& slug) {
  for (std::size_t i = 0; i < rows.rows.size(); ++i) {
    if (rows.rows[i].slug == slug) return rows.entries[i];
  }
  return nullptr;
}

TEST(MediaMenu, TheOpenPlaceDecidesAndThePlacesThatShowAreNamed) {
  const PlaceRows rows = placeRows();
  const EffectEntry* threadwell = entryOf(rows, "threadwell");
  const EffectEntry* rattles = entryOf(rows, "rattles");
  ASSERT_NE(threadwell, nullptr);
  ASSERT_NE(rattles, nullptr);
  // Threadwell shows no pictures, and the Rattles shows pictures but not videos, so the two stand
  // for the two cases.
  EXPECT_FALSE(showsMedia(threadwell, MediaKind::pictures));
  EXPECT_TRUE(showsMedia(rattles, MediaKind::pictures));
  EXPECT_FALSE(showsMedia(rattles, MediaKind::videos));
  EXPECT_FALSE(showsMedia(nullptr, MediaKind::pictures)) << "the lobby or nothing open";

  // placesShowing gives the places' display names, such as "The Rattles", not their slugs.
  const std::vector<std::string> pictures = placesShowing(rows, MediaKind::pictures);
  const std::vector<std::string> videos = placesShowing(rows, MediaKind::videos);
  EXPECT_NE(std::find(pictures.begin(), pictures.end(), "The Rattles"), pictures.end());
  EXPECT_FALSE(videos.empty());
  // Every place that shows videos must also be among those that show pictures.
  for (const std::string& name : videos) {
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), name), pictures.end()) << name << " shows videos only";
  }

  // Threadwell open, pictures chosen, videos set aside: the entries are greyed and say where they are shown.
  MenuState state;
  state.rows = rows;
  state.pictures = mediaMenuOf({true, false, true, false, false, pictures});
  state.videos = mediaMenuOf({true, false, false, true, false, videos});
  MenuRows model = menuModel(state);
  const MenuEntry* use = entryWithId(model, command::usePictures);
  ASSERT_NE(use, nullptr);
  EXPECT_EQ(use->text, "Use My Pictures\u2026  (in a place that shows pictures)");
  EXPECT_FALSE(use->enabled);
  EXPECT_NE(entryWithId(model, command::stopPictures), nullptr);
  EXPECT_EQ(entryWithId(model, command::resumePictures), nullptr);
  EXPECT_NE(entryWithId(model, command::resumeVideos), nullptr);

  // The Rattles open: the pictures' entries can be chosen, until a videos job runs.
  state.pictures = mediaMenuOf({true, true, true, false, false, pictures});
  model = menuModel(state);
  use = entryWithId(model, command::usePictures);
  ASSERT_NE(use, nullptr);
  EXPECT_EQ(use->text, "Use My Pictures\u2026");
  EXPECT_TRUE(use->enabled);
  EXPECT_TRUE(entryWithId(model, command::stopPictures)->enabled);
  // Setting the fifth flag of the videos' menu greys both the Use and the Stop entries of the
  // pictures.
  state.videos = mediaMenuOf({true, false, false, true, true, videos});
  model = menuModel(state);
  EXPECT_FALSE(entryWithId(model, command::usePictures)->enabled);
  EXPECT_FALSE(entryWithId(model, command::stopPictures)->enabled);
}

}  // namespace
}  // namespace lum::win
