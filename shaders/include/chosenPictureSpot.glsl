// Where a spot of a shown picture lies on one of the user's chosen pictures. The slideshow hands its pictures over
// with their rows as decoded, the bottom row first, while render targets and video frames hold the top row first;
// a place gives the spot across and down from the picture's top-left corner, as for any other picture.
#ifndef CHOSEN_PICTURE_SPOT_GLSL
#define CHOSEN_PICTURE_SPOT_GLSL

vec2 chosenPictureSpot(vec2 fromTopLeft) { return vec2(fromTopLeft.x, 1.0 - fromTopLeft.y); }

#endif
