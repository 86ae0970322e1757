/*
 * Gathers the files to show from chosen paths: gatherChosen walks the choices in order, asks the
 * PictureLook what each path is, and feeds files and folder listings into a Gathering. The
 * Gathering drops repeats by a key with doubled slashes collapsed and stops taking files at
 * kMostGathered. fileSystemLook answers those questions from the real file system, and joinPath
 * builds each folder file's path.
 */
#include "win/GatherChosen.h"

#include <algorithm>
#include <unordered_set>

#include "os/FolderListing.h"
#include "win/NaturalOrder.h"
#include "win/PathExtension.h"

namespace lum::win {
namespace {

bool isHeic(std::string_view extension) { return extension == ".heic" || extension == ".heif"; }

bool listed(std::span<const std::string> extensions, std::string_view extension) {
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

// The same file written two ways ("/pics//a.jpg", "/pics/a.jpg") has one key. Letter case is kept: names that
// differ in case are different files here.
std::string keyOf(std::string_view path) {
  std::string key;
  key.reserve(path.size());
  for (const char c : path) {
    // Only repeated slashes are dropped, so "//x" keys as "/x", while "a/./b" and "a/b" keep
    // different keys.
    if (c == '/' && !key.empty() && key.back() == '/') continue;
    key.push_back(c);
  }
  return key;
}

class Gathering {
 public:
  explicit Gathering(std::span<const std::string> extensions) : extensions_(extensions) {}

  void add(const std::string& path) {
    // The cap is tested before the repeat test, so once it is reached every further path is
    // dropped without being counted.
    if (result_.found.size() >= kMostGathered) return;
    // A repeat keeps the spelling and the place of its first appearance.
    if (!seen_.insert(keyOf(path)).second) return;
    result_.found.push_back(path);
  }

  void addFolder(const std::string& folder, const std::vector<FolderItem>& items) {
    std::vector<std::string_view> kept;
    for (const FolderItem& item : items) {
      // Hidden files include the desktop's dot-files (and the "._" shadows other systems leave beside pictures).
      if (item.isFolder || item.hidden || item.name.empty() || item.name.front() == '.') continue;
      const std::string extension = extensionOf(item.name);
      // A HEIC or HEIF name counts as unopenable only when the extensions do not list it; a listed
      // one is kept like any other.
      if (listed(extensions_, extension)) {
        kept.push_back(item.name);
      } else if (isHeic(extension)) {
        ++result_.heicUnopenable;
      }
    }
    // kept holds views into items, which lives for this whole call; sorting before adding makes
    // the showing order follow natural order within each folder.
    std::sort(kept.begin(), kept.end(), [](std::string_view a, std::string_view b) { return naturalCompare(a, b) < 0; });
    for (const std::string_view name : kept) add(joinPath(folder, name));
  }

  void countMissing() { ++result_.missing; }
  GatherResult take() { return std::move(result_); }

 private:
  std::span<const std::string> extensions_;
  GatherResult result_;
  std::unordered_set<std::string> seen_;
};

}  // namespace

GatherResult gatherChosen(std::span<const std::string> chosen, const PictureLook& look,
                          std::span<const std::string> extensions) {
  Gathering gathering(extensions);
  for (const std::string& path : chosen) {
    // An empty kindOf reports every path as missing, and an empty itemsOf turns each folder into
    // an empty one.
    const PathKind kind = look.kindOf ? look.kindOf(path) : PathKind::missing;
    if (kind == PathKind::file) {
      gathering.add(path);
    } else if (kind == PathKind::folder) {
      gathering.addFolder(path, look.itemsOf ? look.itemsOf(path) : std::vector<FolderItem>{});
    } else {
      gathering.countMissing();
    }
  }
  return gathering.take();
}

PictureLook fileSystemLook() {
  PictureLook look;
  look.kindOf = [](const std::string& path) {
    switch (os::natureOf(path)) {
      case os::PathNature::file: return PathKind::file;
      case os::PathNature::folder: return PathKind::folder;
      case os::PathNature::missing: break;
    }
    return PathKind::missing;
  };
  look.itemsOf = [](const std::string& folder) {
    std::vector<FolderItem> items;
    for (os::FolderEntry& entry : os::folderEntries(folder, kMostFolderItems)) {
      items.push_back({std::move(entry.name), entry.isFolder, entry.hidden});
    }
    return items;
  };
  return look;
}

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

}  // namespace lum::win
