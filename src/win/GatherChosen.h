#pragma once
// Turns the paths the user chose (files and folders) into the plain list of files to show: a chosen file is taken
// as it is; a chosen folder gives the files directly inside it whose extension a decoder takes, in natural name
// order, leaving out hidden files and folders. Duplicates are dropped and missing paths counted. The file system is
// reached only through a PictureLook, so the gathering itself is plain logic.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lum::win {

enum class PathKind { missing = 0, file = 1, folder = 2 };

struct FolderItem {
  std::string name;  // no folder part
  bool isFolder = false;
  bool hidden = false;
};

// What the gathering may ask of the file system; either may be empty.
struct PictureLook {
  std::function<PathKind(const std::string& path)> kindOf;
  std::function<std::vector<FolderItem>(const std::string& folder)> itemsOf;
};

struct GatherResult {
  std::vector<std::string> found;   // the files to show, in showing order
  std::uint64_t missing = 0;        // chosen paths that were not there (or could not be asked about)
  std::uint64_t heicUnopenable = 0;  // HEIC and HEIF files in chosen folders while no decoder takes them
};

inline constexpr std::size_t kMostGathered = 100000;
inline constexpr std::size_t kMostFolderItems = 200000;

// The look over this computer's file system: links followed, a folder listed up to its first 200,000 items,
// names beginning with "." hidden.
PictureLook fileSystemLook();

// `extensions` are lower-case with their dot (".jpg"). Never fails.
GatherResult gatherChosen(std::span<const std::string> chosen, const PictureLook& look,
                          std::span<const std::string> extensions);

// The folder, a "/" unless it is empty or already ends in one, then the name.
std::string joinPath(std::string_view folder, std::string_view name);

}  // namespace lum::win
