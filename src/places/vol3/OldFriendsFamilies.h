#pragma once
// 1MM's five attractors on the processor: a leader that wanders the field on its own springs and four coloured
// families that each follow it, pulled out into their own quarter by two measures of the music; a family pulled
// far enough parts from the leader and glows brighter when it comes back.
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>

namespace lum {

struct OldFriendsFamily {
  std::int32_t parent = -1;     // -1 for the leader, 0 (the leader) for each family
  float position[2] = {0, 0};   // field units
  float velocity[2] = {0, 0};
  float color[3] = {1, 1, 1};   // linear red, green, blue
  float hue = 0;                // turn of the colour circle
  bool attached = true;
  float restOffset[2] = {0, 0};
  float glow = 0;
  float phase = 0;
};

struct OldFriendsInput {
  float level = 0;
  bool onset = false;
  float onsetStrength = 0;
  bool newBeat = false;
  float low = 0, middle = 0, high = 0;
  float kickStrength = 0, hatStrength = 0;
  float centroid = 0.5f;
};

// One family as the GPU reads it (40 bytes).
struct OldFriendsSubflock {
  float x = 0, y = 0;
  float vx = 0, vy = 0;
  float zero = 0;
  float aspect = 1;
  float red = 1, green = 1, blue = 1;
  float glow = 1;
};
static_assert(sizeof(OldFriendsSubflock) == 40);

class OldFriendsFamilies {
 public:
  static constexpr std::size_t kFamilies = 4;
  static constexpr float kLongestStep = 0.05f;

  explicit OldFriendsFamilies(std::uint32_t seed);

  void setInput(const OldFriendsInput& input) { input_ = input; }
  // Nothing moves for a step of 0 or less.
  void step(float dt);
  // min(n, 4) records, the families in order; answers how many were written.
  unsigned subflocks(OldFriendsSubflock* out, unsigned n, float aspect) const;

  const OldFriendsFamily& record(std::size_t index) const { return records_[index]; }
  const float* leaderPosition() const { return records_[0].position; }
  double clock() const { return clock_; }

 private:
  float draw();
  void moveLeader(float h);
  void moveFamilies(float h);
  void partAndRejoin(float h);
  float normalised(std::size_t measure, float value, float h);

  std::mt19937 twister_;
  std::array<OldFriendsFamily, kFamilies + 1> records_{};
  OldFriendsInput input_{};
  std::array<float, 6> peaks_{};
  double clock_ = 0;
};

}  // namespace lum
