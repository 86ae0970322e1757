/*
 * Turns a registry row into the catalogue's display name, and builds the opening caption and the
 * failure messages from that name, using generic wording when the name is empty.
 */
#include "app/PlaceTexts.h"

#include <array>

#include "app/PlaceRows.h"
#include "effect/Catalogue.h"
#include "effect/EffectRegistry.h"

namespace lum::win {
namespace {

// Where a person tells us of a place the program cannot make at all.
constexpr std::string_view reportAddress = "https://sonorelume.app/report";

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string placeName(const EffectEntry* entry) {
  // A null entry, a missing descriptor or slug, or a catalogue place without a name all yield an
  // empty name.
  if (entry == nullptr || entry->descriptor == nullptr || entry->descriptor->slug == nullptr) return {};
  for (const CataloguePlace& place : catalogue().places) {
    if (place.slug != nullptr && place.displayName != nullptr && sameFolded(place.slug, entry->descriptor->slug)) {
      return place.displayName;
    }
  }
  return {};
}

CaptionLines progressCaption(std::string_view name, std::int32_t percent, bool firstOpening) {
  CaptionLines lines;
  lines.first = "Getting " + (name.empty() ? std::string("the place") : lowerLeadingThe(name)) + " ready\u2026";
  // A negative percent shows the name alone; "The Forest" at 42 gives "Getting the Forest ready…
  // 42%", since only the leading T is lowered.
  if (percent >= 0) lines.first += " " + std::to_string(percent) + "%";
  if (!firstOpening) return lines;
  lines.second = "The first time a place opens on this computer can take a few minutes (CPU dependent). After that it "
                 "opens in seconds.";
  return lines;
}

std::string openFailureText(FailureKind kind, std::string_view name) {
  // The subject opens a sentence and keeps the catalogue's capital, while the object sits
  // mid-sentence and so has its leading "The " lowered.
  const std::string subject = name.empty() ? std::string("This place") : std::string(name);
  const std::string object = name.empty() ? std::string("it") : lowerLeadingThe(name);
  switch (kind) {
    case FailureKind::noEffect:
      return subject + " could not be opened.  Please tell us at " + std::string(reportAddress) +
             "; meanwhile, choose another place.";
    case FailureKind::damaged:
      return subject + " could not be opened: some of its files are damaged.  To fix it: install Sonorelume "
                       "again, or run ./lum build in the folder it was built in.";
    case FailureKind::outOfRoom:
      return subject + " could not be opened: the graphics card ran out of room.  Close other programs that use "
                       "it, or make the window smaller, then choose " + object + " again.";
    case FailureKind::refused:
      // refused, and any value not listed in the switch, falls through to the driver text after
      // it.
      break;
  }
  return subject + " could not be opened: the graphics card refused it.  Update the graphics card's driver from "
                   "its maker's site, then choose " + object + " again.";
}

// An earlier notice is kept only when keepEarlier is set and it is not empty; otherwise the fresh
// one replaces it.
std::string failureNotice(std::string previous, std::string fresh, bool keepEarlier) {
  return keepEarlier && !previous.empty() ? previous : fresh;
}

}  // namespace lum::win
