#pragma once
// Festive paintings' models made up for the tests: model files written from a model record, coloured map
// pictures and a small sky photograph, laid out as the app's resources lay them ("models/<name>/model.lumm",
// "skies/<file>").
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "painting/PaintingModelFile.h"

namespace lum::testing {

// The bytes of a model file holding `model`, with the header's counts taken from its lists (`vertices` holds
// twelve floats a vertex). Names longer than their fields are cut to them.
std::vector<std::uint8_t> modelFileBytes(const PaintingModel& model);

// A box of `size` standing on its bottom centre at the origin: 8 corners as 24 vertices (flat faces), 12
// triangles, each face's pair on material `face % materials`; every material named "m<k>" with no maps.
PaintingModel boxModel(const std::array<float, 3>& size, std::uint32_t materials);

// Writes `model` as <resources>/models/<name>/model.lumm, making the folders; false when it cannot.
bool writeModelFixture(const std::string& resources, const std::string& name, const PaintingModel& model);

// A map picture of one colour with a lighter square in its middle, as a PNG of `side` by `side`.
bool writeMapFixture(const std::string& path, std::uint32_t side, const std::array<float, 3>& colour);

// A flat Radiance sky of `width` by `height`: a blue that lightens toward the horizon (the bottom rows).
bool writeSkyFixture(const std::string& path, std::uint32_t width, std::uint32_t height);

}  // namespace lum::testing
