#pragma once
// Moving the unpacked wide pictures into the pack folder, a whole size folder at a time.
#include <string>

#include "pack/PackRecords.h"

namespace lum::win {

// Moves each U/paintings/<slug>/<size> to F/paintings/<slug>/<size>, an older folder there set aside in
// U/old/<slug>/<size>. A failure puts everything back as it was before answering kind 4.
PackOutcome installWidePictures(const std::string& unpackFolder, const std::string& packFolder);

}  // namespace lum::win
