#pragma once
// BoundingBox: the axis-aligned box models and map objects carry, kept at once as min/max, centre, centred
// box and eight corners so every consumer finds its form without recomputing it. An invalid box presents the
// unit cube around the origin (-0.5..0.5) to its corners, size and transforms. Copies are by value.
#include "SDK/math/CenteredBox.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

struct Ray;

class BoundingBox
{
  public:
    BoundingBox();
    BoundingBox(const Vector3& min, const Vector3& max);
    BoundingBox(const BoundingBox& other);
    BoundingBox& operator=(const BoundingBox& other);

    // Recomputes centre, centred box and corners from min/max; radius back to -1.
    void Update();
    // Empty and invalid.
    void Reset();
    // Bounds of exactly eight points; a null array only clears the valid flag.
    void SetFromPoints(const Vector3* points);
    void SetFromCenteredBox(const CenteredBox& box);
    // The axis-aligned box around the eight corners transformed as points (valid even if this was not).
    void Transform(const Matrix& m);
    // Grows to include other; an invalid other changes nothing.
    void Merge(const BoundingBox& other);

    // min / max, or -0.5 / +0.5 on every axis while invalid.
    Vector3 GetMin() const;
    Vector3 GetMax() const;
    Vector3 GetSize() const { return GetMax() - GetMin(); }
    const Vector3& GetCenter() const { return m_centre; }
    void GetCorners(Vector3 out[8]) const;
    const Vector3* GetCornerArray() const { return m_corners; }
    const CenteredBox& GetSourceBox() const { return m_sourceBox; }
    const CenteredBox& GetBox() const { return m_box; }
    bool IsValid() const { return m_valid; }
    // The stored radius when not negative, else half the diagonal (computed on every call, not stored).
    float GetRadius() const;
    // The stored radius; every update resets it to -1.
    float GetStoredRadius() const { return m_radius; }
    void SetRadius(float r) { m_radius = r; }
    // Bounding spheres of both valid boxes overlap (touching does not count).
    bool SpheresOverlap(const BoundingBox& other) const;
    // Where the ray's line (origin, direction as the delta) first meets a face; false for an invalid box.
    bool IntersectRay(const Ray& ray, Vector3& out) const;

  private:
    Vector3 m_min;
    Vector3 m_max;
    Vector3 m_centre;
    float m_radius = -1.0f;
    bool m_valid = false;
    CenteredBox m_sourceBox;
    CenteredBox m_box;
    Vector3 m_corners[8];
};
