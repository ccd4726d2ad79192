// OBJ export of environment sub-meshes: groups share one file with running 1-based numbers, normals are
// unpacked and normalised, an offset and the object's placement move the positions, and the faces carry
// two or three numbers a corner.
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects/EnvModelPart.h"
#include "SDK/utils/ObjExport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Gives a sub-mesh one triangle with a shared packed normal. The x of each corner is its index and
// u is a quarter of it, so a written line tells which corner it came from: corner 1 is (1, 2, -1)
// with texture coordinates (0.25, 0.5).
void FillTriangle(EnvPackedSubMesh& sub, int8_t nx, int8_t ny, int8_t nz)
{
    auto* v = new VertexPosNormalTexPacked[3];
    for (int i = 0; i < 3; ++i)
    {
        v[i].x = float(i);
        v[i].y = 2.0f;
        v[i].z = -1.0f;
        v[i].nx = nx;
        v[i].ny = ny;
        v[i].nz = nz;
        v[i].u = 0.25f * float(i);
        v[i].v = 0.5f;
    }
    // The vertices come from new[] and the indices from malloc, the same pairing BoxModel uses.
    // Neither is freed here once Adopt has them.
    auto* idx = static_cast<uint16_t*>(malloc(6));
    const uint16_t tri[3] = {0, 1, 2};
    memcpy(idx, tri, 6);
    sub.Adopt(v, 3, idx, 3);
}

// Returns whole lines in file order. Searching backwards from position 0 can only match at the
// start of a line. The space in a prefix matters: "v " leaves out "vn " and "vt ". A file that
// does not open gives an empty list.
std::vector<std::string> Lines(const std::string& path, const char* prefix)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}
} // namespace

TEST(EnvObjExport, GroupsShareOneFileWithRunningNumbers)
{
    TempDir dir;
    const std::string path = dir.Folder() + "env.obj";
    Texture2D texture;
    texture.SetFileName("props/house_d");
    EnvModelPart part;
    part.textureA = &texture;
    FillTriangle(part.subMeshes.packed[0], 127, 0, -128);
    ObjExport exporter;
    ASSERT_TRUE(exporter.Open(path.c_str(), true));
    // The same sub-mesh is written twice through one open exporter, so only the numbering may
    // differ between the groups: the first uses 1 to 3, the second carries on at 4. With no object
    // and no offset the positions stay as stored.
    ObjExport::WriteEnvSubMesh(nullptr, part, part.subMeshes.packed[0], nullptr, exporter, "house", true, true);
    ObjExport::WriteEnvSubMesh(nullptr, part, part.subMeshes.packed[0], nullptr, exporter, "house", true, true);
    // Close comes before the first read, so that the text is in the file when Lines opens it.
    exporter.Close();

    EXPECT_EQ(Lines(path, "v "), (std::vector<std::string>{"v 0.0000 2.0000 -1.0000", "v 1.0000 2.0000 -1.0000",
                                                           "v 2.0000 2.0000 -1.0000", "v 0.0000 2.0000 -1.0000",
                                                           "v 1.0000 2.0000 -1.0000", "v 2.0000 2.0000 -1.0000"}));
    EXPECT_EQ(Lines(path, "f "), (std::vector<std::string>{"f 1/1/1 2/2/2 3/3/3", "f 4/4/4 5/5/5 6/6/6"}));
    EXPECT_EQ(Lines(path, "g "), (std::vector<std::string>{"g house_mtl_000", "g house_mtl_000"}));
    EXPECT_EQ(Lines(path, "usemtl "), (std::vector<std::string>{"usemtl mtl_000", "usemtl mtl_000"}));
    EXPECT_EQ(Lines(path, "# object "), (std::vector<std::string>{"# object house_mtl_000", "# object house_mtl_000"}));
    // (127, 0, -128) unpacks to (1, 1/255, -1), normalised.
    const float inv = 1.0f / std::sqrt(2.0f + 1.0f / (255.0f * 255.0f));
    // The unpacked values fit (2n + 1) / 255: 127 gives 1, 0 gives 1/255 and -128 gives -1. After
    // normalising, the line reads "vn 0.7071 0.0028 -0.7071".
    char expected[64];
    snprintf(expected, sizeof(expected), "vn %.4f %.4f %.4f", inv, inv / 255.0f, -inv);
    const auto normals = Lines(path, "vn ");
    ASSERT_EQ(normals.size(), 6u);
    EXPECT_EQ(normals[0], expected);
    EXPECT_EQ(Lines(path, "vt ")[1], "vt 0.2500 0.5000 0.0000");
    // The face comment counts triangles, not indices: three indices make one face, once for each
    // of the two groups.
    EXPECT_EQ(Lines(path, "# 3 faces").size(), 0u);
    EXPECT_EQ(Lines(path, "# 1 faces").size(), 2u);
}

TEST(EnvObjExport, OffsetPlacementAndNoNormals)
{
    struct Case
    {
        const char* name;
        bool offset;
        bool placed;
        bool normals;
        const char* firstVertex;
        const char* face;
    };
    // The first stored vertex is (0, 2, -1). The offset adds 1 to x, the placement adds 10 to z,
    // and with both the result is (1, 2, 9).
    const Case cases[] = {
        {"offset (1, 0, 0)", true, false, false, "v 1.0000 2.0000 -1.0000", "f 1/1 2/2 3/3"},
        {"placed 10 along z", false, true, true, "v 0.0000 2.0000 9.0000", "f 1/1/1 2/2/2 3/3/3"},
        {"offset and placement", true, true, false, "v 1.0000 2.0000 9.0000", "f 1/1 2/2 3/3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Folder() + "env.obj";
        EnvModelPart part;
        FillTriangle(part.subMeshes.packed[0], 0, 127, 0);
        EnvObject object;
        Matrix placement = Matrix::Identity;
        // Element 14 holds the z translation, which is why z goes from -1 to 9.
        placement.m[14] = 10.0f;
        object.SetPlacement(placement);
        const Vector3 offset(1.0f, 0.0f, 0.0f);
        ObjExport exporter;
        // Open's flag and the one before c.normals are false here and true in the test above. The
        // group is then plain "fence" and no usemtl line appears.
        ASSERT_TRUE(exporter.Open(path.c_str(), false));
        ObjExport::WriteEnvSubMesh(c.placed ? &object : nullptr, part, part.subMeshes.packed[0],
                                   c.offset ? &offset : nullptr, exporter, "fence", false, c.normals);
        exporter.Close();
        // An assert, because the next check indexes element 0.
        ASSERT_FALSE(Lines(path, "v ").empty());
        EXPECT_EQ(Lines(path, "v ")[0], c.firstVertex);
        EXPECT_EQ(Lines(path, "vn ").size(), c.normals ? 3u : 0u);
        EXPECT_EQ(Lines(path, "f "), (std::vector<std::string>{c.face}));
        EXPECT_EQ(Lines(path, "g "), (std::vector<std::string>{"g fence"}));
        EXPECT_TRUE(Lines(path, "usemtl").empty());
        // The last seven characters are the third texture coordinate, which stays zero with or
        // without normals.
        for (const std::string& line : Lines(path, "vt "))
            EXPECT_EQ(line.substr(line.size() - 7), " 0.0000");
    }
}
