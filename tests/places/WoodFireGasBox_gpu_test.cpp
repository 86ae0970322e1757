// The hearth's gas box on the software graphics: one step's pressure solve takes most of the divergence out of a
// noisy velocity, a box whose sides are not whole groups stays finite, the fire burns behind and over the logs
// rather than before the front log's face, and boxes the program should never ask for are refused with one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "places/vol8/WoodFireBlocks.h"
#include "places/vol8/WoodFireGasBox.h"
#include "render/ComputeFixture.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

class WoodFireGasBoxGpuTest : public testing::ComputeDeviceTest {
 protected:
  std::unique_ptr<WoodFireGasBox> noisyBox(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    std::unique_ptr<WoodFireGasBox> box = WoodFireGasBox::make(device(), x, y, z, 0.0063f);
    EXPECT_TRUE(box) << said();
    if (!box) return box;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) { box->gatherLights(passes); })) << said();
    EXPECT_TRUE(box->cleared);
    const std::array<std::uint32_t, 4> size{x, y, z, 0};
    const std::shared_ptr<KernelPipeline> noise = device().makeKernel("testVolumeNoise");
    EXPECT_TRUE(noise) << said();
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      std::unique_ptr<KernelScope> scope = passes.kernelPass({"noise", {}, {box->velocity[0].get()}, {}});
      scope->setPipeline(noise);
      scope->setBytes(size.data(), sizeof size, 0);
      scope->setWritableTexture(*box->velocity[0], 0);
      scope->dispatchThreads({x, y, z}, {8, 8, 8});
    }));
    return box;
  }

  // The first channel of a fine volume of the box, x fastest.
  std::vector<float> firstChannel(const WoodFireGasBox& box, RenderTarget& volume) {
    const std::array<std::uint32_t, 4> size{box.params.grid[0], box.params.grid[1], box.params.grid[2], 0};
    const std::size_t count = std::size_t{size[0]} * size[1] * size[2];
    const std::shared_ptr<Buffer> words = device().createStorageBuffer(nullptr, count * sizeof(float));
    const std::shared_ptr<KernelPipeline> copy = device().makeKernel("testVolumeWords");
    std::shared_ptr<BytesBack> back;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      std::unique_ptr<KernelScope> scope = passes.kernelPass({"words", {words.get()}, {}, {&volume}});
      scope->setPipeline(copy);
      scope->setBytes(size.data(), sizeof size, 0);
      scope->setBuffer(words, 1);
      scope->setTexture(volume.readView(), 0);
      scope->dispatchThreads({size[0], size[1], size[2]}, {8, 8, 8});
      scope.reset();
      back = passes.readBack(*words);
    })) << said();
    std::vector<float> values(count);
    if (!back || !back->ready || back->bytes.size() < count * sizeof(float)) return {};
    std::memcpy(values.data(), back->bytes.data(), count * sizeof(float));
    return values;
  }

  void divergenceOfCurrentVelocity(WoodFireGasBox& box) {
    const std::shared_ptr<KernelPipeline> divergence = device().makeKernel("woodFireDivergence");
    ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
      std::unique_ptr<KernelScope> scope =
          passes.kernelPass({"divergence", {}, {box.divergenceField.get()}, {box.velocity[0].get()}});
      scope->setPipeline(divergence);
      scope->setBytes(&box.params, sizeof box.params, 0);
      scope->setTexture(box.velocity[0]->readView(), 0);
      scope->setWritableTexture(*box.divergenceField, 1);
      scope->dispatchThreads({box.params.grid[0], box.params.grid[1], box.params.grid[2]}, {8, 8, 8});
    }));
  }
};

double rootMeanSquare(const std::vector<float>& values) {
  double sum = 0;
  for (float v : values) sum += double(v) * v;
  return values.empty() ? -1 : std::sqrt(sum / double(values.size()));
}

TEST_F(WoodFireGasBoxGpuTest, OneStepTakesMostOfTheDivergenceOutOfANoisyVelocity) {
  std::unique_ptr<WoodFireGasBox> box = noisyBox(32, 24, 24);
  ASSERT_TRUE(box);
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) { box->step(passes); })) << said();
  EXPECT_EQ(box->params.stepCount, 1u);
  EXPECT_FLOAT_EQ(box->params.relaxationWeight, 0.8f);
  const double before = rootMeanSquare(firstChannel(*box, *box->divergenceField));
  divergenceOfCurrentVelocity(*box);
  const double after = rootMeanSquare(firstChannel(*box, *box->divergenceField));
  EXPECT_GT(before, 0.05) << "the noise diverges";
  EXPECT_LE(after * 5, before) << "before " << before << ", after " << after;
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(WoodFireGasBoxGpuTest, ABoxOfSidesNotWholeGroupsStaysFiniteAndGathersFiniteLights) {
  std::unique_ptr<WoodFireGasBox> box = noisyBox(17, 13, 11);
  ASSERT_TRUE(box);
  box->params.jetStrength = 1.0f;
  box->params.jetPoint = {0.0f, 0.02f, -0.25f};
  box->params.jetDirection = {0.0f, 0.0f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    box->params.flameClock = float(i) / 300.0f;
    ASSERT_TRUE(device().runNow([&](FramePasses& passes) { box->step(passes); })) << said();
  }
  std::shared_ptr<BytesBack> lights;
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
    box->gatherLights(passes);
    lights = passes.readBack(*box->lightBuffer);
  }));
  for (RenderTarget* volume : {box->velocity[0].get(), box->gas[0].get(), box->pressure[0].get()}) {
    const std::vector<float> values = firstChannel(*box, *volume);
    ASSERT_EQ(values.size(), 17u * 13u * 11u);
    for (float v : values) ASSERT_TRUE(std::isfinite(v));
  }
  ASSERT_TRUE(lights && lights->ready);
  ASSERT_EQ(lights->bytes.size(), WoodFireGasBox::kLightBytes);
  std::array<float, 96> light{};
  std::memcpy(light.data(), lights->bytes.data(), sizeof light);
  for (float v : light) EXPECT_TRUE(std::isfinite(v));
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(WoodFireGasBoxGpuTest, TheLogsCatchAndTheirFlamesLightTheRoom) {
  std::unique_ptr<WoodFireGasBox> box = WoodFireGasBox::make(device(), 32, 24, 24, 0.0063f);
  ASSERT_TRUE(box) << said();
  std::shared_ptr<BytesBack> lights;
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
    for (int i = 0; i < 60; ++i) {
      box->params.flameClock = float(i) * box->params.stepTime;
      box->step(passes);
    }
    box->gatherLights(passes);
    lights = passes.readBack(*box->lightBuffer);
  })) << said();
  EXPECT_EQ(box->params.stepCount, 60u);
  ASSERT_TRUE(lights && lights->ready);
  std::array<float, 96> light{};
  std::memcpy(light.data(), lights->bytes.data(), sizeof light);
  float power = 0;
  for (int i = 0; i < 12; ++i) {
    ASSERT_GE(light[8 * i + 3], 0.0f) << i;
    power += light[8 * i + 3];
    if (light[8 * i + 3] > 0) {
      EXPECT_GE(light[8 * i + 1], 0.0f) << "a light above the hearth stone";
      EXPECT_LE(light[8 * i + 1], 24 * 0.0063f);
    }
  }
  EXPECT_GT(power, 0.0f) << "the fire gives light";
  std::vector<float> heat = firstChannel(*box, *box->gas[0]);
  float hottest = 0;
  for (float h : heat) hottest = std::max(hottest, h);
  EXPECT_GT(hottest, 0.5f) << "the logs are hot";
}

// The logs give off their fuel over their tops and backs and the bed burns behind the front log, so the flames
// rise behind and over the logs and the front log's face to the eye stays clear: in the processor's box, the bed
// in the gap behind that log burns far hotter than the bed under its face, and the air just before the face holds
// a twentieth of the heat of the air over the top log, or less.
TEST_F(WoodFireGasBoxGpuTest, TheFireBurnsBehindAndOverTheLogsNotBeforeTheFrontLogsFace) {
  const WoodFireTierShape& shape = kWoodFireProcessorTier;
  std::unique_ptr<WoodFireGasBox> box =
      WoodFireGasBox::make(device(), shape.grid[0], shape.grid[1], shape.grid[2], shape.cell);
  ASSERT_TRUE(box) << said();
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
    for (int i = 0; i < 90; ++i) {
      box->params.flameClock = float(i) * box->params.stepTime;
      box->step(passes);
    }
  })) << said();
  const std::vector<float> heat = firstChannel(*box, *box->gas[0]);
  ASSERT_FALSE(heat.empty());
  // Mean heat of the cells whose centres lie in a block of the room, in metres.
  const auto meanHeat = [&](std::array<float, 3> low, std::array<float, 3> high) {
    double sum = 0;
    int counted = 0;
    for (std::uint32_t z = 0; z < shape.grid[2]; ++z) {
      for (std::uint32_t y = 0; y < shape.grid[1]; ++y) {
        for (std::uint32_t x = 0; x < shape.grid[0]; ++x) {
          const std::array<std::uint32_t, 3> at{x, y, z};
          bool inside = true;
          for (int axis = 0; axis < 3; ++axis) {
            const float metres = box->params.origin[axis] + (float(at[axis]) + 0.5f) * shape.cell;
            inside = inside && metres >= low[axis] && metres <= high[axis];
          }
          if (!inside) continue;
          sum += heat[(std::size_t{z} * shape.grid[1] + y) * shape.grid[0] + x];
          ++counted;
        }
      }
    }
    EXPECT_GT(counted, 0);
    return counted > 0 ? sum / counted : 0.0;
  };
  // The front log lies along x at about y 0.127, z 0.025, radius 0.062; the top log's bark reaches y 0.275.
  const double beforeTheFace = meanHeat({-0.15f, 0.07f, 0.095f}, {0.15f, 0.18f, 0.15f});
  const double overTheTop = meanHeat({-0.15f, 0.28f, -0.15f}, {0.15f, 0.36f, 0.0f});
  const double bedBehind = meanHeat({-0.15f, 0.0f, -0.12f}, {0.15f, 0.05f, -0.02f});
  const double bedBefore = meanHeat({-0.15f, 0.0f, 0.0f}, {0.15f, 0.05f, 0.08f});
  ASSERT_GT(overTheTop, 0.3) << "the fire burns over the logs";
  EXPECT_GT(bedBehind, 4 * bedBefore) << "the coals burn in the gap behind the front log, not under its face";
  EXPECT_LT(beforeTheFace, 0.05 * overTheTop) << beforeTheFace << " before, " << overTheTop << " over";
}

TEST_F(WoodFireGasBoxGpuTest, BoxesTheProgramShouldNeverAskForAreRefusedWithOneLine) {
  struct Case {
    std::uint32_t x, y, z;
    float cell;
    const char* line;
  };
  const Case cases[] = {
      {1, 80, 72, 0.0063f,
       "WoodFireGasBox 1.0: a fire of 1x80x72 cells of 0.0063 m was asked for.  This is a fault in the program.\n"},
      {112, 80, 72, 0.0f,
       "WoodFireGasBox 1.0: a fire of 112x80x72 cells of 0 m was asked for.  This is a fault in the program.\n"},
      {112, 1, 72, -0.01f,
       "WoodFireGasBox 1.0: a fire of 112x1x72 cells of -0.01 m was asked for.  This is a fault in the program.\n"}};
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(WoodFireGasBox::make(device(), c.x, c.y, c.z, c.cell));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
  }
}

}  // namespace
}  // namespace lum
