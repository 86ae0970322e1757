#pragma once
// What a path is, and what a folder holds, as the file system tells it; for gathering the files a person chose.
#include <cstddef>
#include <string>
#include <vector>

namespace lum::os {

enum class PathNature { missing, file, folder };

// Following links; a path that cannot be asked about is missing. Anything that is not a folder is a file.
PathNature natureOf(const std::string& path);

struct FolderEntry {
  std::string name;  // no folder part
  bool isFolder = false;  // a folder, or a link to one
  bool hidden = false;    // the desktop's hidden files: names that begin with "."
};

// The entries of the folder other than "." and "..", in the file system's order, at most `most` of them; none
// when it cannot be opened.
std::vector<FolderEntry> folderEntries(const std::string& folder, std::size_t most);

}  // namespace lum::os
