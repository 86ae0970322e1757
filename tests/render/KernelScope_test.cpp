// The recorded kernel scope: the kernel handle reports its fixed group, a dispatch by groups must name that
// group, refusals are said once a scope, and every released scope becomes one kernel pass of the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PassScopeFakes.h"
#include "render/vulkan/KernelScope.h"

namespace lum::testing {
namespace {

using vulkan::detail::ScopeHome;

// Formats a grid as x,y,z, the form the expected call lists use.
std::string gridText(GridSize grid) {
  return std::to_string(grid.x) + "," + std::to_string(grid.y) + "," + std::to_string(grid.z);
}

// A ComputeScope that records each replayed call as text. calls[i] and objects[i] describe the
// same call: the buffer, texture or pipeline passed, or null when there is none.
class CallsWritten final : public vulkan::ComputeScope {
 public:
  std::vector<std::string> calls;
  std::vector<const void*> objects;

  void setPipeline(const std::shared_ptr<vulkan::ComputePipeline>& p) override {
    note(p ? "setPipeline " + p->name() : "setPipeline none", p.get());
  }
  void setBuffer(const std::shared_ptr<Buffer>& b, std::uint32_t i) override {
    note("setBuffer " + std::to_string(i), b.get());
  }
  void setBufferAt(const std::shared_ptr<Buffer>& b, std::uint64_t o, std::uint32_t i) override {
    note("setBufferAt " + std::to_string(o) + " " + std::to_string(i), b.get());
  }
  // Lists each byte after the index and size, so a replay shows which bytes were kept. A null
  // pointer prints as null and lists no bytes.
  void setBytes(const void* b, std::uint64_t n, std::uint32_t i) override {
    std::string text = "setBytes " + std::to_string(i) + " " + std::to_string(n) + (b == nullptr ? " null" : "");
    for (std::uint64_t k = 0; b != nullptr && k < n; ++k) {
      text += " " + std::to_string(static_cast<const std::uint8_t*>(b)[k]);
    }
    note(text);
  }
  void setTexture(const TextureReadView& v, std::uint32_t i) override { note("setTexture " + std::to_string(i), &v); }
  void setWritableTexture(RenderTarget& t, std::uint32_t i) override {
    note("setWritableTexture " + std::to_string(i), &t);
  }
  void setTextureLevel(const RenderTarget& t, std::uint32_t l, std::uint32_t i) override {
    note("setTextureLevel " + std::to_string(l) + " " + std::to_string(i), &t);
  }
  void setWritableTextureLevel(RenderTarget& t, std::uint32_t l, std::uint32_t i) override {
    note("setWritableTextureLevel " + std::to_string(l) + " " + std::to_string(i), &t);
  }
  void dispatchThreads(GridSize threads) override { note("dispatchThreads " + gridText(threads)); }
  void dispatchThreadgroups(GridSize groups) override { note("dispatchThreadgroups " + gridText(groups)); }
  void dispatchThreadgroupsIndirect(const std::shared_ptr<Buffer>& b, std::uint64_t o) override {
    note("dispatchThreadgroupsIndirect " + std::to_string(o), b.get());
  }

 private:
  void note(std::string call, const void* object = nullptr) {
    calls.push_back(std::move(call));
    objects.push_back(object);
  }
};

// Members are built in declaration order, so kept, frame and compute exist before home takes them.
// blur is a kernel whose fixed group is 8 by 8 by 1.
class RecordedKernelScopeTest : public ::testing::Test {
 protected:
  RefusalsKept kept;
  PassesKept frame;
  KernelPassesKept compute;
  ScopeHome home{kept.state, frame, &compute, false};
  std::shared_ptr<KernelPipeline> blur =
      vulkan::wrapKernel(std::make_shared<KernelOfGroup>("blurKernel", GridSize{8, 8, 1}));

  // Opens a recorded scope over home. Tests release it in an inner block before replaying, because
  // a released scope is what adds its pass to compute.
  std::unique_ptr<KernelScope> open(std::string label = "blur") {
    KernelPassDescription description;
    description.label = std::move(label);
    return vulkan::detail::makeRecordedKernelScope(home, std::move(description));
  }

  // Replays one recorded pass into a fresh recorder; at() throws if that pass was never added.
  CallsWritten replay(std::size_t pass = 0) {
    CallsWritten scope;
    compute.passes.at(pass).replay(scope);
    return scope;
  }
};

// The width is the group's x, which is 8, and the most threads per group is the product 8·8·1 =
// 64. Wrapping nothing gives nothing.
TEST_F(RecordedKernelScopeTest, TheHandleReportsTheKernelsFixedGroup) {
  EXPECT_EQ(blur->name(), "blurKernel");
  EXPECT_EQ(blur->threadExecutionWidth(), 8u);
  EXPECT_EQ(blur->maxThreadsPerGroup(), 64u);
  EXPECT_EQ(vulkan::wrapKernel(nullptr), nullptr);
}

// Each case clears refusals and passes so it is judged alone. Both a direct and an indirect
// dispatch by groups are tried; either both are recorded or neither, with at most one refusal
// between them.
TEST_F(RecordedKernelScopeTest, DispatchesByGroupsAreJudgedAgainstTheKernelSetLast) {
  const std::string asked64 =
      "In the kernel pass 'blur': a dispatch by groups of 64 by 1 by 1 was asked of a kernel whose group is 8 by 8 "
      "by 1 on Vulkan (fixed in its SPIR-V), so it is not made.  Size the group by the kernel's "
      "threadExecutionWidth and maxThreadsPerGroup, which are that group.";
  const std::string beforeAny =
      "In the kernel pass 'blur': a dispatch by groups of 8 by 8 by 1 was asked of a kernel whose group is 0 by 0 "
      "by 0 on Vulkan (fixed in its SPIR-V), so it is not made.  Size the group by the kernel's "
      "threadExecutionWidth and maxThreadsPerGroup, which are that group.";
  struct Case {
    const char* name;
    bool setKernel;
    GridSize group;
    bool made;
    std::string refusal;
  };
  // 64 by 1 by 1 has the kernel's 64 threads but not its shape, so it is refused. With no kernel
  // set, the group is compared against 0 by 0 by 0.
  const std::vector<Case> cases{
      {"the kernel's own group", true, {8, 8, 1}, true, ""},
      {"a group of the same thread count", true, {64, 1, 1}, false, asked64},
      {"no kernel set yet", false, {8, 8, 1}, false, beforeAny},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kept.refusals.clear();
    compute.passes.clear();
    {
      auto scope = open();
      if (c.setKernel) scope->setPipeline(blur);
      scope->dispatchThreadgroups({4, 2, 1}, c.group);
      // The buffer is null at offset 12. CallsWritten prints only the offset of an indirect
      // dispatch, so a recorded one appears as "dispatchThreadgroupsIndirect 12".
      scope->dispatchThreadgroupsIndirect(nullptr, 12, c.group);
    }
    const std::vector<std::string> calls = replay().calls;
    const bool made = std::find(calls.begin(), calls.end(), "dispatchThreadgroups 4,2,1") != calls.end();
    EXPECT_EQ(made, c.made);
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "dispatchThreadgroupsIndirect 12") != calls.end(), c.made);
    EXPECT_EQ(kept.refusals, c.refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.refusal});
  }
}

// A dispatch by threads keeps only the thread grid, so the all-zero group asked is neither judged
// nor recorded.
TEST_F(RecordedKernelScopeTest, DispatchByThreadsIgnoresTheGroupAsked) {
  {
    auto scope = open();
    scope->setPipeline(blur);
    scope->dispatchThreads({100, 30, 1}, {0, 0, 0});
  }
  EXPECT_EQ(replay().calls, (std::vector<std::string>{"setPipeline blurKernel", "dispatchThreads 100,30,1"}));
  EXPECT_TRUE(kept.refusals.empty());
}

// Five refused dispatches in each of two scopes give just two refusals, one per scope. The second
// pass keeps only its setPipeline.
TEST_F(RecordedKernelScopeTest, ARefusalIsSaidOnceAScopeAndAgainInTheNext) {
  for (int pass = 0; pass < 2; ++pass) {
    auto scope = open();
    scope->setPipeline(blur);
    for (int i = 0; i < 5; ++i) scope->dispatchThreadgroups({1, 1, 1}, {64, 1, 1});
  }
  EXPECT_EQ(kept.refusals.size(), 2u);
  ASSERT_EQ(compute.passes.size(), 2u);
  EXPECT_EQ(replay(1).calls, (std::vector<std::string>{"setPipeline blurKernel"}));
}

// A kernel this device did not wrap is recorded as no pipeline, and so is nullptr. The dispatch
// after it is still recorded, the pass is still added with its frame and label, and both bad sets
// yield a single refusal.
TEST_F(RecordedKernelScopeTest, AForeignKernelLeavesThePassWithNoPipelineAndThePassStillRuns) {
  struct OtherKernel final : KernelPipeline {
    std::string label = "other";
    const std::string& name() const override { return label; }
    std::uint32_t threadExecutionWidth() const override { return 1; }
    std::uint32_t maxThreadsPerGroup() const override { return 1; }
  };
  {
    auto scope = open("lost");
    scope->setPipeline(blur);
    scope->setPipeline(std::make_shared<OtherKernel>());
    scope->dispatchThreads({4, 4, 1}, {});
    scope->setPipeline(nullptr);
  }
  const std::string refusal =
      "In the kernel pass 'lost': a kernel this Vulkan device did not make (or none) was set, so the kernel pass's "
      "dispatches are not made.  This is a fault in the program.";
  EXPECT_EQ(kept.refusals, std::vector<std::string>{refusal});
  ASSERT_EQ(compute.passes.size(), 1u);
  EXPECT_EQ(compute.passes[0].frame, &frame);
  EXPECT_EQ(compute.passes[0].description.label, "lost");
  EXPECT_EQ(replay().calls, (std::vector<std::string>{"setPipeline blurKernel", "setPipeline none",
                                                      "dispatchThreads 4,4,1", "setPipeline none"}));
}

// Zeroing the array after setBytes still leaves 7, 8, 9 in the replay, so the bytes were copied at
// the call. A null pointer with 16 bytes replays as an empty block.
TEST_F(RecordedKernelScopeTest, BytesAreCopiedAtTheCallAndNoneGivesAnEmptyBlock) {
  std::uint8_t bytes[3] = {7, 8, 9};
  {
    auto scope = open();
    scope->setBytes(bytes, 3, 2);
    std::memset(bytes, 0, sizeof bytes);
    scope->setBytes(nullptr, 16, 3);
  }
  EXPECT_EQ(replay().calls, (std::vector<std::string>{"setBytes 2 3 7 8 9", "setBytes 3 0 null"}));
}

// Only the device's own scene binds, with its three buffers at 9, 4 and 7 in that order. A foreign
// scene and a null ray structure each add their own refusal and record no call.
TEST_F(RecordedKernelScopeTest, ATracedSceneBindsItsThreeBuffersAtTheThreeIndices) {
  auto scene = std::make_shared<SceneOfThree>();
  struct OtherScene final : TracedScene {};
  {
    auto scope = open("trace");
    scope->setTracedScene(scene, 9, 4, 7);
    scope->setTracedScene(std::make_shared<OtherScene>(), 1, 2, 3);
    scope->setRayStructure(nullptr, 5);
  }
  const CallsWritten replayed = replay();
  EXPECT_EQ(replayed.calls, (std::vector<std::string>{"setBuffer 9", "setBuffer 4", "setBuffer 7"}));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(replayed.objects[i], scene->buffers[i].get());
  EXPECT_EQ(kept.refusals,
            (std::vector<std::string>{"In the kernel pass 'trace': a traced scene this Vulkan device did not make (or "
                                      "none) was bound to a kernel, so the kernel traces none.",
                                      "In the kernel pass 'trace': a ray structure this Vulkan device did not make "
                                      "(or none) was bound to a kernel, so the kernel reads none."}));
}

TEST_F(RecordedKernelScopeTest, AnEmptyScopeStillAddsItsPassWithTheDescription) {
  // The pointer is only stored and compared, never read through.
  Buffer* written = reinterpret_cast<Buffer*>(0x10);
  {
    KernelPassDescription description;
    description.label = "quiet";
    description.buffersWritten = {written};
    auto scope = vulkan::detail::makeRecordedKernelScope(home, description);
    // scopeOpen is set while a scope is live and cleared when it is released. The pass is added
    // even though nothing was recorded.
    EXPECT_TRUE(home.scopeOpen);
  }
  EXPECT_FALSE(home.scopeOpen);
  ASSERT_EQ(compute.passes.size(), 1u);
  EXPECT_EQ(compute.passes[0].description.buffersWritten, std::vector<Buffer*>{written});
  EXPECT_TRUE(replay().calls.empty());
}

}  // namespace
}  // namespace lum::testing
