#pragma once
// Frame passes that hand everything to the device's own and note what was asked of them: the name of every render
// and kernel pass, each render pass's whole description and each picture a screen pass was told it reads, so that
// a test can see which passes a frame recorded, and which it left out.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"

namespace lum::testing {

class NamingPasses final : public FramePasses {
 public:
  explicit NamingPasses(FramePasses& inner) : inner_(inner) {}

  std::unique_ptr<PassScope> renderPass(const PassDescription& description) override {
    names.emplace_back(description.label);
    passes.push_back(description);
    return inner_.renderPass(description);
  }
  std::unique_ptr<KernelScope> kernelPass(const KernelPassDescription& description) override {
    names.emplace_back(description.label);
    return inner_.kernelPass(description);
  }
  bool upload(RenderTarget& target, const void* pixels, std::uint64_t rowBytes, const PixelRect& rect) override {
    return inner_.upload(target, pixels, rowBytes, rect);
  }
  std::shared_ptr<BytesBack> readBack(const Buffer& buffer) override { return inner_.readBack(buffer); }
  std::shared_ptr<PixelsBack> readBack(const RenderTarget& target, const PixelRect& rect) override {
    return inner_.readBack(target, rect);
  }
  bool fill(const std::shared_ptr<Buffer>& buffer, std::uint8_t value) override { return inner_.fill(buffer, value); }
  bool fillPart(const std::shared_ptr<Buffer>& buffer, std::uint8_t value, std::uint64_t offset,
                std::uint64_t length) override {
    return inner_.fillPart(buffer, value, offset, length);
  }
  bool uploadBuffer(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset, const void* bytes,
                    std::uint64_t length) override {
    return inner_.uploadBuffer(buffer, offset, bytes, length);
  }
  bool makeLevels(RenderTarget& target) override { return inner_.makeLevels(target); }
  void whenDone(std::function<void()> handler) override { inner_.whenDone(std::move(handler)); }
  void composeReads(const RenderTarget* target) override {
    composed.push_back(target);
    inner_.composeReads(target);
  }
  void keepAlive(std::shared_ptr<const void> object, const RenderTarget* sampled) override {
    inner_.keepAlive(std::move(object), sampled);
  }
  bool hasKernels() override { return inner_.hasKernels(); }
  bool beginTracedScene(TracedScene& scene) override { return inner_.beginTracedScene(scene); }
  bool buildTracedScene(TracedScene& scene) override { return inner_.buildTracedScene(scene); }

  std::vector<std::string> names;
  std::vector<PassDescription> passes;
  std::vector<const RenderTarget*> composed;

 private:
  FramePasses& inner_;
};

}  // namespace lum::testing
