// A painting's cast and plate made at opening on the software graphics: the kernels its rows name, the cast's
// size asked of its own kernel and its buffers, and the refusals when a kernel is missing.
#include <gtest/gtest.h>

#include <string>

#include "painting/CastAndPlate.h"
#include "painting/PaintingRows.h"
#include "render/ComputeFixture.h"
#include "render/RenderDevice.h"

namespace lum::testing {
namespace {

using CastAndPlateTest = ComputeDeviceTest;

// Every field but the name, the cast kernel, the cast's size kernel and the kept flag stays as a
// default-constructed LiveThingRow leaves it, so the cases differ only in these.
LiveThingRow castRow(const char* kernel, const char* sizeKernel, bool kept) {
  LiveThingRow row;
  row.name = "delftroom", row.castKernel = kernel, row.castSizeKernel = sizeKernel, row.castKept = kept;
  return row;
}

// Each case opens a fresh cast at a height of width * 10 / 16 (1920 gives 1200, 3840 gives 2400),
// so the expected cast of 64 by 40 at 1920 doubles to 128 by 80 at 3840; stderr is captured around
// every open so that a refusal's line can be matched.
TEST_F(CastAndPlateTest, TheCastIsSizedByItsKernelAndRefusedWithoutOne) {
  struct Case {
    const char* what;
    LiveThingRow row;
    std::uint32_t width;
    CastOpening opened;
    std::uint32_t castWidth, castHeight;
    bool live;
    const char* line;
  };
  // A kept cast is sized like a live one but gets no live buffer, a row naming no kernels opens
  // with a 0 by 0 cast, and only a size kernel that cannot be made refuses, naming that kernel.
  const Case cases[] = {
      {"a cast at the reference size", castRow("kernelsDoubleKernel", "kernelsCastSizeKernel", false), 1920,
       CastOpening::Opened, 64, 40, true, nullptr},
      {"twice as wide", castRow("kernelsDoubleKernel", "kernelsCastSizeKernel", false), 3840, CastOpening::Opened, 128,
       80, true, nullptr},
      {"a kept cast has no live buffer", castRow("kernelsDoubleKernel", "kernelsCastSizeKernel", true), 1920,
       CastOpening::Opened, 64, 40, false, nullptr},
      {"no cast", castRow(nullptr, nullptr, false), 1920, CastOpening::Opened, 0, 0, false, nullptr},
      {"its size kernel missing", castRow("kernelsDoubleKernel", "noSuchSizeKernel", false), 1920, CastOpening::Refused,
       0, 0, false, "PaintingEffect 1.0: delftroom: its kernel noSuchSizeKernel could not be made."},
  };
  for (const Case& c : cases) {
    PaintingCast cast;
    ::testing::internal::CaptureStderr();
    const CastOpening opened =
        openCast(cast, &device(), &c.row, "delftRoomTraceFragment", c.width, c.width * 10 / 16, nullptr, "delftroom");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(opened, c.opened) << c.what << log;
    EXPECT_EQ(cast.width, c.castWidth) << c.what;
    EXPECT_EQ(cast.height, c.castHeight) << c.what;
    EXPECT_EQ(cast.live != nullptr, c.live) << c.what;
    // Only opened casts with a size get checked for buffers: the still buffer's length is four per
    // cell, so 64 by 40 expects 10240.
    if (c.opened == CastOpening::Opened && c.castWidth > 0) {
      ASSERT_NE(cast.still, nullptr) << c.what;
      EXPECT_EQ(cast.still->length(), std::uint64_t{c.castWidth} * c.castHeight * 4) << c.what;
      EXPECT_NE(cast.kernel, nullptr) << c.what;
    }
    // With no expected line the string is empty, so find returns 0 and the second check passes,
    // while the first demands that nothing starting with PaintingEffect was logged.
    const std::string line = c.line != nullptr ? c.line : "";
    EXPECT_EQ(log.find("PaintingEffect") != std::string::npos, !line.empty()) << c.what << log;
    EXPECT_NE(log.find(line), std::string::npos) << c.what << log;
  }
  // A cast asked of a null device is refused before any kernel is looked up, with exactly this one
  // line on stderr.
  PaintingCast cast;
  const LiveThingRow row = castRow("kernelsDoubleKernel", "kernelsCastSizeKernel", false);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(openCast(cast, nullptr, &row, "delftRoomTraceFragment", 1920, 1200, nullptr, "delftroom"),
            CastOpening::Refused);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "PaintingEffect 1.0: delftroom: its cast needs a render device.\n");
  // A kernel started ahead is taken before the graphics are asked.
  int asked = 0;
  // The maker hands back a squares kernel for the double kernel's name and nullptr for any other;
  // the open still succeeds, and exactly two calls to it are expected.
  const KernelMaker ahead = [&](const char* name) {
    ++asked;
    return std::string(name) == "kernelsDoubleKernel" ? device().makeKernel("kernelsSquaresKernel") : nullptr;
  };
  EXPECT_EQ(openCast(cast, &device(), &row, "delftRoomTraceFragment", 1920, 1200, ahead, "delftroom"),
            CastOpening::Opened);
  EXPECT_EQ(asked, 2);
  forget();
}

// A plate takes its kernel from the first row that names one; when that name cannot be made, the
// second row's is not tried, and opening fails with the missing name in the log.
TEST_F(CastAndPlateTest, ThePlateIsTheKernelARowNames) {
  LiveThingRow none, named, missing;
  named.plateKernel = "kernelsSquaresKernel";
  missing.plateKernel = "noSuchPlateKernel";
  struct Case {
    const char* what;
    const LiveThingRow* first;
    const LiveThingRow* second;
    bool swings;
    bool opened, made;
    const char* line;
  };
  const Case cases[] = {
      {"no row names one", &none, nullptr, false, true, false, nullptr},
      {"the second row's", &none, &named, false, true, true, nullptr},
      {"the first row's first", &named, &missing, false, true, true, nullptr},
      {"missing", &missing, &named, false, false, false,
       "PaintingEffect 1.0: delftroom: its plate's kernel noSuchPlateKernel could not be made.\n"},
      {"a swing without its kernels", &named, nullptr, true, false, false,
       "PaintingEffect 1.0: delftroom: its swing's kernels delftroomSwingKernel and delftroomSplatKernel could not "
       "be made.\n"},
  };
  for (const Case& c : cases) {
    PaintingPlate plate;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(openPlate(plate, &device(), c.first, c.second, "delftRoomTraceFragment", c.swings, 3, "delftroom"),
              c.opened)
        << c.what;
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(plate.kernel != nullptr, c.made) << c.what;
    EXPECT_NE(log.find(c.line != nullptr ? c.line : ""), std::string::npos) << c.what << log;
    // In every case, opened or refused, the plate's stop plates are left empty.
    EXPECT_TRUE(plate.stopPlatesA.empty()) << c.what;
  }
  // With no row naming a plate kernel, opening succeeds even with a null device.
  PaintingPlate plate;
  EXPECT_TRUE(openPlate(plate, nullptr, &none, nullptr, "delftRoomTraceFragment", false, 1, "delftroom"))
      << "no plate asks for no graphics";
  forget();
}

}  // namespace
}  // namespace lum::testing
