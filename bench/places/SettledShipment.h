#pragma once
// A traced place timed at rest. Reaching rest by tracing takes the software graphics hours, so a finished
// picture of the place's film is written into a temporary shipped folder, which the place opens through
// LUM_RAYS_SHIPPED_FOLDER and takes up on its first frame; the frames timed afterwards trace nothing.
#include <memory>
#include <string>

#include "render/Geometry.h"
#include "testing/TempFolder.h"

namespace lum::win {
class LivePlace;
}

namespace lum::bench {

class SettledShipment {
 public:
  // Sets the shipped folder, and a shader key (the bench opens its places without the program's folders, so
  // their shaders have none), for the place opened next.
  SettledShipment();
  SettledShipment(const SettledShipment&) = delete;
  SettledShipment& operator=(const SettledShipment&) = delete;
  ~SettledShipment();

  // Unsets both once the place has opened: its keeper read them then.
  void opened();
  // Writes the finished picture of the film `place` traces for `picture`; false, with the reason in `why`, when
  // the place does not trace or the file cannot be written.
  bool ship(const win::LivePlace& place, PixelSize picture, std::string& why) const;
  // Whether `place` took the picture up, rests, and has traced no pass since: false, with the reason in `why`,
  // when not.
  static bool atRest(const win::LivePlace& place, std::string& why);

 private:
  testing::TempFolder folder_;
  bool set_ = false;
};

}  // namespace lum::bench
