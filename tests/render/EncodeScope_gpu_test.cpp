// The frame's draw scope on the software device: what it draws (uniforms, sampled pictures, scissors, draws
// whose numbers lie in a buffer), the refusals it says once a pass (as a table), and how long it keeps what it
// binds.
#include <gtest/gtest.h>

#include <cstring>

#include "RenderPassRunnerFixture.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/VulkanBuffers.h"
#include "render/vulkan/VulkanDevice.h"

namespace lum::testing {
namespace {

using vulkan::detail::targetPicture;

// Opaque red as RGBA floats. Where it is drawn into an RGBA8 target, channel 0 reads 255.
const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};

// Draw records in a buffer the graphics read as indirect arguments, written by the processor for the test.
class IndirectRecords final : public Buffer, public vulkan::detail::BufferAccess {
 public:
  IndirectRecords(vulkan::detail::DeviceState& state, const std::vector<std::uint32_t>& words) : state_(state) {
    // Four bytes a word: the eight words given below make 32 bytes.
    made_ = state.makeBuffer(words.size() * 4,
                             VK_BUFFER_USAGE_INDIRECT_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_BUFFER_BIT,
                             vulkan::detail::MemoryKind::Upload, record_, "indirect records for a test");
    if (made_) std::memcpy(record_.memory.mapped, words.data(), words.size() * 4);
    size_ = words.size() * 4;
  }
  ~IndirectRecords() override { state_.destroyBuffer(record_); }
  IndirectRecords(const IndirectRecords&) = delete;
  IndirectRecords& operator=(const IndirectRecords&) = delete;

  std::size_t length() const override { return size_; }
  VkBuffer buffer() const override { return record_.buffer; }
  std::uint64_t offset() const override { return 0; }
  std::uint64_t size() const override { return size_; }
  void* mapped() const override { return record_.memory.mapped; }
  std::uint64_t deviceAddress() const override { return 0; }
  bool made_ = false;

 private:
  vulkan::detail::DeviceState& state_;
  vulkan::detail::DeviceBuffer record_;
  std::uint64_t size_ = 0;
};

// A buffer the graphics write, as the frame keeps track of such buffers, made for the test in mapped memory.
class WrittenBuffer final : public Buffer, public vulkan::detail::BufferAccess, public vulkan::detail::TrackedBuffer {
 public:
  // The buffer is zero-filled, so a shader count starts at 0. The destructor first untracks it and
  // only then frees it, so the frame's tracking never points at a freed buffer.
  WrittenBuffer(vulkan::detail::DeviceState& state, std::uint64_t bytes) : state_(state), size_(bytes) {
    made_ = state.makeBuffer(bytes, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                             vulkan::detail::MemoryKind::Upload, record_, label_);
    if (made_) std::memset(record_.memory.mapped, 0, bytes);
  }
  ~WrittenBuffer() override {
    state_.untrack(this);
    state_.destroyBuffer(record_);
  }
  WrittenBuffer(const WrittenBuffer&) = delete;
  WrittenBuffer& operator=(const WrittenBuffer&) = delete;

  std::size_t length() const override { return size_; }
  VkBuffer buffer() const override { return record_.buffer; }
  std::uint64_t offset() const override { return 0; }
  std::uint64_t size() const override { return size_; }
  void* mapped() const override { return record_.memory.mapped; }
  std::uint64_t deviceAddress() const override { return 0; }
  vulkan::detail::AccessRecord& access() override { return access_; }
  const std::string& label() const override { return label_; }
  vulkan::detail::BufferUse drawUse() const override { return vulkan::detail::drawReadUse(); }

  // Reads the first 32-bit word back through the mapping. memcpy avoids any alignment or aliasing
  // assumption about the mapped memory.
  std::uint32_t firstWord() const {
    std::uint32_t word = 0;
    std::memcpy(&word, record_.memory.mapped, sizeof word);
    return word;
  }
  bool made_ = false;

 private:
  vulkan::detail::DeviceState& state_;
  vulkan::detail::DeviceBuffer record_;
  std::uint64_t size_;
  std::string label_ = "fragment count";
  vulkan::detail::AccessRecord access_;
};

class EncodeScopeTest : public PassTest {};

TEST_F(EncodeScopeTest, AScissorKeepsDrawsInsideIt) {
  auto picture = target(64, 64, PixelFormat::RGBA8Unorm);
  auto paint = pipeline("scopesUniformColourFragment");
  std::shared_ptr<PixelsBack> back;
  runFrame([&](FramePasses& passes) {
    drawPass(passes, *picture, {0, 0, 0, 1}, [&](PassScope& scope) {
      scope.setPipeline(paint);
      scope.setUniforms(kRed, sizeof kRed);
      // Scissor at (10, 20), 8 wide and 4 high: x from 10 to 17 and y from 20 to 23, so 8 × 4 = 32
      // pixels.
      scope.setScissor({10, 20, 8, 4});
      scope.drawFullscreenTriangle();
    });
    back = passes.readBack(*picture, {});
  });
  ASSERT_TRUE(back && back->ready);
  int painted = 0;
  for (std::uint32_t y = 0; y < 64; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      const bool inside = x >= 10 && x < 18 && y >= 20 && y < 24;
      painted += pixelAt(*back, x, y)[0] == 255 ? 1 : 0;
      EXPECT_EQ(pixelAt(*back, x, y)[0], inside ? 255 : 0) << x << ", " << y;
    }
  }
  EXPECT_EQ(painted, 32);
}

TEST_F(EncodeScopeTest, ATargetDrawnInOnePassIsSampledInTheNext) {
  auto drawn = target(16, 16, PixelFormat::RGBA8Unorm);
  auto shown = target(16, 16, PixelFormat::RGBA8Unorm);
  auto sample = pipeline("scopesPictureFragment");
  std::shared_ptr<PixelsBack> back;
  const std::vector<std::string> notes = runFrame([&](FramePasses& passes) {
    // Cleared to (0, 0.5, 1, 1). In RGBA8, 0.5 × 255 = 127.5 rounds to the 128 read back below.
    drawPass(passes, *drawn, {0.0, 0.5, 1.0, 1.0}, {}, "under");
    PassDescription description;
    description.label = "over";
    description.colorAttachments = {cleared(*shown, {0, 0, 0, 0})};
    // Declaring the read is what earns the barrier noted below. The later refusal table shows the
    // draw refused when it is left out.
    description.reads = {drawn.get()};
    {
      auto scope = passes.renderPass(description);
      scope->setPipeline(sample);
      scope->setTexture(drawn->readView(), 0);
      scope->drawFullscreenTriangle();
    }
    // One pixel at (5, 5). A full-screen sample of a flat-coloured picture gives the same value
    // anywhere.
    back = passes.readBack(*shown, {5, 5, 1, 1});
  });
  EXPECT_TRUE(refusals().empty()) << refusals().front();
  ASSERT_TRUE(back && back->ready);
  EXPECT_EQ(pixelAt(*back, 0, 0), (std::array<int, 4>{0, 128, 255, 255}));
  // The frame's note for the barrier that moves the drawn target from attachment use to read-only
  // sampling.
  const std::string sampled = "pass 'over': '" + targetPicture(*drawn)->label +
                              "' ATTACHMENT_OPTIMAL -> READ_ONLY_OPTIMAL, after colour output, before vertex shaders "
                              "and fragment shaders";
  EXPECT_NE(std::find(notes.begin(), notes.end(), sampled), notes.end());
}

TEST_F(EncodeScopeTest, WireframeLastsUntilTheNextPipelineIsSet) {
  // Skipped where the graphics lack non-solid fill modes.
  if (!state().facts.fillModeNonSolid) GTEST_SKIP() << "these graphics draw no wireframe";
  auto picture = target(64, 64, PixelFormat::RGBA8Unorm);
  auto paint = pipeline("scopesUniformColourFragment", PixelFormat::RGBA8Unorm, "scopesCornerVertex");
  // Draws one triangle in line mode. When pipelineAgain is set, the pipeline is set again before
  // the draw, and that set is what ends line mode.
  const auto drawn = [&](bool pipelineAgain) {
    std::shared_ptr<PixelsBack> back;
    runFrame([&](FramePasses& passes) {
      drawPass(passes, *picture, {0, 0, 0, 1}, [&](PassScope& scope) {
        scope.setPipeline(paint);
        scope.setUniforms(kRed, sizeof kRed);
        scope.setFillMode(EncodeScope::FillMode::Lines);
        if (pipelineAgain) scope.setPipeline(paint);
        scope.drawTriangles(3, 0);
      });
      back = passes.readBack(*picture, {});
    });
    EXPECT_TRUE(back && back->ready);
    return back;
  };
  const auto paintedPixels = [](const PixelsBack& back) {
    int painted = 0;
    for (std::uint32_t y = 0; y < 64; ++y) {
      for (std::uint32_t x = 0; x < 64; ++x) painted += pixelAt(back, x, y)[0] == 255 ? 1 : 0;
    }
    return painted;
  };
  // The triangle's edges alone, then the whole top-left half (2,080 pixels with its diagonal).
  const auto edges = drawn(false);
  // A pixel inside the triangle stays dark when only its edges are drawn.
  EXPECT_EQ(pixelAt(*edges, 10, 10)[0], 0);
  EXPECT_GT(paintedPixels(*edges), 0);
  EXPECT_LT(paintedPixels(*edges), 256);
  const auto filled = drawn(true);
  EXPECT_EQ(pixelAt(*filled, 10, 10)[0], 255);
  EXPECT_GT(paintedPixels(*filled), 2000);
  EXPECT_TRUE(refusals().empty()) << refusals().front();
}

// Every draw whose bindings changed takes a set of its own; when the frame's pool is full, the next pool is taken
// and the draws go on.
TEST_F(EncodeScopeTest, DrawsGoOnPastAFullDescriptorPool) {
  auto picture = target(8, 8, PixelFormat::RGBA8Unorm);
  auto paint = pipeline("scopesUniformColourFragment");
  constexpr int kDraws = 2500;
  std::shared_ptr<PixelsBack> back;
  runFrame([&](FramePasses& passes) {
    // 2500 draws, each with new uniforms, so each takes its own set, more than one pool holds.
    drawPass(passes, *picture, {0, 0, 0, 1}, [&](PassScope& scope) {
      scope.setPipeline(paint);
      for (int i = 0; i < kDraws; ++i) {
        // Red rises as i/2499. It rounds to 255 only from i = 2495 onward (2495/2499 × 255 ≈
        // 254.6), so a 255 read back shows that the last draws were made.
        const float colour[4] = {static_cast<float>(i) / (kDraws - 1), 0.0f, 0.0f, 1.0f};
        scope.setUniforms(colour, sizeof colour);
        scope.drawFullscreenTriangle();
      }
    });
    back = passes.readBack(*picture, {0, 0, 1, 1});
  });
  EXPECT_TRUE(refusals().empty()) << refusals().front();
  ASSERT_TRUE(back && back->ready);
  EXPECT_EQ(pixelAt(*back, 0, 0)[0], 255);
}

// A pass that declares the buffer its draws write orders those writes; later passes read it after them; a pass
// that binds it where its shader writes, undeclared, is refused the draw.
TEST_F(EncodeScopeTest, BuffersADrawWritesAreDeclaredAndOrdered) {
  // Skipped where fragments cannot write buffers.
  if (!state().facts.fragmentStores.enabled) GTEST_SKIP() << "these graphics do not write buffers from fragments";
  auto picture = target(32, 32, PixelFormat::RGBA8Unorm);
  auto count = pipeline("scopesCountFragment");
  auto counted = std::make_shared<WrittenBuffer>(state(), 16);
  ASSERT_TRUE(counted->made_);
  // Each pass draws a full-screen triangle into 32 × 32 pixels, and every fragment adds to the
  // buffer's first word. Only declared passes name the buffer as written.
  const auto countingPass = [&](FramePasses& passes, const char* label, bool declared) {
    PassDescription description;
    description.label = label;
    description.colorAttachments = {cleared(*picture, {0, 0, 0, 1})};
    if (declared) description.buffersWritten = {counted.get()};
    auto scope = passes.renderPass(description);
    scope->setPipeline(count);
    scope->setFragmentBuffer(counted, 1);
    scope->drawFullscreenTriangle();
  };
  const std::vector<std::string> notes = runFrame([&](FramePasses& passes) {
    countingPass(passes, "first", true);
    countingPass(passes, "second", true);
    // This pass does not bind the buffer, yet it still gets a barrier after the counting writes.
    drawPass(passes, *picture, {0, 0, 0, 1}, {}, "after");
    countingPass(passes, "undeclared", false);
  });
  // Two declared passes × 32 × 32 fragments = 2048. The undeclared pass's draw is refused and adds
  // nothing.
  EXPECT_EQ(counted->firstWord(), 2u * 32 * 32);
  std::vector<std::string> bufferNotes;
  // Keeps only the notes about buffer barriers, leaving out the picture layout notes.
  std::copy_if(notes.begin(), notes.end(), std::back_inserter(bufferNotes),
               [](const std::string& note) { return note.find(": buffer '") != std::string::npos; });
  EXPECT_EQ(bufferNotes,
            (std::vector<std::string>{
                "pass 'second': buffer 'fragment count', after vertex shaders and fragment shaders, before vertex "
                "shaders and fragment shaders",
                "pass 'after': buffer 'fragment count', after vertex shaders and fragment shaders, before vertex "
                "shaders and fragment shaders and index input and indirect arguments"}));
  EXPECT_EQ(refusals(),
            std::vector<std::string>{
                "In the pass 'undeclared': 'scopesFullscreenVertex/scopesCountFragment' writes fragment buffer 1 "
                "('scopesCount'), and the buffer bound there is not one the pass declares it writes, so nothing "
                "orders its writes and the draw is not made.  Name it in the pass's PassDescription::buffersWritten "
                "(a buffer made by ComputeDevice::createStorageBuffer)."});
}

// Each row is made twice in each of two passes of one frame: a refusal is said once a pass.
TEST_F(EncodeScopeTest, RefusalsAreSaidOncePerPassAndOnlyTheRefusedCallIsSkipped) {
  auto picture = target(100, 100, PixelFormat::RGBA8Unorm);
  auto other = target(100, 100, PixelFormat::RGBA8Unorm);
  auto paint = pipeline("scopesUniformColourFragment");
  auto wide = pipeline("scopesUniformColourFragment", PixelFormat::RGBA16Float);
  auto inPlace = pipeline("scopesAddInPlaceFragment");
  auto sample = pipeline("scopesPictureFragment");
  // 5000 bytes of 1s. The buffers below take 60, 64 and 100 bytes from its start.
  const std::vector<std::uint8_t> bytes(5000, 1);
  auto sixty = device().createBuffer(bytes.data(), 60);
  auto sixtyFour = device().createBuffer(bytes.data(), 64);
  auto hundred = device().createBuffer(bytes.data(), 100);
  // The least buffer binding step, at least 16 bytes, as the refusal for a misplaced binding names
  // it.
  const std::uint64_t step =
      std::max<std::uint64_t>(16, state().properties.limits.minStorageBufferOffsetAlignment);
  const std::string fault = ".  This is a fault in the program.";

  struct Case {
    const char* name;
    std::function<void(PassScope&)> calls;
    std::string refusal;  // empty: nothing said
  };
  // Every row that says something is a limit checked at the call. Bounds sit one past the largest
  // accepted value: texture index 64 is refused while 63 is not, and a 4097-byte block is refused
  // while 4096 is not.
  const std::vector<Case> cases{
      {"texture index 63", [&](PassScope& s) { s.setTexture(other->readView(), 63); }, ""},
      {"texture index 64", [&](PassScope& s) { s.setTexture(other->readView(), 64); },
       "a texture was bound at index 64; this backend has 64 a stage (VulkanBindings)" + fault},
      {"buffer index 32", [&](PassScope& s) { s.setVertexBuffer(sixty, 32); },
       "a buffer was bound at index 32; this backend has 32 a stage (VulkanBindings)" + fault},
      {"no buffer", [&](PassScope& s) { s.setFragmentBuffer(nullptr, 1); },
       "a buffer this Vulkan device did not make (or none) was bound, and is not" + fault},
      {"5000 bytes", [&](PassScope& s) { s.setFragmentBytes(bytes.data(), 5000, 3); },
       "5000 bytes were set at fragment buffer 3; bytes are at most 4096, at an index below 32 (VulkanBindings)" +
           fault},
      {"bytes at index 40", [&](PassScope& s) { s.setVertexBytes(bytes.data(), 16, 40); },
       "16 bytes were set at vertex buffer 40; bytes are at most 4096, at an index below 32 (VulkanBindings)" +
           fault},
      {"uniforms of 4096 bytes, and of none", [&](PassScope& s) {
         // 4096 bytes is the largest block. A null pointer or zero bytes says nothing.
         s.setUniforms(bytes.data(), 4096);
         s.setUniforms(nullptr, 16);
         s.setUniforms(bytes.data(), 0);
       },
       ""},
      {"uniforms of 4097 bytes", [&](PassScope& s) { s.setUniforms(bytes.data(), 4097); },
       "a uniform block of 4097 bytes was set; a block is at most 4096 bytes, and anything larger is a buffer the "
       "device makes once" + fault},
      {"draws with no pipeline", [&](PassScope& s) { s.drawTriangles(3, 0); },
       "a draw was asked for with no pipeline set, so it is not made" + fault},
      {"draws below their least counts", [&](PassScope& s) {
         // Counts below a primitive's least (one line vertex, two triangle vertices, zero
         // instances, one index) are skipped without a refusal.
         s.drawLines(1);
         s.drawTriangles(2, 0);
         s.drawTrianglesInstanced(3, 0, 0, 0);
         // One index cannot make a line, so this is skipped silently like the counts above it.
         s.drawIndexedLines(sixty, 1);
       },
       ""},
      {"a viewport with no area", [&](PassScope& s) { s.setViewport(0, 0, 0, 10); },
       "a viewport with no area (or not a number) was set, and is not" + fault},
      {"a scissor past the right edge", [&](PassScope& s) { s.setScissor({90, 0, 20, 10}); },
       "a scissor of 20 by 10 at (90, 0) is not wholly inside the targets (100 by 100), and is not set" + fault},
      {"a scissor with one side 0", [&](PassScope& s) { s.setScissor({0, 0, 0, 5}); },
       "a scissor of 0 by 5 at (0, 0) is not wholly inside the targets (100 by 100), and is not set" + fault},
      {"indices past the end", [&](PassScope& s) { s.drawIndexedTrianglesInstancedFrom(sixty, 6, 10, 0, 1, 0); },
       "a draw asked for 6 indices from the 10-th, which needs 64 bytes, from a buffer holding only 60; it was "
       "refused rather than read past the end" + fault},
      {"indirect records at an odd place", [&](PassScope& s) { s.drawTrianglesIndirect(sixtyFour, 30, 1); },
       "1 indirect draws were asked for from byte 30 of a buffer of 64 bytes, which needs 46 and a place a "
       "multiple of 4; they were refused rather than read past the end" + fault},
      {"no depth state", [&](PassScope& s) { s.setDepthState(nullptr); },
       "a depth state this Vulkan device did not make (or none) was set, and is not" + fault},
      {"no tessellation factors", [&](PassScope& s) { s.setTessellationFactorBuffer(nullptr); },
       "tessellation factors in a buffer this Vulkan device did not make (or none) were bound, and are not" +
           fault},
      {"no ray structure", [&](PassScope& s) { s.setFragmentRayStructure(nullptr, 0); },
       "a ray structure this Vulkan device did not make (or none) was bound, and is not" + fault},
      {"a buffer bound off its step", [&](PassScope& s) { s.setFragmentBufferAt(sixtyFour, 8, 2); },
       "a buffer was bound 8 bytes in, which is past its end or not a multiple of " + std::to_string(step) +
           ", the least step " + state().facts.deviceName +
           " binds a buffer at; it is not bound.  Bind it from its start, or keep its parts at multiples of 256 "
           "bytes."},
      {"a buffer bound at its very end", [&](PassScope& s) { s.setVertexBufferAt(sixtyFour, 64, 2); },
       "a buffer was bound 64 bytes in, which is past its end or not a multiple of " + std::to_string(step) +
           ", the least step " + state().facts.deviceName +
           " binds a buffer at; it is not bound.  Bind it from its start, or keep its parts at multiples of 256 "
           "bytes."},
      {"patches beyond their factors", [&](PassScope& s) {
         s.setTessellationFactorBuffer(hundred);
         s.drawQuadPatches(10, 0);
       },
       "a draw of 10 patches from patch 0 was asked, and the tessellation factors bound hold 8; it was refused "
       "rather than read past their end" + fault},
      {"patches whose chunk starts inside their factors and runs past them", [&](PassScope& s) {
         // The factor buffer holds patches 0 to 7, so 2 patches from patch 7 need a patch 8 that
         // is not there.
         s.setTessellationFactorBuffer(hundred);
         s.drawQuadPatches(2, 7);
       },
       "a draw of 2 patches from patch 7 was asked, and the tessellation factors bound hold 8; it was refused "
       "rather than read past their end" + fault},
      {"patches of a pipeline that is not tessellated", [&](PassScope& s) {
         // The factors would cover 8 patches from 0, but this pipeline is not tessellated, so the
         // draw is still refused.
         s.setPipeline(paint);
         s.setTessellationFactorBuffer(hundred);
         s.drawQuadPatches(8, 0);
       },
       "patches were asked of 'scopesFullscreenVertex/scopesUniformColourFragment', which is not a tessellated "
       "pipeline (RenderDevice::createTessellationPipeline), so the draw is not made" + fault},
      {"a depth state in a pass without depth", [&](PassScope& s) {
         // Setting a depth state in a pass without depth is accepted silently.
         s.setDepthState(device().createDepthState(true, true));
       },
       ""},
      {"a pipeline made for other targets", [&](PassScope& s) {
         // `wide` was made for RGBA16Float, while this pass draws to RGBA8Unorm.
         s.setPipeline(wide);
         s.drawFullscreenTriangle();
       },
       "the pipeline 'scopesFullscreenVertex/scopesUniformColourFragment' was made for other targets than this "
       "pass's (RGBA8Unorm, 1 samples a pixel), so its draws are not made" + fault},
      {"a pipeline reading its target in place, unmarked", [&](PassScope& s) {
         // This pipeline reads its colour target in place, but the pass did not mark that target
         // readInPlace.
         s.setPipeline(inPlace);
         s.drawFullscreenTriangle();
       },
       "'scopesFullscreenVertex/scopesAddInPlaceFragment' reads its colour target 0 in place, which the pass did "
       "not mark so (ColorAttachment::readInPlace), so nothing orders it after the draws before it, and the draw "
       "is not made.  Mark that target readInPlace."},
      {"a picture sampled and not declared", [&](PassScope& s) {
         s.setPipeline(sample);
         // `other` is sampled here but not named in the pass's reads.
         s.setTexture(other->readView(), 0);
         s.drawFullscreenTriangle();
       },
       "'scopesFullscreenVertex/scopesPictureFragment' samples '" + targetPicture(*other)->label +
           "', which the pass did not declare among what it reads, so no barrier orders it after what drew it, and "
           "the draw is not made.  Name it in the pass's reads."},
      {"nothing bound where the pipeline reads", [&](PassScope& s) {
         // The pipeline samples texture 0, and nothing is bound there.
         s.setPipeline(sample);
         s.drawFullscreenTriangle();
       },
       "'scopesFullscreenVertex/scopesPictureFragment' reads fragment texture 0 ('scopesPicture'), and nothing "
       "was bound there, so the draw is not made" + fault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears earlier rows' refusals so that only this row's are compared.
    forget();
    runFrame([&](FramePasses& passes) {
      for (int pass = 0; pass < 2; ++pass) {
        drawPass(passes, *picture, {0, 0, 0, 1}, [&](PassScope& scope) {
          c.calls(scope);
          c.calls(scope);
        }, "checks");
      }
    });
    std::vector<std::string> expected;
    // Each pass makes the calls twice but says each refusal once, so two passes give two copies.
    if (!c.refusal.empty()) expected.assign(2, "In the pass 'checks': " + c.refusal);
    EXPECT_EQ(refusals(), expected);
  }
}

// The device counts every draw the checks refuse, though a pass says each reason once, and nothing else: a run
// tells from the count alone whether any draw of its frames was not made. Every way a draw is refused counts:
// the checks before any draw, an indexed draw's indices, an indirect draw's records and quad patches' factors.
// Each row's draws are made three times in one pass, after a pass that draws the picture some of them sample.
TEST_F(EncodeScopeTest, EveryRefusedDrawIsCountedAndNothingElse) {
  // The counter is read before and after each row, so only that row's refused draws show in the
  // difference.
  auto picture = target(16, 16, PixelFormat::RGBA8Unorm);
  auto other = target(16, 16, PixelFormat::RGBA8Unorm);
  auto paint = pipeline("scopesUniformColourFragment");
  auto sample = pipeline("scopesPictureFragment");
  const std::vector<std::uint8_t> bytes(100, 0);
  auto sixty = device().createBuffer(bytes.data(), 60);
  auto hundred = device().createBuffer(bytes.data(), 100);

  struct Case {
    const char* name;
    bool declaresOther;  // the checked pass names `other` among what it reads
    std::function<void(PassScope&)> draw;
    std::uint64_t refusedEach;
  };
  const auto sampleOther = [&](PassScope& s) {
    s.setPipeline(sample);
    s.setTexture(other->readView(), 0);
    s.drawFullscreenTriangle();
  };
  const std::vector<Case> cases{
      {"a picture sampled and declared", true, sampleOther, 0},
      {"a picture sampled and not declared", false, sampleOther, 1},
      {"a draw with no pipeline", false, [&](PassScope& s) { s.drawTriangles(3, 0); }, 1},
      {"indices past the end of their buffer", false, [&](PassScope& s) {
         s.setPipeline(paint);
         s.setUniforms(kRed, sizeof kRed);
         // 60 bytes hold 15 indices of 4 bytes each, but 30 are asked for.
         s.drawIndexedTriangles(sixty, 30);
       },
       1},
      {"indices from no buffer", false, [&](PassScope& s) {
         s.setPipeline(paint);
         s.drawIndexedTriangles(nullptr, 3);
       },
       1},
      {"indirect records past the end of their buffer", false, [&](PassScope& s) {
         s.setPipeline(paint);
         s.setUniforms(kRed, sizeof kRed);
         // A 16-byte record at byte 48 needs 64 bytes, and the buffer has 60.
         s.drawTrianglesIndirect(sixty, 48, 1);
       },
       1},
      {"indirect records at an odd place", false, [&](PassScope& s) {
         s.setPipeline(paint);
         s.setUniforms(kRed, sizeof kRed);
         // 2 + 16 = 18 bytes fit in 100, so only the place, not a multiple of 4, is refused.
         s.drawTrianglesIndirect(hundred, 2, 1);
       },
       1},
      {"indirect records from no buffer", false, [&](PassScope& s) {
         s.setPipeline(paint);
         s.drawTrianglesIndirect(nullptr, 0, 1);
       },
       1},
      {"patches beyond their factors", false, [&](PassScope& s) {
         s.setTessellationFactorBuffer(hundred);
         s.drawQuadPatches(10, 0);
       },
       1},
      {"a draw below its least count", false, [&](PassScope& s) {
         s.setPipeline(paint);
         // Two vertices make no triangle. The draw is skipped without counting as refused.
         s.drawTriangles(2, 0);
       },
       0},
      {"a refused viewport before a draw that is made", false, [&](PassScope& s) {
         s.setPipeline(paint);
         s.setUniforms(kRed, sizeof kRed);
         // The viewport is refused, but the draw after it is still made, so nothing is counted.
         s.setViewport(0, 0, 0, 10);
         s.drawFullscreenTriangle();
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t before = vulkan::drawsRefused(device());
    runFrame([&](FramePasses& passes) {
      // Draws `other` first, so the rows that sample it read a picture some pass has drawn.
      drawPass(passes, *other, {0, 1, 0, 1}, {}, "under");
      PassDescription description;
      description.label = "checked";
      description.colorAttachments.push_back(cleared(*picture, {0, 0, 0, 1}));
      if (c.declaresOther) description.reads.push_back(other.get());
      auto scope = passes.renderPass(description);
      ASSERT_TRUE(scope);
      for (int draw = 0; draw < 3; ++draw) c.draw(*scope);
    });
    EXPECT_EQ(vulkan::drawsRefused(device()) - before, 3 * c.refusedEach);
  }
}

// The graphics read an indirect draw's records while its frame is in flight, so the frame keeps the buffer
// until it completes, even when the pass let go of it as soon as it drew.
TEST_F(EncodeScopeTest, AnIndirectDrawsBufferLivesUntilItsFrameCompletes) {
  // Skipped without drawIndirectFirstInstance.
  if (!state().facts.drawIndirectFirstInstance) GTEST_SKIP() << "no drawIndirectFirstInstance";
  auto picture = target(16, 16, PixelFormat::RGBA8Unorm);
  auto paint = pipeline("scopesUniformColourFragment");
  // Two VkDrawIndirectCommand records of four words each. The draw reads the second, at byte 16: 3
  // vertices, 1 instance, first vertex 0, first instance 0.
  auto records = std::make_shared<IndirectRecords>(state(), std::vector<std::uint32_t>{0, 0, 0, 0, 3, 1, 0, 0});
  ASSERT_TRUE(records->made_);
  // The pass captures only this weak pointer, so the test's `records` and the frame are the only
  // owners left.
  std::weak_ptr<Buffer> watch = records;
  auto frame = device().newFrame();
  vulkan::RenderPassDescription description;
  description.label = "indirect";
  description.colorAttachments.push_back({picture.get(), 1, 0, {0, 0, 0, 1}, false, nullptr});
  frame->addPass(description, [watch, paint](EncodeScope& scope) {
    scope.setPipeline(paint);
    scope.setUniforms(kRed, sizeof kRed);
    // The lock lends the pass a strong reference only for the call. Whatever keeps the buffer
    // afterwards is the frame's.
    scope.drawTrianglesIndirect(watch.lock(), 16, 1);
  });
  auto back = frame->readBackTarget(*picture);
  ASSERT_TRUE(frame->submit());
  // Once the test drops its own reference, only the submitted frame can be keeping the buffer
  // alive.
  records.reset();
  EXPECT_FALSE(watch.expired());
  ASSERT_TRUE(frame->wait());
  // After the frame completes, its hold is released and the buffer is freed.
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(refusals().empty()) << refusals().front();
  ASSERT_TRUE(back->ready);
  // Red channel 255: the indirect draw covered the pixel read back.
  EXPECT_EQ(back->pixels[0], 255);
}

}  // namespace
}  // namespace lum::testing
