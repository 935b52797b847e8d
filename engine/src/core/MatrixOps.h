#pragma once

// A transform's matrices, four floats at a time where SSE2 is there. Every lane does the operations of
// glm's scalar expression for it, in the same order, so the bits are the same with or without SSE2:
// a match must not depend on the build that plays it.

#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Math.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::matrix_ops {

/// glm::scale(glm::translate(Mat4(1), position) * glm::mat4_cast(rotation), scale).
inline void composeInto(Mat4& out, Vec3 position, Quat rotation, Vec3 scale);
/// a * b; out may be either of them.
inline void multiplyInto(Mat4& out, const Mat4& a, const Mat4& b);
/// m * v.
inline Vec4 transform(const Mat4& m, Vec4 v);
/// to = q, written in the two halves q comes in: the compiler would put them aside and read them back
/// whole, which stalls.
inline void storeInHalves(Quat& to, Quat q);

#if defined(__SSE2__)

namespace detail {
// Where both operands are NaN, x86 keeps the first one's: the compiler takes a product or a sum for
// commutative and may swap its operands, so these keep glm's order.
inline __m128 mul(__m128 a, __m128 b) {
  asm("mulps %1, %0" : "+x"(a) : "x"(b));
  return a;
}
inline __m128 add(__m128 a, __m128 b) {
  asm("addps %1, %0" : "+x"(a) : "x"(b));
  return a;
}
inline float mul(float a, float b) {
  asm("mulss %1, %0" : "+x"(a) : "x"(b));
  return a;
}
inline float add(float a, float b) {
  asm("addss %1, %0" : "+x"(a) : "x"(b));
  return a;
}
inline __m128 load(const Vec4& v) {
  return _mm_loadu_ps(&v[0]);
}
inline void store(Vec4& v, __m128 x) {
  _mm_storeu_ps(&v[0], x);
}
template <int Lane>
inline __m128 splat(__m128 x) {
  return _mm_shuffle_ps(x, x, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}
// c0 * b[0] + c1 * b[1] + c2 * b[2] + c3 * b[3], summed left to right as glm's matrix product does.
inline __m128 combine(__m128 c0, __m128 c1, __m128 c2, __m128 c3, __m128 b) {
  __m128 sum = add(mul(c0, splat<0>(b)), mul(c1, splat<1>(b)));
  sum = add(sum, mul(c2, splat<2>(b)));
  return add(sum, mul(c3, splat<3>(b)));
}
}  // namespace detail

inline void composeInto(Mat4& out, Vec3 position, Quat rotation, Vec3 scale) {
  using detail::add;
  using detail::mul;
  const __m128 e0 = _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f);
  const __m128 e1 = _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f);
  const __m128 e2 = _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f);
  const __m128 e3 = _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
  // glm::translate of the identity: its last column is e0 * p.x + e1 * p.y + e2 * p.z + e3 (e3 times
  // one is e3 itself).
  const __m128 moved = detail::combine(e0, e1, e2, e3, _mm_setr_ps(position.x, position.y, position.z, 1.0f));

  // glm::mat3_cast, term for term.
  const float x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
  const float qxx = mul(x, x), qyy = mul(y, y), qzz = mul(z, z);
  const float qxz = mul(x, z), qxy = mul(x, y), qyz = mul(y, z);
  const float qwx = mul(w, x), qwy = mul(w, y), qwz = mul(w, z);
  const float r00 = 1.0f - 2.0f * add(qyy, qzz), r01 = 2.0f * add(qxy, qwz), r02 = 2.0f * (qxz - qwy);
  const float r10 = 2.0f * (qxy - qwz), r11 = 1.0f - 2.0f * add(qxx, qzz), r12 = 2.0f * add(qyz, qwx);
  const float r20 = 2.0f * add(qxz, qwy), r21 = 2.0f * (qyz - qwx), r22 = 1.0f - 2.0f * add(qxx, qyy);

  // The translation times the rotation widened to 4x4 (the identity's last row and column), then
  // glm::scale's columns times the scale.
  auto column = [&](float c0, float c1, float c2, float c3) {
    return detail::combine(e0, e1, e2, moved, _mm_setr_ps(c0, c1, c2, c3));
  };
  detail::store(out[0], mul(column(r00, r01, r02, 0.0f), _mm_set1_ps(scale.x)));
  detail::store(out[1], mul(column(r10, r11, r12, 0.0f), _mm_set1_ps(scale.y)));
  detail::store(out[2], mul(column(r20, r21, r22, 0.0f), _mm_set1_ps(scale.z)));
  detail::store(out[3], column(0.0f, 0.0f, 0.0f, 1.0f));
}

inline void multiplyInto(Mat4& out, const Mat4& a, const Mat4& b) {
  const __m128 a0 = detail::load(a[0]), a1 = detail::load(a[1]), a2 = detail::load(a[2]),
               a3 = detail::load(a[3]);
  const __m128 b0 = detail::load(b[0]), b1 = detail::load(b[1]), b2 = detail::load(b[2]),
               b3 = detail::load(b[3]);
  detail::store(out[0], detail::combine(a0, a1, a2, a3, b0));
  detail::store(out[1], detail::combine(a0, a1, a2, a3, b1));
  detail::store(out[2], detail::combine(a0, a1, a2, a3, b2));
  detail::store(out[3], detail::combine(a0, a1, a2, a3, b3));
}

inline Vec4 transform(const Mat4& m, Vec4 v) {
  using detail::add;
  using detail::mul;
  // Each float of v spread on its own: v is mostly put together just before (a point and a 1), and
  // read back as one piece it would stall. glm's matrix-vector product sums in pairs, unlike its
  // matrix product.
  const __m128 low =
      add(mul(detail::load(m[0]), _mm_set1_ps(v.x)), mul(detail::load(m[1]), _mm_set1_ps(v.y)));
  const __m128 high =
      add(mul(detail::load(m[2]), _mm_set1_ps(v.z)), mul(detail::load(m[3]), _mm_set1_ps(v.w)));
  Vec4 result;
  detail::store(result, add(low, high));
  return result;
}

inline void storeInHalves(Quat& to, Quat q) {
  long long xy = 0, zw = 0;
  std::memcpy(&xy, &q.x, sizeof xy);
  std::memcpy(&zw, &q.z, sizeof zw);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&to),
                   _mm_unpacklo_epi64(_mm_cvtsi64_si128(xy), _mm_cvtsi64_si128(zw)));
}

#else

inline void composeInto(Mat4& out, Vec3 position, Quat rotation, Vec3 scale) {
  out = glm::scale(glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation), scale);
}

inline void multiplyInto(Mat4& out, const Mat4& a, const Mat4& b) {
  out = a * b;
}

inline Vec4 transform(const Mat4& m, Vec4 v) {
  return m * v;
}

inline void storeInHalves(Quat& to, Quat q) {
  to = q;
}

#endif

}  // namespace engine::matrix_ops
