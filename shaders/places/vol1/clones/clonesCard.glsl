// A card of the field: the square portrait stood on the floor as a quad 1.9 across and 1.9 high, its corner
// `corner` (0 to 5, two triangles) in the card's own plane, feet on the floor (the portrait's lowest point lies
// at 0.95 of its height).
const float kCardSide = 1.9;
const float kCardFeet = 0.095;

vec2 clonesCardCorner(int corner) {
  const vec2 corners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
  return corners[corner];
}
