// The render pass runner on the software device: passes drawn and read back, the rules a pass must keep (as a
// table of refusals), clear values, and the barriers between draws that read a target in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "RenderPassRunnerFixture.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/RenderPassRunner.h"

namespace lum::testing {
namespace {

using vulkan::RenderPassDescription;
using vulkan::detail::targetPicture;

// Reads the label the device gave a target's picture, so expected refusal and barrier texts match
// whatever name the device chose rather than a hard-coded one.
std::string label(const std::shared_ptr<RenderTarget>& target) { return targetPicture(*target)->label; }

// A RenderTarget the Vulkan device never created: every description query answers the same 64 by
// 64 RGBA8 description. The refusal cases use it as a colour target and as a read of another
// device. Both views hold references to `made`, which is declared before them and so is built
// first.
struct ForeignTarget final : RenderTarget {
  struct ReadView final : TextureReadView {
    explicit ReadView(const TextureDescription& made) : made(made) {}
    const TextureDescription& made;
    const TextureDescription& description() const override { return made; }
  };
  struct TargetView final : TextureTargetView {
    explicit TargetView(const TextureDescription& made) : made(made) {}
    const TextureDescription& made;
    const TextureDescription& description() const override { return made; }
  };
  TextureDescription made = describePicture(64, 64, PixelFormat::RGBA8Unorm);
  ReadView read{made};
  TargetView drawn{made};
  const TextureDescription& description() const override { return made; }
  const TextureReadView& readView() const override { return read; }
  const TextureTargetView& targetView() const override { return drawn; }
};

// Builds a runner-level attachment whose load is a raw byte. The tiles cases pair 0 with loading
// (refused) and 1 with clearing (accepted), and 1 is the default.
RenderPassDescription::ColorAttachment colour(RenderTarget* target, std::uint8_t load = 1) {
  RenderPassDescription::ColorAttachment attachment;
  attachment.target = target;
  attachment.load = load;
  return attachment;
}

// Gives the runner tests their own fixture name while drawing on the shared pass helpers
// unchanged.
class RenderPassRunnerTest : public PassTest {};

// The clear's blue of 0.25 becomes 0.25 × 255 = 63.75, stored as 64. The read-back holds only the
// asked 4 by 4 region, so pixelAt indexes from its corner, (0, 0) to (3, 3).
TEST_F(RenderPassRunnerTest, ClearsATargetAndReadsItBack) {
  auto picture = target(64, 64, PixelFormat::RGBA8Unorm);
  std::shared_ptr<PixelsBack> back;
  runFrame([&](FramePasses& passes) {
    drawPass(passes, *picture, {1.0, 0.0, 0.25, 1.0}, {});
    // The read-back is asked for after drawPass has returned and its scope is gone. Its pixels are
    // only checked after runFrame has submitted and waited, which is when `ready` can hold.
    back = passes.readBack(*picture, {8, 8, 4, 4});
  });
  ASSERT_TRUE(back && back->ready);
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) EXPECT_EQ(pixelAt(*back, x, y), (std::array<int, 4>{255, 0, 64, 255}));
  }
}

// Both pipelines share one fragment shader that paints the uniforms' colour. They differ only in
// vertex shader: a full-screen triangle, then three vertices from the corner shader.
TEST_F(RenderPassRunnerTest, DrawsAFullScreenTriangleAndAHalfInTheColourOfItsUniforms) {
  auto picture = target(64, 64, PixelFormat::RGBA8Unorm);
  auto whole = pipeline("scopesUniformColourFragment");
  auto half = pipeline("scopesUniformColourFragment", PixelFormat::RGBA8Unorm, "scopesCornerVertex");
  const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  std::shared_ptr<PixelsBack> back;
  runFrame([&](FramePasses& passes) {
    drawPass(passes, *picture, {0, 0, 0, 0}, [&](PassScope& scope) {
      scope.setPipeline(whole);
      scope.setUniforms(green, sizeof green);
      scope.drawFullscreenTriangle();
      scope.setPipeline(half);
      scope.setUniforms(blue, sizeof blue);
      // Three vertices starting at vertex 0: one triangle, drawn over the green after the pipeline
      // and uniforms change.
      scope.drawTriangles(3, 0);
    });
    back = passes.readBack(*picture, {});
  });
  ASSERT_TRUE(back && back->ready);
  // The streamed message is only evaluated when the expectation fails, so front() is reached only
  // when there is at least one refusal.
  EXPECT_TRUE(refusals().empty()) << refusals().front();
  // Clip-space +Y is the top of the target: the half triangle covers the top-left corner.
  const std::array<int, 4> blueSeen{0, 0, 255, 255}, greenSeen{0, 255, 0, 255};
  // Every point expected blue has x + y below 64 (2+2, 40+2, 2+40), and every point expected green
  // lies above it (50+20, 61+61).
  EXPECT_EQ(pixelAt(*back, 2, 2), blueSeen);
  EXPECT_EQ(pixelAt(*back, 40, 2), blueSeen);
  EXPECT_EQ(pixelAt(*back, 2, 40), blueSeen);
  EXPECT_EQ(pixelAt(*back, 50, 20), greenSeen);
  EXPECT_EQ(pixelAt(*back, 61, 61), greenSeen);
}

// Clearing an R32Uint target with a double: the table expects negatives to become 0, fractions to
// drop (2.7 gives 2), and values past 4294967295 (5e9, 1e12) to stop there.
TEST_F(RenderPassRunnerTest, UnsignedTargetsClearToWholeNumbersInRange) {
  struct Case {
    double asked;
    std::uint32_t cleared;
  };
  const std::vector<Case> cases{{-1.0, 0}, {2.7, 2}, {5e9, 4294967295u}, {1e12, 4294967295u}, {7.0, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    // A fresh 4 by 4 target and frame per case, so no earlier clear can survive into the pixel
    // read.
    auto picture = target(4, 4, PixelFormat::R32Uint);
    std::shared_ptr<PixelsBack> back;
    runFrame([&](FramePasses& passes) {
      drawPass(passes, *picture, {c.asked, 0, 0, 0}, {});
      back = passes.readBack(*picture, {1, 1, 1, 1});
    });
    ASSERT_TRUE(back && back->ready);
    std::uint32_t value = 0;
    // The read-back is a byte vector; memcpy takes its first four bytes as the one pixel without
    // an unaligned or aliasing read.
    std::memcpy(&value, back->pixels.data(), sizeof value);
    EXPECT_EQ(value, c.cleared);
  }
}

// Calls preparePass directly, with no frame recorded. A case with an empty reason must be accepted
// and leave the reason empty; any other case must be refused with exactly that text.
TEST_F(RenderPassRunnerTest, APassThatBreaksARuleIsNotDrawnAndSaysWhy) {
  auto a = target(64, 64, PixelFormat::RGBA8Unorm);
  auto b = target(64, 64, PixelFormat::RGBA8Unorm);
  auto small = target(32, 32, PixelFormat::RGBA8Unorm);
  // Four samples a pixel, against the one sample of `a`, for the sample-count and resolve cases.
  auto many = target(64, 64, PixelFormat::RGBA8Unorm, [](TextureDescription& d) { d.samples = 4; });
  auto depth = target(64, 64, PixelFormat::Depth32Float);
  auto stencil = target(64, 64, PixelFormat::Stencil8);
  auto both = target(64, 64, PixelFormat::Depth32FloatStencil8);
  // A target that lives only in the tiles: it may be cleared but not loaded or read.
  auto tiles = target(64, 64, PixelFormat::RGBA8Unorm, [](TextureDescription& d) { d.tileOnly = 1; });
  const float bytes[4] = {};
  // Made by createBuffer, not createStorageBuffer, so the frame graph does not track it, and
  // declaring it as written is refused.
  auto vertexBuffer = device().createBuffer(bytes, sizeof bytes);
  // Lives on the stack for the whole test, because the cases hold only a raw pointer to it.
  ForeignTarget foreign;

  struct Case {
    const char* name;
    std::function<void(RenderPassDescription&)> describe;
    std::string reason;  // empty: drawn
  };
  // Refusals first, then the accepted shapes. The labels are spliced in with label() so the texts
  // follow the device's naming.
  const std::vector<Case> cases{
      {"a colour attachment without a target", [&](auto& d) { d.colorAttachments = {colour(nullptr)}; },
       "a colour attachment has no target"},
      {"a target of another device", [&](auto& d) { d.colorAttachments = {colour(&foreign)}; },
       "its colour target was not made by this Vulkan device"},
      {"targets of two sizes", [&](auto& d) { d.colorAttachments = {colour(a.get()), colour(small.get())}; },
       "its colour target is " + label(small) + ", and every target of one pass must be the same size"},
      {"targets of two sample counts", [&](auto& d) { d.colorAttachments = {colour(a.get()), colour(many.get())}; },
       "its colour target is " + label(many) + ", and every target of one pass must hold as many samples a pixel"},
      {"one target named twice", [&](auto& d) { d.colorAttachments = {colour(a.get()), colour(a.get())}; },
       "'" + label(a) + "' is named twice among its targets"},
      {"a depth picture as a colour target", [&](auto& d) { d.colorAttachments = {colour(depth.get())}; },
       "'" + label(depth) + "' is not a colour target"},
      {"a resolve into a target of one sample from one of one sample",
       [&](auto& d) {
         // A resolve from `a`, which has one sample, into `b`. The source must hold several
         // samples, so this is refused.
         d.colorAttachments = {colour(a.get())};
         d.colorAttachments[0].resolveTarget = b.get();
       },
       "it resolves '" + label(a) + "' into '" + label(b) +
           "'; a target of several samples resolves into one of one sample, of its format and size"},
      {"a resolve target that is also a colour target",
       [&](auto& d) {
         // The four-sample target resolves into itself. The resolve rule turns this down before
         // any check of a target named twice.
         auto resolved = colour(many.get());
         d.colorAttachments = {resolved};
         d.colorAttachments[0].resolveTarget = many.get();
       },
       "it resolves '" + label(many) + "' into '" + label(many) +
           "'; a target of several samples resolves into one of one sample, of its format and size"},
      {"Depth32Float named as depth and stencil",
       [&](auto& d) { d.depth.target = d.stencil.target = depth.get(); },
       "its stencil target '" + label(depth) + "' is not Stencil8 or Depth32FloatStencil8"},
      {"Stencil8 named as depth and stencil",
       [&](auto& d) { d.depth.target = d.stencil.target = stencil.get(); },
       "its depth target '" + label(stencil) + "' is not Depth32Float, Depth16Unorm or Depth32FloatStencil8"},
      {"depth and stencil in one picture named as depth alone", [&](auto& d) { d.depth.target = both.get(); },
       "it names depth and stencil in one picture as its depth or its stencil alone; a pass names that target as "
       "both"},
      {"separate depth and stencil targets",
       [&](auto& d) {
         // Two separate pictures for depth and stencil, which the reason says Vulkan cannot draw
         // into at once.
         d.depth.target = depth.get();
         d.stencil.target = stencil.get();
       },
       "it has a depth target and a separate stencil target, which Vulkan cannot draw into at once (it wants both "
       "in one picture: Depth32FloatStencil8, named as both)"},
      {"no target at all", [&](auto&) {}, "it has no target to draw into"},
      {"a target in the tiles alone, loaded", [&](auto& d) { d.colorAttachments = {colour(tiles.get(), 0)}; },
       "'" + label(tiles) + "' lives only in the graphics' tiles and so cannot be loaded"},
      {"a read of another device's target",
       [&](auto& d) {
         // The colour attachment is valid, so the only broken rule is the read of a target from
         // another device.
         d.colorAttachments = {colour(a.get())};
         d.reads = {&foreign};
       },
       "a target it reads was not made by this Vulkan device"},
      {"a read of a target in the tiles alone",
       [&](auto& d) {
         // Tile-only targets were made to be drawn into only, so naming one as a read is refused
         // even when the colour target is fine.
         d.colorAttachments = {colour(a.get())};
         d.reads = {tiles.get()};
       },
       "it reads '" + label(tiles) + "', which was made to be drawn into only, never read"},
      {"a target both read and drawn into",
       [&](auto& d) {
         // Sampling and drawing into the same target is refused. Reading one's own target is only
         // done through readInPlace.
         d.colorAttachments = {colour(a.get())};
         d.reads = {a.get()};
       },
       "it both samples and draws into '" + label(a) +
           "'; a fragment that reads its own target reads it in place (ColorAttachment::readInPlace), never by "
           "sampling it"},
      {"a written buffer the frame does not track",
       [&](auto& d) {
         // A valid colour target with one declared written buffer that the frame does not track.
         d.colorAttachments = {colour(a.get())};
         d.buffersWritten = {vertexBuffer.get()};
       },
       "it declares a buffer its draws write that is not one the frame graph keeps track of; a buffer a draw "
       "writes is made by ComputeDevice::createStorageBuffer"},
      {"depth and stencil in one picture named as both", [&](auto& d) { d.depth.target = d.stencil.target = both.get(); },
       ""},
      {"a stencil target alone", [&](auto& d) { d.stencil.target = stencil.get(); }, ""},
      {"a depth target alone, as a shadow pass has", [&](auto& d) { d.depth.target = depth.get(); }, ""},
      {"a target in the tiles alone, cleared", [&](auto& d) { d.colorAttachments = {colour(tiles.get(), 1)}; }, ""},
      {"a target read twice", [&](auto& d) {
         // The same read named twice is accepted, unlike a colour target named twice.
         d.colorAttachments = {colour(a.get())};
         d.reads = {b.get(), b.get()};
       },
       ""},
  };
  // Each case starts from a fresh description labelled "rules", a fresh PreparedPass and an empty
  // reason, so no case sees another's leftovers.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderPassDescription description;
    description.label = "rules";
    c.describe(description);
    vulkan::detail::PreparedPass prepared;
    std::string reason;
    // preparePass's answer must agree with whether a reason is expected, and the reason must match
    // the expected text in full.
    EXPECT_EQ(vulkan::detail::preparePass(state(), description, prepared, reason), c.reason.empty());
    EXPECT_EQ(reason, c.reason);
  }
}

// At least five colour attachments are needed, so a fifth attachment can be marked in place within
// the limit.
TEST_F(RenderPassRunnerTest, PassesReadingTargetsInPlaceKeepToTheFirstFourAndTheDevicesLimit) {
  const std::uint32_t most = state().properties.limits.maxColorAttachments;
  ASSERT_GE(most, 5u);
  std::vector<std::shared_ptr<RenderTarget>> targets;
  // `most + 1` targets, so the over-limit description still has a real target for every index.
  for (std::uint32_t i = 0; i <= most; ++i) targets.push_back(target(8, 8, PixelFormat::RGBA8Unorm));
  // Builds `count` attachments and marks the one at index `inPlace` as read in place. `inPlace`
  // must be below `count`.
  const auto describe = [&](std::uint32_t count, std::uint32_t inPlace) {
    RenderPassDescription description;
    for (std::uint32_t i = 0; i < count; ++i) description.colorAttachments.push_back(colour(targets[i].get()));
    description.colorAttachments[inPlace].readInPlace = true;
    return description;
  };
  std::string reason;
  vulkan::detail::PreparedPass third;
  EXPECT_TRUE(vulkan::detail::preparePass(state(), describe(most, 3), third, reason)) << reason;
  // Index 3 is the fourth attachment, its bit is 1 << 3 = 8, and the pass uses every attachment
  // the device allows.
  EXPECT_EQ(third.inPlaceMask, 8u);
  vulkan::detail::PreparedPass fifth;
  // Index 4 is the fifth attachment. The reason counts from 0, so it names "colour target 4" and
  // asks for it among the first 4.
  EXPECT_FALSE(vulkan::detail::preparePass(state(), describe(5, 4), fifth, reason));
  EXPECT_EQ(reason, "it reads its colour target 4 ('" + label(targets[4]) +
                        "') in place, and only the first 4 can be (render/vulkan/VulkanBindings.h): put it among the "
                        "first");
  vulkan::detail::PreparedPass tooMany;
  // One attachment past the limit, with only index 0 read in place, so the count is the only rule
  // broken.
  EXPECT_FALSE(vulkan::detail::preparePass(state(), describe(most + 1, 0), tooMany, reason));
  EXPECT_EQ(reason, "it draws into more colour targets than these graphics allow");
}

// Run twice to show that a refused pass is reported in each frame, not once. The scope is still
// handed back and accepts a draw that does nothing.
TEST_F(RenderPassRunnerTest, ARefusedPassIsSaidEveryFrameUnderItsLabelAndTouchesNothing) {
  auto picture = target(16, 16, PixelFormat::RGBA8Unorm);
  for (int frame = 0; frame < 2; ++frame) {
    const std::vector<std::string> notes = runFrame([&](FramePasses& passes) {
      PassDescription description;
      // The second attachment is default-made and has no target. The first is cleared but must not
      // be touched.
      description.colorAttachments = {cleared(*picture, {1, 1, 1, 1}), ColorAttachment{}};
      auto scope = passes.renderPass(description);
      ASSERT_TRUE(scope);
      scope->drawFullscreenTriangle();
    });
    // No barrier notes: nothing was recorded for the refused pass.
    EXPECT_TRUE(notes.empty());
  }
  const std::string line =
      "The pass '(unnamed)' was not drawn: a colour attachment has no target.  This is a fault in the program.";
  // One identical line per frame, with an empty label shown as '(unnamed)'.
  EXPECT_EQ(refusals(), (std::vector<std::string>{line, line}));
  // The valid first target was never cleared or transitioned, so its picture stays in the
  // undefined layout.
  EXPECT_EQ(targetPicture(*picture)->layout, VK_IMAGE_LAYOUT_UNDEFINED);
}

// An empty label is noted as '(unnamed)'. A single cleared target gives exactly one note, its
// first transition.
TEST_F(RenderPassRunnerTest, ANamelessPassIsNotedAsUnnamed) {
  auto picture = target(16, 16, PixelFormat::RGBA8Unorm);
  const std::vector<std::string> notes = runFrame([&](FramePasses& passes) {
    drawPass(passes, *picture, {0, 0, 0, 1}, {}, "");
  });
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "pass '(unnamed)': '" + label(picture) +
                          "' UNDEFINED -> ATTACHMENT_OPTIMAL, after nothing, before colour output");
}

// The pipeline's last argument, 4, matches the target's four samples.
TEST_F(RenderPassRunnerTest, AManySampleTargetResolvesIntoOneOfOneSample) {
  auto many = target(16, 16, PixelFormat::RGBA8Unorm, [](TextureDescription& d) { d.samples = 4; });
  auto resolved = target(16, 16, PixelFormat::RGBA8Unorm);
  auto paint = device().createPipeline("scopesFullscreenVertex", "scopesUniformColourFragment",
                                       PixelFormat::RGBA8Unorm, false, false, false, false, 4);
  // The colour 0.5 is stored as 127.5, rounded to 128. The red clear is drawn over entirely by the
  // full-screen triangle.
  ASSERT_TRUE(paint);
  const float teal[4] = {0.0f, 0.5f, 0.5f, 1.0f};
  std::shared_ptr<PixelsBack> back;
  runFrame([&](FramePasses& passes) {
    PassDescription description;
    description.label = "resolve";
    description.colorAttachments = {cleared(*many, {1, 0, 0, 1})};
    description.colorAttachments[0].resolveTarget = resolved.get();
    // DontCare drops the many-sample pixels after the pass, while the resolved target keeps the
    // result.
    description.colorAttachments[0].store = StoreAction::DontCare;
    {
      auto scope = passes.renderPass(description);
      scope->setPipeline(paint);
      scope->setUniforms(teal, sizeof teal);
      scope->drawFullscreenTriangle();
    }
    back = passes.readBack(*resolved, {7, 7, 1, 1});
  });
  EXPECT_TRUE(refusals().empty()) << refusals().front();
  ASSERT_TRUE(back && back->ready);
  EXPECT_EQ(pixelAt(*back, 0, 0), (std::array<int, 4>{0, 128, 128, 255}));
}

// Depth and stencil pictures as a pass may name them, each drawn for real with its clears.
TEST_F(RenderPassRunnerTest, DepthAndStencilTargetsAreDrawnAsTheyAreNamed) {
  auto picture = target(16, 16, PixelFormat::RGBA8Unorm);
  auto depth = target(16, 16, PixelFormat::Depth32Float);
  auto stencil = target(16, 16, PixelFormat::Stencil8);
  auto both = target(16, 16, PixelFormat::Depth32FloatStencil8);
  // `uses` counts the notes that begin with this pass's label.
  struct Case {
    const char* name;
    RenderTarget* depth;
    RenderTarget* stencil;
    std::size_t uses;
  };
  const std::vector<Case> cases{
      {"a depth target", depth.get(), nullptr, 2},
      {"a stencil target alone", nullptr, stencil.get(), 2},
      {"depth and stencil in one picture, named as both", both.get(), both.get(), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> notes = runFrame([&](FramePasses& passes) {
      PassDescription description;
      description.label = "depth";
      description.colorAttachments = {cleared(*picture, {0, 0, 0, 1})};
      // A null target leaves that side out. The depth clear is 0.25 and the stencil clear is 7.
      description.depth = {c.depth, LoadAction::Clear, StoreAction::Store, 0.25};
      description.stencil = {c.stencil, LoadAction::Clear, StoreAction::Store, 7};
      auto scope = passes.renderPass(description);
      ASSERT_TRUE(scope);
    });
    EXPECT_TRUE(refusals().empty()) << refusals().front();
    std::size_t passUses = 0;
    // rfind with position 0 only matches at the start, so this tests whether a note begins with
    // "pass 'depth'".
    for (const std::string& note : notes) passUses += note.rfind("pass 'depth'", 0) == 0 ? 1 : 0;
    EXPECT_EQ(passUses, c.uses);
  }
}

// Draws of a pass whose target is read in place: which draws get a barrier before them, and what they draw.
TEST_F(RenderPassRunnerTest, DrawsThatReadTheirTargetInPlaceAreOrderedByRegion) {
  // Skipped where the device was made without reading targets in place.
  if (!state().facts.localRead) GTEST_SKIP() << "these graphics do not read targets in place";
  auto paint = pipeline("scopesUniformColourFragment");
  auto add = pipeline("scopesAddInPlaceFragment");
  struct Case {
    const char* name;
    std::string draws;  // P paints a quarter of red (64), A adds a quarter to what it reads in place
    bool marked;
    std::vector<std::uint32_t> barriersBefore;
    int red;
  };
  // Draws are numbered from 1. The table expects a barrier before each later draw that reads in
  // place or follows one that did. For PAPP, draws 2 (A) and 3 (P after A) get one; draw 4 (P
  // after P) does not. Red for PAA: 0 + 64 = 64, then 128, then 192.
  const std::vector<Case> cases{
      {"paint, add, paint, paint", "PAPP", true, {2, 3}, 64},
      {"paint, add, add", "PAA", true, {2, 3}, 192},
      {"add first", "AP", true, {2}, 64},
      {"nothing read in place", "PP", false, {}, 64},
  };
  // 0.25 × 255 = 63.75, stored as 64, the quarter the cases count in.
  const float quarter[4] = {0.25f, 0.0f, 0.0f, 1.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto picture = target(8, 8, PixelFormat::RGBA8Unorm);
    std::shared_ptr<PixelsBack> back;
    const std::vector<std::string> notes = runFrame([&](FramePasses& passes) {
      drawPass(
          passes, *picture, {0, 0, 0, 1},
          [&](PassScope& scope) {
            for (char draw : c.draws) {
              scope.setPipeline(draw == 'A' ? add : paint);
              scope.setUniforms(quarter, sizeof quarter);
              scope.drawFullscreenTriangle();
            }
          },
          "in place", c.marked);
      back = passes.readBack(*picture, {3, 3, 1, 1});
    });
    EXPECT_TRUE(refusals().empty()) << refusals().front();
    std::vector<std::string> expected;
    for (std::uint32_t draw : c.barriersBefore) {
      expected.push_back("pass 'in place', before draw " + std::to_string(draw) + ": '" + label(picture) +
                         "' RENDERING_LOCAL_READ -> RENDERING_LOCAL_READ, by region, after fragment shaders and "
                         "colour output, before fragment shaders and colour output");
    }
    std::vector<std::string> betweenDraws;
    // Keeps only notes between draws, dropping the transitions at the pass's start.
    std::copy_if(notes.begin(), notes.end(), std::back_inserter(betweenDraws),
                 [](const std::string& note) { return note.find(", before draw ") != std::string::npos; });
    EXPECT_EQ(betweenDraws, expected);
    ASSERT_TRUE(back && back->ready);
    EXPECT_EQ(pixelAt(*back, 0, 0)[0], c.red);
  }
}

}  // namespace
}  // namespace lum::testing

namespace lum::testing {
namespace {

// The option is set in the constructor, which gtest runs before the fixture's SetUp.
class WithoutLocalReadTest : public PassTest {
 protected:
  WithoutLocalReadTest() { options_.useLocalRead = false; }
};

TEST_F(WithoutLocalReadTest, APassReadingItsTargetInPlaceSaysTheDeviceWasMadeWithout) {
  auto picture = target(8, 8, PixelFormat::RGBA8Unorm);
  RenderPassDescription description;
  description.colorAttachments = {colour(picture.get())};
  description.colorAttachments[0].readInPlace = true;
  vulkan::detail::PreparedPass prepared;
  std::string reason;
  EXPECT_FALSE(vulkan::detail::preparePass(state(), description, prepared, reason));
  EXPECT_EQ(reason, "it reads '" + label(picture) + "' in place, which needs " +
                        vulkan::detail::localReadMessage(state()));
  // The mention of useLocalRead is expected only when the driver offers local read. Otherwise the
  // message says the driver does not offer it.
  if (state().facts.localReadOffered) {
    EXPECT_NE(reason.find("this device was made without (DeviceOptions::useLocalRead)"), std::string::npos);
  }
}

}  // namespace
}  // namespace lum::testing
