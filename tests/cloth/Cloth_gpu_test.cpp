// The cloth on the software graphics: made from a grid, stepped for real and read back; its refusals; and what a
// step keeps of its level, ramp and detail from frame to frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cloth/Cloth.h"
#include "cloth/ClothGrid.h"
#include "render/ComputeFixture.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

using Vec4 = std::array<float, 4>;

// A cloth lying flat, a metre each way in x and z, its first row pinned.
ClothMesh flatSheet(std::uint32_t side) {
  ClothMesh mesh;
  clothGrid(mesh, side, side, 1.0f, 1.0f, {-0.5f, 0.0f, 0.0f}, {1, 0, 0}, {0, 0, 1});
  for (std::uint32_t c = 0; c < side; ++c) mesh.pinned.push_back(c);
  return mesh;
}

class ClothTest : public ComputeDeviceTest {
 protected:
  std::unique_ptr<Cloth> make(const ClothMesh& mesh, const ClothSettings& settings = {}) {
    std::string error;
    std::unique_ptr<Cloth> cloth = Cloth::make(device(), mesh, settings, &error);
    EXPECT_TRUE(cloth) << error << said();
    return cloth;
  }

  // Steps the cloth `frames` times at 1/60 s inside one frame of the graphics; the answers of every step anded.
  bool run(Cloth& cloth, int frames, const ClothStepSettings& settings, float dt = 1.0f / 60.0f) {
    bool all = true;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      for (int i = 0; i < frames; ++i) all = cloth.step(passes, dt, settings) && all;
    }));
    return all;
  }

  std::vector<Vec4> readBack(Cloth& cloth, ClothBuffer which) {
    std::shared_ptr<BytesBack> back;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) { back = passes.readBack(*cloth.buffers[which]); }));
    std::vector<Vec4> values;
    if (!back || !back->ready) return values;
    values.resize(cloth.particleCount);
    std::memcpy(values.data(), back->bytes.data(), std::min(back->bytes.size(), values.size() * sizeof(Vec4)));
    return values;
  }
};

TEST_F(ClothTest, APinnedSheetFallsAndHangsWithoutStretching) {
  const ClothMesh mesh = flatSheet(25);
  std::unique_ptr<Cloth> cloth = make(mesh);
  ASSERT_TRUE(cloth);
  ASSERT_EQ(cloth->levels.size(), 4u);
  EXPECT_EQ(cloth->cellCount, 2048u);
  // It falls on the coarsest level with self-collision, goes on on level 1 in a wind against a wall behind it,
  // and ends on the full cloth: every kernel runs, and each change of level hands the shape on.
  // Two substeps a frame keep the test quick on the software graphics.
  ClothStepSettings coarse;
  coarse.substeps = 2, coarse.level = 3, coarse.selfCollision = true;
  for (int batch = 0; batch < 4; ++batch) ASSERT_TRUE(run(*cloth, 10, coarse));
  cloth->wind = {0.0f, 0.0f, 2.0f};
  cloth->colliders = {clothPlane({0.0f, 0.0f, -1.0f}, -0.4f)};
  ClothStepSettings middle;
  middle.substeps = 2, middle.level = 1;
  for (int batch = 0; batch < 4; ++batch) ASSERT_TRUE(run(*cloth, 10, middle));
  ClothStepSettings full;
  full.substeps = 2;
  for (int batch = 0; batch < 4; ++batch) ASSERT_TRUE(run(*cloth, 10, full));
  EXPECT_TRUE(refusals().empty()) << said();

  const std::vector<Vec4> positions = readBack(*cloth, kClothPositions);
  const std::vector<Vec4> normals = readBack(*cloth, kClothNormals);
  ASSERT_EQ(positions.size(), 625u);
  ASSERT_EQ(normals.size(), 625u);
  for (std::size_t p = 0; p < positions.size(); ++p) {
    for (int k = 0; k < 4; ++k) {
      ASSERT_TRUE(std::isfinite(positions[p][k]) && std::isfinite(normals[p][k])) << "particle " << p;
    }
  }
  for (std::uint32_t c = 0; c < 25; ++c) {
    // The coarse levels place the pins between their level's pins, which may round the last bit.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(positions[c][k], mesh.particles[3 * c + k], 1e-6f) << "pin " << c;
    EXPECT_EQ(positions[c][3], 0.0f) << "a pin weighs nothing";
  }
  for (std::uint32_t c = 0; c < 25; ++c) {
    const Vec4& bottom = positions[24 * 25 + c];
    EXPECT_LT(bottom[1], -0.6f) << "the far row hangs down at column " << c;
    EXPECT_LE(bottom[2], 0.4f + 1e-3f) << "the wall holds it at column " << c;
    const float fromPin = std::hypot(bottom[0] - positions[c][0], bottom[1], bottom[2]);
    EXPECT_LT(fromPin, 1.03f) << "its tether keeps it from stretching at column " << c;
    const float n = std::hypot(normals[24 * 25 + c][0], normals[24 * 25 + c][1], normals[24 * 25 + c][2]);
    EXPECT_NEAR(n, 1.0f, 1e-3f);
  }
}

TEST_F(ClothTest, AnAttachedParticleIsLedAndAPushMovesTheSheet) {
  std::unique_ptr<Cloth> cloth = make(flatSheet(7));
  ASSERT_TRUE(cloth);
  cloth->gravity = {0, 0, 0};
  cloth->attachments = {{48, {0.5f, 0.2f, 1.0f}, {0.0f, 0.1f, 0.0f}}};
  cloth->pushes = {{{0.0f, 0.0f, 0.5f}, 0.3f, {0.0f, 1.0f, 0.0f}}};
  ASSERT_TRUE(run(*cloth, 1, {}));
  const std::vector<Vec4> positions = readBack(*cloth, kClothPositions);
  ASSERT_EQ(positions.size(), 49u);
  // The corner is led to where its target moved, whatever the sheet it pulls on, and keeps its weight.
  EXPECT_NEAR(positions[48][0], 0.5f, 1e-5f);
  EXPECT_NEAR(positions[48][1], 0.3f, 1e-5f);
  EXPECT_NEAR(positions[48][2], 1.0f, 1e-5f);
  EXPECT_GT(positions[48][3], 0.0f);
  EXPECT_GT(positions[3 * 7 + 3][1], 0.001f) << "the middle was pushed up";
  EXPECT_LT(std::abs(positions[6 * 7][1]), positions[3 * 7 + 3][1] / 4) << "a corner out of the push's reach";
}

TEST_F(ClothTest, RefusalsLeaveNoCloth) {
  std::string error;
  EXPECT_FALSE(Cloth::make(device(), ClothMesh{}, {}, &error));
  EXPECT_EQ(error, "cloth: no mesh");

  // A shader folder with every cloth kernel but one.
  TempFolder folder;
  for (const char* name : kClothKernelNames) {
    if (std::string(name) == "clothSelfApply") continue;
    std::filesystem::copy_file(options_.shaderFolder + "/" + name + ".spv", folder.file(std::string(name) + ".spv"));
  }
  std::string whyNot;
  std::unique_ptr<vulkan::ComputeDevice> partial = vulkan::makeComputeDevice(device(), folder.path(), whyNot);
  ASSERT_TRUE(partial) << whyNot;
  device().attachCompute(partial.get());
  EXPECT_FALSE(Cloth::make(device(), flatSheet(7), {}, &error));
  EXPECT_EQ(error, "cloth: no kernel named clothSelfApply can be made here");
  device().attachCompute(compute_.get());
  forget();
}

TEST_F(ClothTest, AStepCarriesAtMost85Attachments) {
  std::unique_ptr<Cloth> cloth = make(flatSheet(13));
  ASSERT_TRUE(cloth);
  for (std::uint32_t i = 0; i < 85; ++i) cloth->attachments.push_back({i, {0, 0, 0}, {0, 0, 0}});
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(run(*cloth, 1, {}));
  cloth->attachments.push_back({85, {0, 0, 0}, {0, 0, 0}});
  EXPECT_FALSE(run(*cloth, 1, {}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "cloth: 86 attachments in a frame, and a frame's step carries at most 85 here.\n");
}

TEST_F(ClothTest, AStepKeepsItsLevelRampAndDetailFromFrameToFrame) {
  std::unique_ptr<Cloth> cloth = make(flatSheet(7));
  ASSERT_TRUE(cloth);
  ASSERT_EQ(cloth->levels.size(), 2u);
  // One substep a frame: only what the step keeps from frame to frame is looked at here.
  ClothStepSettings settings;
  settings.substeps = 1, settings.level = 5, settings.selfCollision = true;
  // A time step that is not a finite positive number does nothing at all.
  for (float dt : {0.0f, -0.01f, std::nanf(""), INFINITY}) {
    EXPECT_TRUE(run(*cloth, 1, settings, dt));
    EXPECT_EQ(cloth->currentLevel, 0u) << dt;
    EXPECT_FALSE(cloth->normalsMade) << dt;
  }
  // A long frame counts as a thirtieth of a second; a level past the coarsest is the coarsest.
  EXPECT_TRUE(run(*cloth, 1, settings, 0.05f));
  EXPECT_EQ(cloth->currentLevel, 1u);
  EXPECT_TRUE(cloth->normalsMade);
  EXPECT_NEAR(cloth->detailBlend, std::exp(-2.0f / 30.0f), 1e-6f);
  EXPECT_EQ(cloth->selfRamp, 0.0f) << "self-collision's first frame";
  EXPECT_TRUE(run(*cloth, 29, settings));
  EXPECT_NEAR(cloth->detailBlend, std::exp(-2.0f / 30.0f - 29.0f * 2.0f / 60.0f), 1e-5f);
  EXPECT_NEAR(cloth->selfRamp, 29.0f / 30.0f, 1e-5f);
  EXPECT_TRUE(run(*cloth, 5, settings));
  EXPECT_EQ(cloth->selfRamp, 1.0f);
  settings.selfCollision = false;
  EXPECT_TRUE(run(*cloth, 1, settings));
  EXPECT_EQ(cloth->selfRamp, 0.0f);
  EXPECT_EQ(cloth->currentLevel, 1u);
  EXPECT_TRUE(refusals().empty()) << said();
}

}  // namespace
}  // namespace lum::testing
