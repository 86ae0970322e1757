/*
 * Names a plate's camera or stop folders and its index line, and writes a plate of several cameras
 * as a whole: every camera into folder.new, then plate.txt, then putInPlace swaps it with the old
 * folder. Failures before the swap log a line and remove the .new, leaving the old plate where it
 * was. A single camera is written straight into the folder.
 */
#include "painting/PlateWriter.h"

#include <filesystem>
#include <system_error>

#include "os/Files.h"
#include "os/Log.h"

namespace lum {
namespace {

namespace fs = std::filesystem;
constexpr const char* kTag = "PaintingEffect 1.0";

// Removes a folder this writer made (its ".new" or the old plate it replaced); a missing one counts as removed.
bool removeMade(const std::string& folder, std::string& why) {
  std::error_code error;
  fs::remove_all(folder, error);
  if (error) why = error.message();
  return !error;
}

// The new plate put where the old one was: the old moved aside, the new renamed over, the old removed; where the
// new cannot be moved in, the old goes back.
bool putInPlace(const std::string& made, const std::string& folder, std::string& why) {
  std::error_code error;
  const std::string aside = folder + ".old";
  const bool hadOld = fs::exists(folder, error);
  if (hadOld) {
    // A stale .old from an earlier swap is cleared first so the rename aside has a free name.
    if (!removeMade(aside, why)) return false;
    fs::rename(folder, aside, error);
    if (error) {
      why = error.message();
      return false;
    }
  }
  fs::rename(made, folder, error);
  if (error) {
    why = error.message();
    // The new folder could not move in, so the old one is renamed back; an error from that rename
    // is not reported.
    if (hadOld) fs::rename(aside, folder, error);
    return false;
  }
  // A leftover .old that cannot be removed does not fail the swap, because the new plate is
  // already in place.
  if (hadOld) removeMade(aside, why);
  return true;
}

}  // namespace

std::string plateCameraFolder(int index, int count, bool swings) {
  if (count < 2 || index < 0 || index >= count) return {};
  return (swings ? "stop" : "camera") + std::to_string(index + 1);
}

std::string plateFragmentName(std::string_view traceFragment) {
  constexpr std::string_view kEnding = "TraceFragment";
  // The stem must be non-empty: "TraceFragment" alone gives an empty name, as does any name not
  // ending in it.
  if (traceFragment.size() <= kEnding.size() || !traceFragment.ends_with(kEnding)) return {};
  return std::string(traceFragment.substr(0, traceFragment.size() - kEnding.size())) + "PlateFragment";
}

std::string plateIndexLine(const std::string& name, const std::string& sizeTag, int count, bool swings) {
  return "plate " + name + " " + sizeTag + ", seen from " + std::to_string(count) + " " +
         (swings ? "stops" : "cameras") + ": " + plateCameraFolder(0, count, swings) + "/ to " +
         plateCameraFolder(count - 1, count, swings) + "/, each a whole plate of its own (its plate.txt)\n";
}

bool writeCameraPlates(const std::string& folder, const std::string& name, const std::string& sizeTag, int cameras,
                       bool swings, const PlateCameraWriter& write) {
  // One camera needs no staging; the writer's own result is returned.
  if (cameras < 2) return write(0, folder);
  const std::string made = folder + ".new";
  std::string why;
  if (!removeMade(made, why)) {
    logErr("%s: %s: its older plate in %s could not be cleared (%s), so no new one is made there; move that folder "
           "aside and make the plate again.\n", kTag, name.c_str(), made.c_str(), why.c_str());
    return false;
  }
  bool whole = os::makeFolders(fs::absolute(made).string()) == 0;
  // Cameras go into made/camera1 onward (stop1 for a swinging painting), and the loop stops at the
  // first one that fails.
  for (int k = 0; k < cameras && whole; ++k) whole = write(k, made + "/" + plateCameraFolder(k, cameras, swings));
  if (whole && os::replaceWhole(made + "/plate.txt", plateIndexLine(name, sizeTag, cameras, swings)).failed !=
                   os::ReplaceResult::Step::done) {
    logErr("%s: %s: its plate.txt could not be written in %s.\n", kTag, name.c_str(), made.c_str());
    whole = false;
  }
  if (whole && !putInPlace(made, folder, why)) {
    logErr("%s: %s: its plate could not be put in place in %s (%s); the older one is kept.\n", kTag, name.c_str(),
           folder.c_str(), why.c_str());
    whole = false;
  }
  if (!whole) removeMade(made, why);
  return whole;
}

}  // namespace lum
