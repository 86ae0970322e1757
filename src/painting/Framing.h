#pragma once
// A painting's framing: the small hand-written text beside the program's resources that says from where the
// painting is seen, how it is lit in broad terms, which lamp groups it is traced in, which extra cameras it may
// be shown from and where its things stand.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lum {

struct FramingThing {
  std::uint8_t present = 0;
  std::uint8_t shown = 1;
  float x = 0, y = 0, z = 0;
  float turn = 0;  // degrees about the vertical, relative to the parent's
  float width = 1, depth = 1, height = 1;
  std::int32_t parent = -1;
  std::int32_t rides = 0;  // 0 none, 1 x, 2 z
  std::uint8_t cordGiven = 0;
  float cord = 0;
  std::uint8_t fixed = 0;
};

struct FramingLamp {
  std::uint8_t on = 0;
  std::uint8_t given = 0;
  float x = 0, y = 0, z = 0;
  float radius = 0.15f;
  float power = 0;  // stops
  float kelvin = 6500;
};

struct FramingCamera {
  std::array<float, 3> eye{}, look{};
  float focalLength = 35;
  float focus = -1;  // -1 keeps the framing's focus
};

constexpr int kFramingThings = 24;
constexpr int kMostLampGroups = 16;

struct Framing {
  std::string name;
  std::string shaderLibrary;
  std::string traceFragment;
  std::array<float, 3> eye{0, 1.5f, 3};
  std::array<float, 3> look{0, 1.5f, 0};
  float focalLength = 35;
  float tilt = 0;
  float blur = 0;
  float focus = 0;
  float stops = 0;
  std::array<float, 3> light{0, 35, 1};  // azimuth, elevation (degrees), strength
  std::array<std::array<float, 4>, 4> knobs{};
  std::array<FramingLamp, 3> freeLamps{};
  std::array<FramingThing, kFramingThings> things{};
  std::vector<std::string> groups;
  std::array<std::string, kFramingThings> thingNames{};
  std::vector<FramingCamera> cameras;
};

// Parses `text` line by line into `framing` (not reset first); on the first line not understood, `error` says
// which and the answer is false, leaving what the earlier lines set.
bool parseFraming(const std::string& text, Framing& framing, std::string& error);
// The whole check at opening: the framing reset, parsed, of this painting and naming its trace fragment.
bool framingText(const std::string& text, const std::string& paintingName, Framing& framing, std::string& error);

}  // namespace lum
