#pragma once
// The view and projection arithmetic places share. Matrices are column-major (row r, column c at 4c + r) and
// transform column points as M × p; views are right-handed (the camera looks down its own −z), projections map
// depth 0 at the near plane to 1 at the far plane without flipping y. Shaders are written against these
// conventions, so places copy the matrices unchanged into their uniform blocks.
#include <array>
#include <cstddef>

namespace lum {

struct Matrix4 {
  std::array<float, 16> m{};

  static Matrix4 identity();
  float& at(int row, int column) { return m[static_cast<std::size_t>(4 * column + row)]; }
  float at(int row, int column) const { return m[static_cast<std::size_t>(4 * column + row)]; }
};

Matrix4 operator*(const Matrix4& a, const Matrix4& b);

// The view from `eye` towards `target`; the identity when they coincide. An `up` that is zero or parallel to the
// view is replaced by (0, 1, 0), or (0, 0, 1) when looking nearly straight up or down.
Matrix4 lookAt(const float eye[3], const float target[3], const float up[3]);

struct Camera {
  float eye[3] = {0, 0, 0};
  float target[3] = {0, 0, -1};
  float up[3] = {0, 1, 0};
  float fov = 1;  // vertical, radians
  float nearDistance = 0.05f;
  float farDistance = 200;

  // Projection × view; aspect is width / height (1 when the height is 0).
  Matrix4 viewProjection(float aspect) const;
};

}  // namespace lum
