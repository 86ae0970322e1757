// The recorded pass scope: every call is kept with copies of its values and shared references to its objects,
// the pass reaches the frame once, when the scope is let go, and the replay repeats the calls in order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PassScopeFakes.h"
#include "render/vulkan/PassScope.h"

namespace lum::testing {
namespace {

using vulkan::detail::ScopeHome;

// Formats the length, then each byte in decimal, for example {1, 2} of length 2 gives "2 bytes 1
// 2". A null pointer gives "<length> bytes at null" and prints no bytes.
std::string bytesText(const void* bytes, std::uint64_t length) {
  std::string text = std::to_string(length) + " bytes";
  if (bytes == nullptr) return text + " at null";
  for (std::uint64_t i = 0; i < length; ++i) text += " " + std::to_string(static_cast<const std::uint8_t*>(bytes)[i]);
  return text;
}

// Writes down every call replayed on it, one line a call.
template <typename Base>
class CallsWritten final : public Base {
 public:
  // calls and objects grow together, so objects[i] belongs to calls[i] and is null for a call with
  // no object. Base is PassScope or EncodeScope, letting a test check which kind the replay
  // accepts.
  std::vector<std::string> calls;
  std::vector<const void*> objects;

  // Only the pointer is noted, so tests compare identity, not contents.
  void setPipeline(const std::shared_ptr<Pipeline>& p) override { note("setPipeline", p.get()); }
  // Notes the address of the view as given during the replay, not any texture inside it.
  void setTexture(const TextureReadView& v, std::uint32_t i) override { note("setTexture " + std::to_string(i), &v); }
  void setVertexTexture(const TextureReadView& v, std::uint32_t i) override {
    note("setVertexTexture " + std::to_string(i), &v);
  }
  void setUniforms(const void* b, std::uint64_t n) override { note("setUniforms " + bytesText(b, n)); }
  void setDepthState(const std::shared_ptr<DepthState>& s) override { note("setDepthState", s.get()); }
  void setStencilReference(std::uint32_t r) override { note("setStencilReference " + std::to_string(r)); }
  void setDepthBias(float a, float b, float c) override {
    note("setDepthBias " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
  }
  void setVertexBuffer(const std::shared_ptr<Buffer>& b, std::uint32_t i) override {
    note("setVertexBuffer " + std::to_string(i), b.get());
  }
  void setFragmentBuffer(const std::shared_ptr<Buffer>& b, std::uint32_t i) override {
    note("setFragmentBuffer " + std::to_string(i), b.get());
  }
  void setTessellationFactorBuffer(const std::shared_ptr<Buffer>& b) override {
    note("setTessellationFactorBuffer", b.get());
  }
  void drawQuadPatches(std::uint32_t n, std::uint32_t first) override {
    note("drawQuadPatches " + std::to_string(n) + " from " + std::to_string(first));
  }
  void setFillMode(EncodeScope::FillMode m) override {
    note("setFillMode " + std::to_string(static_cast<std::uint32_t>(m)));
  }
  void drawLines(std::uint32_t n) override { note("drawLines " + std::to_string(n)); }
  void drawTriangles(std::uint32_t n, std::uint32_t f) override {
    note("drawTriangles " + std::to_string(n) + " " + std::to_string(f));
  }
  void drawTrianglesInstanced(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) override {
    note("drawTrianglesInstanced " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
         std::to_string(d));
  }
  void drawIndexedTriangles(const std::shared_ptr<Buffer>& b, std::uint32_t n) override {
    note("drawIndexedTriangles " + std::to_string(n), b.get());
  }
  void drawIndexedLines(const std::shared_ptr<Buffer>& b, std::uint32_t n) override {
    note("drawIndexedLines " + std::to_string(n), b.get());
  }
  void setCullMode(EncodeScope::CullMode m) override {
    note("setCullMode " + std::to_string(static_cast<std::uint32_t>(m)));
  }
  // Answers true so that the replay never sees a refused winding.
  bool setFrontFacing(EncodeScope::Winding w) override {
    note("setFrontFacing " + std::to_string(static_cast<unsigned>(w)));
    return true;
  }
  void drawFullscreenTriangle() override { note("drawFullscreenTriangle"); }
  void setViewport(double x, double y, double w, double h) override {
    note("setViewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
         std::to_string(h));
  }
  void setScissor(const PixelRect& r) override {
    note("setScissor " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
         std::to_string(r.height));
  }
  void setVertexBytes(const void* b, std::uint64_t n, std::uint32_t i) override {
    note("setVertexBytes " + std::to_string(i) + " " + bytesText(b, n));
  }
  void setFragmentBytes(const void* b, std::uint64_t n, std::uint32_t i) override {
    note("setFragmentBytes " + std::to_string(i) + " " + bytesText(b, n));
  }
  void setVertexBufferAt(const std::shared_ptr<Buffer>& b, std::uint64_t o, std::uint32_t i) override {
    note("setVertexBufferAt " + std::to_string(o) + " " + std::to_string(i), b.get());
  }
  void setFragmentBufferAt(const std::shared_ptr<Buffer>& b, std::uint64_t o, std::uint32_t i) override {
    note("setFragmentBufferAt " + std::to_string(o) + " " + std::to_string(i), b.get());
  }
  void drawIndexedTrianglesInstanced(const std::shared_ptr<Buffer>& b, std::uint32_t n, std::uint32_t c) override {
    note("drawIndexedTrianglesInstanced " + std::to_string(n) + " " + std::to_string(c), b.get());
  }
  void drawIndexedTrianglesInstancedFrom(const std::shared_ptr<Buffer>& b, std::uint32_t n, std::uint32_t f,
                                         std::int32_t v, std::uint32_t c, std::uint32_t i) override {
    note("drawIndexedTrianglesInstancedFrom " + std::to_string(n) + " " + std::to_string(f) + " " +
             std::to_string(v) + " " + std::to_string(c) + " " + std::to_string(i),
         b.get());
  }
  void drawTrianglesIndirect(const std::shared_ptr<Buffer>& b, std::uint64_t o, std::uint32_t n) override {
    note("drawTrianglesIndirect " + std::to_string(o) + " " + std::to_string(n), b.get());
  }
  void drawTriangleStripInstanced(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) override {
    note("drawTriangleStripInstanced " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
         std::to_string(d));
  }
  void setFragmentRayStructure(const std::shared_ptr<RayStructure>& s, std::uint32_t i) override {
    note("setFragmentRayStructure " + std::to_string(i), s.get());
  }
  // Notes only the scene; the three indices are ignored. A recorded scope is expected to replay a
  // scene as three buffer calls instead, so this line should not appear.
  void setFragmentTracedScene(const std::shared_ptr<TracedScene>& s, std::uint32_t, std::uint32_t,
                              std::uint32_t) override {
    note("setFragmentTracedScene", s.get());
  }

 private:
  void note(std::string call, const void* object = nullptr) {
    calls.push_back(std::move(call));
    objects.push_back(object);
  }
};

// An empty pipeline, used only so that two shared pointers are different objects.
struct PipelineStub final : Pipeline {};

class RecordedPassScopeTest : public ::testing::Test {
 protected:
  RefusalsKept kept;
  PassesKept frame;
  // Must be declared after kept and frame, because members are built in declaration order and home
  // takes references to both.
  ScopeHome home{kept.state, frame, nullptr, false};

  // Each call hands the description to a new recorded scope. The pass reaches frame only when the
  // returned pointer is let go.
  std::unique_ptr<PassScope> open(std::string label = "sky") {
    vulkan::RenderPassDescription description;
    description.label = std::move(label);
    return vulkan::detail::makeRecordedPassScope(home, std::move(description));
  }

  // at() throws when the pass is missing, which fails the test instead of reading past the list.
  std::vector<std::string> replay(std::size_t pass = 0) {
    CallsWritten<PassScope> scope;
    frame.passes.at(pass).replay(scope);
    return scope.calls;
  }
};

TEST_F(RecordedPassScopeTest, APassReachesTheFrameOnceWhenLetGoEvenWithNoCalls) {
  auto scope = open("empty");
  // scopeOpen is true while a scope is alive and goes false on release, so at most one scope is
  // open on a home at a time.
  EXPECT_TRUE(home.scopeOpen);
  EXPECT_TRUE(frame.passes.empty());
  scope.reset();
  EXPECT_FALSE(home.scopeOpen);
  ASSERT_EQ(frame.passes.size(), 1u);
  EXPECT_EQ(frame.passes[0].description.label, "empty");
  EXPECT_TRUE(replay().empty());
}

TEST_F(RecordedPassScopeTest, ReplaysEveryCallInOrderWithItsValues) {
  auto pipelineA = std::make_shared<PipelineStub>();
  auto pipelineB = std::make_shared<PipelineStub>();
  auto scope = open();
  scope->setPipeline(pipelineA);
  // An enum value outside the named ones is still recorded and replayed as its number.
  scope->setCullMode(static_cast<EncodeScope::CullMode>(3));
  scope->drawTriangles(6, 3);
  scope->setPipeline(pipelineB);
  scope->setScissor({1, 2, 3, 4});
  // A null index buffer and a negative vertex offset (-2) are recorded as given; the signed value
  // survives the replay.
  scope->drawIndexedTrianglesInstancedFrom(nullptr, 9, 3, -2, 4, 1);
  scope->drawFullscreenTriangle();
  scope.reset();
  const std::vector<std::string> expected{"setPipeline",
                                          "setCullMode 3",
                                          "drawTriangles 6 3",
                                          "setPipeline",
                                          "setScissor 1 2 3 4",
                                          "drawIndexedTrianglesInstancedFrom 9 3 -2 4 1",
                                          "drawFullscreenTriangle"};
  CallsWritten<PassScope> replayed;
  frame.passes[0].replay(replayed);
  EXPECT_EQ(replayed.calls, expected);
  // Indices 0 and 3 are the two setPipeline calls, which must replay their own pipelines and not
  // the last one set.
  EXPECT_EQ(replayed.objects[0], pipelineA.get());
  EXPECT_EQ(replayed.objects[3], pipelineB.get());
}

TEST_F(RecordedPassScopeTest, ByteBlocksAreCopiedAtTheCall) {
  std::uint8_t bytes[4] = {1, 2, 3, 4};
  auto scope = open();
  scope->setUniforms(bytes, 4);
  scope->setVertexBytes(bytes, 2, 5);
  scope->setFragmentBytes(bytes, 3, 6);
  // Overwritten after the calls but before release, so the expected 1 2 3 4 shows that the scope
  // copied the bytes when each call was made.
  std::memset(bytes, 9, sizeof bytes);
  // A null pointer with length 8 is recorded as zero bytes. A non-null pointer with length 0 also
  // replays as null, as the last expected line shows.
  scope->setUniforms(nullptr, 8);
  scope->setFragmentBytes(bytes, 0, 1);
  scope.reset();
  const std::vector<std::string> expected{"setUniforms 4 bytes 1 2 3 4", "setVertexBytes 5 2 bytes 1 2",
                                          "setFragmentBytes 6 3 bytes 1 2 3", "setUniforms 0 bytes at null",
                                          "setFragmentBytes 1 0 bytes at null"};
  EXPECT_EQ(replay(), expected);
}

TEST_F(RecordedPassScopeTest, ObjectsLetGoByTheEffectLiveAsLongAsThePass) {
  auto buffer = std::make_shared<BufferOfLength>(64);
  // The weak pointer watches the buffer without keeping it alive.
  std::weak_ptr<Buffer> watch = buffer;
  auto scope = open();
  scope->setVertexBuffer(buffer, 2);
  buffer.reset();
  scope.reset();
  // Both the test's pointer and the scope are gone, so only the recorded pass can still hold the
  // buffer.
  EXPECT_FALSE(watch.expired());
  CallsWritten<PassScope> replayed;
  frame.passes[0].replay(replayed);
  EXPECT_EQ(replayed.objects[0], watch.lock().get());
  frame.passes.clear();
  // Clearing the passes drops the last reference, so the recorded pass owns exactly one share and
  // nothing else does.
  EXPECT_TRUE(watch.expired());
}

TEST_F(RecordedPassScopeTest, ATracedSceneReplaysAsThreeFragmentBuffers) {
  auto scene = std::make_shared<SceneOfThree>();
  auto scope = open();
  // Indices 4, 5 and 6 become the slots of the scene's three buffers, in binding() order.
  scope->setFragmentTracedScene(scene, 4, 5, 6);
  scope.reset();
  CallsWritten<PassScope> replayed;
  frame.passes[0].replay(replayed);
  const std::vector<std::string> expected{"setFragmentBuffer 4", "setFragmentBuffer 5", "setFragmentBuffer 6"};
  EXPECT_EQ(replayed.calls, expected);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(replayed.objects[i], scene->buffers[i].get());
  EXPECT_TRUE(kept.refusals.empty());
}

TEST_F(RecordedPassScopeTest, ATracedSceneOfAnotherKindIsRefusedEachTimeAndTheRestStays) {
  struct OtherScene final : TracedScene {};
  auto scope = open();
  scope->drawLines(4);
  // A null scene and a scene that is not a DoorScene each add one refusal and record nothing. The
  // draws before and after them are still replayed.
  scope->setFragmentTracedScene(nullptr, 1, 2, 3);
  scope->setFragmentTracedScene(std::make_shared<OtherScene>(), 1, 2, 3);
  scope->drawLines(6);
  scope.reset();
  const std::string refusal =
      "A traced scene this Vulkan device did not make (or none) was bound to a fragment, so it traces none.  This "
      "is a fault in the program.";
  // Compared word for word, so any change to the message text must change this string too.
  EXPECT_EQ(kept.refusals, (std::vector<std::string>{refusal, refusal}));
  EXPECT_EQ(replay(), (std::vector<std::string>{"drawLines 4", "drawLines 6"}));
}

TEST_F(RecordedPassScopeTest, FrontFacingAnswersTrueForEveryWinding) {
  auto scope = open();
  EXPECT_TRUE(scope->setFrontFacing(EncodeScope::Winding::CounterClockwise));
  // Even a winding value with no name returns true.
  EXPECT_TRUE(scope->setFrontFacing(static_cast<EncodeScope::Winding>(7)));
}

TEST_F(RecordedPassScopeTest, TheReplayDrawsOnlyOntoAPassScopeAndRepeatsWhenCalledAgain) {
  auto scope = open();
  scope->drawLines(2);
  scope.reset();
  CallsWritten<EncodeScope> notAPassScope;
  // Replayed onto a scope that is not a PassScope, the pass does nothing at all.
  frame.passes[0].replay(notAPassScope);
  EXPECT_TRUE(notAPassScope.calls.empty());
  CallsWritten<PassScope> twice;
  // The copied function and the original both replay the same calls, so replaying does not use up
  // the recording.
  auto copy = frame.passes[0].replay;
  frame.passes[0].replay(twice);
  copy(twice);
  EXPECT_EQ(twice.calls, (std::vector<std::string>{"drawLines 2", "drawLines 2"}));
}

}  // namespace
}  // namespace lum::testing
