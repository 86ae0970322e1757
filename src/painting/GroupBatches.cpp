/*
 * Gathers the passes bakes hand over into fixed byte images and traces each image with one kernel
 * dispatch. `take` files a pass into the first batch `agrees` accepts, or opens a new one. `trace`
 * then dispatches every batch and sets `used_` back to 0, so `take` must be called for a frame's
 * passes before that frame's `trace`. On success each bake's `handedPending` is cleared; when a
 * pass cannot be drawn or begun, each bake undoes its handed pass.
 */
#include "painting/GroupBatches.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "os/Log.h"
#include "painting/TileList.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

// Prefixes the line logged when a batch cannot be traced.
constexpr const char* kTag = "PaintingEffect 1.0";
constexpr std::size_t kRequestBytes = 128;
// The block's lamp group, and its last 16 bytes, where a steered group's steering is written.
constexpr std::size_t kLampGroupByte = 44;
constexpr std::size_t kSteeringBytes = 16;
// Where the body's parts lie, counted from the batch's first byte.
constexpr std::size_t kEntries = 800 * 16;
// kEntries is 12800, so eight blocks from 1536 end exactly there; the lamp table is at 12928, the
// count at 12992 and the largest kind at 12996. The kernel reads the body from byte 1536, so it
// sees each offset 1536 lower.
constexpr std::size_t kLampTable = kEntries + GroupBatch::kMostGroups * 16;
constexpr std::size_t kGroupCount = kLampTable + 16 * 4;
constexpr std::size_t kLargestKind = kGroupCount + 4;
constexpr std::size_t kTilesTraced = 13000;
// The request's fields that must agree: its aspect, rays a pass, picture size and tile subsets.
constexpr std::array<std::size_t, 7> kAgreeing{0, 20, 24, 28, 32, 36, 40};

float floatAt(const std::uint8_t* bytes, std::size_t at) {
  float value = 0;
  std::memcpy(&value, bytes + at, sizeof value);
  return value;
}

void putFloat(std::uint8_t* bytes, std::size_t at, float value) { std::memcpy(bytes + at, &value, sizeof value); }

// The block's lamp group as a slot of the batch's table, or -1 when it names none of the 16.
int lampSlot(const std::uint8_t* block) {
  // Rounded first, so 3.4 names slot 3 while 15.6 rounds to 16 and names none.
  const float group = std::round(floatAt(block, kLampGroupByte));
  return group >= 0 && group <= 15 ? static_cast<int>(group) : -1;
}

// Negatives become 0 and halves round up: 2.5 gives 3.
std::uint32_t roundedCount(float value) { return static_cast<std::uint32_t>(std::max(value, 0.0f) + 0.5f); }

}  // namespace

bool GroupBatches::agrees(const GroupBatch& batch, const RaysHandedPass& pass) const {
  // A batch holding eight groups takes no more.
  if (batch.targets.size() >= GroupBatch::kMostGroups) return false;
  const auto* request = reinterpret_cast<const std::uint8_t*>(pass.header.data());
  for (const std::size_t at : kAgreeing) {
    if (std::memcmp(batch.bytes.data() + at, request + at, 4) != 0) return false;
  }
  const std::uint8_t* first = batch.bytes.data() + kRequestBytes;
  const auto* block = static_cast<const std::uint8_t*>(pass.uniforms);
  // The block is compared except for the lamp group float at bytes 44 to 47 and the last 16 bytes,
  // which hold the steering.
  const std::size_t steering = kBlockBytes - kSteeringBytes;
  if (std::memcmp(first, block, kLampGroupByte) != 0 ||
      std::memcmp(first + kLampGroupByte + 4, block + kLampGroupByte + 4, steering - kLampGroupByte - 4) != 0) {
    return false;
  }
  const int slot = lampSlot(block);
  // A lamp group already in the table rejects the batch, so each slot holds one group; a block
  // naming none always fits.
  return slot < 0 || floatAt(batch.bytes.data(), kLampTable + 4 * static_cast<std::size_t>(slot)) == 0;
}

bool GroupBatches::take(const RaysHandedPass& pass) {
  if (pass.uniforms == nullptr || pass.uniformBytes != kBlockBytes || pass.film == nullptr) return false;
  for (std::size_t i = 0; i < used_; ++i) {
    const std::vector<RenderTarget*>& targets = batches_[i].targets;
    // A film already in any batch is refused, so no target is written twice in one frame's
    // batches.
    if (std::find(targets.begin(), targets.end(), pass.film) != targets.end()) return false;
  }
  std::size_t i = 0;
  while (i < used_ && !agrees(batches_[i], pass)) ++i;
  const auto* request = reinterpret_cast<const std::uint8_t*>(pass.header.data());
  const auto* block = static_cast<const std::uint8_t*>(pass.uniforms);
  if (i == used_) {
    // Batch entries are reused, and the whole image is cleared, so nothing from an earlier frame
    // remains.
    if (used_ == batches_.size()) batches_.emplace_back();
    GroupBatch& fresh = batches_[used_++];
    fresh.bytes.fill(0);
    fresh.targets.clear();
    fresh.bakes.clear();
    std::memcpy(fresh.bytes.data(), request, kRequestBytes);
    std::memcpy(fresh.bytes.data() + kRequestBytes, block, kBlockBytes);
    // The head's copy of the block names no lamp group, since the groups' own blocks carry theirs.
    putFloat(fresh.bytes.data(), kRequestBytes + kLampGroupByte, -1.0f);
  }
  GroupBatch& batch = batches_[i];
  const std::size_t k = batch.targets.size();
  std::uint8_t* bytes = batch.bytes.data();
  batch.targets.push_back(pass.film);
  batch.bakes.push_back(pass.bake);
  // Group k's block lies at 1536 + k·1408.
  std::memcpy(bytes + GroupBatch::kHeadBytes + k * kBlockBytes, block, kBlockBytes);
  if (const int slot = lampSlot(block); slot >= 0) {
    // The table stores k + 1, so 0 keeps meaning an empty slot.
    putFloat(bytes, kLampTable + 4 * static_cast<std::size_t>(slot), static_cast<float>(k + 1));
  }
  // Each group's entry holds the request's float at byte 16 (its kind), the one at byte 8, and 1
  // for a fresh start; its fourth float stays 0.
  const float kind = floatAt(request, 16);
  const std::size_t entry = kEntries + 16 * k;
  putFloat(bytes, entry, kind);
  putFloat(bytes, entry + 4, floatAt(request, 8));
  putFloat(bytes, entry + 8, pass.freshStart ? 1.0f : 0.0f);
  putFloat(bytes, kGroupCount, static_cast<float>(k + 1));
  // The first group sets the largest kind outright.
  putFloat(bytes, kLargestKind, k == 0 ? kind : std::max(floatAt(bytes, kLargestKind), kind));
  return true;
}

void GroupBatches::trace(FramePasses& passes, RenderDevice& device, const std::shared_ptr<KernelPipeline>& kernel,
                         const std::string& painting) {
  for (std::size_t i = 0; i < used_; ++i) {
    if (!batches_[i].targets.empty()) traceOne(batches_[i], passes, device, kernel, painting);
  }
  // Batches that failed are dropped too; their bakes were already undone.
  used_ = 0;
}

void GroupBatches::traceOne(GroupBatch& batch, FramePasses& passes, RenderDevice& device,
                            const std::shared_ptr<KernelPipeline>& kernel, const std::string& painting) {
  std::uint8_t* bytes = batch.bytes.data();
  // Width, height and subsets come from the request at bytes 24, 28 and 32.
  const std::uint32_t width = roundedCount(floatAt(bytes, 24)), height = roundedCount(floatAt(bytes, 28));
  const std::uint32_t subsets = roundedCount(floatAt(bytes, 32));
  std::vector<std::uint32_t> tiles;
  std::uint64_t threads = std::uint64_t{width} * height;
  if (subsets >= 2) {
    tiles = tileList(width, height, subsets, roundedCount(floatAt(bytes, 36)), roundedCount(floatAt(bytes, 40)));
    // Tiled passes run 16 threads a listed tile: 100 tiles give 1600 threads.
    threads = std::uint64_t{16} * tiles.size();
  }
  // Written before the body buffer is made from these bytes, so the kernel sees it; 0 marks a
  // whole-picture pass.
  putFloat(bytes, kTilesTraced, subsets >= 2 ? static_cast<float>(tiles.size()) : 0.0f);
  if (tiles.empty()) {
    // An untiled pass, or a tile list that came back empty, gets a one-entry list so the buffer
    // has data, and the whole picture is traced.
    tiles.assign(1, 0);
    threads = std::uint64_t{width} * height;
  }
  const std::shared_ptr<Buffer> body =
      device.createBuffer(bytes + GroupBatch::kHeadBytes, GroupBatch::kBytes - GroupBatch::kHeadBytes);
  const std::shared_ptr<Buffer> list = device.createBuffer(tiles.data(), tiles.size() * sizeof(std::uint32_t));
  // The thread count must fit the dispatch's 32-bit width.
  const bool drawable = body && list && threads >= 1 && threads <= std::numeric_limits<std::uint32_t>::max();
  std::unique_ptr<KernelScope> scope;
  if (drawable) {
    KernelPassDescription pass;
    pass.label = "painting: its groups of lamps in one pass";
    pass.targetsWritten = batch.targets;
    scope = passes.kernelPass(pass);
  }
  if (!scope) {
    logErr("%s: %s: a pass of %zu groups at once %s; traced again next frame.\n", kTag, painting.c_str(),
           batch.targets.size(), drawable ? "was not begun" : "could not be drawn");
    for (RaysBake* bake : batch.bakes) bake->undoHandedPass();
    return;
  }
  scope->setPipeline(kernel);
  // The head goes in as bytes at index 0, the body and tile list as buffers 2 and 3, and group k's
  // film as writable texture k.
  scope->setBytes(bytes, GroupBatch::kHeadBytes, 0);
  scope->setBuffer(body, 2);
  scope->setBuffer(list, 3);
  for (std::size_t k = 0; k < batch.targets.size(); ++k) {
    scope->setWritableTexture(*batch.targets[k], static_cast<std::uint32_t>(k));
  }
  // Threads are grouped 64 at a time.
  scope->dispatchThreads({static_cast<std::uint32_t>(threads), 1, 1}, {64, 1, 1});
  for (RaysBake* bake : batch.bakes) bake->handedPending = false;
  ++passesTraced;
  picturesTraced += batch.targets.size();
}

}  // namespace lum
