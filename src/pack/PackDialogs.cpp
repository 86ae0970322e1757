/*
 * Builds the wording of the pack offer and puts the offer and warnings on screen through the
 * desktop's asking dialogs. offerTexts picks the wording: the menu version says what the pack
 * gives and has no footer, while the version shown on its own speaks of the current painting and
 * of the menu item. The desktop dialogs pass that wording to os::askChoice, whose callback stores
 * the person's choice into the shared PackAsked record. tellOutcome turns a finished job's outcome
 * into one warning, or into nothing when the outcome's kind has no message.
 */
#include "pack/PackDialogs.h"

#include "os/AskingDialogs.h"
#include "os/Log.h"
#include "pack/PackList.h"

namespace lum::win {
namespace {

class DesktopPackDialogs final : public PackDialogs {
 public:
  bool offer(const PackOfferTexts& texts, std::shared_ptr<PackAsked> asked) override {
    os::askChoice({"Sonorelume", texts.instruction, texts.content, texts.footer, texts.download, texts.later},
                  [asked](os::Choice choice) {
                    // The callback holds its own copy of the shared pointer, so the record lives
                    // until the answer is stored even if the caller has dropped it. Yes maps to
                    // download, no to not now, and any other choice to not shown.
                    asked->answer.store(choice == os::Choice::yes  ? packAskDownload
                                        : choice == os::Choice::no ? packAskNotNow
                                                                   : packAskNotShown);
                  });
    // Always true: once askChoice has returned, the desktop dialog counts as started.
    return true;
  }

  bool warn(const std::string& text) override {
    os::showWarning("Sonorelume", text);
    return true;
  }
};

}  // namespace

PackOfferTexts offerTexts(bool fromMenu) {
  const std::string name(packName);
  const std::string instruction = "Get the " + name + "?";
  const std::string download = "Download the Pack (about 3.8 GB)";
  const std::string comesDown =
      "It comes down in the background while you keep watching, and is used as soon as it is in.  ";
  if (fromMenu) {
    return {instruction,
            "The pack holds wider pictures of the paintings that have them, made for two monitors side by side or "
            "one 32:9 super-ultrawide monitor: more of the room at each side, never stretched.  It is a free "
            "download of about 3.8 GB.  " +
                comesDown + "Without it, the paintings are shown at their usual width.",
            download, "Not Now", ""};
  }
  return {instruction,
          "This painting has a wider picture made for two monitors side by side or one 32:9 super-ultrawide "
          "monitor: more of the room at each side, never stretched.  The pack is a free download of about 3.8 GB.  " +
              comesDown + "Without it, the painting is shown at its usual width.",
          download, "Not Now", "You can get it later from View > Get the " + name + "."};
}

std::unique_ptr<PackDialogs> makeDesktopPackDialogs() { return std::make_unique<DesktopPackDialogs>(); }

void tellOutcome(PackDialogs& dialogs, const PackOutcome& outcome) {
  const PackMessage message = outcomeMessage(outcome.kind, outcome.percent, outcome.needBytes, outcome.keepBytes);
  if (message.heading.empty()) return;
  // The heading and body are joined by a blank line into one warning text.
  if (!dialogs.warn(message.heading + "\n\n" + message.body)) {
    logErr("pack: no thread could be made to say %s\n", message.heading.c_str());
  }
}

}  // namespace lum::win
