// The framing text: what each line sets, the lines that fail and the message that names them, and the checks
// opening makes of a whole text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "painting/Framing.h"
#include "painting/LampGroups.h"
#include "painting/PaintingRows.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

constexpr const char* kHead = "place p\ntrace pTraceFragment\n";

bool parses(const std::string& text, Framing& framing, std::string& error) {
  return framingText(kHead + text, "p", framing, error);
}

TEST(Framing, FailingLinesAreNamedWithTheirNumberAndText) {
  struct Case {
    const char* text;
  };
  // Each case must fail. Some fail by value: knob3 is accepted below, but knob4 and knob33 are
  // not, and free2 parses but free0 does not. Others fail on a word or a count: seventeen group
  // names, an ON naming a thing with no earlier line, a repeated FIXED, cords that are too large
  // or not plain numbers, RIDES y, and a bare SPIN word.
  const Case cases[] = {
      {"eye 1 2"},
      {"knob4 1 2 3 4"},
      {"knob33 1 2 3 4"},
      {"knob 1 2 3 4"},
      {"free0 1 0 0 0 1 0 6500"},
      {"camera 0 1 2 0 1 0 0"},
      {"camera 0 1 2 0 1 0 35 -1"},
      {"groups a b c d e f g h i j k l m n o p q"},
      {"thing a 0 0 0 0 1 1 1 1 ON a"},
      {"thing a 0 0 0 0 1 1 1 1 FIXED FIXED"},
      {"thing a 0 0 0 0 1 1 1 1 CORD 1.5"},
      {"thing a 0 0 0 0 1 1 1 1 CORD 0.5x"},
      {"thing a 0 0 0 0 1 1 1 1 CORD half"},
      {"thing a 0 0 0 0 1 1 1 1 RIDES y"},
      {"thing a 0 0 0 0 1 1 1 1 SPIN"},
      {"unknown 1"},
  };
  for (const Case& c : cases) {
    Framing framing;
    std::string error;
    EXPECT_FALSE(parses(std::string("# a comment\n\n") + c.text + "\n", framing, error)) << c.text;
    EXPECT_EQ(error, std::string("line 5 is not understood: ") + c.text);
  }
}

TEST(Framing, AcceptedLinesSetTheirFields) {
  Framing framing;
  std::string error;
  // The trailing "extra" on the eye line is ignored, and "(" starts a remark that ends the second
  // groups line, so that line gives only a and b. The later groups line takes the earlier one's
  // place.
  ASSERT_TRUE(parses("eye 1 2 3 extra\nknob3 1 2 3 4\nfree2 1 0.5 1 2 0.3 1 3000\ncamera 0 1 2 0 1 0 35\n"
                     "camera 1 1 1 0 0 0 50 2\ngroups one two\ngroups a b (remark c\n"
                     "thing base 1 0 0 90 2 1 0.5 1 FIXED\nthing top 0 0 0 0 1 1 1 0 ON base CORD 0.5 RIDES z\n"
                     "light 10 20 -3\n",
                     framing, error))
      << error;
  EXPECT_EQ(framing.eye, (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(framing.knobs[3], (std::array<float, 4>{1, 2, 3, 4}));
  // The free lamps are numbered from one, so the free2 line fills freeLamps[1].
  EXPECT_EQ(framing.freeLamps[1].on, 1);
  EXPECT_EQ(framing.freeLamps[1].kelvin, 3000);
  ASSERT_EQ(framing.cameras.size(), 2u);
  // A camera line with only seven numbers keeps the default focus of -1, while the eighth number,
  // 2, sets the second camera's focus.
  EXPECT_EQ(framing.cameras[0].focus, -1);
  EXPECT_EQ(framing.cameras[1].focus, 2);
  EXPECT_EQ(framing.groups, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(framing.things[0].fixed, 1);
  // The parent is the index of the thing that ON names, and base is thing 0. The last of top's
  // eight numbers is 0, which gives shown 0, and RIDES z is read as 2.
  EXPECT_EQ(framing.things[1].parent, 0);
  EXPECT_EQ(framing.things[1].shown, 0);
  EXPECT_EQ(framing.things[1].cordGiven, 1);
  EXPECT_FLOAT_EQ(framing.things[1].cord, 0.5f);
  EXPECT_EQ(framing.things[1].rides, 2);
  EXPECT_EQ(framing.thingNames[1], "top");
}

// One Framing is parsed three times here, so each opening must stand on its own text and not on
// what an earlier parse left behind.
TEST(Framing, ThingsAreAtMostTwentyFourWithNamesOfTheirOwn) {
  std::string things;
  for (int i = 0; i < 24; ++i) things += "thing t" + std::to_string(i) + " 0 0 0 0 1 1 1 1\n";
  Framing framing;
  std::string error;
  EXPECT_TRUE(parses(things, framing, error)) << error;
  // Twenty-four things parse, but a twenty-fifth fails, and so does a second thing with a name
  // already used.
  EXPECT_FALSE(parses(things + "thing more 0 0 0 0 1 1 1 1\n", framing, error));
  EXPECT_FALSE(parses("thing a 0 0 0 0 1 1 1 1\nthing a 0 0 0 0 1 1 1 1\n", framing, error));
}

TEST(Framing, TheWholeTextMustBeThePaintingsAndNameItsTracer) {
  Framing framing;
  std::string error;
  // The empty text fails before any line is read, and a text of only a comment and a blank line
  // has no place line, so the painting it names is ''.
  EXPECT_FALSE(framingText("", "p", framing, error));
  EXPECT_EQ(error, "the framing is empty, or could not be read");
  EXPECT_FALSE(framingText("# only\n\n", "p", framing, error));
  EXPECT_EQ(error, "it is the framing of '', not of 'p'");
  EXPECT_FALSE(framingText("place p\n", "p", framing, error));
  EXPECT_EQ(error, "it names no trace fragment");
  EXPECT_TRUE(framingText(kHead, "p", framing, error));
  // The head alone is a whole framing, and an eye that is never given defaults to (0, 1.5, 3).
  EXPECT_EQ(framing.eye, (std::array<float, 3>{0, 1.5f, 3}));
}

// Every stand-in framing the program ships parses, is its painting's and names the painting's tracer, with the
// lamp groups its row counts: a painting with a framing row is traced in as many groups as the row styles, so
// its free lamps stay off; one without a row lights its free lamps as one more group.
TEST(Framing, EveryShippedFramingOpens) {
  struct Case {
    const char* name;
    const char* tracer;
    std::size_t named, total;
  };
  const Case cases[] = {{"spanishlace", "spanishLaceTraceFragment", 3, 3},
                        {"dutchlace", "dutchLaceTraceFragment", 3, 3},
                        {"delftroom", "delftRoomTraceFragment", 8, 8},
                        {"longwater", "longWaterTraceFragment", 3, 3},
                        {"plunge", "plungeTraceFragment", 3, 4},
                        {"nightoffice", "nightOfficeTraceFragment", 10, 10},
                        {"copperkitchen", "copperKitchenTraceFragment", 4, 4},
                        {"parasol", "parasolTraceFragment", 3, 4},
                        {"laboca", "laBocaTraceFragment", 3, 4}};
  for (const Case& c : cases) {
    // If a file is missing, the stream stays empty, and the assertion then prints the
    // empty-framing message with the painting's name.
    std::ifstream file(buildFolder() + "/Resources/" + c.name + ".framing");
    std::stringstream text;
    text << file.rdbuf();
    Framing framing;
    std::string error;
    ASSERT_TRUE(framingText(text.str(), c.name, framing, error)) << c.name << ": " << error;
    EXPECT_EQ(framing.traceFragment, c.tracer);
    // The named count is the framing's own groups lines. The total is what lampGroupNames makes of
    // them: one more than named for plunge, parasol and laboca.
    EXPECT_EQ(framing.groups.size(), c.named) << c.name;
    EXPECT_EQ(lampGroupNames(framing).size(), c.total) << c.name;
    // A painting with no framing row skips this check, so only paintings that have a row must
    // agree with its groupCount.
    if (const FramingRow* row = framingRowByName(c.name)) {
      EXPECT_EQ(static_cast<std::size_t>(row->groupCount), c.total) << c.name << ": the row's own count";
    }
  }
}

}  // namespace
}  // namespace lum::testing
