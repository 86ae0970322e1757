// The settings a painting reads at opening for its passes and frames, from their texts.
#include <gtest/gtest.h>

#include <cmath>

#include "painting/PaintingSettings.h"
#include "testing/ScopedEnvironment.h"

namespace lum::testing {
namespace {

TEST(PaintingSettings, EachTextReadAsItsSettingAsks) {
  struct Case {
    const char* text;
    std::int32_t tile, mode;
    std::int64_t frames;
  };
  // Each row gives one text and what each reader makes of it: "9" is tile 9, mode 4 and 9 frames,
  // and "-3" is the default tile 16, mode 0 and 0 frames. Unset, empty or non-numeric text gives
  // 16, 0 and -1, and an overflowing number gives tile 1 << 20 and the largest 64-bit frame count.
  const Case cases[] = {
      {nullptr, 16, 0, -1}, {"", 16, 0, -1},   {"1", 16, 1, 1},      {"2", 2, 2, 2},
      {"9", 9, 4, 9},       {"-3", 16, 0, 0},  {"word", 16, 0, -1},  {"4x", 16, 0, -1},
      {"32", 32, 4, 32},    {"99999999999999999999", 1 << 20, 4, 9223372036854775807LL},
  };
  for (const Case& c : cases) {
    const char* what = c.text != nullptr ? c.text : "unset";
    EXPECT_EQ(steerTile(c.text), c.tile) << what;
    EXPECT_EQ(grainMapMode(c.text), c.mode) << what;
    EXPECT_EQ(tracedFramesLimit(c.text), c.frames) << what;
  }
}

TEST(PaintingSettings, TheSailKeepsTheFractionOfItsNumber) {
  struct Case {
    const char* text;
    float turn;
  };
  // Negative numbers wrap into [0, 1): -0.25 turns to 0.75. Infinite, not-a-number, unreadable or
  // unset text gives -1.
  const Case cases[] = {{"2.75", 0.75f}, {"-0.25", 0.75f}, {"0", 0.0f},  {"1", 0.0f},
                        {"inf", -1.0f},  {"nan", -1.0f},   {"x", -1.0f}, {nullptr, -1.0f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(sailTurn(c.text), c.turn) << (c.text != nullptr ? c.text : "unset");
  }
  // -1e-12 wraps to just under 1, which a float could round up to a whole turn.
  EXPECT_LT(sailTurn("-1e-12"), 1.0f) << "a fraction just below a whole turn stays below it";
}

TEST(PaintingSettings, ReadTogetherFromTheEnvironment) {
  ScopedEnvironment environment;
  // An empty value still counts as set for steer and lights-on, but not for the plate.
  environment.set("LUM_PAINTING_STEER", "");
  environment.set("LUM_PAINTING_GRAIN_MAP", "3");
  environment.set("LUM_PAINTING_LIGHTS_ON", "");
  environment.set("LUM_PAINTING_PLATE", "");
  // As with "-3" above, a negative frame count is read as 0.
  environment.set("LUM_PAINTING_TRACED_FRAMES", "-4");
  environment.set("LUM_PAINTING_SAIL", "0.5");
  const PaintingSettings settings = readPaintingSettings();
  EXPECT_TRUE(settings.steer) << "set, whatever its value";
  EXPECT_EQ(settings.steerTile, 16);
  EXPECT_EQ(settings.mapMode, 3);
  EXPECT_TRUE(settings.lightsOn);
  EXPECT_FALSE(settings.writesPlate) << "an empty plate names nothing to write";
  EXPECT_FALSE(settings.plateRehearsal);
  EXPECT_EQ(settings.tracedFrames, 0);
  EXPECT_FALSE(settings.liveLog);
  EXPECT_FLOAT_EQ(settings.sail, 0.5f);
}

}  // namespace
}  // namespace lum::testing
