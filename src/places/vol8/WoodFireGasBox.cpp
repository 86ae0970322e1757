/*
 * Keeps a fire's gas in 3D half-float volumes and advances it on the GPU in fixed steps. make
 * checks the grid, then prepares twelve kernels and the fourteen volumes listed in kVolumes;
 * bytesFor sizes its estimate from the same list. Each step advects the gas and the velocity and
 * applies forces. It then takes the velocity's divergence, relaxes a pressure against it on the
 * fine grid and a half-resolution coarse grid, and applies that pressure to the velocity. Paired
 * volumes are written alternately and swapped, so index 0 always holds the newest state, and
 * clearOnce must zero that state first.
 */
#include "places/vol8/WoodFireGasBox.h"

#include <algorithm>
#include <utility>

#include "os/Log.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// Threadgroups of 8 by 8 by 8 cells, used by every grid dispatch.
constexpr GridSize kGroup{8, 8, 8};
// Two fine sweeps run before the coarse correction and two after, with weight 0.8; the coarse grid
// gets fourteen sweeps at the weight of 1 set in refreshCoarse.
constexpr int kFineSweeps = 2;
constexpr int kCoarseSweeps = 14;
constexpr float kFineWeight = 0.8f;
constexpr double kMiB = 1024.0 * 1024.0;

// What one volume of the box is: on which grid, with four channels or one, with its chain of levels or not.
struct VolumeKind {
  bool coarse = false;
  bool fourChannels = false;
  bool chain = false;
};

struct Grid {
  std::uint32_t x, y, z;
};

// Halves each axis, rounding up so odd grids keep their last cell: 65 gives 33.
Grid coarseOf(Grid fine) { return {(fine.x + 1) / 2, (fine.y + 1) / 2, (fine.z + 1) / 2}; }

// Counts the levels of a full mip chain for the largest axis: 64 gives 7, from 64 down to 1.
std::uint32_t levelCount(Grid grid) {
  std::uint32_t largest = std::max({grid.x, grid.y, grid.z}), levels = 1;
  for (; largest > 1; largest /= 2) ++levels;
  return levels;
}

// Eight bytes per cell for four half floats and two for one, summed over the chain; each axis
// halves per level but never drops below 1.
std::uint64_t volumeBytes(VolumeKind kind, Grid fine) {
  const Grid grid = kind.coarse ? coarseOf(fine) : fine;
  const std::uint32_t levels = kind.chain ? levelCount(grid) : 1;
  std::uint64_t cells = 0;
  for (std::uint32_t level = 0; level < levels; ++level) {
    cells += std::uint64_t{std::max(1u, grid.x >> level)} * std::max(1u, grid.y >> level) *
             std::max(1u, grid.z >> level);
  }
  return cells * (kind.fourChannels ? 8 : 2);
}

// The four kinds are fine four-channel volumes, the gas with its chain, fine one-channel volumes
// and coarse one-channel volumes.
constexpr VolumeKind kFour{false, true, false};
constexpr VolumeKind kChain{false, true, true};
constexpr VolumeKind kOne{false, false, false};
constexpr VolumeKind kCoarse{true, false, false};

// The volumes in the order they are made, as members of a box.
struct MadeVolume {
  // Exactly one of single and pair is set; for a pair, index chooses the slot.
  std::shared_ptr<RenderTarget> WoodFireGasBox::*single = nullptr;
  std::array<std::shared_ptr<RenderTarget>, 2> WoodFireGasBox::*pair = nullptr;
  int index = 0;
  VolumeKind kind;
};

// Both makeVolumes and bytesFor walk this list, so the estimate and bytesMade count the same
// volumes.
constexpr MadeVolume kVolumes[] = {
    {nullptr, &WoodFireGasBox::velocity, 0, kFour},       {nullptr, &WoodFireGasBox::gas, 0, kChain},
    {nullptr, &WoodFireGasBox::advected, 0, kFour},       {nullptr, &WoodFireGasBox::pressure, 0, kOne},
    {nullptr, &WoodFireGasBox::velocity, 1, kFour},       {nullptr, &WoodFireGasBox::gas, 1, kChain},
    {nullptr, &WoodFireGasBox::advected, 1, kFour},       {nullptr, &WoodFireGasBox::pressure, 1, kOne},
    {&WoodFireGasBox::coarseRight, nullptr, 0, kCoarse},  {nullptr, &WoodFireGasBox::coarsePressure, 0, kCoarse},
    {nullptr, &WoodFireGasBox::coarsePressure, 1, kCoarse}, {&WoodFireGasBox::residualField, nullptr, 0, kOne},
    {&WoodFireGasBox::curlField, nullptr, 0, kFour},      {&WoodFireGasBox::divergenceField, nullptr, 0, kOne}};

std::shared_ptr<RenderTarget>& memberOf(WoodFireGasBox& box, const MadeVolume& made) {
  return made.single ? box.*made.single : (box.*made.pair)[made.index];
}

std::shared_ptr<RenderTarget> makeVolume(RenderDevice& device, VolumeKind kind, Grid fine) {
  const Grid grid = kind.coarse ? coarseOf(fine) : fine;
  TextureDescription description =
      describePicture(grid.x, grid.y, kind.fourChannels ? PixelFormat::RGBA16Float : PixelFormat::R16Float);
  description.depth = grid.z;
  description.kernelWrites = 1;
  description.mipLevels = kind.chain ? kWholeChain : 1;
  return device.createRenderTarget(description);
}

GridSize gridOf(const WoodFireGasParams& params) { return {params.grid[0], params.grid[1], params.grid[2]}; }

Grid fineOf(const WoodFireGasParams& params) { return {params.grid[0], params.grid[1], params.grid[2]}; }

// Copies every per-step field from the fine parameters, then halves the grid, doubles the cell
// size and sets the relaxation weight to 1. step calls this again after it changes the fine
// weight.
void refreshCoarse(const WoodFireGasParams& fine, WoodFireGasParams& coarse) {
  coarse = fine;
  const Grid grid = coarseOf(fineOf(fine));
  coarse.grid = {grid.x, grid.y, grid.z};
  coarse.cell = 2 * fine.cell;
  coarse.relaxationWeight = 1.0f;
}

}  // namespace

// Gives the total size of every volume in kVolumes for this grid, worked out before anything is
// made.
std::uint64_t WoodFireGasBox::bytesFor(std::uint32_t nx, std::uint32_t ny, std::uint32_t nz) {
  std::uint64_t bytes = 0;
  for (const MadeVolume& made : kVolumes) bytes += volumeBytes(made.kind, {nx, ny, nz});
  return bytes;
}

std::unique_ptr<WoodFireGasBox> WoodFireGasBox::make(RenderDevice& device, std::uint32_t nx, std::uint32_t ny,
                                                     std::uint32_t nz, float cell) {
  // Each axis needs at least two cells and the cell size must be positive; a NaN cell size also
  // fails this test.
  if (nx <= 1 || ny <= 1 || nz <= 1 || !(cell > 0)) {
    logErr("%s: a fire of %ux%ux%u cells of %g m was asked for.  This is a fault in the program.\n", kTag, nx, ny,
           nz, static_cast<double>(cell));
    return nullptr;
  }
  auto box = std::make_unique<WoodFireGasBox>();
  if (!box->makeKernels(device)) {
    logErr("%s: one of the fire's kernels could not be prepared (said above), so the fire cannot burn.\n", kTag);
    return nullptr;
  }
  WoodFireGasParams& params = box->params;
  params.grid = {nx, ny, nz};
  params.cell = cell;
  // x is centred on 0, y starts at 0 and z at -0.288. For example, 64 cells of 0.02 m span x from
  // -0.64 to 0.64.
  params.origin = {-static_cast<float>(nx) * cell / 2, 0.0f, -0.288f};
  if (!box->makeVolumes(device)) {
    logErr(
        "%s: the fire's volumes (%.0f MB) could not be made, so the fire cannot burn.  The usual cause is a shortage "
        "of graphics memory; closing other graphics-heavy apps may help.\n",
        kTag, static_cast<double>(box->bytesMade) / kMiB);
    return nullptr;
  }
  refreshCoarse(params, box->coarseParams);
  return box;
}

bool WoodFireGasBox::makeKernels(RenderDevice& device) {
  Kernels& k = kernels_;
  const std::pair<std::shared_ptr<KernelPipeline>*, const char*> names[] = {
      {&k.advect, "woodFireAdvect"},         {&k.correctReact, "woodFireCorrectReact"},
      {&k.curl, "woodFireCurl"},             {&k.forces, "woodFireForces"},
      {&k.divergence, "woodFireDivergence"}, {&k.jacobi, "woodFireJacobi"},
      {&k.project, "woodFireProject"},       {&k.restrict_, "woodFireRestrict"},
      {&k.prolong, "woodFireProlong"},       {&k.residual, "woodFireResidual"},
      {&k.zero, "woodFireZero"},             {&k.lights, "woodFireLights"}};
  bool all = true;
  // Every kernel is tried even after one fails; the result is false if any of them is missing.
  for (const auto& [kernel, name] : names) {
    *kernel = device.makeKernel(name);
    all = all && *kernel;
  }
  return all;
}

bool WoodFireGasBox::makeVolumes(RenderDevice& device) {
  const Grid fine = fineOf(params);
  bool all = true;
  for (const MadeVolume& made : kVolumes) {
    std::shared_ptr<RenderTarget>& volume = memberOf(*this, made);
    volume = makeVolume(device, made.kind, fine);
    // Only volumes that were made add to bytesMade; the light buffer is not counted.
    if (volume) bytesMade += volumeBytes(made.kind, fine);
    all = all && volume;
  }
  lightBuffer = device.createStorageBuffer(nullptr, kLightBytes);
  return all && lightBuffer;
}

bool WoodFireGasBox::clearOnce(FramePasses& passes) {
  // Zeroes the current velocity, gas and pressure once. Pressure is never zeroed again, so each
  // step's solve starts from the previous step's pressure.
  if (cleared) return true;
  std::unique_ptr<KernelScope> scope = passes.kernelPass(
      {"wood fire gas cleared", {}, {velocity[0].get(), gas[0].get(), pressure[0].get()}, {}});
  // If the pass cannot be opened, cleared stays false, and step and gatherLights do nothing until
  // a later call succeeds.
  if (!scope) return false;
  for (RenderTarget* volume : {velocity[0].get(), gas[0].get(), pressure[0].get()}) {
    scope->setPipeline(kernels_.zero);
    scope->setBytes(&params, sizeof params, 0);
    scope->setWritableTexture(*volume, 0);
    scope->dispatchThreads(gridOf(params), kGroup);
  }
  cleared = true;
  return true;
}

void WoodFireGasBox::step(FramePasses& passes) {
  if (!clearOnce(passes)) return;
  std::unique_ptr<KernelScope> scope = passes.kernelPass(
      {"wood fire step",
       {},
       {velocity[0].get(), velocity[1].get(), gas[0].get(), gas[1].get(), advected[0].get(), advected[1].get(),
        pressure[0].get(), pressure[1].get(), curlField.get(), divergenceField.get(), residualField.get(),
        coarseRight.get(), coarsePressure[0].get(), coarsePressure[1].get()},
       {}});
  if (!scope) return;
  KernelScope& s = *scope;
  const GridSize fine = gridOf(params);
  const auto fineKernel = [&](const std::shared_ptr<KernelPipeline>& kernel) {
    s.setPipeline(kernel);
    s.setBytes(&params, sizeof params, 0);
  };
  const auto read = [&](const std::shared_ptr<RenderTarget>& volume, std::uint32_t slot) {
    s.setTexture(volume->readView(), slot);
  };
  const auto advect = [&](float direction, const std::shared_ptr<RenderTarget>& source, RenderTarget& out) {
    fineKernel(kernels_.advect);
    s.setBytes(&direction, sizeof direction, 1);
    read(velocity[0], 0);
    read(source, 1);
    s.setWritableTexture(out, 2);
    s.dispatchThreads(fine, kGroup);
  };
  const auto relaxTwice = [&] {
    // Each fine sweep reads pressure[0] and writes pressure[1], then swaps them so pressure[0] is
    // the newest.
    params.relaxationWeight = kFineWeight;
    for (int sweep = 0; sweep < kFineSweeps; ++sweep) {
      fineKernel(kernels_.jacobi);
      read(pressure[0], 0);
      read(divergenceField, 1);
      s.setWritableTexture(*pressure[1], 2);
      s.dispatchThreads(fine, kGroup);
      std::swap(pressure[0], pressure[1]);
    }
  };

  // Gas is carried forward along the velocity, and the result is carried back. correctReact then
  // reads the starting, forward and back-traced gas together to write the new gas, which is
  // swapped into gas[0].
  advect(1.0f, gas[0], *advected[0]);
  advect(-1.0f, advected[0], *advected[1]);
  fineKernel(kernels_.correctReact);
  read(velocity[0], 0);
  read(gas[0], 1);
  read(advected[0], 2);
  read(advected[1], 3);
  s.setWritableTexture(*gas[1], 4);
  s.dispatchThreads(fine, kGroup);
  std::swap(gas[0], gas[1]);

  // The velocity is carried by itself into velocity[1]; velocity[0] stays the old field until the
  // forces overwrite it.
  advect(1.0f, velocity[0], *velocity[1]);

  fineKernel(kernels_.curl);
  read(velocity[1], 0);
  s.setWritableTexture(*curlField, 1);
  s.dispatchThreads(fine, kGroup);

  // The forces read the advected velocity, the new gas and the curl, and write the result into
  // velocity[0].
  fineKernel(kernels_.forces);
  read(velocity[1], 0);
  read(gas[0], 1);
  read(curlField, 2);
  s.setWritableTexture(*velocity[0], 3);
  s.dispatchThreads(fine, kGroup);

  fineKernel(kernels_.divergence);
  read(velocity[0], 0);
  s.setWritableTexture(*divergenceField, 1);
  s.dispatchThreads(fine, kGroup);

  relaxTwice();

  // The residual left after the first sweeps is what the coarse grid relaxes against.
  fineKernel(kernels_.residual);
  read(pressure[0], 0);
  read(divergenceField, 1);
  s.setWritableTexture(*residualField, 2);
  s.dispatchThreads(fine, kGroup);

  // Refreshed here so the coarse copy carries this step's parameters, including the weight
  // relaxTwice just set.
  refreshCoarse(params, coarseParams);
  const GridSize coarse = gridOf(coarseParams);
  const auto coarseKernel = [&](const std::shared_ptr<KernelPipeline>& kernel) {
    s.setPipeline(kernel);
    s.setBytes(&coarseParams, sizeof coarseParams, 0);
  };
  coarseKernel(kernels_.restrict_);
  read(residualField, 0);
  s.setWritableTexture(*coarseRight, 1);
  s.dispatchThreads(coarse, kGroup);

  // The coarse correction starts from zero on every step.
  coarseKernel(kernels_.zero);
  s.setWritableTexture(*coarsePressure[0], 0);
  s.dispatchThreads(coarse, kGroup);

  // The coarse right-hand side is bound once, to the slot where the fine sweeps bind the
  // divergence, and it stays bound through all fourteen sweeps.
  read(coarseRight, 1);
  for (int sweep = 0; sweep < kCoarseSweeps; ++sweep) {
    coarseKernel(kernels_.jacobi);
    read(coarsePressure[0], 0);
    s.setWritableTexture(*coarsePressure[1], 2);
    s.dispatchThreads(coarse, kGroup);
    std::swap(coarsePressure[0], coarsePressure[1]);
  }

  // Prolong reads the coarse answer and the fine pressure and writes the corrected fine pressure.
  fineKernel(kernels_.prolong);
  read(coarsePressure[0], 0);
  read(pressure[0], 1);
  s.setWritableTexture(*pressure[1], 2);
  s.dispatchThreads(fine, kGroup);
  std::swap(pressure[0], pressure[1]);

  relaxTwice();

  // The pressure is applied to velocity[0] and the result written into velocity[1], which is
  // swapped in below.
  fineKernel(kernels_.project);
  read(velocity[0], 0);
  read(pressure[0], 1);
  s.setWritableTexture(*velocity[1], 2);
  s.dispatchThreads(fine, kGroup);
  // The kernel pass ends before makeLevels builds the new gas's mip chain.
  scope.reset();

  std::swap(velocity[0], velocity[1]);
  passes.makeLevels(*gas[0]);
  // The counter is raised after the step, so the next use of params carries the new value.
  params.stepCount += 1;
}

void WoodFireGasBox::gatherLights(FramePasses& passes) {
  if (!clearOnce(passes)) return;
  std::unique_ptr<KernelScope> scope =
      passes.kernelPass({"wood fire lights", {lightBuffer.get()}, {}, {gas[0].get()}});
  if (!scope) return;
  scope->setPipeline(kernels_.lights);
  scope->setBytes(&params, sizeof params, 0);
  scope->setBuffer(lightBuffer, 1);
  scope->setTexture(gas[0]->readView(), 0);
  scope->dispatchThreadgroups({12, 1, 1}, {256, 1, 1});
}

}  // namespace lum
