#pragma once
// Small video files made for a test by the ffmpeg command-line tool from its generated sources.
#include <string>

namespace lum::testing {

// Encodes the filter graph `graph` (generated sources such as "color=c=red:s=64x32:r=10:d=1") as H.264 into
// `path`, with `extra` output options put before the file name ("-vf setsar=16/11"); true when it was written.
bool makeClip(const std::string& path, const std::string& graph, const std::string& extra = {});

// A copy of the clip `from` whose display matrix tells players to show it turned by `degrees` (as a phone
// records an upright picture), the stream itself untouched.
bool makeTurnedCopy(const std::string& from, const std::string& path, int degrees);

// A sound-only file of half a second.
bool makeSoundOnlyFile(const std::string& path);

}  // namespace lum::testing
