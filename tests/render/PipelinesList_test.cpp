// The pipelines list file: reading lines as a table of accepted and passed-over cases, whole texts, merging,
// counting per place, taking one place's recipes and the shutdown job's text.
#include <gtest/gtest.h>

#include "render/PipelinesList.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

// Sixteen space-separated fields: the word, the place, the vertex, the fragment, then twelve
// settings as name=value, where "-" stands for an empty list or no tessellation.
const std::string kFormationLine =
    "pipeline formation fullscreenVertex formationSmokeFragment colors=0 depth=1 stencil=0 blend=0 additive=0 "
    "least=0 samples=1 depthformat=2 coverage=0 writes=- constants=- tess=-";

// Replaces one field's whole token, from just after its leading space up to the next space or the
// line's end, with `value`, which carries its own "name="; for example ("depth", " depth=1")
// leaves two spaces before depth.
std::string pipelineLine(const std::string& field, const std::string& value) {
  std::string line = kFormationLine;
  const auto at = line.find(" " + field + "=");
  const auto end = line.find(' ', at + 1);
  return line.replace(at + 1, (end == std::string::npos ? line.size() : end) - at - 1, value);
}

PipelineRecipe graphics(std::string place, std::string vertex) {
  return {PipelineRecipe::kGraphics, std::move(place), std::move(vertex), "f", {}};
}

TEST(PipelinesList, WritesTheFormationExampleAndReadsItBack) {
  PipelineRecipe recipe = graphics("formation", "fullscreenVertex");
  recipe.fragment = "formationSmokeFragment";
  recipe.settings.colors = {PixelFormat::RGBA16Float};
  recipe.settings.depth = true;
  // Writing the recipe reproduces the example exactly, so unset settings are written as the zeros,
  // ones and hyphens shown.
  EXPECT_EQ(recipeLine(recipe), kFormationLine);
  auto read = parseRecipeLine(kFormationLine);
  ASSERT_TRUE(read);
  EXPECT_EQ(recipeKeyOf(*read), recipeKeyOf(recipe));
  EXPECT_EQ(read->place, "formation");

  PipelineRecipe full = recipe;
  full.settings.writes = {1, 15};
  full.settings.constants = {{7, 3, 5}, {1, 0, 0}};
  full.settings.tessellated = true;
  full.settings.tessLevel = 0;
  full.settings.blend = full.settings.additive = full.settings.coverage = true;
  full.settings.samples = 4;
  // With every setting away from its default, writing a line read back from a written line gives
  // the same text, so nothing is lost in the round trip.
  EXPECT_EQ(recipeLine(*parseRecipeLine(recipeLine(full))), recipeLine(full));
  // A kernel's line has only three fields, with "-" for its empty place.
  EXPECT_EQ(recipeLine({PipelineRecipe::kKernel, "", "clothKernel", "", {}}), "kernel - clothKernel");
}

struct LineCase {
  const char* what;
  std::string line;
  bool accepted;
};

TEST(PipelinesList, ReadsOrPassesOverEachLine) {
  const std::string name128(128, 'a');
  // Numbers are plain digits: "-0" passes as zero, but "+1" and "-1" do not. Colour 19, mask 16
  // and constant kind 4 are out of range, samples must fit 32 bits, flags are a single 0 or 1,
  // names stop at 128 characters and refuse a hyphen or full stop, and a place is "-" alone or has
  // no leading hyphen.
  const std::vector<LineCase> cases = {
      {"the example", kFormationLine, true},
      {"a kernel with no place", "kernel - clothKernel", true},
      {"a kernel with a fourth field", "kernel - clothKernel extra", false},
      {"fifteen fields", kFormationLine.substr(0, kFormationLine.rfind(' ')), false},
      {"seventeen fields", kFormationLine + " tess=-", false},
      {"two spaces between fields", pipelineLine("depth", " depth=1"), false},
      {"colours empty", pipelineLine("colors", "colors="), true},
      {"colours with two commas", pipelineLine("colors", "colors=0,,1"), false},
      {"colour 19", pipelineLine("colors", "colors=19"), false},
      {"colour +1", pipelineLine("colors", "colors=+1"), false},
      {"colour -0", pipelineLine("colors", "colors=-0"), true},
      {"colour -1", pipelineLine("colors", "colors=-1"), false},
      {"depth format -0", pipelineLine("depthformat", "depthformat=-0"), true},
      {"depth 2", pipelineLine("depth", "depth=2"), false},
      {"write mask 16", pipelineLine("writes", "writes=16"), false},
      {"write mask 15", pipelineLine("writes", "writes=15"), true},
      {"a constant of two numbers", pipelineLine("constants", "constants=7:3"), false},
      {"a constant of kind 4", pipelineLine("constants", "constants=7:4:5"), false},
      {"the constant 7:3:5", pipelineLine("constants", "constants=7:3:5"), true},
      {"samples 0", pipelineLine("samples", "samples=0"), true},
      {"samples past 32 bits", pipelineLine("samples", "samples=4294967296"), false},
      {"samples with a sign", pipelineLine("samples", "samples=+1"), false},
      {"coverage of two characters", pipelineLine("coverage", "coverage=01"), false},
      {"tess 0", pipelineLine("tess", "tess=0"), true},
      {"tess empty", pipelineLine("tess", "tess="), false},
      {"a name of 128 characters", "kernel - " + name128, true},
      {"a name of 129 characters", "kernel - " + name128 + "a", false},
      {"a name with a hyphen", "kernel - cloth-kernel", false},
      {"a name with a full stop", "kernel - cloth.kernel", false},
      {"a place named by a hyphen and more", "kernel -x clothKernel", false},
      {"another first word", "pipelines - v f", false},
  };
  for (const LineCase& c : cases) EXPECT_EQ(parseRecipeLine(c.line).has_value(), c.accepted) << c.what;
}

TEST(PipelinesList, ReadsTheValuesItAccepts) {
  auto constant = parseRecipeLine(pipelineLine("constants", "constants=7:3:5"));
  ASSERT_TRUE(constant);
  ASSERT_EQ(constant->settings.constants.size(), 1u);
  EXPECT_EQ(constant->settings.constants[0].id, 7u);
  EXPECT_EQ(constant->settings.constants[0].kind, 3u);
  EXPECT_EQ(constant->settings.constants[0].value, 5u);
  EXPECT_TRUE(parseRecipeLine(pipelineLine("colors", "colors="))->settings.colors.empty());
  // "-0" reads as format 0, RGBA16Float, the colour the example writes as 0.
  EXPECT_EQ(parseRecipeLine(pipelineLine("colors", "colors=-0"))->settings.colors,
            std::vector<PixelFormat>{PixelFormat::RGBA16Float});
  EXPECT_EQ(parseRecipeLine(pipelineLine("writes", "writes=15"))->settings.writes, std::vector<std::uint8_t>{15});
  // "tess=0" turns tessellation on at level 0, while "tess=-" leaves it off.
  auto level0 = parseRecipeLine(pipelineLine("tess", "tess=0"));
  EXPECT_TRUE(level0->settings.tessellated);
  EXPECT_EQ(level0->settings.tessLevel, 0u);
  EXPECT_FALSE(parseRecipeLine(kFormationLine)->settings.tessellated);
  auto kernel = parseRecipeLine("kernel - clothKernel");
  EXPECT_TRUE(kernel->isKernel());
  EXPECT_TRUE(kernel->place.empty());
}

TEST(PipelinesList, ReadsWholeTexts) {
  const std::string header(kPipelinesListHeader);
  // The header must be the first line exactly: a trailing space or a byte-order mark before it
  // discards the whole text, while a CRLF line ending is accepted.
  EXPECT_TRUE(readPipelineList("").empty());
  EXPECT_TRUE(readPipelineList(header).empty());
  EXPECT_TRUE(readPipelineList(header + "\n").empty());
  EXPECT_EQ(readPipelineList(header + "\r\n" + kFormationLine + "\r\n").size(), 1u);
  EXPECT_TRUE(readPipelineList(header + " \n" + kFormationLine + "\n").empty());
  EXPECT_TRUE(readPipelineList("\xEF\xBB\xBF" + header + "\n" + kFormationLine + "\n").empty());
  // Comments, blank lines and unreadable lines are passed over, and the formation line given twice
  // counts once, so the two kept are that line and the kernel.
  const std::string text = header + "\n# a comment\n\n" + kFormationLine + "\nnonsense\n" + kFormationLine + "\nkernel orchard clothKernel";
  const auto list = readPipelineList(text);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].name, "clothKernel");
  std::string otherPlace = kFormationLine;
  // Replaces "formation", the nine characters after "pipeline ", with "orchard__": the same recipe
  // in another place is kept as a second entry.
  otherPlace.replace(9, 9, "orchard__");
  EXPECT_EQ(readPipelineList(header + "\n" + kFormationLine + "\n" + otherPlace + "\n").size(), 2u);
}

TEST(PipelinesList, MergesCountsAndTakes) {
  const std::vector<PipelineRecipe> file = {graphics("p", "A"), graphics("p", "B")};
  const std::vector<PipelineRecipe> run = {graphics("p", "B"), graphics("p", "C")};
  std::vector<std::string> names;
  // The file's recipes come first in their order, then the run's that are not already there.
  for (const auto& recipe : mergePipelineLists(file, run)) names.push_back(recipe.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));

  const std::vector<PipelineRecipe> counted = {graphics("p", "A"), graphics("p", "B"), graphics("p", "A"),
                                               graphics("", "C")};
  // The repeated A in p is counted once, and recipes with no place are left out of the counts.
  EXPECT_EQ(pipelinesPerPlace(counted), (std::map<std::string, std::int32_t>{{"p", 2}}));

  const std::vector<PipelineRecipe> both = {graphics("p", "A"), graphics("q", "A"), graphics("q", "B")};
  std::set<std::string> taken;
  std::vector<PipelineRecipe> out;
  // `taken` is shared between the calls and goes by recipe, not place, so q's A is skipped after p
  // took it and only q's B is added.
  takePlaceRecipes(both, taken, out, "p");
  takePlaceRecipes(both, taken, out, "q");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].place, "p");
  EXPECT_EQ(out[1].name, "B");
}

TEST(PipelinesList, ShutdownTextWritesOnlyWhatChanged) {
  const std::vector<PipelineRecipe> asked = {graphics("p", "A")};
  const std::string kept = pipelineListText(asked);
  // Nothing comes back when the kept text already holds every recipe asked, so there is nothing to
  // write.
  EXPECT_FALSE(pipelinesAskedText(kept, asked));
  // With no kept file and nothing asked, the text is the header line alone.
  EXPECT_EQ(*pipelinesAskedText(std::nullopt, {}), std::string(kPipelinesListHeader) + "\n");
  std::string crlf = kept;
  crlf.insert(crlf.find('\n'), "\r");
  // A kept text with a CRLF ending is given back in the plain-newline form, even though it already
  // holds every recipe asked.
  EXPECT_EQ(*pipelinesAskedText(crlf, asked), kept);
  // A newly asked recipe is added after the kept ones.
  EXPECT_EQ(*pipelinesAskedText(kept, std::vector{graphics("p", "B")}),
            pipelineListText(std::vector{graphics("p", "A"), graphics("p", "B")}));
}

TEST(PipelinesList, LoadsAFileUpToItsLimit) {
  testing::TempFolder folder;
  std::string text = std::string(kPipelinesListHeader) + "\n" + kFormationLine + "\n#";
  // Pads with '#' so that, with the final newline, the text is exactly kPipelinesListLimit bytes
  // long.
  text += std::string(kPipelinesListLimit - text.size() - 1, '#') + "\n";
  ASSERT_EQ(text.size(), kPipelinesListLimit);
  testing::writeFile(folder.file("exact.txt"), text);
  testing::writeFile(folder.file("over.txt"), text + "#");
  EXPECT_EQ(loadPipelineList(folder.file("exact.txt")).size(), 1u);
  // One byte over the limit, the whole file is refused rather than read in part; a missing file
  // and an empty path also give nothing.
  EXPECT_TRUE(loadPipelineList(folder.file("over.txt")).empty());
  EXPECT_TRUE(loadPipelineList(folder.file("missing.txt")).empty());
  EXPECT_TRUE(loadPipelineList("").empty());
}

}  // namespace
}  // namespace lum
