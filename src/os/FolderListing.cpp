/*
 * Tells what a path is and lists a folder's entries through the POSIX directory calls.
 * folderEntries reads entries until `most` are kept or the listing ends, and for each one
 * isFolderEntry trusts the entry's own type, asking natureOf only for links and unknown types.
 */
#include "os/FolderListing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string_view>

namespace lum::os {
namespace {

bool isFolderEntry(const std::string& folder, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  // Links and file systems that do not say are asked about the entry itself.
  return natureOf(folder + "/" + entry.d_name) == PathNature::folder;
}

}  // namespace

PathNature natureOf(const std::string& path) {
  struct stat facts {};
  if (path.empty() || ::stat(path.c_str(), &facts) != 0) return PathNature::missing;
  return S_ISDIR(facts.st_mode) ? PathNature::folder : PathNature::file;
}

std::vector<FolderEntry> folderEntries(const std::string& folder, std::size_t most) {
  std::vector<FolderEntry> entries;
  DIR* listing = folder.empty() ? nullptr : ::opendir(folder.c_str());
  if (listing == nullptr) return entries;
  // A `most` of zero keeps nothing but still opens and closes the folder.
  while (entries.size() < most) {
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({std::string(name), isFolderEntry(folder, *entry), name.front() == '.'});
  }
  ::closedir(listing);
  return entries;
}

}  // namespace lum::os
