// Setting words into pixels through the installed faces, and the table that picks those faces.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "os/PangoText.h"
#include "os/TypeFace.h"

// Fontconfig keeps some of the configuration it parses for the life of the process; the leak checker of the
// sanitizer build reads this hook and passes over that memory, which is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

using lum::TextPicture;
using lum::TextPlacement;
using lum::TextRun;

std::unique_ptr<lum::TextRasterizer> makeWords() {
  std::string why;
  auto words = lum::os::PangoText::make(why);
  EXPECT_TRUE(words) << why;
  return words;
}

std::uint64_t inkOf(const TextPicture& picture) {
  std::uint64_t sum = 0;
  for (std::uint8_t c : picture.coverage) sum += c;
  return sum;
}

// The columns holding any ink: the first and one past the last.
std::pair<std::uint32_t, std::uint32_t> inkColumns(const TextPicture& picture) {
  std::uint32_t first = picture.width;
  std::uint32_t end = 0;
  for (std::uint32_t row = 0; row < picture.height; ++row)
    for (std::uint32_t x = 0; x < picture.width; ++x)
      if (picture.coverage[std::size_t(row) * picture.width + x] != 0) {
        first = std::min(first, x);
        end = std::max(end, x + 1);
      }
  return {first, end};
}

TEST(TypeFace, DesignersNamesMapToInstalledFaces) {
  struct Case {
    const char* name;
    const char* family;
    int weight;
    bool italic;
  };
  const Case cases[] = {
      {"HelveticaNeue-Medium", "Liberation Sans", 500, false},
      {"HelveticaNeue-Bold", "Liberation Sans", 700, false},
      {"helvetica-LightOblique", "Liberation Sans", 300, true},
      {nullptr, "DejaVu Sans Mono", 600, false},  // no name: the monospace semibold
      {"SFMono-Semibold", "DejaVu Sans Mono", 600, false},
      {"SFProDisplay-Heavy", "DejaVu Sans", 900, false},
      {"Menlo-Regular", "DejaVu Sans Mono", 400, false},
      {"Courier-BoldItalic", "Liberation Mono", 700, true},
      {"Optima-Bold", "DejaVu Sans", 700, false},
      {"Copperplate-UltraLight", "DejaVu Serif", 200, false},
      {"Georgia-Italic", "DejaVu Serif", 400, true},
      {"Futura-ExtraBold", "DejaVu Sans", 800, false},
      {"Futura-Thin", "DejaVu Sans", 100, false},
      {"SnellRoundhand-Black", "DejaVu Serif", 900, false},
      {"Bold", "DejaVu Sans", 400, false},  // no hyphen: no suffix, so no weight
      {"", "DejaVu Sans", 400, false},
      {"Papyrus-DemiBold", "DejaVu Sans", 600, false},
      {"Consolas", "DejaVu Sans Mono", 400, false},  // the rate box's figures keep their columns
      {"Segoe UI-Semibold", "Liberation Sans", 600, false},
  };
  for (const Case& c : cases) {
    const auto face = lum::os::typeFaceFor(c.name);
    const std::string label = c.name != nullptr ? c.name : "(null)";
    EXPECT_EQ(face.family, c.family) << label;
    EXPECT_EQ(face.weight, c.weight) << label;
    EXPECT_EQ(face.italic, c.italic) << label;
  }
}

TEST(TextRasterizer, SetsAWordWithInkInsideItsMargin) {
  auto words = makeWords();
  ASSERT_TRUE(words);
  const TextPicture picture = words->rasterize("Sonorelume", 160, "HelveticaNeue-Bold");
  ASSERT_FALSE(picture.empty());
  EXPECT_EQ(picture.coverage.size(), std::size_t(picture.width) * picture.height);
  EXPECT_GT(picture.height, 160u);
  EXPECT_GT(picture.width, 5 * 160u);  // ten letters of a wide face
  EXPECT_LT(picture.width, 10 * 160u);
  const auto [first, end] = inkColumns(picture);
  EXPECT_GE(first, 24u);
  EXPECT_LE(end, picture.width - 24);
  EXPECT_GT(inkOf(picture), 0u);
}

TEST(TextRasterizer, SizeScalesThePicture) {
  auto words = makeWords();
  ASSERT_TRUE(words);
  const TextPicture small = words->rasterize("12:45", 40, nullptr);
  const TextPicture large = words->rasterize("12:45", 320, nullptr);
  ASSERT_FALSE(small.empty());
  ASSERT_FALSE(large.empty());
  // Less the 48 pixels of margin, the picture grows with the size.
  EXPECT_NEAR(double(large.width - 48) / double(small.width - 48), 8.0, 0.8);
  EXPECT_NEAR(double(large.height - 48) / double(small.height - 48), 8.0, 0.8);
}

TEST(TextRasterizer, BoldIsDarkerAndWiderThanMedium) {
  auto words = makeWords();
  ASSERT_TRUE(words);
  const TextPicture medium = words->rasterize("Sonorelume", 160, "HelveticaNeue-Medium");
  const TextPicture bold = words->rasterize("Sonorelume", 160, "HelveticaNeue-Bold");
  ASSERT_FALSE(medium.empty());
  ASSERT_FALSE(bold.empty());
  EXPECT_GT(bold.width, medium.width);
  EXPECT_GT(double(inkOf(bold)), 1.2 * double(inkOf(medium)));
}

TEST(TextRasterizer, RefusesWhatCannotBeSet) {
  auto words = makeWords();
  ASSERT_TRUE(words);
  EXPECT_TRUE(words->rasterize("", 72, nullptr).empty());
  EXPECT_TRUE(words->rasterize("words", 0, nullptr).empty());
  EXPECT_TRUE(words->rasterize("words", -3, nullptr).empty());
  EXPECT_TRUE(words->rasterize("words", std::nan(""), nullptr).empty());
  EXPECT_TRUE(words->rasterize("a long line of words", 4000, nullptr).empty());  // beyond 16384 pixels
  EXPECT_TRUE(words->rasterize("Hi", 1e9, nullptr).empty());  // no face scales that far
  EXPECT_TRUE(words->rasterizeRuns({{"Hi", 40}, {"Hi", 1e9}}, nullptr, nullptr).empty());
  EXPECT_TRUE(words->rasterizeRuns({}, nullptr, nullptr).empty());
  EXPECT_TRUE(words->rasterizeRuns({{"", 0}, {"x", -1}}, nullptr, nullptr).empty());
}

TEST(TextRasterizer, MalformedTextIsStillSet) {
  auto words = makeWords();
  ASSERT_TRUE(words);
  EXPECT_FALSE(words->rasterize(std::string("caf\xC3", 4) + "\xFF!", 48, "Optima-Bold").empty());
}

TEST(TextRasterizer, RunsStackAndPlaceTheirLetters) {
  auto words = makeWords();
  ASSERT_TRUE(words);
  std::vector<TextPlacement> placements{TextPlacement{}};  // emptied first
  const std::vector<TextRun> runs{{"Catch me", 120}, {"skipped", 0}, {"if you can", 64}};
  const TextPicture picture = words->rasterizeRuns(runs, "Optima-Bold", &placements);
  ASSERT_FALSE(picture.empty());
  ASSERT_EQ(placements.size(), 2u);

  const TextPlacement& first = placements[0];
  const TextPlacement& second = placements[1];
  EXPECT_EQ(first.top, 24.0f);
  EXPECT_GT(first.bottom - first.top, 120.0f);
  EXPECT_EQ(second.top, first.bottom);
  EXPECT_EQ(float(picture.height), second.bottom + 24.0f);
  ASSERT_EQ(first.edges.size(), 9u);
  ASSERT_EQ(first.spaces.size(), 8u);
  EXPECT_EQ(first.edges.front(), 24.0f);
  for (std::size_t i = 1; i < first.edges.size(); ++i) EXPECT_GT(first.edges[i], first.edges[i - 1]) << i;
  EXPECT_TRUE(first.spaces[5]);
  EXPECT_FALSE(first.spaces[0]);
  EXPECT_EQ(float(picture.width), first.edges.back() + 24.0f);  // the wider line sets the width
  EXPECT_LT(second.edges.back(), first.edges.back());
}

TEST(TextRasterizer, LettersKeepTheirMarksAndJoiners) {
  auto words = makeWords();
  ASSERT_TRUE(words);
  std::vector<TextPlacement> placements;
  // e + combining acute, a no-break space, a family joined by zero width joiners, a flag-less letter.
  const std::string text = "e\xCC\x81\xC2\xA0\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7x";
  ASSERT_FALSE(words->rasterizeRuns({{text, 48}}, nullptr, &placements).empty());
  ASSERT_EQ(placements.size(), 1u);
  EXPECT_EQ(placements[0].edges.size(), 5u);
  EXPECT_EQ(placements[0].spaces, (std::vector<bool>{false, true, false, false}));
}

TEST(TextRasterizer, ARunWithALineBreakTakesNoRoom) {
  auto words = makeWords();
  ASSERT_TRUE(words);
  std::vector<TextPlacement> placements;
  const TextPicture picture = words->rasterizeRuns({{"two\nlines", 40}, {"one", 40}}, nullptr, &placements);
  ASSERT_EQ(placements.size(), 2u);
  EXPECT_EQ(placements[0].top, placements[0].bottom);
  EXPECT_EQ(placements[0].edges, std::vector<float>(10, 24.0f));
  EXPECT_EQ(placements[1].top, 24.0f);
  ASSERT_FALSE(picture.empty());
}

}  // namespace
