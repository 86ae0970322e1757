// The Sports place's cards on the processor: the silence message's picture with and without words, the two
// layouts of cards over the stands, and the people the skycam can see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "places/vol2/HalftimeCardPicture.h"
#include "places/vol2/HalftimeCrowd.h"
#include "testing/TempFolder.h"
#include "os/TextRasterizer.h"

namespace lum {
namespace {

// Answers each word with a full block of ink, of the sizes it was given in turn.
class BlockWords final : public TextRasterizer {
 public:
  explicit BlockWords(std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes) : sizes_(std::move(sizes)) {}
  TextPicture rasterizeRuns(const std::vector<TextRun>& runs, const char* face, std::vector<TextPlacement>*) override {
    faces.push_back(face ? face : "");
    words.push_back(runs.at(0).text);
    const auto [w, h] = sizes_.at(words.size() - 1);
    return {w, h, std::vector<std::uint8_t>(std::size_t(w) * h, 255)};
  }
  TextPicture rasterize(const std::string&, double, const char*) override { return {}; }

  std::vector<std::string> faces, words;

 private:
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes_;
};

// The first and last inked row, and the first and last inked column of `row`.
struct Ink {
  std::uint32_t top = 0, bottom = 0, left = 0, right = 0;
};

Ink inkOf(const CardPicture& p, std::uint32_t row) {
  Ink ink{p.height, 0, p.width, 0};
  for (std::uint32_t y = 0; y < p.height; ++y) {
    for (std::uint32_t x = 0; x < p.width; ++x) {
      if (p.bytes[std::size_t(y) * p.width + x] == 0) continue;
      ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      if (y == row) ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
    }
  }
  return ink;
}

TEST(HalftimeCardPicture, TwoWordsAreSetOneUnderTheOtherInTheBlocksShape) {
  BlockWords words({{600, 200}, {1500, 200}});
  ::testing::internal::CaptureStderr();
  const CardPicture picture = makeCardPicture(&words, "Test 1.0");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(words.words, (std::vector<std::string>{"PLAY", "SOMETHING!"}));
  EXPECT_EQ(words.faces, (std::vector<std::string>{"HelveticaNeue-Bold", "HelveticaNeue-Bold"}));
  ASSERT_EQ(picture.width, 1680u);
  ASSERT_EQ(picture.height, 827u);
  ASSERT_EQ(picture.bytes.size(), 1680u * 827u);
  const Ink first = inkOf(picture, 213), second = inkOf(picture, 413);
  EXPECT_EQ(first.top, 213u);
  EXPECT_EQ(first.bottom, 612u);
  EXPECT_EQ(first.left, 540u) << "PLAY centred across";
  EXPECT_EQ(first.right, 1139u);
  EXPECT_EQ(second.left, 90u) << "SOMETHING! centred across";
  EXPECT_EQ(second.right, 1589u);

  // A tall pair of words is widened to the block's shape instead.
  BlockWords tall({{100, 300}, {100, 300}});
  const CardPicture widened = makeCardPicture(&tall, "Test 1.0");
  EXPECT_EQ(widened.height, 600u + 2 * 36u);
  EXPECT_EQ(widened.width, 1365u) << "672 x 2.03125, rounded";
}

TEST(HalftimeCardPicture, WithoutWordsTheCardsArePlainWhiteAndTheDumpIsAPgm) {
  testing::TempFolder folder;
  BlockWords nothing({{600, 200}, {0, 0}});
  for (TextRasterizer* text : {static_cast<TextRasterizer*>(nullptr), static_cast<TextRasterizer*>(&nothing)}) {
    ::testing::internal::CaptureStderr();
    const CardPicture blank = makeCardPicture(text, "Test 1.0");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Test 1.0: no text here, so the cards show plain white.\n");
    EXPECT_EQ(blank.width, 1u);
    EXPECT_EQ(blank.height, 1u);
    EXPECT_EQ(blank.bytes, std::vector<std::uint8_t>{0});
    const std::string path = folder.file("blank.pgm");
    writeCardPicture(blank, path);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("P5\n1 1\n255\n") + '\0');
  }
  writeCardPicture({1, 1, {0}}, folder.file("no/such/folder.pgm"));  // passed over without a word
}

TEST(HalftimeCardLayouts, TheBlockIsCentredOnTheFarStand) {
  struct Case {
    int asked, columns;
    float firstX, lastX;
  } cases[] = {{65, 65, -18.15f, 18.65f}, {200, 132, -36.35f, 36.35f}, {0, 1, 1.45f, 1.45f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    int columns = -1;
    const std::vector<CardInstance> cards = cardBlock(c.asked, columns);
    EXPECT_EQ(columns, c.columns);
    ASSERT_EQ(cards.size(), std::size_t(c.columns) * 32);
    EXPECT_NEAR(cards.front().x, c.firstX, 1e-4);
    EXPECT_NEAR(cards[std::size_t(c.columns) - 1].x, c.lastX, 1e-4);
    // The bottom row's first card shows the picture's bottom-left corner; the top row's the top.
    EXPECT_FLOAT_EQ(cards.front().v, 31.0f / 32);
    EXPECT_FLOAT_EQ(cards.back().v, 0);
    EXPECT_FLOAT_EQ(cards.front().y, 1.5f + 0.4f + 1.3f);
    EXPECT_FLOAT_EQ(cards.front().facingZ, 1);
  }
}

TEST(HalftimeCardLayouts, EachStandShowsThePictureInItsShape) {
  // `holes`: tunnel seats inside the long sides' columns (8 seats in 5 rows, on both halves of both stands).
  struct Case {
    float aspect;
    int longColumns, longRows, endColumns, endRows, holes;
  } cases[] = {{1, 62, 62, 34, 34, 0}, {1.5f, 93, 62, 34, 23, 0}, {2.03125f, 126, 62, 34, 17, 160}, {0, 1, 62, 1, 62, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    int columns = -1;
    const std::vector<CardInstance> cards = standCards(c.aspect, columns);
    EXPECT_EQ(columns, c.longColumns);
    int longCards = 0, endCards = 0;
    for (const CardInstance& card : cards) {
      const bool longSide = card.facingX == 0;
      (longSide ? longCards : endCards)++;
      EXPECT_FLOAT_EQ(card.widthShare, 1.0f / float(longSide ? c.longColumns : c.endColumns));
      EXPECT_FLOAT_EQ(card.heightShare, 1.0f / float(longSide ? c.longRows : c.endRows));
      ASSERT_GE(card.u, 0);
      ASSERT_LT(card.u, 1);
    }
    EXPECT_EQ(longCards, 2 * c.longColumns * c.longRows - c.holes);
    EXPECT_EQ(endCards, 2 * c.endColumns * c.endRows);
  }
}

TEST(HalftimeCrowdInView, KeepsEveryoneAnyPartOfWhomTheSkycamSees) {
  // A skycam at (5, 18, -20) looking along +z, its picture twice as wide as high and half as high as far
  // (so at 20 m ahead it shows 20 m either side and 10 m above and below). Positions are the treads'.
  HalftimeUniforms view{};
  const float camera[3] = {5, 18, -20};
  std::copy_n(camera, 3, view.camera);
  view.right[0] = 1, view.up[1] = 1, view.forward[2] = 1;
  view.halfView = 0.5f;
  view.aspect = 2;
  struct Case {
    const char* where;
    float x, y, z;  // from the camera
    bool seen;
  } cases[] = {{"straight ahead", 0, -1.1f, 20, true},
               {"behind", 0, -1.1f, -10, false},
               {"at the camera, the arms reaching past the near plane", 0, -1.1f, -0.5f, true},
               {"far past the right edge", 25, -1.1f, 20, false},
               {"half across the left edge", -20.3f, -1.1f, 20, true},
               {"well under the bottom edge", 0, -16, 20, false},
               {"under the bottom edge, the raised hands in view", 0, -12, 20, true}};
  std::vector<PersonInstance> crowd;
  for (const Case& c : cases) crowd.push_back({camera[0] + c.x, camera[1] + c.y, camera[2] + c.z, 1, 0, -1, 0, 0});
  std::vector<PersonInstance> seen(3);
  seen.reserve(crowd.size());
  const std::size_t room = seen.capacity();
  peopleInView(crowd, view, seen);
  EXPECT_EQ(seen.capacity(), room);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const bool found = std::any_of(seen.begin(), seen.end(), [&](const PersonInstance& person) {
      return person.x == camera[0] + c.x && person.y == camera[1] + c.y && person.z == camera[2] + c.z;
    });
    EXPECT_EQ(found, c.seen);
  }
  const auto kept = std::count_if(std::begin(cases), std::end(cases), [](const Case& c) { return c.seen; });
  EXPECT_EQ(seen.size(), std::size_t(kept));
}

}  // namespace
}  // namespace lum
