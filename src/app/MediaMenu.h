#pragma once
// What the File menu shows of the user's pictures and videos: whether the open place shows them, which places
// do, and the state of their keeper.
#include <string>
#include <vector>

#include "app/PlaceRows.h"
#include "app/ShellMenu.h"
#include "win/ChoiceKeeper.h"

namespace lum {
struct EffectEntry;
}

namespace lum::win {

enum class MediaKind { pictures, videos };

// Whether the entry's place shows the kind: pictures when it has a size for them, videos when it has a wall of
// the user's videos. No entry shows nothing.
bool showsMedia(const EffectEntry* entry, MediaKind kind);

// The shown names of the rows that show the kind, in row order.
std::vector<std::string> placesShowing(const PlaceRows& rows, MediaKind kind);

MediaMenuState mediaMenuOf(MenuChoiceState state);

}  // namespace lum::win
