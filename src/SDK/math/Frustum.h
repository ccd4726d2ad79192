#pragma once
// Frustum: a camera's projection and view matrices, their product and the six clip planes, answering the
// renderer's visibility questions and projecting and unprojecting points. Planes are normalised Vector4s
// (n, w); a point p is inside a plane when n.p + w >= 0. Plane indices: 0 right, 1 left, 2 bottom, 3 top,
// 4 far, 5 near. Whole-frustum tests visit near, left, right, bottom, top, far and stop at the first plane
// that rejects; the NoFar tests skip the far plane. Main thread only.
#include "SDK/math/CenteredBox.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Ray.h"
#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"
#include "SDK/math/Vector4.h"

struct ViewportRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

static_assert(sizeof(ViewportRect) == 16);

enum FrustumPlane
{
    FRUSTUM_RIGHT = 0,
    FRUSTUM_LEFT = 1,
    FRUSTUM_BOTTOM = 2,
    FRUSTUM_TOP = 3,
    FRUSTUM_FAR = 4,
    FRUSTUM_NEAR = 5,
    FRUSTUM_PLANE_COUNT = 6,
};

// ClassifyBox results.
enum FrustumClass
{
    FRUSTUM_OUTSIDE = 0,
    FRUSTUM_INSIDE = 1,
    FRUSTUM_INTERSECTS = 2,
};

class Frustum
{
  public:
    Frustum();

    // Stores both matrices, product = projection * view, and derives the planes.
    void Update(const Matrix& projection, const Matrix& view);

    const Vector4& GetPlane(int i) const { return m_planes[i]; }
    const Matrix& GetProjection() const { return m_projection; }
    const Matrix& GetView() const { return m_view; }
    const Matrix& GetProduct() const { return m_product; }

    bool ContainsPoint(const Vector3& p) const;
    bool ContainsPointNoFar(const Vector3& p) const;
    // A sphere touching a plane from outside counts as visible.
    bool IntersectsSphere(const Vector3& centre, float r) const;
    bool IntersectsSphere4(const Vector4& sphere) const;
    bool IntersectsSphereNoFar(const Vector3& centre, float r) const;
    bool IntersectsSphere4NoFar(const Vector4& sphere) const;
    // Writes the signed distance from the near plane first, then tests near, left, right, bottom, top.
    bool IntersectsSphereNoFarNear(const Vector3& centre, float r, float& nearDistance) const;
    bool IntersectsBox(const CenteredBox& box) const;
    bool IntersectsBoxAt(const CenteredBox& box, const Vector3& offset) const;
    bool IntersectsBoxPoints(const Vector3& centre, const Vector3& half) const;
    bool IntersectsBoxNoFar(const CenteredBox& box) const;
    bool IntersectsBoxPointsNoFar(const Vector3& centre, const Vector3& half) const;
    // False when the box centre lies farther than limit beyond the near plane; then the NoFar box test.
    bool IntersectsBoxInRange(const CenteredBox& box, float limit) const;
    // FRUSTUM_OUTSIDE, FRUSTUM_INSIDE (touching a plane from inside counts) or FRUSTUM_INTERSECTS.
    int ClassifyBox(const CenteredBox& box) const;
    bool IntersectsTransformedBox(const CenteredBox& box, const Matrix& m) const;
    int ClassifyTransformedBox(const CenteredBox& box, const Matrix& m) const;
    // Every plane's normals within minCosine and offsets within maxDistance of other's.
    bool IsSimilar(const Frustum& other, float maxDistance, float minCosine) const;

    // (clip.x / w, -clip.y / w) (undivided when w is 0); returns p's view-space z (negative in front).
    float ProjectPoint(const Vector3& p, Vector2& out) const;
    // The same for a direction (w = 0).
    float ProjectDirection(const Vector3& d, Vector2& out) const;
    // View-space z of a direction.
    float GetViewDepth(const Vector3& d) const;
    // (x / w, -y / w, -z / w); returns the view-space z.
    float ProjectPointFlipped(const Vector3& p, Vector3& out) const;
    // (x / w, y / w, z / w); returns the view-space z.
    float ProjectPointNdc(const Vector3& p, Vector3& out) const;
    // Window coordinates of p; false for points at or behind the camera plane.
    bool ProjectToViewport(const Vector3& p, Vector3& out, const ViewportRect& viewport) const;
    // World point of the window point (px, py, depth 0 near .. 1 far); window y grows downward. False for
    // an empty viewport or when the point has no finite image.
    bool Unproject(const Vector3& window, Vector3& out, const ViewportRect& viewport) const;

  private:
    template <int N> bool SphereOnPlanes(const int (&order)[N], const Vector3& c, float r) const;
    template <int N> bool BoxOnPlanes(const int (&order)[N], const Vector3& c, const Vector3& h) const;

    Vector4 m_planes[FRUSTUM_PLANE_COUNT];
    Matrix m_projection;
    Matrix m_view;
    Matrix m_product;
    Vector3 m_absNormals[FRUSTUM_PLANE_COUNT];
};

// Window coordinates (y not flipped) and depth 0..1 of p through view and projection; false when p lies in
// the camera plane.
bool ProjectToViewport(const Matrix& view, const Vector3& p, const Matrix& projection, const ViewportRect& viewport,
                       Vector3& out);
// A picking ray through window pixel (px, py): from the near plane toward the far plane, unit direction.
Ray& ScreenPointToRay(const Frustum& frustum, Ray& out, int px, int py, const ViewportRect& viewport);
// out_i = m[i] v.x + m[4 + i] v.y + m[8 + i] v.z + m[12 + i] v.w.
void TransformVector4(const Matrix& m, const Vector4& v, Vector4& out);
