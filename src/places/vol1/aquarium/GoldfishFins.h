#pragma once
// A goldfish's fins: fans of soft rays (a forked double tail, a dorsal fin and three pairs under the body), each ray
// a short chain of points hung on the spine. Every frame each point's rest place follows the body's pose, and the
// points chase their rest places as damped springs in the tank's space, so the fins trail and flutter when the
// fish turns, darts or stops. The fin mesh joins neighbouring rays of one fin into strips, in the fish's frame.
#include <cstdint>
#include <span>

#include "places/vol1/aquarium/GoldfishRecords.h"

namespace lum {

constexpr int kGoldfishFinPoints = 418;

// Builds the rays and sizes the point lists, once when the fish is set up.
void goldfishFinRays(Goldfish& fish);
// Works out every point's rest place, then puts the points there (`rest`) or simulates `dt` seconds.
void goldfishFins(Goldfish& fish, float dt, bool rest);
// Rebuilds the fin vertices from the shown points.
void goldfishFinVertices(Goldfish& fish);
// The fins' triangles, the same for every fish and frame.
std::span<const std::uint32_t> goldfishFinIndices();

}  // namespace lum
