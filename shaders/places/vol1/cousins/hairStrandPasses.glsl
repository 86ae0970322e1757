// What a strand's vertex hands its fragments (define HAIR_PASSES first: out in the vertex stage, in in the
// fragment stage): where it is in the head's seat frame, its direction, how far along the hair, which side of
// the ribbon, which hair, how much of a pixel it covers, and where the lamp sees it.
layout(location = 0) HAIR_PASSES vec3 strandPoint;
layout(location = 1) HAIR_PASSES vec3 strandAlong;
layout(location = 2) HAIR_PASSES float strandT;
layout(location = 3) HAIR_PASSES float strandSide;
layout(location = 4) flat HAIR_PASSES uint strandId;
layout(location = 5) HAIR_PASSES float strandCover;
layout(location = 6) HAIR_PASSES vec3 strandLamp;
