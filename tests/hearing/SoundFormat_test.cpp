/*
 * Feeds wave-format descriptions, built byte by byte, to the format check and compares either the
 * parsed SoundFormat or the exact refusal sentence. Description lays out the 18-byte plain form or
 * the 40-byte extensible form in little-endian order. Each small factory function changes one
 * field of a copy, so a table row reads as the change it tests. The table covers the accepted
 * sample kinds, channel counts and rates at their limits, and each refusal. Further tests cover
 * the one-line text naming a format and the conversion of one stored sample of each accepted kind
 * to a float.
 */
#include "hearing/SoundFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using lum::win::SoundFormat;

// A wave-format description as the sound layer lays it out: 18 bytes, or 40 in the extensible form.
struct Description {
  uint16_t tag = 1;
  uint16_t channels = 2;
  uint32_t rate = 48000;
  uint16_t blockAlign = 4;
  uint16_t bits = 16;
  bool extensible = false;
  uint16_t validBits = 0;
  uint8_t subFormat = 1;
  uint16_t extra = 22;
  std::size_t size = 0;  // 0: the natural size of the form

  std::vector<std::byte> bytes() const {
    std::vector<std::byte> out(extensible ? 40 : 18);
    auto put16 = [&](std::size_t at, uint16_t v) {
      out[at] = std::byte(v & 0xFF);
      out[at + 1] = std::byte(v >> 8);
    };
    put16(0, extensible ? 0xFFFE : tag);
    put16(2, channels);
    // The 32-bit rate is written as two halves: 768000 is 0xBB800, so 0xB800 goes at offset 4 and
    // 0x000B at offset 6.
    put16(4, static_cast<uint16_t>(rate & 0xFFFF));
    put16(6, static_cast<uint16_t>(rate >> 16));
    // Only the low half of the bytes-per-second field is written; the upper half stays zero from
    // the vector's initial fill. The accepted cases show that the check does not compare this
    // field.
    put16(8, 0);
    put16(12, blockAlign);
    put16(14, bits);
    // The extra-byte count is 22 in a well-formed extensible description; ExtensibleSmallExtra
    // sets 21 and is refused even at full length.
    put16(16, extensible ? extra : 0);
    if (extensible) {
      put16(18, validBits);
      // Only the first of the 16 sub-format bytes varies, taken from subFormat; bytes 20 to 23 are
      // left zero.
      const unsigned char guid[16] = {subFormat, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                      0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
      std::memcpy(out.data() + 24, guid, 16);
    }
    // A nonzero size truncates the description, as in TooShort (15 bytes) and ExtensibleTooShort
    // (39 bytes).
    if (size != 0) out.resize(size);
    return out;
  }
};

struct CheckCase {
  const char* name;
  Description description;
  bool accepted;
  const char* refusal;
  uint32_t validBits = 0;
  bool isFloat = false;
};

class FormatCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(FormatCheck, AcceptsOrNamesWhy) {
  const CheckCase& c = GetParam();
  const auto bytes = c.description.bytes();
  SoundFormat format;
  std::string refusal;
  // The refusal is compared even when the format is accepted, so an accepted format must leave it
  // empty.
  EXPECT_EQ(lum::win::checkSoundFormat(bytes.data(), bytes.size(), format, refusal), c.accepted);
  EXPECT_EQ(refusal, c.refusal);
  if (c.accepted) {
    EXPECT_EQ(format.validBits, c.validBits);
    EXPECT_EQ(format.isFloat, c.isFloat);
    EXPECT_EQ(format.sampleRate, c.description.rate);
    EXPECT_EQ(format.channels, c.description.channels);
  }
}

Description pcm(uint16_t channels, uint16_t bits, uint32_t rate = 48000) {
  Description d;
  d.channels = channels;
  d.bits = bits;
  // Frame size follows channels and sample width: two 24-bit channels make 6 bytes. Pcm12 would
  // get 3, so it overrides this with 4 and reaches the refusal about 12-bit samples rather than
  // the one about frame size.
  d.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  d.rate = rate;
  return d;
}

Description floats(uint16_t channels, uint16_t bits, uint32_t rate = 48000) {
  Description d = pcm(channels, bits, rate);
  d.tag = 3;
  return d;
}

// The tag field is not written in this form because bytes() puts 0xFFFE there. Float or
// whole-number samples therefore come from subFormat, which is 3 in ExtensibleFloat and 1
// elsewhere.
Description extensibleOf(Description d, uint8_t subFormat, uint16_t validBits) {
  d.extensible = true;
  d.subFormat = subFormat;
  d.validBits = validBits;
  return d;
}

Description withSize(Description d, std::size_t size) {
  d.size = size;
  return d;
}

Description withBlockAlign(Description d, uint16_t blockAlign) {
  d.blockAlign = blockAlign;
  return d;
}

Description withExtra(Description d, uint16_t extra) {
  d.extra = extra;
  return d;
}

Description withTag(Description d, uint16_t tag) {
  d.tag = tag;
  return d;
}

// Channels 1 to 64 and rates 8000 to 768000 are accepted with both ends included, and one past
// each end is refused. A valid-bits count of 0 keeps the container width. In SubFormat146 the
// refusal names the sub-format's first byte as the tag.
INSTANTIATE_TEST_SUITE_P(
    Formats, FormatCheck,
    ::testing::Values(
        CheckCase{"StereoFloat48k", floats(2, 32), true, "", 32, true},
        CheckCase{"SixChannelFloat", floats(6, 32), true, "", 32, true},
        CheckCase{"MonoPcm16At44k", pcm(1, 16, 44100), true, "", 16, false},
        CheckCase{"DoubleFloats", floats(2, 64), true, "", 64, true},
        CheckCase{"Pcm8", pcm(2, 8), true, "", 8, false},
        CheckCase{"Pcm24", pcm(2, 24), true, "", 24, false},
        CheckCase{"Pcm32", pcm(2, 32), true, "", 32, false},
        CheckCase{"ExtensibleFloat", extensibleOf(floats(2, 32), 3, 32), true, "", 32, true},
        CheckCase{"Extensible20In24", extensibleOf(pcm(2, 24), 1, 20), true, "", 20, false},
        CheckCase{"ExtensibleValidZeroKeepsBits", extensibleOf(pcm(2, 16), 1, 0), true, "", 16, false},
        CheckCase{"SixtyFourChannels", pcm(64, 16), true, "", 16, false},
        CheckCase{"LowestRate", pcm(2, 16, 8000), true, "", 16, false},
        CheckCase{"HighestRate", pcm(2, 16, 768000), true, "", 16, false},
        CheckCase{"TooShort", withSize(pcm(2, 16), 15), false,
                  "the sound output's format is shorter than the smallest wave-format description (15 bytes)"},
        CheckCase{"ExtensibleTooShort", withSize(extensibleOf(pcm(2, 16), 1, 16), 39), false,
                  "the sound output's format says it is extensible but is too short to be one"},
        CheckCase{"ExtensibleSmallExtra", withExtra(extensibleOf(pcm(2, 16), 1, 16), 21), false,
                  "the sound output's format says it is extensible but is too short to be one"},
        CheckCase{"SubFormat146", extensibleOf(pcm(2, 16), 0x92, 16), false,
                  "the sound output's format (tag 146) is compressed or unknown"},
        CheckCase{"Float16", floats(2, 16), false, "the sound output's samples are 16-bit floats, which are not read"},
        CheckCase{"Pcm12", withBlockAlign(pcm(2, 12), 4), false,
                  "the sound output's samples are 12-bit whole numbers, which are not read"},
        CheckCase{"ALaw", withTag(pcm(1, 8), 6), false, "the sound output's format (tag 6) is compressed or unknown"},
        CheckCase{"NoChannels", pcm(0, 16), false, "the sound output says it has 0 channels"},
        CheckCase{"SixtyFiveChannels", pcm(65, 16), false, "the sound output says it has 65 channels"},
        CheckCase{"Valid20In16", extensibleOf(pcm(2, 16), 1, 20), false,
                  "the sound output's samples say they hold 20 bits in 16"},
        CheckCase{"BlockAlignSix", withBlockAlign(pcm(2, 16), 6), false,
                  "the sound output's frames are 6 bytes, not the 4 its channels and samples make"},
        CheckCase{"RateTooLow", pcm(2, 16, 7999), false,
                  "the sound output's rate, 7999 a second, is not one sound is played at"},
        CheckCase{"RateTooHigh", pcm(2, 16, 768001), false,
                  "the sound output's rate, 768001 a second, is not one sound is played at"}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

TEST(FormatCheck, NotPlainSubFormatIsRefused) {
  auto bytes = extensibleOf(floats(2, 32), 3, 32).bytes();
  // Byte 30 lies inside the sub-format block, past its first byte. Changing it keeps the float
  // code in front, but the check no longer takes the block for plain samples.
  bytes[30] = std::byte{0x11};
  SoundFormat format;
  std::string refusal;
  EXPECT_FALSE(lum::win::checkSoundFormat(bytes.data(), bytes.size(), format, refusal));
  EXPECT_EQ(refusal, "the sound output's format is not plain sound samples (its sub-format is another kind)");
}

TEST(FormatText, NamesRateChannelsAndKind) {
  SoundFormat stereo{48000, 2, 32, 32, true, 8, false};
  SoundFormat mono{44100, 1, 16, 16, false, 2, false};
  // This format differs from stereo in its channel count and its last two fields, yet the text
  // changes only in the count: it names rate, channels, width and float or whole numbers.
  SoundFormat six{48000, 6, 32, 32, true, 24, true};
  EXPECT_EQ(lum::win::formatText(stereo), "48000 Hz, 2 channels, 32-bit float");
  EXPECT_EQ(lum::win::formatText(mono), "44100 Hz, 1 channel, 16-bit whole numbers");
  EXPECT_EQ(lum::win::formatText(six), "48000 Hz, 6 channels, 32-bit float");
}

struct SampleCase {
  const char* name;
  std::vector<uint8_t> bytes;
  uint32_t bits;
  bool isFloat;
  float expected;
};

class SampleConversion : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleConversion, ReadsLittleEndianSamples) {
  const SampleCase& c = GetParam();
  std::vector<std::byte> bytes(c.bytes.size());
  std::memcpy(bytes.data(), c.bytes.data(), bytes.size());
  // No tolerance is allowed; each conversion must give exactly the expected float.
  EXPECT_EQ(lum::win::sampleToFloat(bytes.data(), c.bits, c.isFloat), c.expected);
}

// Copies the host's own representation, so these bytes are little-endian only on a little-endian
// host.
std::vector<uint8_t> bytesOf(float value) {
  std::vector<uint8_t> out(4);
  std::memcpy(out.data(), &value, 4);
  return out;
}

std::vector<uint8_t> bytesOf(double value) {
  std::vector<uint8_t> out(8);
  std::memcpy(out.data(), &value, 8);
  return out;
}

// Whole numbers are scaled by the negative end of their range. 8-bit samples are unsigned around
// 0x80, so 0xFF gives 127/128. 16-bit 0x4000 gives 16384/32768 = 0.5, and 24-bit 0x200000 gives
// 2097152/8388608 = 0.25. All-ones bytes give minus one step.
INSTANTIATE_TEST_SUITE_P(
    EveryAcceptedFormat, SampleConversion,
    ::testing::Values(SampleCase{"Float32", bytesOf(-0.375f), 32, true, -0.375f},
                      SampleCase{"Float64RoundsToFloat", bytesOf(0.1), 64, true, 0.1f},
                      SampleCase{"Unsigned8Zero", {0x00}, 8, false, -1.0f},
                      SampleCase{"Unsigned8Middle", {0x80}, 8, false, 0.0f},
                      SampleCase{"Unsigned8Top", {0xFF}, 8, false, 127.0f / 128.0f},
                      SampleCase{"Signed16Lowest", {0x00, 0x80}, 16, false, -1.0f},
                      SampleCase{"Signed16Half", {0x00, 0x40}, 16, false, 0.5f},
                      SampleCase{"Signed16MinusOne", {0xFF, 0xFF}, 16, false, -1.0f / 32768.0f},
                      SampleCase{"Signed24Lowest", {0x00, 0x00, 0x80}, 24, false, -1.0f},
                      SampleCase{"Signed24Quarter", {0x00, 0x00, 0x20}, 24, false, 0.25f},
                      SampleCase{"Signed24MinusOne", {0xFF, 0xFF, 0xFF}, 24, false, -1.0f / 8388608.0f},
                      SampleCase{"Signed32Lowest", {0x00, 0x00, 0x00, 0x80}, 32, false, -1.0f},
                      SampleCase{"Signed32Half", {0x00, 0x00, 0x00, 0x40}, 32, false, 0.5f}),
    [](const ::testing::TestParamInfo<SampleCase>& info) { return info.param.name; });

}  // namespace
