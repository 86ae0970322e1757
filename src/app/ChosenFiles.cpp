/*
 * Reads the kept picture and video lists and builds the callbacks that hand each new list text to
 * the background writer.
 */
#include "app/ChosenFiles.h"

#include <utility>

#include "app/Folders.h"
#include "app/WriteBehind.h"
#include "os/Files.h"
#include "win/KeptChoices.h"

namespace lum::win {

std::optional<std::string> readKeptList(const std::string& path) {
  if (path.empty()) return std::nullopt;
  return os::readUpTo(path, kLargestChoiceFile + 1);
}

std::function<void(std::string)> listSaver(WriteBehind& writer, std::string path, const char* key) {
  return [&writer, path = std::move(path), key](std::string text) {
    if (path.empty()) return;
    // The saver holds the writer by reference, so the writer must outlive it; the queued job keeps
    // its own path, key and text.
    writer.put(key, [path, key, text = std::move(text)] { keepFile(path, text, key); });
  };
}

}  // namespace lum::win
