/*
 * Runs each queued command against the open place and puts the text of every handled answer on the
 * clipboard, logging that answer's message.
 */
#include "app/PlaceCommands.h"

#include "effect/Effect.h"
#include "os/Clipboard.h"
#include "os/Log.h"

namespace lum::win {

void PlaceCommands::answer(EffectModule* place, os::Clipboard* clipboard) {
  if (asked_.empty()) return;
  for (const std::uint8_t code : asked_) {
    if (place == nullptr) break;
    const CommandResult result = place->command(code, 0);
    if (!result.handled || result.detail.empty()) continue;
    if (clipboard == nullptr) {
      logErr("clipboard: there is no clipboard on this display, so the place's text was not copied\n");
      continue;
    }
    // A copy that fails skips the message, so the log only reports texts that actually reached the
    // clipboard.
    if (!clipboard->setText(result.detail)) continue;
    logOut("%s\n", result.message.c_str());
    flushLog();
  }
  asked_.clear();
}

}  // namespace lum::win
