/*
 * Culls points, spheres and boxes against six planes and converts between world and screen
 * positions. Update must run whenever projection or view changes: it stores both, their product,
 * the normalised planes and the absolute normals that the const queries read. Sphere and box
 * queries pass through two templates that take a list of planes to test, so variants without the
 * far plane differ only in that list. Projection uses the stored product, and Unproject inverts it
 * on every call.
 */
#include "SDK/math/Frustum.h"

#include <cmath>

namespace
{
// The order changes only which plane rejects first, not the answer.
constexpr int kFrustumAllPlanes[6] = {FRUSTUM_NEAR,   FRUSTUM_LEFT, FRUSTUM_RIGHT,
                                      FRUSTUM_BOTTOM, FRUSTUM_TOP,  FRUSTUM_FAR};
constexpr int kFrustumNoFarPlanes[5] = {FRUSTUM_NEAR, FRUSTUM_LEFT, FRUSTUM_RIGHT, FRUSTUM_BOTTOM, FRUSTUM_TOP};
constexpr int kFrustumSimilarOrder[6] = {FRUSTUM_BOTTOM, FRUSTUM_TOP,  FRUSTUM_LEFT,
                                         FRUSTUM_RIGHT,  FRUSTUM_NEAR, FRUSTUM_FAR};

inline float FrustumPlaneSide(const Vector4& plane, const Vector3& p)
{
    // Because Update normalises the planes, this is a signed distance, positive on the inner side.
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

inline float FrustumExtent(const Vector3& absNormal, const Vector3& h)
{
    // Half the length of the box's projection onto the plane normal: the farthest any corner
    // reaches from the centre towards the plane or away from it.
    return Vector3::Dot(absNormal, h);
}

inline Vector4 FrustumRow(const Matrix& m, int r)
{
    // The matrix is stored by columns, so the entries of one row lie four apart.
    return {m.m[r], m.m[4 + r], m.m[8 + r], m.m[12 + r]};
}
} // namespace

Frustum::Frustum()
{
    // Identity matrices give planes that bound the cube from -1 to 1, so the planes are defined
    // before the first real Update.
    Update(Matrix::Identity, Matrix::Identity);
}

void Frustum::Update(const Matrix& projection, const Matrix& view)
{
    m_projection = projection;
    m_view = view;
    Matrix::Multiply(projection, view, m_product);
    const Vector4 r0 = FrustumRow(m_product, 0), r1 = FrustumRow(m_product, 1), r2 = FrustumRow(m_product, 2),
                  r3 = FrustumRow(m_product, 3);
    auto add = [](const Vector4& a, const Vector4& b) { return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); };
    auto sub = [](const Vector4& a, const Vector4& b) { return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); };
    // A point is inside when -w <= x <= w in clip space, and likewise for y and z. The condition w
    // - x >= 0 is row 3 minus row 0 applied to the point, which gives the right plane; the sum of
    // the two rows gives the left one.
    m_planes[FRUSTUM_RIGHT] = sub(r3, r0);
    m_planes[FRUSTUM_LEFT] = add(r3, r0);
    m_planes[FRUSTUM_BOTTOM] = add(r3, r1);
    m_planes[FRUSTUM_TOP] = sub(r3, r1);
    m_planes[FRUSTUM_FAR] = sub(r3, r2);
    m_planes[FRUSTUM_NEAR] = add(r3, r2);
    for (int i = 0; i < FRUSTUM_PLANE_COUNT; ++i)
    {
        Vector4& p = m_planes[i];
        // The w component is scaled along with the normal, so plane distances come out in world
        // units and can be compared with radii and box extents.
        const float k = FastInvSqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        p = Vector4(p.x * k, p.y * k, p.z * k, p.w * k);
        m_absNormals[i] = Vector3(std::fabs(p.x), std::fabs(p.y), std::fabs(p.z));
    }
}

template <int N> bool Frustum::SphereOnPlanes(const int (&order)[N], const Vector3& c, float r) const
{
    // A sphere is rejected only when it lies wholly behind one plane; touching passes. The test is
    // conservative: near an edge of the frustum, a sphere outside it can still pass because no
    // single plane rejects it. With r = 0 this becomes a point test that includes the planes.
    for (int i : order)
        if (FrustumPlaneSide(m_planes[i], c) < -r)
            return false;
    return true;
}

template <int N> bool Frustum::BoxOnPlanes(const int (&order)[N], const Vector3& c, const Vector3& h) const
{
    // The sum is the signed distance of the corner that reaches farthest inwards. With the centre
    // at -3, an extent of 2 gives -1 and rejects the box, while an extent of 4 gives 1 and keeps
    // it.
    for (int i : order)
        if (FrustumExtent(m_absNormals[i], h) + FrustumPlaneSide(m_planes[i], c) < 0.0f)
            return false;
    return true;
}

bool Frustum::ContainsPoint(const Vector3& p) const
{
    return SphereOnPlanes(kFrustumAllPlanes, p, 0.0f);
}

bool Frustum::ContainsPointNoFar(const Vector3& p) const
{
    return SphereOnPlanes(kFrustumNoFarPlanes, p, 0.0f);
}

bool Frustum::IntersectsSphere(const Vector3& centre, float r) const
{
    return SphereOnPlanes(kFrustumAllPlanes, centre, r);
}

bool Frustum::IntersectsSphere4(const Vector4& s) const
{
    return SphereOnPlanes(kFrustumAllPlanes, s.XYZ(), s.w);
}

bool Frustum::IntersectsSphereNoFar(const Vector3& centre, float r) const
{
    return SphereOnPlanes(kFrustumNoFarPlanes, centre, r);
}

bool Frustum::IntersectsSphere4NoFar(const Vector4& s) const
{
    return SphereOnPlanes(kFrustumNoFarPlanes, s.XYZ(), s.w);
}

bool Frustum::IntersectsSphereNoFarNear(const Vector3& centre, float r, float& nearDistance) const
{
    // The distance is written before any rejection, so the caller has it even when the result is
    // false. The near plane is settled here, which leaves four sides for the loop.
    nearDistance = FrustumPlaneSide(m_planes[FRUSTUM_NEAR], centre);
    if (nearDistance < -r)
        return false;
    constexpr int sides[4] = {FRUSTUM_LEFT, FRUSTUM_RIGHT, FRUSTUM_BOTTOM, FRUSTUM_TOP};
    return SphereOnPlanes(sides, centre, r);
}

bool Frustum::IntersectsBox(const CenteredBox& box) const
{
    return BoxOnPlanes(kFrustumAllPlanes, box.centre, box.half);
}

bool Frustum::IntersectsBoxAt(const CenteredBox& box, const Vector3& offset) const
{
    return BoxOnPlanes(kFrustumAllPlanes, box.centre + offset, box.half);
}

bool Frustum::IntersectsBoxPoints(const Vector3& centre, const Vector3& half) const
{
    return BoxOnPlanes(kFrustumAllPlanes, centre, half);
}

bool Frustum::IntersectsBoxNoFar(const CenteredBox& box) const
{
    return BoxOnPlanes(kFrustumNoFarPlanes, box.centre, box.half);
}

bool Frustum::IntersectsBoxPointsNoFar(const Vector3& centre, const Vector3& half) const
{
    return BoxOnPlanes(kFrustumNoFarPlanes, centre, half);
}

bool Frustum::IntersectsBoxInRange(const CenteredBox& box, float limit) const
{
    // The limit stands in for the far plane and applies to the centre, not to the nearest face:
    // with limit 100, a box centred at 100 is dropped even if part of it is closer. The negated
    // comparison also rejects NaN.
    if (!(FrustumPlaneSide(m_planes[FRUSTUM_NEAR], box.centre) < limit))
        return false;
    return BoxOnPlanes(kFrustumNoFarPlanes, box.centre, box.half);
}

int Frustum::ClassifyBox(const CenteredBox& box) const
{
    bool inside = true;
    for (int i : kFrustumAllPlanes)
    {
        const float s = FrustumPlaneSide(m_planes[i], box.centre);
        const float e = FrustumExtent(m_absNormals[i], box.half);
        if (e + s < 0.0f)
            return FRUSTUM_OUTSIDE;
        // A straddled plane does not end the loop, because a later plane may still put the box
        // outside. For extent 2, a centre distance of 5 is inside, 1 straddles and -3 is outside.
        if (!(e <= s))
            inside = false;
    }
    return inside ? FRUSTUM_INSIDE : FRUSTUM_INTERSECTS;
}

bool Frustum::IntersectsTransformedBox(const CenteredBox& box, const Matrix& m) const
{
    CenteredBox t;
    // The transformed box is the axis-aligned hull of the rotated one, so it can be larger and may
    // be reported as intersecting when the rotated box itself is not.
    box.Transform(m, t);
    return IntersectsBox(t);
}

int Frustum::ClassifyTransformedBox(const CenteredBox& box, const Matrix& m) const
{
    CenteredBox t;
    box.Transform(m, t);
    return ClassifyBox(t);
}

bool Frustum::IsSimilar(const Frustum& other, float maxDistance, float minCosine) const
{
    for (int i : kFrustumSimilarOrder)
    {
        const Vector4& a = m_planes[i];
        const Vector4& b = other.m_planes[i];
        // Both normals have unit length, so the dot product is the cosine of the angle between the
        // planes. The w difference below compares their offsets from the world origin; values
        // equal to either limit still count as similar.
        if (a.x * b.x + a.y * b.y + a.z * b.z < minCosine)
            return false;
        if (std::fabs(a.w - b.w) > maxDistance)
            return false;
    }
    return true;
}

namespace
{
// Screen position (y down) of a clip-space point; a point at w = 0 keeps its undivided x and y.
Vector2 FrustumClipToScreen(const Vector4& clip)
{
    if (clip.w == 0.0f)
        return Vector2(clip.x, -clip.y);
    return Vector2(clip.x / clip.w, -clip.y / clip.w);
}
}

float Frustum::ProjectPoint(const Vector3& p, Vector2& out) const
{
    const Vector4 clip = m_product.TransformVector4(Vector4(p, 1.0f));
    out = FrustumClipToScreen(clip);
    return m_view.TransformZ(p);
}

float Frustum::ProjectDirection(const Vector3& d, Vector2& out) const
{
    // With w = 0 the translation drops out, so d is treated as a direction; GetViewDepth leaves
    // out the view's translation for the same reason.
    const Vector4 clip = m_product.TransformVector4(Vector4(d, 0.0f));
    out = FrustumClipToScreen(clip);
    return GetViewDepth(d);
}

float Frustum::GetViewDepth(const Vector3& d) const
{
    return m_view.m[2] * d.x + m_view.m[6] * d.y + m_view.m[10] * d.z;
}

float Frustum::ProjectPointFlipped(const Vector3& p, Vector3& out) const
{
    const Vector4 clip = m_product.TransformVector4(Vector4(p, 1.0f));
    if (clip.w == 0.0f)
        out = Vector3(clip.x, -clip.y, -clip.z);
    else
        out = Vector3(clip.x / clip.w, -clip.y / clip.w, -clip.z / clip.w);
    return m_view.TransformZ(p);
}

float Frustum::ProjectPointNdc(const Vector3& p, Vector3& out) const
{
    const Vector4 clip = m_product.TransformVector4(Vector4(p, 1.0f));
    if (clip.w == 0.0f)
        out = Vector3(clip.x, clip.y, clip.z);
    else
        out = Vector3(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w);
    return m_view.TransformZ(p);
}

bool Frustum::ProjectToViewport(const Vector3& p, Vector3& out, const ViewportRect& vp) const
{
    // View-space z is negative in front of the camera, so anything else is refused. out has been
    // written by then and holds flipped normalised coordinates instead of pixels.
    if (!(ProjectPointFlipped(p, out) < 0.0f))
        return false;
    // Maps -1..1 onto the viewport: x = 0 at width 800 gives 400 plus the viewport's x. y was
    // flipped already, so the top edge comes out as the smallest value; z is left unmapped.
    out.x = (out.x + 1.0f) * static_cast<float>(vp.width) * 0.5f + static_cast<float>(vp.x);
    out.y = (out.y + 1.0f) * static_cast<float>(vp.height) * 0.5f + static_cast<float>(vp.y);
    return true;
}

bool Frustum::Unproject(const Vector3& window, Vector3& out, const ViewportRect& vp) const
{
    // An empty viewport would divide by zero below. On either false return, out keeps its old
    // value.
    if (vp.width <= 0 || vp.height <= 0)
        return false;
    Matrix inv;
    Matrix::GetInverse(m_product, inv);
    const float w = static_cast<float>(vp.width), h = static_cast<float>(vp.height);
    const float fx = (window.x - static_cast<float>(vp.x)) / w;
    // Window y grows downwards and clip y upwards, hence the subtraction from h. In an 800 by 600
    // viewport at the origin, the point (400, 150) gives fx = 0.5 and fy = 0.75, so x = 0 and y =
    // 0.5 in clip space. Depth 0..1 is stretched to -1..1 in the same way.
    const float fy = (h - window.y - static_cast<float>(vp.y)) / h;
    const Vector4 ndc(static_cast<float>(static_cast<double>(fx) * 2.0 - 1.0),
                      static_cast<float>(static_cast<double>(fy) * 2.0 - 1.0),
                      static_cast<float>(static_cast<double>(window.z) * 2.0 - 1.0), 1.0f);
    const Vector4 q = inv.TransformVector4(ndc);
    if (q.w == 0.0f)
        return false;
    // The inverse of a perspective product leaves a w other than 1, and dividing by it restores
    // the world position.
    const float k = 1.0f / q.w;
    out = Vector3(q.x * k, q.y * k, q.z * k);
    return true;
}

bool ProjectToViewport(const Matrix& view, const Vector3& p, const Matrix& projection, const ViewportRect& vp,
                       Vector3& out)
{
    const Vector4 v = view.TransformVector4(Vector4(p, 1.0f));
    if (-v.z == 0.0f)
        return false;
    // Divides by the negated view z in place of clip w, which matches perspective matrices whose
    // last row copies -z. Unlike the Frustum member, y is not flipped and depth is mapped to 0..1.
    // Only z = 0 is refused, so true does not mean that the point lies in front of the camera.
    const float k = static_cast<float>(1.0 / static_cast<double>(-v.z));
    const Vector4 c = projection.TransformVector4(v);
    out.x = (k * c.x * 0.5f + 0.5f) * static_cast<float>(vp.width) + static_cast<float>(vp.x);
    out.y = (k * c.y * 0.5f + 0.5f) * static_cast<float>(vp.height) + static_cast<float>(vp.y);
    out.z = (k * c.z + 1.0f) * 0.5f;
    return true;
}

Ray& ScreenPointToRay(const Frustum& frustum, Ray& out, int px, int py, const ViewportRect& viewport)
{
    out = Ray();
    Vector3 nearPoint, farPoint;
    // Depth 0 lands on the near plane and depth 1 on the far plane, so the ray starts on the near
    // plane and points away from the viewer. Its direction is normalised and therefore does not
    // carry the distance between the planes.
    frustum.Unproject(Vector3(static_cast<float>(px), static_cast<float>(py), 0.0f), nearPoint, viewport);
    frustum.Unproject(Vector3(static_cast<float>(px), static_cast<float>(py), 1.0f), farPoint, viewport);
    out.origin = nearPoint;
    out.direction = (farPoint - nearPoint).Normalized();
    return out;
}

void TransformVector4(const Matrix& m, const Vector4& v, Vector4& out)
{
    out = m.TransformVector4(v);
}
