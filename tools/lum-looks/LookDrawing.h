#pragma once
// Draws places' looks with lum-place, several side by side on the processor's cores, each in a child process of
// its own: from an empty data folder and an empty painting kept folder, with fixed seeds, one tune made here, a
// fixed clock and time zone, one software-graphics thread, at 320x180. One line a place as each ends.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PlaceChild.h"
#include "PlaceLooks.h"

namespace lum::looks {

// The size every look is drawn at.
inline constexpr const char* kLookSize = "320x180";

struct DrawnLook {
  std::string slug;
  bool drawn = false;
  double seconds = 0;
  double processorSeconds = 0;     // the time lum-place ran on the processor, on all its threads
  std::string failure;             // what went wrong, when not drawn
  std::vector<std::string> lines;  // the last lines lum-place printed, when not drawn
};

class LookDrawing {
 public:
  // Draws with the lum-place beside this program, `jobs` at a time.
  explicit LookDrawing(unsigned jobs);
  LookDrawing(const LookDrawing&) = delete;
  LookDrawing& operator=(const LookDrawing&) = delete;
  // Removes its temporary folder and everything in it.
  ~LookDrawing();

  // The temporary folder and the tune in it; false, with the reason in `why`, when either cannot be made.
  bool prepare(std::string& why);
  // Draws each place into `folder`/SLUG.png (made when missing), those that trace first; one entry a place, in
  // the order given.
  std::vector<DrawnLook> draw(const std::vector<PlaceLook>& places, const std::string& folder);

  const std::string& scratch() const { return scratch_; }

 private:
  // The child drawing the place, or -1 with the reason in `why`.
  pid_t start(const PlaceLook& place, std::string& why) const;
  // The child's picture moved into `folder`, or what went wrong with its last lines.
  void finish(const PlaceLook& place, const std::string& folder, const ChildEnd& end, DrawnLook& out) const;
  // The place's line, and the child's last lines when it failed.
  static void report(const DrawnLook& look);
  std::string placeFolder(const std::string& slug) const;

  unsigned jobs_;
  std::string program_;
  std::string scratch_;
  std::string tune_;
};

// The processor cores this process may run on (so that `taskset -c 0,1` counts as 2), at least 1.
unsigned usableCores();

}  // namespace lum::looks
