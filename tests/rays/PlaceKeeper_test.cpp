// The place keeper's shader key, its folders and its questions for a shipped bake.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rays/KeptHash.h"
#include "rays/RaysPlaceKeeper.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"
#include "win/BakesLookup.h"

namespace lum::testing {
namespace {

// asked counts calls to the hook and answer is what it returns. SetUp resets both for each test.
int asked = 0;
PlaceBakesLookup answer;
// Matches the signature of placeBakesHook. Both arguments are ignored.
PlaceBakesLookup countedLookup(std::string_view, std::string_view) {
  ++asked;
  return answer;
}

class PlaceKeeperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears the four variables so the host's settings cannot steer the tests; later tests set
    // them one at a time.
    for (const char* name : {"LUM_RAYS_KEY_SHADERS", "LUM_RAYS_KEPT_FOLDER", "LUM_RAYS_KEEP", "LUM_RAYS_SHIPPED_FOLDER"}) {
      environment_.set(name, std::nullopt);
    }
    // The key file has only a box line with a CRLF end. shaders.bin holds the bytes "modules",
    // which keptHash turns into the fallback key.
    std::ofstream(resources_.file("ray_shaders.txt"), std::ios::binary) << "box 00000000000000aa\r\n";
    std::ofstream(resources_.file("shaders.bin"), std::ios::binary) << "modules";
    asked = 0;
    answer = {};
    // The hook is installed here and cleared in TearDown, so other tests never see it.
    placeBakesHook = countedLookup;
  }
  void TearDown() override { placeBakesHook = nullptr; }

  void open(RaysPlaceKeeper& keeper, const std::string& place = "box") {
    // The checks in this file show the numbers land as 1 group, dice 9 and bounces 2.
    keeper.open(resources_.path(), kept_.path(), "test", place, 1, 9, 2, false, "test: " + place, nullptr);
  }

  ScopedEnvironment environment_;
  TempFolder resources_, kept_;
};

TEST_F(PlaceKeeperTest, TheShaderKeyComesFromTheKeyFileOrTheLibrary) {
  RaysPlaceKeeper box;
  open(box);
  // The box line in the key file gives 0xAA.
  EXPECT_EQ(box.keyTemplate.shaderKey, 0xAAu);
  // The kept folder is the kept root, then the category, then the place.
  EXPECT_EQ(box.own.folder, kept_.path() + "/test/box");
  EXPECT_EQ(box.keyTemplate.groupCount, 1u);
  EXPECT_EQ(box.keyTemplate.part, -1);
  RaysPlaceKeeper coach;
  open(coach, "coach");
  // coach has no line in the key file, so its key falls back to the hash of shaders.bin.
  EXPECT_EQ(coach.keyTemplate.shaderKey, keptHash("modules"));
  // "0" forces the key to 0, and with no key the place's own keeper stays closed.
  environment_.set("LUM_RAYS_KEY_SHADERS", "0");
  RaysPlaceKeeper none;
  open(none);
  EXPECT_EQ(none.keyTemplate.shaderKey, 0u);
  EXPECT_FALSE(none.own.isOpen()) << "no key, nothing taken up";
  // "  +42x" still yields 42: leading spaces and a plus sign pass, and trailing non-digits are
  // ignored.
  environment_.set("LUM_RAYS_KEY_SHADERS", "  +42x");
  RaysPlaceKeeper set;
  open(set);
  EXPECT_EQ(set.keyTemplate.shaderKey, 42u);
  // This variable replaces the kept root passed to open.
  environment_.set("LUM_RAYS_KEPT_FOLDER", "/elsewhere");
  RaysPlaceKeeper moved;
  open(moved);
  EXPECT_EQ(moved.own.folder, "/elsewhere/test/box");
}

TEST_F(PlaceKeeperTest, ShippedBakesAreAskedForNowAndThen) {
  RaysPlaceKeeper keeper;
  open(keeper);
  // The first call asks at once. An empty answer finds nothing and returns false.
  EXPECT_FALSE(keeper.lookForShipped());
  EXPECT_EQ(asked, 1) << "the first call asks at once";
  // The next 60 calls do not ask; the one after does. So the wait is 61 calls.
  for (int call = 0; call < 60; ++call) keeper.lookForShipped();
  EXPECT_EQ(asked, 1);
  keeper.lookForShipped();
  EXPECT_EQ(asked, 2) << "the 61st call after asks again";
  // A "later" answer sets fetchFailed and stretches the wait: 3600 calls pass with no ask, and the
  // 3601st asks.
  answer.later = true;
  for (int call = 0; call < 61; ++call) keeper.lookForShipped();
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(keeper.fetchFailed);
  for (int call = 0; call < 3600; ++call) keeper.lookForShipped();
  EXPECT_EQ(asked, 3);
  answer = {};
  answer.never = true;
  keeper.lookForShipped();
  EXPECT_EQ(asked, 4);
  // A "never" answer stops asking for good.
  for (int call = 0; call < 5000; ++call) keeper.lookForShipped();
  EXPECT_EQ(asked, 4) << "never again";
}

TEST_F(PlaceKeeperTest, AFoundFolderOpensTheShippedKeeper) {
  RaysPlaceKeeper keeper;
  int handle = 0;
  // Non-null device and queue let the shipped keeper take up.
  keeper.device = keeper.queue = &handle;
  open(keeper);
  // Pretends picture 0 was already tried at 10×10.
  keeper.kept[0].triedWidth = keeper.kept[0].triedHeight = 10;
  answer.folder = "/shipped/test/box";
  EXPECT_TRUE(keeper.lookForShipped());
  EXPECT_EQ(keeper.shipped.folder, "/shipped/test/box");
  // Finding a shipped folder clears the tried size, so the picture tries again against it.
  EXPECT_EQ(keeper.kept[0].triedWidth, 0u) << "every picture tries again";
  // Once a folder is found, later calls neither ask nor report a new find.
  EXPECT_FALSE(keeper.lookForShipped());
  EXPECT_EQ(asked, 1);
}

// A picture is tried once for each film size; a place on its own clock tries its own kept pictures only when
// keeping was asked for.
TEST_F(PlaceKeeperTest, TakeUpIsTriedOnceASizeAndNotOnItsOwnClock) {
  RaysBake bake;
  RaysPassSettings settings;
  // The encoder has a 1920×1080 frame and no handles.
  const FrameEncoder encoder{nullptr, {1920, 1080}, nullptr};
  RaysPlaceKeeper keeper;
  open(keeper);
  keeper.ownClock = true;
  // On its own clock, without keep mode, nothing is tried and the tried width stays 0.
  keeper.takeUp(bake, 0, encoder, settings, 1.5f, RaysSize{960, 540, 2}, nullptr, 0);
  EXPECT_EQ(keeper.kept[0].triedWidth, 0u) << "not tried on its own clock";
  keeper.ownClock = false;
  keeper.takeUp(bake, 0, encoder, settings, 1.5f, RaysSize{960, 540, 2}, nullptr, 0);
  // The tried size records the film size, and the picture's aspect is kept for its key.
  EXPECT_EQ(keeper.kept[0].triedWidth, 960u);
  EXPECT_EQ(keeper.kept[0].triedHeight, 540u);
  EXPECT_EQ(keeper.aspects[0], 1.5f);
  // A call for picture 1 leaves aspects[0] at 1.5.
  keeper.takeUp(bake, 1, encoder, settings, 2.0f, RaysSize{960, 540, 2}, nullptr, 0);
  EXPECT_EQ(keeper.aspects[0], 1.5f) << "no second picture";
  // LUM_RAYS_KEEP lets a place on its own clock try its kept pictures.
  environment_.set("LUM_RAYS_KEEP", "1");
  RaysPlaceKeeper asked;
  open(asked);
  asked.ownClock = true;
  asked.takeUp(bake, 0, encoder, settings, 1.5f, RaysSize{960, 540, 2}, nullptr, 0);
  EXPECT_EQ(asked.kept[0].triedWidth, 960u) << "keeping asked for";
}

std::string fileBytes(const std::string& path) {
  // Reads the whole file as bytes. A missing file gives an empty string, which the loop below
  // treats as a failure.
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The build's key line of the test box is the kept hash of its modules, and its library every module in name order.
TEST(ShaderKeyFilesTest, TheBuildKeysThePlacesModules) {
  const std::string build = buildFolder();
  std::string modules;
  // The box key hashes these nine modules joined in this listed order, not in name order.
  for (const char* name : {"testTraceFragment", "testPlateLightFragment", "testPlateFragment", "testGuideFragment",
                           "testSmoothFragment", "fullscreenVertex", "raysBlockVertex", "raysDevelopFragment",
                           "raysCarryFragment"}) {
    const std::string bytes = fileBytes(build + "/Shaders/" + name + ".spv");
    ASSERT_FALSE(bytes.empty()) << name;
    modules += bytes;
  }
  EXPECT_EQ(shaderKeyOf(keyFileText(build + "/Resources/ray_shaders.txt"), "box"), keptHash(modules));
  std::vector<std::string> names;
  // The library is every .spv file sorted by file name and joined, and shaders.bin must equal it
  // byte for byte.
  for (const auto& entry : std::filesystem::directory_iterator(build + "/Shaders")) {
    if (entry.path().extension() == ".spv") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string library;
  for (const std::string& name : names) library += fileBytes(build + "/Shaders/" + name);
  EXPECT_EQ(fileBytes(build + "/Resources/shaders.bin"), library);
  EXPECT_TRUE(std::filesystem::exists(build + "/Resources/painting_shaders.txt"));
}

TEST_F(PlaceKeeperTest, KeysCarryThePicturesAspect) {
  RaysPlaceKeeper keeper;
  open(keeper);
  keeper.aspects[0] = 1.5f;
  // Picture 0 at a 64×32 film.
  const RaysKeptKey key = keeper.keyFor(0, 64, 32);
  const float aspect = 1.5f;
  // The scene hash is keptHash of the four bytes of the float aspect 1.5.
  EXPECT_EQ(key.sceneHash, keptHash(&aspect, 4));
  EXPECT_EQ(key.width, 64u);
  EXPECT_EQ(key.dice, 9u);
  EXPECT_EQ(key.bounces, 2u);
}

}  // namespace
}  // namespace lum::testing
