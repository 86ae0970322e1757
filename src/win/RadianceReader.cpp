/*
 * Parses a Radiance RGBE picture held whole in memory, with a Bytes cursor walking the file. The
 * first line and the header are checked, then the size line gives width and height. refusedSize
 * checks the sides and that enough bytes remain before any pixels are allocated. Each row is read
 * into one reused buffer, as run-length channels or flat four-byte pixels, then converted to half
 * floats and written bottom row first. Any failure answers an empty picture with a reason in
 * words.
 */
#include "win/RadianceReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "win/HalfFloat.h"

namespace lum {
namespace {

constexpr std::size_t kLongestLine = 4096;
constexpr std::uint32_t kLongestSide = 32768;
constexpr std::uint64_t kMostPixels = std::uint64_t{1} << 27;
constexpr std::string_view kRgbeFormat = "FORMAT=32-bit_rle_rgbe";
constexpr std::string_view kFormatKey = "FORMAT=";
// The half-float bit pattern for 1.0, used as every pixel's alpha.
constexpr std::uint16_t kHalfOne = 0x3C00;

// The bytes of the file and how far they have been read.
class Bytes {
 public:
  explicit Bytes(std::span<const std::byte> bytes) : bytes_(bytes) {}

  // The next line without its line feed (a carriage return before it stays); nothing when the bytes end before a
  // line feed or the line is longer than kLongestLine.
  std::optional<std::string_view> line() {
    // Up to kLongestLine + 1 bytes are searched, so a line of exactly 4,096 characters still finds
    // its feed at index 4,096.
    const std::size_t longest = std::min(left(), kLongestLine + 1);
    for (std::size_t i = 0; i < longest; ++i) {
      if (at(i) != '\n') continue;
      // The view points into the file's bytes and is valid only while that span lives.
      const std::string_view text(reinterpret_cast<const char*>(bytes_.data() + read_), i);
      read_ += i + 1;
      return text;
    }
    return std::nullopt;
  }

  std::size_t left() const { return bytes_.size() - read_; }
  std::uint8_t at(std::size_t ahead) const { return static_cast<std::uint8_t>(bytes_[read_ + ahead]); }
  const std::byte* here() const { return bytes_.data() + read_; }
  void skip(std::size_t count) { read_ += count; }

 private:
  std::span<const std::byte> bytes_;
  std::size_t read_ = 0;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void skipBlanks(std::string_view text, std::size_t& at) {
  while (at < text.size() && isBlank(text[at])) ++at;
}

// An unsigned 32-bit number as the C library's unsigned conversion reads it: blanks, an optional sign, at least
// one digit; a minus sign wraps round, and a value above the largest stays at it.
std::optional<std::uint32_t> scanNumber(std::string_view text, std::size_t& at) {
  skipBlanks(text, at);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const std::size_t first = at;
  std::uint64_t value = 0;
  bool overflow = false;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + static_cast<std::uint64_t>(text[at++] - '0');
    // Once past 32 bits the value is reset so the 64-bit sum cannot itself overflow, and the flag
    // makes the answer saturate: "4294967296" reads as 4294967295.
    if (value > 0xFFFFFFFFu) {
      overflow = true;
      value = 0;
    }
  }
  if (at == first) return std::nullopt;
  if (overflow) return 0xFFFFFFFFu;
  const auto magnitude = static_cast<std::uint32_t>(value);
  // "-1" wraps to 4294967295, which refusedSize then rejects as too long a side.
  return negative ? 0u - magnitude : magnitude;
}

struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// "-Y height +X width", read as the pattern "%c%c %lu %c%c %lu" reads it: the letter pairs as they stand,
// blanks allowed before the numbers and before the second pair, anything after the width ignored.
std::optional<PictureSize> scanSizeLine(std::string_view line) {
  std::size_t at = 0;
  // Only the "-Y height +X width" layout is accepted; any other orientation of the rows is refused
  // by the caller with the line quoted.
  if (line.size() < 2 || line[0] != '-' || line[1] != 'Y') return std::nullopt;
  at = 2;
  const std::optional<std::uint32_t> height = scanNumber(line, at);
  if (!height) return std::nullopt;
  skipBlanks(line, at);
  if (line.size() < at + 2 || line[at] != '+' || line[at + 1] != 'X') return std::nullopt;
  at += 2;
  const std::optional<std::uint32_t> width = scanNumber(line, at);
  if (!width) return std::nullopt;
  return PictureSize{*width, *height};
}

std::optional<std::string> refusedFirstLine(Bytes& bytes) {
  const std::optional<std::string_view> line = bytes.line();
  // Anything after the magic text on the first line is allowed.
  if (line && (line->starts_with("#?RADIANCE") || line->starts_with("#?RGBE"))) return std::nullopt;
  return "it is not a Radiance picture (its first line is not #?RADIANCE)";
}

std::optional<std::string> refusedHeader(Bytes& bytes) {
  for (;;) {
    const std::optional<std::string_view> line = bytes.line();
    if (!line) return "its header has no end";
    if (line->empty()) return std::nullopt;
    // Only FORMAT lines are checked, so a header with no FORMAT line is read as RGBE, and all
    // other header lines are passed over.
    if (line->starts_with(kFormatKey) && *line != kRgbeFormat) {
      return "its colours are " + std::string(line->substr(kFormatKey.size())) + ", not RGB";
    }
  }
}

// The run-length row start stores the width in 15 bits, and widths below 8 are always flat.
bool runLengthWidth(std::uint32_t width) { return width >= 8 && width <= 32767; }

// The fewest bytes a row of this width can take: run-length channels made of runs of 127 equal values.
std::uint64_t fewestRowBytes(std::uint32_t width) {
  const std::uint64_t flat = std::uint64_t{4} * width;
  if (!runLengthWidth(width)) return flat;
  // Width 1000 needs ceil(1000 / 127) = 8 runs of 2 bytes per channel: 8 × 8 + 4 = 68 bytes,
  // against 4000 flat.
  return std::min<std::uint64_t>(8 * ((std::uint64_t{width} + 126) / 127) + 4, flat);
}

std::optional<std::string> refusedSize(PictureSize size, std::size_t fileBytes, std::size_t bytesLeft) {
  const std::string sides = std::to_string(size.width) + " by " + std::to_string(size.height);
  if (size.width < 1 || size.width > kLongestSide || size.height < 1 || size.height > kLongestSide ||
      std::uint64_t{size.width} * size.height > kMostPixels) {
    return "its size, " + sides + ", is not one a picture has";
  }
  // The product is taken in 64 bits; at most 32,768 × 131,072 bytes, so it cannot overflow.
  if (bytesLeft < size.height * fewestRowBytes(size.width)) {
    return "it is cut short (" + std::to_string(fileBytes) + " bytes, too few for " + sides + ")";
  }
  return std::nullopt;
}

// One channel of a run-length row into every fourth byte of `row`, from `channel` on.
std::optional<std::string> readRunChannel(Bytes& bytes, std::vector<std::uint8_t>& row, std::uint32_t width,
                                          int channel) {
  std::uint32_t x = 0;
  while (x < width) {
    if (bytes.left() < 1) return "it is cut short";
    const std::uint32_t count = bytes.at(0);
    // A count above 128 repeats the next byte count − 128 times (0x85 0x40 gives five 0x40 bytes);
    // a smaller count copies that many following bytes as they stand.
    if (count > 128) {
      const std::uint32_t repeats = count - 128;
      if (x + repeats > width) return "a run goes past the row's end";
      if (bytes.left() < 2) return "it is cut short";
      const std::uint8_t value = bytes.at(1);
      for (std::uint32_t i = 0; i < repeats; ++i) row[4 * (x + i) + channel] = value;
      bytes.skip(2);
      x += repeats;
      continue;
    }
    // A zero count is refused because it would never move x forward.
    if (count == 0 || x + count > width) return "a run goes past the row's end";
    if (bytes.left() < 1 + std::size_t{count}) return "it is cut short";
    for (std::uint32_t i = 0; i < count; ++i) row[4 * (x + i) + channel] = bytes.at(1 + i);
    bytes.skip(1 + count);
    x += count;
  }
  return std::nullopt;
}

std::optional<std::string> readRow(Bytes& bytes, std::vector<std::uint8_t>& row, std::uint32_t width) {
  if (bytes.left() < 4) return "it is cut short";
  const std::uint8_t p0 = bytes.at(0), p1 = bytes.at(1), p2 = bytes.at(2), p3 = bytes.at(3);
  // p2 below 128 separates a run-length row start from a flat pixel; width 1000 starts as 2, 2, 3,
  // 232.
  if (runLengthWidth(width) && p0 == 2 && p1 == 2 && p2 < 128) {
    if (std::uint32_t{p2} * 256 + p3 != width) return "a row's length is not the picture's width";
    bytes.skip(4);
    for (int channel = 0; channel < 4; ++channel) {
      if (std::optional<std::string> refused = readRunChannel(bytes, row, width, channel)) return refused;
    }
    return std::nullopt;
  }
  // Rows beginning 1, 1, 1 are refused outright instead of being read as flat pixels.
  if (p0 == 1 && p1 == 1 && p2 == 1) return "it uses the old run-length form, which this does not read";
  if (bytes.left() < std::size_t{4} * width) return "it is cut short";
  std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.here()), std::size_t{4} * width, row.begin());
  bytes.skip(std::size_t{4} * width);
  return std::nullopt;
}

// Mantissas over a shared exponent: each channel m × 2^(e − 136); exponent 0 is black.
void convertRow(const std::vector<std::uint8_t>& row, std::uint16_t* out, std::uint32_t width) {
  for (std::uint32_t x = 0; x < width; ++x) {
    const std::uint8_t* pixel = &row[4 * std::size_t{x}];
    std::uint16_t* halves = out + 4 * std::size_t{x};
    // Bytes 128, 64, 0 with exponent 129 give scale 2^−7, so the colours are 1.0, 0.5 and 0.
    const double scale = pixel[3] == 0 ? 0.0 : std::ldexp(1.0, int{pixel[3]} - 136);
    for (int channel = 0; channel < 3; ++channel) {
      halves[channel] = toHalf(static_cast<float>(scale * pixel[channel]));
    }
    halves[3] = kHalfOne;
  }
}

DecodedImage refuse(std::string& reason, std::string why) {
  reason = std::move(why);
  return {};
}

}  // namespace

DecodedImage readRadiance(std::span<const std::byte> file, std::string& reason) {
  Bytes bytes(file);
  if (std::optional<std::string> refused = refusedFirstLine(bytes)) return refuse(reason, *refused);
  if (std::optional<std::string> refused = refusedHeader(bytes)) return refuse(reason, *refused);
  const std::optional<std::string_view> sizeLine = bytes.line();
  if (!sizeLine) return refuse(reason, "it has no size");
  const std::optional<PictureSize> size = scanSizeLine(*sizeLine);
  if (!size) {
    return refuse(reason, "its rows are laid out another way (\"" + std::string(*sizeLine) +
                              "\"), not top first and left to right");
  }
  if (std::optional<std::string> refused = refusedSize(*size, file.size(), bytes.left())) {
    return refuse(reason, *refused);
  }

  DecodedImage picture;
  // At most 2^27 pixels × 4 halves, so the allocation stays bounded by refusedSize's check.
  picture.pixels.resize(std::size_t{4} * size->width * size->height);
  std::vector<std::uint8_t> row(std::size_t{4} * size->width);
  for (std::uint32_t j = 0; j < size->height; ++j) {
    if (std::optional<std::string> refused = readRow(bytes, row, size->width)) return refuse(reason, *refused);
    // Bottom row first, the same order rgba8ToLinearHalves writes.
    const std::size_t outRow = size->height - 1 - j;
    convertRow(row, picture.pixels.data() + outRow * 4 * size->width, size->width);
  }
  // The size is set only after every row is read, so a refusal midway answers the default empty
  // picture.
  picture.width = size->width;
  picture.height = size->height;
  return picture;
}

}  // namespace lum
