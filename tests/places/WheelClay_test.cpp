// The Potter's Wheel's clay stepped by hand and its copy for printing: the tempo a song's beats give, eight kicks
// carrying a ring up the wall, a break slumping the pot once, the first note painting mid-height, the glaze's
// packing, and the OBJ text of a fresh lump and of a grown pot as one closed skin whose numbers agree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "places/vol4/PotText.h"
#include "places/vol4/WheelClay.h"

namespace lum {
namespace {

// One frame of 192 bands, all at half level, fed to every song() call below, so that between
// frames only the kick flag and the fifth argument change.
const std::vector<float> kLoud(192, 0.5f);

// The cases pin the tempo target, element 4, at 0 for 70 beats a minute or fewer and at 1 for 165
// or more. At 117.5, which is midway between 70 and 165, it is 0.5.
TEST(WheelClayTest, ASongsBeatsSetTheTempoItsPotSettlesOn) {
  struct Case {
    double perMinute, tempo;
  };
  for (const Case& c : {Case{165, 1}, Case{200, 1}, Case{70, 0}, Case{40, 0}, Case{117.5, 0.5}}) {
    WheelClay clay;
    clay.songSeconds = 10;
    // songBeats counts beats over the whole song, so 165 a minute over 10 s gives 27.5 beats.
    clay.songBeats = c.perMinute / 60 * 10;
    EXPECT_NEAR(wheelSongTargets(clay)[4], c.tempo, 1e-9) << c.perMinute;
  }
  // A song under eight seconds gives zero for every target except the tempo, which is 0.5.
  WheelClay shortSong;
  shortSong.songSeconds = 7.9;
  EXPECT_EQ(wheelSongTargets(shortSong), (std::array<double, 5>{0, 0, 0, 0, 0.5}));
}

TEST(WheelClayTest, EightKicksCarryARingUpTheWallAndTheNinthWaitsForAFadedOne) {
  WheelClay clay;
  // Each kick is followed by three quiet frames of 0.1 s. The expectations below want all eight
  // kicks on ring 0, lifting its target to 0.84.
  for (int kick = 0; kick < 8; ++kick) {
    clay.song(kLoud.data(), kLoud.size(), true, 0.1, 0, 2);
    for (int frame = 0; frame < 3; ++frame) clay.song(kLoud.data(), kLoud.size(), false, 0.1, 0, 2);
  }
  EXPECT_EQ(clay.ringIndex, 0);
  EXPECT_FLOAT_EQ(clay.ringTarget[0], 0.84f);
  clay.song(kLoud.data(), kLoud.size(), true, 0.1, 0, 2);
  EXPECT_EQ(clay.ringIndex, 1) << "ring 2 is the least lit and dark";
  EXPECT_FLOAT_EQ(clay.ringTarget[1], 0.16f);
  // Kicks 10 to 16 land unchecked. The levels are then forced so that the least lit ring still
  // holds 0.3, above a quarter, and the 17th kick must stay on ring 1.
  for (int kick = 0; kick < 7; ++kick) clay.song(kLoud.data(), kLoud.size(), true, 0.1, 0, 2);
  clay.ringLevel = {0.9f, 0.9f, 0.3f};
  clay.song(kLoud.data(), kLoud.size(), true, 0.1, 0, 2);
  EXPECT_EQ(clay.ringIndex, 1) << "no ring has faded to a quarter";
  // kicks counts every kick frame: 8 + 1 + 7 + 1 = 17.
  EXPECT_EQ(clay.kicks, 17);
}

TEST(WheelClayTest, ABreakSlumpsThePotOnceAndTheMusicLiftsItAgain) {
  WheelClay clay;
  // Ten seconds of steady music grow the pot. Its first record value becomes the standing measure
  // that the slump is compared against.
  for (int frame = 0; frame < 100; ++frame) clay.song(kLoud.data(), kLoud.size(), false, 0.1, 0, 2);
  const float standing = clay.record(false)[0];
  // The fifth argument is 2 on the first two frames only. That must count as one collapse, not
  // two, and after 1.2 s the pot should keep about 45% of its standing record[0].
  for (int frame = 0; frame < 12; ++frame) clay.song(kLoud.data(), kLoud.size(), false, 0.1, frame < 2 ? 2 : 0, 2);
  EXPECT_EQ(clay.collapses, 1);
  EXPECT_GT(clay.collapse, 0.85f);
  EXPECT_NEAR(clay.record(false)[0] / standing, 0.45, 0.08) << "slumped within about a second";
  // Twenty seconds with that argument at 1 must bring collapse back to exactly 0 without counting
  // a second collapse.
  for (int frame = 0; frame < 200; ++frame) clay.song(kLoud.data(), kLoud.size(), false, 0.1, 1, 2);
  EXPECT_EQ(clay.collapse, 0);
  EXPECT_EQ(clay.collapses, 1);
}

TEST(WheelClayTest, TheFirstNotePaintsMidHeightAndANewPhraseTakesTheNextGlaze) {
  WheelClay clay;
  // The first note, at pitch 60, must put the brush at 0.5 and paint band 7, while band 0 stays
  // under 1e-6.
  clay.glaze(true, 60, 0.1);
  EXPECT_FLOAT_EQ(clay.brush, 0.5f);
  EXPECT_EQ(clay.phrases, 1);
  EXPECT_GT(clay.coverage[7], 0);
  EXPECT_LT(clay.coverage[0], 1e-6f) << "the foot is barely touched";
  // Seven quiet frames, 0.7 s, pass before pitch 62. That note is expected to open a second phrase
  // on glaze index 1.
  for (int frame = 0; frame < 7; ++frame) clay.glaze(false, 0, 0.1);
  clay.glaze(true, 62, 0.1);
  EXPECT_EQ(clay.glazeIndex, 1);
  EXPECT_EQ(clay.phrases, 2);
}

TEST(WheelClayTest, AGlazeBandPacksExactlyAndItsCoverReadsBack) {
  struct Case {
    float red, green, blue, cover;
    float packed;
  };
  // The expected values imply red in five bits from 2^18, green in five from 2^13, blue in five
  // from 2^8 and cover in the low eight. All ones gives 31·2^18 + 31·2^13 + 31·2^8 + 255 = 8388607
  // = 2^23 − 1, which a float holds exactly. In the last case, NaN red counts 0, green 2 clamps to
  // 31, blue −1 clamps to 0, and cover 0.26·255 = 66.3 rounds to 66.
  for (const Case& c : {Case{1, 1, 1, 1, 8388607}, Case{0, 0, 0, 0, 0}, Case{0.5f, 0, 0, 0.5f, 16 * 262144 + 128},
                        Case{NAN, 2, -1, 0.26f, 31 * 8192 + 66}}) {
    const float packed = packGlaze(c.red, c.green, c.blue, c.cover);
    EXPECT_EQ(packed, c.packed);
    EXPECT_EQ(glazeCover(packed), int(std::lround(std::clamp(std::isfinite(c.cover) ? c.cover : 0, 0.0f, 1.0f) * 255)));
  }
}

// The numbers a text's comment and the copy's message give for the height and width.
std::pair<std::string, std::string> commentSize(const std::string& text) {
  char tall[16] = {}, across[16] = {};
  // The text's comment must hold "z up." and two spaces, followed by the height before "tall," and
  // the width before "across".
  const std::size_t at = text.find("z up.  ");
  EXPECT_NE(at, std::string::npos);
  // %15s stops at whitespace and leaves room for the terminator in the 16-byte buffers.
  std::sscanf(text.c_str() + at, "z up.  %15s tall, %15s across", tall, across);
  std::string wide = across;
  if (!wide.empty() && wide.back() == ',') wide.pop_back();
  return {tall, wide};
}

TEST(PotTextTest, AFreshLumpAndAGrownPotAreEachOneClosedSkinWhoseNumbersAgree) {
  WheelClay lump;
  lump.startAfresh();
  WheelClay grown;
  // Bands, loudness, tempo and two rings are set directly, without song(), so this pot's record
  // differs from the lump's while its point and triangle counts must not.
  grown.low = grown.mid = grown.high = grown.loud = 0.9f;
  grown.tempo = 0.7f;
  grown.ringLevel = {1, 0.5f, 0};
  grown.ringHeight = {0.3f, 0.6f, 0};
  for (const WheelClay* clay : {&lump, &grown}) {
    const PotText pot = potText(clay->record(true));
    std::istringstream lines(pot.text);
    std::string line;
    int points = 0, faces = 0;
    std::map<std::pair<unsigned, unsigned>, int> edges;
    while (std::getline(lines, line)) {
      if (line.rfind("v ", 0) == 0) ++points;
      if (line.rfind("f ", 0) != 0) continue;
      ++faces;
      unsigned a = 0, b = 0, c = 0;
      // Each face line must begin with three plain unsigned indices.
      ASSERT_EQ(std::sscanf(line.c_str(), "f %u %u %u", &a, &b, &c), 3);
      for (const auto& edge : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) ++edges[edge];
    }
    EXPECT_EQ(points, 8130);
    EXPECT_EQ(faces, 16256);
    EXPECT_EQ(pot.points, 8130u);
    EXPECT_EQ(pot.triangles, 16256u);
    // Each directed edge appearing once, with its reverse present, means a closed and consistently
    // wound skin. Euler's formula agrees: 8130 − 24384 + 16256 = 2, with 24384 = 3 × 16256 / 2
    // edges.
    for (const auto& [edge, count] : edges) {
      ASSERT_EQ(count, 1) << "each side of a triangle is walked once";
      ASSERT_EQ(edges.count({edge.second, edge.first}), 1u) << "and once the other way by its neighbour";
    }
    const auto [tall, across] = commentSize(pot.text);
    const std::string message = potCopiedMessage(pot);
    EXPECT_NE(message.find("(" + tall + " mm tall, " + across + " mm wide)"), std::string::npos) << message;
    // The size is in K rounded to nearest, because 512 is added before dividing by 1024: 1536
    // bytes reads as 2 K.
    EXPECT_EQ(message.find("Copied " + std::to_string((pot.text.size() + 512) / 1024) + " K: "), 0u) << message;
    EXPECT_LE(message.size(), 159u);
    EXPECT_EQ(potCopiedLogLine(pot), "WHEEL: the pot copied for printing: 8130 points, 16256 triangles, " +
                                         std::to_string(pot.text.size()) + " bytes");
  }
  EXPECT_NEAR(potText(lump.record(true)).tall, 50, 2) << "a fresh lump stands about 50 mm tall";
}

}  // namespace
}  // namespace lum
