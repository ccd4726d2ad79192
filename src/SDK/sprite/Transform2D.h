#pragma once
// A 2D affine transform as a 3x3 float matrix stored row by row, translation in the third row:
// x' = m00 x + m10 y + m20, y' = m01 x + m11 y + m21. Every operation applies to the local frame
// (it is combined before what is already there), so Translate then Rotate turns about the moved origin.
#include <cmath>

struct Transform2D
{
    float m[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    void SetIdentity() { *this = Transform2D(); }
    void Translate(float tx, float ty)
    {
        m[6] += m[0] * tx + m[3] * ty;
        m[7] += m[1] * tx + m[4] * ty;
    }
    // Radians.
    void Rotate(float angle) { RotateSinCos(std::sin(angle), std::cos(angle)); }
    void RotateSinCos(float s, float c)
    {
        const float m00 = m[0], m01 = m[1], m10 = m[3], m11 = m[4];
        m[0] = m00 * c + m10 * s;
        m[3] = m10 * c - m00 * s;
        m[1] = m01 * c + m11 * s;
        m[4] = m11 * c - m01 * s;
    }
    void Scale(float sx, float sy)
    {
        m[0] *= sx;
        m[1] *= sx;
        m[3] *= sy;
        m[4] *= sy;
    }
    void TransformPoint(float x, float y, float* outX, float* outY) const
    {
        const float tx = m[0] * x + m[3] * y + m[6];
        const float ty = m[1] * x + m[4] * y + m[7];
        *outX = tx;
        *outY = ty;
    }
};
