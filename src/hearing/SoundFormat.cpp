/*
 * Checks a wave-format description and turns samples into floats. `checkSoundFormat` reads the
 * little-endian header fields in a fixed order: tag, channels, frame size and bits first, then,
 * for the extensible form, the valid bits and the sub-format whose first byte replaces the tag. It
 * then checks the sample kind against the widths `sampleToFloat` can read, followed by the channel
 * count, valid bits, frame size and rate. Any failed step writes its reason through `refuse` and
 * answers false, leaving `format` partly filled. `formatText` names an accepted format for the
 * log.
 */
#include "hearing/SoundFormat.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace lum::win {

namespace {

constexpr uint16_t extensibleTag = 0xFFFE;
constexpr uint16_t pcmTag = 1;
constexpr uint16_t floatTag = 3;
constexpr std::size_t shortestDescription = 16;
constexpr std::size_t extensibleSize = 40;
constexpr uint16_t extensibleExtra = 22;
constexpr double lowestRate = 8000;
constexpr double highestRate = 768000;

// Bytes 1 to 15 of the sub-format identifier shared by every classic format tag.
constexpr std::array<unsigned char, 15> plainSubFormatTail = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Assembles two bytes low byte first, whatever the host's byte order.
uint16_t read16(const std::byte* bytes, std::size_t at) {
  return static_cast<uint16_t>(std::to_integer<unsigned>(bytes[at]) |
                               (std::to_integer<unsigned>(bytes[at + 1]) << 8));
}

uint32_t read32(const std::byte* bytes, std::size_t at) {
  return static_cast<uint32_t>(read16(bytes, at)) | (static_cast<uint32_t>(read16(bytes, at + 2)) << 16);
}

bool refuse(std::string& refusal, std::string text) {
  refusal = std::move(text);
  return false;
}

std::string number(uint64_t value) { return std::to_string(value); }

}  // namespace

// Checks run from cheapest to costliest. For example, a 48,000 Hz stereo 32-bit float description
// passes with a block align of 8, which is 32 ÷ 8 × 2.
bool checkSoundFormat(const std::byte* description, std::size_t size, SoundFormat& format, std::string& refusal) {
  format = SoundFormat{};
  if (size < shortestDescription || description == nullptr) {
    return refuse(refusal, "the sound output's format is shorter than the smallest wave-format description (" +
                               number(size) + " bytes)");
  }
  uint16_t tag = read16(description, 0);
  format.channels = read16(description, 2);
  format.blockAlign = read16(description, 12);
  // Valid bits start equal to the container size; only the extensible form can lower them.
  format.bits = format.validBits = read16(description, 14);

  if (tag == extensibleTag) {
    // The extensible form needs all 40 bytes, and its extra-size field at offset 16 must announce
    // at least 22 more.
    if (size < extensibleSize || read16(description, 16) < extensibleExtra) {
      return refuse(refusal, "the sound output's format says it is extensible but is too short to be one");
    }
    format.extensible = true;
    // A valid-bits field of 0 leaves the container size in place.
    if (const uint16_t valid = read16(description, 18); valid != 0) format.validBits = valid;
    // Bytes 25 to 39 must match the shared tail. Byte 24 is left out because it carries the
    // classic tag that the next line takes.
    if (std::memcmp(description + 25, plainSubFormatTail.data(), plainSubFormatTail.size()) != 0) {
      return refuse(refusal, "the sound output's format is not plain sound samples (its sub-format is another kind)");
    }
    // From here an extensible float or integer stream takes the same path as a classic tag.
    tag = std::to_integer<uint16_t>(description[24]);
  }

  if (tag == floatTag) {
    format.isFloat = true;
    // 64-bit floats are accepted here and narrowed to float by `sampleToFloat`.
    if (format.bits != 32 && format.bits != 64) {
      return refuse(refusal, "the sound output's samples are " + number(format.bits) + "-bit floats, which are not read");
    }
  } else if (tag == pcmTag) {
    format.isFloat = false;
    if (format.bits != 8 && format.bits != 16 && format.bits != 24 && format.bits != 32) {
      return refuse(refusal,
                    "the sound output's samples are " + number(format.bits) + "-bit whole numbers, which are not read");
    }
  } else {
    return refuse(refusal, "the sound output's format (tag " + number(tag) + ") is compressed or unknown");
  }

  // The cap of 64 channels is checked before the frame size is multiplied out.
  if (format.channels < 1 || format.channels > 64) {
    return refuse(refusal, "the sound output says it has " + number(format.channels) + " channels");
  }
  // A sample claiming more valid bits than its container, such as 24 in 16, is refused.
  if (format.validBits < 1 || format.validBits > format.bits) {
    return refuse(refusal, "the sound output's samples say they hold " + number(format.validBits) + " bits in " +
                               number(format.bits));
  }
  // For example, 24-bit stereo gives 3 × 2 = 6 bytes. A 24-in-32 stream has bits 32, so it needs a
  // block align of 8.
  const uint32_t frameBytes = format.bits / 8 * format.channels;
  if (frameBytes != format.blockAlign) {
    return refuse(refusal, "the sound output's frames are " + number(format.blockAlign) + " bytes, not the " +
                               number(frameBytes) + " its channels and samples make");
  }
  // The rate is read as a 32-bit integer at offset 4 and must lie between 8,000 and 768,000 a
  // second.
  const uint32_t rate = read32(description, 4);
  format.sampleRate = rate;
  if (format.sampleRate < lowestRate || format.sampleRate > highestRate) {
    return refuse(refusal, "the sound output's rate, " + number(rate) + " a second, is not one sound is played at");
  }
  return true;
}

// Reads the width the check accepted. Integers are scaled by 2^-(bits-1), so the most negative
// value reads exactly -1 and the largest reads just under 1; for example, a 16-bit -32768 × 2^-15
// = -1.
float sampleToFloat(const std::byte* sample, uint32_t bits, bool isFloat) {
  if (isFloat) {
    if (bits == 32) {
      float value;
      std::memcpy(&value, sample, sizeof value);
      return value;
    }
    double value;
    std::memcpy(&value, sample, sizeof value);
    return static_cast<float>(value);
  }
  switch (bits) {
    case 8:
      // Eight-bit samples are unsigned around 128: byte 0 reads -1, 128 reads 0 and 255 reads
      // 127/128.
      return static_cast<float>(std::to_integer<int>(sample[0]) - 128) * 0x1p-7f;
    case 16:
      return static_cast<float>(static_cast<int16_t>(read16(sample, 0))) * 0x1p-15f;
    case 24: {
      // For example, bytes FF FF FF give 0xFFFFFF; shifted left it becomes 0xFFFFFF00, and the
      // arithmetic right shift brings back -1.
      const uint32_t low = read16(sample, 0) | (std::to_integer<uint32_t>(sample[2]) << 16);
      // Sign-extend the three bytes through the top of a 32-bit word.
      const int32_t value = static_cast<int32_t>(low << 8) >> 8;
      return static_cast<float>(value) * 0x1p-23f;
    }
    default:
      // The only integer width left after the check is 32 bits.
      return static_cast<float>(static_cast<int32_t>(read32(sample, 0))) * 0x1p-31f;
  }
}

// A text longer than the buffer is cut short by `snprintf`. The rate is printed without decimals.
std::string formatText(const SoundFormat& format) {
  char text[160];
  std::snprintf(text, sizeof text, "%.0f Hz, %u channel%s, %u-bit %s", format.sampleRate, format.channels,
                format.channels == 1 ? "" : "s", format.bits, format.isFloat ? "float" : "whole numbers");
  return text;
}

}  // namespace lum::win
