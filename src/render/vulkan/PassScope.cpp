/*
 * Records a render pass as a list of closures instead of encoding it. Each scope call captures its
 * values and shared references; calls that pass raw bytes copy them into one byte list kept with
 * the pass and remember where they start. When the scope is destroyed, the description and the
 * recording go to the frame as a single call. At submission that call replays every closure in
 * order against the frame's real PassScope. The scope marks its ScopeHome open while it lives, so
 * the frame passes refuse other requests until it is gone.
 */
#include "render/vulkan/PassScope.h"

#include <functional>
#include <utility>
#include <vector>

#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/Recycler.h"

namespace lum::vulkan::detail {
namespace {

// The caller's bytes of a pass are copied one after another into one list the pass keeps, so that the caller may
// change or free them as soon as the call returns; a call finds its bytes there by where they start.
using Bytes = std::vector<std::uint8_t>;
using Call = std::function<void(PassScope&, const Bytes&)>;

// What a pass recorded, kept by the frame until the frame is done; both lists go back to the spares then.
struct RecordedCalls {
  // One closure per scope call, in the order the calls were made; each closure is given the whole
  // byte list.
  ReusedList<std::vector<Call>> calls;
  ReusedList<Bytes> bytes;

  void operator()(EncodeScope& scope) const {
    // Only a PassScope can replay the calls; any other scope draws nothing.
    auto* target = dynamic_cast<PassScope*>(&scope);
    if (target == nullptr) return;
    for (const Call& call : *calls) call(*target, *bytes);
  }
};

class RecordedPassScope final : public PassScope, public RecycledStorage<RecordedPassScope> {
 public:
  RecordedPassScope(ScopeHome& home, RenderPassDescription description)
      : home_(home), description_(std::move(description)) {
    home_.scopeOpen = true;
  }

  // Hands the pass to the frame, also when nothing was recorded: its targets are still loaded, cleared and
  // stored as the description says.
  ~RecordedPassScope() override {
    // The pass is handed over before the home is marked closed, and the description and recording
    // are moved out, so nothing may record after this point.
    home_.frame.addPass(std::move(description_), recycledCall(std::move(recorded_)));
    home_.scopeOpen = false;
  }

  RecordedPassScope(const RecordedPassScope&) = delete;
  RecordedPassScope& operator=(const RecordedPassScope&) = delete;

  void setPipeline(const std::shared_ptr<Pipeline>& pipeline) override {
    record([pipeline](PassScope& s) { s.setPipeline(pipeline); });
  }
  void setTexture(const TextureReadView& view, std::uint32_t index) override {
    // The view is captured by address together with what viewOwner returns for it; the replay
    // dereferences that address.
    record([view = &view, owner = viewOwner(view), index](PassScope& s) { s.setTexture(*view, index); });
  }
  void setVertexTexture(const TextureReadView& view, std::uint32_t index) override {
    record([view = &view, owner = viewOwner(view), index](PassScope& s) { s.setVertexTexture(*view, index); });
  }
  void setUniforms(const void* bytes, std::uint64_t length) override {
    // The uniform bytes are copied now, so the caller's buffer may change as soon as the call
    // returns.
    recordBytes(bytes, length, [](PassScope& s, const void* start, std::uint64_t size) { s.setUniforms(start, size); });
  }
  void setDepthState(const std::shared_ptr<DepthState>& state) override {
    record([state](PassScope& s) { s.setDepthState(state); });
  }
  void setStencilReference(std::uint32_t reference) override {
    record([reference](PassScope& s) { s.setStencilReference(reference); });
  }
  void setDepthBias(float depthBias, float slopeScale, float clamp) override {
    record([=](PassScope& s) { s.setDepthBias(depthBias, slopeScale, clamp); });
  }
  void setVertexBuffer(const std::shared_ptr<Buffer>& buffer, std::uint32_t index) override {
    record([buffer, index](PassScope& s) { s.setVertexBuffer(buffer, index); });
  }
  void setFragmentBuffer(const std::shared_ptr<Buffer>& buffer, std::uint32_t index) override {
    record([buffer, index](PassScope& s) { s.setFragmentBuffer(buffer, index); });
  }
  void setTessellationFactorBuffer(const std::shared_ptr<Buffer>& buffer) override {
    record([buffer](PassScope& s) { s.setTessellationFactorBuffer(buffer); });
  }
  void drawQuadPatches(std::uint32_t patches, std::uint32_t firstPatch) override {
    record([patches, firstPatch](PassScope& s) { s.drawQuadPatches(patches, firstPatch); });
  }
  void setFillMode(FillMode mode) override {
    record([mode](PassScope& s) { s.setFillMode(mode); });
  }
  void drawLines(std::uint32_t vertexCount) override {
    record([vertexCount](PassScope& s) { s.drawLines(vertexCount); });
  }
  void drawTriangles(std::uint32_t vertexCount, std::uint32_t firstVertex) override {
    record([=](PassScope& s) { s.drawTriangles(vertexCount, firstVertex); });
  }
  void drawTrianglesInstanced(std::uint32_t vertexCount, std::uint32_t firstVertex, std::uint32_t instanceCount,
                              std::uint32_t firstInstance) override {
    record([=](PassScope& s) { s.drawTrianglesInstanced(vertexCount, firstVertex, instanceCount, firstInstance); });
  }
  void drawIndexedTriangles(const std::shared_ptr<Buffer>& indices, std::uint32_t indexCount) override {
    record([indices, indexCount](PassScope& s) { s.drawIndexedTriangles(indices, indexCount); });
  }
  void drawIndexedLines(const std::shared_ptr<Buffer>& indices, std::uint32_t indexCount) override {
    record([indices, indexCount](PassScope& s) { s.drawIndexedLines(indices, indexCount); });
  }
  void setCullMode(CullMode mode) override {
    record([mode](PassScope& s) { s.setCullMode(mode); });
  }
  bool setFrontFacing(Winding winding) override {
    // The replayed call's own answer is never seen; the recording scope always answers true.
    record([winding](PassScope& s) { s.setFrontFacing(winding); });
    return true;
  }
  void drawFullscreenTriangle() override {
    record([](PassScope& s) { s.drawFullscreenTriangle(); });
  }
  void setViewport(double x, double y, double width, double height) override {
    record([=](PassScope& s) { s.setViewport(x, y, width, height); });
  }
  void setScissor(const PixelRect& rect) override {
    record([rect](PassScope& s) { s.setScissor(rect); });
  }
  void setVertexBytes(const void* bytes, std::uint64_t length, std::uint32_t index) override {
    recordBytes(bytes, length, [index](PassScope& s, const void* start, std::uint64_t size) {
      s.setVertexBytes(start, size, index);
    });
  }
  void setFragmentBytes(const void* bytes, std::uint64_t length, std::uint32_t index) override {
    recordBytes(bytes, length, [index](PassScope& s, const void* start, std::uint64_t size) {
      s.setFragmentBytes(start, size, index);
    });
  }
  void setVertexBufferAt(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset, std::uint32_t index) override {
    record([buffer, offset, index](PassScope& s) { s.setVertexBufferAt(buffer, offset, index); });
  }
  void setFragmentBufferAt(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset,
                           std::uint32_t index) override {
    record([buffer, offset, index](PassScope& s) { s.setFragmentBufferAt(buffer, offset, index); });
  }
  void drawIndexedTrianglesInstanced(const std::shared_ptr<Buffer>& indices, std::uint32_t indexCount,
                                     std::uint32_t instanceCount) override {
    record([indices, indexCount, instanceCount](PassScope& s) {
      s.drawIndexedTrianglesInstanced(indices, indexCount, instanceCount);
    });
  }
  void drawIndexedTrianglesInstancedFrom(const std::shared_ptr<Buffer>& indices, std::uint32_t indexCount,
                                         std::uint32_t firstIndex, std::int32_t baseVertex,
                                         std::uint32_t instanceCount, std::uint32_t firstInstance) override {
    record([=](PassScope& s) {
      s.drawIndexedTrianglesInstancedFrom(indices, indexCount, firstIndex, baseVertex, instanceCount, firstInstance);
    });
  }
  void drawTrianglesIndirect(const std::shared_ptr<Buffer>& arguments, std::uint64_t offset,
                             std::uint32_t drawCount) override {
    record([arguments, offset, drawCount](PassScope& s) { s.drawTrianglesIndirect(arguments, offset, drawCount); });
  }
  void drawTriangleStripInstanced(std::uint32_t vertexCount, std::uint32_t firstVertex, std::uint32_t instanceCount,
                                  std::uint32_t firstInstance) override {
    record([=](PassScope& s) {
      s.drawTriangleStripInstanced(vertexCount, firstVertex, instanceCount, firstInstance);
    });
  }
  void setFragmentRayStructure(const std::shared_ptr<RayStructure>& structure, std::uint32_t index) override {
    record([structure, index](PassScope& s) { s.setFragmentRayStructure(structure, index); });
  }
  // The scene's buffers are taken now; each shows the scene's state whenever the replay binds it.
  void setFragmentTracedScene(const std::shared_ptr<TracedScene>& scene, std::uint32_t first, std::uint32_t second,
                              std::uint32_t third) override {
    // Only a DoorScene can be bound: any other scene, or none, is refused through the device state
    // and nothing is recorded.
    auto* door = dynamic_cast<DoorScene*>(scene.get());
    if (door == nullptr) {
      home_.state.refuse("A traced scene this Vulkan device did not make (or none) was bound to a fragment, so it "
                         "traces none.  This is a fault in the program.");
      return;
    }
    // The scene's three buffers are taken at record time, and the scene itself is captured so it
    // stays alive until the replay.
    record([scene, buffers = door->binding(), first, second, third](PassScope& s) {
      s.setFragmentBuffer(buffers[0], first);
      s.setFragmentBuffer(buffers[1], second);
      s.setFragmentBuffer(buffers[2], third);
    });
  }

 private:
  template <typename Replay>
  void record(Replay replay) {
    // Calls that carry no bytes ignore the pass's byte list.
    recorded_.calls->push_back(
        recycledCall([replay = std::move(replay)](PassScope& s, const Bytes&) { replay(s); }));
  }

  // No bytes (none given, or a length of 0) replay as no bytes.
  template <typename Replay>
  void recordBytes(const void* bytes, std::uint64_t length, Replay replay) {
    // A null pointer counts as a length of 0, so nothing is read from it.
    if (bytes == nullptr) length = 0;
    // An offset is kept rather than a pointer, because appending to the list can move its storage;
    // e.g. 16 bytes at 0 and then 80 bytes start at 16.
    const std::size_t start = recorded_.bytes->size();
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    if (length != 0) recorded_.bytes->insert(recorded_.bytes->end(), first, first + length);
    recorded_.calls->push_back(
        recycledCall([replay = std::move(replay), start, length](PassScope& s, const Bytes& all) {
          // A zero length replays as a null pointer with length 0.
          replay(s, length == 0 ? nullptr : all.data() + start, length);
        }));
  }

  ScopeHome& home_;
  RenderPassDescription description_;
  RecordedCalls recorded_;
};

}  // namespace

std::unique_ptr<PassScope> makeRecordedPassScope(ScopeHome& home, RenderPassDescription description) {
  return std::make_unique<RecordedPassScope>(home, std::move(description));
}

}  // namespace lum::vulkan::detail
