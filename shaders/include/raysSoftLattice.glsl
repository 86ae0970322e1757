// The lattice a film not fit to show is shown softly from. Its points lie 16 pixels apart, or as far apart as the
// blocks a sweep's first band traced when those lie farther; each point's light is the mean of four blocks, the
// one at its cell's corner and the next three at the lattice's spacing right and down, every one traced from the
// first bands on. The same pixels make the soft picture until the film is fit to show, so it keeps one look,
// growing only smoother as later sweeps add rays to them.
#ifndef RAYS_SOFT_LATTICE_GLSL
#define RAYS_SOFT_LATTICE_GLSL
#include "raysSweepOrder.glsl"

// The lattice's spacing in pixels after the first `traced` of a sweep's `bands` bands: 16, or the spacing of the
// blocks traced when they lie farther apart.
int raysSoftSpacing(uint traced, uint bands) {
  return traced >= bands ? 16 : max(4 * int(raysTracedLattice(traced, bands)), 16);
}

// Where a lattice point's light lies past its cell's corner: the middle of its four blocks.
float raysSoftCentre(int spacing) { return float(spacing) * 0.5 + 1.5; }

#endif
