#pragma once
// The caption line of a traced place while its shipped bake downloads, or for a while after that failed.
#include <cstdint>
#include <string>

namespace lum {

struct RaysPlaceKeeper;

// "Downloading film-quality ray-traced lighting, D of A MB" in whole megabytes (the done part never above the
// whole); empty when the whole is below 1 byte or nothing is done yet (below 0).
std::string downloadNotice(std::int64_t bytesDone, std::int64_t bytesInAll);

// The failure line during the 20 s of the keeper's clock after a failed download, else the download line.
std::string rayPlaceHint(const RaysPlaceKeeper& keeper);

}  // namespace lum
