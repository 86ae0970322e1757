#pragma once
// The registry of every place the program can show: one constant row a place, volume 1 to volume 8 in order,
// then the lobby. Rows are built once on first use (from any thread) and addressed by pointer for the life of
// the process.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "effect/Effect.h"

namespace lum {

// What a place is and what it asks of the framework. Every switch is 0 or 1 unless said otherwise.
struct EffectDescriptor {
  const char* slug = nullptr;  // lower-case ASCII letters and digits, unique; used in settings and logs
  const char* tagline = nullptr;  // one plain line; travels with the row, never shown
  std::uint8_t needsLargeMachine = 0;  // opens only where `mayRunHere` allows
  std::uint8_t coversScreen = 0;  // the screen pass need not clear the picture first
  std::uint8_t screenDepth = 0;  // the screen pass gets a depth target
  std::uint16_t pictureSize = 0;  // 0: no chosen pictures; else the size they are reduced to
  std::uint8_t wantsBeats = 0;  // the hearing carries the place beat tracker's values
  std::uint8_t beatUniformsTracked = 0;  // the uniform block carries the tracked beat position
  std::uint8_t wantsMelody = 0;  // the place's hearing runs a melody tracker
  std::uint8_t usesVideos = 0;  // a video wall over the user's chosen videos
  std::uint8_t usesOwnVideo = 0;  // a video wall over the program's own films; marks the lobby
  std::uint8_t shufflePictures = 0;
  std::uint8_t dealPictures = 0;
  std::uint8_t placeStepsPictures = 0;  // the place, not the phrase marks, steps the slideshow
};

using EffectFactory = std::unique_ptr<EffectModule> (*)();

// One registry row. A row without a descriptor cannot be opened; a row without a factory is a place whose
// code is not part of this program.
struct EffectEntry {
  const EffectDescriptor* descriptor = nullptr;
  EffectFactory factory = nullptr;
  std::int32_t volume = 0;  // 1 to 8; 0 for the lobby
};

// A place's code, named by its slug. The places live in libraries above this one, so the program hands their
// makers to the registry at start rather than the registry naming them.
struct PlaceMaker {
  const char* slug = nullptr;
  EffectFactory make = nullptr;
};

// Gives every row whose slug a maker names that maker as its factory. Called once at start, before the table
// is first used; false, with a log line, when other makers come after the table was built (the same makers
// handed again change nothing and answer true). The makers must outlive the table.
bool providePlaceMakers(std::span<const PlaceMaker> makers);

// The table: its first row and its number of rows, built on first use.
const EffectEntry* effectsBegin();
std::size_t effectCount();

// The first row whose slug equals the name with A to Z read as a to z; false, leaving `out`, when none does.
bool findEffect(std::string_view name, const EffectEntry*& out);

// False only for a row that needs a large machine on a computer that is not one, unless LUM_ANY_MAC is set.
bool mayRunHere(const EffectEntry* entry);

// The row's slug, or "unknown" for no row.
const char* effectSlug(const EffectEntry* entry);

// Whether the row can be opened at all: it has a descriptor and a factory. A place whose code is not part of
// this program has none, and choice and cycling pass over it.
bool placeIsBuilt(const EffectEntry* entry);

// Each volume's rows in its own order, and the lobby's row.
std::span<const EffectEntry> volume1Places();
std::span<const EffectEntry> volume2Places();
std::span<const EffectEntry> volume3Places();
std::span<const EffectEntry> volume4Places();
std::span<const EffectEntry> volume5Places();
std::span<const EffectEntry> volume6Places();
std::span<const EffectEntry> volume7Places();
std::span<const EffectEntry> volume8Places();
const EffectEntry& lobbyPlace();

}  // namespace lum
