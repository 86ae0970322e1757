// The Falls' camera commands: each steps its setting (back and aim within their bounds, turn and up without),
// the reply names the view, and the isometric view toggled twice gives back the perspective one unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "places/vol3/falls/CascadeEffect.h"

namespace lum {
namespace {

TEST(CascadeCamera, CommandsStepTheEyeWithinItsBounds) {
  struct Case {
    const char* what;
    std::vector<int> arguments;
    float turn, up, back, aim;
  };
  const std::vector<Case> cases = {
      {"turn left and right", {0, 0, 1}, 0.6458f - 0.21f, 0.65f, 2.0f, 0.55f},
      {"up is not bounded", std::vector<int>(100, 2), 0.6458f, 10.65f, 2.0f, 0.55f},
      {"back stops at 0.3", std::vector<int>(20, 4), 0.6458f, 0.65f, 0.3f, 0.55f},
      {"aim stops at -0.6", std::vector<int>(40, 7), 0.6458f, 0.65f, 2.0f, -0.6f},
      {"aim stops at 1.6", std::vector<int>(40, 8), 0.6458f, 0.65f, 2.0f, 1.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CascadeEffect falls;
    for (const int argument : c.arguments) ASSERT_TRUE(falls.command(8, argument).handled);
    EXPECT_NEAR(falls.eye().turn, c.turn, 1e-4f);
    EXPECT_NEAR(falls.eye().up, c.up, 1e-3f);
    EXPECT_NEAR(falls.eye().back, c.back, 1e-4f);
    EXPECT_NEAR(falls.eye().aim, c.aim, 1e-4f);
  }
}

TEST(CascadeCamera, TheIsometricViewTogglesBackAndOtherCommandsAreNotHandled) {
  CascadeEffect falls;
  // One step of turn: 0.6458 + 0.21 = 0.8558 rad, which reads as 49 degrees in the reply.
  falls.command(8, 1);
  const CascadeUniforms before = falls.uniforms();
  // Argument 6 toggles the isometric view, and the reply names the view it switched to.
  const CommandResult on = falls.command(8, 6);
  EXPECT_TRUE(on.handled);
  EXPECT_TRUE(on.on);
  EXPECT_EQ(on.message, "camera: turn 49 deg, 0.65 heights up, 2.00 back, aim 0.55, isometric");
  const CommandResult off = falls.command(8, 6);
  EXPECT_FALSE(off.on);
  EXPECT_EQ(off.message.substr(off.message.size() - 11), "perspective");
  // After two toggles the perspective eye and forward vector are exactly what they were.
  EXPECT_EQ(falls.uniforms().eye, before.eye);
  EXPECT_EQ(falls.uniforms().forward, before.forward);
  // Only listed arguments of command 8 are handled; command 7 is not handled at all, while command
  // 9 is handled as a frame grab.
  EXPECT_FALSE(falls.command(8, 9).handled);
  EXPECT_FALSE(falls.command(7, 0).handled);
  const CommandResult grab = falls.command(9, 0);
  EXPECT_TRUE(grab.handled);
  EXPECT_EQ(grab.message, "frame grab: on its way to the sketch board");
}

}  // namespace
}  // namespace lum
