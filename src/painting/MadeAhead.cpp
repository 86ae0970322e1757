/*
 * Starts building a painting's live-row pipelines and cast kernels on background tasks when it is
 * opened. paintingMadeAhead picks from the painting's first two live-thing rows which fragments
 * and kernels to build, and liveDivisor reads the first row's divisor. MadeAhead's constructor
 * launches one task per fragment and per kernel, and takePipeline and takeKernel wait for and hand
 * over each result. Each result can be taken only once.
 */
#include "painting/MadeAhead.h"

#include <cstring>

#include "os/ThreadPriority.h"
#include "painting/PaintingRows.h"
#include "painting/ShaderNames.h"
#include "render/PipelinesAtOnce.h"
#include "render/RenderDevice.h"
#include "render/ShaderMaking.h"

namespace lum {
namespace {

const char* liveFragmentOf(const LiveThingRow* row, bool variant) {
  if (row == nullptr) return nullptr;
  // The variant fragment is used only when asked for and present; otherwise the row's plain
  // fragment is used.
  return variant && row->fragmentVariant != nullptr ? row->fragmentVariant : row->fragment;
}

// A kernel made on a task: with tables only where the graphics bind them, else none.
std::future<std::shared_ptr<KernelPipeline>> kernelAhead(RenderDevice* device, const char* name,
                                                        std::vector<FunctionTable> tables,
                                                        render::ShaderMaking* context, bool besideFrames) {
  // Everything is captured by value, including the moved tables, because the lambda runs on
  // another thread after this call returns.
  return std::async(std::launch::async, [device, name, tables = std::move(tables), context, besideFrames] {
    // The task lowers its thread beneath the frames only when its caller's thread was there.
    if (besideFrames) os::beneathFramesForThisThread();
    BorrowedMaking borrowed(context);
    if (tables.empty()) return device->makeKernel(name);
    // A kernel that needs tables is made as a table kernel only on a device with function tables;
    // otherwise its future yields an empty pointer.
    return device->hasFunctionTables() ? device->makeKernelTable() : std::shared_ptr<KernelPipeline>();
  });
}

}  // namespace

PaintingMadeAhead paintingMadeAhead(std::string_view name, std::int32_t groupCount, const LiveThingRow* const* rows,
                                    std::size_t rowCount, bool variant) {
  PaintingMadeAhead ahead;
  // More than 16 groups, or no rows, give an empty plan, so nothing is built ahead.
  if (groupCount > 16 || rows == nullptr || rowCount == 0) return ahead;
  const LiveThingRow* first = paintingRow(name, 0, rows, rowCount);
  ahead.firstFragment = liveFragmentOf(first, variant);
  ahead.secondFragment = liveFragmentOf(paintingRow(name, 1, rows, rowCount), variant);
  // The cast kernels are taken only as a pair; a row with just one of them builds neither.
  if (first != nullptr && first->castKernel != nullptr && first->castSizeKernel != nullptr) {
    ahead.castKernel = first->castKernel;
    ahead.castSizeKernel = first->castSizeKernel;
  }
  return ahead;
}

LiveDivisor liveDivisor(std::string_view name, const LiveThingRow* const* rows, std::size_t rowCount, bool variant) {
  const LiveThingRow* first = paintingRow(name, 0, rows, rowCount);
  if (first == nullptr) return {};
  // The variant divisor replaces the plain one only when it is positive.
  return {variant && first->divisorVariant > 0 ? first->divisorVariant : first->divisor, first->followsTrace};
}

MadeAhead::MadeAhead(const PaintingMadeAhead& ahead, RenderDevice* device, const std::vector<FunctionTable>& tables) {
  if (device == nullptr) return;
  // The context is read on the constructing thread and handed to every task, which builds through
  // it on its own thread.
  render::ShaderMaking* context = render::ShaderMaking::current();
  // Made beside the frames only when asked from beside them: the frames' own thread waits for what it asks.
  const bool besideFrames = os::thisThreadIsBeneathFrames();
  const std::array<const char*, 2> fragments = {ahead.firstFragment, ahead.secondFragment};
  for (std::size_t k = 0; k < fragments.size(); ++k) {
    if (fragments[k] == nullptr) continue;
    // Each fragment gets its own task. A null fragment leaves its slot's future invalid, so
    // takePipeline returns empty for it.
    pipelines_[k] = std::async(std::launch::async, [device, fragment = fragments[k], tables, context, besideFrames] {
      if (besideFrames) os::beneathFramesForThisThread();
      BorrowedMaking borrowed(context);
      return fullscreenPipeline(*device, fragment, tables);
    });
  }
  if (ahead.castKernel == nullptr || ahead.castSizeKernel == nullptr) return;
  // The size kernel is built without tables and the cast kernel with them.
  kernels_[1] = {ahead.castSizeKernel, kernelAhead(device, ahead.castSizeKernel, {}, context, besideFrames)};
  kernels_[0] = {ahead.castKernel, kernelAhead(device, ahead.castKernel, tables, context, besideFrames)};
}

// Destroying a future from std::async waits for its task, so destruction blocks until every
// unfinished build is done.
MadeAhead::~MadeAhead() = default;

std::shared_ptr<Pipeline> MadeAhead::takePipeline(int slot) {
  if (slot < 0 || slot > 1) return {};
  auto& made = pipelines_[static_cast<std::size_t>(slot)];
  // get blocks until the build ends and leaves the future invalid, so a second take of the same
  // slot returns empty.
  return made.valid() ? made.get() : std::shared_ptr<Pipeline>();
}

std::shared_ptr<KernelPipeline> MadeAhead::takeKernel(const char* name) {
  if (name == nullptr) return {};
  for (Kernel& kernel : kernels_) {
    // Kernels are matched by the text of their name, not by pointer. An unset or already taken
    // kernel is skipped.
    if (kernel.name == nullptr || std::strcmp(kernel.name, name) != 0 || !kernel.made.valid()) continue;
    return kernel.made.get();
  }
  return {};
}

}  // namespace lum
