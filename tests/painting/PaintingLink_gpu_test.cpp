// A painting opening with what its rows and description carry beyond the traced room: a curtain of cloth blown
// every frame and held off the wall, seen by the painting's camera where its thing lies, the refusals of a cloth
// that cannot be made or drawn, and models bound into the trace whose hash the kept pictures' framing value
// follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cloth/Cloth.h"
#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "cloth/ClothGrid.h"
#include "painting/PaintingEffect.h"
#include "painting/PaintingKeys.h"
#include "painting/ThingPlace.h"
#include "render/ComputeFixture.h"
#include "render/PassScope.h"
#include "render/TextureDescription.h"
#include "render/vulkan/TracedScene.h"
#include "testing/FolderBundle.h"
#include "testing/ModelFixtures.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"
#include "win/AppBundle.h"
#include "win/DecodedImage.h"

namespace lum::testing {
namespace {

// The picture size every frame and readback here uses; SetUp sets LUM_PAINTING_TRACED_WIDTH to the
// same 64 before any painting opens.
constexpr std::uint32_t kWidth = 64, kHeight = 40;
constexpr float kWall = -0.03f;  // the wall's plane behind the curtain, z = kWall

// The build's resources, or a folder of our own holding the room's framing and shader keys beside models.
struct Vec4 {
  // One particle as read back from the cloth's position buffer, four floats per particle;
  // positions() copies the buffer straight into these.
  float x, y, z, w;
};

// Stub box and live hooks that a LiveThingRow must carry; they return one fixed box and change
// nothing, and no test here checks what they give.
ScreenBox anyBox(const Framing&, float, float) { return {1, 0, 0, 1, 1}; }
void noLive(float*, std::uint32_t, std::span<const float>, float, const Framing&) {}

// A 9 by 9 sheet 0.4 m on a side hanging from its pinned top row.
void hangingSheet(ClothMesh& mesh, const Framing&) {
  // Spacing is 0.4 / 8 = 0.05 m, so top-row particle c starts at x = -0.2 + 0.05c, y = 0.2, z = 0
  // (c = 4 gives x = 0), which is where the first test finds the pinned row after twenty steps.
  clothGrid(mesh, 9, 9, 0.4f, 0.4f, {-0.2f, 0.2f, 0.0f}, {1, 0, 0}, {0, -1, 0});
  // The first nine particles are the top row; the first test reads back exactly these indices as
  // the ones that stayed put.
  for (std::uint32_t c = 0; c < 9; ++c) mesh.pinned.push_back(c);
}
// A single column of five particles; the cannot-be-made cases expect the painting to refuse it
// with "cloth: no mesh".
void aThread(ClothMesh& mesh, const Framing&) { clothGrid(mesh, 1, 5, 0.4f, 0.4f, {}, {1, 0, 0}, {0, -1, 0}); }
// The first test checks the live cloth's damping against kCurtainCloth to show these settings
// reached it.
void curtainStuff(ClothSettings& settings) { settings = kCurtainCloth; }
// Blown hard toward the wall, which holds it; the state counts the frames it was blown.
void towardTheWall(float* state, std::span<const float>, float, const Framing&, ClothBlowing& blowing,
                   std::vector<ClothCollider>& colliders) {
  // Counts calls, not steps: the first test expects 22 after 2 timeless frames and 20 timed ones,
  // so this runs even when dt is 0.
  state[0] += 1.0f;
  // Wind along -z pushes the sheet toward the wall plane at z = kWall = -0.03.
  blowing.wind = {0.0f, 0.0f, -6.0f};
  // assign rather than push_back, so the collider list stays at one plane however many frames call
  // this.
  colliders.assign(1, clothPlane({0.0f, 0.0f, 1.0f}, kWall));
}

class PaintingLinkTest : public ComputeDeviceTest {
 protected:
  void SetUp() override {
    // The structure maker is attached before any painting is created, because the traced scene
    // needs it when it opens.
    ComputeDeviceTest::SetUp();
    structures_ = vulkan::makeStructureMaker(device());
    device().attachStructures(structures_.get());
    environment_.set("LUM_PAINTING_TRACED_WIDTH", "64");
  }
  void TearDown() override {
    // Detached before the maker is destroyed so the device never holds the raw pointer from
    // structures_.get() after reset.
    device().attachStructures(nullptr);
    structures_.reset();
    ComputeDeviceTest::TearDown();
  }

  // Opens delftroom as `description` says, answering whether it opened and what it logged.
  bool open(PaintingEffect& painting, AppBundle& bundle, std::string& log) {
    EffectContext context;
    context.device = &device();
    context.bundle = &bundle;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const bool opened = painting.create(context);
    log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    return opened;
  }

  void frames(PaintingEffect& painting, int count, double dt) {
    // 192 bands all at 0.3, the same hearing every frame, so only dt differs between the calls
    // below.
    std::vector<float> bands(192, 0.3f);
    for (int frame = 0; frame < count; ++frame) {
      Hearing hearing;
      hearing.bands = bands.data();
      hearing.bandCount = bands.size();
      hearing.dt = dt;
      hearing.width = kWidth, hearing.height = kHeight;
      painting.hear(hearing);
      // Each frame is encoded and run at once; a failed run fails the test but the loop goes on.
      EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
        painting.encode(FrameEncoder{nullptr, {kWidth, kHeight}, &passes});
      }));
    }
  }

  std::vector<Vec4> positions(const Cloth& cloth) {
    std::shared_ptr<BytesBack> back;
    EXPECT_TRUE(
        device().runNow([&](FramePasses& passes) { back = passes.readBack(*cloth.buffers[kClothPositions]); }));
    std::vector<Vec4> values;
    // A failed or unready readback gives an empty vector, which the caller's size assertion (81)
    // then catches.
    if (!back || !back->ready) return values;
    values.resize(cloth.particleCount);
    // Copies at most particleCount Vec4s; if fewer bytes come back, resize has already zeroed the
    // tail.
    std::memcpy(values.data(), back->bytes.data(), std::min(back->bytes.size(), values.size() * sizeof(Vec4)));
    return values;
  }

  ScopedEnvironment environment_;
  // Passed to every FolderBundle as its cache path, and in the model test as the folder pictures
  // are kept in.
  TempFolder caches_;
  std::unique_ptr<vulkan::StructureMaker> structures_;
};

// Shader names the curtain is drawn with; the refusal cases swap one of them out, or reuse the
// vertex one for a cover, to make drawing fail.
constexpr const char* kSeenVertex = "dutchLaceCurtainSeenVertex";
constexpr const char* kSeenFragment = "dutchLaceCurtainSeenFragment";

// A curtain on `thing`, drawn by the curtain's own passes.
ClothRow curtainRow(std::uint32_t thing, ClothMaker maker, ClothLive live) {
  ClothRow row{thing, maker, curtainStuff, live, 8, false};
  // Only the seen pair is set, so coverVertex and coverFragment keep their defaults; the second
  // test expects such a row to have no cover.
  row.seenVertex = kSeenVertex, row.seenFragment = kSeenFragment;
  return row;
}

LiveThingRow rowWith(const ClothRow& cloth) {
  LiveThingRow row;
  row.name = "delftroom", row.valueCount = 4, row.box = anyBox, row.live = noLive;
  row.fragment = "paintingComposeFragment";
  // The row keeps a pointer to the cloth row, so the ClothRow must outlive it; every test keeps
  // both as locals in one scope.
  row.cloth = &cloth;
  return row;
}

TEST_F(PaintingLinkTest, ACurtainIsBlownEachFrameAndHeldOffTheWall) {
  environment_.set("LUM_PAINTING_NOT_KEPT", "1");
  // Thing 6 with the pinned sheet and the wall wind: one cloth row, so only slot 0 may hold a
  // cloth.
  const ClothRow curtain = curtainRow(6, hangingSheet, towardTheWall);
  const LiveThingRow row = rowWith(curtain);
  const LiveThingRow* rows[] = {&row};
  PaintingDescription description;
  paintingDescription(description, "delftroom");
  description.liveThingRows = rows, description.liveThingRowCount = 1;
  PaintingEffect painting(description);
  FolderBundle bundle(buildFolder() + "/Resources", caches_.path());
  std::string log;
  ASSERT_TRUE(open(painting, bundle, log)) << log;
  const PaintingCloth& slot = painting.cloth(0);
  ASSERT_TRUE(slot.cloth) << log;
  EXPECT_FALSE(painting.cloth(1).cloth);
  EXPECT_TRUE(slot.rest);
  EXPECT_EQ(slot.cloth->settings.damping, kCurtainCloth.damping);

  // Two frames with dt 0: no step may run, yet the slot must still report it was visited
  // (stepped).
  frames(painting, 2, 0.0);
  EXPECT_EQ(slot.steps, 0u) << "a frame without time does not step the cloth";
  EXPECT_TRUE(slot.stepped);
  // Twenty frames at 1/30 s, one step each, taking steps to 20 and the blow count to 2 + 20 = 22.
  frames(painting, 20, 1.0 / 30);
  EXPECT_EQ(slot.steps, 20u);
  EXPECT_EQ(slot.state[0], 22.0f) << "blown every frame, with time or without, its values kept between frames";
  EXPECT_TRUE(slot.cloth->attachments.empty());

  const std::vector<Vec4> at = positions(*slot.cloth);
  ASSERT_EQ(at.size(), 81u);
  for (std::uint32_t c = 0; c < 9; ++c) {
    EXPECT_NEAR(at[c].x, -0.2f + 0.05f * static_cast<float>(c), 1e-6f) << "pinned " << c;
    EXPECT_NEAR(at[c].z, 0.0f, 1e-6f) << "pinned " << c;
  }
  float bottom = 0.0f;
  for (std::size_t i = 0; i < at.size(); ++i) {
    ASSERT_TRUE(std::isfinite(at[i].x) && std::isfinite(at[i].y) && std::isfinite(at[i].z)) << i;
    // A 2 mm allowance below the wall plane at -0.03; anything deeper means a particle passed the
    // collider.
    EXPECT_GE(at[i].z, kWall - 2e-3f) << "particle " << i << " went through the wall";
  }
  // Indices 72 to 80 are the bottom row (9 × 8 = 72); their mean z must lie below -0.015, halfway
  // to the wall.
  for (std::size_t i = 72; i < 81; ++i) bottom += at[i].z / 9.0f;
  EXPECT_LT(bottom, kWall * 0.5f) << "the wind pressed the hem to the wall";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The curtain as the eye sees it: its triangles' numbers land where its framing thing's box lies on the picture,
// seen through the same camera, and nowhere else.
TEST_F(PaintingLinkTest, TheCurtainIsSeenWhereItsThingLiesOnThePicture) {
  environment_.set("LUM_PAINTING_NOT_KEPT", "1");
  const ClothRow curtain = curtainRow(10, hangingSheet, towardTheWall);
  const LiveThingRow row = rowWith(curtain);
  const LiveThingRow* rows[] = {&row};
  PaintingDescription description;
  paintingDescription(description, "delftroom");
  description.liveThingRows = rows, description.liveThingRowCount = 1;
  PaintingEffect painting(description);
  FolderBundle bundle(buildFolder() + "/Resources", caches_.path());
  std::string log;
  ASSERT_TRUE(open(painting, bundle, log)) << log;
  const PaintingCloth& slot = painting.cloth(0);
  ASSERT_TRUE(slot.cloth && slot.seen && slot.seenDepth) << log;
  EXPECT_FALSE(slot.cover) << "a row without a cover has none";

  const std::shared_ptr<RenderTarget> seen =
      device().createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::R32Uint));
  const std::shared_ptr<RenderTarget> depth =
      device().createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::Depth32Float));
  // Sent to the seen vertex shader at slot 1, beside the painting's parameter block at slot 2.
  const std::array<float, 8> box{0, 0, kWidth, kHeight, kWidth, kHeight, 0.01f, 10};
  std::shared_ptr<PixelsBack> back;
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
    PassDescription pass;
    pass.label = "painting: its cloth as the eye sees it";
    ColorAttachment colour;
    colour.target = seen.get();
    colour.load = LoadAction::Clear;
    pass.colorAttachments.push_back(colour);
    pass.depth.target = depth.get();
    pass.depth.load = LoadAction::Clear;
    std::unique_ptr<PassScope> scope = passes.renderPass(pass);
    ASSERT_TRUE(scope);
    scope->setPipeline(slot.seen);
    scope->setDepthState(slot.seenDepth);
    // No culling, so both faces of the sheet write their triangle numbers.
    scope->setCullMode(EncodeScope::CullMode::None);
    scope->setVertexBuffer(slot.cloth->buffers[kClothPositions], 0);
    scope->setVertexBytes(box.data(), sizeof box, 1);
    scope->setVertexBytes(&painting.block(0), sizeof(PaintingParameters), 2);
    scope->drawIndexedTriangles(slot.cloth->buffers[kClothTriangleIndices], slot.cloth->indexCount);
    // Ending the pass first, so the readback sees the finished picture.
    scope.reset();
    back = passes.readBack(*seen, PixelRect{});
  }));
  ASSERT_TRUE(back && back->ready);
  // The box thing 10 covers on screen for the sheet's bounds, ±0.2 in x and y at z 0, with aspect
  // 64 / 40 = 1.6.
  const ScreenBox expected = thingScreenBox(painting.framing(), 10, {-0.2f, -0.2f, 0}, {0.2f, 0.2f, 0},
                                            static_cast<float>(kWidth) / kHeight, 0);
  ASSERT_EQ(expected.ok, 1);
  std::uint32_t covered = 0, highest = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      std::uint32_t triangle = 0;
      // Each pixel is one 32-bit triangle number, read at the readback's row stride since rows may
      // be padded.
      std::memcpy(&triangle, back->pixels.data() + y * back->rowBytes + x * 4, 4);
      // Cleared pixels read 0, so 0 means no triangle; that is why triangles are numbered from 1.
      if (triangle == 0) continue;
      ++covered;
      highest = std::max(highest, triangle);
      // The pixel centre in 0 to 1 picture space, allowed one pixel outside the expected box on
      // each side.
      const float u = (static_cast<float>(x) + 0.5f) / kWidth, v = (static_cast<float>(y) + 0.5f) / kHeight;
      EXPECT_GE(u, expected.x0 - 1.0f / kWidth) << x << ", " << y;
      EXPECT_LE(u, expected.x1 + 1.0f / kWidth) << x << ", " << y;
      EXPECT_GE(v, expected.y0 - 1.0f / kHeight) << x << ", " << y;
      EXPECT_LE(v, expected.y1 + 1.0f / kHeight) << x << ", " << y;
    }
  }
  // The expected box's area in pixels; at least half of it must be covered.
  const float area = (expected.x1 - expected.x0) * kWidth * (expected.y1 - expected.y0) * kHeight;
  EXPECT_GE(static_cast<float>(covered), 0.5f * area) << "the sheet fills most of its box";
  EXPECT_LE(highest, slot.cloth->indexCount / 3) << "triangles are numbered from 1";
  EXPECT_TRUE(refusals().empty()) << said();
}

// A cloth the painting cannot make refuses the painting with its line.
TEST_F(PaintingLinkTest, ACurtainThatCannotBeMadeRefusesThePainting) {
  environment_.set("LUM_PAINTING_NOT_KEPT", "1");
  struct Case {
    ClothRow cloth;
    const char* line;
  };
  ClothRow unseen = curtainRow(6, hangingSheet, towardTheWall);
  // A missing fragment name counts as not knowing how the cloth is drawn, the same refusal as a
  // missing blow function.
  unseen.seenFragment = nullptr;
  ClothRow unmade = curtainRow(6, hangingSheet, towardTheWall);
  unmade.seenVertex = "noSuchClothVertex";
  ClothRow uncovered = curtainRow(6, hangingSheet, towardTheWall);
  uncovered.coverVertex = kSeenVertex, uncovered.coverFragment = "noSuchCoverFragment";
  const Case cases[] = {
      {curtainRow(24, hangingSheet, towardTheWall),
       "PaintingEffect 1.0: delftroom: its cloth needs a device, a thing, how it is made, of what and how it is "
       "blown, and how it is drawn.\n"},
      {curtainRow(6, hangingSheet, nullptr), "its cloth needs a device, a thing"},
      {unseen, "its cloth needs a device, a thing"},
      {curtainRow(6, aThread, towardTheWall),
       "PaintingEffect 1.0: delftroom: its cloth could not be made: cloth: no mesh"},
      {unmade,
       "PaintingEffect 1.0: delftroom: its cloth's drawing (noSuchClothVertex, dutchLaceCurtainSeenFragment) could "
       "not be made (said above).\n"},
      {uncovered,
       "PaintingEffect 1.0: delftroom: its cloth's cover (dutchLaceCurtainSeenVertex, noSuchCoverFragment) could "
       "not be made (said above).\n"},
  };
  FolderBundle bundle(buildFolder() + "/Resources", caches_.path());
  for (const Case& c : cases) {
    const LiveThingRow row = rowWith(c.cloth);
    const LiveThingRow* rows[] = {&row};
    PaintingDescription description;
    paintingDescription(description, "delftroom");
    description.liveThingRows = rows, description.liveThingRowCount = 1;
    PaintingEffect painting(description);
    std::string log;
    // Each case also checks the slot stays empty, so a failed open never leaves a half-made cloth
    // behind.
    EXPECT_FALSE(open(painting, bundle, log)) << c.line;
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    EXPECT_FALSE(painting.cloth(0).cloth);
  }
}

// A painting listing a model opens with it bound into its trace, and keeps its pictures under a framing value
// that follows the models: changing a model changes where its pictures are kept.
TEST_F(PaintingLinkTest, ModelsAreBoundIntoTheTraceAndJoinTheFramingValue) {
  // A resources folder holding only the room's framing and shader list, plus the chest model
  // written below.
  TempFolder resources;
  for (const char* file : {"delftroom.framing", "painting_shaders.txt"}) {
    std::filesystem::copy_file(buildFolder() + "/Resources/" + file, resources.file(file));
  }
  ASSERT_TRUE(writeModelFixture(resources.path(), "chest", boxModel({0.3f, 0.3f, 0.3f}, 1)));
  environment_.set("LUM_PAINTING_KEEP", "1");
  environment_.set("LUM_PAINTING_KEPT_FOLDER", caches_.path());
  PlaceAssetEntry entry;
  entry.name = "chest";
  entry.thing = 2;
  PaintingDescription description;
  paintingDescription(description, "delftroom");
  // One asset entry, the chest bound to thing 2; the trace must carry its 12 box triangles.
  description.assets = {nullptr, &entry, 1};
  PaintingEffect painting(description);
  FolderBundle bundle(resources.path(), caches_.path());
  std::string log;
  ASSERT_TRUE(open(painting, bundle, log)) << log;
  ASSERT_NE(painting.models(), nullptr) << log;
  EXPECT_EQ(painting.models()->triangleCount, 12u);
  std::ifstream file(resources.file("delftroom.framing"), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The expected framing value: a hash of the framing file's bytes joined with the models' scene
  // hash.
  const std::uint64_t framing = framingHashWithModels(byteHash(text), painting.models()->sceneHash);
  // Sixteen hex digits and the terminator; the log must carry "framing=<value>.".
  char value[17];
  std::snprintf(value, sizeof value, "%016llx", static_cast<unsigned long long>(framing));
  EXPECT_NE(log.find(std::string("framing=") + value + "."), std::string::npos) << log;
  frames(painting, 2, 1.0 / 60);
  EXPECT_TRUE(painting.bake(0).shows()) << "a frame traced with the models bound";
  EXPECT_TRUE(refusals().empty()) << said();

  ASSERT_TRUE(writeModelFixture(resources.path(), "chest", boxModel({0.3f, 0.5f, 0.3f}, 1)));
  // A fresh painting over the taller chest; open overwrites log, so the old value must not appear
  // in the new one.
  PaintingEffect taller(description);
  ASSERT_TRUE(open(taller, bundle, log)) << log;
  EXPECT_EQ(log.find(std::string("framing=") + value + "."), std::string::npos) << "another model, another value";
}

}  // namespace
}  // namespace lum::testing
