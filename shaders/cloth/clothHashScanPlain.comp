#version 460
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 1024) in;
// The hash's cell starts as running sums of its counts, in one group: each thread sums a run of cells, the group
// scans those sums, and each thread then writes its run's starts. The cursors start where the cells start.
layout(std430, set = 0, binding = 0) readonly buffer CellCounts { uint cellCounts[]; };
layout(std430, set = 0, binding = 1) buffer CellStarts { uint cellStarts[]; };
layout(std430, set = 0, binding = 2) buffer CellCursors { uint cellCursors[]; };
layout(std430, set = 0, binding = 3) readonly buffer HashSize { uint hashSize; };

shared uint runs[1024];

void main() {
  const uint t = gl_LocalInvocationID.x;
  const uint per = (hashSize + 1023u) / 1024u;
  const uint begin = min(t * per, hashSize), end = min(begin + per, hashSize);
  uint sum = 0u;
  for (uint c = begin; c < end; ++c) sum += cellCounts[c];
  runs[t] = sum;
  barrier();
  for (uint step = 1u; step < 1024u; step *= 2u) {
    const uint add = t >= step ? runs[t - step] : 0u;
    barrier();
    runs[t] += add;
    barrier();
  }
  uint start = runs[t] - sum;
  for (uint c = begin; c < end; ++c) {
    cellStarts[c] = start;
    cellCursors[c] = start;
    start += cellCounts[c];
  }
  if (t == 1023u) cellStarts[hashSize] = runs[t];
}
