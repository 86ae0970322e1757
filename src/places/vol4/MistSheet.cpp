/*
 * Builds the mist's kernels, fields and buffers, and records one kernel pass over them each frame.
 * Velocity, density and pressure are pairs and the wave heights a ring of three, with an index
 * naming the current member of each. Each kernel reads the current member, writes another, and the
 * index then moves. The fluid step runs curl, forces, advection, divergence, Jacobi rounds and
 * projection in that order. The drops then move on the new velocity, write pull for the next
 * frame's forces and splashes for the pool's wave step, and both scratch buffers are cleared. make
 * must succeed before run is used.
 */
#include "places/vol4/MistSheet.h"

#include <vector>

#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr std::uint32_t kSheetWidth = 480;
constexpr std::uint32_t kSheetHeight = 336;
constexpr std::uint32_t kWaveSide = 512;
constexpr std::uint32_t kDrops = 512;
constexpr std::size_t kDropBytes = 32;
// Pull holds two 32-bit words per sheet cell, and splash holds one word per pool cell.
constexpr std::uint32_t kPullWords = 2 * kSheetWidth * kSheetHeight;
constexpr std::uint32_t kSplashWords = kWaveSide * kWaveSide;
// This count is even as well: round 39 writes pressure_[0], which the projection reads.
constexpr int kPressureRounds = 40;
// On the processor most of the sheet's time went to the pressure's rounds over every cell. There the pressure is
// solved on a grid of half the sheet's cells each way, in fewer rounds (an even count, so it ends where the
// projection reads it); each round reaches twice as far across the sheet, so the large swirls lose their spread
// as well as before, and only eddies a cell or two wide keep a little of it, which the mist does not show.
constexpr int kProcessorPressureRounds = 12;
constexpr GridSize kGroup{16, 16, 1};
constexpr GridSize kSheetGrid{kSheetWidth, kSheetHeight, 1};
constexpr GridSize kWaveGrid{kWaveSide, kWaveSide, 1};

// Indexed by the Kernel enum, so this order must match the enum's order.
constexpr const char* kKernelNames[] = {"mistClear",      "mistCurl",   "mistForces",     "mistAdvect",
                                        "mistDivergence", "mistJacobi", "mistProject",    "mistDrops",
                                        "mistPullClear",  "mistWave",   "mistSplashClear"};

// A picture texture that kernels can both read and write.
std::shared_ptr<RenderTarget> field(RenderDevice& device, std::uint32_t side, std::uint32_t height,
                                    PixelFormat format) {
  TextureDescription description = describePicture(side, height, format);
  description.read = 1;
  description.kernelWrites = 1;
  return device.createRenderTarget(description);
}

// Buffers start as all-zero bytes, so the first frame's drops, pull and splash begin from nothing.
std::shared_ptr<Buffer> zeroed(RenderDevice& device, std::size_t bytes) {
  const std::vector<std::uint8_t> zeros(bytes, 0);
  return device.createStorageBuffer(zeros.data(), bytes);
}

}  // namespace

// On the processor, the Jacobi and projection kernels are replaced by coarse variants that match
// the half-size pressure grid.
const char* MistSheet::kernelName(Kernel kernel, bool processor) {
  if (processor && kernel == kJacobi) return "mistJacobiCoarse";
  if (processor && kernel == kProject) return "mistProjectCoarse";
  return kKernelNames[kernel];
}

MistPressure MistSheet::pressureFor(bool processor) {
  if (processor) return {kSheetWidth / 2, kSheetHeight / 2, kProcessorPressureRounds};
  return {kSheetWidth, kSheetHeight, kPressureRounds};
}

// Every kernel is always requested. Among the fields and buffers, the && chain stops creating
// resources after the first failure, so the members after that failure stay empty.
bool MistSheet::make(RenderDevice& device, bool processor) {
  solve_ = pressureFor(processor);
  bool made = true;
  for (int k = 0; k < kKernelCount; ++k) {
    kernels_[std::size_t(k)] = device.makeKernel(kernelName(Kernel(k), processor));
    made = made && kernels_[std::size_t(k)];
  }
  for (auto& v : velocity_) made = made && (v = field(device, kSheetWidth, kSheetHeight, PixelFormat::RG16Float));
  for (auto& d : density_) made = made && (d = field(device, kSheetWidth, kSheetHeight, PixelFormat::R16Float));
  // The pressure fields use the solve's grid, which on the processor is 240 by 168.
  for (auto& p : pressure_) made = made && (p = field(device, solve_.width, solve_.height, PixelFormat::R32Float));
  made = made && (divergence_ = field(device, kSheetWidth, kSheetHeight, PixelFormat::R32Float));
  made = made && (curl_ = field(device, kSheetWidth, kSheetHeight, PixelFormat::R32Float));
  for (auto& h : waveHeight_) made = made && (h = field(device, kWaveSide, kWaveSide, PixelFormat::R32Float));
  made = made && (waveImage_ = field(device, kWaveSide, kWaveSide, PixelFormat::R16Float));
  made = made && (drops_ = zeroed(device, kDrops * kDropBytes));
  made = made && (pull_ = zeroed(device, std::size_t(kPullWords) * 4));
  made = made && (splash_ = zeroed(device, std::size_t(kSplashWords) * 4));
  return made;
}

// The pass lists every buffer and target that any of its kernels writes.
void MistSheet::run(FramePasses& passes, double step, const std::array<float, 16>& block) {
  KernelPassDescription description;
  description.label = "the Mist's sheet";
  description.buffersWritten = {drops_.get(), pull_.get(), splash_.get()};
  description.targetsWritten = {velocity_[0].get(),   velocity_[1].get(),   density_[0].get(),    density_[1].get(),
                                pressure_[0].get(),   pressure_[1].get(),   divergence_.get(),    curl_.get(),
                                waveHeight_[0].get(), waveHeight_[1].get(), waveHeight_[2].get(), waveImage_.get()};
  std::unique_ptr<KernelScope> scope = passes.kernelPass(description);
  // Without a scope there is no pass this frame, and the clear waits for a later frame.
  if (!scope) return;
  if (!cleared_) clear(*scope);
  // A step of zero or less still allows the first clear but leaves the fields unchanged.
  if (step <= 0) return;
  stepSheet(*scope, block);
  stepDropsAndPool(*scope, block);
}

void MistSheet::clear(KernelScope& scope) {
  scope.setPipeline(kernels_[kClear]);
  for (RenderTarget* sheet : {velocity_[0].get(), velocity_[1].get(), density_[0].get(), density_[1].get(),
                              pressure_[0].get(), pressure_[1].get(), divergence_.get(), curl_.get()}) {
    scope.setWritableTexture(*sheet, 0);
    scope.dispatchThreads(kSheetGrid, kGroup);
  }
  for (RenderTarget* wave : {waveHeight_[0].get(), waveHeight_[1].get(), waveHeight_[2].get(), waveImage_.get()}) {
    scope.setWritableTexture(*wave, 0);
    scope.dispatchThreads(kWaveGrid, kGroup);
  }
  cleared_ = true;
}

void MistSheet::stepSheet(KernelScope& scope, const std::array<float, 16>& block) {
  // Every sheet kernel gets the music block at byte slot 0.
  const auto use = [&](Kernel kernel) {
    scope.setPipeline(kernels_[kernel]);
    scope.setBytes(block.data(), sizeof block, 0);
  };
  // v is the current velocity and pushed is the spare. Forces write pushed, advection carries
  // pushed back into v along with the density, and projection writes the result into pushed. The
  // final flip then makes pushed current.
  RenderTarget& v = *velocity_[velocityIndex_];
  RenderTarget& pushed = *velocity_[1 - velocityIndex_];
  use(kCurl);
  scope.setTexture(v.readView(), 0);
  scope.setWritableTexture(*curl_, 1);
  scope.dispatchThreads(kSheetGrid, kGroup);

  use(kForces);
  scope.setTexture(v.readView(), 0);
  scope.setTexture(curl_->readView(), 1);
  scope.setTexture(density_[densityIndex_]->readView(), 2);
  scope.setWritableTexture(pushed, 3);
  scope.setBuffer(pull_, 1);
  scope.dispatchThreads(kSheetGrid, kGroup);

  use(kAdvect);
  scope.setTexture(pushed.readView(), 0);
  scope.setTexture(density_[densityIndex_]->readView(), 1);
  scope.setWritableTexture(v, 2);
  scope.setWritableTexture(*density_[1 - densityIndex_], 3);
  scope.dispatchThreads(kSheetGrid, kGroup);
  // The density index flips right after advection, so the forces, the drops and the wave all read
  // the newest density.
  densityIndex_ = 1 - densityIndex_;

  use(kDivergence);
  scope.setTexture(v.readView(), 0);
  scope.setWritableTexture(*divergence_, 1);
  scope.dispatchThreads(kSheetGrid, kGroup);

  use(kJacobi);
  // Divergence stays bound at slot 1 through every round. Round k reads pressure_[k % 2] and
  // writes the other field. Pressure is never reset between frames, so each solve starts from the
  // last frame's result.
  scope.setTexture(divergence_->readView(), 1);
  const GridSize pressureGrid{solve_.width, solve_.height, 1};
  for (int k = 0; k < solve_.rounds; ++k) {
    scope.setTexture(pressure_[std::size_t(k % 2)]->readView(), 0);
    scope.setWritableTexture(*pressure_[std::size_t(1 - k % 2)], 2);
    scope.dispatchThreads(pressureGrid, kGroup);
  }

  use(kProject);
  scope.setTexture(v.readView(), 0);
  // Reads pressure_[0], which holds the final round only because the round count is even.
  scope.setTexture(pressure_[0]->readView(), 1);
  scope.setWritableTexture(pushed, 2);
  scope.dispatchThreads(kSheetGrid, kGroup);
  velocityIndex_ = 1 - velocityIndex_;
}

void MistSheet::stepDropsAndPool(KernelScope& scope, const std::array<float, 16>& block) {
  scope.setPipeline(kernels_[kPullClear]);
  scope.setBuffer(pull_, 1);
  // Pull is cleared just before the drops write it, so the next frame's forces see only this
  // frame's drops.
  scope.dispatchThreads({kPullWords, 1, 1}, {256, 1, 1});

  scope.setPipeline(kernels_[kDrops]);
  scope.setBytes(block.data(), sizeof block, 0);
  // The drops read the velocity made current at the end of stepSheet.
  scope.setTexture(velocity_[velocityIndex_]->readView(), 0);
  scope.setBuffer(drops_, 1);
  scope.setBuffer(pull_, 2);
  scope.setBuffer(splash_, 3);
  scope.dispatchThreads({kDrops, 1, 1}, {64, 1, 1});

  // Heights rotate through three fields: (w + 2) % 3 is the oldest, w is the current one, and (w +
  // 1) % 3 receives the new height and becomes current. Starting from waveIndex_ = 1, the wave
  // reads fields 0 and 1 and writes field 2.
  const int w = waveIndex_;
  scope.setPipeline(kernels_[kWave]);
  scope.setBytes(block.data(), sizeof block, 0);
  scope.setTexture(waveHeight_[std::size_t((w + 2) % 3)]->readView(), 0);
  scope.setTexture(waveHeight_[std::size_t(w)]->readView(), 1);
  scope.setWritableTexture(*waveHeight_[std::size_t((w + 1) % 3)], 2);
  scope.setTexture(density_[densityIndex_]->readView(), 3);
  scope.setWritableTexture(*waveImage_, 4);
  scope.setBuffer(splash_, 1);
  scope.dispatchThreads(kWaveGrid, kGroup);
  waveIndex_ = (w + 1) % 3;

  // Splash is cleared after the wave has read it, so each frame's splashes enter the pool once.
  scope.setPipeline(kernels_[kSplashClear]);
  scope.setBuffer(splash_, 1);
  scope.dispatchThreads({kSplashWords, 1, 1}, {256, 1, 1});
}

}  // namespace lum
