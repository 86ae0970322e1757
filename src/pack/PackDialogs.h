#pragma once
// The offer of the pack and the message of a job that did not bring it in: the two dialogs the person meets.
// Neither holds up the main loop; the offer answers through a shared record the shell looks at every frame.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "pack/PackRecords.h"

namespace lum::win {

// The offer's answer: 0 while it is open, 1 download, 2 not now, 3 the dialog could not be shown.
struct PackAsked {
  std::atomic<std::int32_t> answer{0};
};

inline constexpr std::int32_t packAskOpen = 0;
inline constexpr std::int32_t packAskDownload = 1;
inline constexpr std::int32_t packAskNotNow = 2;
inline constexpr std::int32_t packAskNotShown = 3;

struct PackOfferTexts {
  std::string instruction;
  std::string content;
  std::string download;
  std::string later;
  std::string footer;
};

// The offer made by itself speaks of the painting shown and of the menu item that makes it later; the offer
// the person asked for from that item says what the pack gives (and has no footer).
PackOfferTexts offerTexts(bool fromMenu);

class PackDialogs {
 public:
  virtual ~PackDialogs() = default;
  // Shows the offer; the answer is stored into `asked` once. False when it could not be started.
  virtual bool offer(const PackOfferTexts& texts, std::shared_ptr<PackAsked> asked) = 0;
  // Shows a warning with this text. False when it could not be started.
  virtual bool warn(const std::string& text) = 0;
};

// The dialogs on the desktop's toolkit.
std::unique_ptr<PackDialogs> makeDesktopPackDialogs();

// Shows the message of an outcome, when its kind has one: the heading, an empty line and the body.
void tellOutcome(PackDialogs& dialogs, const PackOutcome& outcome);

}  // namespace lum::win
