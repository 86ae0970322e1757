#pragma once
// The program's own films, one a volume, shipped in the resources folder as "sonorelume-vol-N-540p.mp4": the
// lobby plays them on its film panel and File > Lobby lists them.
#include <string>
#include <vector>

namespace lum::win {

// The films of volumes 1 to `volumes` found in `resourcesFolder`, in volume order; missing ones are left out.
std::vector<std::string> volumeFilms(const std::string& resourcesFolder, int volumes);

}  // namespace lum::win
