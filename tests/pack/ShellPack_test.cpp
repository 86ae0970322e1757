// The shell's view of the pack: when it offers the pack by itself, what each answer leaves behind, the menu
// item, how a job's end is told, and where the wide-picture hook points.
#include "pack/ShellPack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "pack/PackList.h"
#include "testing/BoundedWait.h"
#include "testing/TempFolder.h"

namespace lum::win {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Records each offer's texts and each warning, and keeps the latest PackAsked so a test can answer
// it afterwards; canShow is what offer reports back to ShellPack.
class ScriptedDialogs final : public PackDialogs {
 public:
  bool offer(const PackOfferTexts& texts, std::shared_ptr<PackAsked> asked) override {
    offers.push_back(texts);
    last = std::move(asked);
    return canShow;
  }
  bool warn(const std::string& text) override {
    warnings.push_back(text);
    return true;
  }
  // Writes into the PackAsked shared with ShellPack; the tests then call poll before checking what
  // the answer led to.
  void answer(std::int32_t value) { last->answer.store(value); }

  bool canShow = true;
  std::vector<PackOfferTexts> offers;
  std::vector<std::string> warnings;
  std::shared_ptr<PackAsked> last;
};

// A site never reached, which answers only once the test opens its gate (within the wait limit, so that a test
// that ended with the gate shut still ends the job); or, with `circles`, one that answers only with redirects.
class NoSite final : public PackSource {
 public:
  NoSite(std::shared_ptr<std::atomic<bool>> gate, bool circles) : gate_(std::move(gate)), circles_(circles) {}
  // Holds the job's thread until the test opens the gate or the wait limit passes, then returns an
  // empty PackText whose circled flag is the only thing set, so a job over this source ends as
  // either an unreachable site or one sending it round in circles.
  PackText fetchText(std::string_view, std::size_t) override {
    if (!testing::waitUntil([&] { return gate_->load(); })) {
      ADD_FAILURE() << "the test did not open the site's gate within " << testing::waitLimit.count() << " s";
    }
    PackText text;
    text.circled = circles_;
    return text;
  }
  // Returns a default-made result.
  PackRangeResult fetchRange(std::string_view, std::uint64_t, const PackHeadCheck&, const PackSink&) override {
    return {};
  }

 private:
  std::shared_ptr<std::atomic<bool>> gate_;
  bool circles_;
};

class ShellPackTest : public ::testing::Test {
 protected:
  // Each call makes a fresh ShellPack over the same two temporary folders, so a file written by
  // one is seen by the next; the factory copies circles_ when make runs, so a test must set it
  // first, while the gate is a shared pointer and later stores reach the source.
  std::unique_ptr<ShellPack> make() {
    return std::make_unique<ShellPack>(program_.path(), local_.path(), dialogs_, [gate = gate_, circles = circles_] {
      return std::make_unique<NoSite>(gate, circles);
    });
  }
  // The file whose presence tells whether a declined automatic offer was remembered.
  std::string stateFile() const { return local_.file("wide-pack.txt"); }

  // Lets the menu's job run to its end and answers the one warning it ended with.
  std::string warningOfAJob(ShellPack& pack) {
    // Polls every 10 ms, at most 500 times (about 5 s), until the menu label empties, which the
    // tests take as the job's end; an answer other than exactly one warning returns an empty
    // string, so a prefix check on it fails.
    pack.offerFromMenu();
    dialogs_.answer(packAskDownload);
    pack.poll("laboca", 1920, 1080, false);
    for (int wait = 0; wait < 500 && !pack.menuLabel().empty(); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      pack.poll("laboca", 1920, 1080, false);
    }
    return dialogs_.warnings.size() == 1 ? dialogs_.warnings[0] : std::string();
  }

  // Open by default so a job ends at once; a test that needs to watch a running job shuts it
  // before make.
  std::shared_ptr<std::atomic<bool>> gate_ = std::make_shared<std::atomic<bool>>(true);
  bool circles_ = false;
  TempFolder program_;
  TempFolder local_;
  ScriptedDialogs dialogs_;
};

TEST_F(ShellPackTest, OffersByItselfOnlyOnAVeryWidePictureOfAServedPainting) {
  struct OfferCase {
    const char* slug;
    std::uint32_t width;
    std::uint32_t height;
    bool opening;
    bool offered;
  };
  // The threshold these rows set is a width of 2.5 times the height: 3600x1440 is offered,
  // 3599x1440 and 2560x1440 are not; a zero side, an opening picture, the slug "laboca", an empty
  // slug and "Cabin" in capitals are never offered.
  const OfferCase cases[] = {
      {"cabin", 2560, 1440, false, false}, {"cabin", 5120, 1440, false, true},
      {"cabin", 3600, 1440, false, true},  {"cabin", 3599, 1440, false, false},
      {"cabin", 5120, 1440, true, false},  {"cabin", 0, 1440, false, false},
      {"cabin", 5120, 0, false, false},    {"laboca", 5120, 1440, false, false},
      {"", 5120, 1440, false, false},      {"Cabin", 5120, 1440, false, false},
  };
  for (const OfferCase& test : cases) {
    dialogs_.offers.clear();
    const auto pack = make();
    // Polling twice with the same picture checks that the offer is made once, not once per poll.
    pack->poll(test.slug, test.width, test.height, test.opening);
    pack->poll(test.slug, test.width, test.height, test.opening);
    EXPECT_EQ(dialogs_.offers.size(), test.offered ? 1u : 0u)
        << test.slug << " " << test.width << "x" << test.height << (test.opening ? " opening" : "");
  }
}

// The offer made by itself on a painting speaks of that painting and of the menu item that makes it later; the
// offer asked for from that item (on any place) says what the pack gives, of no one painting, and does not point
// back at the item just chosen.
TEST_F(ShellPackTest, TheOffersWordsFitHowItWasAsked) {
  const auto pack = make();
  pack->poll("cabin", 5120, 1440, false);
  // Declining closes the first offer; a menu offer made while one is open would not count, as
  // later tests show the menu item disabled then.
  dialogs_.answer(packAskNotNow);
  // A small picture of another painting gives the pack a poll in which to take the answer without
  // making an automatic offer.
  pack->poll("xylophone", 1280, 720, false);
  pack->offerFromMenu();
  ASSERT_EQ(dialogs_.offers.size(), 2u);
  const PackOfferTexts& byItself = dialogs_.offers[0];
  const PackOfferTexts& asked = dialogs_.offers[1];
  EXPECT_EQ(byItself.content.rfind("This painting has a wider picture", 0), 0u) << byItself.content;
  EXPECT_EQ(byItself.footer, "You can get it later from View > Get the Dual-Monitor & 32:9 Pack.");
  EXPECT_EQ(asked.instruction, "Get the Dual-Monitor & 32:9 Pack?");
  EXPECT_EQ(asked.content.rfind("The pack holds wider pictures of the paintings that have them", 0), 0u)
      << asked.content;
  // Searching for "his painting" catches both "This painting" and "this painting".
  for (const std::string& words : {asked.content, asked.footer}) {
    EXPECT_EQ(words.find("his painting"), std::string::npos) << words;
    EXPECT_EQ(words.find("View >"), std::string::npos) << words;
  }
  EXPECT_TRUE(asked.footer.empty());
  for (const PackOfferTexts& offer : dialogs_.offers) {
    EXPECT_NE(offer.content.find("two monitors side by side or one 32:9 super-ultrawide monitor"), std::string::npos);
    EXPECT_NE(offer.content.find("a free download of about 3.8 GB"), std::string::npos);
    EXPECT_EQ(offer.download, "Download the Pack (about 3.8 GB)");
    EXPECT_EQ(offer.later, "Not Now");
  }
}

TEST_F(ShellPackTest, OffersNothingWhenThePictureIsAlreadyThere) {
  // An empty folder named for the wide size is enough for the picture to count as present.
  fs::create_directories(program_.file("Bakes/paintings/cabin/4266x1200"));
  const auto pack = make();
  pack->poll("cabin", 5120, 1440, false);
  EXPECT_TRUE(dialogs_.offers.empty());
}

// Only Not Now on an automatic offer writes the state file; Not Now on the menu's offer and an
// automatic offer the dialogs could not show both leave none.
TEST_F(ShellPackTest, RemembersOnlyADeclinedAutomaticOffer) {
  struct AnswerCase {
    const char* name;
    bool fromMenu;
    std::int32_t answer;
    bool remembered;
  };
  const AnswerCase cases[] = {
      {"from the menu, not now", true, packAskNotNow, false},
      {"automatic, not shown", false, packAskNotShown, false},
      {"automatic, not now", false, packAskNotNow, true},
  };
  for (const AnswerCase& test : cases) {
    // Each case starts with no remembered decline.
    fs::remove(stateFile());
    const auto pack = make();
    if (test.fromMenu) {
      pack->offerFromMenu();
    } else {
      pack->poll("cabin", 5120, 1440, false);
    }
    ASSERT_TRUE(dialogs_.last) << test.name;
    EXPECT_FALSE(pack->menuItem().enabled) << test.name << ": no item while an offer is open";
    dialogs_.answer(test.answer);
    // "laboca" is never offered by itself, so this poll only takes in the answer.
    pack->poll("laboca", 5120, 1440, false);
    EXPECT_EQ(fs::exists(stateFile()), test.remembered) << test.name;
    EXPECT_TRUE(pack->menuItem().enabled) << test.name;
  }
  // Made after the last case, which left the state file written, so this ShellPack starts with the
  // decline already remembered.
  const auto later = make();
  dialogs_.offers.clear();
  later->poll("cabin", 5120, 1440, false);
  EXPECT_TRUE(dialogs_.offers.empty()) << "a declined offer is not made again by itself";
  later->offerFromMenu();
  EXPECT_EQ(dialogs_.offers.size(), 1u) << "the menu still offers it";
}

TEST_F(ShellPackTest, AMenuOfferDeclinedLeavesTheAutomaticOneOpen) {
  const auto pack = make();
  pack->offerFromMenu();
  dialogs_.answer(packAskNotNow);
  // The menu's decline wrote nothing, so a wide picture of "cabin" still brings the automatic
  // offer, giving two offers in all.
  pack->poll("cabin", 5120, 1440, false);
  EXPECT_EQ(dialogs_.offers.size(), 2u);
}

TEST_F(ShellPackTest, FollowsAJobAndTellsHowItEnded) {
  // With the gate shut the job waits inside fetchText, leaving time to see its label and the
  // disabled item.
  gate_->store(false);
  const auto pack = make();
  EXPECT_EQ(pack->menuItem().text, "Get the Dual-Monitor & 32:9 Pack\xE2\x80\xA6");
  pack->offerFromMenu();
  dialogs_.answer(packAskDownload);
  pack->poll("laboca", 1920, 1080, false);
  EXPECT_EQ(pack->menuLabel(), "Getting the Dual-Monitor & 32:9 Pack\xE2\x80\xA6");
  EXPECT_FALSE(pack->menuItem().enabled);
  pack->offerFromMenu();
  EXPECT_EQ(dialogs_.offers.size(), 1u) << "no offer while a job runs";
  gate_->store(true);
  // Same bounded wait as warningOfAJob, now that the gate is open.
  for (int wait = 0; wait < 500 && !pack->menuLabel().empty(); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pack->poll("laboca", 1920, 1080, false);
  }
  EXPECT_TRUE(pack->menuLabel().empty());
  ASSERT_EQ(dialogs_.warnings.size(), 1u);
  EXPECT_EQ(dialogs_.warnings[0].rfind("Sonorelume could not reach ", 0), 0u) << dialogs_.warnings[0];
  EXPECT_NE(dialogs_.warnings[0].find(".\n\nCheck that"), std::string::npos);
  // A failed job leaves no arrived pack, and the item is enabled again.
  EXPECT_FALSE(pack->takeArrived());
  EXPECT_TRUE(pack->menuItem().enabled);
}

// A site that only sends the download on and on is told as that, not as a pack missing from the site.
TEST_F(ShellPackTest, TellsASiteThatSentTheDownloadRoundInCircles) {
  // Set before make, since the source factory copies it then.
  circles_ = true;
  const auto pack = make();
  const std::string warning = warningOfAJob(*pack);
  EXPECT_EQ(warning.rfind("Sonorelume was sent round in circles by sonorelume.app", 0), 0u) << warning;
  EXPECT_EQ(warning.find("could not be found"), std::string::npos) << warning;
  EXPECT_TRUE(pack->menuItem().enabled);
}

TEST_F(ShellPackTest, KnowsAnInstalledPackFromItsRecord) {
  // A record file under the local Packs/Bakes folder makes the pack count as installed: no menu
  // text and no automatic offer.
  fs::create_directories(local_.file("Packs/Bakes"));
  testing::writeFile(local_.file("Packs/Bakes/wide-pack.txt"),
                     writePackRecord({"Sonorelume-Linux-Wide-Pack.zip", 1, {}, 1, 1}));
  const auto pack = make();
  EXPECT_TRUE(pack->packIn());
  EXPECT_TRUE(pack->menuItem().text.empty());
  pack->poll("cabin", 5120, 1440, false);
  EXPECT_TRUE(dialogs_.offers.empty());
}

// widePictureFolder takes only a slug, so it depends on the folders given to the ShellPack made
// just before.
TEST_F(ShellPackTest, PointsThePaintingEngineAtTheRootThatHoldsThePicture) {
  const auto pack = make();
  const std::string inProgram = program_.file("Bakes/paintings/cabin");
  const std::string inPacks = local_.file("Packs/Bakes/paintings/cabin");
  // When neither root has the size folder, the program's own folder is still returned; the Packs
  // root is picked only when it alone holds the picture, and the program's wins when both do.
  EXPECT_EQ(widePictureFolder("cabin").folder, inProgram) << "neither holds it";
  fs::create_directories(inPacks + "/4266x1200");
  EXPECT_EQ(widePictureFolder("cabin").folder, inPacks);
  fs::create_directories(inProgram + "/4266x1200");
  EXPECT_EQ(widePictureFolder("cabin").folder, inProgram);
  // Capitals, the reserved device names "con" and "com1", and an empty slug are all refused the
  // same way: missing set, this reason and no folder.
  for (const char* slug : {"Cabin", "con", "com1", ""}) {
    const BakesLookup refused = widePictureFolder(slug);
    EXPECT_TRUE(refused.missing) << slug;
    EXPECT_EQ(refused.reason, "the program's folder is not known") << slug;
    EXPECT_TRUE(refused.folder.empty()) << slug;
  }
}

}  // namespace
}  // namespace lum::win
