#pragma once
// The keys a painting answers: l switches the room's lights where a lamp group is one, and x steps through the
// maps of how its tracing goes.
#include <cstdint>

#include "effect/Effect.h"

namespace lum {

struct FramingRow;

// The letter keys' code, with the letter's place in the alphabet (a = 0) as its direction.
constexpr std::uint8_t kLetterKey = 18;
constexpr std::int32_t kLightsLetter = 11;  // l
constexpr std::int32_t kMapLetter = 23;     // x

// Whether one of the row's first groups (at most 16) is a room light the l key switches.
bool hasRoomLights(const FramingRow* row);
// Flips the lights where the row has room lights; else not handled and the lights stay.
CommandResult lightsCommand(const FramingRow* row, bool& lightsOn);
// Steps the map shown: none, the grain map, the importance map, and round again.
CommandResult mapCommand(std::int32_t& mapMode);

}  // namespace lum
