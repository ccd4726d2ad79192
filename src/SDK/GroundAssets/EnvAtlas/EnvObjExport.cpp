// OBJ export of environment sub-meshes through the engine's exporter, which keeps the running element
// counts so that several groups share one file.
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects/EnvModelPart.h"
#include "SDK/math/FastMath.h"
#include "SDK/utils/ObjExport.h"

#include <string>

// Writes one sub-mesh as a named object and group: positions, optional normals, texture
// coordinates, then triangles. The per-vertex loops all run over the same vertices in the same
// order, so a single index serves as position, texture and normal number of a corner. A sub-mesh
// without a vertex array counts as having zero vertices, which leaves out its triangles too.
// Positions go through the object's placement, or stay in model space when no object is given.
void ObjExport::WriteEnvSubMesh(const EnvObject* object, const EnvModelPart& part,
                                const EnvSubMesh<VertexPosNormalTexPacked>& sub, const Vector3* offset,
                                ObjExport& exporter, const char* baseName, bool withMaterials, bool withNormals)
{
    const char* base = baseName ? baseName : "";
    std::string group = base;
    int material = -1;
    if (withMaterials)
    {
        const char* texture = part.textureA ? part.textureA->GetFileName() : nullptr;
        material = exporter.GetMaterial(texture ? texture : "");
        group += "_" + exporter.m_materials[material].name;
    }
    const Matrix transform = object ? object->GetPlacementTransform() : Matrix::Identity;
    const int vertices = sub.vertices ? sub.vertexCount : 0;

    exporter.BeginObject(group.c_str());
    for (int i = 0; i < vertices; ++i)
    {
        const VertexPosNormalTexPacked& v = sub.vertices[i];
        Vector3 p(v.x, v.y, v.z);
        // The offset is in the model's own space, so it has to be added before the placement turns
        // and moves the point.
        if (offset)
            p = p + *offset;
        const Vector3 w = transform.TransformPoint(p);
        exporter.AddVertex(w.x, w.y, w.z);
    }
    exporter.EndVertices();
    if (withNormals)
    {
        exporter.BeginNormals();
        for (int i = 0; i < vertices; ++i)
        {
            const VertexPosNormalTexPacked& v = sub.vertices[i];
            // Maps a packed component onto -1 to 1: 127 gives 255/255 = 1, -128 gives -255/255 =
            // -1, and 0 gives 1/255.
            const Vector3 n((2.0f * v.nx + 1.0f) / 255.0f, (2.0f * v.ny + 1.0f) / 255.0f, (2.0f * v.nz + 1.0f) / 255.0f);
            const Vector3 r = transform.TransformDirection(n);
            // Brings the direction back to about unit length, since the placement may scale it.
            const float scale = FastInvSqrt(r.x * r.x + r.y * r.y + r.z * r.z);
            exporter.AddNormal(r.x * scale, r.y * scale, r.z * scale);
        }
        exporter.EndNormals();
    }
    exporter.BeginTexCoords();
    for (int i = 0; i < vertices; ++i)
        exporter.AddTexCoord(sub.vertices[i].u, sub.vertices[i].v, 0.0f);
    exporter.EndTexCoords();
    exporter.BeginGroup(group.c_str());
    if (withMaterials)
        exporter.UseMaterial(material);
    // Corners are numbered within this group; an index past the group's vertices would name another
    // group's vertex, so such a triangle is left out.
    for (int i = 0; sub.indices && i + 2 < sub.indexCount; i += 3)
    {
        // The loop needs three indices per step, so leftovers are ignored: seven indices give
        // triangles at 0 and 3.
        const int a = sub.indices[i], b = sub.indices[i + 1], c = sub.indices[i + 2];
        if (a >= vertices || b >= vertices || c >= vertices)
            continue;
        if (withNormals)
            exporter.AddFaceVTN(a, b, c, a, b, c, a, b, c);
        else
            exporter.AddFaceVT(a, b, c, a, b, c);
    }
    exporter.EndFaces();
}
