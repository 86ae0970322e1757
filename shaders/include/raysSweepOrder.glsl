// The order in which a banded sweep of a film traces its 4 by 4 blocks. Within every tile of 32 by 32 blocks each
// block has a rank from 0 to 1023 in the order of an ordered-dither matrix, and a band of m traces the ranks from
// its share of 1024 on: the ranks below 4^k lie on a lattice of every (32 >> k)-th block both ways, so the bands
// traced so far always cover the film evenly, coarse first and finer with every band. A film being traced for the
// first time can then be shown whole before its sweep ends, each untraced pixel taken from the lattice about it.
#ifndef RAYS_SWEEP_ORDER_GLSL
#define RAYS_SWEEP_ORDER_GLSL

// The block's rank in its tile: the bits of its place within the tile, finest first, interleaved from the top.
uint raysBlockRank(uvec2 block) {
  uint rank = 0u;
  for (int level = 0; level < 5; ++level) {
    const uint x = (block.x >> uint(level)) & 1u, y = (block.y >> uint(level)) & 1u;
    rank |= (((x ^ y) << 1u) | x) << uint(8 - 2 * level);
  }
  return rank;
}

// The band of a sweep of `bands` (1 to 1024) that traces the block.
uint raysBlockBand(uvec2 block, uint bands) { return raysBlockRank(block) * bands / 1024u; }

// After the first `traced` of `bands` bands of a sweep: the spacing in blocks of the widest lattice whose every
// block is traced (32 after the first band at most, 1 once the sweep is whole).
uint raysTracedLattice(uint traced, uint bands) {
  for (int k = 5; k > 0; --k) {
    const uint ranks = 1u << uint(2 * k);
    if ((ranks - 1u) * bands / 1024u < traced) return 32u >> uint(k);
  }
  return 32u;
}

#endif
