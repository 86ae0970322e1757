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

// The rows holding any ink: the first and one past the last.
std::pair<std::uint32_t, std::uint32_t> inkRows(const TextPicture& picture) {
  std::uint32_t first = picture.height;
  std::uint32_t end = 0;
  for (std::uint32_t row = 0; row < picture.height; ++row)
    for (std::uint32_t x = 0; x < picture.width; ++x)
      if (picture.coverage[std::size_t(row) * picture.width + x] != 0) {
        first = std::min(first, row);
        end = std::max(end, row + 1);
      }
  return {first, end};
}

TEST(TypeFace, DesignersNamesMapToInstalledFaces) {
  struct Case {
    const char* name;
    const char* named;  // the family the name stands for
    const char* family; // the installed family standing in for it
    int weight;
    bool italic;
  };
  const Case cases[] = {
      {"HelveticaNeue-Medium", "Arial", "Liberation Sans", 500, false},
      {"HelveticaNeue-Bold", "Arial", "Liberation Sans", 700, false},
      {"helvetica-LightOblique", "Arial", "Liberation Sans", 300, true},
      {"hElVeTiCa", "Arial", "Liberation Sans", 400, false},
      {nullptr, "Consolas", "DejaVu Sans Mono", 600, false},  // no name: the monospace semibold
      {"SFMono-Semibold", "Consolas", "DejaVu Sans Mono", 600, false},
      {"SFProDisplay-Heavy", "Segoe UI", "Liberation Sans", 900, false},
      {"Menlo-Regular", "Consolas", "DejaVu Sans Mono", 400, false},
      {"Monaco", "Consolas", "DejaVu Sans Mono", 400, false},
      {"Courier-BoldItalic", "Courier New", "Liberation Mono", 700, true},
      {"Optima-Bold", "Candara", "DejaVu Sans", 700, false},
      {"Copperplate-Bold", "Georgia", "DejaVu Serif", 700, false},
      {"Copperplate-UltraLight", "Georgia", "DejaVu Serif", 200, false},
      {"Georgia-Italic", "Georgia", "DejaVu Serif", 400, true},
      {"Futura-ExtraBold", "Bahnschrift", "DejaVu Sans", 800, false},
      {"Futura-Thin", "Bahnschrift", "DejaVu Sans", 100, false},
      {"SnellRoundhand-Black", "Gabriola", "DejaVu Serif", 900, false},
      {"ChalkboardSE-Regular", "Segoe Print", "DejaVu Sans", 400, false},
      {"BradleyHand-Bold", "Segoe Script", "DejaVu Serif", 700, false},
      {"Bold", "Segoe UI", "Liberation Sans", 400, false},  // no hyphen: no suffix, so no weight
      {"", "Segoe UI", "Liberation Sans", 400, false},
      {"Papyrus-DemiBold", "Segoe UI", "Liberation Sans", 600, false},
      {"Zapfino-HeavyOblique", "Segoe UI", "Liberation Sans", 900, true},
      // Names that are themselves the families stood for.
      {"Consolas", "Consolas", "DejaVu Sans Mono", 400, false},  // the rate box's figures keep their columns
      {"Segoe UI-Semibold", "Segoe UI", "Liberation Sans", 600, false},
  };
  for (const Case& c : cases) {
    const auto face = lum::os::typeFaceFor(c.name);
    const std::string label = c.name != nullptr ? c.name : "(null)";
    EXPECT_EQ(face.named, c.named) << label;
    EXPECT_EQ(face.family, c.family) << label;
    EXPECT_EQ(face.weight, c.weight) << label;
    EXPECT_EQ(face.italic, c.italic) << label;
  }
}

TEST(TextRasterizer, OneLetterIsTrimmedToItsInkWithAnEmptyBorder) {
  auto words = makeWords();
  ASSERT_TRUE(words);
  const TextPicture picture = words->rasterize("A", 48, "HelveticaNeue-Bold");
  ASSERT_FALSE(picture.empty());
  EXPECT_GT(inkOf(picture), 0u);
  // Every side is the ink box plus 24 pixels: the ink reaches within a pixel of the border on all four sides
  // and the border itself is empty.
  const auto [first, end] = inkColumns(picture);
  EXPECT_EQ(first, 24u);
  EXPECT_EQ(end, picture.width - 24);
  const auto [top, bottom] = inkRows(picture);
  EXPECT_EQ(top, 24u);
  EXPECT_EQ(bottom, picture.height - 24);
  EXPECT_NEAR(double(picture.height - 48), 0.72 * 48, 3.0);  // a capital's height in a sans
}

TEST(TextRasterizer, EveryPictureIsItsInkBoxWithAnEmptyBorder) {
  auto words = makeWords();
  ASSERT_TRUE(words);
  struct Case {
    const char* text;
    double points;
    const char* face;
  };
  const Case cases[] = {
      {"gjpqy", 37.5, "Optima-Bold"},               // below the baseline, at a size between whole pixels
      {"\xC3\x85\xC3\x89", 61, "Copperplate-Bold"},  // accents above the capitals
      {"fly", 90, "Georgia-Italic"},                 // a slanted face whose ink leans past its letters' boxes
      {"two\nlines of it", 33.3, nullptr},          // more than one baseline
      {"\xE2\x80\x94-", 12, "Courier-Bold"},          // small: a dash's ink is a pixel or two tall
  };
  // The ink box is measured from the letters' outlines, so a pixel it holds at its edge may be covered too
  // little to register; none outside it is covered at all.
  for (const Case& c : cases) {
    const TextPicture picture = words->rasterize(c.text, c.points, c.face);
    ASSERT_FALSE(picture.empty()) << c.text;
    const auto [left, right] = inkColumns(picture);
    const auto [top, bottom] = inkRows(picture);
    EXPECT_TRUE(left == 24u || left == 25u) << c.text << " " << left;
    EXPECT_TRUE(right == picture.width - 24 || right == picture.width - 25) << c.text << " " << right;
    EXPECT_TRUE(top == 24u || top == 25u) << c.text << " " << top;
    EXPECT_TRUE(bottom == picture.height - 24 || bottom == picture.height - 25) << c.text << " " << bottom;
  }
}

TEST(TextRasterizer, BlankTextIsAnEmptyBorder) {
  auto words = makeWords();
  ASSERT_TRUE(words);
  const TextPicture picture = words->rasterize("   ", 40, nullptr);
  ASSERT_FALSE(picture.empty());
  EXPECT_EQ(picture.width, 48u);
  EXPECT_EQ(picture.height, 48u);
  EXPECT_EQ(inkOf(picture), 0u);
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

TEST(TextRasterizer, RunsOfNoSizeTakeNoLineAndNoPlacement) {
  auto words = makeWords();
  ASSERT_TRUE(words);
  std::vector<TextPlacement> placements;
  const TextPicture picture = words->rasterizeRuns({{"twenty", 20}, {"none", 0}, {"thirty", 30}}, nullptr, &placements);
  ASSERT_FALSE(picture.empty());
  ASSERT_EQ(placements.size(), 2u);
  EXPECT_EQ(placements[1].top, placements[0].bottom);
  EXPECT_EQ(placements[0].bottom, std::ceil(placements[0].bottom));  // line heights are whole pixels
  EXPECT_GT(placements[1].bottom - placements[1].top, placements[0].bottom - placements[0].top);
  EXPECT_EQ(float(picture.height), placements[1].bottom + 24.0f);
}

TEST(TextRasterizer, LettersAndBlanksOfARun) {
  auto words = makeWords();
  ASSERT_TRUE(words);
  struct Case {
    const char* label;
    std::string text;
    std::vector<bool> spaces;  // one a letter
  };
  const Case cases[] = {
      {"a mark joins its letter", "e\xCC\x81", {false}},
      {"a joiner binds a woman and a rocket", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x80", {false}},
      {"a blank between letters", "a b", {false, true, false}},
      {"a skin tone stays with its hand", "\xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD!", {false, false}},
      {"a variation selector stays with its letter", "\xE2\x9D\xA4\xEF\xB8\x8F.", {false, false}},
      {"a tab", "a\tb", {false, true, false}},
      {"the next-line control", "a\xC2\x85" "b", {false, true, false}},
      {"an ogham blank and an ideographic blank", "\xE1\x9A\x80\xE3\x80\x80", {true, true}},
      {"the thin, the narrow no-break and the mathematical blanks", "\xE2\x80\x89\xE2\x80\xAF\xE2\x81\x9F",
       {true, true, true}},
      {"a zero width space is not blank", "a\xE2\x80\x8B", {false, false}},
  };
  for (const Case& c : cases) {
    std::vector<TextPlacement> placements;
    ASSERT_FALSE(words->rasterizeRuns({{c.text, 48}, {"x", 48}}, nullptr, &placements).empty()) << c.label;
    ASSERT_EQ(placements.size(), 2u) << c.label;
    EXPECT_EQ(placements[0].spaces, c.spaces) << c.label;
    ASSERT_EQ(placements[0].edges.size(), c.spaces.size() + 1) << c.label;
    for (std::size_t i = 1; i < placements[0].edges.size(); ++i)
      EXPECT_GE(placements[0].edges[i], placements[0].edges[i - 1]) << c.label << " edge " << i;
  }
}

TEST(TextRasterizer, LineBreaksAreBlanksOfARunNotLaidOut) {
  auto words = makeWords();
  ASSERT_TRUE(words);
  // The line and the paragraph separators break the line, so the run takes no room, yet each still counts as
  // a blank letter.
  for (const std::string breakText : {"\xE2\x80\xA8", "\xE2\x80\xA9", "\r"}) {
    std::vector<TextPlacement> placements;
    words->rasterizeRuns({{"a" + breakText + "b", 30}, {"x", 30}}, nullptr, &placements);
    ASSERT_EQ(placements.size(), 2u);
    EXPECT_EQ(placements[0].top, placements[0].bottom);
    EXPECT_EQ(placements[0].spaces, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(placements[0].edges, std::vector<float>(4, 24.0f));
  }
}

TEST(TextRasterizer, AStackTooTallIsRefusedButStillPlaced) {
  auto words = makeWords();
  ASSERT_TRUE(words);
  struct Case {
    const char* label;
    std::vector<TextRun> runs;
  };
  const Case cases[] = {
      {"two lines each within the largest size", {{"I", 9000}, {"I", 9000}}},
      {"a line beyond the largest size", {{"Hi", 40}, {"Hi", 1e9}}},
  };
  for (const Case& c : cases) {
    std::vector<TextPlacement> placements;
    EXPECT_TRUE(words->rasterizeRuns(c.runs, nullptr, &placements).empty()) << c.label;
    ASSERT_EQ(placements.size(), 2u) << c.label;
    EXPECT_EQ(placements[1].top, placements[0].bottom) << c.label;
    EXPECT_GT(placements[1].bottom, 16384.0f - 24.0f) << c.label;
  }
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
