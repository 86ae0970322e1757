/*
 * Each loader text is split at commas, and stars and spaces are trimmed from every piece. Each
 * piece's extension is taken by extensionOf and kept when isPictureExtension accepts it. The kept
 * list falls back to ten usual extensions when nothing passes, then is sorted and stripped of
 * duplicates.
 */
#include "win/PictureExtensions.h"

#include <algorithm>

#include "os/PictureLoader.h"

namespace lum::win {
namespace {

std::string_view trimmed(std::string_view piece) {
  while (!piece.empty() && (piece.front() == '*' || piece.front() == ' ')) piece.remove_prefix(1);
  while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
  return piece;
}

// Icons, cursors and texture containers are read by loaders but are not pictures a person chooses to show.
bool isPictureExtension(std::string_view piece, const std::string& extension) {
  // The extension must be as long as the whole piece, so a piece such as "photo.jpg", whose
  // extension is only its tail, is dropped; pieces run from 2 to 16 characters.
  if (piece.size() < 2 || piece.size() > 16 || piece.front() != '.' || extension.size() != piece.size()) return false;
  if (extension.find_first_of(" ;*?") != std::string::npos) return false;
  return extension != ".ico" && extension != ".icon" && extension != ".cur" && extension != ".dds";
}

}  // namespace

std::vector<std::string> tidyExtensions(const std::vector<std::string>& texts) {
  std::vector<std::string> kept;
  for (const std::string& text : texts) {
    std::string_view rest = text;
    while (true) {
      const std::size_t comma = rest.find(',');
      const std::string_view piece = trimmed(rest.substr(0, comma));
      if (!piece.empty()) {
        std::string extension = extensionOf(piece);
        if (isPictureExtension(piece, extension)) kept.push_back(std::move(extension));
      }
      // The last piece is handled before this break, so text without a comma still counts once,
      // and an empty piece after a trailing comma is skipped.
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  if (kept.empty()) kept = {".bmp", ".dib", ".gif", ".jfif", ".jpe", ".jpeg", ".jpg", ".png", ".tif", ".tiff"};
  std::sort(kept.begin(), kept.end());
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  return kept;
}

std::vector<std::string> pictureExtensions() { return tidyExtensions(os::pictureLoaderExtensionTexts()); }

}  // namespace lum::win
