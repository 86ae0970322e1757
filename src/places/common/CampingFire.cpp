/*
 * Creates and steps a fluid fire held in 3D volumes on the graphics device. create prepares every
 * kernel, then sizes the coarse grid, then makes the volumes. encodeStep records one whole step
 * into a single kernel pass, and the paired volumes are swapped so that index 0 always holds the
 * latest field. After the step it builds the scalar level chain and, if asked, a light volume.
 * encodeGlow queues a read-back of per-block glow, and measuredLight later takes the newest
 * finished result.
 */
#include "places/common/CampingFire.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "os/Log.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// Every dispatch, fine or coarse, uses 8×8×8 groups.
constexpr GridSize kGroup{8, 8, 8};
// The fine solve runs three sweeps before the coarse correction and three after it. The coarse
// level gets 24 sweeps, with relax 1 where the fine level uses 0.8.
constexpr int kFineSweeps = 3;
constexpr int kCoarseSweeps = 24;
constexpr float kFineRelax = 0.8f;
constexpr double kMiB = 1024.0 * 1024.0;

// Counts a full chain down to one cell on the largest side. For 80×136×80, 136 halves seven times
// to 1, so 8 levels.
std::uint32_t levelCount(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  std::uint32_t largest = std::max({x, y, z}), levels = 1;
  while (largest > 1) {
    largest /= 2;
    ++levels;
  }
  return levels;
}

// Each level's side is shifted down and held at no less than 1. A 2×2×2 volume with 2 levels
// counts 8 + 1 = 9 texels.
std::uint64_t chainTexels(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t levels) {
  std::uint64_t texels = 0;
  for (std::uint32_t level = 0; level < levels; ++level) {
    texels += std::uint64_t{std::max(1u, x >> level)} * std::max(1u, y >> level) * std::max(1u, z >> level);
  }
  return texels;
}

GridSize gridOf(const CampingFireBlock& block) { return {block.cellsX, block.cellsY, block.cellsZ}; }

}  // namespace

// Every constant is copied, so coarse kernels see the same fire settings. Sides round up: 80
// becomes 40, 136 becomes 68, 5 becomes 3.
CampingFireBlock CampingFire::coarseBlockOf(const CampingFireBlock& fine) {
  CampingFireBlock coarse = fine;
  coarse.cellsX = coarseCells(fine.cellsX);
  coarse.cellsY = coarseCells(fine.cellsY);
  coarse.cellsZ = coarseCells(fine.cellsZ);
  coarse.cellSize = 2 * fine.cellSize;
  coarse.relax = 1.0f;
  return coarse;
}

// Trailing bytes that do not fill a whole float are ignored. memcpy reads each float without
// relying on the buffer's alignment.
float CampingFire::meanGlow(std::span<const std::uint8_t> bytes) {
  const std::size_t count = bytes.size() / sizeof(float);
  if (count == 0) return -1;
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    float value = 0;
    std::memcpy(&value, bytes.data() + i * sizeof(float), sizeof value);
    sum += value;
  }
  return static_cast<float>(sum / static_cast<double>(count));
}

std::unique_ptr<CampingFire> CampingFire::create(RenderDevice& device, bool lightPass, std::uint32_t cellsX,
                                                 std::uint32_t cellsY, std::uint32_t cellsZ, float cellSize,
                                                 float placeValue) {
  // Every volume side and the glow grid need at least one cell, so a zero side is refused here.
  if (cellsX == 0 || cellsY == 0 || cellsZ == 0) {
    logErr("%s: a fire of %ux%ux%u cells was asked for.  This is a fault in the program.\n", kTag, cellsX, cellsY,
           cellsZ);
    return nullptr;
  }
  auto fire = std::make_unique<CampingFire>();
  if (!fire->makeKernels(device)) {
    logErr("%s: one of the fire's kernels could not be prepared (said above), so the fire cannot burn.\n", kTag);
    return nullptr;
  }
  fire->lightPass_ = lightPass;
  CampingFireBlock& block = fire->block_;
  block.cellsX = cellsX;
  block.cellsY = cellsY;
  block.cellsZ = cellsZ;
  block.cellSize = cellSize;
  block.relax = kFineRelax;
  block.lightPassOn = lightPass ? 0.35f : 0.0f;
  block.placeValue = placeValue;
  // coarse_ must be set before makeVolumes, because makeVolume takes the coarse volumes' sizes
  // from it.
  fire->coarse_ = coarseBlockOf(block);
  if (!fire->makeVolumes(device)) {
    // The figure in this message counts only the volumes made before the failure.
    logErr(
        "%s: the fire's volumes (%.0f MB) could not be made, so the fire cannot burn.  The usual cause is a shortage "
        "of graphics memory; closing other graphics-heavy apps may help.\n",
        kTag, static_cast<double>(fire->bytes_) / kMiB);
    return nullptr;
  }
  return fire;
}

bool CampingFire::makeKernels(RenderDevice& device) {
  Kernels& k = kernels_;
  const std::pair<std::shared_ptr<KernelPipeline>*, const char*> names[] = {
      {&k.advect, "campingFireAdvect"},         {&k.correct, "campingFireCorrect"},
      {&k.react, "campingFireReact"},           {&k.curl, "campingFireCurl"},
      {&k.forces, "campingFireForces"},         {&k.divergence, "campingFireDivergence"},
      {&k.jacobi, "campingFireJacobi"},         {&k.project, "campingFireProject"},
      {&k.restrict_, "campingFireRestrict"},    {&k.prolong, "campingFireProlong"},
      {&k.residual, "campingFireResidual"},     {&k.zero, "campingFireZero"},
      {&k.lightVolume, "campingFireLightVolume"}, {&k.glowCells, "campingFireGlowCells"}};
  // Every kernel is still asked for after a failure. The result is true only if all fourteen were
  // made.
  bool all = true;
  for (const auto& [kernel, name] : names) {
    *kernel = device.makeKernel(name);
    all = all && *kernel;
  }
  return all;
}

std::shared_ptr<RenderTarget> CampingFire::makeVolume(RenderDevice& device, bool coarse, bool fourChannels,
                                                      bool levels) {
  const CampingFireBlock& grid = coarse ? coarse_ : block_;
  TextureDescription description =
      describePicture(grid.cellsX, grid.cellsY, fourChannels ? PixelFormat::RGBA16Float : PixelFormat::R16Float);
  description.depth = grid.cellsZ;
  description.kernelWrites = 1;
  // Only the byte estimate uses this count. The texture itself is asked for its whole chain.
  const std::uint32_t levelsMade = levels ? levelCount(grid.cellsX, grid.cellsY, grid.cellsZ) : 1;
  description.mipLevels = levels ? kWholeChain : 1;
  std::shared_ptr<RenderTarget> volume = device.createRenderTarget(description);
  // The estimate uses 8 bytes per texel for four half-float channels and 2 bytes for one.
  if (volume) bytes_ += chainTexels(grid.cellsX, grid.cellsY, grid.cellsZ, levelsMade) * (fourChannels ? 8 : 2);
  return volume;
}

bool CampingFire::makeVolumes(RenderDevice& device) {
  struct Made {
    std::shared_ptr<RenderTarget>* volume;
    bool coarse, fourChannels, levels;
  };
  // Only scalar_[0] gets levels, because encodeStep builds its chain. The residual's coarse copy,
  // the coarse pressures and the light volume use the coarse grid.
  const Made volumes[] = {{&velocity_[0], false, true, false},      {&velocity_[1], false, true, false},
                          {&scalar_[0], false, true, true},         {&scalar_[1], false, true, false},
                          {&advected_[0], false, true, false},      {&advected_[1], false, true, false},
                          {&pressure_[0], false, false, false},     {&pressure_[1], false, false, false},
                          {&curl_, false, true, false},             {&divergence_, false, false, false},
                          {&residual_, false, false, false},        {&coarseResidual_, true, false, false},
                          {&coarsePressure_[0], true, false, false}, {&coarsePressure_[1], true, false, false},
                          {&light_, true, false, false}};
  for (const Made& made : volumes) {
    *made.volume = makeVolume(device, made.coarse, made.fourChannels, made.levels);
    if (!*made.volume) return false;
  }
  // There is one glow cell per 4×4×4 block, rounded down and at least 1. For 80×136×80 that is
  // 20×34×20 = 13,600 floats. The fourth entry pads the array to the 16 bytes passed at slot 1.
  glowBlock_ = {std::max(1u, block_.cellsX / 4), std::max(1u, block_.cellsY / 4), std::max(1u, block_.cellsZ / 4), 0};
  const std::size_t glowBytes = std::size_t{glowBlock_[0]} * glowBlock_[1] * glowBlock_[2] * sizeof(float);
  const std::vector<std::uint8_t> zeros(glowBytes, 0);
  glow_ = device.createStorageBuffer(zeros.data(), glowBytes);
  if (!glow_) return false;
  bytes_ += glowBytes;
  return true;
}

void CampingFire::encodeStep(FramePasses& passes, float seconds) {
  // Every fine kernel is handed block_ at slot 0, so the step length must be set before any of
  // them.
  block_.stepSeconds = seconds;
  KernelPassDescription description{"camping fire step",
                                    {},
                                    {velocity_[0].get(), velocity_[1].get(), scalar_[0].get(), scalar_[1].get(),
                                     advected_[0].get(), advected_[1].get(), pressure_[0].get(), pressure_[1].get(),
                                     curl_.get(), divergence_.get(), residual_.get(), coarseResidual_.get(),
                                     coarsePressure_[0].get(), coarsePressure_[1].get()},
                                    {}};
  std::unique_ptr<KernelScope> scope = passes.kernelPass(description);
  // Without a pass nothing is recorded, and fireTime and steps do not advance either.
  if (!scope) return;
  KernelScope& s = *scope;
  const GridSize fine = gridOf(block_);
  const auto fineKernel = [&](const std::shared_ptr<KernelPipeline>& kernel) {
    s.setPipeline(kernel);
    s.setBytes(&block_, sizeof block_, 0);
  };
  // The field is always velocity_[0], the velocity from before this step. The sign picks a forward
  // or a backward trace.
  const auto advect = [&](float direction, RenderTarget& source, RenderTarget& out) {
    fineKernel(kernels_.advect);
    s.setBytes(&direction, sizeof direction, 1);
    s.setTexture(velocity_[0]->readView(), 0);
    s.setTexture(source.readView(), 1);
    s.setWritableTexture(out, 2);
    s.dispatchThreads(fine, kGroup);
  };
  // Each sweep reads pressure_[0], writes pressure_[1] and swaps the two, so the newest pressure
  // always ends in pressure_[0].
  const auto fineSweeps = [&] {
    for (int sweep = 0; sweep < kFineSweeps; ++sweep) {
      fineKernel(kernels_.jacobi);
      s.setTexture(pressure_[0]->readView(), 0);
      s.setTexture(divergence_->readView(), 1);
      s.setWritableTexture(*pressure_[1], 2);
      s.dispatchThreads(fine, kGroup);
      std::swap(pressure_[0], pressure_[1]);
    }
  };

  // The scalars are carried forward into advected_[0] and that result is carried back into
  // advected_[1]. correct then combines the original with both results into scalar_[1].
  advect(1.0f, *scalar_[0], *advected_[0]);
  advect(-1.0f, *advected_[0], *advected_[1]);
  fineKernel(kernels_.correct);
  s.setTexture(velocity_[0]->readView(), 0);
  s.setTexture(scalar_[0]->readView(), 1);
  s.setTexture(advected_[0]->readView(), 2);
  s.setTexture(advected_[1]->readView(), 3);
  s.setWritableTexture(*scalar_[1], 4);
  s.dispatchThreads(fine, kGroup);
  // The velocity is advected by itself into velocity_[1], leaving velocity_[0] free to receive the
  // output of forces.
  advect(1.0f, *velocity_[0], *velocity_[1]);

  // react writes back into scalar_[0], which is the volume scalarVolume hands to readers.
  fineKernel(kernels_.react);
  s.setTexture(scalar_[1]->readView(), 0);
  s.setWritableTexture(*scalar_[0], 1);
  s.dispatchThreads(fine, kGroup);

  fineKernel(kernels_.curl);
  s.setTexture(velocity_[1]->readView(), 0);
  s.setWritableTexture(*curl_, 1);
  s.dispatchThreads(fine, kGroup);

  // forces combines the advected velocity, the reacted scalars and the curl, and writes
  // velocity_[0]. divergence then reads that new velocity.
  fineKernel(kernels_.forces);
  s.setTexture(velocity_[1]->readView(), 0);
  s.setTexture(scalar_[0]->readView(), 1);
  s.setTexture(curl_->readView(), 2);
  s.setWritableTexture(*velocity_[0], 3);
  s.dispatchThreads(fine, kGroup);

  fineKernel(kernels_.divergence);
  s.setTexture(velocity_[0]->readView(), 0);
  s.setWritableTexture(*divergence_, 1);
  s.dispatchThreads(fine, kGroup);

  fineSweeps();

  // The residual of the pre-smoothed fine pressure is what the coarse level solves for.
  fineKernel(kernels_.residual);
  s.setTexture(pressure_[0]->readView(), 0);
  s.setTexture(divergence_->readView(), 1);
  s.setWritableTexture(*residual_, 2);
  s.dispatchThreads(fine, kGroup);

  // The coarse block is rebuilt from block_ each step so that it carries this step's time,
  // intensity and other settings.
  coarse_ = coarseBlockOf(block_);
  const GridSize coarse = gridOf(coarse_);
  const auto coarseKernel = [&](const std::shared_ptr<KernelPipeline>& kernel) {
    s.setPipeline(kernel);
    s.setBytes(&coarse_, sizeof coarse_, 0);
  };
  coarseKernel(kernels_.restrict_);
  s.setTexture(residual_->readView(), 0);
  s.setWritableTexture(*coarseResidual_, 1);
  s.dispatchThreads(coarse, kGroup);

  // The coarse pressure is cleared each step, so the coarse solve always starts from zero.
  coarseKernel(kernels_.zero);
  s.setWritableTexture(*coarsePressure_[0], 0);
  s.dispatchThreads(coarse, kGroup);

  for (int sweep = 0; sweep < kCoarseSweeps; ++sweep) {
    coarseKernel(kernels_.jacobi);
    s.setTexture(coarsePressure_[0]->readView(), 0);
    s.setTexture(coarseResidual_->readView(), 1);
    s.setWritableTexture(*coarsePressure_[1], 2);
    s.dispatchThreads(coarse, kGroup);
    std::swap(coarsePressure_[0], coarsePressure_[1]);
  }

  // prolong adds the coarse solution to the fine pressure, writing pressure_[1], and the swap
  // returns it to index 0.
  fineKernel(kernels_.prolong);
  s.setTexture(coarsePressure_[0]->readView(), 0);
  s.setTexture(pressure_[0]->readView(), 1);
  s.setWritableTexture(*pressure_[1], 2);
  s.dispatchThreads(fine, kGroup);
  std::swap(pressure_[0], pressure_[1]);

  fineSweeps();

  // project writes the final velocity into velocity_[1]. The swap after the pass makes it
  // velocity_[0] for readers and for the next step.
  fineKernel(kernels_.project);
  s.setTexture(velocity_[0]->readView(), 0);
  s.setTexture(pressure_[0]->readView(), 1);
  s.setWritableTexture(*velocity_[1], 2);
  s.dispatchThreads(fine, kGroup);
  // Ends the step's pass before the level chain and the light pass are recorded.
  scope.reset();

  std::swap(velocity_[0], velocity_[1]);
  passes.makeLevels(*scalar_[0]);
  if (lightPass_) {
    // The light volume is coarse-sized, so it uses the coarse block and the coarse dispatch grid,
    // reading the freshly levelled scalars.
    KernelPassDescription lightDescription{"camping fire light", {}, {light_.get()}, {scalar_[0].get()}};
    if (std::unique_ptr<KernelScope> light = passes.kernelPass(lightDescription)) {
      light->setPipeline(kernels_.lightVolume);
      light->setBytes(&coarse_, sizeof coarse_, 0);
      light->setTexture(scalar_[0]->readView(), 0);
      light->setWritableTexture(*light_, 1);
      light->dispatchThreads(coarse, kGroup);
    }
  }
  // These advance only after a fully recorded step, so the next step's kernels see the updated
  // values.
  block_.fireTime += seconds;
  block_.steps += 1;
}

void CampingFire::encodeGlow(FramePasses& passes) {
  KernelPassDescription description{"camping fire glow", {glow_.get()}, {}, {scalar_[0].get()}};
  std::unique_ptr<KernelScope> scope = passes.kernelPass(description);
  if (!scope) return;
  scope->setPipeline(kernels_.glowCells);
  scope->setBuffer(glow_, 0);
  scope->setBytes(glowBlock_.data(), sizeof glowBlock_, 1);
  scope->setTexture(scalar_[0]->readView(), 0);
  // There is one thread per glow cell. Each thread sums the emission of its 4×4×4 block of cells.
  scope->dispatchThreads({glowBlock_[0], glowBlock_[1], glowBlock_[2]}, kGroup);
  scope.reset();
  // The read-back is queued without waiting, and measuredLight picks it up once it has finished.
  glows_.add(passes.readBack(*glow_));
}

float CampingFire::measuredLight() {
  if (const std::shared_ptr<BytesBack> newest = glows_.takeNewestFinished()) {
    // An empty finished read-back keeps the last value, so the result stays −1 until real data
    // arrives.
    if (!newest->bytes.empty()) measuredLight_ = meanGlow(newest->bytes);
  }
  return measuredLight_;
}

}  // namespace lum
