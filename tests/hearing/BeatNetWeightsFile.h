/*
 * Writes the magic and eight 32-bit size words, then float blocks in a fixed order, all drawn from
 * one mt19937 so a seed always gives the same bytes; the tempo periods and a transition matrix
 * filled with 1/tempi come last.
 */
#pragma once
// Test helper: the bytes of a beat tracker weights file with chosen sizes and repeatable contents.
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace lum::testing {

struct WeightsSizes {
  std::int32_t sampleRate = 22050;
  std::int32_t frameSize = 256;
  std::int32_t hop = 128;
  std::int32_t bins = 8;
  std::int32_t bands = 6;
  std::int32_t diffLag = 1;
  std::int32_t states = 9;
  std::int32_t tempi = 3;
  // The default periods add up to the 9 states, which the loader checks.
  std::vector<std::int32_t> periods = {2, 3, 4};
};

inline void appendWord(std::string& out, std::int32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

inline void appendFloats(std::string& out, long long count, std::mt19937& rng, float scale) {
  std::uniform_real_distribution<float> any(-scale, scale);
  for (long long i = 0; i < count; ++i) {
    const float value = any(rng);
    out.append(reinterpret_cast<const char*>(&value), 4);
  }
}

inline std::string weightsFileBytes(const WeightsSizes& s, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::string out = "BNT1";
  for (const std::int32_t word : {s.sampleRate, s.frameSize, s.hop, s.bins, s.bands, s.diffLag, s.states, s.tempi})
    appendWord(out, word);
  // With the default 6 bands, (12 − 9) / 2 = 1 pool per channel; small or negative band counts
  // make it negative, so the dense block is clamped at zero.
  const long long pooled = (2LL * s.bands - 9) / 2;
  appendFloats(out, s.frameSize, rng, 1);
  appendFloats(out, 1LL * s.bins * s.bands, rng, 0.5f);
  appendFloats(out, 22, rng, 0.5f);
  appendFloats(out, std::max(0LL, 150 * 2 * pooled), rng, 0.1f);
  appendFloats(out, 150, rng, 0.1f);
  // Each recurrent layer: two 600×150 weight blocks and 1200 biases.
  for (int layer = 0; layer < 2; ++layer) appendFloats(out, 2 * 600 * 150 + 1200, rng, 0.1f);
  appendFloats(out, 453, rng, 0.1f);
  for (const std::int32_t period : s.periods) appendWord(out, period);
  for (long long i = 0; i < 1LL * s.tempi * s.tempi; ++i) {
    const float value = 1.0f / float(s.tempi);
    out.append(reinterpret_cast<const char*>(&value), 4);
  }
  return out;
}

}  // namespace lum::testing
