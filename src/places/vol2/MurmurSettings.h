#pragma once
// What a run may set of the murmuration through its environment, each read once: how many birds fly
// (LUM_MURMUR_PARTICLES, which also keeps the rightsizer from being asked), how coarse the flock picture is
// (LUM_MURMUR_COVERAGE), how often the flock's rules step (LUM_MURMUR_STEP_HZ), where the water's story starts
// (LUM_MURMUR_STORY) and whether stage timings were asked for (LUM_MURMUR_PROFILE). A refused value is said once
// and its default is used.
#include <cstdint>
#include <optional>
#include <string>

namespace lum {

struct MurmurSettings {
  static constexpr std::uint32_t kMostBirds = 1048576;

  std::optional<std::uint32_t> birds;
  std::uint32_t coverage = 2;
  double stepHz = 30;
  double storySeconds = 0;
  bool profile = false;

  // The settings of this run, read from the environment on first use.
  static const MurmurSettings& fromEnvironment();
};

// Each reader takes the variable's text (empty when unset) and answers the accepted value, or refuses it with
// its message and answers nothing.
std::optional<std::uint32_t> murmurBirdsFrom(const std::string& text);
std::optional<std::uint32_t> murmurCoverageFrom(const std::string& text);
std::optional<double> murmurStepHzFrom(const std::string& text);

}  // namespace lum
