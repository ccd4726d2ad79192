#pragma once
// ObjExport: writes geometry as a Wavefront OBJ text file with an optional MTL companion holding one
// material per distinct texture. Callers pass element indices local to the current object (0-based); the
// exporter keeps running totals and writes the global 1-based indices OBJ needs.
//
// Calling order for one file: Open; per object BeginObject, AddVertex..., EndVertices, BeginNormals,
// AddNormal..., EndNormals, BeginTexCoords, AddTexCoord..., EndTexCoords, BeginGroup, UseMaterial,
// AddFace..., EndFaces; then Close and WriteMaterialFile. Writers called without an open file do nothing.
#include "SDK/DataStructures/Array.h"

#include <cstdio>
#include <string>

class EnvObject;
class EnvModelPart;
struct Matrix;
struct Vector3;
struct VertexPosNormalTexPacked;
template <typename V> class EnvSubMesh;

class ObjExport
{
public:
    struct TMaterial
    {
        std::string name;        // "mtl_%03d" with the material's index
        std::string texturePath; // the key
        std::string textureName; // the path's part after its last '/' (else its last '\')
    };

    ObjExport();
    ~ObjExport();
    ObjExport(const ObjExport&) = delete;
    ObjExport& operator=(const ObjExport&) = delete;

    void Reset();
    // Closes a file already open; false when the file cannot be created. With materials the MTL path is
    // the OBJ path with its extension replaced by ".mtl".
    bool Open(const char* path, bool withMaterials);
    void Close();

    void BeginObject(const char* name);
    void AddVertex(float x, float y, float z);
    void EndVertices();
    void BeginNormals();
    void AddNormal(float x, float y, float z);
    void EndNormals();
    void BeginTexCoords();
    void AddTexCoord(float u, float v, float w);
    void EndTexCoords();
    void BeginGroup(const char* name);
    // Nothing for an index that names no material.
    void UseMaterial(int index);
    void AddFace(int a, int b, int c);
    void AddFaceVT(int a, int b, int c, int ta, int tb, int tc);
    void AddFaceVTN(int a, int b, int c, int ta, int tb, int tc, int na, int nb, int nc);
    void EndFaces();

    // The index of the material of this texture path, made on first use.
    int GetMaterial(const char* texturePath);
    // True when the MTL file was created, written and closed without error.
    bool WriteMaterialFile();

    // Appends one environment sub-mesh as a group: positions (plus the offset when given) placed by the
    // object's placement (the identity without an object), optional normals, texture coordinates, the
    // material of the part's texture A when withMaterials, and its triangles. Defined with the
    // environment database (src/SDK/GroundAssets/EnvAtlas).
    static void WriteEnvSubMesh(const EnvObject* object, const EnvModelPart& part,
                                const EnvSubMesh<VertexPosNormalTexPacked>& subMesh, const Vector3* offset,
                                ObjExport& exporter, const char* baseName, bool withMaterials, bool withNormals);

    const std::string& GetObjPath() const { return m_objPath; }
    const std::string& GetMtlPath() const { return m_mtlPath; }
    int GetMaterialCount() const { return m_materials.count; }

private:
    void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));

    FILE* m_file = nullptr;
    std::string m_objPath;
    std::string m_mtlPath;
    int m_vertexCount = 0;
    int m_normalCount = 0;
    int m_texCoordCount = 0;
    int m_faceCount = 0;
    int m_vertexBase = 0;
    int m_normalBase = 0;
    int m_texCoordBase = 0;
    int m_faceBase = 0;
    Array<TMaterial> m_materials;
};
