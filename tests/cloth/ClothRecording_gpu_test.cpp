// What a cloth's step records, seen through passes that note every dispatch: the normals first and last, the
// level change's kernels, collisions on the substeps asked, the first sixteen pushes, and nothing at all for a
// time step out of range. The cloth is made on the software graphics; its steps are only noted.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cloth/Cloth.h"
#include "cloth/ClothGrid.h"
#include "render/ComputeFixture.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "testing/RefusingPasses.h"

namespace lum::testing {
namespace {

// One noted dispatch: the kernel's name, the threads it asked for along x, and a copy of every
// byte block still bound when it was dispatched.
struct Dispatch {
  std::string kernel;
  std::uint32_t threads = 0;
  std::map<std::uint32_t, std::vector<std::uint8_t>> bytes;  // the byte blocks bound at the time
};

// Writes each dispatch into a vector owned by its NotingPasses, so every pass a step opens adds to
// one list in recording order.
class NotingScope final : public KernelScope {
 public:
  NotingScope(const Cloth& cloth, std::vector<Dispatch>& out) : cloth_(cloth), out_(out) {}
  // Names the kernel by pointer identity with the cloth's own pipelines, whose positions match
  // kClothKernelNames. A pipeline not found there leaves the previous name in place, which is
  // empty before the first match.
  void setPipeline(const std::shared_ptr<KernelPipeline>& kernel) override {
    for (std::size_t k = 0; k < cloth_.kernels.size(); ++k) {
      if (cloth_.kernels[k] == kernel) name_ = kClothKernelNames[k];
    }
  }
  // Binding a buffer at an index drops any bytes noted there, so a dispatch shows only the blocks
  // still bound at that index.
  void setBuffer(const std::shared_ptr<Buffer>&, std::uint32_t index) override { bytes_.erase(index); }
  void setBufferAt(const std::shared_ptr<Buffer>&, std::uint64_t, std::uint32_t index) override { bytes_.erase(index); }
  // Copies the bytes at once, so the noted block does not depend on the caller's memory after the
  // call.
  void setBytes(const void* bytes, std::uint64_t length, std::uint32_t index) override {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    bytes_[index].assign(b, b + length);
  }
  void setTexture(const TextureReadView&, std::uint32_t) override {}
  void setWritableTexture(RenderTarget&, std::uint32_t) override {}
  void setTextureLevel(const RenderTarget&, std::uint32_t, std::uint32_t) override {}
  void setWritableTextureLevel(RenderTarget&, std::uint32_t, std::uint32_t) override {}
  void dispatchThreads(GridSize threads, GridSize) override { out_.push_back({name_, threads.x, bytes_}); }
  // Notes groups times group size, so 3 groups of 64 count as 192 threads, the same measure as
  // dispatchThreads.
  void dispatchThreadgroups(GridSize groups, GridSize group) override {
    out_.push_back({name_, groups.x * group.x, bytes_});
  }
  // Indirect dispatches are not noted, so they never appear in the dispatch list or in count.
  void dispatchThreadgroupsIndirect(const std::shared_ptr<Buffer>&, std::uint64_t, GridSize) override {}
  void setGroupMemoryLength(std::uint64_t, std::uint32_t) override {}
  void setRayStructure(const std::shared_ptr<RayStructure>&, std::uint32_t) override {}
  void setTracedScene(const std::shared_ptr<TracedScene>&, std::uint32_t, std::uint32_t, std::uint32_t) override {}

 private:
  const Cloth& cloth_;
  std::vector<Dispatch>& out_;
  std::string name_;
  std::map<std::uint32_t, std::vector<std::uint8_t>> bytes_;
};

// Answers yes to kernels and to traced scenes so the cloth records its whole step here; its other
// passes are left to RefusingPasses. Each kernel pass adds its label to labels.
class NotingPasses final : public testing::RefusingPasses {
 public:
  explicit NotingPasses(const Cloth& cloth) : cloth_(cloth) {}
  std::unique_ptr<KernelScope> kernelPass(const KernelPassDescription& description) override {
    labels.push_back(description.label);
    return std::make_unique<NotingScope>(cloth_, dispatches);
  }
  bool hasKernels() override { return true; }
  bool beginTracedScene(TracedScene&) override { return true; }
  bool buildTracedScene(TracedScene&) override { return true; }

  std::vector<std::string> kernelsRun() const {
    std::vector<std::string> names;
    for (const Dispatch& d : dispatches) names.push_back(d.kernel);
    return names;
  }
  int count(const std::string& kernel) const {
    int n = 0;
    for (const Dispatch& d : dispatches) n += d.kernel == kernel ? 1 : 0;
    return n;
  }

  std::vector<std::string> labels;
  std::vector<Dispatch> dispatches;

 private:
  const Cloth& cloth_;
};

// Reads a value of the given type at a byte offset; memcpy sidesteps alignment. The offset must
// leave sizeof(Value) bytes inside the block.
template <class Value>
Value wordAt(const std::vector<std::uint8_t>& block, std::size_t offset) {
  Value v{};
  std::memcpy(&v, block.data() + offset, sizeof v);
  return v;
}

// A 7 by 7 grid whose first row, particles 0 to 6, is pinned.
class ClothRecordingTest : public ComputeDeviceTest {
 protected:
  void SetUp() override {
    ComputeDeviceTest::SetUp();
    ClothMesh mesh;
    clothGrid(mesh, 7, 7, 1.0f, 1.0f, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    for (std::uint32_t c = 0; c < 7; ++c) mesh.pinned.push_back(c);
    std::string error;
    cloth_ = Cloth::make(device(), mesh, {}, &error);
    ASSERT_TRUE(cloth_) << error;
  }
  void TearDown() override {
    // Releases the cloth before the device fixture's own tear-down.
    cloth_.reset();
    ComputeDeviceTest::TearDown();
  }
  std::unique_ptr<Cloth> cloth_;
};

TEST_F(ClothRecordingTest, TheFirstStepAndALevelChangeRecordTheirKernelsInOrder) {
  NotingPasses passes(*cloth_);
  ClothStepSettings settings;
  settings.substeps = 1, settings.level = 1, settings.longRange = false, settings.bending = false;
  ASSERT_TRUE(cloth_->step(passes, 1.0f / 60, settings));
  EXPECT_EQ(passes.labels, (std::vector<std::string>{"the cloth's step"}));
  const std::vector<std::string> run = passes.kernelsRun();
  ASSERT_GE(run.size(), 7u);
  EXPECT_EQ(std::vector(run.begin(), run.begin() + 5),
            (std::vector<std::string>{"clothNormals", "clothCaptureOffsets", "clothSetAllMasses", "clothSetLevel",
                                      "clothPredict"}));
  EXPECT_EQ(std::vector(run.end() - 3, run.end()),
            (std::vector<std::string>{"clothVelocity", "clothFill", "clothNormals"}));
  // At level 1, 16 of the 49 particles are solved, so 49 - 16 = 33 are filled.
  EXPECT_EQ(passes.dispatches[1].threads, 33u) << "the level's fills";
  // The 16 solved particles form a 4 by 4 grid: every second row and column of 7.
  EXPECT_EQ(passes.dispatches[3].threads, 16u) << "the level's particles";
  // The next step at the same level changes nothing and makes the normals once, at the end.
  NotingPasses again(*cloth_);
  ASSERT_TRUE(cloth_->step(again, 1.0f / 60, settings));
  EXPECT_EQ(again.count("clothNormals"), 1);
  EXPECT_EQ(again.count("clothSetLevel"), 0);
}

TEST_F(ClothRecordingTest, CollisionsRunOnTheSubstepsAskedAndPushesAreCutToSixteen) {
  cloth_->colliders = {clothPlane({0, 1, 0}, -1.0f)};
  for (int i = 0; i < 20; ++i) cloth_->pushes.push_back({{0, 0, 0}, 0.5f, {0, 1, 0}});
  ClothStepSettings settings;
  settings.substeps = 8, settings.collideEvery = 3;
  NotingPasses passes(*cloth_);
  ASSERT_TRUE(cloth_->step(passes, 1.0f / 60, settings));
  // Substeps are counted by their predictions; collisions follow on substeps 3, 6 and 8.
  std::vector<int> collidedOn;
  int substep = 0;
  for (const Dispatch& d : passes.dispatches) {
    if (d.kernel == "clothPredict") {
      ++substep;
      // Twenty pushes are queued, but the block holds only sixteen records of 32 bytes, 512 bytes
      // in all.
      ASSERT_EQ(d.bytes.at(5).size(), 16u * 32) << "sixteen pushes of 32 bytes";
      const auto& block = d.bytes.at(4);
      EXPECT_EQ(wordAt<std::uint32_t>(block, 140), 16u);
      EXPECT_EQ(wordAt<std::uint32_t>(block, 136), 1u);
      // This flag is 1 only on the first substep.
      EXPECT_EQ(wordAt<std::uint32_t>(block, 156), substep == 1 ? 1u : 0u);
      EXPECT_FLOAT_EQ(wordAt<float>(block, 0), (1.0f / 60) / 8);
      // This value counts the step's progress through its substeps; for example, substep 3 of 8
      // gives 0.375.
      EXPECT_FLOAT_EQ(wordAt<float>(block, 96), static_cast<float>(substep) / 8);
      EXPECT_EQ(wordAt<std::uint32_t>(block, 144), 1024u);
    }
    // Each collision is tagged with the substep of the latest prediction. With collideEvery 3 and
    // 8 substeps, that gives 3 and 6, and then 8, the last substep.
    if (d.kernel == "clothCollide") collidedOn.push_back(substep);
  }
  EXPECT_EQ(substep, 8);
  EXPECT_EQ(collidedOn, (std::vector<int>{3, 6, 8}));

  cloth_->pushes.clear();
  cloth_->colliders.clear();
  NotingPasses calm(*cloth_);
  ASSERT_TRUE(cloth_->step(calm, 1.0f / 60, settings));
  EXPECT_EQ(calm.count("clothCollide"), 0) << "no colliders, no collisions";
  ASSERT_FALSE(calm.dispatches.empty());
  for (const Dispatch& d : calm.dispatches) {
    if (d.kernel != "clothPredict") continue;
    // With no pushes queued, the block still holds one record of 32 zero bytes, and the push count
    // reads 0.
    EXPECT_EQ(d.bytes.at(5), std::vector<std::uint8_t>(32, 0)) << "one zero push record";
    EXPECT_EQ(wordAt<std::uint32_t>(d.bytes.at(4), 140), 0u);
  }
}

TEST_F(ClothRecordingTest, AStepOutOfRangeRecordsNothingAndALongFrameIsAThirtieth) {
  // A time step of zero, a negative one or NaN still returns true but opens no pass at all.
  for (float dt : {0.0f, -1.0f, std::nanf("")}) {
    NotingPasses passes(*cloth_);
    EXPECT_TRUE(cloth_->step(passes, dt, {}));
    EXPECT_TRUE(passes.labels.empty()) << dt;
  }
  NotingPasses passes(*cloth_);
  ClothStepSettings settings;
  settings.substeps = 0, settings.iterations = 0;
  // A time step of 0.05 s is recorded as a thirtieth of a second, and asking for 0 substeps still
  // predicts once.
  ASSERT_TRUE(cloth_->step(passes, 0.05f, settings));
  EXPECT_EQ(passes.count("clothPredict"), 1) << "no substeps counts as one";
  for (const Dispatch& d : passes.dispatches) {
    if (d.kernel == "clothPredict") {
      EXPECT_FLOAT_EQ(wordAt<float>(d.bytes.at(4), 100), 1.0f / 30);
    }
  }
}

}  // namespace
}  // namespace lum::testing
