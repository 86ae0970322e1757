// Where a painting's plate goes: the names of its cameras' folders and of its plate fragment, the top index
// line, and a plate of several cameras made whole beside the old one before it replaces it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "painting/PlateWriter.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

TEST(PlateWriter, CameraFoldersAndPlateFragmentsAreNamedFromTheirCountsAndTraceFragments) {
  struct Folder {
    int index, count;
    bool swings;
    const char* name;
  };
  // Folder names count from one: index 0 of 3 swinging cameras is "stop1", index 2 of 3 fixed ones
  // is "camera3". A single camera, or an index outside 0 to count - 1, gives "".
  for (const Folder& c : {Folder{0, 3, true, "stop1"}, Folder{2, 3, false, "camera3"}, Folder{0, 1, false, ""},
                          Folder{3, 3, false, ""}, Folder{-1, 2, true, ""}}) {
    EXPECT_EQ(plateCameraFolder(c.index, c.count, c.swings), c.name) << c.index << " of " << c.count;
  }
  struct Fragment {
    const char* trace;
    const char* plate;
  };
  // A trailing "TraceFragment" becomes "PlateFragment". A name without that ending, or with
  // nothing before it, gives "".
  for (const Fragment& c : {Fragment{"delftRoomTraceFragment", "delftRoomPlateFragment"},
                            Fragment{"xTraceFragment", "xPlateFragment"}, Fragment{"TraceFragment", ""},
                            Fragment{"delftRoomTrace", ""}, Fragment{"", ""}}) {
    EXPECT_EQ(plateFragmentName(c.trace), c.plate) << c.trace;
  }
  // Swinging cameras are called stops in the index line, and their folders stop1/ to stop3/.
  EXPECT_EQ(plateIndexLine("advent", "1920x1200", 3, true),
            "plate advent 1920x1200, seen from 3 stops: stop1/ to stop3/, each a whole plate of its own (its "
            "plate.txt)\n");
}

void writeFile(const std::string& path, const std::string& text) {
  // std::ofstream makes no folders, so the parent folders are created first.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
}

// A camera writer that writes one layer into its folder, failing at camera `failsAt`.
PlateCameraWriter layersFailingAt(int failsAt) {
  // The lambda keeps its own copy of failsAt. It returns false for that camera; for every other
  // camera it writes a file "layer" holding the camera's number.
  return [failsAt](int camera, const std::string& folder) {
    if (camera == failsAt) return false;
    writeFile(folder + "/layer", std::to_string(camera));
    return true;
  };
}

TEST(PlateWriter, APlateOfSeveralCamerasReplacesTheOldOnlyWhenWhole) {
  struct Case {
    const char* what;
    bool oldPlate, staleNew;
    int failsAt;
    bool written;
  };
  const Case cases[] = {
      {"over an old plate", true, false, -1, true},
      {"where there was none", false, false, -1, true},
      {"beside a stale unfinished one", true, true, -1, true},
      {"a camera fails", true, false, 1, false},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    const std::string folder = temp.path() + "/plates/delftroom/480x300";
    if (c.oldPlate) writeFile(folder + "/old.txt", "the last good plate");
    // A leftover ".new" folder with a "half" file inside. A finished plate must not carry that
    // file over (checked below).
    if (c.staleNew) writeFile(folder + ".new/camera1/half", "left by a failed run");
    // Two cameras that do not swing, so the folders are camera1/ and camera2/.
    const bool written = writeCameraPlates(folder, "delftroom", "480x300", 2, false, layersFailingAt(c.failsAt));
    EXPECT_EQ(written, c.written) << c.what;
    // Whether the write succeeds or fails, no ".new" or ".old" folder is left beside the plate.
    EXPECT_FALSE(fs::exists(folder + ".new")) << c.what << ": nothing it made is left beside";
    EXPECT_FALSE(fs::exists(folder + ".old")) << c.what;
    if (c.written) {
      EXPECT_TRUE(fs::exists(folder + "/camera1/layer")) << c.what;
      EXPECT_TRUE(fs::exists(folder + "/camera2/layer")) << c.what;
      EXPECT_FALSE(fs::exists(folder + "/camera1/half")) << c.what;
      // The old plate's file is gone, so the new plate replaces the folder's contents rather than
      // joining them.
      EXPECT_FALSE(fs::exists(folder + "/old.txt")) << c.what;
      std::ifstream index(folder + "/plate.txt");
      std::string line;
      std::getline(index, line);
      EXPECT_EQ(line, "plate delftroom 480x300, seen from 2 cameras: camera1/ to camera2/, each a whole plate of its "
                      "own (its plate.txt)") << c.what;
    } else {
      EXPECT_TRUE(fs::exists(folder + "/old.txt")) << c.what << ": the last good plate stays";
    }
  }
}

TEST(PlateWriter, ASingleCamerasPlateIsWrittenStraightIntoItsFolder) {
  TempFolder temp;
  const std::string folder = temp.path() + "/plate";
  std::string handed;
  // With one camera the writer is given the plate folder itself, and no plate.txt index is
  // written.
  EXPECT_TRUE(writeCameraPlates(folder, "plunge", "320x200", 1, false, [&](int, const std::string& f) {
    handed = f;
    return true;
  }));
  EXPECT_EQ(handed, folder);
  EXPECT_FALSE(fs::exists(folder + "/plate.txt"));
}

}  // namespace
}  // namespace lum::testing
