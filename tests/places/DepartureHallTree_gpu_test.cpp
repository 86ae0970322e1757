// The station hall's tree handed to lavapipe once: the line that tells its faces, boxes and depth, nothing again
// on a second call, and an empty hall refused once with its line and then without trying again.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "places/vol5/DepartureHall.h"
#include "places/vol5/DepartureHallTree.h"
#include "render/DeviceFixture.h"

namespace lum::testing {
namespace {

constexpr const char* kTag = "DepartureEffect 0.1";

class DepartureHallTreeTest : public DeviceTest {};

TEST_F(DepartureHallTreeTest, TheTreeIsMadeOnceAndAnEmptyHallIsRefusedOnce) {
  const DepartureHall hall = DepartureHall::build();
  DepartureHallTree tree;
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(tree.make(&device(), hall, kTag)) << said();
  EXPECT_TRUE(tree.make(&device(), hall, kTag));
  const std::string made = ::testing::internal::GetCapturedStderr();
  std::size_t faces = 0, boxes = 0;
  int deep = 0;
  double megabytes = 0;
  ASSERT_EQ(std::sscanf(made.c_str(),
                        "DepartureEffect 0.1: the hall's tree is made, to be traced in software: %zu faces, %zu boxes, "
                        "%d deep, %lf MB.\n",
                        &faces, &boxes, &deep, &megabytes),
            4)
      << made;
  EXPECT_EQ(made.find('\n'), made.size() - 1) << "one line only: " << made;
  EXPECT_LE(faces, hall.triangles());
  EXPECT_GT(faces, hall.triangles() * 9 / 10);
  EXPECT_LE(deep, 31);
  EXPECT_NEAR(megabytes, double(boxes * 64 + faces * 96) / 1048576.0, 0.05);
  EXPECT_TRUE(tree.buffers().made());

  const DepartureHall empty;
  DepartureHallTree none;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(none.make(&device(), empty, kTag));
  EXPECT_FALSE(none.make(&device(), empty, kTag));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "DepartureEffect 0.1: the hall's tree holds no face, so nothing can be traced.\n");
  DepartureHallTree noDevice;
  EXPECT_FALSE(noDevice.make(nullptr, hall, kTag));
}

}  // namespace
}  // namespace lum::testing
