#pragma once
// How opening divides a painting into bakes: its lamp groups (the framing's named groups, and its free lamps as
// one more), its stops (one view of the scene each), whether its lamp groups' pictures are smoothed, and whether
// it traces at all or only shows the pictures beside the program.
#include <string>
#include <string_view>
#include <vector>

#include "painting/Framing.h"
#include "painting/PaintingParameters.h"
#include "painting/PaintingRows.h"

namespace lum {

class RenderDevice;

// The framing's group names (the single name "all" when it names none), at most 16, and "free" after them for
// the free lamps when any is lit and there is room.
std::vector<std::string> lampGroupNames(const Framing& framing);
// The lamp groups a painting is traced in: those names when the framing names groups, else 1.
int lampGroupCount(const Framing& framing);
// The count of named groups its blocks carry: 1..15, or 0 when the framing names none.
int namedGroupCount(const Framing& framing);

// A swinging painting has 3 stops and uses no camera of its framing; else one per camera when it lists two or
// more (at most 4); else 1.
int paintingStops(bool swings, std::size_t cameras);
// Stop s's view in a lamp group's block: camera s's where cameras are in use, the framing's own eye turned about
// the vertical through the look point by -5, 0 or +5 degrees and a 7 percent wider lens for a swing, else the
// framing's view.
PaintingParameters& stopParameters(PaintingParameters& out, const Framing& framing, int stop, bool swings,
                                   float lampGroup, int namedGroups);

struct SmoothingChoice {
  bool smooths = false;
  bool tracesNone = false;  // shows the pictures beside the program and traces none of its lamp groups
  std::string guideFragment;
  std::string smoothFragment;
  // On a device that draws with the processor, the fragment that traces the lamp groups and draws the guides too,
  // which every pass of rays is drawn with: that device compiles a pipeline's code at its first draw, and the trace
  // and guide fragments each hold the whole scene, so the scene's code is compiled once instead of twice. Empty
  // elsewhere, or where the painting has no such fragment.
  std::string tracedGuidesFragment;
};
// A painting smooths when its trace fragment has a stem and its description asks, except a shipped painting
// showing the pictures beside the program; one that does not smooth, is shipped and shows those
// pictures traces nothing. `picturesShown`: the pictures were found and no setting asks for tracing.
SmoothingChoice smoothingChoice(const PaintingDescription& description, std::string_view traceFragment,
                                bool picturesShown);
// The choice's tracedGuidesFragment, for a smoothing painting on a device that draws with the processor whose
// graphics hold the trace fragment's stem's "TraceAndGuidesFragment".
void chooseTracedGuides(SmoothingChoice& choice, std::string_view traceFragment, bool processor,
                        RenderDevice& device);

}  // namespace lum
