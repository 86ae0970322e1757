// The bake and plate check tools on the software graphics: a kept picture written, taken up by a second run and
// refused once damaged; and the test box's plate written and read back with its lamp's light worked out.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "render/DeviceFixture.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

// Whether `part` occurs anywhere in `text`.
bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Three runs of the tool share one kept folder. The first traces 64 frames and keeps its picture.
// The second takes that picture up and adds 2 frames, for 66 rays. The third finds a byte of the
// kept file changed and refuses it.
TEST(BakeCheckTool, KeepsTakesUpAndRefusesADamagedPicture) {
  useSoftwareGraphics();
  TempFolder folder;
  // The variable assignment in front of the command applies to that command only, and points the
  // tool's kept folder into the temporary folder.
  const std::string run = "LUM_RAYS_KEPT_FOLDER=" + folder.file("kept") + " " + buildFolder() +
                          "/tools/lum-bake-check --size 256x144 ";
  int status = -1;
  std::string output = commandOutput(run + "--frames 64 --keep 2>&1", &status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_TRUE(holds(output, "state 2 at 64 rays a pixel")) << output;
  const std::string kept = folder.file("kept/test/box/256x144/group0.kept");
  ASSERT_TRUE(fs::exists(kept)) << output;
  // 200 bytes of head plus 10 bytes a pixel, the same layout as the kept size checked in the bake
  // tests: 200 + 256·144·10 = 368,840.
  EXPECT_EQ(fs::file_size(kept), 368'840u);
  std::string magic(7, '\0');
  std::ifstream(kept, std::ios::binary).read(magic.data(), 7);
  EXPECT_EQ(magic, "LUMPNTG");

  output = commandOutput(run + "--frames 2 2>&1", &status);
  EXPECT_TRUE(holds(output, ": picture 1 of 1 taken up at 256 by 144: 64 rays a pixel, ")) << output;
  EXPECT_TRUE(holds(output, "state 2 at 66 rays a pixel")) << output;

  {
    std::fstream file(kept, std::ios::in | std::ios::out | std::ios::binary);
    // Byte 5000 lies past the 200-byte head, among the pixels, which is why the refusal names
    // damaged pixels.
    file.seekp(5000);
    file.put('\x5a');
  }
  output = commandOutput(run + "--frames 2 2>&1", &status);
  EXPECT_TRUE(holds(output, ": what is kept at " + kept + " is not taken up: its pixels are damaged.")) << output;
}

TEST(PlateCheckTool, WritesTheBoxsPlateAndReadsItBack) {
  useSoftwareGraphics();
  TempFolder folder;
  int status = -1;
  const std::string output =
      commandOutput("LUM_RAYS_PLATE=" + folder.file("plates") + " " + buildFolder() + "/tools/lum-plate-check 2>&1",
                    &status);
  EXPECT_EQ(status, 0) << output;
  const std::string plate = folder.file("plates/test/box");
  EXPECT_TRUE(holds(output, "test: its plate written, 128x72, 1 groups, in " + plate + ".")) << output;
  struct Layer {
    const char* name;
    std::uintmax_t bytes;
  } layers[] = {{"depth.f32", 36'864}, {"kind.f16", 18'432}, {"shadow_1.f32", 6'291'456}, {"probes_g1.f16", 110'592}};
  for (const Layer& layer : layers) {
    ASSERT_TRUE(fs::exists(plate + "/" + layer.name)) << layer.name;
    EXPECT_EQ(fs::file_size(plate + "/" + layer.name), layer.bytes) << layer.name;
  }
  std::ifstream text(plate + "/plate.txt", std::ios::binary);
  std::string head;
  std::getline(text, head);
  EXPECT_TRUE(head.starts_with("plate test 128x72, the first surface")) << head;
  // getline splits only on LF, so a CR left at the end of the head shows the line ended in CR LF.
  EXPECT_TRUE(head.ends_with("\r")) << "lines end in CR LF";
  // Once the plate is finished, no ".making" folder is left next to it.
  EXPECT_FALSE(fs::exists(plate + ".making"));
  float red = 0, green = 0, blue = 0, share = 0;
  ASSERT_EQ(std::sscanf(output.substr(output.find("lamp 1 gives")).c_str(), "lamp 1 gives %g %g %g", &red, &green, &blue), 3)
      << output;
  EXPECT_NEAR(red, 2.0f, 0.02f);
  EXPECT_NEAR(blue, 2.0f, 0.02f);
  ASSERT_EQ(std::sscanf(output.substr(output.find("direct share")).c_str(), "direct share %g", &share), 1) << output;
  EXPECT_GT(share, 0.99f);
}

}  // namespace
}  // namespace lum::testing
