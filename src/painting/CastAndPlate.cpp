/*
 * Builds, at opening, the graphics objects a painting's live things need. openCast makes the
 * cast's kernel, runs the row's size kernel once and reads back its record to size the cast's
 * buffers. openPlate makes the plate's kernel and, for a swinging painting, its two swing kernels
 * and one empty slot per stop. Both drop what they held before starting and again on each failure,
 * so a failed opening leaves the cast or plate empty. Both choose a kernel in the same order: the
 * function table where the graphics take tables, else a direct-named function the device has, else
 * the named kernel where the device compiled its tables whole.
 */
#include "painting/CastAndPlate.h"

#include <algorithm>
#include <cstring>

#include "os/Log.h"
#include "painting/FunctionTables.h"
#include "painting/PaintingRows.h"
#include "painting/ShaderNames.h"
#include "rays/RaysBake.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr const char* kTag = "PaintingEffect 1.0";
constexpr std::uint32_t kCastWidth = 1920, kCastHeight = 1200;

// A row names a cast only when both kernel names are non-null and non-empty; without them openCast
// opens with no cast.
bool hasKernels(const LiveThingRow* row) {
  return row != nullptr && row->castKernel != nullptr && *row->castKernel != '\0' &&
         row->castSizeKernel != nullptr && *row->castSizeKernel != '\0';
}

// The size record its kernel writes, run at once; an empty record when it cannot be read.
CastSizeRecord castSizeOf(RenderDevice& device, const std::shared_ptr<KernelPipeline>& sizeKernel) {
  std::shared_ptr<Buffer> record = device.createStorageBuffer(nullptr, sizeof(CastSizeRecord));
  std::shared_ptr<BytesBack> back;
  // The lambda fills `back`, so it is read only when runNow reported that it ran.
  const bool ran = record && device.runNow([&](FramePasses& passes) {
    KernelPassDescription pass;
    pass.label = "painting: how big its cast is";
    pass.buffersWritten = {record.get()};
    std::unique_ptr<KernelScope> scope = passes.kernelPass(pass);
    if (!scope) return;
    scope->setPipeline(sizeKernel);
    scope->setBuffer(record, 0);
    scope->dispatchThreads({1, 1, 1}, {1, 1, 1});
    scope.reset();
    back = passes.readBack(*record);
  });
  CastSizeRecord size;
  // At least the first three fields (12 bytes) must have come back; a shorter or failed reply
  // leaves the default record, and castGridFor turns that into an empty grid.
  if (ran && back && back->ready && back->bytes.size() >= 12) {
    std::memcpy(&size, back->bytes.data(), std::min(back->bytes.size(), sizeof size));
  }
  return size;
}

}  // namespace

std::vector<FunctionTable> thingTable(RenderDevice& device, std::string_view traceFragment) {
  return thingsTableOf(paintingFunctionTables(device, traceFragment));
}

std::shared_ptr<KernelPipeline> kernelNamed(RenderDevice& device, const char* name,
                                            std::span<const FunctionTable> table, const KernelMaker& ahead,
                                            const std::string& painting) {
  // A kernel made ahead wins; the table only decides whether a named kernel or a table kernel is
  // made now.
  std::shared_ptr<KernelPipeline> kernel = ahead ? ahead(name) : nullptr;
  if (!kernel) kernel = table.empty() ? device.makeKernel(name) : device.makeKernelTable();
  if (!kernel) logErr("%s: %s: its kernel %s could not be made.\n", kTag, painting.c_str(), name);
  return kernel;
}

CastGrid castGridFor(const CastSizeRecord& record, std::uint32_t tracedWidth, std::uint32_t tracedHeight) {
  // A record with a zero side, or without 1 in d, is passed through unscaled, with c as its count.
  if (record.a == 0 || record.b == 0 || record.d != 1) return {record.a, record.b, record.c};
  const std::uint64_t cells = std::uint64_t{record.a} * record.b;
  // The c entries are spread over a by b cells. Example: a=16, b=10, c=640 gives 4 entries a cell;
  // a traced picture of 960 by 600 then gives a grid of 8 by 5 and a count of 160.
  const std::uint64_t per = record.c / cells;
  CastGrid grid;
  grid.width = static_cast<std::uint32_t>(std::uint64_t{tracedWidth} * record.a / kCastWidth);
  grid.height = static_cast<std::uint32_t>(std::uint64_t{tracedHeight} * record.b / kCastHeight);
  grid.count = per * grid.width * grid.height;
  return grid;
}

void PaintingCast::drop() {
  kernel.reset();
  still.reset();
  live.reset();
  width = height = 0;
  stillMade = false;
  values.clear();
}

CastOpening openCast(PaintingCast& cast, RenderDevice* device, const LiveThingRow* firstRow,
                     std::string_view traceFragment, std::uint32_t tracedWidth, std::uint32_t tracedHeight,
                     const KernelMaker& ahead, const std::string& painting) {
  // Any earlier cast is released first, so every return below leaves either a complete cast or
  // none.
  cast.drop();
  if (!hasKernels(firstRow)) return CastOpening::Opened;
  if (device == nullptr) {
    logErr("%s: %s: its cast needs a render device.\n", kTag, painting.c_str());
    return CastOpening::Refused;
  }
  const std::vector<FunctionTable> table = thingTable(*device, traceFragment);
  std::shared_ptr<KernelPipeline> size = kernelNamed(*device, firstRow->castSizeKernel, {}, ahead, painting);
  const std::string direct = directName(firstRow->castKernel);
  // If none of these branches applies, cast.kernel stays empty and is handled by the checks below.
  if (table.empty() || device->hasFunctionTables()) {
    cast.kernel = kernelNamed(*device, firstRow->castKernel, table, ahead, painting);
  } else if (device->hasFunction(direct)) {
    cast.kernel = kernelNamed(*device, direct.c_str(), {}, ahead, painting);
  } else if (device->tablesCompiledWhole()) {
    cast.kernel = kernelNamed(*device, firstRow->castKernel, {}, ahead, painting);
  }
  // Only a table-needing kernel these graphics could not make stills the row; any other missing
  // kernel refuses the painting.
  if (!table.empty() && !device->hasFunctionTables() && !cast.kernel) {
    logErr("%s: %s: these graphics cannot make its cast, so its first row of live things is still.\n", kTag,
           painting.c_str());
    cast.drop();
    return CastOpening::RowStilled;
  }
  if (!size || !cast.kernel) {
    cast.drop();
    return CastOpening::Refused;
  }
  const CastGrid grid = castGridFor(castSizeOf(*device, size), tracedWidth, tracedHeight);
  cast.width = grid.width, cast.height = grid.height;
  if (grid.count > 0) {
    // Each entry is 32 bits, hence 4 bytes per counted entry; the live buffer exists only for a
    // cast that is not kept.
    cast.still = device->createStorageBuffer(nullptr, grid.count * 4);
    if (!firstRow->castKept) cast.live = device->createStorageBuffer(nullptr, grid.count * 4);
  }
  // An unreadable size record gives a zero grid, so it ends here as a refusal.
  if (cast.width == 0 || cast.height == 0 || !cast.still || (!firstRow->castKept && !cast.live)) {
    logErr("%s: %s: its cast could not be made.\n", kTag, painting.c_str());
    cast.drop();
    return CastOpening::Refused;
  }
  return CastOpening::Opened;
}

void PaintingPlate::drop() {
  kernel.reset();
  swing.reset();
  splat.reset();
  stopPlatesA.clear();
  stopPlatesB.clear();
  stopRowsLaid.clear();
  eyeNow.clear();
  splats = {};
  eyeReady = false;
  targetA.reset();
  targetB.reset();
  rowsLaid = 0;
  cameraLaid = -1;
}

bool makePlateTargets(RenderDevice& device, std::uint32_t width, std::uint32_t height,
                      std::shared_ptr<RenderTarget>& targetA, std::shared_ptr<RenderTarget>& targetB) {
  // A holds one 32-bit float per pixel and B four half floats; both are marked as written by
  // kernels.
  TextureDescription a = describePicture(width, height, PixelFormat::R32Float);
  a.kernelWrites = 1;
  TextureDescription b = describePicture(width, height, PixelFormat::RGBA16Float);
  b.kernelWrites = 1;
  targetA = device.createRenderTarget(a);
  targetB = device.createRenderTarget(b);
  return targetA != nullptr && targetB != nullptr;
}

GridSize pictureGroup(const KernelPipeline& kernel) {
  const std::uint32_t width = std::max(kernel.threadExecutionWidth(), 1u);
  const std::uint32_t most = kernel.maxThreadsPerGroup();
  // The width is kept at 1 or more, so the division is defined. Example: a width of 32 and a most
  // of 1024 gives 32 rows, capped at 8, so a 32 by 8 group; a width above the most falls back to
  // one row.
  const std::uint32_t rows = width <= most ? std::min(most / width, 8u) : 1u;
  return {width, rows, 1};
}

bool openPlate(PaintingPlate& plate, RenderDevice* device, const LiveThingRow* firstRow,
               const LiveThingRow* secondRow, std::string_view traceFragment, bool swings, int stops,
               const std::string& painting) {
  plate.drop();
  const auto named = [](const LiveThingRow* row) {
    return row != nullptr && row->plateKernel != nullptr && *row->plateKernel != '\0' ? row->plateKernel : nullptr;
  };
  // The first row's plate kernel wins; the second row's is used only when the first names none.
  const char* name = named(firstRow) != nullptr ? named(firstRow) : named(secondRow);
  if (name == nullptr) return true;
  if (device == nullptr) {
    logErr("%s: %s: its plate needs a render device.\n", kTag, painting.c_str());
    return false;
  }
  const std::vector<FunctionTable> table = thingTable(*device, traceFragment);
  const std::string direct = directName(name);
  // Same order as openCast, but every kernel is made now, with no kernel made ahead.
  if (table.empty()) {
    plate.kernel = device->makeKernel(name);
  } else if (device->hasFunctionTables()) {
    plate.kernel = device->makeKernelTable();
  } else if (device->hasFunction(direct)) {
    plate.kernel = device->makeKernel(direct);
  } else if (device->tablesCompiledWhole()) {
    plate.kernel = device->makeKernel(name);
  }
  if (!plate.kernel) {
    logErr("%s: %s: its plate's kernel %s could not be made.\n", kTag, painting.c_str(), name);
    plate.drop();
    return false;
  }
  if (!swings) return true;
  // The swing kernels are named by the painting's name plus fixed suffixes.
  const std::string swing = painting + "SwingKernel", splat = painting + "SplatKernel";
  plate.swing = device->makeKernel(swing);
  plate.splat = device->makeKernel(splat);
  if (!plate.swing || !plate.splat) {
    logErr("%s: %s: its swing's kernels %s and %s could not be made.\n", kTag, painting.c_str(), swing.c_str(),
           splat.c_str());
    plate.drop();
    return false;
  }
  // A stop count of zero or less still gives one slot; all slots start empty.
  const auto count = static_cast<std::size_t>(std::max(stops, 1));
  plate.stopPlatesA.assign(count, nullptr);
  plate.stopPlatesB.assign(count, nullptr);
  plate.stopRowsLaid.assign(count, 0);
  return true;
}

}  // namespace lum
