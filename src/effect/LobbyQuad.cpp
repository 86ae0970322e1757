/*
 * Lays out the lobby's quads in a space where x runs from -aspect to aspect and y from -1 to 1,
 * aspect being the picture's width over its height. Each function returns a LobbyQuad holding a
 * centre, a half size, a colour and the extras the fragment stages read. Lines of words are
 * centred and shrunk to keep clear of the sides, the film panel sits at the bottom right and the
 * footers at the bottom left. `lobbyGain` and `lobbyBreath` turn the wave into the bar's eased
 * level.
 */
#include "effect/LobbyQuad.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr float kVideoAspect = 16.0f / 9.0f;
constexpr float kBorder = 0.14f;  // the film's and the footers' distance from the picture's borders
constexpr float kShadowRoom = 0.109f;
constexpr float kSideMargin = 0.1f;  // the least distance of the centred lines from the side borders
constexpr float kSmallest = 0.05f;

LobbyQuad quadAt(float aspect, float x, float y, float halfWidth, float halfHeight,
                 const std::array<float, 4>& colour) {
  LobbyQuad quad;
  quad.centre = {x, y};
  quad.halfSize = {halfWidth, halfHeight};
  quad.aspect = aspect;
  quad.colour = colour;
  return quad;
}

// The half height of a centred line of words: `tallest` unless its width would come closer than the margin to
// the side borders.
float fittedHalfHeight(float aspect, float lineAspect, float tallest) {
  if (lineAspect <= 0) return tallest;
  // Worked example: with aspect 1.78, line aspect 20 and tallest 0.13, the room is 1.68 against a
  // 2.6 wide line, so the half height becomes 1.68/20 = 0.084.
  return std::min(std::min(std::max(kSmallest, aspect - kSideMargin), lineAspect * tallest) / lineAspect, tallest);
}

LobbyQuad centredLine(float aspect, float y, float lineAspect, float tallest, const std::array<float, 4>& ink) {
  const float half = fittedHalfHeight(aspect, lineAspect, tallest);
  return quadAt(aspect, 0, y, std::max(lineAspect, 0.0f) * half, half, ink);
}

// The film panel's half width for a picture and film of these aspects.
float panelHalfWidth(float aspect, float filmAspect) {
  // Capping at 0.27 times the film aspect keeps the panel's half height, this value over that
  // aspect, at 0.27 or less.
  return std::min(std::max(kSmallest, aspect - kBorder), 0.27f * filmAspect);
}

float displayAspect(const LobbyFilmFrame& frame) {
  // A display rectangle wins; otherwise the pixel size is used, each side at least 1 so that a
  // zero size never divides.
  if (frame.display.width > 0 && frame.display.height > 0) {
    return static_cast<float>(frame.display.width / frame.display.height);
  }
  const float width = static_cast<float>(std::max<std::uint32_t>(frame.pixelWidth, 1));
  const float height = static_cast<float>(frame.pixelHeight == 0 ? 1 : frame.pixelHeight);
  const float m = width / height;
  return m > 0 ? m : kVideoAspect;
}

float barHeight(bool hasNeeds) { return hasNeeds ? 0.33f : 0.37f; }

}  // namespace

LobbyQuad lobbyBackground(float aspect) {
  LobbyQuad quad = quadAt(aspect, 0, 0, aspect, 1, {0.005f, 0.015f, 0.058f, 1.0f});
  quad.colour2 = {0.001f, 0.0025f, 0.011f, 1.0f};
  return quad;
}

LobbyQuad lobbyVideoPanel(float aspect, const LobbyFilmFrame& frame) {
  const float m = displayAspect(frame);
  const float half = panelHalfWidth(aspect, m);
  // The film's bottom edge lands at -0.86 and its right edge kBorder in from the right border;
  // kShadowRoom widens the quad on each side, beyond the film's own half size, which colour2
  // carries.
  LobbyQuad quad = quadAt(aspect, aspect - kBorder - half, half / m - 0.86f, half + kShadowRoom,
                          half / m + kShadowRoom, {});
  quad.corner = 0.022f;
  quad.videoAspect = m;
  quad.colour2 = {0, 0, half, half / m};
  quad.videoRect = {0, 0, 1, 1};
  // videoRect is the display rectangle in texture coordinates; without one it is the whole
  // texture.
  if (frame.display.width > 0 && frame.display.height > 0 && frame.pixelWidth > 0 && frame.pixelHeight > 0) {
    const double width = frame.pixelWidth;
    const double height = frame.pixelHeight;
    quad.videoRect = {static_cast<float>(frame.display.x / width), static_cast<float>(frame.display.y / height),
                      static_cast<float>(frame.display.width / width),
                      static_cast<float>(frame.display.height / height)};
  }
  quad.shadow = {0.022f, -0.034f, 0.075f, 0.62f};
  return quad;
}

std::optional<LobbyFooters> lobbyFooters(float aspect, float firstAspect, float secondAspect,
                                         const LobbyFilmFrame* film) {
  const float widest = 0.052f * std::max({firstAspect, secondAspect, 0.0f});
  float filmAspect = kVideoAspect;
  if (film && film->display.width > 0 && film->display.height > 0) {
    filmAspect = static_cast<float>(film->display.width / film->display.height);
  }
  // The width from the footers' left start to the film panel's left edge, less a 0.06 gap:
  // 2*aspect - 2*kBorder - 2*panel half width - 0.06.
  const float room =
      aspect - kBorder - 2 * panelHalfWidth(aspect, filmAspect) - 0.06f - (kBorder - aspect);
  // Worked example: aspect 1.78 with a 16:9 film gives a half width of 0.48 and room of 2.26; a
  // footer of aspect 40 is 2.08 wide, so the scale stays 1.
  float scale = widest == 0 ? 1.0f : room / widest;
  if (scale >= 1) scale = 1;
  if (scale < 0.5f) return std::nullopt;
  const float h = 0.026f * scale;
  const float left = kBorder - aspect;
  LobbyFooters footers;
  // The second footer's bottom sits at -0.86, level with the film's; the first stacks above it
  // with a gap of 0.014 times the scale.
  footers.first = quadAt(aspect, left + firstAspect * h, 3 * h - 0.86f + 0.014f * scale, firstAspect * h, h,
                         kLobbyWhite);
  footers.second = quadAt(aspect, left + secondAspect * h, h - 0.86f, secondAspect * h, h, kLobbyWhite);
  return footers;
}

LobbyQuad lobbyTitle(float aspect, float titleAspect, bool hasNeeds) {
  return centredLine(aspect, hasNeeds ? 0.66f : 0.58f, titleAspect, 0.13f, kLobbyWhite);
}

LobbyQuad lobbyNeeds(float aspect, float needsAspect) {
  return centredLine(aspect, 0.435f, needsAspect, 0.058f, kLobbyAmber);
}

LobbyQuad lobbyBar(float aspect, double level, bool hasNeeds) {
  const float halfWidth =
      std::min(std::max(kSmallest, aspect - kSideMargin), 0.04f + 0.56f * static_cast<float>(level));
  return quadAt(aspect, 0, barHeight(hasNeeds), halfWidth, 0.008f, kLobbyAmber);
}

LobbyCardQuads lobbyCardLines(float aspect, float titleAspect, float bodyAspect, float actionAspect, bool hasNeeds) {
  constexpr std::array<float, 4> kCardTitle{0.93f, 0.95f, 1.0f, 1.0f};
  constexpr std::array<float, 4> kCardBody{0.55f, 0.62f, 0.78f, 1.0f};
  const float titleY = barHeight(hasNeeds) - 0.17f;
  const float bodyY = titleY - 0.105f;
  return {centredLine(aspect, titleY, titleAspect, 0.045f, kCardTitle),
          centredLine(aspect, bodyY, bodyAspect, 0.03f, kCardBody),
          centredLine(aspect, bodyY - 0.12f, actionAspect, 0.032f, kLobbyAmber)};
}

double lobbyBreath(double level, double gain, double dt) {
  // A rising gain is taken at once; a falling one is neared with a 0.6 s time constant, so level
  // 1, gain 0 and dt 0.6 give about 0.37.
  if (gain >= level) return gain;
  if (dt <= 0) return level;
  return gain + (level - gain) * std::exp(-dt / 0.6);
}

double lobbyGain(std::span<const float> wave) {
  if (wave.empty()) return 0;
  double sum = 0;
  for (float sample : wave) sum += static_cast<double>(sample) * sample;
  // Three times the RMS, clamped: an RMS of 0.2 gives 0.6, and anything above about 0.33 fills the
  // bar.
  return std::clamp(3 * std::sqrt(sum / static_cast<double>(wave.size())), 0.0, 1.0);
}

}  // namespace lum
