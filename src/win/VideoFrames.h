#pragma once
// The arithmetic of the video clip reader: the size a video's frames are asked for, the box shrink used when the
// scaler cannot give that size, the turn that stands a rotated video upright, and which extensions count as
// videos. Pure functions, safe on any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "win/VideoClip.h"

namespace lum::win {

struct AskedVideoSize {
  std::uint32_t width = 0;  // before turning: a video turned by 90 is asked for at its stored orientation
  std::uint32_t height = 0;
};

// The frame size for a stored width × height video with pixels aspectNumerator:aspectDenominator wide and the
// clockwise `rotation`: never enlarged, no higher than `limit` rows once upright (0: no limit), no side past
// 4096, each side even and at least 2.
AskedVideoSize askedVideoSize(std::uint32_t width, std::uint32_t height, std::uint32_t aspectNumerator,
                              std::uint32_t aspectDenominator, std::uint32_t rotation, std::uint32_t limit);

// Averages boxes of the four-byte width × height pixels whose rows start `pitch` bytes apart (from `first`) into
// `out`, outWidth × outHeight of them without padding; the fourth byte is 255. False for a zero size, no data or
// a pitch shorter than a row.
bool shrinkPixels(const std::uint8_t* first, std::uint32_t width, std::uint32_t height, std::int32_t pitch,
                  std::uint32_t outWidth, std::uint32_t outHeight, std::vector<std::uint8_t>& out);

// Turns blue, green, red, unused pixels clockwise by `rotation` (0, 90, 180, 270) into red, green, blue, alpha
// 255 in `out`. False for a zero size, no data or a pitch shorter than a row.
bool turnPixels(const std::uint8_t* first, std::uint32_t width, std::uint32_t height, std::int32_t pitch,
                std::uint32_t rotation, VideoFrameBytes& out);

// The fixed list of video extensions joined by the comma-separated extension texts the demuxers declare, each
// kept when it is a plain extension of at most 15 letters and not one of sound or playlists; sorted, unique.
std::vector<std::string> videoExtensionsFrom(const std::vector<std::string>& demuxerTexts);

}  // namespace lum::win
