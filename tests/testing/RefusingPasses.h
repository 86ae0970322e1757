#pragma once
// Frame passes that refuse everything: no pass opens, nothing is uploaded, read back or kept. Tests derive from it
// and take over only what they watch, so that a code path's refusals can be followed without a device.
#include <cstdint>
#include <functional>
#include <memory>

#include "render/FramePasses.h"

namespace lum::testing {

class RefusingPasses : public FramePasses {
 public:
  std::unique_ptr<PassScope> renderPass(const PassDescription&) override { return nullptr; }
  std::unique_ptr<KernelScope> kernelPass(const KernelPassDescription&) override { return nullptr; }
  bool upload(RenderTarget&, const void*, std::uint64_t, const PixelRect&) override { return false; }
  std::shared_ptr<BytesBack> readBack(const Buffer&) override { return nullptr; }
  std::shared_ptr<PixelsBack> readBack(const RenderTarget&, const PixelRect&) override { return nullptr; }
  bool fill(const std::shared_ptr<Buffer>&, std::uint8_t) override { return false; }
  bool fillPart(const std::shared_ptr<Buffer>&, std::uint8_t, std::uint64_t, std::uint64_t) override { return false; }
  bool uploadBuffer(const std::shared_ptr<Buffer>&, std::uint64_t, const void*, std::uint64_t) override {
    return false;
  }
  bool makeLevels(RenderTarget&) override { return false; }
  void whenDone(std::function<void()>) override {}
  void composeReads(const RenderTarget*) override {}
  void keepAlive(std::shared_ptr<const void>, const RenderTarget*) override {}
  bool hasKernels() override { return false; }
  bool beginTracedScene(TracedScene&) override { return false; }
  bool buildTracedScene(TracedScene&) override { return false; }
};

}  // namespace lum::testing
