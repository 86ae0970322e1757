// The identity text by which pipelines are told apart in the device's store, the asked list and the list file.
#include <gtest/gtest.h>

#include "render/PipelineRecipe.h"

namespace lum {
namespace {

using namespace std::string_literals;

// In a key, RGBA16Float shows as "0," and depth sets the first of the five flag digits, giving
// "10000".
PipelineSettings oneTargetWithDepth() {
  PipelineSettings settings;
  settings.colors = {PixelFormat::RGBA16Float};
  settings.depth = true;
  return settings;
}

// The "s" suffix makes a std::string that keeps the embedded \0 separators; a plain char pointer
// would end the comparison at the first one.
TEST(RecipeKey, WritesNamesApartThenTheSettings) {
  EXPECT_EQ(recipeKey("fullscreenVertex", "formationSmokeFragment", oneTargetWithDepth()),
            "fullscreenVertex\0formationSmokeFragment\0"s "0,10000,1,2");
}

TEST(RecipeKey, TellsApartWhatMatters) {
  PipelineSettings plain;
  PipelineSettings coverage;
  coverage.coverage = true;
  PipelineSettings masks;
  masks.writes = {3, 15};
  PipelineSettings tessellated;
  tessellated.tessellated = true;
  tessellated.tessLevel = 64;
  PipelineSettings levelOnly;
  levelOnly.tessLevel = 64;
  PipelineSettings kindZeroFive;
  kindZeroFive.constants = {{7, 0, 5}};
  PipelineSettings kindZeroOne;
  kindZeroOne.constants = {{7, 0, 1}};

  // The \0 after each name keeps "ab" with "c" apart from "a" with "bc".
  EXPECT_NE(recipeKey("ab", "c", plain), recipeKey("a", "bc", plain));
  // An empty fragment still gets its \0, and an empty colour list adds nothing before the flags.
  EXPECT_EQ(recipeKey("v", "", plain), "v\0\0"s "00000,1,2");
  EXPECT_EQ(recipeKey("v", "f", coverage), "v\0f\0"s "00000,1,2,coverage");
  EXPECT_EQ(recipeKey("v", "f", masks), "v\0f\0"s "00000,1,2/3/15");
  EXPECT_EQ(recipeKey("v", "f", tessellated), "v\0f\0"s "00000,1,2|tessellated:64");
  // The tessellation level counts only when tessellated is set.
  EXPECT_EQ(recipeKey("v", "f", levelOnly), recipeKey("v", "f", plain));
  EXPECT_NE(recipeKey("v", "f", kindZeroFive), recipeKey("v", "f", kindZeroOne));
  EXPECT_EQ(recipeKey("v", "f", kindZeroFive), "v\0f\0"s "00000,1,2|7:0:5");
}

TEST(RecipeKeyOf, LeavesThePlaceOutAndKernelsTheirSettings) {
  PipelineRecipe first{PipelineRecipe::kGraphics, "formation", "v", "f", oneTargetWithDepth()};
  PipelineRecipe second = first;
  second.place = "orchard";
  // The place is left out of the recipe key but kept in the place key, so two places using one
  // recipe share its recipe key.
  EXPECT_EQ(recipeKeyOf(first), recipeKeyOf(second));
  EXPECT_NE(placeKeyOf(first), placeKeyOf(second));

  PipelineRecipe kernel{PipelineRecipe::kKernel, "a", "clothKernel", "", {}};
  PipelineRecipe otherKernel{PipelineRecipe::kKernel, "b", "clothKernel", "ignored", oneTargetWithDepth()};
  // A kernel's key is "kernel", a newline and its name; its place, fragment and settings play no
  // part.
  EXPECT_EQ(recipeKeyOf(kernel), "kernel\nclothKernel");
  EXPECT_EQ(recipeKeyOf(kernel), recipeKeyOf(otherKernel));
}

}  // namespace
}  // namespace lum
