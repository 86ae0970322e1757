#pragma once
// The keeping side of a traced place: where its kept pictures are, which shader key they must carry, when to
// try taking one up (once for each film size a picture is drawn at), and now and then whether a bake made ahead
// and shipped with the program has become available. It never writes kept pictures.
#include <cstdint>
#include <string>
#include <vector>

#include "rays/RaysKeeper.h"

namespace lum {

struct RaysPlaceKeeper {
  const void* device = nullptr;
  const void* queue = nullptr;
  RaysKeeper own;
  RaysKeeper shipped;
  std::string set;
  std::string place;
  std::vector<RaysKeeper::Kept> kept;
  std::vector<float> aspects;
  RaysKeptKey keyTemplate;
  std::string label;
  std::uint64_t takenUp = 0;
  std::uint64_t takenFromShipped = 0;
  std::int32_t lookCountdown = 0;
  std::int64_t fetchDone = -1;
  std::int64_t fetchTotal = -1;
  bool fetchFailed = false;
  double failureSeenAt = -1;
  double clockNow = 0;
  bool ownClock = false;
  bool keepAsked = false;

  void open(const std::string& shadersFolder, const std::string& keptRoot, const std::string& set,
            const std::string& place, int count, std::uint64_t dice, int bounces, bool notKept,
            const std::string& label, const char* keyFileName);
  void takeUp(RaysBake& bake, int index, const FrameEncoder& encoder, const RaysPassSettings& settings, float aspect,
              const RaysSize& size, const void* uniforms, std::size_t uniformBytes);
  bool lookForShipped();
  void openShipped(const std::string& folder);
  RaysKeptKey keyFor(int index, std::uint32_t filmWidth, std::uint32_t filmHeight) const;
};

// The shader key file's text as read: a carriage return before each line feed is dropped.
std::string keyFileText(const std::string& path);

}  // namespace lum
