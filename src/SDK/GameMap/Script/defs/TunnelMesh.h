#pragma once
// TunnelMesh: the generated surface of a tunnel. A cross-section profile (a rectangle whose sides may bulge
// into arcs) is swept along a spline into rings of vertices, joined into one triangle strip for drawing and a
// triangle list for collision. The mouth finder walks a path and reports where it enters or leaves the ground.
//
// Contract:
// - At most kMaxProfilePoints profile points (later ones are dropped) and kMaxSections sections.
// - A sweep with fewer than two profile points, a section length of 0 or less, or a spline shorter than one
//   section builds nothing (section count 0, empty arrays).
// - The arrays grow and are reused; they never shrink.
#include "SDK/math/Vector3.h"

#include <cstdint>
#include <functional>
#include <vector>

class NCSpline3;

enum TunnelSideShape : int32_t
{
    TUNNEL_SIDE_STRAIGHT = 0,
    TUNNEL_SIDE_ROUNDED = 1,
};

struct TunnelSide
{
    int32_t shape = TUNNEL_SIDE_ROUNDED;
    float angle = 90.0f; // degrees, arc of a rounded side
    bool visible = true;
    bool collide = true;
};

// Side order: top, right, bottom, left (each runs from its corner to the next, clockwise seen from behind).
struct TunnelProfileSettings
{
    float width = 30.0f;
    float height = 30.0f;
    int32_t subDiv = 6;
    TunnelSide sides[4];
    float uv[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
};

struct TunnelProfilePoint
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float u = 0.0f;
    bool visible = false;
    bool collide = false;
};

// Position and one texture coordinate pair, laid out for the PosTex vertex stream.
struct TunnelVertex
{
    Vector3 position;
    float u = 0.0f;
    float v = 0.0f;
};

// The orthonormal frame of a ring: forward F against the path's tangent, X = up × F, Y = F × X.
struct TunnelFrame
{
    Vector3 position;
    Vector3 forward;
    Vector3 right;
    Vector3 up;
    Vector3 Place(const TunnelProfilePoint& p) const { return position + right * p.x + up * p.y + forward * p.z; }
};

// The meshes that mark tunnel mouths: the stencil band drawn into the stencil buffer and the two portal
// planes outside each mouth. Triangle lists with 16-bit indices; each cap appends to what is there.
struct TunnelCapMeshes
{
    std::vector<Vector3> stencil;
    std::vector<uint16_t> stencilIndices;
    std::vector<Vector3> colStart;
    std::vector<uint16_t> colStartIndices;
    std::vector<Vector3> colEnd;
    std::vector<uint16_t> colEndIndices;
    void Clear();
};

struct TunnelCapSettings
{
    float extraCaps = 8.0f;   // how far the stencil band reaches past the ground crossing
    float portalDist = 20.0f; // distance of the portal planes outside the mouth
    float expand = -0.8f;     // the mouth meshes' points move this far outward from the path
};

class TunnelMesh
{
public:
    static constexpr int kMaxProfilePoints = 64;
    static constexpr int kMaxSections = 512;

    // Replaces the profile: each corner, the inner arc points of rounded sides, then the closing point.
    void BuildProfile(const TunnelProfileSettings& settings);
    // Appends a point while there is room; false when it was dropped.
    bool AddProfilePoint(const TunnelProfilePoint& point);
    void ClearProfile() { m_profile.clear(); }

    // Sweeps the profile along the spline; false when nothing was built.
    bool Sweep(float segLen, const NCSpline3& spline, int32_t tiling, bool mirror);

    // The texture v of each ring: a triangle wave 0..1..0 over 2 × tiling rings with mirror, else a ramp.
    static float RingV(int ring, int32_t tiling, bool mirror);
    static TunnelFrame FrameAt(const NCSpline3& spline, float distance);

    int GetProfileCount() const { return static_cast<int>(m_profile.size()); }
    const TunnelProfilePoint& GetProfilePoint(int i) const { return m_profile[static_cast<size_t>(i)]; }
    int GetSectionCount() const { return m_sectionCount; }
    int GetRingCount() const { return m_sectionCount > 0 ? m_sectionCount + 1 : 0; }
    int GetVertexCount() const { return m_vertexCount; }
    const TunnelVertex* GetVertices() const { return m_vertices.data(); }
    int GetStripIndexCount() const { return m_stripCount; }
    const uint16_t* GetStripIndices() const { return m_strip.data(); }
    int GetCollisionIndexCount() const { return m_collisionCount; }
    const uint16_t* GetCollisionIndices() const { return m_collision.data(); }
    int GetCollisionTrianglesPerSection() const { return m_collisionTrianglesPerSection; }
    // Collision triangles per section × sections (the editor's "Poly count").
    int GetPolyCount() const { return m_collisionTrianglesPerSection * m_sectionCount; }

    // Appends the meshes of one mouth at distance d along the spline (dir +1 into the ground, -1 out of it);
    // groundAt gives the terrain height under (x, z). Nothing without a profile, or when a mesh would pass
    // the reach of 16-bit indices.
    void AddCap(TunnelCapMeshes& caps, const NCSpline3& spline, float d, int dir, const TunnelCapSettings& settings,
                const std::function<float(float, float)>& groundAt) const;

private:
    void Reset();

    std::vector<TunnelProfilePoint> m_profile;
    std::vector<TunnelVertex> m_vertices;
    std::vector<uint16_t> m_strip;
    std::vector<uint16_t> m_collision;
    int m_sectionCount = 0;
    int m_vertexCount = 0;
    int m_stripCount = 0;
    int m_collisionCount = 0;
    int m_collisionTrianglesPerSection = 0;
};

struct TunnelMouth
{
    float distance = 0.0f;
    int direction = 0; // +1 the path goes into the ground, -1 it comes out
};

// Walks a path of the given length in unit steps from 1 and reports each change between above and below the
// ground. pointAt gives the path point at a distance, groundAt the terrain height under (x, z).
std::vector<TunnelMouth> FindTunnelMouths(float length, const std::function<Vector3(float)>& pointAt,
                                          const std::function<float(float, float)>& groundAt);
