#pragma once
// The learner as the show pass draws it: 37 tapered capsules (a child in jacket, scarf and hat, and the push
// frame), the frame's board, the head's frame for the face picture, five part capsules and a sphere that bound
// them, and the two boxes on the view it can cover, its own and its mirror image's in the ice.
namespace lum {

struct LearnerBody {
  float figureBox[4];
  float iceBox[4];
  float bounds[4];
  float partStart[5][4];
  float partEnd[5][4];
  float boardCentre[4];
  float boardAxes[4];
  float boardColour[4];
  float headCentre[4];
  float faceForward[4];
  float headUp[4];
  float segmentStart[37][4];
  float segmentEnd[37][4];
  float segmentColour[37][4];
};
static_assert(sizeof(LearnerBody) == 2080);

}  // namespace lum
