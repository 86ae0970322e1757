#pragma once
// The check of the sound output's mix format and the conversion of its samples to floats. The format arrives as
// the classic wave-format description (18 bytes, or 40 in the extensible form, little-endian), which the sound
// layer builds from the server's sample format, so that one check serves every source.
#include <cstddef>
#include <cstdint>
#include <string>

namespace lum::win {

// The accepted mix format; all zero before the check.
struct SoundFormat {
  double sampleRate = 0;    // frames a second
  uint32_t channels = 0;
  uint32_t bits = 0;        // container size of one sample
  uint32_t validBits = 0;   // bits of the sample that hold sound
  bool isFloat = false;
  uint32_t blockAlign = 0;  // bytes a frame
  bool extensible = false;
};

// Fills `format` and answers true for plain integer or float samples this program reads; otherwise answers false
// with the reason in `refusal`. `format` is cleared first in every case.
bool checkSoundFormat(const std::byte* description, std::size_t size, SoundFormat& format, std::string& refusal);

// One sample as a float: 32- or 64-bit floats; 8-bit unsigned, 16-, 24- and 32-bit signed little-endian integers.
float sampleToFloat(const std::byte* sample, uint32_t bits, bool isFloat);

// "48000 Hz, 2 channels, 32-bit float": the stream's format as the log names it (at most 159 characters).
std::string formatText(const SoundFormat& format);

}  // namespace lum::win
