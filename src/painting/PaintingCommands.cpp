/*
 * Answers the painting's two letter keys, each by flipping or stepping a state its caller owns and
 * returning a result that tells whether the key was handled, whether its thing is now on, a number
 * for it and a message to show. The lights key is refused, with lightsOn left as it was, unless a
 * lamp group among the row's first sixteen is switchable.
 */
#include "painting/PaintingCommands.h"

#include <algorithm>

#include "painting/PaintingRows.h"

namespace lum {

bool hasRoomLights(const FramingRow* row) {
  if (row == nullptr || row->groupCount < 1) return false;
  // Only the first 16 groups are looked at, however many the row counts: with a groupCount of 20,
  // groups 0 to 15 are checked.
  const auto count = static_cast<std::size_t>(std::min(row->groupCount, 16));
  return std::any_of(row->groups.begin(), row->groups.begin() + static_cast<std::ptrdiff_t>(count),
                     [](const LampGroupStyle& style) { return style.switchable != 0; });
}

CommandResult lightsCommand(const FramingRow* row, bool& lightsOn) {
  if (!hasRoomLights(row)) return {};
  lightsOn = !lightsOn;
  CommandResult result;
  result.handled = true;
  result.on = lightsOn;
  result.value = lightsOn ? 1 : 0;
  result.message = lightsOn ? "the room's lights on (l: off)" : "the room's lights off (l: on)";
  return result;
}

CommandResult mapCommand(std::int32_t& mapMode) {
  // The modes go round 0, 1, 2 and back: from 2, (2 + 1) % 3 gives 0, the hidden maps.
  mapMode = (mapMode + 1) % 3;
  CommandResult result;
  result.handled = true;
  result.on = mapMode != 0;
  result.value = mapMode;
  switch (mapMode) {
    case 1:
      result.message = "the grain map: grain left, in screen levels: under half clear, blue a half, green 2, yellow "
                       "8, red 32 or more (x: the importance map)";
      break;
    case 2:
      result.message = "the importance map, as an order: solid red is traced first, fading through orange to faint "
                       "yellow last; clear needs no more (x hides it)";
      break;
    default: result.message = "the maps hidden";
  }
  return result;
}

}  // namespace lum
