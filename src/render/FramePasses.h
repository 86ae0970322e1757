#pragma once
// The only door through which a place puts GPU work into one frame: render and kernel passes (each a recording
// scope), uploads, fills, read-backs, mip levels, completion handlers, objects kept alive for the frame, the
// targets the program's screen pass reads, and a traced scene's frame slot. Nothing is drawn or copied while a
// place calls it; every request becomes a step of the frame, recorded when the frame is submitted.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "render/Geometry.h"
#include "render/Resources.h"

namespace lum {

class PassScope;
class KernelScope;

// The numbers are Vulkan's attachment load and store operations.
enum class LoadAction : std::uint8_t { Load = 0, Clear = 1, DontCare = 2 };
enum class StoreAction : std::uint8_t { Store = 0, DontCare = 1 };

struct ColorAttachment {
  RenderTarget* target = nullptr;
  LoadAction load = LoadAction::Load;
  StoreAction store = StoreAction::Store;
  std::array<double, 4> clearColor{};
  // A target of one sample that this multisampled target resolves into.
  RenderTarget* resolveTarget = nullptr;
  // The pass's fragments read this target in place.
  std::uint8_t readInPlace = 0;
};

struct DepthAttachment {
  RenderTarget* target = nullptr;
  LoadAction load = LoadAction::Load;
  StoreAction store = StoreAction::Store;
  double clearDepth = 1.0;
};

struct StencilAttachment {
  RenderTarget* target = nullptr;
  LoadAction load = LoadAction::Load;
  StoreAction store = StoreAction::Store;
  std::uint32_t clearStencil = 0;
};

// A picture that holds depth and stencil together is named as both targets.
struct PassDescription {
  std::string label;
  std::vector<ColorAttachment> colorAttachments;
  DepthAttachment depth;
  StencilAttachment stencil;
  std::vector<const RenderTarget*> reads;
  std::vector<Buffer*> buffersWritten;
};

struct KernelPassDescription {
  std::string label;
  std::vector<Buffer*> buffersWritten;
  std::vector<RenderTarget*> targetsWritten;
  std::vector<RenderTarget*> reads;
};

// Filled, and `ready` set, only once the frame has completed; a refused or failed read-back stays not ready.
struct BytesBack {
  std::uint8_t ready = 0;
  std::vector<std::uint8_t> bytes;
};

struct PixelsBack {
  std::uint8_t ready = 0;
  PixelFormat format = PixelFormat::RGBA16Float;
  // The rectangle read, the whole target spelled out.
  PixelRect rect;
  std::uint64_t rowBytes = 0;
  // Top row first, each exactly `rowBytes` long.
  std::vector<std::uint8_t> pixels;
};

class FramePasses {
 public:
  virtual ~FramePasses() = default;

  virtual std::unique_ptr<PassScope> renderPass(const PassDescription& description) = 0;
  virtual std::unique_ptr<KernelScope> kernelPass(const KernelPassDescription& description) = 0;
  // A rectangle of width and height 0 is the whole target. The pixels are copied before the call returns.
  virtual bool upload(RenderTarget& target, const void* pixels, std::uint64_t rowBytes, const PixelRect& rect) = 0;
  virtual std::shared_ptr<BytesBack> readBack(const Buffer& buffer) = 0;
  virtual std::shared_ptr<PixelsBack> readBack(const RenderTarget& target, const PixelRect& rect) = 0;
  virtual bool fill(const std::shared_ptr<Buffer>& buffer, std::uint8_t value) = 0;
  virtual bool fillPart(const std::shared_ptr<Buffer>& buffer, std::uint8_t value, std::uint64_t offset,
                        std::uint64_t length) = 0;
  virtual bool uploadBuffer(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset, const void* bytes,
                            std::uint64_t length) = 0;
  virtual bool makeLevels(RenderTarget& target) = 0;
  virtual void whenDone(std::function<void()> handler) = 0;
  // The program's screen pass orders its sampling of these targets after this frame's writes to them.
  virtual void composeReads(const RenderTarget* target) = 0;
  // Keeps `object` alive until the frame has completed, however early its owner lets it go; a render target kept
  // so is also made readable for the screen pass that samples it. The same object kept twice is kept once.
  template <class Object>
  void keep(std::shared_ptr<Object> object) {
    const RenderTarget* sampled = nullptr;
    if constexpr (std::is_base_of_v<RenderTarget, Object>) sampled = object.get();
    keepAlive(std::move(object), sampled);
  }
  // What `keep` hands over: the object, and the same object as a target the screen pass samples, or none.
  virtual void keepAlive(std::shared_ptr<const void> object, const RenderTarget* sampled) = 0;
  virtual bool hasKernels() = 0;
  virtual bool beginTracedScene(TracedScene& scene) = 0;
  virtual bool buildTracedScene(TracedScene& scene) = 0;
};

}  // namespace lum
