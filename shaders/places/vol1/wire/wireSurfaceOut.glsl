// What every surface's vertex stage hands the shared fragment stage.
layout(location = 0) out vec3 worldPoint;
layout(location = 1) out vec3 surfaceNormal;
layout(location = 2) out float groundHeight;
layout(location = 3) out float groundRow;
layout(location = 4) out float groundColumn;
