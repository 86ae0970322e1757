#include "effect/EffectRegistry.h"

namespace lum {
namespace {

// The title card shown while no place is open; the shell knows it by its own-video switch.
constexpr EffectDescriptor lobbyDescriptor{
    .slug = "lobby",
    .tagline = "the title card shown while no place is open",
    .coversScreen = 1,
    .usesOwnVideo = 1,
};

constexpr EffectEntry lobbyRow{&lobbyDescriptor, nullptr, 0};

}  // namespace

const EffectEntry& lobbyPlace() { return lobbyRow; }

}  // namespace lum
