#pragma once
// The two working figures posed for a stroke phase, in their own frames: figure one pushes a mop in a stroke
// every four beats, figure two steers a floor machine in a stroke every eight. Each pose is the body's 16
// bones, then the tool's handle and foot.
#include "places/vol5/DepartureFigures.h"

namespace lum {

struct DepartureFigurePose {
  FigurePose body;
  BoneTransform handle{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  BoneTransform foot{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  FigurePoint footPoint{};  // where the tool's foot is on the floor
};

// The phase of a stroke of `beatsAStroke` beats, in radians; beats that are not finite count as 0.
float strokePhase(double beats, double beatsAStroke);

DepartureFigurePose figureOnePose(const FigureRig& rig, float phase);
DepartureFigurePose figureTwoPose(const FigureRig& rig, float phase);

}  // namespace lum
