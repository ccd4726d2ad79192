#pragma once
// Quaternion: the engine's rotation type, four floats x, y, z, w (w last). Identity (0, 0, 0, 1); a rotation
// by angle a about the unit axis n is (n sin(a/2), cos(a/2)).
// Products are Hamilton products: rotating by a*b rotates by b first, then by a. Vectors rotate as
// q (v, 0) q*. An unrotated object looks along (0, 0, -1) with up (0, 1, 0). Euler angles are yaw (about y),
// pitch (about x) and roll (about z), combined as q(yaw) * q(pitch) * q(roll), matching
// Matrix::SetEulerRotation.
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

struct Quaternion
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const Quaternion Identity;
    static const Quaternion QuarterTurnY;    // +90 degrees about y
    static const Quaternion NegQuarterTurnY; // -90 degrees about y
    static const Quaternion HalfTurnY;       // 180 degrees about y
    static const Quaternion QuarterTurnX;    // +90 degrees about x
    static const Quaternion NegQuarterTurnX; // -90 degrees about x

    constexpr void Set(float x_, float y_, float z_, float w_)
    {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }

    // Exact comparison of every component.
    constexpr bool operator==(const Quaternion& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
    constexpr bool operator!=(const Quaternion& b) const { return !(*this == b); }

    // a * b (Hamilton product).
    static Quaternion Multiply(const Quaternion& a, const Quaternion& b);
    // this = this * q.
    void MultiplyInPlace(const Quaternion& q);
    constexpr Quaternion Conjugate() const { return {-x, -y, -z, w}; }
    // b* * a.
    static Quaternion MultiplyByConjugate(const Quaternion& a, const Quaternion& b);
    static constexpr float Dot(const Quaternion& a, const Quaternion& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Rescales to unit length when the squared length is below 0.99999; longer quaternions are left alone.
    void NormalizeIfShort();

    // (axis sin(a/2), cos(a/2)); the axis is used as given.
    static Quaternion FromAxisAngle(const Vector3& axis, float a);
    static Quaternion FromAngleX(float a);
    static Quaternion FromAngleY(float a);
    static Quaternion FromAngleZ(float a);
    static Quaternion FromEuler(float yaw, float pitch, float roll);
    void SetEuler(float yaw, float pitch, float roll);
    // Turns the forward axis (0, 0, -1) toward the unit direction d (no roll).
    void SetDirection(const Vector3& d);
    void SetDirection(float dx, float dy, float dz);
    static Quaternion FromDirection(const Vector3& d);

    // this = this * rotation about the local axis.
    void RotateX(float a);
    void RotateY(float a);
    void RotateZ(float a);
    void RotateAxis(float a, const Vector3& axis);

    float GetYaw() const;
    float GetPitch() const;
    float GetRoll() const;
    // Angles about x, y and z for the composition Rz * Ry * Rx.
    void GetEulerXYZ(float& ax, float& ay, float& az) const;
    // Rotated (0, 0, -1), (1, 0, 0) and (0, 1, 0).
    Vector3 GetForward() const;
    Vector3 GetAxisX() const;
    Vector3 GetAxisY() const;

    // Rotation matrix (translation zero). Any non-zero length gives a pure rotation; zero gives the identity.
    static void ToMatrix(const Quaternion& q, Matrix& out);
    static Matrix ToMatrix(const Quaternion& q);
    // From the rotation part of a matrix; w comes out non-negative.
    void SetFromMatrix(const Matrix& m);
    static Quaternion FromRotationMatrix(const Matrix& m);

    // t <= 0 gives a, t >= 1 gives b itself; between, the short way round. Not renormalised.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    // Rotation angle from a to b, in [0, 2pi].
    static float AngleBetween(const Quaternion& a, const Quaternion& b);
    // Slerp from a toward b by at most maxAngle radians.
    static Quaternion RotateTowards(const Quaternion& a, const Quaternion& b, float maxAngle);
    // One integration step of angular velocity omega (radians per second, world frame) over dt seconds.
    static Quaternion Integrate(const Quaternion& q, const Vector3& omega, float dt);

    // q (v, 0) q*.
    static Vector3 RotateVector(const Quaternion& q, const Vector3& v);
    // The same as two Hamilton products (slower; kept as the reference form).
    static Vector3 RotateVectorByProducts(const Quaternion& q, const Vector3& v);
    // q* (v, 0) q.
    static Vector3 InverseRotateVector(const Quaternion& q, const Vector3& v);
    // q * (v, 0).
    static Quaternion MultiplyVector(const Quaternion& q, const Vector3& v);
};

constexpr Quaternion Quaternion::Identity{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Quaternion Quaternion::QuarterTurnY{0.0f, 0.70710677f, 0.0f, 0.70710677f};
constexpr Quaternion Quaternion::NegQuarterTurnY{0.0f, -0.70710677f, 0.0f, 0.70710677f};
constexpr Quaternion Quaternion::HalfTurnY{0.0f, 1.0f, 0.0f, 0.0f};
constexpr Quaternion Quaternion::QuarterTurnX{0.70710677f, 0.0f, 0.0f, 0.70710677f};
constexpr Quaternion Quaternion::NegQuarterTurnX{-0.70710677f, 0.0f, 0.0f, 0.70710677f};

static_assert(sizeof(Quaternion) == 16);
