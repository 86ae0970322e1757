/*
 * Forwards each frame-pass call to `inner_` unchanged, with two exceptions. It records in `kept_`
 * each target given to `composeReads` or passed as the sampled target of `keepAlive`. It also
 * refuses traced scenes.
 */
#include "effect/ComposeReadsKept.h"

#include <algorithm>
#include <utility>

#include "render/KernelScope.h"
#include "render/PassScope.h"

namespace lum {

std::unique_ptr<PassScope> ComposeReadsKept::renderPass(const PassDescription& description) {
  return inner_.renderPass(description);
}

std::unique_ptr<KernelScope> ComposeReadsKept::kernelPass(const KernelPassDescription& description) {
  return inner_.kernelPass(description);
}

bool ComposeReadsKept::upload(RenderTarget& target, const void* pixels, std::uint64_t rowBytes,
                              const PixelRect& rect) {
  return inner_.upload(target, pixels, rowBytes, rect);
}

std::shared_ptr<BytesBack> ComposeReadsKept::readBack(const Buffer& buffer) { return inner_.readBack(buffer); }

std::shared_ptr<PixelsBack> ComposeReadsKept::readBack(const RenderTarget& target, const PixelRect& rect) {
  return inner_.readBack(target, rect);
}

bool ComposeReadsKept::fill(const std::shared_ptr<Buffer>& buffer, std::uint8_t value) {
  return inner_.fill(buffer, value);
}

bool ComposeReadsKept::fillPart(const std::shared_ptr<Buffer>& buffer, std::uint8_t value, std::uint64_t offset,
                                std::uint64_t length) {
  return inner_.fillPart(buffer, value, offset, length);
}

bool ComposeReadsKept::uploadBuffer(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset, const void* bytes,
                                    std::uint64_t length) {
  return inner_.uploadBuffer(buffer, offset, bytes, length);
}

bool ComposeReadsKept::makeLevels(RenderTarget& target) { return inner_.makeLevels(target); }

void ComposeReadsKept::whenDone(std::function<void()> handler) { inner_.whenDone(std::move(handler)); }

void ComposeReadsKept::composeReads(const RenderTarget* target) {
  // The list keeps each target once, in the order first given.
  if (std::find(kept_.begin(), kept_.end(), target) == kept_.end()) kept_.push_back(target);
}

void ComposeReadsKept::keepAlive(std::shared_ptr<const void> object, const RenderTarget* sampled) {
  if (sampled != nullptr) composeReads(sampled);
  // The inner passes are handed null as the sampled target, so only kept_ records it; the object
  // is still kept alive through inner_.
  inner_.keepAlive(std::move(object), nullptr);
}

bool ComposeReadsKept::hasKernels() { return inner_.hasKernels(); }

// Both traced-scene calls return false without reaching inner_.
bool ComposeReadsKept::beginTracedScene(TracedScene&) { return false; }

bool ComposeReadsKept::buildTracedScene(TracedScene&) { return false; }

}  // namespace lum
