/*
 * Makes the pipelines named in the shipped and user lists ahead of need, and keeps the driver's
 * cache through writers the shell hands in. warmUpPipelines merges the lists, keeps this run's
 * places, and sums the kept recipes with their shader files' facts. It returns early when the
 * loaded cache carries that sum. Otherwise it makes them in warm-up order, publishes the sum only
 * when none was refused and it was not stopped, and then queues a cache write. WarmUpState's
 * atomics carry stop, running and the sum between threads.
 */
#include "render/PipelinesAhead.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

#include "os/Files.h"
#include "os/Log.h"
#include "os/ThreadName.h"
#include "render/PipelinesList.h"
#include "render/RenderDevice.h"
#include "render/vulkan/DeviceState.h"

namespace lum {

namespace {

constexpr std::uint64_t kSumStart = 0x5EC0DE5A11CACE01ull;  // the program's own start; any fixed value serves
constexpr std::uint64_t kSumPrime = 0x100000001B3ull;
constexpr std::uint64_t kHeaderBytes = 64;
constexpr std::uint8_t kMade = 0, kNotInThisBuild = 1, kRefused = 2;

class ListSum {
 public:
  void add(std::string_view bytes) {
    // Each byte is xored in, then the value is multiplied by kSumPrime, wrapping modulo 2^64, so
    // any changed byte or order changes the sum.
    for (char c : bytes) value_ = (value_ ^ static_cast<unsigned char>(c)) * kSumPrime;
  }
  // 0 is reported as 1, so a real sum is never 0; shutdownListSum and the early return in
  // warmUpPipelines treat 0 as no sum.
  std::uint64_t value() const { return value_ == 0 ? 1 : value_; }

 private:
  std::uint64_t value_ = kSumStart;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct MadeCounts {
  std::size_t made = 0, notInThisBuild = 0, refused = 0;
  bool stopped = false;
};

MadeCounts makeAll(RenderDevice& device, const std::vector<PipelineRecipe>& recipes, const WarmUpState& state) {
  MadeCounts counts;
  for (const PipelineRecipe& recipe : recipes) {
    // Checked before each recipe, so a stop waits at most for the pipeline being made.
    if (state.stop.load()) {
      counts.stopped = true;
      break;
    }
    // Any answer other than kMade or kNotInThisBuild counts as refused.
    switch (device.makeAhead(recipe)) {
      case kMade: ++counts.made; break;
      case kNotInThisBuild: ++counts.notInThisBuild; break;
      default: ++counts.refused; break;
    }
  }
  return counts;
}

void publish(WarmUpState& state, std::uint64_t sum) {
  state.sum.store(sum);
  state.sumKnown.store(true);
}

}  // namespace

std::vector<PipelineRecipe> filterRecipesByPlace(std::span<const PipelineRecipe> recipes,
                                                 std::span<const std::string> places) {
  const std::set<std::string_view> wanted(places.begin(), places.end());
  std::set<std::string> seen;
  std::vector<PipelineRecipe> kept;
  for (const PipelineRecipe& recipe : recipes) {
    // Recipes with no place are always kept.
    if (!recipe.place.empty() && !wanted.contains(recipe.place)) continue;
    // The first recipe of each identity wins, so a pipeline asked for by two places is kept once.
    if (seen.insert(recipeKeyOf(recipe)).second) kept.push_back(recipe);
  }
  return kept;
}

std::vector<std::string> shaderNamesOf(std::span<const PipelineRecipe> recipes) {
  // A set, so the names come out sorted and once each, and the file part of the sum does not
  // depend on recipe order.
  std::set<std::string> names;
  for (const PipelineRecipe& recipe : recipes) {
    names.insert(recipe.name);
    if (!recipe.fragment.empty()) names.insert(recipe.fragment);
  }
  return {names.begin(), names.end()};
}

std::vector<ShaderFileFacts> shaderFileFacts(const std::string& shaderFolder, std::span<const std::string> names) {
  std::vector<ShaderFileFacts> facts;
  for (const std::string& name : names) {
    ShaderFileFacts file{name};
    std::error_code error;
    const std::filesystem::path path = shaderFolder + "/" + name + ".spv";
    const auto size = std::filesystem::file_size(path, error);
    // The write time is read only when the size was. An error from either leaves exists false with
    // zero size and time, so a missing file still enters the sum.
    const auto written = error ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(path, error);
    if (!error) {
      file.exists = true;
      file.size = size;
      file.written = static_cast<std::uint64_t>(written.time_since_epoch().count());
    }
    facts.push_back(std::move(file));
  }
  return facts;
}

std::vector<PipelineRecipe> orderRecipesForWarmUp(std::span<const PipelineRecipe> recipes,
                                                  std::span<const std::string> places, std::string_view firstPlace) {
  std::set<std::string> taken;
  std::vector<PipelineRecipe> ordered;
  takePlaceRecipes(recipes, taken, ordered, "");
  std::size_t start = 0;
  for (std::size_t i = 0; i < places.size(); ++i) {
    // The last match wins; with none, start stays 0 and places are taken in row order. For places
    // a, b, c with first place b, start is 2, giving c, a, b.
    if (places[i] == firstPlace) start = i + 1;
  }
  for (std::size_t step = 0; step < places.size(); ++step) {
    takePlaceRecipes(recipes, taken, ordered, places[(start + step) % places.size()]);
  }
  return ordered;
}

std::uint64_t pipelineListSum(std::span<const PipelineRecipe> recipes, std::span<const ShaderFileFacts> files) {
  ListSum sum;
  for (const PipelineRecipe& recipe : recipes) {
    // A line feed before each recipe line and each file line keeps neighbouring texts from running
    // together in the sum.
    sum.add("\n");
    sum.add(recipeLine(recipe));
  }
  for (const ShaderFileFacts& file : files) {
    sum.add("\n" + file.name + " " + (file.exists ? "1 " : "0 ") + std::to_string(file.size) + " " +
            std::to_string(file.written));
  }
  return sum.value();
}

void keepPipelineCache(RenderDevice& device, const std::string& path, std::uint64_t sum, KeptCacheState& kept,
                       const KeepFile& keep) {
  if (path.empty()) return;
  const std::uint64_t size = device.pipelineCacheSize();
  // Nothing to write when the driver holds no data, or when both the sum and the size equal what
  // was last kept.
  if (size == 0 || (sum == kept.sum && size == kept.size)) return;
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::byte> file = device.pipelineCacheFile(sum);
  // A file no longer than its 64-byte header carries no driver data.
  if (file.size() <= kHeaderBytes) return;
  const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
  if (!keep(path, bytes, "pipelines")) return;
  // The size the driver reported, not the bytes it handed over: some drivers leave room they did not fill.
  kept.size = size;
  kept.sum = sum;
  logOut("pipelines: kept, %.1f MB, in %.2f seconds\n", static_cast<double>(file.size()) / 1e6, secondsSince(start));
  flushLog();
}

void keepPipelinesAsked(RenderDevice& device, const std::string& path, const KeepFile& keep) {
  if (path.empty()) return;
  // Reads one byte past the limit, so an over-long file is seen and dropped rather than cut short.
  auto fileBytes = os::readUpTo(path, kPipelinesListLimit + 1);
  if (fileBytes && fileBytes->size() > kPipelinesListLimit) fileBytes.reset();
  const std::vector<PipelineRecipe> asked = device.pipelinesAsked();
  if (auto text = pipelinesAskedText(fileBytes, asked)) keep(path, *text, "pipelines asked");
}

std::uint64_t shutdownListSum(const WarmUpState& state, const vulkan::detail::KeptCache& kept) {
  // The published sum wins; without it, the sum the cache was loaded with, or 0 when no cache was
  // taken.
  if (state.sumKnown.load() && state.sum.load() != 0) return state.sum.load();
  return kept.taken ? kept.listSum : 0;
}

void warmUpPipelines(WarmUpJob job) {
  os::nameThisThread("Sonorelume: pipelines made ahead");
  const auto start = std::chrono::steady_clock::now();
  RenderDevice& device = *job.device;
  WarmUpState& state = *job.state;
  const auto merged = mergePipelineLists(loadPipelineList(job.shippedList), loadPipelineList(job.userList));
  const auto kept = filterRecipesByPlace(merged, job.places);
  const auto files = shaderFileFacts(job.shaderFolder, shaderNamesOf(kept));
  const auto ordered = orderRecipesForWarmUp(merged, job.places, job.firstPlace);
  const std::uint64_t sum = pipelineListSum(kept, files);
  const vulkan::detail::KeptCache& taken = device.keptCache();
  // The loaded cache already carries this exact sum, so nothing is made. The sum is still
  // published so the shutdown job keeps it.
  if (taken.taken && taken.listSum != 0 && taken.listSum == sum) {
    publish(state, sum);
    logOut("pipelines: all %zu made already, in the cache kept from an earlier run\n", ordered.size());
    flushLog();
    // Cleared on the early return too, so a watcher never waits on a finished thread.
    state.running.store(false);
    return;
  }
  const MadeCounts counts = makeAll(device, ordered, state);
  logOut("pipelines: %zu of %zu made ahead in %.1f seconds (%zu not in this build, %zu refused)%s\n", counts.made,
         ordered.size(), secondsSince(start), counts.notInThisBuild, counts.refused,
         counts.stopped ? ", stopped by the end" : "");
  flushLog();
  // A refused recipe is not in the cache; keeping the sum would make the next run believe it is.
  if (!counts.stopped && counts.refused == 0) {
    publish(state, sum);
    // The queued job holds only these pointers and copies of the path, sum and keep. The device
    // and kept state must outlive the background writer's job.
    RenderDevice* devicePointer = job.device;
    KeptCacheState* keptState = job.kept;
    job.queue("pipelines", [devicePointer, path = job.cachePath, sum, keptState, keep = job.keep] {
      keepPipelineCache(*devicePointer, path, sum, *keptState, keep);
    });
  }
  // Set false only after the sum is published and the write queued, so a thread that sees it false
  // finds both done.
  state.running.store(false);
}

}  // namespace lum
