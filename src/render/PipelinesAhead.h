#pragma once
// Pipelines made ahead of need, and the driver's pipeline cache kept between runs. Once the first place of a
// run is ready, a quiet thread makes every pipeline the pipelines lists say this computer's places asked for, so
// the driver's cache holds them when a place asks again; the cache is kept on disk through the shell's
// background writer whenever it changed. A sum over the recipes and the shader files, kept in the cache file's
// header, lets a later run see that its kept cache already holds everything and skip the work.
//
// This code sits below the shell: it never writes a file itself. The shell hands it a way to queue a job on its
// background writer and a way to keep a file whole, which answers whether the file was written.
#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/PipelineRecipe.h"

namespace lum {

class RenderDevice;

namespace vulkan::detail {
struct KeptCache;
}

// Queues a job on the background writer under a key; a later job of the same key replaces a waiting one.
using QueueWrite = std::function<void(std::string key, std::function<void()> job)>;
// Keeps a file whole (written beside it with ".new", then moved over it); false when it could not, reported.
using KeepFile = std::function<bool(const std::string& path, std::string_view bytes, const char* label)>;

// What the warm-up thread and the main thread share.
struct WarmUpState {
  std::atomic<bool> stop{false};      // the program is ending: stop before the next pipeline
  std::atomic<bool> running{false};   // started and not finished
  std::atomic<bool> sumKnown{false};  // `sum` was published
  std::atomic<std::uint64_t> sum{0};
};

// What the cache file on disk holds: its driver data's size and the list sum it was kept with.
struct KeptCacheState {
  std::uint64_t size = 0;
  std::uint64_t sum = 0;
};

// Existence, size and last-write time of one shader function's file.
struct ShaderFileFacts {
  std::string name;
  bool exists = false;
  std::uint64_t size = 0;
  std::uint64_t written = 0;
};

struct WarmUpJob {
  RenderDevice* device = nullptr;
  WarmUpState* state = nullptr;
  KeptCacheState* kept = nullptr;
  QueueWrite queue;
  KeepFile keep;
  std::vector<std::string> places;  // the slugs of the places a person can open, in row order
  std::string firstPlace;           // the place the first opening was for
  std::string userList;             // the user's pipelines.txt
  std::string shippedList;          // Resources/pipelines.txt
  std::string shaderFolder;
  std::string cachePath;            // pipelines.bin
};

// The warm-up thread's body.
void warmUpPipelines(WarmUpJob job);

std::vector<PipelineRecipe> filterRecipesByPlace(std::span<const PipelineRecipe> recipes,
                                                 std::span<const std::string> places);
std::vector<std::string> shaderNamesOf(std::span<const PipelineRecipe> recipes);
std::vector<ShaderFileFacts> shaderFileFacts(const std::string& shaderFolder, std::span<const std::string> names);
// Recipes with no place first, then the places after the first place's, round to it, so it comes last.
std::vector<PipelineRecipe> orderRecipesForWarmUp(std::span<const PipelineRecipe> recipes,
                                                  std::span<const std::string> places, std::string_view firstPlace);
std::uint64_t pipelineListSum(std::span<const PipelineRecipe> recipes, std::span<const ShaderFileFacts> files);

// Keeps the cache file when the driver's data or the sum changed since it was last kept. The kept state moves
// on only when the file was written, so that a failed write is tried again by a later job.
void keepPipelineCache(RenderDevice& device, const std::string& path, std::uint64_t sum, KeptCacheState& kept,
                       const KeepFile& keep);

// The shutdown job for the user's pipelines list: adds this run's recipes and rewrites it when its text changed.
void keepPipelinesAsked(RenderDevice& device, const std::string& path, const KeepFile& keep);

// The sum the end-of-program cache job keeps: the warm-up's published one, else the kept cache's, else 0.
std::uint64_t shutdownListSum(const WarmUpState& state, const vulkan::detail::KeptCache& kept);

}  // namespace lum
