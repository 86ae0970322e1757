/*
 * Reads and writes WAVE files for tools. `readWav` first checks the file's size, reads it whole,
 * then walks its RIFF chunks. It remembers the last `fmt ` chunk, and at the first `data` chunk it
 * checks the format and mixes every frame to the mean of its channels. `encodeWav` writes a
 * 44-byte header for 32-bit float samples followed by the raw floats.
 */
#include "hearing/WavFile.h"

#include <cstdint>
#include <cstring>

#include "os/Files.h"
#include "os/Log.h"

namespace lum {
namespace {

// A gigabyte holds three quarters of an hour of 48 kHz stereo floats, far more than a tool needs.
constexpr std::uint64_t largestWav = std::uint64_t(1) << 30;
// Rates outside these are no sound a person plays, and a rate of a few samples a second would make the tools
// run for hours over a small file.
constexpr std::uint32_t lowestRate = 8000;
constexpr std::uint32_t highestRate = 384000;
constexpr std::uint16_t pcmFormat = 1;
constexpr std::uint16_t floatFormat = 3;
constexpr std::uint16_t extensibleFormat = 0xFFFE;

// Assembles four bytes low byte first.
std::uint32_t word(const std::byte* at) {
  return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}
std::uint16_t half(const std::byte* at) { return std::uint16_t(std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8); }

struct Format {
  std::uint16_t code = 0;
  int channels = 0;
  std::uint32_t rate = 0;
  int bits = 0;
};

float sampleAt(const std::byte* at, const Format& format) {
  switch (format.bits) {
    // Eight-bit samples are unsigned and centred at 128.
    case 8: return (float(std::uint8_t(at[0])) - 128.0f) / 128.0f;
    case 16: return float(std::int16_t(half(at))) / 32768.0f;
    case 24: {
      // The three bytes go into the top of a word, and the arithmetic shift brings them back
      // sign-extended; for example, 00 00 80 reads -8,388,608 ÷ 8,388,608 = -1.
      const std::uint32_t bits = std::uint32_t(at[0]) << 8 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 24;
      return float(std::int32_t(bits) >> 8) / 8388608.0f;
    }
    default:
      // At 32 bits the format code decides between a float and an integer.
      if (format.code == floatFormat) {
        float value;
        const std::uint32_t bits = word(at);
        std::memcpy(&value, &bits, 4);
        return value;
      }
      return float(double(std::int32_t(word(at))) / 2147483648.0);
  }
}

// Only 32-bit floats are taken; 64-bit float files are refused.
bool usable(const Format& f) {
  const bool integer = f.code == pcmFormat && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
  const bool floating = f.code == floatFormat && f.bits == 32;
  return (integer || floating) && f.channels > 0;
}

void putWord(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(char(value >> (8 * i)));
}
void putHalf(std::string& out, std::uint16_t value) {
  out.push_back(char(value));
  out.push_back(char(value >> 8));
}

}  // namespace

std::optional<WavSound> readWav(const std::string& path) {
  const auto refuse = [&](const char* why) {
    logErr("WavFile: %s %s\n", path.c_str(), why);
    return std::nullopt;
  };
  const std::optional<std::uint64_t> fileBytes = os::regularFileSize(path);
  if (!fileBytes) return refuse("could not be read.");
  // The size is checked before anything is read, and the read is capped at the same limit.
  if (*fileBytes > largestWav) return refuse("is larger than the 1 GiB this reader takes.");
  const std::vector<std::byte> bytes = os::readAll(path, largestWav);
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return refuse("is not a WAVE file.");
  Format format;
  bool haveFormat = false;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::byte* chunk = bytes.data() + at;
    const std::size_t size = word(chunk + 4);
    const std::size_t body = at + 8;
    // The size is compared against the bytes left, written as a subtraction so that a huge size
    // cannot wrap.
    if (size > bytes.size() - body) return refuse("has a chunk longer than the file.");
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      // The code, channels, rate and bits sit at body offsets 0, 2, 4 and 14. For the extensible
      // form, the code comes from the sub-format's first two bytes at body offset 24.
      format = {half(chunk + 8), half(chunk + 10), word(chunk + 12), half(chunk + 22)};
      if (format.code == extensibleFormat && size >= 26) format.code = half(chunk + 32);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The `fmt ` chunk must come before `data`; a `data` chunk seen first is refused.
      if (!haveFormat || !usable(format)) return refuse("holds sound in a form this reader does not take.");
      if (format.rate < lowestRate || format.rate > highestRate)
        return refuse("has a sample rate outside the 8,000 to 384,000 a second this reader takes.");
      const std::size_t frameBytes = std::size_t(format.channels) * std::size_t(format.bits / 8);
      WavSound sound{double(format.rate), format.channels, {}};
      // A trailing partial frame is dropped; for example, 1,001 bytes of 16-bit stereo give 250
      // frames.
      sound.mono.resize(size / frameBytes);
      for (std::size_t i = 0; i < sound.mono.size(); ++i) {
        float sum = 0;
        for (int c = 0; c < format.channels; ++c)
          sum += sampleAt(bytes.data() + body + i * frameBytes + std::size_t(c * format.bits / 8), format);
        sound.mono[i] = sum / float(format.channels);
      }
      return sound;
    }
    // Odd-sized chunks are followed by one pad byte, so a size of 5 moves on to body + 6.
    at = body + size + (size & 1);
  }
  // Reached only when the chunks end without a `data` chunk; chunks after `data` are never read.
  return refuse("has no sound data.");
}

// The RIFF size is the 36 header bytes after it plus the data. For example, stereo at 48,000 gives
// a byte rate of 384,000 and a block align of 8.
std::string encodeWav(std::span<const float> interleaved, int sampleRate, int channels) {
  const std::uint32_t dataBytes = std::uint32_t(interleaved.size() * 4);
  std::string out = "RIFF";
  putWord(out, 36 + dataBytes);
  out += "WAVEfmt ";
  putWord(out, 16);
  putHalf(out, floatFormat);
  putHalf(out, std::uint16_t(channels));
  putWord(out, std::uint32_t(sampleRate));
  putWord(out, std::uint32_t(sampleRate * channels * 4));
  putHalf(out, std::uint16_t(channels * 4));
  putHalf(out, 32);
  out += "data";
  putWord(out, dataBytes);
  const std::size_t start = out.size();
  out.resize(start + dataBytes);
  std::memcpy(out.data() + start, interleaved.data(), dataBytes);
  return out;
}

}  // namespace lum
