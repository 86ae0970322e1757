/*
 * Builds each volume's film path in the resources folder and keeps the ones that exist, so a count
 * below 1 gives an empty list.
 */
#include "win/VolumeFilms.h"

#include "os/Files.h"

namespace lum::win {

std::vector<std::string> volumeFilms(const std::string& resourcesFolder, int volumes) {
  std::vector<std::string> films;
  for (int volume = 1; volume <= volumes; ++volume) {
    std::string film = resourcesFolder + "/sonorelume-vol-" + std::to_string(volume) + "-540p.mp4";
    if (os::exists(film)) films.push_back(std::move(film));
  }
  return films;
}

}  // namespace lum::win
