#pragma once
// The program's folders and kept files, and the two file operations the shell and its background jobs share.
// Paths are UTF-8 and composed with "/"; an empty path means the file or folder has no place in this run, and
// every operation given one does nothing or answers nothing.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lum::win {

std::string localDataFolder();  // $XDG_DATA_HOME or ~/.local/share; empty when neither exists
std::string programFolder();    // the folder of the program's own file, ending with "/"
std::string packageFolder();    // where shipped resources are installed: the program's folder here

std::string folderWithSlash(std::string_view folder);
std::string parentFolder(std::string_view path);

std::string productFolder(std::string_view base);       // base/Sonorelume
std::string settingsPath(std::string_view base);        // base/Sonorelume/settings.txt
std::string pipelineCachePath(std::string_view base);   // base/Sonorelume/pipelines.bin
std::string picturesListPath(std::string_view base);    // base/Sonorelume/pictures.txt
std::string videosListPath(std::string_view base);      // base/Sonorelume/videos.txt
std::string pipelinesListPath(std::string_view base);   // base/Sonorelume/pipelines.txt
std::string openingNotePath(std::string_view base);    // base/Sonorelume/opening.txt
std::string cachesFolderPath(std::string_view base);    // base/Sonorelume/Caches
std::string resourcesFolderPath(std::string_view folder);  // folder/Resources

// The whole pipeline cache file, or empty when missing, empty, above 1 GiB or not readable whole.
std::vector<std::byte> readFileBytes(const std::string& path);

// The one way a kept file is written: beside it with ".new" appended, flushed, then moved over it. Failures
// are logged under the label ("settings: could not keep ...") and answer false; the old file then stays whole.
bool keepFile(const std::string& path, std::string_view bytes, const char* label);

}  // namespace lum::win
