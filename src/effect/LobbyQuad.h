#pragma once
// Where the lobby's quads stand. Coordinates are in units of half the picture's height: the picture spans x
// from -aspect to +aspect and y from -1 at the bottom to +1 at the top. Every quad is drawn with one
// `LobbyQuad` as its uniforms.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "render/TextureDescription.h"

namespace lum {

// The 96 bytes of uniforms of one quad; fields a quad does not use stay 0.
struct LobbyQuad {
  std::array<float, 2> centre{};
  std::array<float, 2> halfSize{};
  float aspect = 0;  // the picture's
  float corner = 0;  // the video panel's corner radius
  float unused = 0;
  float videoAspect = 0;
  std::array<float, 4> colour{};  // ink, bar, or the gradient's top colour
  std::array<float, 4> colour2{};  // the gradient's bottom colour; for the video, its half width and height last
  std::array<float, 4> videoRect{};  // left, top, width, height of the frame to show, in texture coordinates
  std::array<float, 4> shadow{};  // the video panel's shadow: offset x, offset y, softness, strength
};
static_assert(sizeof(LobbyQuad) == 96, "the lobby's shaders read 24 floats");

// What the panel needs of the film's current frame: its size in pixels and the part of it to display.
struct LobbyFilmFrame {
  std::uint32_t pixelWidth = 0;
  std::uint32_t pixelHeight = 0;
  ContentRect display;  // in pixels; width or height 0 when the film names none
};

// The two footer lines, when there is room for them.
struct LobbyFooters {
  LobbyQuad first;
  LobbyQuad second;
};

inline constexpr std::array<float, 4> kLobbyWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr std::array<float, 4> kLobbyAmber{0.95f, 0.62f, 0.22f, 1.0f};

// The dark blue gradient over the whole picture.
LobbyQuad lobbyBackground(float aspect);

// The film in its rounded panel at the bottom right, with room round it for the shadow.
LobbyQuad lobbyVideoPanel(float aspect, const LobbyFilmFrame& frame);

// The footer lines at the bottom left, shrunk to stay clear of the film's place; none when they would fall
// under half their size. `film` is null while no film frame is shown.
std::optional<LobbyFooters> lobbyFooters(float aspect, float firstAspect, float secondAspect,
                                         const LobbyFilmFrame* film);

// The program's name, large in the upper half; higher when there is a line of what the program needs.
LobbyQuad lobbyTitle(float aspect, float titleAspect, bool hasNeeds);

// The line of what the program needs, in amber under the title.
LobbyQuad lobbyNeeds(float aspect, float needsAspect);

// The amber bar that breathes with the loudness `level` (0 to 1).
LobbyQuad lobbyBar(float aspect, double level, bool hasNeeds);

// The start card's lines under the breathing bar, top to bottom: its title, its body and, when it has one, its
// action line. Lines of aspect 0 (not set) keep their place so that the others do not jump.
struct LobbyCardQuads {
  LobbyQuad title;
  LobbyQuad body;
  LobbyQuad action;
};
LobbyCardQuads lobbyCardLines(float aspect, float titleAspect, float bodyAspect, float actionAspect, bool hasNeeds);

// The bar's level after a frame of loudness `gain` (0 to 1): up at once, down with a time constant of 0.6 s.
double lobbyBreath(double level, double gain, double dt);

// Three times the root mean square of the samples, clamped to 0..1; 0 for no samples.
double lobbyGain(std::span<const float> wave);

}  // namespace lum
