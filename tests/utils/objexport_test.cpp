/*
 * Exports two triangles and compares the geometry and material files, character by character, with
 * the expected text; a second test covers failed opens and files without materials. Each object is
 * written in file order, from its vertices through normals and texture coordinates to its faces.
 * Materials are collected along the way and written out on their own after the geometry file is
 * closed.
 */
#include "SDK/utils/ObjExport.h"

#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
// A file that cannot be opened gives an empty string, so a missing export fails the comparison.
std::string ReadObjTestFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Adds three vertices, one normal and two texture coordinates, then one face of each kind. Indices
// start at 0 within the object, so running the same calls twice shows whether the exporter shifts
// them for the second object.
void WriteObjTestTriangle(ObjExport& e, const char* name, float offset, int material)
{
    e.BeginObject(name);
    e.AddVertex(offset, 0, 0);
    e.AddVertex(offset + 1, 0, 0);
    e.AddVertex(offset, 0.5f, -1);
    e.EndVertices();
    e.BeginNormals();
    e.AddNormal(0, 1, 0);
    e.EndNormals();
    e.BeginTexCoords();
    e.AddTexCoord(0, 0, 0);
    e.AddTexCoord(1, 0.25f, 0);
    e.EndTexCoords();
    e.BeginGroup(name);
    e.UseMaterial(material);
    e.AddFace(0, 1, 2);
    e.AddFaceVT(0, 1, 2, 0, 1, 1);
    // Three vertex indices come first, then three for texture coordinates, then three for normals.
    // In the first object this gives "1/1/1 2/2/1 3/1/1", as the file counts from 1.
    e.AddFaceVTN(0, 1, 2, 0, 1, 0, 0, 0, 0);
    e.EndFaces();
}
}

TEST(ObjExport, WritesTheGoldenObjAndMtlFiles)
{
    TempDir dir;
    const std::string objPath = dir.Folder() + "out/scene.obj";
    // Open does not create folders, as the failure test below shows, so this one must exist first.
    std::filesystem::create_directories(dir.Path() / "out");
    ObjExport e;
    ASSERT_TRUE(e.Open(objPath.c_str(), true));
    EXPECT_EQ(e.GetMtlPath(), dir.Folder() + "out/scene.mtl");
    // Materials are numbered from 0 in the order they are first asked for. The number becomes the
    // name, such as mtl_000, and the last part of the path, with either separator, becomes the
    // texture file.
    int rock = e.GetMaterial("textures\\rock");
    int grass = e.GetMaterial("data/textures/grass");
    EXPECT_EQ(e.GetMaterial("textures\\rock"), rock) << "one material per texture path";
    EXPECT_EQ(rock, 0);
    EXPECT_EQ(grass, 1);
    WriteObjTestTriangle(e, "first", 0, rock);
    WriteObjTestTriangle(e, "second", 5, grass);
    // Closes the geometry file before it is read back. The collected materials and the material
    // file's path outlive the close.
    e.Close();
    EXPECT_TRUE(e.WriteMaterialFile());

    // The second object shows the running offsets: its vertex 0 is written as 0 + 3 + 1 = 4, its
    // texture coordinate 0 as 0 + 2 + 1 = 3 and its normal 0 as 0 + 1 + 1 = 2.
    const std::string objGolden = "# File exported from Halvard\n"
                                  "\n"
                                  "mtllib scene.mtl\n"
                                  "#\n"
                                  "# object first\n"
                                  "#\n"
                                  "v 0.0000 0.0000 0.0000\n"
                                  "v 1.0000 0.0000 0.0000\n"
                                  "v 0.0000 0.5000 -1.0000\n"
                                  "# 3 vertices\n"
                                  "\n"
                                  "vn 0.0000 1.0000 0.0000\n"
                                  "# 1 vertex normals\n"
                                  "\n"
                                  "vt 0.0000 0.0000 0.0000\n"
                                  "vt 1.0000 0.2500 0.0000\n"
                                  "# 2 texture coords\n"
                                  "\n"
                                  "g first\n"
                                  "usemtl mtl_000\n"
                                  "f 1 2 3\n"
                                  "f 1/1 2/2 3/2\n"
                                  "f 1/1/1 2/2/1 3/1/1\n"
                                  "# 3 faces\n"
                                  "\n"
                                  "#\n"
                                  "# object second\n"
                                  "#\n"
                                  "v 5.0000 0.0000 0.0000\n"
                                  "v 6.0000 0.0000 0.0000\n"
                                  "v 5.0000 0.5000 -1.0000\n"
                                  "# 3 vertices\n"
                                  "\n"
                                  "vn 0.0000 1.0000 0.0000\n"
                                  "# 1 vertex normals\n"
                                  "\n"
                                  "vt 0.0000 0.0000 0.0000\n"
                                  "vt 1.0000 0.2500 0.0000\n"
                                  "# 2 texture coords\n"
                                  "\n"
                                  "g second\n"
                                  "usemtl mtl_001\n"
                                  "f 4 5 6\n"
                                  "f 4/3 5/4 6/4\n"
                                  "f 4/3/2 5/4/2 6/3/2\n"
                                  "# 3 faces\n";
    EXPECT_EQ(ReadObjTestFile(objPath), objGolden);

    // Shared by both materials, which differ only in their name and texture file.
    const char* block = "\tNs 10.0000\n\tNi 1.5000\n\td 1.0000\n\tTr 0.0000\n\tTf 1.0000 1.0000 1.0000\n\tillum 2\n"
                        "\tKa 0.5882 0.5882 0.5882\n\tKd 0.5882 0.5882 0.5882\n\tKs 0.0000 0.0000 0.0000\n"
                        "\tKe 0.0000 0.0000 0.0000\n";
    const std::string mtlGolden = std::string("# File exported from Halvard\n\n") + "newmtl mtl_000\n" + block +
                                  "\tmap_Ka rock.tga\n\tmap_Kd rock.tga\n\n" + "newmtl mtl_001\n" + block +
                                  "\tmap_Ka grass.tga\n\tmap_Kd grass.tga\n\n";
    EXPECT_EQ(ReadObjTestFile(dir.Folder() + "out/scene.mtl"), mtlGolden);
}

TEST(ObjExport, FailuresAreReported)
{
    TempDir dir;
    ObjExport e;
    EXPECT_FALSE(e.Open((dir.Folder() + "missing/folder/a.obj").c_str(), true));
    EXPECT_FALSE(e.Open(nullptr, false));
    e.AddVertex(1, 2, 3); // no file: nothing happens
    EXPECT_FALSE(e.WriteMaterialFile()) << "no material file was named";

    ASSERT_TRUE(e.Open((dir.Folder() + "plain").c_str(), true));
    EXPECT_EQ(e.GetMtlPath(), dir.Folder() + "plain.mtl") << "no extension: .mtl is appended";
    e.Close();
    e.Reset();
    EXPECT_EQ(e.GetMaterialCount(), 0);
    // Without a material file the mtllib line is left out, and only the heading and an empty line
    // remain.
    ASSERT_TRUE(e.Open((dir.Folder() + "nomtl.obj").c_str(), false));
    e.Close();
    EXPECT_EQ(ReadObjTestFile(dir.Folder() + "nomtl.obj"), "# File exported from Halvard\n\n");
}
