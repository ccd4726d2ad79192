/*
 * Writes meshes as Wavefront OBJ text and their materials as a companion MTL file. OBJ indices
 * start at 1 and run through the whole file, so the counts go on from object to object, and the
 * Begin methods note where the current object starts; the face methods add those bases to the
 * caller's zero-based indices. An object's Begin calls must therefore come before its faces.
 * GetMaterial collects materials in memory until WriteMaterialFile writes them. Open and Close
 * leave counts and materials alone; only Reset clears them.
 */
#include "SDK/utils/ObjExport.h"

#include <cstdarg>
#include <cstring>

namespace
{
const char* kObjExportBanner = "# File exported from Halvard\n\n";

// The part of a path after its last '/', else after its last '\', else the whole path.
std::string ObjExportFileName(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}

ObjExport::ObjExport() { Reset(); }

ObjExport::~ObjExport()
{
    Close();
    m_materials.Free();
}

void ObjExport::Reset()
{
    m_vertexCount = m_normalCount = m_texCoordCount = m_faceCount = 0;
    m_vertexBase = m_normalBase = m_texCoordBase = m_faceBase = 0;
    m_objPath.clear();
    m_mtlPath.clear();
    m_materials.Clear();
}

void ObjExport::Write(const char* format, ...)
{
    // With no file open the text is dropped silently, though the Add methods still count.
    if (!m_file)
        return;
    va_list args;
    va_start(args, format);
    // Callers pass names as %s arguments, not as the format, so a '%' in a name is printed as it
    // is.
    vfprintf(m_file, format, args);
    va_end(args);
}

bool ObjExport::Open(const char* path, bool withMaterials)
{
    // Closes a file left open by an earlier call before m_file is overwritten, or its handle would
    // be lost.
    Close();
    if (!path || !*path)
        return false;
    m_file = fopen(path, "w");
    if (!m_file)
        return false;
    Write("%s", kObjExportBanner);
    m_objPath = path;
    if (withMaterials)
    {
        // Only a '.' within the file name starts an extension.
        size_t dot = m_objPath.rfind('.');
        size_t slash = m_objPath.find_last_of("/\\");
        // "out/mesh.obj" gives "out/mesh.mtl", while in "out.v2/mesh" the dot belongs to the
        // folder and the result is "out.v2/mesh.mtl".
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
            m_mtlPath = m_objPath + ".mtl";
        else
            m_mtlPath = m_objPath.substr(0, dot) + ".mtl";
        // Names the file without its folder, as both files lie side by side. The line has no
        // newline of its own; the one BeginObject writes first ends it.
        Write("mtllib %s", ObjExportFileName(m_mtlPath).c_str());
    }
    return true;
}

void ObjExport::Close()
{
    if (m_file)
        fclose(m_file);
    // Makes a second Close harmless, such as the destructor's after an explicit one.
    m_file = nullptr;
}

void ObjExport::BeginObject(const char* name)
{
    Write("\n");
    Write("#\n");
    Write("# object %s\n", name ? name : "");
    Write("#\n");
    // After 8 vertices of earlier objects the base is 9, so the object's vertex 0 is written as 9.
    m_vertexBase = m_vertexCount + 1;
}

void ObjExport::AddVertex(float x, float y, float z)
{
    Write("v %.4f %.4f %.4f\n", x, y, z);
    ++m_vertexCount;
}

// Counts this object only: with base 9 and 20 vertices in total, 20 - 9 + 1 = 12.
void ObjExport::EndVertices() { Write("# %d vertices\n", m_vertexCount - m_vertexBase + 1); }

void ObjExport::BeginNormals()
{
    Write("\n");
    m_normalBase = m_normalCount + 1;
}

void ObjExport::AddNormal(float x, float y, float z)
{
    Write("vn %.4f %.4f %.4f\n", x, y, z);
    ++m_normalCount;
}

void ObjExport::EndNormals() { Write("# %d vertex normals\n", m_normalCount - m_normalBase + 1); }

void ObjExport::BeginTexCoords()
{
    Write("\n");
    m_texCoordBase = m_texCoordCount + 1;
}

void ObjExport::AddTexCoord(float u, float v, float w)
{
    Write("vt %.4f %.4f %.4f\n", u, v, w);
    ++m_texCoordCount;
}

void ObjExport::EndTexCoords() { Write("# %d texture coords\n", m_texCoordCount - m_texCoordBase + 1); }

void ObjExport::BeginGroup(const char* name)
{
    Write("\n");
    Write("g %s\n", name ? name : "");
    // No + 1 here, unlike the other bases: faces are never referred to by index, so EndFaces needs
    // just the difference.
    m_faceBase = m_faceCount;
}

void ObjExport::UseMaterial(int index)
{
    // An index that GetMaterial did not return writes nothing, and the previous material stays in
    // force.
    if (index < 0 || index >= m_materials.count)
        return;
    Write("usemtl %s\n", m_materials[index].name.c_str());
}

void ObjExport::AddFace(int a, int b, int c)
{
    Write("f %d %d %d\n", a + m_vertexBase, b + m_vertexBase, c + m_vertexBase);
    ++m_faceCount;
}

void ObjExport::AddFaceVT(int a, int b, int c, int ta, int tb, int tc)
{
    // Each corner is position/texture coordinate, and each kind has its own base because their
    // counts can differ.
    Write("f %d/%d %d/%d %d/%d\n", a + m_vertexBase, ta + m_texCoordBase, b + m_vertexBase, tb + m_texCoordBase,
          c + m_vertexBase, tc + m_texCoordBase);
    ++m_faceCount;
}

void ObjExport::AddFaceVTN(int a, int b, int c, int ta, int tb, int tc, int na, int nb, int nc)
{
    // The arguments come grouped by kind, but OBJ wants them by corner, in the order
    // position/texture coordinate/normal.
    Write("f %d/%d/%d %d/%d/%d %d/%d/%d\n", a + m_vertexBase, ta + m_texCoordBase, na + m_normalBase,
          b + m_vertexBase, tb + m_texCoordBase, nb + m_normalBase, c + m_vertexBase, tc + m_texCoordBase,
          nc + m_normalBase);
    ++m_faceCount;
}

void ObjExport::EndFaces() { Write("# %d faces\n", m_faceCount - m_faceBase); }

int ObjExport::GetMaterial(const char* texturePath)
{
    std::string path = texturePath ? texturePath : "";
    // Paths are compared exactly, so another spelling of the same path makes another material. A
    // null path shares the entry of an empty one.
    for (int i = 0; i < m_materials.count; ++i)
        if (m_materials[i].texturePath == path)
            return i;
    TMaterial material;
    char name[32];
    // The count before Add is the new index, so the first material is mtl_000. Entries are only
    // appended, which keeps returned indices valid until Reset.
    snprintf(name, sizeof(name), "mtl_%03d", m_materials.count);
    material.name = name;
    material.texturePath = path;
    material.textureName = ObjExportFileName(path);
    m_materials.Add(material);
    return m_materials.count - 1;
}

bool ObjExport::WriteMaterialFile()
{
    // The path is set by an Open with materials and emptied by Reset, so call this before Reset.
    // The OBJ file need not be open any more.
    if (m_mtlPath.empty())
        return false;
    FILE* file = fopen(m_mtlPath.c_str(), "w");
    if (!file)
        return false;
    fputs(kObjExportBanner, file);
    for (const TMaterial& m : m_materials)
    {
        fprintf(file, "newmtl %s\n", m.name.c_str());
        fputs("\tNs 10.0000\n", file);
        fputs("\tNi 1.5000\n", file);
        fputs("\td 1.0000\n", file);
        fputs("\tTr 0.0000\n", file);
        fputs("\tTf 1.0000 1.0000 1.0000\n", file);
        fputs("\tillum 2\n", file);
        fputs("\tKa 0.5882 0.5882 0.5882\n", file);
        fputs("\tKd 0.5882 0.5882 0.5882\n", file);
        fputs("\tKs 0.0000 0.0000 0.0000\n", file);
        fputs("\tKe 0.0000 0.0000 0.0000\n", file);
        // Uses the texture's file name without its folder: "tex/wall" becomes "wall.tga".
        fprintf(file, "\tmap_Ka %s.tga\n", m.textureName.c_str());
        fprintf(file, "\tmap_Kd %s.tga\n", m.textureName.c_str());
        fputs("\n", file);
    }
    // The error flag must be read before fclose ends the stream. fclose stands first in the return
    // so that it runs even after a write error, and its own result counts because flushing the
    // last data can fail.
    bool written = !ferror(file);
    return fclose(file) == 0 && written;
}
