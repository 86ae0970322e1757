// The warm-up's order, the places it keeps and the list sum that tells a later run its cache is complete.
#include <gtest/gtest.h>

#include "render/PipelinesAhead.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

// Every recipe made here shares the fragment "f", so two with the same vertex name are one recipe
// in two places.
PipelineRecipe recipe(std::string place, std::string vertex) {
  return {PipelineRecipe::kGraphics, std::move(place), std::move(vertex), "f", {}};
}

std::vector<std::string> placesOf(const std::vector<PipelineRecipe>& recipes) {
  std::vector<std::string> places;
  for (const auto& r : recipes) places.push_back(r.place + ":" + r.name);
  return places;
}

TEST(PipelinesAhead, OrdersTheFirstPlaceLast) {
  const std::vector<std::string> places = {"p1", "p2", "p3", "p4", "p5"};
  const std::vector<PipelineRecipe> recipes = {recipe("p1", "a"), recipe("p3", "c"), recipe("", "z"),
                                               recipe("p5", "e"), recipe("p2", "b"), recipe("p4", "d"),
                                               recipe("p4", "a"), recipe("elsewhere", "x")};
  // Recipes with no place come first, then the places after "p3" in list order, wrapping round,
  // with "p3" last; "elsewhere" is not a listed place and is dropped. p1:a is missing because
  // p4:a, the same recipe, comes earlier in this order, and within p4, d stays ahead of a as
  // given.
  EXPECT_EQ(placesOf(orderRecipesForWarmUp(recipes, places, "p3")),
            (std::vector<std::string>{":z", "p4:d", "p4:a", "p5:e", "p2:b", "p3:c"}));
  // With an unknown first place the order starts at p1, so p1:a is kept this time.
  EXPECT_EQ(placesOf(orderRecipesForWarmUp(recipes, places, "unknown")).front(), ":z");
  EXPECT_EQ(placesOf(orderRecipesForWarmUp(recipes, places, "unknown"))[1], "p1:a");
}

TEST(PipelinesAhead, KeepsThePlacesAPersonCanOpen) {
  const std::vector<std::string> places = {"p1"};
  const std::vector<PipelineRecipe> recipes = {recipe("p1", "a"), recipe("gone", "b"), recipe("", "c"),
                                               recipe("p1", "c")};
  // p1:c is dropped as the same recipe as ":c", which comes earlier, and "gone" is not a listed
  // place.
  EXPECT_EQ(placesOf(filterRecipesByPlace(recipes, places)), (std::vector<std::string>{"p1:a", ":c"}));
  // Names come from every recipe, dropped places included, sorted and without repeats: the
  // vertices a, b, c and the shared fragment f.
  EXPECT_EQ(shaderNamesOf(recipes), (std::vector<std::string>{"a", "b", "c", "f"}));
}

TEST(PipelinesAhead, SumsRecipesAndShaderFiles) {
  testing::TempFolder folder;
  testing::writeFile(folder.file("a.spv"), "1234");
  const std::vector<PipelineRecipe> recipes = {recipe("p1", "a")};
  const std::vector<std::string> names = {"a", "missing"};
  const auto facts = shaderFileFacts(folder.path(), names);
  ASSERT_EQ(facts.size(), 2u);
  EXPECT_TRUE(facts[0].exists);
  EXPECT_EQ(facts[0].size, 4u);
  EXPECT_FALSE(facts[1].exists);
  // The sum covers the shader files' facts as well as the recipes, so a changed write time or
  // another place changes it, as the lines below show.
  const std::uint64_t sum = pipelineListSum(recipes, facts);
  EXPECT_NE(sum, 0u);
  EXPECT_EQ(pipelineListSum(recipes, facts), sum);
  auto touched = facts;
  touched[0].written += 1;
  EXPECT_NE(pipelineListSum(recipes, touched), sum);
  EXPECT_NE(pipelineListSum(std::vector{recipe("p2", "a")}, facts), sum);
  // Even an empty list sums to a nonzero value.
  EXPECT_NE(pipelineListSum({}, {}), 0u);
}

}  // namespace
}  // namespace lum
