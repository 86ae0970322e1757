#pragma once
// Rain's 128 drops, simulated on the processor: each falls straight down at its own pace, wraps from the bottom
// of the picture back to the top, and swells as its one of eight parts of the music rises. A focus point wanders
// along a Catmull-Rom curve through four random control points, faster while the music is loud.
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>

namespace lum {

struct AuroraDrop {
  float position[2] = {0, 0};  // x and y in [-1, 1); x is stretched by the aspect when drawn
  std::uint8_t part = 0;       // the part of the music the drop follows, 0 to 7
  float direction[2] = {0, -1};
  float color[3] = {0, 0, 0};  // linear red, green, blue
  float size = 1;
  float pace = 1;
};

// What the place hands the model each frame; the model cleans it (see setInput).
struct AuroraInput {
  float level = 0;  // the largest absolute newest sample, 0 to 1
  std::uint8_t kick = 0;
  std::uint8_t onset = 0;
  float centroid = 0.5f;
  float low = 0, middle = 0, high = 0;
  float kickStrength = 0, hatStrength = 0, onsetStrength = 0;
};

// One drop as "auroraVertex" reads it from vertex buffer slot 2.
struct AuroraInstance {
  float x = 0, y = 0;
  float size = 0;
  float brightness = 0;
  float red = 0, green = 0, blue = 0;
  float unused = 0;
};
static_assert(sizeof(AuroraInstance) == 32);

class AuroraDrops {
 public:
  static constexpr std::size_t kDrops = 128;
  static constexpr std::size_t kParts = 8;
  // The longest step taken at once, so that a stalled frame does not throw the drops across the picture.
  static constexpr float kLongestStep = 0.05f;

  explicit AuroraDrops(std::uint32_t seed);

  // Non-finite values become their quiet defaults and every value is held to at most 65536.
  void setInput(const AuroraInput& input);
  // Nothing moves for a step of 0 or less (a paused frame).
  void step(float dt);
  // One instance a drop, up to `capacity`; answers how many were written.
  unsigned fill(AuroraInstance* out, std::size_t capacity, float aspect) const;

  // What part `part` follows this frame, from the cleaned input, before its peak and level.
  float partInput(std::size_t part) const;

  const std::array<AuroraDrop, kDrops>& drops() const { return drops_; }
  float partLevel(std::size_t part) const { return levels_[part]; }
  const AuroraInput& input() const { return input_; }
  const float* focus() const { return focus_; }
  double clock() const { return clock_; }

 private:
  float draw();
  void newControlPoint();
  void placeFocus();
  float loudness() const;

  std::mt19937 twister_;
  std::array<AuroraDrop, kDrops> drops_{};
  AuroraInput input_{};
  std::array<float, kParts> levels_{};
  std::array<float, kParts> peaks_{};
  double clock_ = 0;
  float controls_[4][2] = {};
  float t_ = 0;
  float focus_[2] = {0, 0};
};

// A coordinate wrapped back into [-1, 1): whatever leaves one edge comes back at the other.
float wrapCoordinate(float c);

}  // namespace lum
