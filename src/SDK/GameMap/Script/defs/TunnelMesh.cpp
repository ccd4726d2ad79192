/*
 * Turns a cross-section outline and a spline into tunnel geometry: a drawing strip and a collision
 * list over one shared vertex array, plus separate meshes for the places where the path crosses
 * the ground. BuildProfile has to run first, because Sweep and AddCap both read m_profile. Sweep
 * places that outline at even distances through FrameAt and indexes the rings. FindTunnelMouths
 * yields the distance and direction AddCap takes; AddCap needs the profile but no finished sweep.
 * Ground heights arrive through callbacks, which treat terrain below 0 as 0.
 */
#include "SDK/GameMap/Script/defs/TunnelMesh.h"

#include "SDK/math/NCSpline3.h"

#include <algorithm>
#include <cmath>

namespace TunnelMeshDetail
{
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

struct Point2
{
    float x;
    float y;
};
} // namespace TunnelMeshDetail

bool TunnelMesh::AddProfilePoint(const TunnelProfilePoint& point)
{
    // This limit and kMaxSections together keep vertex numbers within 16 bits: 64 points on 513
    // rings make 32832 vertices.
    if (static_cast<int>(m_profile.size()) >= kMaxProfilePoints)
        return false;
    m_profile.push_back(point);
    return true;
}

// Each side adds its starting corner and inner arc points and leaves its end corner to the next
// side, so a point's flags govern the band from it to the following point. Four rounded sides with
// subDiv 6 give 4 × 6 + 1 = 25 points.
void TunnelMesh::BuildProfile(const TunnelProfileSettings& s)
{
    using TunnelMeshDetail::Point2;
    m_profile.clear();
    const float hw = s.width * 0.5f;
    const float hh = s.height * 0.5f;
    const Point2 corners[5] = {{-hw, hh}, {hw, hh}, {hw, -hh}, {-hw, -hh}, {-hw, hh}};
    for (int k = 0; k < 4; ++k)
    {
        const TunnelSide& side = s.sides[k];
        const Point2 c = corners[k];
        const Point2 next = corners[k + 1];
        AddProfilePoint({c.x, c.y, 0.0f, s.uv[k], side.visible, side.collide});
        if (side.shape != TUNNEL_SIDE_ROUNDED || s.subDiv < 2)
            continue;
        const Point2 mid = {(c.x + next.x) * 0.5f, (c.y + next.y) * 0.5f};
        const float half = std::sqrt((mid.x - c.x) * (mid.x - c.x) + (mid.y - c.y) * (mid.y - c.y));
        // A side without length (zero width or height) keeps just its corner; going on would
        // divide by zero.
        if (half <= 0.0f)
            continue;
        const Point2 n = {(mid.x - c.x) / half, (mid.y - c.y) / half};
        // The arc's centre lies inside the rectangle so that the chord subtends the side's angle there.
        const float dist = std::tan((90.0f - side.angle * 0.5f) * TunnelMeshDetail::kDegToRad) * half;
        // For a 30 × 30 top side at 90 degrees, half is 15 and dist is tan(45°) × 15 = 15, which
        // puts the centre at (0, 0). The arc's middle then rises to y = 21.2, where the straight
        // side stays at 15.
        const Point2 centre = {mid.x + dist * n.y, mid.y - dist * n.x};
        const Point2 r = {c.x - centre.x, c.y - centre.y};
        for (int i = 1; i < s.subDiv; ++i)
        {
            // The negative angle turns clockwise, the way the corners run. Step 0 is the corner
            // already added and step subDiv is the next side's corner, so both are left out.
            const float theta = -static_cast<float>(i) * side.angle / static_cast<float>(s.subDiv) *
                                TunnelMeshDetail::kDegToRad;
            const float cs = std::cos(theta);
            const float sn = std::sin(theta);
            const float u = s.uv[k] + (s.uv[k + 1] - s.uv[k]) * static_cast<float>(i) / static_cast<float>(s.subDiv);
            AddProfilePoint({centre.x + r.x * cs - r.y * sn, centre.y + r.x * sn + r.y * cs, 0.0f, u, side.visible,
                             side.collide});
        }
    }
    // Repeats the first corner's position with its own u, so the texture can end at uv[4] instead
    // of running back to uv[0]. Its flags go unread, as the band loops stop one point earlier.
    AddProfilePoint({corners[4].x, corners[4].y, 0.0f, s.uv[4], false, false});
}

float TunnelMesh::RingV(int ring, int32_t tiling, bool mirror)
{
    // Keeps the divisions and the remainder below from using zero.
    const int32_t t = std::max<int32_t>(tiling, 1);
    if (!mirror)
        return static_cast<float>(ring) / static_cast<float>(t);
    // With tiling 2, rings 0 to 4 get 0, 0.5, 1, 0.5, 0, so neighbouring repeats meet without a
    // jump.
    const int b = ring % (2 * t);
    const float f = static_cast<float>(b) / static_cast<float>(t);
    return b <= t ? f : 2.0f - f;
}

TunnelFrame TunnelMesh::FrameAt(const NCSpline3& spline, float distance)
{
    TPosTangPair pt;
    spline.GetPosTangAtDistance(distance, pt);
    TunnelFrame frame;
    frame.position = pt.position;
    // A degenerate tangent (a spline without length) keeps the default heading rather than a NaN frame.
    frame.forward = pt.tangent.LengthSquared() > 1e-12f ? -pt.tangent.Normalized() : Vector3{0.0f, 0.0f, 1.0f};
    // Crossing with the world's up axis keeps the sideways axis level, so the cross-section does
    // not roll as the path turns.
    frame.right = Vector3::Cross(Vector3{0.0f, 1.0f, 0.0f}, frame.forward);
    if (frame.right.LengthSquared() <= 1e-12f)
        frame.right = Vector3{1.0f, 0.0f, 0.0f}; // a vertical path: any sideways axis will do
    frame.up = Vector3::Cross(frame.forward, frame.right);
    return frame;
}

void TunnelMesh::Reset()
{
    m_sectionCount = 0;
    m_vertexCount = 0;
    m_stripCount = 0;
    m_collisionCount = 0;
    m_collisionTrianglesPerSection = 0;
}

bool TunnelMesh::Sweep(float segLen, const NCSpline3& spline, int32_t tiling, bool mirror)
{
    // Clearing the counts first makes a failed sweep read as empty, although the arrays keep their
    // old contents.
    Reset();
    const int count = GetProfileCount();
    const float length = spline.GetLength();
    // Guard the divisions: no section length, or a path shorter than one section, gives no tunnel.
    if (count < 2 || !(segLen > 0.0f) || !std::isfinite(length))
        return false;
    // A hair of tolerance, as for the rail: a spline measured a rounding short of whole sections keeps the
    // last one.
    const float whole = length / segLen + 1e-4f;
    // The limit is compared before the cast, so a huge quotient never reaches the int conversion.
    const int sections = whole >= float(kMaxSections) ? kMaxSections : static_cast<int>(whole);
    if (sections < 1)
        return false;
    // Sections stretch to end exactly at the path's end: length 110 with segLen 25 gives 4
    // sections of 27.5.
    const float step = length / static_cast<float>(sections);
    const int rings = sections + 1;

    const size_t vertexNeed = static_cast<size_t>(count) * static_cast<size_t>(rings);
    // Room for every band being visible: 2 × rings indices for each of count - 1 bands, plus 2
    // joining indices between neighbours. For 25 points and 5 rings that is 240 + 46 = 286.
    const size_t stripNeed = static_cast<size_t>((count + rings * (count - 1)) * 2 - 4);
    const size_t collisionNeed = static_cast<size_t>((6 * count - 6) * rings);
    if (m_vertices.size() < vertexNeed)
        m_vertices.resize(vertexNeed);
    if (m_strip.size() < stripNeed)
        m_strip.resize(stripNeed);
    if (m_collision.size() < collisionNeed)
        m_collision.resize(collisionNeed);

    for (int i = 0; i < rings; ++i)
    {
        const TunnelFrame frame = FrameAt(spline, static_cast<float>(i) * step);
        const float v = RingV(i, tiling, mirror);
        for (int p = 0; p < count; ++p)
        {
            TunnelVertex& out = m_vertices[static_cast<size_t>(i * count + p)];
            out.position = frame.Place(m_profile[static_cast<size_t>(p)]);
            out.u = m_profile[static_cast<size_t>(p)].u;
            out.v = v;
        }
    }
    m_vertexCount = count * rings;

    int strip = 0;
    int lastIndex = -1;
    for (int j = 0; j + 1 < count; ++j)
    {
        if (!m_profile[static_cast<size_t>(j)].visible)
            continue;
        if (lastIndex >= 0)
        {
            // Two repeated indices make degenerate triangles joining this band to the previous one.
            m_strip[static_cast<size_t>(strip++)] = static_cast<uint16_t>(lastIndex);
            m_strip[static_cast<size_t>(strip++)] = static_cast<uint16_t>(j);
        }
        for (int m = 0; m < rings; ++m)
        {
            m_strip[static_cast<size_t>(strip++)] = static_cast<uint16_t>(j + m * count);
            m_strip[static_cast<size_t>(strip++)] = static_cast<uint16_t>(j + 1 + m * count);
        }
        // The last index this band wrote. Bands and joins both add an even number of indices, so
        // each band starts on the same winding.
        lastIndex = sections * count + j + 1;
    }
    m_stripCount = strip;

    int collidable = 0;
    for (int j = 0; j + 1 < count; ++j)
        if (m_profile[static_cast<size_t>(j)].collide)
            ++collidable;
    int c = 0;
    // Sections form the outer loop so that one section's triangles lie together,
    // m_collisionTrianglesPerSection of them at a time.
    for (int m = 0; m < sections; ++m)
    {
        for (int j = 0; j + 1 < count; ++j)
        {
            if (!m_profile[static_cast<size_t>(j)].collide)
                continue;
            const int a = j + count * m;
            const int b = j + count * (m + 1);
            const uint16_t tri[6] = {static_cast<uint16_t>(a),     static_cast<uint16_t>(b),
                                     static_cast<uint16_t>(b + 1), static_cast<uint16_t>(a),
                                     static_cast<uint16_t>(b + 1), static_cast<uint16_t>(a + 1)};
            for (uint16_t index : tri)
                m_collision[static_cast<size_t>(c++)] = index;
        }
    }
    m_collisionCount = c;
    m_collisionTrianglesPerSection = 2 * collidable;
    m_sectionCount = sections;
    return true;
}

std::vector<TunnelMouth> FindTunnelMouths(float length, const std::function<Vector3(float)>& pointAt,
                                          const std::function<float(float, float)>& groundAt)
{
    std::vector<TunnelMouth> mouths;
    if (!pointAt || !groundAt)
        return mouths;
    // A point exactly at ground height counts as below.
    auto isAbove = [&](float d) {
        const Vector3 p = pointAt(d);
        const float g = std::max(groundAt(p.x, p.z), 0.0f);
        return g < p.y;
    };
    bool above = isAbove(0.0f);
    // The state at distance 0 is only the starting point and reports no mouth. A path above ground
    // at 4 and below at 5 reports distance 5 with direction 1; two crossings between neighbouring
    // samples cancel out unseen.
    for (int d = 1; static_cast<float>(d) < length; ++d)
    {
        const bool now = isAbove(static_cast<float>(d));
        if (now != above)
            mouths.push_back({static_cast<float>(d), above ? 1 : -1});
        above = now;
    }
    return mouths;
}

void TunnelCapMeshes::Clear()
{
    stencil.clear();
    stencilIndices.clear();
    colStart.clear();
    colStartIndices.clear();
    colEnd.clear();
    colEndIndices.clear();
}

void TunnelMesh::AddCap(TunnelCapMeshes& caps, const NCSpline3& spline, float d, int dir,
                        const TunnelCapSettings& settings, const std::function<float(float, float)>& groundAt) const
{
    const int n = GetProfileCount();
    if (n == 0 || !groundAt || dir == 0)
        return;
    // All three meshes are checked before anything is appended, so a refused mouth leaves none of
    // them partly filled.
    if (caps.stencil.size() + 2 * static_cast<size_t>(n) > 65535 || caps.colStart.size() + static_cast<size_t>(n) > 65535 ||
        caps.colEnd.size() + static_cast<size_t>(n) > 65535)
        return;
    const float fdir = static_cast<float>(dir);
    // Whether every profile point at a distance lies above (or below) the ground.
    auto allOnSide = [&](float distance, bool above) {
        const TunnelFrame frame = FrameAt(spline, distance);
        for (const TunnelProfilePoint& p : m_profile)
        {
            const Vector3 w = frame.Place(p);
            const bool isAbove = std::max(groundAt(w.x, w.z), 0.0f) < w.y;
            if (isAbove != above)
                return false;
        }
        return true;
    };
    constexpr int kMaxTries = 500;
    // Steps away from the crossing, against the direction into the ground, until the whole outline
    // is above it. The search covers about 100 units at most and then keeps the last distance
    // tried.
    float back = d - fdir / 4.0f;
    for (int i = 0; i < kMaxTries && !allOnSide(back, true); ++i)
        back -= 0.2f * fdir;
    float fwd = d + fdir / 4.0f;
    for (int i = 0; i < kMaxTries && !allOnSide(fwd, false); ++i)
        fwd += 0.2f * fdir;
    const float h = settings.extraCaps * fdir;
    const float out = back - h;
    const float in = fwd + h;
    // For d = 100, dir 1 and default settings, if both searches succeed at once, back is 99.75 and
    // fwd 100.25, giving rings at 108.25, 91.75, 51.75 and 71.75. Sorting the first two keeps the
    // band's winding the same for either direction.
    const float rings[4] = {std::max(in, out), std::min(in, out), out - 2.0f * settings.portalDist * fdir,
                            out - settings.portalDist * fdir};

    auto placeRing = [&](float distance, std::vector<Vector3>& into) {
        const TunnelFrame frame = FrameAt(spline, distance);
        for (const TunnelProfilePoint& p : m_profile)
        {
            TunnelProfilePoint moved = p;
            // Points move along their line from the path: with expand -0.8, a corner at (15, 15)
            // has length 21.2 and comes in to about (14.4, 14.4). A point on the path has no such
            // line and stays put.
            const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            if (len > 0.0f)
            {
                const float scale = (len + settings.expand) / len;
                moved.x *= scale;
                moved.y *= scale;
                moved.z *= scale;
            }
            into.push_back(frame.Place(moved));
        }
    };
    // Earlier mouths may already fill these arrays, so the bases must be taken before the new
    // rings are appended.
    const int b0 = static_cast<int>(caps.stencil.size());
    const int b1 = static_cast<int>(caps.colStart.size());
    const int b2 = static_cast<int>(caps.colEnd.size());
    placeRing(rings[0], caps.stencil);
    placeRing(rings[1], caps.stencil);
    placeRing(rings[2], caps.colStart);
    placeRing(rings[3], caps.colEnd);

    auto tri = [](std::vector<uint16_t>& into, int a, int b, int c) {
        into.push_back(static_cast<uint16_t>(a));
        into.push_back(static_cast<uint16_t>(b));
        into.push_back(static_cast<uint16_t>(c));
    };
    for (int j = 0; j + 1 < n; ++j)
    {
        tri(caps.stencilIndices, b0 + j, b0 + j + 1, b0 + n + j);
        tri(caps.stencilIndices, b0 + j + 1, b0 + n + j + 1, b0 + n + j);
    }
    // Fans from each ring's first point. The buried ring is the first one for dir 1 and the second
    // for dir -1, and its winding flips with it.
    for (int j = 0; j + 2 < n; ++j)
    {
        // The inner ring is closed so the band reads as a lid over the hole in the ground.
        if (dir > 0)
            tri(caps.stencilIndices, b0, b0 + j + 2, b0 + j + 1);
        else
            tri(caps.stencilIndices, b0 + n, b0 + n + j + 1, b0 + n + j + 2);
        tri(caps.colStartIndices, b1, b1 + j + 2, b1 + j + 1);
        tri(caps.colEndIndices, b2, b2 + j + 2, b2 + j + 1);
    }
}
