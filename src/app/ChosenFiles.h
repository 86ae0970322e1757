#pragma once
// The shell's side of the user's chosen pictures and videos: their list files read at start, and the save
// callbacks through which every new list text reaches its file on the background writer.
#include <functional>
#include <optional>
#include <string>

namespace lum::win {

class WriteBehind;

// The whole list file, at most one byte past the largest a list may be (so that a longer file reads as too
// long); nothing for an empty path or a file that cannot be read.
std::optional<std::string> readKeptList(const std::string& path);

// Queues each text under `key` ("pictures" or "videos"), a later text replacing one still waiting, and keeps it
// at `path`; with an empty path the text is dropped.
std::function<void(std::string)> listSaver(WriteBehind& writer, std::string path, const char* key);

}  // namespace lum::win
