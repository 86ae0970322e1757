#pragma once
// The smooth figures of the station hall as signed distance shapes (negative inside), each a running smooth
// union of approximate ellipsoids and swept spheres (the ellipsoid and the smooth union are the birds' own, see
// BirdMeshing.h): the working figure's clothed body (with fabric creases and a grain), a shoe in its foot's
// frame, the head, the cap, a hand about a held pole, and the pigeon's body.
#include <array>

#include "places/vol5/DepartureFigures.h"

namespace lum::DepartureFigures {

// A hand's frame: the hand point, u along the held pole, w across it toward that hand's side, n the third axis,
// and three points along the forearm.
struct HandFrame {
  FigurePoint hand{}, u{}, w{}, n{};
  FigurePoint p22{}, p42{}, p84{};
};

// The hull of a sphere of radius ra at a and one of radius rb at b, its exact distance.
float sweptSphereDistance(const FigurePoint& p, const FigurePoint& a, float ra, const FigurePoint& b, float rb);
// Smooth value noise in 0..1 from a hashed integer lattice; exactly the hash's value at lattice points.
float valueNoise(float x, float y, float z);

float bodyDistance(const FigurePoint& p, const std::array<FigurePoint, FigureRig::kBones>& joints);
// Of a point already in the foot's frame: (forward, height, side).
float shoeDistance(const FigurePoint& p);
float headDistance(const FigurePoint& p);
float capDistance(const FigurePoint& p);
float handDistance(const FigurePoint& p, const HandFrame& frame);
float pigeonDistance(const FigurePoint& p);

}  // namespace lum::DepartureFigures
