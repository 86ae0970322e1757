/*
 * Bakes the pasture's backdrop into two picture layers and encodes the per-frame fire and picture
 * kernels. bakeBackdrop first tries a kept file (a 20-byte header of magic, key, width and height,
 * then the plain floats and the difference floats). When that fails, it traces the scene twice
 * into one shared sum buffer, without and with the fire, and may write the file back. It then
 * uploads the plain and difference layers and has a kernel write the lit layer from the
 * difference. encodeFireFrame and encodePicture only read plain_ and lit_, so they fail until a
 * bake has succeeded.
 */
#include "places/vol2/camping/CampingPasses.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "os/Files.h"
#include "os/Log.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "win/HalfFloat.h"

namespace lum {
namespace {

constexpr std::uint32_t kMagic = 0x43414D50;  // "PMAC" as little-endian bytes
constexpr std::size_t kHeaderBytes = 20;
// The most readAll may take from the kept file: 4 GiB.
constexpr std::uint64_t kLargestFile = 4ull << 30;
constexpr GridSize kPictureGroup{16, 16, 1};

// Appends the value's bytes in host order; take reads them back the same way, so a kept file only
// matches on a machine with the same byte order.
template <class Value>
void put(std::string& bytes, Value value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// memcpy allows reads at unaligned offsets such as the key at 4; callers must check that at +
// sizeof(Value) fits before calling.
template <class Value>
Value take(const std::string& bytes, std::size_t at) {
  Value value{};
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// Four floats a pixel: 640x360 gives 921600 floats.
std::size_t floatsFor(std::uint32_t width, std::uint32_t height) { return std::size_t{width} * height * 4; }

}  // namespace

void toHalves(std::span<const float> floats, std::vector<std::uint16_t>& halves) {
  halves.resize(floats.size());
  std::transform(floats.begin(), floats.end(), halves.begin(), [](float value) { return toHalf(value); });
}

std::shared_ptr<RenderTarget> backdropLayer(RenderDevice& device, std::span<const float> floats, std::uint32_t width,
                                            std::uint32_t height, bool writable) {
  // Row bytes follow the format: 16 a pixel (four 4-byte floats) or 8 (four halves).
  const bool wide = device.filtersFloat32();
  TextureDescription description =
      describePicture(width, height, wide ? PixelFormat::RGBA32Float : PixelFormat::RGBA16Float);
  description.kernelWrites = writable ? 1 : 0;
  std::shared_ptr<RenderTarget> layer = device.createRenderTarget(description);
  // A layer asked for with no floats is returned unfilled; lit_ is made this way and written later
  // by a kernel.
  if (!layer || floats.empty()) return layer;
  std::vector<std::uint16_t> halves;
  if (!wide) toHalves(floats, halves);
  const void* pixels = wide ? static_cast<const void*>(floats.data()) : halves.data();
  const std::uint64_t rowBytes = std::uint64_t{width} * (wide ? 16 : 8);
  bool uploaded = false;
  const bool ran = device.runNow([&](FramePasses& passes) {
    uploaded = passes.upload(*layer, pixels, rowBytes, {0, 0, width, height});
  });
  // Both the submission and the upload must succeed, or the caller gets nothing rather than an
  // unfilled layer.
  return ran && uploaded ? layer : nullptr;
}

std::string backdropFileBytes(std::uint64_t key, std::uint32_t width, std::uint32_t height,
                              std::span<const float> plain, std::span<const float> difference) {
  std::string bytes;
  bytes.reserve(kHeaderBytes + (plain.size() + difference.size()) * sizeof(float));
  put(bytes, kMagic);
  put(bytes, key);
  put(bytes, width);
  put(bytes, height);
  bytes.append(reinterpret_cast<const char*>(plain.data()), plain.size_bytes());
  bytes.append(reinterpret_cast<const char*>(difference.data()), difference.size_bytes());
  return bytes;
}

bool readBackdropFile(const std::string& bytes, std::uint64_t key, std::uint32_t width, std::uint32_t height,
                      std::vector<float>& plain, std::vector<float>& difference) {
  const std::size_t floats = floatsFor(width, height);
  // For 640x360 the file must hold at least 20 + 2 x 921600 x 4 = 7372820 bytes. This check comes
  // before any take, so every header read stays in range.
  if (bytes.size() < kHeaderBytes + 2 * floats * sizeof(float)) return false;
  // The header is 4 bytes of magic at 0, an 8-byte key at 4, and width and height at 12 and 16.
  // Any mismatch sends the caller back to baking.
  if (take<std::uint32_t>(bytes, 0) != kMagic || take<std::uint64_t>(bytes, 4) != key ||
      take<std::uint32_t>(bytes, 12) != width || take<std::uint32_t>(bytes, 16) != height) {
    return false;
  }
  plain.resize(floats);
  difference.resize(floats);
  std::memcpy(plain.data(), bytes.data() + kHeaderBytes, floats * sizeof(float));
  std::memcpy(difference.data(), bytes.data() + kHeaderBytes + floats * sizeof(float), floats * sizeof(float));
  return true;
}

std::unique_ptr<CampingPasses> CampingPasses::create(RenderDevice& device) {
  std::unique_ptr<CampingPasses> passes(new CampingPasses(device));
  passes->bake_ = device.makeKernel("campingBakeKernel");
  passes->blob_ = device.makeKernel("campingBlobKernel");
  passes->fireFrame_ = device.makeKernel("campingFireFrameKernel");
  passes->picture_ = device.makeKernel("campingPictureKernel");
  // All four kernels are needed. On failure the unique_ptr frees the half-built object.
  if (!passes->bake_ || !passes->blob_ || !passes->fireFrame_ || !passes->picture_) {
    logErr("%s: one of Camping's scene kernels could not be prepared (said above).\n", kTag);
    return nullptr;
  }
  return passes;
}

bool CampingPasses::trace(const CampingScene& scene, float lightScale, const std::shared_ptr<Buffer>& sum,
                          std::vector<float>& out) {
  // Counts each runNow, one clear, kSamples x bands and one readback: at height 360, 12 bands give
  // 1 + 192 + 1 = 194 per trace.
  ++lastBakeRuns_;
  // The sum is cleared first because both traces of a bake reuse the same buffer; without this the
  // lit trace would start from the plain one's totals.
  if (!device_.runNow([&](FramePasses& passes) { passes.fill(sum, 0); })) {
    logErr("%s: the backdrop's bake failed: its sum could not be cleared.\n", kTag);
    return false;
  }
  // Each of the kSamples passes is given 1/16 as its weight.
  const float weight = 1.0f / kSamples;
  for (std::uint32_t pass = 0; pass < kSamples; ++pass) {
    for (std::uint32_t row = 0; row < scene.height; row += kBandRows) {
      CampingScene band = scene;
      band.firstRow = row;
      band.sampleIndex = pass;
      band.sampleCount = kSamples;
      band.lightScale = lightScale;
      bool opened = false;
      ++lastBakeRuns_;
      const bool ran = device_.runNow([&](FramePasses& passes) {
        std::unique_ptr<KernelScope> scope = passes.kernelPass({"camping backdrop bake", {sum.get()}, {}, {}});
        if (!scope) return;
        opened = true;
        scope->setPipeline(bake_);
        scope->setBytes(&band, sizeof band, 0);
        scope->setBuffer(sum, 1);
        scope->setBytes(&weight, sizeof weight, 2);
        // Rows past the picture are never dispatched: at height 360 the band starting at row 352
        // covers min(32, 8) = 8 rows. row < height keeps the subtraction from wrapping.
        scope->dispatchThreads({scene.width, std::min(kBandRows, scene.height - row), 1}, kPictureGroup);
      });
      if (!ran || !opened) {
        logErr("%s: the backdrop's bake failed: the graphics could not run a band.\n", kTag);
        return false;
      }
    }
  }
  std::shared_ptr<BytesBack> back;
  ++lastBakeRuns_;
  const bool ran = device_.runNow([&](FramePasses& passes) { back = passes.readBack(*sum); });
  // out must already be sized. Only out.size() floats are copied, and a shorter readback is
  // refused.
  if (!ran || !back || !back->ready || back->bytes.size() < out.size() * sizeof(float)) {
    logErr("%s: the backdrop's bake failed: its sum could not be read back.\n", kTag);
    return false;
  }
  std::memcpy(out.data(), back->bytes.data(), out.size() * sizeof(float));
  return true;
}

void CampingPasses::dropLayers() {
  plain_.reset();
  lit_.reset();
  bytes_ = 0;
}

bool CampingPasses::layInShadows(const CampingScene& sceneB, const std::shared_ptr<RenderTarget>& difference) {
  bool opened = false;
  const bool ran = device_.runNow([&](FramePasses& passes) {
    std::unique_ptr<KernelScope> scope =
        passes.kernelPass({"camping herd's shadows", {}, {lit_.get()}, {difference.get()}});
    if (!scope) return;
    opened = true;
    scope->setPipeline(blob_);
    scope->setBytes(&sceneB, sizeof sceneB, 0);
    scope->setTexture(difference->readView(), 0);
    scope->setWritableTexture(*lit_, 1);
    scope->dispatchThreads({sceneB.width, sceneB.height, 1}, kPictureGroup);
  });
  return ran && opened;
}

bool CampingPasses::bakeBackdrop(const CampingScene& sceneA, const CampingScene& sceneB, std::uint64_t key,
                                 const std::string& path) {
  const std::uint32_t width = sceneA.width, height = sceneA.height;
  std::vector<float> plain(floatsFor(width, height), 0.0f), difference(plain.size(), 0.0f);
  // Reset here so a bake served from the kept file reports zero runs.
  lastBakeRuns_ = 0;
  bool kept = false;
  if (!path.empty()) {
    const std::vector<std::byte> file = os::readAll(path, kLargestFile);
    kept = readBackdropFile(std::string(reinterpret_cast<const char*>(file.data()), file.size()), key, width, height,
                            plain, difference);
  }
  if (!kept) {
    const auto start = std::chrono::steady_clock::now();
    std::shared_ptr<Buffer> sum = device_.createStorageBuffer(nullptr, plain.size() * sizeof(float));
    if (!sum) {
      logErr("%s: no room to bake the backdrop at %ux%u.\n", kTag, width, height);
      return false;
    }
    std::vector<float> lit(plain.size(), 0.0f);
    // Both traces use sceneA, differing only in lightScale, 0 and then 1.
    if (!trace(sceneA, 0.0f, sum, plain) || !trace(sceneA, 1.0f, sum, lit)) return false;
    // Clamped at zero, so the difference layer never subtracts light where the lit trace came out
    // darker than the plain one.
    for (std::size_t i = 0; i < lit.size(); ++i) difference[i] = std::max(0.0f, lit[i] - plain[i]);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    logOut("%s: Camping's backdrop baked in %.1f s, %ux%u at %u samples.\n", kTag, seconds, width, height, kSamples);
    // A failed write is logged only; the baked layers are still used this run.
    if (!path.empty() &&
        os::replaceWhole(path, backdropFileBytes(key, width, height, plain, difference)).failed !=
            os::ReplaceResult::Step::done) {
      logErr("%s: the backdrop could not be kept in %s; the next launch bakes it again.\n", kTag, path.c_str());
    }
  }
  // Old layers are dropped before new ones are made. Every failure below drops them again, so
  // plain_ and lit_ are either both set or both empty.
  dropLayers();
  plain_ = backdropLayer(device_, plain, width, height, false);
  // The difference layer is held only here. It is read once by layInShadows and is not counted in
  // bytes_.
  const std::shared_ptr<RenderTarget> differenceLayer = backdropLayer(device_, difference, width, height, false);
  lit_ = backdropLayer(device_, {}, width, height, true);
  if (!plain_ || !differenceLayer || !lit_) {
    dropLayers();
    logErr("%s: no room for the backdrop at %ux%u.\n", kTag, width, height);
    return false;
  }
  // The shadow pass takes sceneA's size so its dispatch covers the whole lit layer.
  CampingScene shadows = sceneB;
  shadows.width = width;
  shadows.height = height;
  if (!layInShadows(shadows, differenceLayer)) {
    dropLayers();
    logErr("%s: laying in the herd's shadows failed: the graphics could not run it.\n", kTag);
    return false;
  }
  // Counts plain_ and lit_: 640x360 with 32-bit floats gives 640 x 360 x 2 x 16 = 7372800 bytes.
  bytes_ = std::uint64_t{width} * height * 2 * (device_.filtersFloat32() ? 16 : 8);
  return true;
}

bool CampingPasses::encodeFireFrame(FramePasses& passes, const CampingDoorPictures& door, const CampingScene& scene,
                                    const CampingFrameBlock& frameBlock, RenderTarget& fireLive) {
  // Checking plain_ alone is enough, since a bake sets plain_ and lit_ together. Each of the four
  // door pictures must be present because each is bound as a written texture.
  if (!plain_ || std::any_of(door.pictures.begin(), door.pictures.end(), [](RenderTarget* p) { return !p; })) {
    return false;
  }
  KernelPassDescription description{"camping fire frame",
                                    {},
                                    {door.pictures.begin(), door.pictures.end()},
                                    {plain_.get(), lit_.get(), &fireLive}};
  std::unique_ptr<KernelScope> scope = passes.kernelPass(description);
  if (!scope) return false;
  scope->setPipeline(fireFrame_);
  scope->setBytes(&scene, sizeof scene, 0);
  scope->setBytes(&frameBlock, sizeof frameBlock, 1);
  // The traced size goes in as bytes, and the dispatch below covers only that size, not the
  // scene's.
  scope->setBytes(door.tracedSize.data(), sizeof door.tracedSize, 2);
  scope->setTexture(plain_->readView(), 0);
  scope->setTexture(lit_->readView(), 1);
  scope->setTexture(fireLive.readView(), 2);
  // Read textures take slots 0 to 2 and the door's colour, depth, pair and mask take written slots
  // 3 to 6.
  for (std::uint32_t i = 0; i < 4; ++i) scope->setWritableTexture(*door.pictures[i], 3 + i);
  scope->dispatchThreads({door.tracedSize[0], door.tracedSize[1], 1}, kPictureGroup);
  return true;
}

bool CampingPasses::encodePicture(FramePasses& passes, const CampingScene& scene, const CampingFrameBlock& frameBlock,
                                  RenderTarget& stretched, RenderTarget& fireLive, RenderTarget& embers,
                                  RenderTarget& herd, RenderTarget& output) {
  // As in encodeFireFrame, plain_ being set implies lit_ is set too.
  if (!plain_) return false;
  KernelPassDescription description{"camping picture",
                                    {},
                                    {&output},
                                    {plain_.get(), lit_.get(), &stretched, &fireLive, &embers, &herd}};
  std::unique_ptr<KernelScope> scope = passes.kernelPass(description);
  if (!scope) return false;
  scope->setPipeline(picture_);
  scope->setBytes(&scene, sizeof scene, 0);
  scope->setBytes(&frameBlock, sizeof frameBlock, 1);
  const RenderTarget* read[] = {plain_.get(), lit_.get(), &stretched, &fireLive, &embers, &herd};
  // Slots 0 to 5 follow the read list's order; the output takes slot 6 and is written over the
  // full scene size.
  for (std::uint32_t i = 0; i < 6; ++i) scope->setTexture(read[i]->readView(), i);
  scope->setWritableTexture(output, 6);
  scope->dispatchThreads({scene.width, scene.height, 1}, kPictureGroup);
  return true;
}

}  // namespace lum
