#pragma once
// The words the shell shows around opening a place: the place's shown name, the caption while it gets ready,
// and the notice when it could not be opened.
#include <cstdint>
#include <string>
#include <string_view>

#include "pack/WidePaintings.h"

namespace lum {
struct EffectEntry;
}

namespace lum::win {

// Why an opening failed, as the person is told: the table made no effect, its files are damaged, the graphics
// ran out of room, the graphics refused it.
enum class FailureKind : std::uint8_t { noEffect = 0, damaged = 1, outOfRoom = 2, refused = 3 };

struct CaptionLines {
  std::string first;
  std::string second;
};

// The catalogue's shown name of the entry's place (slugs compared with A to Z folded); empty when it has none.
std::string placeName(const EffectEntry* entry);

// The caption while a place gets ready; `percent` below 0 shows no percentage. Only a place with nothing kept
// from an earlier opening (`firstOpening`) is said to be slow this once; the second line is empty otherwise.
CaptionLines progressCaption(std::string_view name, std::int32_t percent, bool firstOpening);

// The notice for a failed opening of the place with this shown name (empty when it has none).
std::string openFailureText(FailureKind kind, std::string_view name);

// During a walk of retries or a fallback the first failure's words stay up.
std::string failureNotice(std::string previous, std::string fresh, bool keepEarlier);

}  // namespace lum::win
