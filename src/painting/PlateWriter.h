#pragma once
// Where a painting writes its baked-lighting plate at closing: one plate for each camera (or swing stop), and with
// several a top plate.txt naming their folders. A plate of several cameras is made whole beside the old one and
// only then put in its place, so that a failed plate leaves the last good one as it was.
#include <functional>
#include <string>
#include <string_view>

namespace lum {

// "camera" or, for a swinging painting, "stop", with index + 1; empty for fewer than 2 or an index outside them.
std::string plateCameraFolder(int index, int count, bool swings);
// The plate fragment beside a trace fragment: "<stem>TraceFragment" gives "<stem>PlateFragment"; else empty.
std::string plateFragmentName(std::string_view traceFragment);
// The top plate.txt's line for a plate of several cameras or stops.
std::string plateIndexLine(const std::string& name, const std::string& sizeTag, int count, bool swings);

// Writes camera k's plate into the folder it is handed; true when the plate is whole.
using PlateCameraWriter = std::function<bool(int camera, const std::string& folder)>;
// Every camera's plate in `folder` (a single camera's straight into it); false after a log line when a camera,
// the index or putting the plate in place fails.
bool writeCameraPlates(const std::string& folder, const std::string& name, const std::string& sizeTag, int cameras,
                       bool swings, const PlateCameraWriter& write);

}  // namespace lum
