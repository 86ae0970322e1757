// The passes a bake draws each frame: the pass of rays in sweeps and bands, a region's refinement, the hand-over
// to an owner, developing, carrying to a new size, the fresh start, and the guides and rounds of smoothing.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "os/Files.h"
#include "os/Log.h"
#include "rays/RaysBake.h"

namespace lum {

namespace {

// Seeds and counts are wrapped below 16,000,000 before becoming floats. A float holds every
// integer up to 2^24 exactly, so they arrive unrounded.
constexpr std::uint64_t kSeedModulo = 16'000'000;
// uniformLength drops whole any uniforms that are null or longer than 2048 bytes, rather than
// cutting them short.
constexpr std::size_t kMostUniformBytes = 2048;
constexpr std::size_t kHeaderFloats = 32;
// After a carry the film counts as at most 12 rays a pixel, so new rays weigh in sooner: 4 new
// rays then blend at 4/16.
constexpr std::uint64_t kMostCarriedRays = 12;
// Without a ray limit, tracing stops at the first sweep start after 60 seconds of time steps.
constexpr double kUnlimitedSeconds = 60;
constexpr double kWantedSecondsByDefault = 120;
// The most bands a sweep may have, and also the rank count that the lattice checks divide by.
constexpr std::int32_t kMostBands = 1024;
constexpr std::uint64_t kRegionLeast = 480;
constexpr std::uint64_t kRegionMost = 8192;
// A smoothing takes five rounds, one per call, ping-ponging between two pictures.
constexpr int kRounds = 5;
// The pixels between the soft picture's lattice points at their closest.
constexpr std::uint64_t kSoftCell = 16;

using Header = std::array<float, kHeaderFloats>;

std::size_t uniformLength(const void* uniforms, std::size_t bytes) {
  return uniforms != nullptr && bytes <= kMostUniformBytes ? bytes : 0;
}

// The header's 128 bytes come first, then the uniforms; a zero length leaves only the header.
std::vector<std::uint8_t> blockOf(const Header& header, const void* uniforms, std::size_t length) {
  std::vector<std::uint8_t> block(sizeof header + length);
  std::memcpy(block.data(), header.data(), sizeof header);
  if (length > 0) std::memcpy(block.data() + sizeof header, uniforms, length);
  return block;
}

// For example, 16,000,005 goes out as 5.
float countAsFloat(std::uint64_t value) { return static_cast<float>(static_cast<std::uint32_t>(value % kSeedModulo)); }

std::uint64_t ceilDivide(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// A null picture never matches, so callers treat it like a wrong size and make it again.
bool sizeOf(const RenderTarget* picture, std::uint32_t w, std::uint32_t h) {
  return picture != nullptr && picture->description().width == w && picture->description().height == h;
}

// The band I of N that LUM_RAYS_BAND names, as (N << 32) | I, or 0.
std::uint64_t bandOf(const char* value) {
  // Numbers are decimal and are rejected once they pass 256. A leading or second slash, any other
  // character, an empty N, an N of 0, or I ≥ N all give 0. "3/8" gives (8 << 32) | 3, and "0/1"
  // gives the non-zero 1 << 32.
  if (value == nullptr || *value == '\0') return 0;
  std::uint64_t numbers[2] = {0, 0};
  int which = 0;
  bool digits[2] = {false, false};
  for (const char* c = value; *c != '\0'; ++c) {
    if (*c == '/' && which == 0 && digits[0]) {
      which = 1;
    } else if (*c >= '0' && *c <= '9') {
      numbers[which] = numbers[which] * 10 + static_cast<std::uint64_t>(*c - '0');
      digits[which] = true;
      if (numbers[which] > 256) return 0;
    } else {
      return 0;
    }
  }
  if (which != 1 || !digits[1] || numbers[1] == 0 || numbers[0] >= numbers[1]) return 0;
  return (numbers[1] << 32) | numbers[0];
}

}  // namespace

void RaysProgress::addPass(const RaysPassPlan& plan, double timeStep) {
  // Uncounted passes only add to passes and seconds. A sweep's last band adds its rays to every
  // pixel's count and starts a new sweep. Any other band only moves band on and records the
  // sweep's band count.
  if (plan.counts) {
    if (plan.endsSweep) {
      raysPerPixel += plan.rays;
      band = 0;
      bandsInSweep = 1;
      ++sweeps;
    } else {
      ++band;
      bandsInSweep = plan.bands;
    }
  }
  ++passes;
  // Only positive, finite time steps add to seconds, which is the clock that planPass's time
  // limits read.
  if (timeStep > 0 && std::isfinite(timeStep)) seconds += timeStep;
}

std::uint64_t raysBand() {
  const char* value = std::getenv("LUM_RAYS_BAND");
  if (value == nullptr) return 0;
  const std::uint64_t band = bandOf(value);
  // Logged whenever the variable is set, whether or not it parses.
  logOut("RaysBake: LUM_RAYS_BAND=%s: %s.\n", value,
         band != 0 ? "only that band of every traced picture's rows is shaded"
                   : "not a band (I/N, I from 0 to N-1), so the whole picture is traced");
  return band;
}

std::uint64_t bakeRowBand() {
  // Read once per process; later changes to the variable are not seen.
  static const std::uint64_t band = raysBand();
  return band;
}

void keepBakeUniforms(const void* block, std::size_t length) {
  // The path is read once; each pass's block is then handed to os::replaceWhole at that path.
  static const char* const path = std::getenv("LUM_RAYS_UNIFORMS_KEPT");
  if (path == nullptr) return;
  os::replaceWhole(path, std::string_view(static_cast<const char*>(block), length));
}

PixelRect regionRect(const std::array<float, 4>& region, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return {};
  // Corners are fractions of the picture and may come in either order; non-finite ones count as 0.
  auto clean = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
  const float x0 = std::min(clean(region[0]), clean(region[2])), x1 = std::max(clean(region[0]), clean(region[2]));
  const float y0 = std::min(clean(region[1]), clean(region[3])), y1 = std::max(clean(region[1]), clean(region[3]));
  const auto x = std::min(width - 1, static_cast<std::uint32_t>(std::floor(x0 * width)));
  const auto y = std::min(height - 1, static_cast<std::uint32_t>(std::floor(y0 * height)));
  const auto right = std::min(width, static_cast<std::uint32_t>(std::ceil(x1 * width)));
  const auto bottom = std::min(height, static_cast<std::uint32_t>(std::ceil(y1 * height)));
  // The result is at least one pixel each way: region (0.25, 0.5, 0.75, 0.5) on 100 by 80 gives x
  // 25, y 40, 50 wide and 1 high.
  return {x, y, right > x ? right - x : 1, bottom > y ? bottom - y : 1};
}

std::int32_t sweepBands(std::uint32_t width, std::uint32_t height, std::uint32_t pixelBudget, std::int32_t bandsMost) {
  const std::uint64_t pixels = std::uint64_t{width} * height;
  // A budget of 0, or one that covers every pixel, traces the whole film in one band.
  if (pixelBudget == 0 || pixelBudget >= pixels) return 1;
  const std::int32_t most = std::min(std::max(bandsMost, 1), kMostBands);
  // For example, 1920 by 1080 is 2,073,600 pixels; a budget of 500,000 gives ceil(4.15) = 5 bands.
  // The result is capped at bandsMost clamped to 1..1024.
  return static_cast<std::int32_t>(std::min<std::uint64_t>(ceilDivide(pixels, pixelBudget), most));
}

bool sweepLatticeGrows(std::int32_t traced, std::int32_t bands) {
  if (bands < 1 || traced < 1 || traced > bands) return false;
  if (traced == 1) return true;
  // Ranks go 4, 16, 64, 256, 1024. With 16 bands their thresholds fall at 1, 1, 1, 4 and 16 bands
  // traced, so this is true after 1, 4 and 16.
  for (std::int64_t ranks = 4; ranks <= kMostBands; ranks *= 4) {
    // The first band count after which every block ranked below `ranks` is traced.
    if (traced == (ranks - 1) * bands / kMostBands + 1) return true;
  }
  return false;
}

bool sweepCompletesSoftLattice(std::int32_t traced, std::int32_t bands) {
  if (bands < 1 || traced < 1 || traced > bands) return false;
  // A tile is 32 by 32 blocks of 4 pixels; the blocks ranked below this many lie kSoftCell pixels apart.
  constexpr std::int64_t kRanks = (32 * 4 / kSoftCell) * (32 * 4 / kSoftCell);
  // (128 / 16)² = 64 ranks. With 16 bands the soft lattice is complete after the first band; with
  // 100 bands it is complete after 63 · 100 / 1024 + 1 = 7.
  return traced == (kRanks - 1) * bands / kMostBands + 1;
}

bool firstSweepDevelops(std::int32_t traced, std::int32_t bands, bool twoLooksAtMost) {
  // Without the two-look limit the picture develops at each growth of the lattice; with it, only
  // at the first band and when the soft lattice completes.
  if (!twoLooksAtMost) return sweepLatticeGrows(traced, bands);
  return (traced == 1 && bands >= 1) || sweepCompletesSoftLattice(traced, bands);
}

bool RaysBake::encodeWithoutBinds(const FrameEncoder& encoder, const RaysPassSettings& settings, float aspectNow,
                                  double timeStep, const void* uniforms, std::size_t uniformBytes) {
  const RaysPassBinds binds;
  return encode(encoder, settings, aspectNow, timeStep, uniforms, uniformBytes, binds);
}

bool RaysBake::encode(const FrameEncoder& encoder, const RaysPassSettings& settings, float aspectNow,
                      double timeStep, const void* uniforms, std::size_t uniformBytes, const RaysPassBinds& binds) {
  // A settled bake draws nothing, and a positive time step is traced here only when the bake
  // traces itself.
  if (settled || (timeStep > 0 && !tracesItself)) return false;
  // The former picture is released once this film shows, or once a developed set-aside picture
  // exists.
  if (former && (shows() || (setAside && setAsideDeveloped))) former.reset();
  if (encoder.passes == nullptr) return false;
  const bool traced = tracePass(*encoder.passes, encoder, settings, aspectNow, timeStep, uniforms, uniformBytes, binds);
  // A smoothing begins only once a sweep's last band is traced: its rounds cost the processor many times what a
  // band of rays does, and a film halfway through a sweep is hardly further on than at the sweep's start. Rounds
  // under way go on through the next sweep's bands.
  if (settings.smooth && (round != 0 || progress.band == 0)) {
    // Smoothing runs whether or not a pass of rays was drawn this frame.
    smoothingPasses(*encoder.passes, settings, uniforms, uniformBytes, binds, nullptr);
  }
  return traced;
}

bool RaysBake::smooth(const FrameEncoder& encoder, const RaysPassSettings& settings, const void* uniforms,
                      std::size_t uniformBytes, const RaysPassBinds& binds,
                      const std::pair<RenderTarget*, RenderTarget*>* roundPictures) {
  if (encoder.passes == nullptr) return false;
  // With lent round pictures this drives the rounds without any tracing.
  return smoothingPasses(*encoder.passes, settings, uniforms, uniformBytes, binds, roundPictures);
}

bool RaysBake::remakeFilm(FramePasses& passes, const RaysSize& size, float newAspect, bool filmShowed) {
  // The old film leaves film first, so a failed remake leaves no film at all.
  std::shared_ptr<RenderTarget> oldFilm = std::move(film);
  film.reset();
  const bool kernels = ownTracer != nullptr || passTaker != nullptr;
  // When an own tracer or a pass taker exists, the film is made for kernels to write.
  std::shared_ptr<RenderTarget> newFilm = makeTarget(size.width, size.height, format, kernels);
  std::shared_ptr<RenderTarget> newDeveloped = makeTarget(size.width, size.height, PixelFormat::RGBA16Float);
  if (!newFilm || !newDeveloped) {
    // On failure the size reads zero and progress restarts, so the next trace begins from scratch.
    width = height = 0;
    divisor = 1;
    progress = {};
    developed.reset();
    return false;
  }
  filmWrittenByKernels = kernels;
  film = std::move(newFilm);
  developed = std::move(newDeveloped);
  width = size.width;
  height = size.height;
  divisor = size.divisor;
  smoothedCurrentFlag = false;
  round = 0;
  // scale is the new aspect over the old: 16/9 after 4/3 gives about 1.33. It is 1 if either
  // aspect is not positive.
  const float scale = newAspect > 0 && aspect > 0 ? newAspect / aspect : 1.0f;
  // For an owner that asks it, only a film fit to be shown is carried. One that is not (a few rays a pixel, often
  // of the small picture an opening's unseen first frames trace) would be stretched into blocks and grain that the
  // new size's rays then cover band by band, a patchwork; the new film begins afresh instead and its first band
  // shows at once.
  if (oldFilm && progress.raysPerPixel > 0 && (filmShowed || !carriesOnlyShown) && carry(passes, *oldFilm, scale)) {
    // The carried film counts at most 12 rays, and its seconds and band restart, so the time limit
    // starts over at the new size.
    progress.raysPerPixel = std::min(progress.raysPerPixel, kMostCarriedRays);
    progress.seconds = 0;
    progress.band = 0;
    progress.bandsInSweep = 1;
    regionRays = 0;
    // The old film is kept through this frame's passes and held in preCarryFilm, so the next trace
    // can keep it for one more frame.
    passes.keep(oldFilm);
    preCarryFilm = std::move(oldFilm);
    ++carries;
    carriedShows = filmShowed;
    develop(passes, *film);
  } else {
    // When nothing is carried, the new film starts with no rays, so its first pass clears it.
    progress = {};
    carriedShows = false;
  }
  return true;
}

void RaysBake::takeFreshStart() {
  // Each ask is taken once, even when the fresh start is then skipped.
  if (!freshStartAsked) return;
  freshStartAsked = false;
  // Skipped while a set-aside already stands, or when there is no film, no developed picture or no
  // rays to keep.
  if (setAside || !film || !developed || progress.raysPerPixel == 0) return;
  const bool kernels = ownTracer != nullptr || passTaker != nullptr;
  std::shared_ptr<RenderTarget> newFilm = makeTarget(width, height, format, kernels);
  std::shared_ptr<RenderTarget> newDeveloped = makeTarget(width, height, PixelFormat::RGBA16Float);
  if (!newFilm || !newDeveloped) return;
  // The current film and its progress are set aside until the fresh film shows. tracePass drops
  // them then, or restores them if the size changes first.
  setAside = std::move(film);
  setAsideDeveloped = std::move(developed);
  setAsideProgress = progress;
  film = std::move(newFilm);
  developed = std::move(newDeveloped);
  progress = {};
  clearRegion();
  smoothedCurrentFlag = false;
  round = 0;
  carriedShows = false;
}

bool RaysBake::planPass(const RaysPassSettings& settings, RaysPassPlan& plan) const {
  // Region passes trace only the rect. Rays a pass are the budget over its pixels, capped at 32:
  // 40,000 over 100 by 50 gives 8. A budget smaller than the rect gives 1, and no budget gives 32.
  // The seed ignores seedOffset, and the weight blends over regionRays.
  if (regionOn) {
    plan.region = true;
    plan.rect = regionRect(region, width, height);
    const std::uint64_t pixels = std::uint64_t{plan.rect.width} * plan.rect.height;
    if (settings.pixelBudget == 0 || pixels == 0) {
      plan.rays = 32;
    } else if (settings.pixelBudget < pixels) {
      plan.rays = 1;
    } else {
      plan.rays = std::min<std::uint64_t>(settings.pixelBudget / pixels, 32);
    }
    plan.weight = double(plan.rays) / double(regionRays + plan.rays);
    plan.seed = progress.passes % kSeedModulo;
    return true;
  }
  plan.rect = {0, 0, width, height};
  const double wanted = settings.secondsWanted > 0 ? settings.secondsWanted : kWantedSecondsByDefault;
  if (settings.limitByRays) {
    // Tracing stops only at a sweep start (band 0). With a ray limit it stops once both the wanted
    // seconds (120 by default) and the wanted rays are reached; without one, once 60 seconds have
    // passed.
    if (progress.seconds >= wanted && progress.band == 0 && progress.raysPerPixel >= settings.raysWanted) return false;
  } else if (progress.seconds >= kUnlimitedSeconds && progress.band == 0) {
    return false;
  }
  // A fresh pass clears the film; this happens only before any rays and at a sweep's start.
  plan.fresh = progress.raysPerPixel == 0 && progress.band == 0;
  plan.rays = static_cast<std::uint64_t>(std::clamp(settings.raysPerPass, 1, 8));
  // The new rays' share: 4 rays on a film holding 12 blend at 4/16.
  plan.weight = double(plan.rays) / double(progress.raysPerPixel + plan.rays);
  plan.seed = (progress.passes + static_cast<std::uint64_t>(static_cast<std::int64_t>(settings.seedOffset))) % kSeedModulo;
  // A sweep keeps the band count it began with; a new count is worked out only at band 0.
  if (progress.band != 0) {
    plan.bands = std::max(progress.bandsInSweep, 1);
  } else {
    plan.bands = sweepBands(width, height, settings.pixelBudget, settings.bandsMost);
  }
  if (plan.bands >= 2) {
    plan.bandIndex = progress.band % plan.bands;
    plan.endsSweep = progress.band + 1 >= plan.bands;
  }
  // Once a sweep starts with raysWindow rays reached, passes become single, uncounted whole-film
  // passes. raysPerPixel stops growing, so each pass keeps the same weight (4/68 at a window of 64
  // with 4 rays), while the seed still advances with passes.
  if (progress.band == 0 && settings.raysWindow != 0 && progress.raysPerPixel >= settings.raysWindow) {
    plan.bands = 1;
    plan.bandIndex = 0;
    plan.endsSweep = false;
    plan.counts = false;
    plan.fresh = false;
  }
  return true;
}

bool RaysBake::drawPassOfRays(FramePasses& passes, const RaysPassPlan& plan, const std::vector<std::uint8_t>& block,
                              const RaysPassBinds& binds) {
  // One description a thread, refilled for each pass, so that a steady frame's passes ask the heap for nothing.
  thread_local PassDescription pass;
  pass.label = "rays: a pass of rays";
  ColorAttachment colour;
  colour.target = film.get();
  // A fresh pass clears the film; any other pass adds to what is there.
  colour.load = plan.fresh ? LoadAction::Clear : LoadAction::Load;
  colour.readInPlace = 1;
  pass.colorAttachments.assign(1, colour);
  pass.reads.assign(binds.reads.begin(), binds.reads.end());
  std::unique_ptr<PassScope> scope = passes.renderPass(pass);
  if (!scope) return false;
  const std::uint64_t band = bakeRowBand();
  const std::uint64_t bandCount = band >> 32, bandIndex = band & 0xFFFFFFFFu;
  // LUM_RAYS_BAND narrows the rows: band 1/4 of 1080 rows covers rows 270 to 540.
  std::uint64_t first = 0, last = height;
  if (bandCount != 0 && bandIndex < bandCount) {
    first = height * bandIndex / bandCount;
    last = height * (bandIndex + 1) / bandCount;
  }
  const std::uint64_t top = std::max<std::uint64_t>(first, plan.rect.y);
  const std::uint64_t bottom = std::min<std::uint64_t>(last, std::uint64_t{plan.rect.y} + plan.rect.height);
  // A scissor is set only when a region or the row band narrows the pass. If the two do not
  // overlap nothing is drawn, yet the pass is still counted.
  if ((plan.region || first != 0 || last != height) && top < bottom) {
    scope->setScissor({plan.rect.x, static_cast<std::uint32_t>(top), plan.rect.width,
                       static_cast<std::uint32_t>(bottom - top)});
  }
  if (binds.binder) binds.binder(*scope);
  const bool whole = plan.bands < 2 || wholeSweep;
  scope->setPipeline(tracePipeline);
  scope->setUniforms(block.data(), block.size());
  // When LUM_RAYS_UNIFORMS_KEPT is set, the block is kept before the draw.
  keepBakeUniforms(block.data(), block.size());
  // A banded sweep marked emptySweep opens its pass and is counted, but draws nothing.
  if ((plan.bands < 2 || !emptySweep) && top < bottom) {
    // Drawn as triangle lists, the kind every pipeline is made for: a pipeline drawn as strips is made again at
    // its first such draw, and the software graphics take as long over that as over the whole opening. A whole
    // sweep is the one triangle of corners 6 to 8; a band, six corners for each block of the film.
    scope->setFillMode(EncodeScope::FillMode::Fill);
    if (whole) {
      scope->drawTrianglesInstanced(3, 6, 1, 0);
    } else {
      // One instance per 4-pixel block: 1920 by 1080 gives 480 · 270 = 129,600.
      scope->drawTrianglesInstanced(6, 0, static_cast<std::uint32_t>(ceilDivide(width, 4) * ceilDivide(height, 4)), 0);
    }
  }
  return true;
}

void RaysBake::countPass(const RaysPassPlan& plan, const RaysPassSettings& settings, double timeStep) {
  if (plan.region) {
    regionRaysThisPass = static_cast<std::int32_t>(plan.rays);
    // Here totalRays grows by the rays times the region's pixels.
    totalRays += plan.rays * plan.rect.width * plan.rect.height;
    regionRays += plan.rays;
    ++progress.passes;
    // A region finishes at the film's own rays a pixel, at least 480, and at most 8192 without a
    // ray limit: a film of 100 rays gives 480, and one of 10,000 gives 8192.
    std::uint64_t target = std::max(progress.raysPerPixel, kRegionLeast);
    if (!settings.limitByRays) target = std::min(target, kRegionMost);
    if (regionRays >= target) {
      regionOn = false;
      ++regionsDone;
    }
    return;
  }
  if (plan.fresh) ++freshStarts;
  // A band counts its share of the film: width · height · rays / bands.
  totalRays += std::uint64_t{width} * height * plan.rays / static_cast<std::uint64_t>(plan.bands);
  progress.addPass(plan, timeStep);
}

bool RaysBake::tracePass(FramePasses& passes, const FrameEncoder& encoder, const RaysPassSettings& settings,
                         float aspectNow, double timeStep, const void* uniforms, std::size_t uniformBytes,
                         const RaysPassBinds& binds) {
  const std::size_t length = uniformLength(uniforms, uniformBytes);
  if (device == nullptr || encoder.size.width == 0 || encoder.size.height == 0) return false;
  // A film that was carried from lives through one more frame's passes and is then let go.
  if (preCarryFilm) passes.keep(preCarryFilm);
  preCarryFilm.reset();
  bool filmShowed = shows();
  const RaysSize size = filmSizeFor(encoder.size.width, encoder.size.height, settings.divisor);
  // Once the current film shows, the set-aside film is no longer needed.
  if (setAside && filmShowed) {
    setAside.reset();
    setAsideDeveloped.reset();
  }
  // A resize before the fresh film shows brings back the set-aside film. It counts as shown, so it
  // may be carried.
  if (setAside && !filmShowed && (size.width != width || size.height != height)) {
    film = std::move(setAside);
    developed = std::move(setAsideDeveloped);
    progress = setAsideProgress;
    setAside.reset();
    setAsideDeveloped.reset();
    filmShowed = true;
  }
  // Any change of size remakes the film, carrying it where allowed.
  if (!film || film->description().width != size.width || film->description().height != size.height) {
    if (!remakeFilm(passes, size, aspectNow, filmShowed)) return false;
  }
  divisor = size.divisor;
  aspect = aspectNow;
  // Fresh starts are taken after any resize, so the new film is made at the current size.
  takeFreshStart();
  // These copies are kept even when no pass is traced this frame.
  limitByRaysCopy = settings.limitByRays != 0;
  secondsWantedCopy = settings.secondsWanted;
  // A time step of zero or less traces nothing.
  if (!(timeStep > 0)) return false;
  // A region on a film with no rays has nothing to refine, so it is cleared.
  if (regionOn && progress.raysPerPixel == 0) clearRegion();
  RaysPassPlan plan;
  if (!planPass(settings, plan)) return false;
  const Header header = passHeader(plan, settings, aspectNow);
  const bool window = !plan.counts && !plan.region;
  // Only counted whole-film passes go to the pass taker, and only when there is no plate light and
  // no own tracer and the film is written by kernels.
  if (!plan.region && !window && passTaker != nullptr && plateLightKind == 0 && ownTracer == nullptr &&
      filmWrittenByKernels) {
    RaysHandedPass handed{this, film.get(), header, uniforms, length, plan.fresh};
    if (passTaker->take(handed)) {
      // The counts as they stood before this pass are kept with handedPending set; the pass is
      // then counted as if it had been drawn.
      handedSnapshot = {progress, totalRays, freshStarts};
      handedPending = true;
      countAndDevelop(passes, plan, settings, timeStep);
      return true;
    }
  }
  // With an own tracer, a pass the taker declined is not drawn here.
  if (ownTracer != nullptr) return false;
  if (!drawPassOfRays(passes, plan, blockOf(header, uniforms, length), binds)) return false;
  countAndDevelop(passes, plan, settings, timeStep);
  return true;
}

std::array<float, 32> RaysBake::passHeader(const RaysPassPlan& plan, const RaysPassSettings& settings,
                                           float aspectNow) const {
  // Slots that are not set below stay 0.
  Header header{};
  header[0] = aspectNow;
  header[1] = static_cast<float>(plan.seed);
  header[2] = static_cast<float>(plan.weight);
  header[3] = countAsFloat(static_cast<std::uint64_t>(static_cast<std::int64_t>(settings.seedOffset)));
  header[4] = static_cast<float>(settings.headerValue);
  header[5] = static_cast<float>(plan.rays);
  header[6] = static_cast<float>(width);
  header[7] = static_cast<float>(height);
  header[8] = static_cast<float>(plan.bands);
  // Region passes send 0 as the sweep count.
  header[9] = plan.region ? 0.0f : countAsFloat(progress.sweeps);
  header[10] = static_cast<float>(plan.bandIndex);
  header[21] = static_cast<float>(plateLightKind);
  std::copy(plateParams.begin(), plateParams.end(), header.begin() + 24);
  return header;
}

void RaysBake::develop(FramePasses& passes, RenderTarget& source, std::int32_t bandsTraced, std::int32_t bands) {
  // Nothing is done when the bake does not develop or has no developed picture.
  if (!develops || !developed) return;
  const std::array<float, 4> sweep = {static_cast<float>(bandsTraced), static_cast<float>(bands), 0.0f, 0.0f};
  // Any positive (traced, bands) pair develops through the soft lattice. If the lattice cannot be
  // drawn, the developed picture stays as it was.
  const bool soft = bandsTraced > 0 && bands > 0;
  if (soft && !drawSoftLattice(passes, source, sweep)) return;
  // The raw film is developed with the film standing in for the lattice it does not read.
  RenderTarget& lattice = soft ? *softLattice : source;
  RenderTarget* const reads[] = {&source, &lattice};
  std::unique_ptr<PassScope> scope =
      openBakePass(passes, *developed, "rays: the film", std::span<RenderTarget* const>(reads, soft ? 2 : 1));
  if (!scope) return;
  scope->setPipeline(developPipeline);
  scope->setTexture(source.readView(), 0);
  scope->setTexture(lattice.readView(), 1);
  scope->setUniforms(sweep.data(), sizeof sweep);
  scope->drawFullscreenTriangle();
  ++developments;
}

bool RaysBake::drawSoftLattice(FramePasses& passes, RenderTarget& source, const std::array<float, 4>& sweep) {
  // One lattice point per 16 pixels, rounded up: 1920 by 1080 gives 120 by 68.
  const std::uint32_t w = static_cast<std::uint32_t>(ceilDivide(source.description().width, kSoftCell));
  const std::uint32_t h = static_cast<std::uint32_t>(ceilDivide(source.description().height, kSoftCell));
  // Made again only when the size changes, and kept through this frame's passes.
  if (!sizeOf(softLattice.get(), w, h)) softLattice = makeTarget(w, h, PixelFormat::RGBA16Float);
  if (!softLattice) return false;
  passes.keep(softLattice);
  RenderTarget* const reads[] = {&source};
  std::unique_ptr<PassScope> scope = openBakePass(passes, *softLattice, "rays: the soft picture's lattice", reads);
  if (!scope) return false;
  scope->setPipeline(latticePipeline);
  scope->setTexture(source.readView(), 0);
  scope->setUniforms(sweep.data(), sizeof sweep);
  scope->drawFullscreenTriangle();
  return true;
}

void RaysBake::countAndDevelop(FramePasses& passes, const RaysPassPlan& plan, const RaysPassSettings& settings,
                               double timeStep) {
  // Worked out before counting, because a sweep's last band changes raysPerPixel.
  const bool firstSweepBand = progress.raysPerPixel == 0 && plan.counts && !plan.region && !plan.endsSweep;
  countPass(plan, settings, timeStep);
  // While a smoothed picture shows, the film's new rays are not developed over it.
  if (smoothedShows()) return;
  if (shows()) {
    develop(passes, *film);
    return;
  }
  // A film that does not show yet is still shown while nothing better stands, never as its raw rays: during its
  // first sweep the blocks of its later bands are empty, and once it is whole it holds a ray or two a pixel, a
  // glitter of grain. Each pixel is shown blended from a soft lattice of points 16 pixels apart instead, each
  // point's light from four blocks the first bands trace, until a smoothing or its rays make the film fit to show.
  // During the first sweep that picture can change only when the traced bands complete a finer lattice of blocks,
  // and each develop costs the processor a pass over the whole film, so the bands between leave the developed
  // picture as it stands.
  if (!firstSweepBand) {
    // Outside the first sweep's bands, (1, 1) develops the whole film through the soft lattice.
    develop(passes, *film, 1, 1);
    return;
  }
  const std::int32_t traced = plan.bandIndex + 1;
  // With 16 bands and no two-look limit, this develops after bands 1 and 4 are traced; the sweep's
  // last band takes the paths above.
  if (firstSweepDevelops(traced, plan.bands, softLooksAtMostTwo)) develop(passes, *film, traced, plan.bands);
}

bool RaysBake::carry(FramePasses& passes, RenderTarget& oldFilm, float scale) {
  RenderTarget* const reads[] = {&oldFilm};
  std::unique_ptr<PassScope> scope = openBakePass(passes, *film, "rays: the picture carried to a new size", reads);
  if (!scope) return false;
  Header uniforms{};
  // Only slot 0 is set, to the ratio of the new aspect to the old.
  uniforms[0] = scale;
  scope->setPipeline(carryPipeline);
  scope->setUniforms(uniforms.data(), sizeof uniforms);
  scope->setTexture(oldFilm.readView(), 0);
  scope->drawFullscreenTriangle();
  return true;
}

namespace {

// The pass one guide is drawn in: a guide pipeline's own pass, or the pass a whole sweep is traced in, so that the
// trace pipeline draws the guide with the code it has.
std::unique_ptr<PassScope> openGuidePass(FramePasses& passes, RenderTarget& guide, const char* label,
                                         const RaysPassBinds& binds, bool traced) {
  if (!traced) return openBakePass(passes, guide, label, binds.reads);
  thread_local PassDescription pass;
  pass.label = label;
  ColorAttachment colour;
  colour.target = &guide;
  // The guide's old contents are not loaded.
  colour.load = LoadAction::DontCare;
  colour.readInPlace = 1;
  pass.colorAttachments.assign(1, colour);
  pass.reads.assign(binds.reads.begin(), binds.reads.end());
  return passes.renderPass(pass);
}

// The facing guide, then the paint guide (header float 14); a trace pipeline is asked for guides by header float
// 22 and draws its sweep's triangles.
bool drawGuidePair(FramePasses& passes, const std::shared_ptr<Pipeline>& pipeline, const Header& header,
                   const void* uniforms, std::size_t length, const RaysPassBinds& binds, RenderTarget& facingGuide,
                   RenderTarget& paintGuide, bool traced) {
  length = uniformLength(uniforms, length);
  // A failure opening either pass returns false, possibly after the facing guide has already been
  // drawn.
  for (int which = 0; which < 2; ++which) {
    RenderTarget& guide = which == 0 ? facingGuide : paintGuide;
    std::unique_ptr<PassScope> scope = openGuidePass(
        passes, guide, which == 0 ? "rays: the guide of facing" : "rays: the guide of paint", binds, traced);
    if (!scope) return false;
    if (binds.binder) binds.binder(*scope);
    Header guideHeader = header;
    // Slot 14 marks which guide is drawn: 0 for facing, 1 for paint.
    guideHeader[14] = which == 1 ? 1.0f : 0.0f;
    if (traced) guideHeader[22] = 1.0f;
    const std::vector<std::uint8_t> block = blockOf(guideHeader, uniforms, length);
    scope->setPipeline(pipeline);
    scope->setUniforms(block.data(), block.size());
    if (traced) {
      scope->setFillMode(EncodeScope::FillMode::Fill);
      scope->drawTrianglesInstanced(3, 6, 1, 0);
    } else {
      scope->drawFullscreenTriangle();
    }
  }
  return true;
}

}  // namespace

bool drawSmoothingGuides(FramePasses& passes, const std::shared_ptr<Pipeline>& pipeline, const Header& header,
                         const void* uniforms, std::size_t length, const RaysPassBinds& binds,
                         RenderTarget& facingGuide, RenderTarget& paintGuide) {
  return drawGuidePair(passes, pipeline, header, uniforms, length, binds, facingGuide, paintGuide, false);
}

bool drawTracedGuides(FramePasses& passes, const std::shared_ptr<Pipeline>& tracePipeline, const Header& header,
                      const void* uniforms, std::size_t length, const RaysPassBinds& binds, RenderTarget& facingGuide,
                      RenderTarget& paintGuide) {
  return drawGuidePair(passes, tracePipeline, header, uniforms, length, binds, facingGuide, paintGuide, true);
}

// Traced guides use 32-bit floats; the others use 16-bit.
PixelFormat guideFormat(bool traced) { return traced ? PixelFormat::RGBA32Float : PixelFormat::RGBA16Float; }

bool RaysBake::drawGuides(FramePasses& passes, const std::array<float, 32>& header, const void* uniforms,
                          std::size_t length, const RaysPassBinds& binds) {
  if (guidesTraced) {
    return drawTracedGuides(passes, guidePipeline, header, uniforms, length, binds, *facingGuide, *paintGuide);
  }
  return drawSmoothingGuides(passes, guidePipeline, header, uniforms, length, binds, *facingGuide, *paintGuide);
}

// The guides a maker lends, drawn by it and shared with other bakes; none when it cannot lend them at this size.
bool RaysBake::borrowGuides(FramePasses& passes, const std::array<float, 32>& header, const void* uniforms,
                            std::size_t length, const RaysPassBinds& binds) {
  // A lent guide of the wrong size counts as none.
  const RaysGuideAsk ask{width, height, &header, uniforms, length, &binds, &guidePipeline, guidesTraced};
  if (guideMaker->lend(passes, ask, facingGuide, paintGuide) && sizeOf(facingGuide.get(), width, height) &&
      sizeOf(paintGuide.get(), width, height)) {
    return true;
  }
  // Both guides are let go on failure, so a later smoothing does not take them as current.
  facingGuide.reset();
  paintGuide.reset();
  return false;
}

void RaysBake::addRoundZero(std::array<float, 32>& header, const RaysPassSettings& settings) const {
  const auto perPass = static_cast<std::uint64_t>(std::clamp(settings.raysPerPass, 1, 32));
  // Slot 13 holds the rays a pixel in passes, at least 1: 40 rays at 4 a pass gives 10.
  header[13] = static_cast<float>(std::max<std::uint64_t>(1, progress.raysPerPixel / perPass));
  header[14] = firstRoundFlag ? 1.0f : 0.0f;
  if (!regionOn) return;
  const auto regionPerPass = static_cast<std::uint64_t>(std::clamp(regionRaysThisPass, 1, 32));
  const PixelRect rect = regionRect(region, width, height);
  // For a region, slot 15 holds its passes' worth of rays, and slots 16 to 19 hold its rect as x0,
  // y0, x1, y1.
  header[15] = static_cast<float>(std::max<std::uint64_t>(1, regionRays / regionPerPass));
  header[16] = static_cast<float>(rect.x), header[17] = static_cast<float>(rect.y);
  header[18] = static_cast<float>(rect.x + rect.width), header[19] = static_cast<float>(rect.y + rect.height);
}

bool RaysBake::smoothingPasses(FramePasses& passes, const RaysPassSettings& settings, const void* uniforms,
                               std::size_t uniformBytes, const RaysPassBinds& binds,
                               const std::pair<RenderTarget*, RenderTarget*>* roundPictures) {
  if (plain || !guidePipeline || !smoothPipeline || device == nullptr || !film || width == 0 || height == 0) return false;
  const std::size_t length = uniformLength(uniforms, uniformBytes);
  if (!sizeOf(smoothed.get(), width, height)) smoothedCurrentFlag = false;
  const bool lent = roundPictures != nullptr;
  RenderTarget* first = lent ? roundPictures->first : roundA.get();
  RenderTarget* second = lent ? roundPictures->second : roundB.get();
  const bool pairFits = sizeOf(first, width, height) && sizeOf(second, width, height);
  // Starting a smoothing (at round 0, or after the pair is lost) needs rays and something new
  // since the last smoothing; a smoothing already under way goes on regardless.
  if (!(pairFits && round != 0)) {
    if (!pairFits) round = 0;
    if (progress.raysPerPixel == 0) return false;
    if (totalRays == totalSmoothed && smoothedCurrentFlag) return false;
  }
  const std::vector<std::uint8_t> placeBytes(static_cast<const std::uint8_t*>(uniforms),
                                             static_cast<const std::uint8_t*>(uniforms) + length);
  const bool lentGuides = guideMaker != nullptr && guideMaker->lends();
  // Own guides are redrawn only when their size, the aspect or the uniform bytes change; lent
  // guides are borrowed every round.
  const bool guidesCurrent = !lentGuides && sizeOf(facingGuide.get(), width, height) &&
                             sizeOf(paintGuide.get(), width, height) && guideAspect == aspect &&
                             guideUniforms == placeBytes;
  bool made = ensureTarget(smoothed, PixelFormat::RGBA32Float) &&
              (lentGuides || (ensureTarget(facingGuide, guideFormat(guidesTraced)) &&
                              ensureTarget(paintGuide, guideFormat(guidesTraced))));
  if (!lent) {
    made = made && ensureTarget(roundA, PixelFormat::RGBA32Float) && ensureTarget(roundB, PixelFormat::RGBA32Float);
    first = roundA.get();
    second = roundB.get();
  } else {
    made = made && pairFits;
  }
  if (!made) {
    round = 0;
    return false;
  }
  Header header{};
  header[0] = aspect, header[2] = 1.0f;
  header[4] = static_cast<float>(settings.headerValue), header[5] = 1.0f;
  header[6] = static_cast<float>(width), header[7] = static_cast<float>(height);
  if (lentGuides) {
    if (!borrowGuides(passes, header, uniforms, length, binds)) {
      round = 0;
      return false;
    }
  } else if (!guidesCurrent) {
    // A guide maker draws the guides. Without one, the bake draws its own unless guidesElsewhere
    // is set; then nothing is drawn and the round fails.
    const bool drawn = guideMaker != nullptr   ? guideMaker->draw(passes, *facingGuide, *paintGuide)
                       : guidesElsewhere == nullptr ? drawGuides(passes, header, uniforms, length, binds)
                                                    : false;
    if (!drawn) {
      // Letting the facing guide go marks the guides stale, so the next smoothing draws them
      // again.
      facingGuide.reset();
      round = 0;
      return false;
    }
    guideUniforms = placeBytes;
    guideAspect = aspect;
  }
  const int r = round;
  // The totals are taken when round 0 starts, so rays traced during the rounds still count as
  // unsmoothed.
  if (r == 0) {
    totalAtRoundStart = totalRays;
    raysAtRoundStart = progress.raysPerPixel;
  }
  // Round r reads reads[r] and writes writes[r]: film to first, then to second, to first, to
  // second, and finally to smoothed.
  RenderTarget* reads[kRounds] = {film.get(), first, second, first, second};
  RenderTarget* writes[kRounds] = {first, second, first, second, smoothed.get()};
  RenderTarget* const roundReads[] = {reads[r], facingGuide.get(), paintGuide.get()};
  std::unique_ptr<PassScope> scope = openBakePass(passes, *writes[r], "rays: a round of the smoothing", roundReads);
  if (!scope) {
    round = 0;
    return false;
  }
  // Slot 12 takes the values 1, 2, 4, 8 and 16 over the five rounds.
  header[12] = static_cast<float>(1 << r);
  if (r == 0) addRoundZero(header, settings);
  const std::vector<std::uint8_t> block = blockOf(header, uniforms, length);
  scope->setPipeline(smoothPipeline);
  scope->setTexture(reads[r]->readView(), 0);
  scope->setTexture(facingGuide->readView(), 1);
  scope->setTexture(paintGuide->readView(), 2);
  scope->setUniforms(block.data(), block.size());
  scope->drawFullscreenTriangle();
  // The round's pass ends before develop may open another.
  scope.reset();
  ++round;
  // After the fifth round the smoothed picture is current, and the totals taken at round 0 mark
  // what it covers.
  if (r == kRounds - 1) {
    round = 0;
    smoothedCurrentFlag = true;
    totalSmoothed = totalAtRoundStart;
    raysSmoothed = raysAtRoundStart;
    ++smoothings;
    // A smoothing of too few rays to show leaves the soft picture developed from the film standing.
    if (smoothedShows()) develop(passes, *smoothed);
  }
  return true;
}

}  // namespace lum
