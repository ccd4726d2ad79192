// Tunnels: the wall texture "models/tunnels/tunnel_wall.png" (bricks), the modelled tunnel piece
// "models/tunnels/tunnel_piece.POD" and, on the sample match, a generated tunnel under a hill and the piece
// standing on the plateau.
//
// tunnel_piece.POD, 40 units along Z (mouths at z = -20 and +20), inside 10 wide and 8 high from y = 0:
// "render" the inside (floor, walls, roof facing in, textured), "colision" the same faces, "stencil" the two
// mouth rectangles facing out, "col_start" quads across the way 10 units outside each mouth, "col_end" quads
// 4 units outside, and "nav1"/"nav2" closed boxes round each mouth wound inward (the shots' entrance volumes).
#include "Datagen.h"
#include "SampleMatchLayout.h"
#include "ShapeSceneGen.h"

#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/TunnelDef.h"
#include "SDK/GameMap/Script/defs/TunnelStaticDef.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Texture/Texture2D.h"

#include "stb_image_write.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tunnel_gen
{
constexpr float kHalfWidth = 5.0f;   // the piece's inside, world units
constexpr float kHeight = 8.0f;      // world units
constexpr float kHalfLength = 20.0f; // world units

bool WriteWallTexture(const DatagenContext& ctx)
{
    constexpr int w = 64, h = 64;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Bricks 16 x 8 with every other row shifted by half a brick; mortar lines between.
            const int row = y / 8;
            const int bx = (x + (row % 2) * 8) % 16;
            const bool mortar = (y % 8) == 0 || bx == 0;
            const uint8_t noise = uint8_t((x * 53 + y * 29) % 13);
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = mortar ? 150 : uint8_t(130 + noise);
            p[1] = mortar ? 145 : uint8_t(70 + noise);
            p[2] = mortar ? 135 : uint8_t(50 + noise);
            p[3] = 255;
        }
    std::filesystem::create_directories(ctx.dataDir + "models/tunnels");
    const std::string path = ctx.dataDir + "models/tunnels/tunnel_wall.png";
    return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

// A quad from four corners (in order round it) facing along its winding's normal.
void AddQuad(ShapeMesh& s, const Vector3 (&c)[4], const Vector3& normal)
{
    const uint16_t base = uint16_t(s.VertexCount());
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        s.AddVertex(c[i].x, c[i].y, c[i].z, normal.x, normal.y, normal.z, uv[i][0], uv[i][1]);
    for (uint16_t i : {0, 1, 2, 0, 2, 3})
        s.indices.push_back(uint16_t(base + i));
}

// Floor, walls and roof of the inside, each wound to face the way in.
ShapeMesh Inside(const char* name)
{
    ShapeMesh s;
    s.name = name;
    s.texture = "tunnel_wall.png";
    const float w = kHalfWidth, h = kHeight, l = kHalfLength;
    AddQuad(s, {Vector3(-w, 0, l), Vector3(w, 0, l), Vector3(w, 0, -l), Vector3(-w, 0, -l)}, Vector3(0, 1, 0));
    AddQuad(s, {Vector3(-w, h, -l), Vector3(w, h, -l), Vector3(w, h, l), Vector3(-w, h, l)}, Vector3(0, -1, 0));
    AddQuad(s, {Vector3(-w, 0, -l), Vector3(-w, h, -l), Vector3(-w, h, l), Vector3(-w, 0, l)}, Vector3(1, 0, 0));
    AddQuad(s, {Vector3(w, 0, l), Vector3(w, h, l), Vector3(w, h, -l), Vector3(w, 0, -l)}, Vector3(-1, 0, 0));
    return s;
}

// Rectangles across the way at z = +at and -at, facing out of the piece.
ShapeMesh Across(const char* name, float at, float grow)
{
    ShapeMesh s;
    s.name = name;
    const float w = kHalfWidth + grow, lo = -grow, hi = kHeight + grow;
    AddQuad(s, {Vector3(-w, lo, at), Vector3(w, lo, at), Vector3(w, hi, at), Vector3(-w, hi, at)}, Vector3(0, 0, 1));
    AddQuad(s, {Vector3(w, lo, -at), Vector3(-w, lo, -at), Vector3(-w, hi, -at), Vector3(w, hi, -at)}, Vector3(0, 0, -1));
    return s;
}

// A closed box round one mouth, its faces wound inward.
ShapeMesh MouthVolume(const char* name, float z)
{
    // Placed in its vertices: entrance volumes are read without their node's transform.
    ShapeMesh box = MakeBoxShape(name, 2.0f * kHalfWidth + 2.0f, kHeight + 2.0f, 8.0f);
    for (size_t v = 0; v + 7 < box.vertices.size(); v += 8)
    {
        box.vertices[v + 1] += kHeight * 0.5f;
        box.vertices[v + 2] += z;
    }
    for (size_t i = 0; i + 2 < box.indices.size(); i += 3)
        std::swap(box.indices[i + 1], box.indices[i + 2]);
    return box;
}

bool GenerateTunnels(const DatagenContext& ctx)
{
    if (!WriteWallTexture(ctx))
        return false;
    const std::vector<ShapeMesh> piece = {Inside("colision"),
                                          Inside("render"),
                                          Across("stencil", kHalfLength, 0.5f),
                                          Across("col_start", kHalfLength + 10.0f, 1.0f),
                                          Across("col_end", kHalfLength + 4.0f, 1.0f),
                                          MouthVolume("nav1", kHalfLength),
                                          MouthVolume("nav2", -kHalfLength)};
    return DatagenSavePod(ctx, "models/tunnels/tunnel_piece.POD", DatagenShapeScene(piece, {}));
}

// A texture record that carries only the file name the map text stores.
Texture2D* NamedTexture(const char* name)
{
    Texture2D* texture = new Texture2D();
    texture->fileName = strdup(name);
    return texture;
}
} // namespace tunnel_gen

DATAGEN_STEP(tunnels, 44, tunnel_gen::GenerateTunnels);

void AddSampleTunnels(MapEditor& registry)
{
    using namespace tunnel_gen;
    std::unique_ptr<GeoTerrain> terrain(LoadSampleMatchTerrain());
    auto ground = [&](float x, float z) {
        const float h = terrain ? terrain->GetHeight(x, z) : 0.0f;
        return h > 0.0f ? h : 0.0f;
    };

    // A straight line 560 units long south-east of the plateau: its outer 80 units at each end are the
    // approaches (E their highest ground), and the hill rises highest over E within 60 units of its middle.
    constexpr float kHalf = 280.0f;    // world units
    constexpr float kApproach = 80.0f; // world units
    // The highest ground of both approaches, across the tunnel's width as well as along it.
    auto highest = [&](float cx, float cz, float dx, float dz, float from, float to) {
        float h = -1e9f;
        for (float s = from; s <= to + 0.01f; s += 5.0f)
            for (float side = -10.0f; side <= 10.01f; side += 5.0f)
                for (float sign : {-1.0f, 1.0f})
                    h = std::max(h, ground(cx + sign * dx * s - dz * side, cz + sign * dz * s + dx * side));
        return h;
    };
    float best = -1e9f, bestX = 340.0f, bestZ = -220.0f, bestA = 2.0f, bestE = 0.0f;
    for (float cx = 260.0f; cx <= 420.0f; cx += 20.0f)
        for (float cz = -300.0f; cz <= -140.0f; cz += 20.0f)
            for (int step = 0; step < 12; ++step)
            {
                const float a = float(step) * 3.14159265f / 12.0f;
                const float dx = std::cos(a), dz = std::sin(a);
                // Both ends clear of the rail's loop round (180, 0) and of the plateau's middle.
                bool clear = true;
                for (float end : {-kHalf, kHalf})
                {
                    const float ex = cx + dx * end, ez = cz + dz * end;
                    clear = clear && std::hypot(ex - 180.0f, ez) > 130.0f && std::hypot(ex, ez) > 150.0f;
                }
                if (!clear)
                    continue;
                const float approach = highest(cx, cz, dx, dz, kHalf - kApproach, kHalf);
                float middle = 1e9f;
                for (float s = -60.0f; s <= 60.01f; s += 10.0f)
                    middle = std::min(middle, ground(cx + dx * s, cz + dz * s));
                if (middle - approach > best)
                {
                    best = middle - approach;
                    bestX = cx;
                    bestZ = cz;
                    bestA = a;
                    bestE = approach;
                }
            }
    const float dx = std::cos(bestA), dz = std::sin(bestA);

    TunnelDef* tunnel = new TunnelDef();
    tunnel->SetName("tunnel_001");
    tunnel->width = 14.0f;
    tunnel->height = 10.0f;
    tunnel->segLen = 10.0f;
    tunnel->sides[2].shape = TUNNEL_SIDE_STRAIGHT; // a flat floor to drive on
    tunnel->texture = NamedTexture("data/models/tunnels/tunnel_wall.png");
    // The centre line runs 6 units over the approaches (the floor 1 unit above them) and dips 8 under that in
    // the middle, so the roof stays below the hill there; the mouths and their portals fall on the approaches'
    // side of the hill.
    const float along[] = {-kHalf, -kHalf + kApproach, -60.0f, 60.0f, kHalf - kApproach, kHalf};
    const float heights[] = {bestE + 6.0f, bestE + 6.0f, bestE - 2.0f, bestE - 2.0f, bestE + 6.0f, bestE + 6.0f};
    for (int i = 0; i < 6; ++i)
    {
        MapPointDef* point = new MapPointDef();
        char name[32];
        std::snprintf(name, sizeof(name), "tunnel_point_%03d", i + 1);
        point->SetName(name);
        point->floating = true;
        point->SetPosition(Vector3(bestX + dx * along[i], heights[i], bestZ + dz * along[i]));
        registry.AddDef(point);
        tunnel->AddPoint(point);
    }
    registry.AddDef(tunnel);

    // The piece stands on the plateau north-west of the start, clear of the boxes and the rail.
    TunnelStaticDef* piece = new TunnelStaticDef();
    piece->SetName("tunnel_piece_001");
    piece->SetModel(LoadModel("data/models/tunnels/tunnel_piece.POD"));
    piece->SetPosition(Vector3(-150.0f, ground(-150.0f, -150.0f), -150.0f));
    registry.AddDef(piece);
}
