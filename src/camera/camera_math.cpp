#include "camera/camera_math.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

// The four-wide helpers below are file-local, so the i686 note that passing vectors without SSE
// changes the calling convention concerns no interface: GCC lowers them to scalar code there.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace pexaro {

namespace {

typedef float V4 __attribute__((vector_size(16)));

inline V4 Load(const float* p) {
    V4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store(float* p, V4 v) { std::memcpy(p, &v, sizeof v); }

inline V4 Load(const Float4& f) { return Load(&f.x); }

inline Float4 ToFloat4(V4 v) {
    Float4 f;
    Store(&f.x, v);
    return f;
}

inline V4 Splat(float s) { return V4{s, s, s, s}; }

template <int I>
inline V4 Broadcast(V4 v) {
    return __builtin_shufflevector(v, v, I, I, I, I);
}

// Forces a value through float storage: on x87 builds an intermediate can otherwise keep more
// range than a float has, and the overflow tests below must see the float result.
inline uint32_t FloatBits(float f) { return std::bit_cast<uint32_t>(f); }

constexpr uint32_t kPositiveInfinityBits = 0x7F800000u;
constexpr uint32_t kQuietNanBits = 0x7FC00000u;

}  // namespace

Matrix4 IdentityMatrix() {
    Matrix4 r;
    r.m[0][0] = r.m[1][1] = r.m[2][2] = r.m[3][3] = 1.0f;
    return r;
}

Quaternion QuaternionFromAxisAngle(Float3 axis, float angle) {
    const float lengthSq = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
    V4 n;
    if (FloatBits(lengthSq) == kPositiveInfinityBits) {
        n = Splat(std::bit_cast<float>(kQuietNanBits));
    } else {
        const float length = std::sqrt(lengthSq);
        if (length == 0.0f) {
            n = Splat(0.0f);
        } else {
            n = V4{axis.x, axis.y, axis.z, 0.0f} / Splat(length);
        }
    }
    const float half = angle * 0.5f;
    const float s = std::sin(half);
    const float c = std::cos(half);
    V4 q = n * Splat(s);
    q[3] = c;
    return ToFloat4(q);
}

Quaternion QuaternionMultiply(const Quaternion& q1, const Quaternion& q2) {
    const V4 a = Load(q1);
    const V4 b = Load(q2);
    // q2 * q1 as four columns: each component of q2 scales a signed permutation of q1.
    const V4 negA = -a;
    const V4 px = __builtin_shufflevector(a, negA, 3, 6, 1, 4);  // ( w1, -z1,  y1, -x1)
    const V4 py = __builtin_shufflevector(a, negA, 2, 3, 4, 5);  // ( z1,  w1, -x1, -y1)
    const V4 pz = __builtin_shufflevector(a, negA, 5, 0, 3, 6);  // (-y1,  x1,  w1, -z1)
    const V4 r = Broadcast<3>(b) * a + Broadcast<0>(b) * px + Broadcast<1>(b) * py + Broadcast<2>(b) * pz;
    return ToFloat4(r);
}

Quaternion QuaternionNormalize(const Quaternion& q) {
    const V4 v = Load(q);
    const V4 sq = v * v;
    const float lengthSq = sq[0] + sq[1] + sq[2] + sq[3];
    if (FloatBits(lengthSq) == kPositiveInfinityBits) {
        return ToFloat4(Splat(std::bit_cast<float>(kQuietNanBits)));
    }
    const float length = std::sqrt(lengthSq);
    if (length == 0.0f) {
        return Quaternion{};
    }
    return ToFloat4(v / Splat(length));
}

Matrix4 CameraWorldMatrix(const Quaternion& q, Float3 p) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = 2 * x * x, yy = 2 * y * y, zz = 2 * z * z;
    const float xy = 2 * x * y, xz = 2 * x * z, yz = 2 * y * z;
    const float xw = 2 * x * w, yw = 2 * y * w, zw = 2 * z * w;
    Matrix4 r;
    r.m[0][0] = 1 - yy - zz;
    r.m[0][1] = xy + zw;
    r.m[0][2] = xz - yw;
    r.m[1][0] = xy - zw;
    r.m[1][1] = 1 - xx - zz;
    r.m[1][2] = yz + xw;
    r.m[2][0] = xz + yw;
    r.m[2][1] = yz - xw;
    r.m[2][2] = 1 - xx - yy;
    r.m[3][0] = p.x;
    r.m[3][1] = p.y;
    r.m[3][2] = p.z;
    r.m[3][3] = 1;
    return r;
}

Matrix4 MatrixMultiply(const Matrix4& a, const Matrix4& b) {
    const V4 b0 = Load(b.m[0]), b1 = Load(b.m[1]), b2 = Load(b.m[2]), b3 = Load(b.m[3]);
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        const V4 row = Load(a.m[i]);
        Store(r.m[i],
              Broadcast<0>(row) * b0 + Broadcast<1>(row) * b1 + Broadcast<2>(row) * b2 + Broadcast<3>(row) * b3);
    }
    return r;
}

Matrix4 MatrixInverse(const Matrix4& m, Float4* determinant) {
    const V4 a = Load(m.m[0]), b = Load(m.m[1]), c = Load(m.m[2]), d = Load(m.m[3]);

    // The twelve 2x2 minors of the top two rows (s) and the bottom two rows (t):
    // s0..s3 / t0..t3 over the column pairs 01 02 03 12, s4 s5 / t4 t5 over 13 23.
    const V4 s03 = __builtin_shufflevector(a, a, 0, 0, 0, 1) * __builtin_shufflevector(b, b, 1, 2, 3, 2) -
                   __builtin_shufflevector(b, b, 0, 0, 0, 1) * __builtin_shufflevector(a, a, 1, 2, 3, 2);
    const V4 t03 = __builtin_shufflevector(c, c, 0, 0, 0, 1) * __builtin_shufflevector(d, d, 1, 2, 3, 2) -
                   __builtin_shufflevector(d, d, 0, 0, 0, 1) * __builtin_shufflevector(c, c, 1, 2, 3, 2);
    const V4 ac = __builtin_shufflevector(a, c, 1, 2, 5, 6);  // (a1, a2, c1, c2)
    const V4 bd = __builtin_shufflevector(b, d, 1, 2, 5, 6);  // (b1, b2, d1, d2)
    const V4 a3c3 = __builtin_shufflevector(a, c, 3, 3, 7, 7);
    const V4 b3d3 = __builtin_shufflevector(b, d, 3, 3, 7, 7);
    const V4 st45 = ac * b3d3 - bd * a3c3;  // (s4, s5, t4, t5)

    // M_k = (t_k, t_k, s_k, s_k): the minor that multiplies each column of the permuted rows.
    const V4 m0 = __builtin_shufflevector(t03, s03, 0, 0, 4, 4);
    const V4 m1 = __builtin_shufflevector(t03, s03, 1, 1, 5, 5);
    const V4 m2 = __builtin_shufflevector(t03, s03, 2, 2, 6, 6);
    const V4 m3 = __builtin_shufflevector(t03, s03, 3, 3, 7, 7);
    const V4 m4 = __builtin_shufflevector(st45, st45, 2, 2, 0, 0);
    const V4 m5 = __builtin_shufflevector(st45, st45, 3, 3, 1, 1);

    // K_j = (b_j, a_j, d_j, c_j): column j of the rows in the order the adjugate's columns use them.
    const V4 ba = __builtin_shufflevector(b, a, 0, 4, 1, 5);  // (b0, a0, b1, a1)
    const V4 dc = __builtin_shufflevector(d, c, 0, 4, 1, 5);  // (d0, c0, d1, c1)
    const V4 ba23 = __builtin_shufflevector(b, a, 2, 6, 3, 7);
    const V4 dc23 = __builtin_shufflevector(d, c, 2, 6, 3, 7);
    const V4 k0 = __builtin_shufflevector(ba, dc, 0, 1, 4, 5);
    const V4 k1 = __builtin_shufflevector(ba, dc, 2, 3, 6, 7);
    const V4 k2 = __builtin_shufflevector(ba23, dc23, 0, 1, 4, 5);
    const V4 k3 = __builtin_shufflevector(ba23, dc23, 2, 3, 6, 7);

    const V4 sign = V4{1.0f, -1.0f, 1.0f, -1.0f};
    const V4 r0 = sign * (k1 * m5 - k2 * m4 + k3 * m3);
    const V4 r1 = sign * (k2 * m2 - k0 * m5 - k3 * m1);
    const V4 r2 = sign * (k0 * m4 - k1 * m2 + k3 * m0);
    const V4 r3 = sign * (k1 * m1 - k0 * m3 - k2 * m0);

    // Expansion along the first row: a_j times the cofactors that form column 0 of the adjugate.
    const V4 lo = __builtin_shufflevector(r0, r1, 0, 4, 0, 4);
    const V4 hi = __builtin_shufflevector(r2, r3, 0, 4, 0, 4);
    const V4 column0 = __builtin_shufflevector(lo, hi, 0, 1, 4, 5);
    const V4 products = a * column0;
    const V4 pairs = products + __builtin_shufflevector(products, products, 1, 0, 3, 2);
    const V4 det = pairs + __builtin_shufflevector(pairs, pairs, 2, 3, 0, 1);
    if (determinant) {
        *determinant = ToFloat4(det);
    }

    const V4 reciprocal = Splat(1.0f) / det;
    Matrix4 r;
    Store(r.m[0], r0 * reciprocal);
    Store(r.m[1], r1 * reciprocal);
    Store(r.m[2], r2 * reciprocal);
    Store(r.m[3], r3 * reciprocal);
    return r;
}

bool IsFinite(float v) { return std::isfinite(v); }

bool IsFinite(Float3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// x * 0 is 0 for every finite x and NaN for an infinity or a NaN, so one sum of such products
// tests a whole vector or matrix at once: cheap enough for every frame's view.
bool IsFinite(const Float4& v) {
    const V4 zero = Load(v) * Splat(0.0f);
    return zero[0] + zero[1] + zero[2] + zero[3] == 0.0f;
}

bool IsFinite(const Matrix4& m) {
    const V4 zero = Load(m.m[0]) * Splat(0.0f) + Load(m.m[1]) * Splat(0.0f) + Load(m.m[2]) * Splat(0.0f) +
                    Load(m.m[3]) * Splat(0.0f);
    return zero[0] + zero[1] + zero[2] + zero[3] == 0.0f;
}

float LimitFov(float degrees) {
    if (std::isnan(degrees)) return kStartFov;
    return degrees > kMaxFov ? kMaxFov : degrees < kMinFov ? kMinFov : degrees;
}

Quaternion PoseRotation(const Quaternion& q) {
    constexpr Quaternion kIdentity{0.0f, 0.0f, 0.0f, 1.0f};
    if (!IsFinite(q)) return kIdentity;
    const float lengthSq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (std::isfinite(lengthSq) && lengthSq >= FLT_MIN) return QuaternionNormalize(q);
    const float largest =
        std::fmax(std::fmax(std::fabs(q.x), std::fabs(q.y)), std::fmax(std::fabs(q.z), std::fabs(q.w)));
    if (largest == 0.0f) return kIdentity;
    // Every component of the scaled quaternion lies in [-1, 1] with one of them at +-1, so its
    // squared length is between 1 and 4.
    return QuaternionNormalize(Quaternion{q.x / largest, q.y / largest, q.z / largest, q.w / largest});
}

}  // namespace pexaro
