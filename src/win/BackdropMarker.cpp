#include "win/BackdropMarker.h"

#include <cstdio>
#include <limits>

#include "os/Files.h"
#include "os/ProcessImage.h"
#include "win/DesktopSpot.h"

namespace lum::win {
namespace {

constexpr std::string_view markerWord = "backdrop ";
constexpr std::string_view ourImageEnding = "/sonorelume";
constexpr std::size_t markerReadLimit = 64;

// Whether the marker at `path` names another copy of the program that still runs: a second copy on the same
// folder must neither write over nor delete the marker of the first, which still covers the desktop.
bool anotherCopysMarker(const std::string& path) {
  const std::optional<std::string> text = os::readUpTo(path, markerReadLimit);
  if (!text) return false;
  const std::optional<std::uint32_t> owner = backdropMarkerOwner(*text);
  return owner && *owner != os::ownProcessId() && isOurProcess(*owner);
}

}  // namespace

std::string backdropMarkerPath(std::string_view folder) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  return path + "backdrop.txt";
}

std::string backdropMarkerText(std::uint32_t processId) {
  return std::string(markerWord) + std::to_string(processId) + "\n";
}

std::optional<std::uint32_t> backdropMarkerOwner(std::string_view text) {
  text = text.substr(0, markerReadLimit);
  if (text.size() <= markerWord.size() || !text.starts_with(markerWord)) return std::nullopt;
  std::uint64_t number = 0;
  std::size_t at = markerWord.size();
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    number = number * 10 + static_cast<std::uint64_t>(text[at] - '0');
    if (number > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  if (at == markerWord.size() || number == 0) return std::nullopt;
  if (at < text.size() && text[at] != '\r' && text[at] != '\n') return std::nullopt;
  return static_cast<std::uint32_t>(number);
}

bool isOurImage(std::string_view imagePath) { return imagePath.ends_with(ourImageEnding); }

bool isOurProcess(std::uint32_t processId) { return isOurImage(os::runningImage(processId)); }

// Kept whole: a marker cut short by a crash in mid-write would name no process and cost the next run a
// needless repaint, or name the wrong one.
void markBackdrop(std::string_view folder, bool covering) {
  if (folder.empty()) return;
  const std::string path = backdropMarkerPath(folder);
  if (anotherCopysMarker(path)) return;
  if (!covering) {
    std::remove(path.c_str());
    return;
  }
  os::makeFolder(std::string(folder));
  os::replaceWhole(path, backdropMarkerText(os::ownProcessId()));
}

bool recoverBackdrop(std::string_view folder, os::DesktopWindows& desktop) {
  if (folder.empty()) return false;
  const std::string path = backdropMarkerPath(folder);
  const std::optional<std::string> text = os::readUpTo(path, markerReadLimit);
  if (!text) return false;
  const std::optional<std::uint32_t> owner = backdropMarkerOwner(*text);
  if (owner && isOurProcess(*owner)) return false;
  const os::DesktopTree tree = desktop.tree();
  const std::uint64_t host = findDesktop(tree).host;
  redrawDesktop(desktop, host);
  if (tree.root != host) redrawDesktop(desktop, tree.root);
  std::remove(path.c_str());
  return true;
}

}  // namespace lum::win
