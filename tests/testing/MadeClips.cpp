/*
 * Builds ffmpeg command lines from lavfi sources and options and runs them through commandOutput;
 * success is judged only by ffmpeg's exit status, and its output is ignored.
 */
#include "testing/MadeClips.h"

#include "testing/ChildProcess.h"

namespace lum::testing {
namespace {

bool run(const std::string& arguments, const std::string& path) {
  int status = -1;
  // -y overwrites an existing file, -nostdin stops ffmpeg from reading input, and the path is
  // single-quoted for the shell.
  commandOutput("ffmpeg -hide_banner -loglevel error -nostdin -y " + arguments + " '" + path + "'", &status);
  return status == 0;
}

}  // namespace

bool makeClip(const std::string& path, const std::string& graph, const std::string& extra) {
  return run("-f lavfi -i '" + graph + "' -c:v libx264 -preset ultrafast -pix_fmt yuv420p " + extra, path);
}

bool makeTurnedCopy(const std::string& from, const std::string& path, int degrees) {
  return run("-i '" + from + "' -c copy -metadata:s:v:0 rotate=" + std::to_string(degrees), path);
}

bool makeSoundOnlyFile(const std::string& path) { return run("-f lavfi -i sine=d=0.5 -c:a aac", path); }

}  // namespace lum::testing
