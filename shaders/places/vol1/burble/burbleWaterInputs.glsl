// What a water or grid fragment receives from its vertex.
layout(location = 0) in vec3 worldPoint;
layout(location = 1) in vec3 surfaceNormal;
layout(location = 2) in vec3 ringTint;
layout(location = 3) in float ringGlow;
layout(location = 4) in float ringHeight;
layout(location = 0) out vec4 colour;
