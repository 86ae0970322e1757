/*
 * Moves each unpacked size folder into the pack folder's paintings tree, setting aside whatever
 * already stands at its target and recording every step as a Move. Any failure rolls the recorded
 * moves back newest first, so the pack folder ends as it began, and answers cannotSave with a text
 * naming the step.
 */
#include "pack/PackInstall.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "os/Files.h"

namespace lum::win {
namespace {

namespace fs = std::filesystem;

// One size folder's move: the new folder from `from` to `to`, the older one at `to` set aside in `aside`.
struct Move {
  std::string from;
  std::string to;
  std::string aside;  // empty when nothing was there
  bool placed = false;
};

bool rename(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

// Undoes the moves made so far, newest first, so that the pack folder is as it was.
void putBack(std::vector<Move>& moves) {
  for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
    // A placed folder goes back to the unpacking first, which frees its target for the set-aside
    // folder on the next line.
    if (move->placed) rename(move->to, move->from);
    if (!move->aside.empty()) rename(move->aside, move->to);
  }
}

PackOutcome failed(std::vector<Move>& moves, std::string text) {
  putBack(moves);
  PackOutcome outcome;
  outcome.kind = PackOutcomeKind::cannotSave;
  outcome.text = std::move(text);
  return outcome;
}

std::optional<std::vector<fs::path>> listing(const fs::path& folder) {
  std::error_code error;
  std::vector<fs::path> entries;
  // Stops at the first error and reports it through error_code rather than an exception.
  for (fs::directory_iterator at(folder, error), end; !error && at != end; at.increment(error)) {
    entries.push_back(at->path());
  }
  if (error) return std::nullopt;
  return entries;
}

}  // namespace

PackOutcome installWidePictures(const std::string& unpackFolder, const std::string& packFolder) {
  std::vector<Move> moves;
  const auto paintings = listing(fs::path(unpackFolder) / "paintings");
  if (!paintings) return failed(moves, "the unpacking could not be listed");
  for (const fs::path& painting : *paintings) {
    const auto sizes = listing(painting);
    if (!sizes) return failed(moves, "the unpacking could not be listed");
    const std::string slug = painting.filename().string();
    for (const fs::path& size : *sizes) {
      const std::string target = packFolder + "/paintings/" + slug + "/" + size.filename().string();
      os::makeFolders(packFolder + "/paintings/" + slug);
      Move move{size.string(), target, {}, false};
      std::error_code error;
      // symlink_status looks at the entry itself, so even a link whose target is gone counts as
      // something to set aside.
      const auto status = fs::symlink_status(target, error);
      if (!error && fs::exists(status)) {
        const std::string aside = unpackFolder + "/old/" + slug;
        os::makeFolders(aside);
        // If this rename fails, the move is not yet recorded and the target is untouched, so the
        // rollback only undoes earlier moves.
        if (!rename(target, aside + "/" + size.filename().string())) {
          return failed(moves, "an older wide picture could not be moved: " + target);
        }
        move.aside = aside + "/" + size.filename().string();
      }
      // The move is recorded before its rename, so a failed rename still gets the set-aside folder
      // back. Example: an older size folder went to old/<slug>/<size>, then the new folder's
      // rename failed; placed stays false, and putBack only renames the older folder to the target
      // again.
      moves.push_back(move);
      if (!rename(move.from, move.to)) return failed(moves, "a wide picture could not be moved into " + target);
      moves.back().placed = true;
    }
  }
  // The default outcome is the same success answer that download gives at its end.
  return {};
}

}  // namespace lum::win
