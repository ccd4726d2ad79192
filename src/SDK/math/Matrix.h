#pragma once
// Matrix: the engine's one 4x4 transform. 16 floats, column-major: m[4c + r] is row r, column c. Points are
// column vectors multiplied on the right; columns 0..2 are the images of the x, y and z axes and the
// translation sits in m[12..14]. A product a*b applied to a point applies b first, so an object-to-world
// transform is parent*local. Rotation builders are right-handed (positive angles turn counter-clockwise seen
// from the positive axis); a camera looks along its local -z.
//
// Every function here may be given the same matrix as input and output: products are formed in a temporary.
#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"
#include "SDK/math/Vector4.h"

struct Quaternion;

// Depth range of the projection builders: false (the default) maps near to clip depth -1 and far to +1 as
// OpenGL does; true maps them to 0 and +1. The renderer reads the same switch.
extern bool ClipDepthZeroToOne;

struct Matrix
{
    float m[16];

    static const Matrix Identity;

    // Identity.
    constexpr Matrix() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // Sixteen values in storage order (column by column).
    constexpr Matrix(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
                     float m10, float m11, float m12, float m13, float m14, float m15)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}
    {
    }

    constexpr float& operator[](int i) { return m[i]; }
    constexpr float operator[](int i) const { return m[i]; }
    bool operator==(const Matrix& o) const;
    bool operator!=(const Matrix& o) const { return !(*this == o); }

    constexpr Vector3 GetColumn3(int c) const { return {m[4 * c], m[4 * c + 1], m[4 * c + 2]}; }
    constexpr Vector3 GetTranslation() const { return {m[12], m[13], m[14]}; }
    constexpr void SetTranslation(const Vector3& t)
    {
        m[12] = t.x;
        m[13] = t.y;
        m[14] = t.z;
    }

    // ---- Products, inverses, transposition ----
    // out = a*b (b applied first). Returns out.
    static Matrix& Multiply(const Matrix& a, const Matrix& b, Matrix& out);
    static Matrix Multiply(const Matrix& a, const Matrix& b);
    // this = a*b.
    void SetProduct(const Matrix& a, const Matrix& b);
    // out = transposed form of a*b.
    static Matrix& MultiplyTransposed(const Matrix& a, const Matrix& b, Matrix& out);
    static Matrix& Transpose(const Matrix& src, Matrix& out);
    void TransposeInPlace();
    float GetDeterminant() const;
    // Full inverse by cofactor expansion. False when the determinant is exactly 0; out then holds only
    // the cofactors of elements 0, 4, 8 and 12.
    static bool GetInverse(const Matrix& src, Matrix& out);
    // In place; a singular matrix is left unchanged and false returned.
    bool Invert();
    // Inverse of the upper-left 3x3 (zero translation, bottom row (0, 0, 0, 1)); false and out untouched
    // when that determinant is exactly 0.
    static bool GetInverse3x3(const Matrix& src, Matrix& out);
    bool Invert3x3();
    // The translation column of the full inverse; false (out = the undivided cofactors) when singular.
    static bool GetInverseTranslation(const Matrix& src, Vector3& out);
    // Upper 3x3 = transpose of src's times rb, translation = GetInverseTranslation times ta. For a rotation
    // with uniform scale s, (ta, rb) = (1, 1/s^2) gives the inverse. False (out untouched) when singular.
    static bool GetInverseScaled(const Matrix& src, Matrix& out, float ta, float rb);

    // ---- Builders (every element not named is as in the identity) ----
    void InitTranslation(float x, float y, float z);
    void InitTranslationV(const Vector3& v);
    static Matrix MakeUniformScale(float s);
    static Matrix MakeScale(float x, float y, float z);
    static Matrix MakeScaleV(const Vector3& s);
    static Matrix MakeScaleTranslation(const Vector3& scale, const Vector3& translation);
    // Uniform scale s and translation (t, t, t).
    static Matrix MakeScaleTranslation(float s, float t);
    static Matrix MakeRotationX(float a);
    static Matrix MakeRotationY(float a);
    static Matrix MakeRotationZ(float a);
    void SetRotationY(float a);
    // Rotation by a about an axis through the origin; the axis is used as given (not normalised).
    static Matrix MakeAxisAngle(const Vector3& axis, float a);
    // About the up axis (0, 1, 0).
    static Matrix MakeAxisAngle(float a);
    // Ry(yaw) * Rx(pitch) * Rz(roll): roll first, then pitch, then yaw. Translation zero.
    void SetEulerRotation(float yaw, float pitch, float roll);
    static Matrix MakeEulerRotation(float yaw, float pitch, float roll);
    // Euler rotation (angles.y yaw, angles.x pitch, angles.z roll), columns scaled, then translated.
    static Matrix MakeTransform(const Vector3& angles, const Vector3& position, const Vector3& scale);
    // Frame whose local forward (0, 0, -1) points along the unit direction d, with a horizontal x axis.
    // d needs a horizontal component.
    static Matrix FromDirection(const Vector3& d);
    // The same with 1 - d.y^2 clamped into [0, 1] first.
    static Matrix FromDirectionClamped(const Vector3& d);
    static Matrix FromDirectionAndPosition(const Vector3& d, const Vector3& p);
    static Matrix FromDirectionAndPosition(const Vector3& d, const Vector3& p, const Vector3& scale);
    static Matrix FromDirectionAndPosition(const Vector3& d, const Vector3& p, float scale);
    static Matrix FromDirectionAndPositionTransposed(const Vector3& d, const Vector3& p);
    // Columns forward x up, up, -forward, position; nothing normalised.
    static Matrix MakeFrame(const Vector3& position, const Vector3& forward, const Vector3& up);
    // F, U normalised; columns F x U, (F x U) x F, -F, position.
    static Matrix MakeFrameNormalized(const Vector3& position, const Vector3& forward, const Vector3& up);
    // View matrix of a camera at eye looking at target.
    static Matrix MakeLookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
    static Matrix MakeLookAtFromOrigin(const Vector3& target, const Vector3& up);
    // fovY in radians, strictly between 0 and pi; near != far.
    static Matrix MakePerspective(float fovY, float aspect, float nearZ, float farZ);
    // No far plane; the near plane at distance 1.
    static Matrix MakePerspectiveNoFar(float fovY, float aspect);
    static Matrix MakeOrtho(float left, float right, float bottom, float top, float nearZ, float farZ);
    // A projection whose near plane is the world plane `plane`; the caller multiplies by view as before.
    static Matrix& MakeObliqueProjection(const Matrix& proj, const Matrix& view, const Vector4& plane, Matrix& out);
    // Projects points along the light onto the plane: lightW 1 for a point light at `light`, 0 for a
    // directional light along `light`.
    static Matrix MakeShadow(const Vector4& plane, const Vector3& light, float lightW);

    // ---- Modifiers: m = m * X, so X acts in the object's local frame ----
    void Translate(float x, float y, float z);
    void Translate(const Vector3& v);
    void MoveAlongX(float a);
    void MoveAlongY(float a);
    void MoveAlongZ(float a);
    void RotateX(float a);
    void RotateY(float a);
    void RotateZ(float a);
    // Upper 3x3 only.
    void RotateAxisAngle(float a, const Vector3& axis);
    void RotateAxisAngle(float a, float ax, float ay, float az);
    // Columns 0..2 (all four rows) multiplied by the factors; translation unchanged.
    void Scale(float s);
    void Scale(float x, float y, float z);
    void Scale(const Vector3& s);

    // ---- Transforms of vectors ----
    Vector3 TransformPoint(const Vector3& p) const;
    // (x', y', z') / w'. A zero w' is reported and the undivided point returned.
    Vector3 TransformProjected(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& v) const;
    // Transpose of the upper 3x3 times v: the inverse rotation of a pure rotation.
    Vector3 TransformTransposed(const Vector3& v) const;
    float TransformZ(const Vector3& p) const;
    Vector4 TransformVector4(const Vector4& v) const;
    Vector2 TransformPoint2D(const Vector2& v) const;
    // A zero w' is reported and the undivided point returned.
    Vector2 TransformProjected2D(const Vector2& v) const;
    Vector2 TransformDirection2D(const Vector2& v) const;
    static Vector3 RotatePointAboutAxis(const Vector3& p, const Vector3& axis, float a);

    // ---- Decomposition ----
    // Lengths of columns 0..2.
    Vector3 GetScale() const;
    // Divides columns 0..2 by their lengths (a zero-length column is left as it is).
    void RemoveScale();
    void GetRotationPart(Matrix& out) const;
    void GetRotationPartTransposed(Matrix& out) const;
    float GetAngleX() const;
    float GetAngleY() const;
    float GetAngleZ() const;

    // ---- From a Quaternion (defined with Quaternion) ----
    void SetRotation(const Quaternion& q);
    void SetRotationTranslation(const Quaternion& q, const Vector3& p);
    static Matrix MakeRotationTranslationScale(const Quaternion& q, const Vector3& p, const Vector3& scale);
};

constexpr Matrix Matrix::Identity{};

Matrix MakeTranslationMatrix(const Vector3& v);
Matrix MakeRotationTranslationMatrix(const Quaternion& q, const Vector3& p);

static_assert(sizeof(Matrix) == 64);

// Three rows of four floats: how matrix arrays (skinning palettes) are uploaded to shaders.
struct Matrix3x4
{
    float m[12];
};

static_assert(sizeof(Matrix3x4) == 48);

// A current matrix and a fixed-capacity stack of saved ones.
class MatrixStack
{
  public:
    explicit MatrixStack(int capacity);
    ~MatrixStack();
    MatrixStack(const MatrixStack&) = delete;
    MatrixStack& operator=(const MatrixStack&) = delete;

    Matrix& Current() { return m_current; }
    const Matrix& Current() const { return m_current; }
    int Depth() const { return m_top; }
    // Saves the current matrix. A full stack is reported and nothing is saved.
    void Push();
    // Restores the last saved matrix; nothing when empty.
    void Pop();
    // Restores the bottom entry and empties the stack; nothing when empty.
    void PopAll();

  private:
    Matrix m_current;
    Matrix* m_entries = nullptr;
    int m_capacity = 0;
    int m_top = 0;
};
