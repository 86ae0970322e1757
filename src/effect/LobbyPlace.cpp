#include "effect/EffectRegistry.h"
#include "effect/LobbyEffect.h"

namespace lum {
namespace {

// The title card shown while no place is open; the shell knows it by its own-video switch.
constexpr EffectDescriptor lobbyDescriptor{
    .slug = "lobby",
    .tagline = "the title card shown while no place is open",
    .coversScreen = 1,
    .usesOwnVideo = 1,
};

constexpr EffectEntry lobbyRow{&lobbyDescriptor, makeLobby, 0};

}  // namespace

const EffectEntry& lobbyPlace() { return lobbyRow; }

}  // namespace lum
