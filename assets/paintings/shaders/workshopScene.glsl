// The scene of this painting that its trace and guide fragments see: for now its framing's things as boxes.
DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) { return dioramaBoxesTrace(origin, way, bulbs); }
