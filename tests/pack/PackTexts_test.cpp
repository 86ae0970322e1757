// The menu's progress labels and the messages a failed job shows.
#include <gtest/gtest.h>

#include "pack/PackRecords.h"

namespace lum::win {
namespace {

TEST(PackNumbers, AreRoundedAndGrouped) {
  // Megabytes are decimal millions rounded half up: 499999 gives 0, 500000 gives 1, and 3812000000
  // gives 3812, grouped with commas as "3,812".
  EXPECT_EQ(packMegabytes(0), "0");
  EXPECT_EQ(packMegabytes(499999), "0");
  EXPECT_EQ(packMegabytes(500000), "1");
  EXPECT_EQ(packMegabytes(3812000000), "3,812");
  EXPECT_EQ(packMegabytes(1234567890123456), "1,234,567,890");
  // Gigabytes are decimal billions shown with one decimal: 4294967296 is 4.29 and shows 4.3, and
  // 4350000000 is 4.35 and rounds up to 4.4.
  EXPECT_EQ(packGigabytes(0), "0.0");
  EXPECT_EQ(packGigabytes(4294967296), "4.3");
  EXPECT_EQ(packGigabytes(4350000000), "4.4");
  EXPECT_EQ(packGigabytes(3800000000), "3.8");
}

struct LabelCase {
  PackStage stage;
  std::uint64_t done;
  std::uint64_t total;
  const char* label;
};

TEST(PackLabels, FollowTheStage) {
  // Without a total the label has no numbers. 1234400000 of 3812000000 is 32.4%, shown as 32% with
  // 1,234 of 3,812 MB. When done equals or passes the total the label still shows 99%, and the
  // none, done and failed stages have no label.
  const LabelCase cases[] = {
      {PackStage::getting, 0, 0, "Getting the Dual-Monitor & 32:9 Pack\xE2\x80\xA6"},
      {PackStage::downloading, 5, 0, "Getting the Dual-Monitor & 32:9 Pack\xE2\x80\xA6"},
      {PackStage::downloading, 1234400000, 3812000000,
       "Getting the Dual-Monitor & 32:9 Pack\xE2\x80\xA6 32%, 1,234 of 3,812 MB"},
      {PackStage::downloading, 1, 3812000000, "Getting the Dual-Monitor & 32:9 Pack\xE2\x80\xA6 0%, 0 of 3,812 MB"},
      {PackStage::checking, 3812000000, 3812000000, "Checking the Dual-Monitor & 32:9 Pack\xE2\x80\xA6 99%"},
      {PackStage::unpacking, 9, 4, "Unpacking the Dual-Monitor & 32:9 Pack\xE2\x80\xA6 99%"},
      {PackStage::unpacking, 1, 2, "Unpacking the Dual-Monitor & 32:9 Pack\xE2\x80\xA6 50%"},
      {PackStage::none, 1, 2, ""},
      {PackStage::done, 1, 2, ""},
      {PackStage::failed, 1, 2, ""},
  };
  for (const LabelCase& test : cases) {
    // On failure the stage is printed as its number.
    EXPECT_EQ(progressLabel(test.stage, test.done, test.total), test.label) << static_cast<int>(test.stage);
  }
}

TEST(PackMessages, SayWhatHappenedAndWhatToDo) {
  const std::string again = "choose View > Get the Dual-Monitor & 32:9 Pack again";
  // A percent of -1 leaves the percent out of the heading, while 42 adds "at 42%".
  EXPECT_EQ(outcomeMessage(PackOutcomeKind::cutOff, -1, 0, 0).heading, "The download of the pack was cut off.");
  const PackMessage cut = outcomeMessage(PackOutcomeKind::cutOff, 42, 0, 0);
  EXPECT_EQ(cut.heading, "The download of the pack was cut off at 42%.");
  // The body is the "choose ... again" advice with its first letter capitalised, since it starts
  // the sentence.
  EXPECT_EQ(cut.body, "C" + again.substr(1) + ": it picks up where it stopped.");
  // Both sizes go through packGigabytes: the 4350000000 needed while unpacking shows as 4.4, and
  // the 3800000000 kept shows as 3.8.
  EXPECT_EQ(outcomeMessage(PackOutcomeKind::noRoom, -1, 4350000000, 3800000000).heading,
            "There is not room on this computer for the pack: it needs 4.4 GB free while it is unpacked, and keeps "
            "3.8 GB.");
  EXPECT_EQ(outcomeMessage(PackOutcomeKind::offline, -1, 0, 0).body,
            "Check that this computer is online, then " + again + ".  What already came down is kept.");
  EXPECT_EQ(outcomeMessage(PackOutcomeKind::notFound, -1, 0, 0).body,
            "Try again later.  If it keeps happening, write to " + std::string(packSupportAddress) + ".");
  // Redirects without end are neither a missing pack nor a site out of reach.
  const PackMessage circled = outcomeMessage(PackOutcomeKind::circled, 42, 0, 0);
  EXPECT_EQ(circled.heading, "Sonorelume was sent round in circles by sonorelume.app and could not get the pack.");
  EXPECT_EQ(circled.body, "C" + again.substr(1) + " later: what already came down is kept.  If it keeps happening, "
                          "write to " + std::string(packSupportAddress) + ".");
  // Every failure kind must have both a heading and a body, with no "Windows" in the heading and
  // no " PC" in the body.
  for (const auto kind : {PackOutcomeKind::offline, PackOutcomeKind::cutOff, PackOutcomeKind::noRoom,
                          PackOutcomeKind::cannotSave, PackOutcomeKind::damaged, PackOutcomeKind::notFound,
                          PackOutcomeKind::circled}) {
    const PackMessage message = outcomeMessage(kind, -1, 0, 0);
    EXPECT_FALSE(message.heading.empty());
    EXPECT_FALSE(message.body.empty());
    EXPECT_EQ(message.heading.find("Windows"), std::string::npos);
    EXPECT_EQ(message.body.find(" PC"), std::string::npos);
  }
  // A got or stopped outcome shows no message, whatever the percent and sizes.
  for (const auto kind : {PackOutcomeKind::got, PackOutcomeKind::stopped}) {
    EXPECT_TRUE(outcomeMessage(kind, 42, 1, 1).heading.empty());
    EXPECT_TRUE(outcomeMessage(kind, 42, 1, 1).body.empty());
  }
}

}  // namespace
}  // namespace lum::win
