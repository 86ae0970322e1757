#version 460
// Turns the count of pixels the light pass listed into the group counts of the walk's indirect dispatch: the
// count is capped at the list's room (the light pass may have counted past it), and the groups at the least
// every device allows in x (65,535), the walk covering any rest by striding over the list.
layout(local_size_x = 1, local_size_y = 1, local_size_z = 1) in;

layout(std430, set = 0, binding = 11) buffer ArrivalPixelList { uint words[]; }
pixelList;
layout(std430, set = 0, binding = 12) readonly buffer ArrivalListRoom { uint capacity; }
room;
layout(std430, set = 0, binding = 13) readonly buffer ArrivalWalkGroup { uint threads; }
walkGroup;

const uint kMostGroups = 65535u;

void main() {
  const uint listed = min(pixelList.words[0], room.capacity);
  const uint threads = max(walkGroup.threads, 1u);
  const uint groups = listed / threads + (listed % threads != 0u ? 1u : 0u);
  pixelList.words[1] = min(groups, kMostGroups);
  pixelList.words[2] = 1u;
  pixelList.words[3] = 1u;
}
