// How a running painting asks where its pictures made ahead are: once a second until a folder is named, once a
// minute after an answer said they cannot be had, and never again once a folder is named.
#include <gtest/gtest.h>

#include "painting/PicturePoll.h"

namespace lum::testing {
namespace {

int framesUntilAsked(PicturePoll& poll) {
  for (int frame = 0; frame < 10000; ++frame) {
    if (poll.due()) return frame;
  }
  return -1;
}

TEST(PicturePoll, AnswersSetWhenToAskAgainAndWhatTheHintShows) {
  PicturePoll poll;
  EXPECT_EQ(framesUntilAsked(poll), -1) << "off";
  poll.on = true;
  EXPECT_EQ(framesUntilAsked(poll), 0) << "the first frame asks";

  BakesLookup downloading;
  downloading.first = 10, downloading.second = 100;
  EXPECT_EQ(poll.take(downloading, false), PicturePoll::Outcome::Wait);
  EXPECT_EQ(poll.first, 10);
  EXPECT_EQ(poll.second, 100);
  EXPECT_FALSE(poll.refused);
  EXPECT_EQ(framesUntilAsked(poll), 60) << "once a second at 60 frames a second";

  BakesLookup cannot;
  cannot.missing = true, cannot.first = 5, cannot.second = 9;
  EXPECT_EQ(poll.take(cannot, false), PicturePoll::Outcome::Wait);
  EXPECT_TRUE(poll.refused);
  EXPECT_EQ(poll.first, -1) << "no progress shown for pictures that cannot be had";
  EXPECT_EQ(framesUntilAsked(poll), 3600) << "once a minute after that";
  EXPECT_EQ(poll.take(downloading, false), PicturePoll::Outcome::Wait);
  EXPECT_TRUE(poll.refused) << "said once, it stays said";

  BakesLookup found;
  found.folder = "/somewhere/paintings/delftroom";
  EXPECT_EQ(poll.take(found, false), PicturePoll::Outcome::Open);
  EXPECT_FALSE(poll.on);
  EXPECT_FALSE(poll.refused);
  EXPECT_EQ(framesUntilAsked(poll), -1) << "never asked again";

  PicturePoll wide;
  wide.on = true;
  EXPECT_EQ(wide.take(cannot, true), PicturePoll::Outcome::WideRefused) << "a downloaded wide picture given up";
  EXPECT_FALSE(wide.on);
}

}  // namespace
}  // namespace lum::testing
