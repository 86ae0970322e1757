// The formation's frame record composed from its parts: the echelon's stations for the picture, the eye's side
// and height taken out of every place, the fade as the formation flies off, a jet out at its station, the
// departure burst splitting the halves, the passing jets, the trails and the covered rectangles.
#include "places/vol5/FormationFrame.h"

#include <gtest/gtest.h>

#include <cmath>

#include "places/vol5/FormationBands.h"
#include "places/vol5/FormationEye.h"
#include "places/vol5/FormationFlight.h"
#include "places/vol5/FormationJets.h"
#include "places/vol5/FormationMusic.h"
#include "places/vol5/FormationPasses.h"
#include "places/vol5/FormationTrails.h"

namespace lum {
namespace {

using namespace formationWords;

class FormationFrameTest : public testing::Test {
 protected:
  // Composes at 16:9 unless told otherwise, using the fixture's parts as each test has left them.
  FormationFrame compose(double aspect = 16.0 / 9) {
    const FormationParts parts{bands, trails, flight, approach, eye, jets, departure, pass, music};
    return composeFormationFrame(aspect, 1000, parts, leans, covered);
  }
  // Each jet's place is four floats starting at kJetPlaces; the tests read x, y and z at offsets
  // 0, 1 and 2.
  static const float* jet(const FormationFrame& frame, int j) { return frame.words + kJetPlaces + 4 * j; }

  FormationBands bands;
  FormationTrails trails;
  FormationFlight flight;
  FormationApproach approach;
  FormationEye eye;
  FormationJets jets;
  FormationDeparture departure;
  FormationPass pass;
  FormationMusic music;
  // Leans stay zero unless a test sets one.
  std::array<float, 8> leans{};
  CoveredRects covered;
};

TEST_F(FormationFrameTest, TheEchelonStandsAtItsStationsSeenFromTheEye) {
  // The formation sits on its station at position 0, flying and fully present.
  approach.position = 0;
  approach.flying = true;
  approach.presence = 1;
  eye.offsetX = 10;
  eye.offsetY = 60;
  const FormationFrame frame = compose();
  const FormationFraming framing = formationFraming(16.0 / 9);
  // Every place is taken from the eye, so the 10-metre side offset comes off x.
  EXPECT_NEAR(jet(frame, 0)[0], framing.x0 - 10, 1e-4);
  EXPECT_NEAR(jet(frame, 0)[2], framing.z0, 1e-4);
  // Jet 7 stands 126 metres across and 133 back, which is 18 and 19 metres per jet.
  EXPECT_NEAR(jet(frame, 7)[0], framing.x0 + 126 - 10, 1e-4);
  EXPECT_NEAR(jet(frame, 7)[2], framing.z0 - 133, 1e-4);
  // Heights are also taken from the eye: 60 metres of eye height plus the stations' 34 metres
  // below rest give -94.
  EXPECT_NEAR(jet(frame, 3)[1], -60 - 34, 1e-4) << "the stations 34 metres under the rest height";
  EXPECT_NEAR(frame.words[4], 0.183756 + 60 / framing.d, 1e-6);
  EXPECT_EQ(frame.words[5], 1) << "fully visible on its station";
  EXPECT_EQ(frame.words[6], 1);
  EXPECT_EQ(frame.words[kEyeSide], 10);
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(frame.words[kAttitudes + 4 * j + 2], 0) << "in formation";
    EXPECT_EQ(frame.words[kAttitudes + 4 * j + 3], 30) << "a trail not yet primed stands at the jet";
    // The trail's last sample, of 24 per jet, sits at the jet's own height.
    EXPECT_EQ(frame.words[kTrails + 24 * j + 23], jet(frame, j)[1]);
  }
}

TEST_F(FormationFrameTest, TheFormationFadesAsItFliesOff) {
  struct Case {
    double position;
    bool flying;
    float visibility;
  };
  // Position 1900 lies midway between 1200 and 2600 and is half visible. At -420 while flying the
  // formation is fully visible, and nothing shows when it is not flying.
  const Case cases[] = {{1200, true, 1}, {1900, true, 0.5f}, {2600, true, 0}, {2600, false, 0}, {-420, true, 1}};
  for (const Case& c : cases) {
    approach.position = c.position;
    approach.flying = c.flying;
    EXPECT_NEAR(compose().words[5], c.visibility, 1e-6) << c.position;
  }
}

TEST_F(FormationFrameTest, AJetOutTheBurstAndThePassingJets) {
  // Jet 5 is fully out on the left, 240 metres ahead.
  jets.outBlend[5] = 1;
  jets.side[5] = -1;
  jets.ahead[5] = 240;
  departure.burstOffset = 20;
  departure.burstSpeed = 60;
  pass.passKind = FormationPass::kHigh;
  pass.passClock = 10;
  leans[2] = 0.3f;
  covered = parseCoveredRects("0,0,0.5,0.5");
  const FormationFrame frame = compose();
  const FormationFraming framing = formationFraming(16.0 / 9);
  // x1 less 90 puts the jet out on the left, and the 20-metre burst shifts it by +20.
  EXPECT_NEAR(jet(frame, 5)[0], framing.x1 - 90 + 20, 1e-4) << "out on the left, moved by the burst";
  EXPECT_EQ(frame.words[kAttitudes + 4 * 5 + 2], 1) << "out ahead";
  EXPECT_NEAR(jet(frame, 0)[0], framing.x0 - 20, 1e-4) << "the left half bursts left";
  EXPECT_NEAR(frame.words[kAttitudes], 1.25, 1e-6) << "and banks away";
  EXPECT_NEAR(frame.words[kAttitudes + 4 * 7], -1.25, 1e-6);
  // The 6 metres is 0.3 of the 20-metre burst offset.
  EXPECT_NEAR(jet(frame, 2)[1], -34 + 6, 1e-4) << "every jet lifted by 0.3 of the burst";
  EXPECT_EQ(frame.words[kPassingJets + 3], 1) << "the high pass's lead";
  // Each passing jet takes four words, so the lead's height is at index 1 and the fourth slot
  // starts 12 words on.
  EXPECT_EQ(frame.words[kPassingJets + 1], 270);
  EXPECT_EQ(frame.words[kPassingJets + 12 + 3], 0) << "its fourth slot empty";
  EXPECT_EQ(frame.words[kPass + 2], 1400);
  EXPECT_EQ(frame.words[kLeans + 2], 0.3f);
  // The string parses to one rectangle, and its third value, 0.5, lands at kCovered + 2.
  EXPECT_EQ(frame.words[kCoveredCount], 1);
  EXPECT_EQ(frame.words[kCovered + 2], 0.5f);
}

TEST_F(FormationFrameTest, ThePrimedTrailsAreHeightsFromTheEyeAndSetEachJetsReach) {
  eye.offsetY = 50;
  flight.rest = 100;
  flight.figureHeight = 100;
  // Stepping at distance 0 primes every sample at 100 - 34 = 66 metres.
  trails.step(bands, 0, 100, jets);
  trails.samples[4][10] = 100 - 34 + 80;
  const FormationFrame frame = compose();
  // The eye is 150 metres up, from rest 100 plus offset 50. So the first sample reads 66 - 150 =
  // -84 and the raised one 146 - 150 = -4.
  EXPECT_NEAR(frame.words[kTrails + 24 * 4], -84, 1e-4);
  EXPECT_NEAR(frame.words[kTrails + 24 * 4 + 10], -4, 1e-4);
  // The raised sample is 80 metres above the station, and 80 + 30 gives the reach of 110.
  EXPECT_NEAR(frame.words[kAttitudes + 4 * 4 + 3], 110, 1e-4) << "30 beyond the trail's farthest height";
  EXPECT_NEAR(frame.words[3], 0.999f, 1e-6) << "the trail phase";
}

}  // namespace
}  // namespace lum
