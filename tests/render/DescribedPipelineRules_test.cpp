// The rules a described pipeline must keep before it is made, as one table: each refusal's sentence, and the
// near misses that are made (a depth-only pipeline, fewer write masks than targets, no blending into whole
// numbers). What the accepted ones become is checked against the settings the device makes pipelines from.
#include <gtest/gtest.h>

#include <functional>

#include "render/vulkan/PipelineMaking.h"

namespace lum {
namespace {

using vulkan::detail::describedRefusal;
using vulkan::detail::describedSettings;

// The base every case starts from: vertex "v" and fragment "f", so each refusal names the pipeline
// 'v/f', and two colour targets, one of normalised bytes and one of half floats, both of which may
// be blended.
PipelineDescription drawing() {
  PipelineDescription description;
  description.vertex = "v";
  description.fragment = "f";
  description.colors = {PixelFormat::RGBA8Unorm, PixelFormat::RGBA16Float};
  return description;
}

// Each case edits a fresh copy of `drawing()`, so no case sees another's change, and its refusal
// is compared whole, word for word, with an empty string meaning the description was accepted.
TEST(DescribedPipelineRules, EachRefusalHasItsSentenceAndTheNearMissesAreMade) {
  const std::string wholeNumbers =
      "The pipeline 'v/f' blends into a target of whole numbers, which is never blended (RenderDevice, "
      "pipelineBlendsWholeNumbers); it is not made.  This is a fault in the program.";
  const std::string tables =
      "The pipeline 'v/f' asks for tables of functions, which Vulkan does not have in a draw; the translator has "
      "resolved them (tablesCompiledWhole), so ask for it with none.  This is a fault in the program.";
  // The name reads 'v/' because every case that expects this sentence clears the fragment
  // function.
  const std::string depthAlone =
      "The pipeline 'v/' has no fragment function, so it draws depth alone: it was asked with a colour target or "
      "with no depth, and is refused.  This is a fault in the program.";
  const std::string masks =
      "The pipeline 'v/f' names the channels of a colour target it does not have, or channels ColorWriteMask has "
      "no bit for, and is refused.  This is a fault in the program.";
  struct Case {
    const char* name;
    std::function<void(PipelineDescription&)> change;
    std::string refusal;  // empty: made
  };
  // The lambdas chain assignments with the comma operator. The two targets take masks {1} and {0,
  // 15}, but three masks for two targets are refused, as is 16, the first value above the four
  // channel bits 1, 2, 4 and 8. The case with both whole-number blending and a table expects only
  // the whole-number sentence, which fixes the order the rules are checked in.
  const std::vector<Case> cases{
      {"two colour targets, nothing else", [](auto&) {}, ""},
      {"blending into R32Uint", [](auto& d) { d.colors = {PixelFormat::R32Uint}, d.blendMode = d.kAdditive; },
       wholeNumbers},
      {"the least of R8Uint and a float target",
       [](auto& d) { d.colors = {PixelFormat::RGBA8Unorm, PixelFormat::R8Uint}, d.blendMode = d.kLeast; },
       wholeNumbers},
      {"R16Uint written without blending", [](auto& d) { d.colors = {PixelFormat::R16Uint}; }, ""},
      {"a table of functions", [](auto& d) { d.tables = {{1, {"shade"}}}; }, tables},
      {"blending whole numbers is said before tables",
       [](auto& d) { d.colors = {PixelFormat::R8Uint}, d.blendMode = d.kBlend, d.tables = {{1, {}}}; },
       wholeNumbers},
      {"depth alone", [](auto& d) { d.fragment.clear(), d.colors.clear(), d.depth = 1; }, ""},
      {"no fragment, a colour target and depth", [](auto& d) { d.fragment.clear(), d.depth = 1; }, depthAlone},
      {"no fragment and no depth", [](auto& d) { d.fragment.clear(), d.colors.clear(); }, depthAlone},
      {"fewer masks than targets", [](auto& d) { d.writeMasks = {1}; }, ""},
      {"a mask for each target, none and all", [](auto& d) { d.writeMasks = {0, 15}; }, ""},
      {"more masks than targets", [](auto& d) { d.writeMasks = {15, 15, 15}; }, masks},
      {"a mask with a bit above alpha", [](auto& d) { d.writeMasks = {16}; }, masks},
  };
  for (const Case& c : cases) {
    // Names the failing case in gtest's output, since every case runs in one test.
    SCOPED_TRACE(c.name);
    PipelineDescription description = drawing();
    c.change(description);
    EXPECT_EQ(describedRefusal(description), c.refusal);
  }
}

// One blend mode byte becomes three flags: any mode but kNoBlending sets `blend`, and kAdditive
// and kLeast each add their own flag beside it, so at most one of `additive` and `least` is ever
// set.
TEST(DescribedPipelineRules, BlendModesBecomeTheDevicesThreeOptions) {
  struct Case {
    std::uint8_t mode;
    bool blend, additive, least;
  };
  const std::vector<Case> cases{{PipelineDescription::kNoBlending, false, false, false},
                                {PipelineDescription::kBlend, true, false, false},
                                {PipelineDescription::kAdditive, true, true, false},
                                {PipelineDescription::kLeast, true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    PipelineDescription description = drawing();
    description.blendMode = c.mode;
    description.writeMasks = {3};
    description.samples = 4;
    // Sample count and coverage are set to values other than the defaults so the check shows they
    // are carried into the settings; a coverage of 1 becomes `true`.
    description.coverage = 1;
    const PipelineSettings settings = describedSettings(description);
    EXPECT_EQ(settings.blend, c.blend);
    EXPECT_EQ(settings.additive, c.additive);
    EXPECT_EQ(settings.least, c.least);
    EXPECT_EQ(settings.colors, description.colors);
    EXPECT_EQ(settings.writes, std::vector<std::uint8_t>{3});
    EXPECT_EQ(settings.samples, 4u);
    EXPECT_TRUE(settings.coverage);
  }
}

}  // namespace
}  // namespace lum
