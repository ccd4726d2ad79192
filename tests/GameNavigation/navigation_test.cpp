#include "NavTestMesh.h"

#include "SDK/GameNavigation/NavPath.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// The first tile of a navigation file as its bytes lie: where its polygons and vertices are.
struct FirstTile
{
    explicit FirstTile(const Array<uint8_t>& f) : file(f), at(84 + 8 * FileInt(f, 12) * FileInt(f, 16))
    {
        std::memcpy(&header, &f[at], sizeof(header));
    }
    int VertAt(int v) const { return at + ((sizeof(dtMeshHeader) + 3) & ~3) + 12 * v; }
    int PolyAt(int i) const { return VertAt(header.vertCount) + int(sizeof(dtPoly)) * i; }
    dtPoly Poly(int i) const
    {
        dtPoly poly;
        std::memcpy(&poly, &file[PolyAt(i)], sizeof(poly));
        return poly;
    }
    const Array<uint8_t>& file;
    int at;
    dtMeshHeader header;
};

float Horizontal(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

bool InsideBox(const Vector3& p, float x0, float z0, float x1, float z1)
{
    return p.x > x0 && p.x < x1 && p.z > z0 && p.z < z1;
}

uint16_t PolyFlags(GameNavigation& nav, const Vector3& at)
{
    const float pos[3] = {at.x, at.y, at.z}, ext[3] = {1, 2, 1};
    dtQueryFilter all;
    all.setIncludeFlags(0xFFFF);
    all.setExcludeFlags(0);
    dtPolyRef ref = 0;
    nav.GetQuery()->findNearestPoly(pos, ext, &all, &ref, nullptr);
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (!ref || dtStatusFailed(nav.GetMesh()->getTileAndPolyByRef(ref, &tile, &poly)))
        return 0xFFFF;
    return poly->flags;
}
} // namespace

TEST(GameNavigation, BuiltFileLoadsAndSnapsPoints)
{
    Array<uint8_t> file = BuildGroundWithBox();
    GameNavigation nav;
    ASSERT_TRUE(nav.Load(file.Length(), &file[0]));
    EXPECT_GT(nav.GetGroundPolygonCount(), 0);
    Vector3 out;
    dtPolyRef poly = 0;
    ASSERT_TRUE(nav.FindNearestPoint(Vector3(10, 3, 10), &out, &poly, 8));
    EXPECT_NE(poly, 0u);
    EXPECT_NEAR(out.x, 10, 0.01f);
    EXPECT_NEAR(out.y, 0, 0.5f);
    // One chunk per tile: 3 x 2 tiles of 32 m.
    EXPECT_EQ(nav.GetHPFData()->chunkNumber, 6);
    EXPECT_EQ(nav.GetPolygonChunk(poly), 0);
}

// Every damaged file stays unloaded and answers nothing.
TEST(GameNavigation, DamagedFilesStayUnloaded)
{
    const Array<uint8_t> good = BuildGroundWithBox();
    const int mesh = FileInt(good, 20);
    const int n = FileInt(good, mesh + 12);
    struct Case
    {
        const char* what;
        void (*damage)(Array<uint8_t>&, int mesh, int n);
    } cases[] = {
        {"version 2", [](Array<uint8_t>& f, int, int) { SetFileInt(f, 4, 2); }},
        {"wrong magic", [](Array<uint8_t>& f, int, int) { SetFileInt(f, 0, 0x12345678); }},
        {"cut short", [](Array<uint8_t>& f, int, int) { f.SetSize(f.Length() - 4); }},
        {"cut in the mesh", [](Array<uint8_t>& f, int mesh, int) { f.SetSize(mesh - 100); }},
        {"mesh section past the end", [](Array<uint8_t>& f, int, int) { SetFileInt(f, 20, f.Length() + 8); }},
        {"tile table past the section", [](Array<uint8_t>& f, int, int) { SetFileInt(f, 12, 1 << 20); }},
        {"tile size past the section", [](Array<uint8_t>& f, int mesh, int) { SetFileInt(f, 84, mesh); }},
        {"tile size odd", [](Array<uint8_t>& f, int, int) { SetFileInt(f, 84, FileInt(f, 84) - 1); }},
        {"trailing bytes", [](Array<uint8_t>& f, int, int) {
             f.Add(0);
             f.Add(0);
             f.Add(0);
             f.Add(0);
             SetFileInt(f, 24, FileInt(f, 24) + 4);
         }},
        {"chunk count whose square wraps", [](Array<uint8_t>& f, int mesh, int) { SetFileInt(f, mesh + 12, 65536); }},
        {"next hop out of range", [](Array<uint8_t>& f, int mesh, int n) { SetFileInt(f, mesh + 20 + 12 * n, n); }},
        {"chunk id out of range",
         [](Array<uint8_t>& f, int mesh, int n) { SetFileInt(f, mesh + 20 + 12 * n + 4 * n * n + 8, n + 3); }},
        {"tile index out of range",
         [](Array<uint8_t>& f, int mesh, int n) { SetFileInt(f, mesh + 20 + 12 * n + 4 * n * n, 99999); }},
        {"neighbour out of range", [](Array<uint8_t>& f, int, int n) { SetFileInt(f, f.Length() - 8 * n - 4, -1); }},
        {"neighbour list past its end", [](Array<uint8_t>& f, int, int) { SetFileInt(f, f.Length() - 4, 1000); }},
        {"polygon vertex out of range", [](Array<uint8_t>& f, int, int) {
             // First polygon of the first tile: after the tile header and its vertices.
             const int tile = 84 + 8 * FileInt(f, 12) * FileInt(f, 16);
             dtMeshHeader header;
             std::memcpy(&header, &f[tile], sizeof(header));
             const int poly = tile + ((sizeof(dtMeshHeader) + 3) & ~3) + 12 * header.vertCount;
             uint16_t bad = 60000;
             std::memcpy(&f[poly + 4], &bad, 2);
         }},
        // The links and shapes Detour's ray walk relies on to get anywhere (found by fuzz_navigation_file: two
        // polygons naming each other over edges they do not share sent the ray between them for ever).
        {"an edge naming a polygon that does not share it", [](Array<uint8_t>& f, int, int) {
             const FirstTile t(f);
             for (int i = 0; i < t.header.polyCount; ++i)
                 for (int j = 0; j < t.Poly(i).vertCount; ++j)
                     if (t.Poly(i).neis[j] && !(t.Poly(i).neis[j] & DT_EXT_LINK))
                     {
                         // Another polygon of the tile than the one across the edge.
                         const uint16_t other = uint16_t((t.Poly(i).neis[j] % t.header.polyCount) + 1);
                         std::memcpy(&f[t.PolyAt(i) + offsetof(dtPoly, neis) + 2 * j], &other, 2);
                         return;
                     }
         }},
        {"a polygon folded flat", [](Array<uint8_t>& f, int, int) {
             // Its first corner moved to the middle of the edge across from it (a triangle's) or of its
             // neighbours (a larger polygon's): that corner turns by nothing.
             const FirstTile t(f);
             const dtPoly& poly = t.Poly(0);
             float a[3], b[3];
             std::memcpy(a, &f[t.VertAt(poly.verts[1])], 12);
             std::memcpy(b, &f[t.VertAt(poly.verts[poly.vertCount - 1])], 12);
             const float mid[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
             std::memcpy(&f[t.VertAt(poly.verts[0])], mid, 12);
         }},
        {"a border edge facing a corner of the tile", [](Array<uint8_t>& f, int, int) {
             const FirstTile t(f);
             for (int i = 0; i < t.header.polyCount; ++i)
                 for (int j = 0; j < t.Poly(i).vertCount; ++j)
                     if (t.Poly(i).neis[j] & DT_EXT_LINK)
                     {
                         const uint16_t corner = DT_EXT_LINK | 1;
                         std::memcpy(&f[t.PolyAt(i) + offsetof(dtPoly, neis) + 2 * j], &corner, 2);
                         return;
                     }
         }},
    };
    for (const Case& c : cases)
    {
        Array<uint8_t> file = good;
        c.damage(file, mesh, n);
        GameNavigation nav;
        EXPECT_FALSE(nav.Load(file.Length(), &file[0])) << c.what;
        EXPECT_FALSE(nav.IsLoaded()) << c.what;
        Vector3 out(1, 1, 1);
        dtPolyRef poly = 7;
        EXPECT_FALSE(nav.FindNearestPoint(Vector3(10, 0, 10), &out, &poly, 100)) << c.what;
        EXPECT_EQ(poly, 0u) << c.what;
        NavPath* path = nav.CreatePath(Vector3(10, 0, 10), Vector3(80, 0, 50));
        EXPECT_EQ(path->GetCount(), 2) << c.what;
        EXPECT_EQ(path->length, 0.0f) << c.what;
        delete path;
    }
}

// Only the largest connected region stays open; of two equal ones the earlier (tile order) does.
TEST(GameNavigation, MainRegionMarksSmallerIslands)
{
    struct Case
    {
        const char* what;
        NavSlab a, b;
        Vector3 mainPoint, outsidePoint;
    } cases[] = {
        {"larger wins", {{0, -1, 0}, {40, 0, 30}}, {{50, -1, 5}, {62, 0, 17}}, {20, 0, 15}, {56, 0, 11}},
        {"larger wins in a later tile", {{0, -1, 0}, {12, 0, 12}}, {{34, -1, 2}, {70, 0, 30}}, {50, 0, 15}, {6, 0, 6}},
        {"equal: earlier wins", {{2, -1, 2}, {22, 0, 22}}, {{38, -1, 2}, {58, 0, 22}}, {12, 0, 12}, {48, 0, 12}},
    };
    for (const Case& c : cases)
    {
        Array<uint8_t> file = BuildNavFile({c.a, c.b});
        GameNavigation nav;
        ASSERT_TRUE(nav.Load(file.Length(), &file[0])) << c.what;
        EXPECT_EQ(PolyFlags(nav, c.mainPoint) & NAV_FLAG_OUTSIDE, 0) << c.what;
        EXPECT_NE(PolyFlags(nav, c.outsidePoint) & NAV_FLAG_OUTSIDE, 0) << c.what;
        // The default filter never answers with the smaller island.
        Vector3 out;
        ASSERT_TRUE(nav.FindNearestPoint(c.outsidePoint, &out, nullptr, 1000)) << c.what;
        EXPECT_GT(Horizontal(out, c.outsidePoint), 2.0f) << c.what;
        // Caller flags exclude only 0x0100 as well.
        ASSERT_TRUE(nav.FindNearestPointWithFlags(c.outsidePoint, &out, nullptr, 0x01, 1000)) << c.what;
        EXPECT_GT(Horizontal(out, c.outsidePoint), 2.0f) << c.what;
    }
}

// The search box doubles from 1 up to the largest extent and no further.
TEST(GameNavigation, NearestPointExtentsDouble)
{
    Array<uint8_t> file = BuildNavFile({{{0, -1, 0}, {30, 0, 30}}});
    GameNavigation nav;
    ASSERT_TRUE(nav.Load(file.Length(), &file[0]));
    // The mesh edge lies about 1 m in from the slab's edge at x = 30.
    struct Case
    {
        float x, maxExtent;
        bool found;
    } cases[] = {
        {30.0f, 0.5f, false}, {30.0f, 1.0f, true},  {32.5f, 2.0f, false}, {32.5f, 4.0f, true},
        {35.5f, 7.9f, false}, {35.5f, 8.0f, true}, {44.0f, 8.0f, false}, {44.0f, 16.0f, true},
    };
    for (const Case& c : cases)
    {
        Vector3 out;
        EXPECT_EQ(nav.FindNearestPoint(Vector3(c.x, 0, 15), &out, nullptr, c.maxExtent, true, 5), c.found)
            << c.x << " " << c.maxExtent;
    }
}

// A point snapped in place (the answer written over the point asked about) is snapped where it was, with or
// without the flag filter: it used to be cleared first, and every point snapped to the mesh's nearest to the
// origin.
TEST(GameNavigation, APointSnapsInPlace)
{
    Array<uint8_t> file = BuildNavFile({{{0, -1, 0}, {60, 0, 30}}});
    GameNavigation nav;
    ASSERT_TRUE(nav.Load(file.Length(), &file[0]));
    for (const bool withFlags : {false, true})
        for (const float x : {10.0f, 30.0f, 50.0f})
        {
            Vector3 at(x, 3.0f, 20.0f);
            const bool found = withFlags ? nav.FindNearestPointWithFlags(at, &at, nullptr, 0x01, 100000.0f)
                                         : nav.FindNearestPoint(at, &at, nullptr, 100000.0f);
            ASSERT_TRUE(found) << x;
            EXPECT_NEAR(at.x, x, 0.01f) << x << (withFlags ? " with flags" : "");
            EXPECT_NEAR(at.z, 20.0f, 0.01f) << x << (withFlags ? " with flags" : "");
            EXPECT_NEAR(at.y, 0.0f, 0.5f) << x << (withFlags ? " with flags" : "");
        }
}

TEST(GameNavigation, PathOnOnePolygonIsTwoPoints)
{
    Array<uint8_t> file = BuildNavFile({{{0, -1, 0}, {10, 0, 10}}});
    GameNavigation nav;
    ASSERT_TRUE(nav.Load(file.Length(), &file[0]));
    NavPath* path = nav.CreatePath(Vector3(4, 0, 4), Vector3(6, 0, 5));
    ASSERT_EQ(path->GetCount(), 2);
    EXPECT_EQ(nav.GetLastPolygonCount(), 1);
    EXPECT_NEAR(path->first->x, 4, 1e-3f);
    EXPECT_NEAR(path->last->z, 5, 1e-3f);
    EXPECT_NEAR(path->length, path->ComputeLength(), 1e-5f);
    delete path;
}

// A path across the box goes around it, every point on the mesh.
TEST(GameNavigation, PathGoesAroundTheBox)
{
    Array<uint8_t> file = BuildGroundWithBox();
    GameNavigation nav;
    ASSERT_TRUE(nav.Load(file.Length(), &file[0]));
    NavPath* path = nav.CreatePath(Vector3(30, 0, 32), Vector3(66, 0, 32));
    ASSERT_GE(path->GetCount(), 3);
    EXPECT_NEAR(path->last->x, 66, 0.1f);
    for (Vector3* p = path->first; p <= path->last; ++p)
    {
        Vector3 snapped;
        ASSERT_TRUE(nav.FindNearestPoint(*p, &snapped, nullptr, 1));
        EXPECT_LT(Horizontal(snapped, *p), 0.5f);
        if (p < path->last)
            for (int k = 0; k <= 20; ++k)
            {
                const Vector3 q = *p + (p[1] - *p) * (k / 20.0f);
                EXPECT_FALSE(InsideBox(q, 43, 27, 53, 37)) << q.x << " " << q.z;
            }
    }
    EXPECT_GT(path->length, 36.0f);
    delete path;

    Array<Vector3> straight;
    nav.FindStraightPath(Vector3(30, 0, 32), Vector3(66, 0, 32), straight);
    EXPECT_GE(straight.Length(), 3);
}

// Corners move away from the inside of the turn by ((pi - angle) / pi * A + B) / 2 where nothing stops them.
TEST(GameNavigation, CornersArePushedByTheirAngle)
{
    Array<uint8_t> file = BuildGroundWithBox();
    GameNavigation nav;
    ASSERT_TRUE(nav.Load(file.Length(), &file[0]));
    Vector3 s, e;
    dtPolyRef sp, ep;
    ASSERT_TRUE(nav.FindNearestPoint(Vector3(40, 0, 24), &s, &sp, 4));
    ASSERT_TRUE(nav.FindNearestPoint(Vector3(56, 0, 40), &e, &ep, 4));
    int plainCount = 0, pushedCount = 0;
    Vector3 *plain = nullptr, *pushed = nullptr;
    nav.SetPushDistances(0, 0);
    nav.ComputePath(sp, s, ep, e, &plainCount, &plain);
    ASSERT_EQ(plainCount, 3); // around one corner of the box
    nav.SetPushDistances(4, 2);
    nav.ComputePath(sp, s, ep, e, &pushedCount, &pushed);
    ASSERT_GE(pushedCount, 3);
    const Vector3 q = plain[0], p = plain[1], r = plain[2];
    Vector3 u(q.x - p.x, 0, q.z - p.z), v(r.x - p.x, 0, r.z - p.z);
    u = u * (1.0f / std::hypot(u.x, u.z));
    v = v * (1.0f / std::hypot(v.x, v.z));
    const float angle = std::acos(u.x * v.x + u.z * v.z);
    const float expected = ((3.14159265f - angle) / 3.14159265f * 4 + 2) / 2;
    EXPECT_NEAR(Horizontal(pushed[1], p), expected, 0.05f);
    // Away from the box's centre.
    EXPECT_GT(Horizontal(pushed[1], Vector3(48, 0, 32)), Horizontal(p, Vector3(48, 0, 32)));
    delete[] plain;
    delete[] pushed;
}

TEST(GameNavigation, ChunkMarksWalkTheCorridorAndWrap)
{
    Array<uint8_t> file = BuildGroundWithBox();
    GameNavigation nav;
    ASSERT_TRUE(nav.Load(file.Length(), &file[0]));
    HPFData* hpf = nav.GetHPFData();
    nav.MarkChunkCorridor(0, 2);
    EXPECT_EQ(hpf->stamp, 1u);
    for (int c = 0; c < 6; ++c)
        EXPECT_TRUE(nav.IsChunkMarked(c)) << c; // every chunk neighbours the row walked
    // The stamp wraps: all marks cleared before the next marking.
    hpf->stamp = 999999999u - 1;
    nav.MarkChunkCorridor(0, 0);
    EXPECT_EQ(hpf->stamp, 999999999u);
    for (int c = 0; c < 6; ++c)
        hpf->marks[c] = 5;
    nav.MarkChunkCorridor(2, 2);
    EXPECT_EQ(hpf->stamp, 1u);
    EXPECT_EQ(hpf->marks[0], 0u); // not a neighbour of chunk 2
    EXPECT_EQ(hpf->marks[2], 1u);
    // A next-hop table that loops never reaches its target: the walk stops after N hops.
    hpf->nextHop[0 * 6 + 5] = 3;
    hpf->nextHop[3 * 6 + 5] = 0;
    nav.MarkChunkCorridor(0, 5);
    EXPECT_TRUE(nav.IsChunkMarked(0));
    EXPECT_TRUE(nav.IsChunkMarked(3));
}

namespace
{
std::vector<std::pair<int, int>> g_attempts;
}

// Repairs that cascade on every attempt walk the push distances down to (0, 0), whose path is the plain
// string-pulled one.
TEST(GameNavigation, CascadingRepairsRetryWithSmallerPushesDownToThePlainPath)
{
    // A slalom: six walls from alternate sides, so the path bends at every one and has many segments.
    Array<uint8_t> file = BuildNavFile({{{0, -1, 0}, {160, 0, 64}},
                                        {{20, 0, 0}, {26, 4, 40}},
                                        {{40, 0, 24}, {46, 4, 64}},
                                        {{60, 0, 0}, {66, 4, 40}},
                                        {{80, 0, 24}, {86, 4, 64}},
                                        {{100, 0, 0}, {106, 4, 40}},
                                        {{120, 0, 24}, {126, 4, 64}}});
    GameNavigation nav;
    ASSERT_TRUE(nav.Load(file.Length(), &file[0]));
    nav.retryProbe.forceBlocked = true;
    nav.retryProbe.onAttempt = [](int a, int b) { g_attempts.emplace_back(a, b); };
    g_attempts.clear();
    const Vector3 from(5, 0, 5), to(150, 0, 59);
    NavPath* path = nav.CreatePath(from, to);
    const std::vector<std::pair<int, int>> expected = {{5, 3}, {4, 2}, {3, 1}, {2, 0}, {1, 0}, {0, 0}};
    EXPECT_EQ(g_attempts, expected);
    EXPECT_EQ(nav.GetPushA(), 0);
    EXPECT_EQ(nav.GetPushB(), 0);
    // The last attempt is the plain path: the corridor pulled straight, nothing pushed or inserted.
    Vector3 s, e;
    dtPolyRef sp = 0, ep = 0;
    ASSERT_TRUE(nav.FindNearestPoint(from, &s, &sp, 100000.0f));
    ASSERT_TRUE(nav.FindNearestPoint(to, &e, &ep, 100000.0f));
    nav.retryProbe.forceBlocked = false;
    nav.SetPushDistances(0, 0);
    int plainCount = 0;
    Vector3* plain = nullptr;
    nav.ComputePath(sp, s, ep, e, &plainCount, &plain);
    ASSERT_GE(plainCount, 7) << "a bend at every wall";
    ASSERT_EQ(path->GetCount(), plainCount);
    for (int i = 0; i < plainCount; ++i)
        EXPECT_LT(Horizontal(path->first[i], plain[i]), 1e-4f) << i;
    delete[] plain;
    delete path;
}
