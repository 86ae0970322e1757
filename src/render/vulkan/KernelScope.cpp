/*
 * Records a kernel pass as a list of closures instead of issuing Vulkan commands. Each KernelScope
 * call appends a Call, and setBytes also copies its bytes into one shared byte list. When the
 * scope is destroyed, the description and RecordedCalls go to the compute device as one pass, and
 * RecordedCalls later replays them against a ComputeScope in recorded order. VulkanKernel wraps a
 * ComputePipeline so that setPipeline can recognise this device's kernels by dynamic_cast and
 * learn the fixed group that dispatches by groups must match.
 */
#include "render/vulkan/KernelScope.h"

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "render/vulkan/KernelPassStep.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/Recycler.h"

namespace lum::vulkan {
namespace {

class VulkanKernel final : public KernelPipeline {
 public:
  explicit VulkanKernel(std::shared_ptr<ComputePipeline> pipeline) : pipeline_(std::move(pipeline)) {}
  const std::string& name() const override { return pipeline_->name(); }
  std::uint32_t threadExecutionWidth() const override { return pipeline_->groupSize().x; }
  // The product of the three dimensions: a group of 8 by 8 by 1 gives 64. With
  // threadExecutionWidth (8 in that example), it describes the one group that dispatchThreadgroups
  // accepts.
  std::uint32_t maxThreadsPerGroup() const override {
    const GridSize group = pipeline_->groupSize();
    return group.x * group.y * group.z;
  }
  const std::shared_ptr<ComputePipeline>& pipeline() const { return pipeline_; }

 private:
  std::shared_ptr<ComputePipeline> pipeline_;
};

std::string gridText(GridSize grid) {
  return std::to_string(grid.x) + " by " + std::to_string(grid.y) + " by " + std::to_string(grid.z);
}

// The caller's bytes of a pass are copied one after another into one list the pass keeps, so that the caller may
// change or free them as soon as the call returns; a call finds its bytes there by where they start.
using Bytes = std::vector<std::uint8_t>;
using Call = std::function<void(ComputeScope&, const Bytes&)>;

// What a kernel pass recorded, kept by its frame until the frame is done; both lists go back to the spares then.
struct RecordedCalls {
  detail::ReusedList<std::vector<Call>> calls;
  detail::ReusedList<Bytes> bytes;

  // Every call gets the whole byte list, and a setBytes call reads its own slice from the start it
  // captured.
  void operator()(ComputeScope& scope) const {
    for (const Call& call : *calls) call(scope, *bytes);
  }
};

class RecordedKernelScope final : public KernelScope, public detail::RecycledStorage<RecordedKernelScope> {
 public:
  // The caller's lists are copied into a description reused from earlier passes, so they need not
  // outlive this constructor. scopeOpen stays true until the destructor hands the pass over.
  RecordedKernelScope(detail::ScopeHome& home, const KernelPassDescription& description)
      : home_(home), description_(detail::reusedComputeDescription()) {
    description_.label.assign(description.label);
    description_.buffersWritten.assign(description.buffersWritten.begin(), description.buffersWritten.end());
    description_.targetsWritten.assign(description.targetsWritten.begin(), description.targetsWritten.end());
    description_.reads.assign(description.reads.begin(), description.reads.end());
    home_.scopeOpen = true;
  }

  // Every released scope becomes one kernel pass of the frame, whatever was refused while it was recorded.
  ~RecordedKernelScope() override {
    // The destructor does not consult refused_, so a scope with refusals still yields a pass made
    // of whatever was recorded.
    home_.compute->addPass(home_.frame, std::move(description_), detail::recycledCall(std::move(recorded_)));
    home_.scopeOpen = false;
  }

  RecordedKernelScope(const RecordedKernelScope&) = delete;
  RecordedKernelScope& operator=(const RecordedKernelScope&) = delete;

  void setPipeline(const std::shared_ptr<KernelPipeline>& kernel) override {
    const auto* vulkanKernel = dynamic_cast<const VulkanKernel*>(kernel.get());
    if (vulkanKernel == nullptr) {
      refuse("a kernel this Vulkan device did not make (or none) was set, so the kernel pass's dispatches are not "
             "made.  This is a fault in the program.");
      // Clearing the group means later dispatches by groups are compared against an empty
      // GridSize, not against a previous kernel's group.
      kernelGroup_ = {};
      record([](ComputeScope& s) { s.setPipeline(nullptr); });
      return;
    }
    kernelGroup_ = vulkanKernel->pipeline()->groupSize();
    record([pipeline = vulkanKernel->pipeline()](ComputeScope& s) { s.setPipeline(pipeline); });
  }
  void setBuffer(const std::shared_ptr<Buffer>& buffer, std::uint32_t index) override {
    record([buffer, index](ComputeScope& s) { s.setBuffer(buffer, index); });
  }
  void setBufferAt(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset, std::uint32_t index) override {
    record([buffer, offset, index](ComputeScope& s) { s.setBufferAt(buffer, offset, index); });
  }
  // No bytes (none given, or a length of 0) replay as no bytes.
  void setBytes(const void* bytes, std::uint64_t length, std::uint32_t index) override {
    // A null pointer is treated as length 0, so nothing is read from it and the replay passes
    // nullptr.
    if (bytes == nullptr) length = 0;
    // Example: 16 bytes and then 8 bytes get starts 0 and 16, so the second call replays with
    // all.data() + 16 and length 8.
    const std::size_t start = recorded_.bytes->size();
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    if (length != 0) recorded_.bytes->insert(recorded_.bytes->end(), first, first + length);
    recorded_.calls->push_back(detail::recycledCall([start, length, index](ComputeScope& s, const Bytes& all) {
      s.setBytes(length == 0 ? nullptr : all.data() + start, length, index);
    }));
  }
  void setTexture(const TextureReadView& view, std::uint32_t index) override {
    // Only a pointer to the view is kept and dereferenced at replay; the value from viewOwner is
    // captured beside it in the closure.
    record([view = &view, owner = detail::viewOwner(view), index](ComputeScope& s) { s.setTexture(*view, index); });
  }
  void setWritableTexture(RenderTarget& target, std::uint32_t index) override {
    // The target is held by pointer until replay, with targetOwner's value captured alongside; the
    // two level variants below follow the same shape.
    record([target = &target, owner = detail::targetOwner(target), index](ComputeScope& s) {
      s.setWritableTexture(*target, index);
    });
  }
  void setTextureLevel(const RenderTarget& target, std::uint32_t level, std::uint32_t index) override {
    record([target = &target, owner = detail::targetOwner(target), level, index](ComputeScope& s) {
      s.setTextureLevel(*target, level, index);
    });
  }
  void setWritableTextureLevel(RenderTarget& target, std::uint32_t level, std::uint32_t index) override {
    record([target = &target, owner = detail::targetOwner(target), level, index](ComputeScope& s) {
      s.setWritableTextureLevel(*target, level, index);
    });
  }
  // The kernel's own group always applies on Vulkan.
  void dispatchThreads(GridSize threads, GridSize) override {
    // Unlike dispatchThreadgroups, the caller's group is not compared here; only the thread count
    // is recorded.
    record([threads](ComputeScope& s) { s.dispatchThreads(threads); });
  }
  void dispatchThreadgroups(GridSize groups, GridSize group) override {
    // Any group other than the kernel's records a refusal in place of the dispatch. For example, a
    // kernel of 8 by 8 by 1 asked for groups of 16 by 16 by 1 is refused.
    if (!groupFits(group)) return;
    record([groups](ComputeScope& s) { s.dispatchThreadgroups(groups); });
  }
  void dispatchThreadgroupsIndirect(const std::shared_ptr<Buffer>& arguments, std::uint64_t offset,
                                    GridSize group) override {
    if (!groupFits(group)) return;
    record([arguments, offset](ComputeScope& s) { s.dispatchThreadgroupsIndirect(arguments, offset); });
  }
  // Group memory lengths are accepted but not recorded, so they leave the replayed pass unchanged.
  void setGroupMemoryLength(std::uint64_t, std::uint32_t) override {}
  void setRayStructure(const std::shared_ptr<RayStructure>& structure, std::uint32_t index) override {
    // At replay, the bound() buffer is set at `index`. `structure` is captured as well, so the
    // closure holds it too.
    const auto* bound = dynamic_cast<const detail::BoundStructure*>(structure.get());
    if (bound == nullptr) {
      refuse("a ray structure this Vulkan device did not make (or none) was bound to a kernel, so the kernel reads "
             "none.");
      return;
    }
    record([structure, buffer = bound->bound(), index](ComputeScope& s) { s.setBuffer(buffer, index); });
  }
  void setTracedScene(const std::shared_ptr<TracedScene>& scene, std::uint32_t first, std::uint32_t second,
                      std::uint32_t third) override {
    auto* door = dynamic_cast<detail::DoorScene*>(scene.get());
    if (door == nullptr) {
      refuse("a traced scene this Vulkan device did not make (or none) was bound to a kernel, so the kernel traces "
             "none.");
      return;
    }
    // The three buffers from binding() are taken at record time and set at `first`, `second` and
    // `third` in that order.
    record([scene, buffers = door->binding(), first, second, third](ComputeScope& s) {
      s.setBuffer(buffers[0], first);
      s.setBuffer(buffers[1], second);
      s.setBuffer(buffers[2], third);
    });
  }

 private:
  // Wraps a closure that takes only the scope into a Call that ignores the byte list; setBytes
  // builds its Call directly because it needs that list.
  template <typename Replay>
  void record(Replay replay) {
    recorded_.calls->push_back(
        detail::recycledCall([replay = std::move(replay)](ComputeScope& s, const Bytes&) { replay(s); }));
  }

  // The refused call is skipped at replay (a closure that does nothing holds its place), and each reason is
  // reported once by this scope.
  void refuse(const std::string& reason) {
    record([reason](ComputeScope&) {});
    // refused_ belongs to this scope, so the same reason met in a later pass is reported again
    // there.
    if (refused_.insert(reason).second) {
      home_.state.refuse("In the kernel pass '" + description_.label + "': " + reason);
    }
  }

  bool groupFits(GridSize group) {
    if (group == kernelGroup_) return true;
    refuse("a dispatch by groups of " + gridText(group) + " was asked of a kernel whose group is " +
           gridText(kernelGroup_) +
           " on Vulkan (fixed in its SPIR-V), so it is not made.  Size the group by the kernel's "
           "threadExecutionWidth and maxThreadsPerGroup, which are that group.");
    return false;
  }

  detail::ScopeHome& home_;
  ComputePassDescription description_;
  RecordedCalls recorded_;
  GridSize kernelGroup_;
  std::set<std::string> refused_;
};

}  // namespace

std::shared_ptr<KernelPipeline> wrapKernel(std::shared_ptr<ComputePipeline> pipeline) {
  // An empty pipeline yields a null handle, so VulkanKernel's pipeline_ is always set.
  if (!pipeline) return nullptr;
  return std::make_shared<VulkanKernel>(std::move(pipeline));
}

namespace detail {

// The scope keeps a reference to `home` and uses it in its destructor, so `home` must outlive the
// scope.
std::unique_ptr<KernelScope> makeRecordedKernelScope(ScopeHome& home, const KernelPassDescription& description) {
  return std::make_unique<RecordedKernelScope>(home, description);
}

}  // namespace detail
}  // namespace lum::vulkan
