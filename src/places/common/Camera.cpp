/*
 * Small vector helpers, column-major 4×4 matrices, a right-handed look-at view, and the
 * perspective projection that Camera::viewProjection multiplies onto that view.
 */
#include "places/common/Camera.h"

#include <cmath>

namespace lum {
namespace {

struct Vec3 {
  float x, y, z;
};

Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 scaled(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(Vec3 a) { return std::sqrt(dot(a, a)); }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The unit vector along a, or zero when a has no length.
Vec3 unitOrZero(Vec3 a) {
  const float l = length(a);
  return l > 0 ? scaled(a, 1 / l) : Vec3{0, 0, 0};
}

Vec3 vec(const float v[3]) { return {v[0], v[1], v[2]}; }

}  // namespace

Matrix4 Matrix4::identity() {
  Matrix4 result;
  for (int i = 0; i < 4; ++i) result.at(i, i) = 1;
  return result;
}

// Entry (r, c) is row r of a dotted with column c of b, so (a × b) p applies b first.
Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
  Matrix4 result;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.at(r, k) * b.at(k, c);
      result.at(r, c) = sum;
    }
  }
  return result;
}

Matrix4 lookAt(const float eyeIn[3], const float targetIn[3], const float upIn[3]) {
  const Vec3 eye = vec(eyeIn);
  const Vec3 f = unitOrZero(vec(targetIn) - eye);
  // The comparison is negated so that a NaN length, which comes from non-finite input, also falls
  // back to the identity.
  if (!(length(f) > 0)) return Matrix4::identity();
  Vec3 s = unitOrZero(cross(f, vec(upIn)));
  // A zero cross product means up was zero or parallel to the view. The fallback switches to (0,
  // 0, 1) once |f.y| reaches 0.9.
  if (s.x == 0 && s.y == 0 && s.z == 0) {
    const Vec3 fallbackUp = std::fabs(f.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
    s = unitOrZero(cross(f, fallbackUp));
  }
  const Vec3 u = cross(s, f);
  Matrix4 view = Matrix4::identity();
  const Vec3 rows[3] = {s, u, scaled(f, -1)};
  for (int r = 0; r < 3; ++r) {
    view.at(r, 0) = rows[r].x;
    view.at(r, 1) = rows[r].y;
    view.at(r, 2) = rows[r].z;
    // The translation column is −row·eye, so the eye lands at the origin.
    view.at(r, 3) = -dot(rows[r], eye);
  }
  return view;
}

Matrix4 Camera::viewProjection(float aspect) const {
  const float g = 1 / std::tan(fov * 0.5f);
  Matrix4 projection;
  projection.at(0, 0) = g / aspect;
  projection.at(1, 1) = g;
  // Take near 0.05 and far 200. A point at z = −0.05 gets clip z 0 over w 0.05, so depth 0. A
  // point at z = −200 gets 200 over w 200, so depth 1.
  projection.at(2, 2) = farDistance / (nearDistance - farDistance);
  projection.at(2, 3) = nearDistance * farDistance / (nearDistance - farDistance);
  projection.at(3, 2) = -1;
  return projection * lookAt(eye, target, up);
}

}  // namespace lum
