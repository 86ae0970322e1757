/*
 * Builds WAVE files byte by byte, writes each into a temporary folder and checks what readWav
 * makes of it. Integer forms of 8, 16, 24 and 32 bits are checked, along with float, the
 * extensible header and an odd-sized chunk before the data, each mixed to mono floats. A stereo
 * file written by encodeWav must read back as the mean of each pair. Every refused file must leave
 * exactly one line on standard error, "WavFile: ", then the path, then the reason. Size and kind
 * are checked before any byte is read.
 */
#include "hearing/WavFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "testing/TempFolder.h"

namespace {

// Writes the lowest `bytes` bytes of value, lowest first (little-endian); 0x4000 over 2 bytes
// gives 0x00 then 0x40.
void put(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char(value >> (8 * i)));
}

// A WAVE file with the given format chunk fields and raw sample bytes; `extra` goes between the chunks.
std::string wave(std::uint16_t code, int channels, int rate, int bits, const std::string& data,
                 const std::string& extra = "", bool extensible = false) {
  std::string fmt;
  // An extensible header stores 0xFFFE here and carries the real code further down, in its
  // extension.
  put(fmt, extensible ? 0xFFFE : code, 2);
  put(fmt, std::uint32_t(channels), 2);
  put(fmt, std::uint32_t(rate), 4);
  // Byte rate is rate · channels · bits ÷ 8; 16-bit stereo at 44,100 gives 176,400.
  put(fmt, std::uint32_t(rate * channels * bits / 8), 4);
  put(fmt, std::uint32_t(channels * bits / 8), 2);
  put(fmt, std::uint32_t(bits), 2);
  if (extensible) {
    // The extension holds 22 bytes: 2 for valid bits, 4 for the channel mask, then 16 of
    // sub-format, whose first 2 bytes are the code and the other 14 are zero.
    put(fmt, 22, 2);
    put(fmt, std::uint32_t(bits), 2);
    put(fmt, 0, 4);
    put(fmt, code, 2);
    fmt.append(14, '\0');
  }
  std::string body = "WAVEfmt ";
  put(body, std::uint32_t(fmt.size()), 4);
  body += fmt + extra + "data";
  put(body, std::uint32_t(data.size()), 4);
  body += data;
  std::string out = "RIFF";
  // The RIFF size counts every byte after its own field, starting with "WAVE".
  put(out, std::uint32_t(body.size()), 4);
  return out + body;
}

std::string samples(std::initializer_list<std::uint32_t> values, int bytes) {
  std::string out;
  for (const std::uint32_t v : values) put(out, v, bytes);
  return out;
}

struct Case {
  const char* name;
  std::string file;
  double rate;
  int channels;
  std::vector<float> mono;
};

TEST(WavFile, ReadsTheCommonFormsAndMixesToMono) {
  // Each integer form is scaled by its full range. 8-bit is unsigned about 128, so 255 gives 127 ÷
  // 128 and 0 gives −1. In 16-bit stereo, 0x4000 and 0xC000 average to 0. The LIST chunk holds 3
  // bytes plus a pad byte, so the reader must skip the padding to find the data.
  const Case cases[] = {
      {"8-bit", wave(1, 1, 8000, 8, samples({128, 255, 0}, 1)), 8000, 1, {0.0f, 127.0f / 128, -1.0f}},
      {"16-bit stereo", wave(1, 2, 44100, 16, samples({0x4000, 0xC000, 0x7FFF, 0x7FFF}, 2)), 44100, 2,
       {0.0f, 32767.0f / 32768}},
      {"24-bit", wave(1, 1, 48000, 24, samples({0x400000, 0xC00000}, 3)), 48000, 1, {0.5f, -0.5f}},
      {"32-bit", wave(1, 1, 48000, 32, samples({0x40000000u, 0x80000000u}, 4)), 48000, 1, {0.5f, -1.0f}},
      {"float", wave(3, 1, 22050, 32, samples({0x3F000000u, 0xBE800000u}, 4)), 22050, 1, {0.5f, -0.25f}},
      {"extensible float", wave(3, 1, 96000, 32, samples({0x3F000000u}, 4), "", true), 96000, 1, {0.5f}},
      {"odd chunk before the data", wave(1, 1, 16000, 16, samples({0x4000}, 2), std::string("LIST\x03\0\0\0abc\0", 12)),
       16000, 1, {0.5f}},
  };
  lum::testing::TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case rewrites the same file; SCOPED_TRACE names the case in any failure.
    const std::string path = folder.file("sound.wav");
    lum::testing::writeFile(path, c.file);
    const std::optional<lum::WavSound> sound = lum::readWav(path);
    ASSERT_TRUE(sound.has_value());
    EXPECT_EQ(sound->sampleRate, c.rate);
    EXPECT_EQ(sound->channels, c.channels);
    ASSERT_EQ(sound->mono.size(), c.mono.size());
    for (std::size_t i = 0; i < c.mono.size(); ++i) EXPECT_FLOAT_EQ(sound->mono[i], c.mono[i]) << i;
  }
}

TEST(WavFile, EncodedFilesReadBack) {
  lum::testing::TempFolder folder;
  const std::vector<float> interleaved = {0.25f, -0.75f, 1.0f, 0.0f};
  const std::string path = folder.file("sound.wav");
  lum::testing::writeFile(path, lum::encodeWav(interleaved, 44100, 2));
  const std::optional<lum::WavSound> sound = lum::readWav(path);
  ASSERT_TRUE(sound.has_value());
  // Stereo pairs average to mono: (0.25 − 0.75) ÷ 2 = −0.25 and (1.0 + 0.0) ÷ 2 = 0.5, both exact
  // in float.
  EXPECT_EQ(sound->mono, (std::vector<float>{-0.25f, 0.5f}));
}

TEST(WavFile, RefusesBrokenFilesWithOneLine) {
  std::string lyingChunk = wave(1, 1, 8000, 16, samples({1, 2}, 2));
  // The file ends with the data chunk's 4-byte size and its 4 data bytes. Offset size − 8 is
  // therefore the size's lowest byte, and setting it to 0x7f makes the chunk claim 127 bytes where
  // 4 follow.
  lyingChunk[lyingChunk.size() - 8] = '\x7f';  // the data chunk claims more than the file holds
  const std::pair<std::string, std::string> cases[] = {
      {"not sound", " is not a WAVE file."},
      {wave(6, 1, 8000, 8, samples({1}, 1)), " holds sound in a form this reader does not take."},
      {wave(1, 1, 8000, 12, samples({1}, 2)), " holds sound in a form this reader does not take."},
      {wave(1, 0, 8000, 16, samples({1}, 2)), " holds sound in a form this reader does not take."},
      {wave(1, 1, 1, 16, samples({1}, 2)),
       " has a sample rate outside the 8,000 to 384,000 a second this reader takes."},
      {wave(1, 1, 7999, 16, samples({1}, 2)),
       " has a sample rate outside the 8,000 to 384,000 a second this reader takes."},
      {wave(1, 1, 384001, 16, samples({1}, 2)),
       " has a sample rate outside the 8,000 to 384,000 a second this reader takes."},
      {lyingChunk, " has a chunk longer than the file."},
      {wave(1, 1, 8000, 16, "").substr(0, 36), " has no sound data."},
  };
  lum::testing::TempFolder folder;
  for (const auto& [bytes, message] : cases) {
    const std::string path = folder.file("broken.wav");
    lum::testing::writeFile(path, bytes);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(lum::readWav(path).has_value()) << message;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "WavFile: " + path + message + "\n");
  }
}

// The size is read before the bytes: a file past the limit is refused as too large without being read (a sparse
// file here, so the test costs no disk), and what is not a file at all is refused as unreadable.
TEST(WavFile, RefusesTooLargeAndUnreadableFilesBeforeReadingThem) {
  lum::testing::TempFolder folder;
  const std::string large = folder.file("large.wav");
  lum::testing::writeFile(large, wave(1, 1, 8000, 16, samples({1}, 2)));
  // Extending the file to 2³⁰ + 1 bytes, one byte past 1 GiB, leaves it sparse, so the test needs
  // almost no disk.
  ASSERT_EQ(::truncate(large.c_str(), (off_t(1) << 30) + 1), 0);
  const std::string pipe = folder.file("pipe.wav");
  // Opening a named pipe to read it can wait for a writer, so this case would hang if the reader
  // opened it before checking what it is.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::pair<std::string, std::string> cases[] = {
      {large, " is larger than the 1 GiB this reader takes."},
      {pipe, " could not be read."},
      {folder.file("absent.wav"), " could not be read."},
      {folder.path(), " could not be read."},
  };
  for (const auto& [path, message] : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(lum::readWav(path).has_value()) << message;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "WavFile: " + path + message + "\n");
  }
}

}  // namespace
