#pragma once
// The pipelines list file: which pipelines and kernels each place asked for on this computer, one recipe a
// line, so that a later run can make them ahead and can tell how many a place needs while it opens.
//   # Sonorelume pipelines 1
//   kernel <place or -> <kernel>
//   pipeline <place or -> <vertex> <fragment or -> colors=… depth=… stencil=… blend=… additive=… least=…
//            samples=… depthformat=… coverage=… writes=… constants=… tess=…
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/PipelineRecipe.h"

namespace lum {

inline constexpr std::string_view kPipelinesListHeader = "# Sonorelume pipelines 1";
inline constexpr std::size_t kPipelinesListLimit = 8388608;
inline constexpr std::string_view kPipelinesListName = "pipelines.txt";

// The file at `path`, or an empty list when the path is empty or the file is missing, unreadable, larger than
// the limit or not a list.
std::vector<PipelineRecipe> loadPipelineList(const std::string& path);
std::vector<PipelineRecipe> readPipelineList(std::string_view text);
std::optional<PipelineRecipe> parseRecipeLine(std::string_view line);

std::string recipeLine(const PipelineRecipe& recipe);
std::string pipelineListText(std::span<const PipelineRecipe> list);

// The first list's recipes, then the second's, each (place, identity) once, at its first position.
std::vector<PipelineRecipe> mergePipelineLists(std::span<const PipelineRecipe> first,
                                               std::span<const PipelineRecipe> second);

// For each place, the number of distinct pipelines and kernels it asked for; recipes with no place are not counted.
std::map<std::string, std::int32_t> pipelinesPerPlace(std::span<const PipelineRecipe> list);

// Appends the recipes of one place (an empty name: those with no place) whose identity is not yet taken.
void takePlaceRecipes(std::span<const PipelineRecipe> list, std::set<std::string>& taken,
                      std::vector<PipelineRecipe>& out, std::string_view place);

// The user's list merged with this run's recipes, as text; nothing when the file already holds exactly it.
// `fileBytes` is the list file as read (nothing when it could not be read, or more than the limit).
std::optional<std::string> pipelinesAskedText(const std::optional<std::string>& fileBytes,
                                              std::span<const PipelineRecipe> asked);

}  // namespace lum
