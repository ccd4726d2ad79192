/*
 * Keeps the derived forms of an axis-aligned box in step with its min and max. Methods that change
 * the bounds write m_min, m_max and m_valid first and call Update last, which rebuilds centre,
 * centred box and corners and drops a stored radius. Transform works from the stored corners and
 * feeds SetFromPoints, while the overlap and ray tests only read.
 */
#include "SDK/math/BoundingBox.h"

#include "SDK/math/Intersection.h"
#include "SDK/math/Ray.h"

BoundingBox::BoundingBox()
{
    Reset();
}

// Nothing sorts the arguments: min must not exceed max on any axis, or the centred box gets a
// negative half size.
BoundingBox::BoundingBox(const Vector3& min, const Vector3& max) : m_min(min), m_max(max), m_valid(true)
{
    Update();
}

BoundingBox::BoundingBox(const BoundingBox& other)
{
    *this = other;
}

BoundingBox& BoundingBox::operator=(const BoundingBox& other)
{
    m_valid = other.m_valid;
    m_min = other.m_min;
    m_max = other.m_max;
    m_radius = other.m_radius;
    m_centre = other.m_centre;
    m_sourceBox = other.m_sourceBox;
    m_box = other.m_box;
    Update();
    return *this;
}

void BoundingBox::Update()
{
    m_radius = -1.0f;
    m_centre = (m_min + m_max) * 0.5f;
    m_box.centre = m_centre;
    m_box.half = m_centre - m_min;
    // The corners go through GetMin and GetMax, so m_valid must be set before Update runs. Centre
    // and half use the raw members, which after Reset give centre 0 and half -1e37.
    BoxCornersOf(GetMin(), GetMax(), m_corners);
}

void BoundingBox::Reset()
{
    m_min = Vector3(1e37f, 1e37f, 1e37f);
    m_max = Vector3(-1e37f, -1e37f, -1e37f);
    m_centre = Vector3::Zero;
    m_radius = -1.0f;
    m_valid = false;
    Update();
}

void BoundingBox::SetFromPoints(const Vector3* points)
{
    m_valid = false;
    if (!points)
        return;
    Vector3 lo(1e37f, 1e37f, 1e37f), hi(-1e37f, -1e37f, -1e37f);
    for (int i = 0; i < 8; ++i)
    {
        lo = Vector3::Min(lo, points[i]);
        hi = Vector3::Max(hi, points[i]);
    }
    m_min = lo;
    m_max = hi;
    m_valid = true;
    Update();
}

void BoundingBox::SetFromCenteredBox(const CenteredBox& box)
{
    m_sourceBox = box;
    m_valid = true;
    m_min = box.centre - box.half;
    m_max = box.centre + box.half;
    Update();
}

void BoundingBox::Transform(const Matrix& m)
{
    // The transformed corners go into a local array because SetFromPoints ends in Update, which
    // rewrites m_corners.
    Vector3 points[8];
    for (int i = 0; i < 8; ++i)
        points[i] = m.TransformPoint(m_corners[i]);
    SetFromPoints(points);
}

void BoundingBox::Merge(const BoundingBox& other)
{
    if (!other.m_valid)
        return;
    if (m_valid)
    {
        for (const Vector3& c : other.m_corners)
        {
            m_min = Vector3::Min(m_min, c);
            m_max = Vector3::Max(m_max, c);
        }
    }
    else
    {
        m_valid = true;
        m_min = other.GetMin();
        m_max = other.GetMax();
        m_centre = other.m_centre;
        m_radius = -1.0f;
        m_sourceBox = other.m_sourceBox;
    }
    Update();
}

Vector3 BoundingBox::GetMin() const
{
    return m_valid ? m_min : Vector3(-0.5f, -0.5f, -0.5f);
}

Vector3 BoundingBox::GetMax() const
{
    return m_valid ? m_max : Vector3(0.5f, 0.5f, 0.5f);
}

void BoundingBox::GetCorners(Vector3 out[8]) const
{
    for (int i = 0; i < 8; ++i)
        out[i] = m_corners[i];
}

float BoundingBox::GetRadius() const
{
    if (m_radius >= 0.0f)
        return m_radius;
    // A size of (2, 4, 4) has length 6, so the radius is about 3.
    return GetSize().Length() * 0.5f;
}

bool BoundingBox::SpheresOverlap(const BoundingBox& other) const
{
    if (!m_valid || !other.m_valid)
        return false;
    const float r = GetRadius() + other.GetRadius();
    const float d2 = Vector3::DistanceSquared(m_centre, other.m_centre);
    // Squares are compared to avoid a root: radii 3 and 2 with centres 5 apart give 25 > 25, which
    // is false.
    return r * r > d2;
}

bool BoundingBox::IntersectRay(const Ray& ray, Vector3& out) const
{
    if (!m_valid)
        return false;
    return SegmentBoxIntersection(m_min, m_max, ray.origin, ray.direction, out);
}
