#pragma once
// The frame passes a place drawn inside another encodes through: everything goes to the host's passes, except
// the targets the place names for the screen pass to read, which are kept here (each once) because its screen
// pass is the door's pass, and traced scenes, which cannot be built for a place behind a door.
#include <vector>

#include "render/FramePasses.h"

namespace lum {

class ComposeReadsKept final : public FramePasses {
 public:
  explicit ComposeReadsKept(FramePasses& inner) : inner_(inner) {}

  std::unique_ptr<PassScope> renderPass(const PassDescription& description) override;
  std::unique_ptr<KernelScope> kernelPass(const KernelPassDescription& description) override;
  bool upload(RenderTarget& target, const void* pixels, std::uint64_t rowBytes, const PixelRect& rect) override;
  std::shared_ptr<BytesBack> readBack(const Buffer& buffer) override;
  std::shared_ptr<PixelsBack> readBack(const RenderTarget& target, const PixelRect& rect) override;
  bool fill(const std::shared_ptr<Buffer>& buffer, std::uint8_t value) override;
  bool fillPart(const std::shared_ptr<Buffer>& buffer, std::uint8_t value, std::uint64_t offset,
                std::uint64_t length) override;
  bool uploadBuffer(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset, const void* bytes,
                    std::uint64_t length) override;
  bool makeLevels(RenderTarget& target) override;
  void whenDone(std::function<void()> handler) override;
  // Keeps the target for the door's pass instead of the host's screen pass.
  void composeReads(const RenderTarget* target) override;
  // The host's frame keeps the object alive; a sampled target is read by the door's pass, as with `composeReads`.
  void keepAlive(std::shared_ptr<const void> object, const RenderTarget* sampled) override;
  bool hasKernels() override;
  // A place behind a door builds no traced scene: both answer false.
  bool beginTracedScene(TracedScene& scene) override;
  bool buildTracedScene(TracedScene& scene) override;

  // The targets named with `composeReads` or kept, each once, in the order first named.
  const std::vector<const RenderTarget*>& kept() const { return kept_; }

 private:
  FramePasses& inner_;
  std::vector<const RenderTarget*> kept_;
};

}  // namespace lum
