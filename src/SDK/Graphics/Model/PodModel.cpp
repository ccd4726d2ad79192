// Models from POD scene files: one mesh per node (mesh i is node i), geometry for the mesh nodes pointing
// straight into the scene's interleaved blocks and faces.
#include <cstring>
#include <string>
#include <vector>

#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/Graphics/Model/PodScene.h"

namespace
{
// LoadPodModelFromMemory passes each entry to HideMeshesByPrefix once all nodes have their names.
// Names containing colz_s or colz_b are also tested there separately, since those nodes need an
// inverse matrix as well.
const char* const kPodHiddenPrefixes[] = {"colz_s", "colz_b", "col_body", "col_wingl", "col_wingr", "col_tail",
                                          "col_",   "sv_",    "trigger",  "slot",      "machineg",  "rocket",
                                          "ground", "smoke",  "h_",       "#"};

// An empty file counts as a failure. After a short read, out keeps its full size with incomplete
// contents, so callers must go by the result. The opened File belongs to this function, which
// closes and deletes it whether or not the read worked.
bool PodReadFileBytes(const char* fileName, std::vector<uint8_t>& out)
{
    File* f = FileSystem::Open(fileName);
    if (!f)
        return false;
    const int n = f->GetSize();
    bool ok = n > 0;
    if (ok)
    {
        out.resize(size_t(n));
        ok = f->Read(out.data(), n) == n;
    }
    f->Close();
    delete f;
    return ok;
}

// The name gets joined to a folder, so it has to stay relative: a leading slash, a colon and ".."
// are refused. The ".." test looks at plain text, so "wall..old.tga" is refused too.
bool PodSafeName(const std::string& name)
{
    return !name.empty() && name[0] != '/' && name[0] != '\\' && name.find("..") == std::string::npos &&
           name.find(':') == std::string::npos;
}

// Gives the text after the last dot with its case kept, so "body.TGA" gives "TGA"; without a dot
// the result is empty.
std::string PodExtensionOf(const std::string& s)
{
    const size_t dot = s.find_last_of('.');
    return dot == std::string::npos ? std::string() : s.substr(dot + 1);
}

// Next to the model the name's own extension does not matter: for folder "data/car" and "body.tga"
// it tries data/car/body.dds, then .tga, .png and .bmp, and the first that exists wins. Otherwise
// the result is the shared texture folder plus the unchanged name, without a check that the file
// exists. An empty result means the name was refused.
std::string PodResolveTexture(const std::string& folder, const std::string& name)
{
    if (!PodSafeName(name))
        return std::string();
    if (!folder.empty())
    {
        const std::string candidate = folder + "/" + name;
        std::string base = candidate;
        // The dot is cut only when it lies behind the folder part. In "v1.2/wall" the last dot is
        // at index 2, inside the folder of length 4, and cutting there would lose the file name.
        const size_t dot = base.find_last_of('.');
        if (dot != std::string::npos && dot > folder.size())
            base.resize(dot);
        static const char* const kExts[] = {".dds", ".tga", ".png", ".bmp"};
        for (const char* e : kExts)
            if (FileSystem::Exists((base + e).c_str()))
                return base + e;
    }
    return "data/models/textures/" + name;
}

// The vertex layout a mesh's interleaved block must have for the model to use it in place.
bool PodLayoutMatches(const PodMesh& m, uint8_t type)
{
    if (!m.interleavedMesh)
        return false;
    const uint32_t stride = GetVertexTypeStride(type);
    if (stride == 0 || m.vertex.stride != stride || m.vertex.offset != 0 || m.vertex.n != 3)
        return false;
    // The last vertex must be there in full, which is more than the scene check asks of the
    // position stream alone: 10 vertices of stride 32 need 320 bytes here, while their positions
    // end at 9 * 32 + 12 = 300.
    if (uint64_t(stride) * m.numVertex > m.interleaved.size())
        return false;
    auto at = [&](const PodData& d, uint32_t off, uint32_t n) {
        return d.Present() && d.type == POD_DATA_FLOAT && d.offset == off && d.stride == stride && d.n == n;
    };
    // Offsets are in bytes: in type 3 the position takes 0 to 11, the normal 12 to 23 and the
    // texture coordinate 24 to 31. Types without a case, such as the colour types 1, 4, 5 and 6
    // that SelectPodVertexType can pick, are refused, and the loader then hides the mesh.
    switch (type)
    {
    case 0:
        return true;
    case 2:
        return at(m.uvw[0], 12, 2);
    case 3:
        return at(m.normals, 12, 3) && at(m.uvw[0], 24, 2);
    case 21:
        return at(m.normals, 12, 3) && at(m.uvw[0], 24, 2) && at(m.uvw[1], 32, 2);
    case 22:
        return at(m.normals, 12, 3) && at(m.tangents, 24, 4) && at(m.uvw[0], 48, 2);
    case 27:
        return at(m.normals, 12, 3) && at(m.tangents, 24, 4) && at(m.uvw[0], 40, 2) && at(m.uvw[1], 48, 2);
    default:
        return false;
    }
}

// The pointers are borrowed from pm and hold only while it keeps its buffers, so this must run
// again whenever the mesh data is replaced. Settle vertexType first: an unsupported type gets
// indices but no vertices.
void PodPointMeshAt(Mesh& mesh, PodMesh& pm)
{
    mesh.indices = pm.Faces();
    mesh.vertices = pm.Interleaved();
    if (mesh.vertexType == VERTEX_TYPE_UNSUPPORTED)
        mesh.vertices = nullptr;
}

// The box is in mesh space, before any node transform. A mesh without vertices gives a zero box at
// the origin.
void PodMeshBounds(const PodMesh& pm, Vector3& mn, Vector3& mx)
{
    mn = mx = Vector3{0, 0, 0};
    for (uint32_t v = 0; v < pm.numVertex; ++v)
    {
        float p[3];
        if (pm.interleavedMesh)
            std::memcpy(p, pm.interleaved.data() + pm.vertex.offset + size_t(v) * pm.vertex.stride, 12);
        else
            std::memcpy(p, pm.vertex.data.data() + size_t(v) * (pm.vertex.stride ? pm.vertex.stride : 12), 12);
        const Vector3 q{p[0], p[1], p[2]};
        // The first vertex replaces the zero box; otherwise the origin would be part of every box.
        if (v == 0)
            mn = mx = q;
        mn = Vector3{std::min(mn.x, q.x), std::min(mn.y, q.y), std::min(mn.z, q.z)};
        mx = Vector3{std::max(mx.x, q.x), std::max(mx.y, q.y), std::max(mx.z, q.z)};
    }
}
} // namespace

// The tangent cases come first because the later tests ignore tangents: one texture set with
// normals, tangents and binormals would otherwise end as type 3 instead of 22. Colours are dropped
// in those two cases. Combinations without a match, such as three texture sets with normals, are
// unsupported.
uint8_t SelectPodVertexType(const PodMesh& m)
{
    const uint32_t uv = m.NumUVW();
    const bool n = m.normals.Present();
    const bool tb = m.tangents.Present() && m.binormals.Present();
    const bool c = m.colours.Present();
    if (uv == 1 && n && tb)
        return 22;
    if (uv == 2 && n && tb)
        return 27;
    if (uv == 0 && !n && !c)
        return 0;
    if (uv == 0 && n && !c)
        return VERTEX_TYPE_UNSUPPORTED;
    if (uv >= 1 && !n && !c)
        return 2;
    if (uv == 0 && !n && c)
        return 1;
    if (uv == 1 && n && !c)
        return 3;
    if (uv == 1 && !n && c)
        return 4;
    if (uv == 1 && n && c)
        return 5;
    if (uv == 2 && n && c)
        return 6;
    if (uv == 2 && n && !c)
        return 21;
    return VERTEX_TYPE_UNSUPPORTED;
}

// Relies on the mesh nodes being the first numMeshNode entries of the node list.
int PodNodeKind(const PodScene& scene, uint32_t node)
{
    if (node < scene.numMeshNode)
        return 0;
    return 2; // this reader carries no lights or cameras
}

// Scales positions and translations only; rotations and scale tracks stay as they are. Because
// every node offset and every vertex takes the same factor, the whole scene grows evenly through
// all parent chains. It changes the scene in place, so it must run once per freshly read scene.
void ScalePodScene(PodScene& scene, float scale)
{
    if (scale == 1.0f)
        return;
    for (PodNode& n : scene.nodes)
    {
        if (n.matrix.empty())
        {
            // An animated track is scaled over all its keys. A fixed one needs just its first
            // three floats, the only ones the matrix code reads.
            if (n.animFlags & POD_ANIM_POSITION)
                for (float& f : n.position)
                    f *= scale;
            else
                for (size_t k = 0; k < 3 && k < n.position.size(); ++k)
                    n.position[k] *= scale;
            continue;
        }
        // Every stored matrix once, shared or not.
        for (size_t at = 0; at + 16 <= n.matrix.size(); at += 16)
            for (int k = 12; k < 15; ++k)
                n.matrix[at + k] *= scale;
    }
    // Going by mesh rather than by node scales a mesh used by several nodes just once.
    for (PodMesh& m : scene.meshes)
    {
        if (!m.interleavedMesh)
        {
            KV_ASSERT(false);
            continue;
        }
        for (uint32_t v = 0; v < m.numVertex; ++v)
        {
            float p[3];
            uint8_t* at = m.interleaved.data() + m.vertex.offset + size_t(v) * m.vertex.stride;
            std::memcpy(p, at, 12);
            for (float& f : p)
                f *= scale;
            std::memcpy(at, p, 12);
        }
    }
}

// Returns a new model that holds the scene, or null. fileName may be null; textures are then
// looked for only in the shared folder. The order matters: scaling comes before the matrices and
// bounds are taken, and the meshes point into the scene's vectors, so these must not be resized
// afterwards.
Model* LoadPodModelFromMemory(const char* fileName, const uint8_t* bytes, size_t size)
{
    PodScene* scene = new PodScene();
    // A file that is not a consistent scene gives no model at all (not an empty one left in the cache).
    if (!scene->ReadFromMemory(bytes, size))
    {
        delete scene;
        return nullptr;
    }
    Model* model = new Model();
    model->podScene = scene;
    model->fromPod = 1;
    model->SetFileName(fileName);
    model->AllocateMeshes(scene->NumNode());
    model->loadScale = GetModelLoadScale();
    ScalePodScene(*scene, model->loadScale);

    char sepUnused = '/';
    (void)sepUnused;
    std::string folder;
    if (fileName)
    {
        const std::string f(fileName);
        const size_t slash = f.find_last_of("/\\");
        if (slash != std::string::npos)
            folder = f.substr(0, slash);
    }
    // Resolving can probe the file system four times per name, so a repeated name takes the result
    // of its first occurrence.
    std::vector<std::string> resolved(scene->textures.size());
    for (size_t t = 0; t < scene->textures.size(); ++t)
    {
        bool reused = false;
        for (size_t e = 0; e < t && !reused; ++e)
            if (scene->textures[e] == scene->textures[t])
            {
                resolved[t] = resolved[e];
                reused = true;
            }
        if (!reused)
            resolved[t] = PodResolveTexture(folder, scene->textures[t]);
    }

    bool haveBox = false;
    Vector3 boxMin, boxMax;
    for (uint32_t i = 0; i < scene->NumNode(); ++i)
    {
        Mesh& mesh = model->meshes[i];
        const PodNode& node = scene->nodes[i];
        // The scene stands at frame 0 after reading, so this is the world matrix of the first
        // frame.
        scene->GetWorldMatrix(i, mesh.transform);
        mesh.podNode = &scene->nodes[i];
        mesh.podNodeIndex = static_cast<int16_t>(i);
        mesh.name = ModelCopyText(node.name.c_str());
        mesh.nameSum = ModelNameSum(mesh.name);
        if (node.idxParent >= 0)
        {
            mesh.podParentNode = &scene->nodes[node.idxParent];
            mesh.podParentNodeIndex = static_cast<int16_t>(node.idxParent);
            scene->GetTransformationMatrix(i, mesh.localTransform);
        }
        else
            mesh.localTransform = mesh.transform;

        // Material and texture indices are not covered by the scene check, so both are
        // range-checked here; a bad index just leaves the mesh without this material.
        if (node.idxMaterial >= 0 && size_t(node.idxMaterial) < scene->materials.size())
        {
            const PodMaterial& pmat = scene->materials[node.idxMaterial];
            // The opacity texture stands in when there is no diffuse one.
            const int tex = pmat.idxTexDiffuse >= 0 ? pmat.idxTexDiffuse : pmat.idxTexOpacity;
            if (tex >= 0 && size_t(tex) < scene->textures.size())
            {
                ModelMaterial mat;
                std::string name = scene->textures[tex];
                const std::string& path = resolved[tex];
                if (!path.empty())
                {
                    // The material name takes the extension of the file that was found: "body.tga"
                    // resolved to body.dds becomes "body.dds".
                    const std::string ne = PodExtensionOf(name), pe = PodExtensionOf(path);
                    if (ne != pe)
                    {
                        const size_t dot = name.find_last_of('.');
                        name = (dot == std::string::npos ? name : name.substr(0, dot)) + "." + pe;
                    }
                    mat.SetTexturePath(path.c_str());
                }
                mat.SetName(name.c_str());
                mesh.material = model->ShareMaterial(mat);
            }
        }
        // The text may stand anywhere in the name, not just at its start. The inverse is taken
        // from the world matrix at frame 0 and maps world space into the node's space.
        if (node.name.find("colz_s") != std::string::npos || node.name.find("colz_b") != std::string::npos)
        {
            mesh.collisionInverse = new Matrix();
            Matrix::GetInverse(mesh.transform, *mesh.collisionInverse);
            mesh.hidden = 1;
        }
        // Nodes past this point carry no geometry, and their idx was not checked against the mesh
        // list, so it must not be used.
        if (i >= scene->numMeshNode)
            continue;
        PodMesh& pm = scene->meshes[node.idx];
        mesh.podMesh = &pm;
        mesh.podMeshIndex = static_cast<int16_t>(node.idx);
        PodMeshBounds(pm, mesh.boundsMin, mesh.boundsMax);
        mesh.boundsCentre = (mesh.boundsMin + mesh.boundsMax) * 0.5f;
        // Half the box diagonal: a box of 2 by 2 by 1 has diagonal 3 and radius 1.5.
        mesh.boundsRadius = (mesh.boundsMax - mesh.boundsMin).Length() * 0.5f;
        // Merge the transformed box corners into the model box.
        for (int c = 0; c < 8; ++c)
        {
            // The bits of c choose the maximum per axis: c = 5 gives max x, min y, max z.
            const Vector3 corner{(c & 1) ? mesh.boundsMax.x : mesh.boundsMin.x,
                                 (c & 2) ? mesh.boundsMax.y : mesh.boundsMin.y,
                                 (c & 4) ? mesh.boundsMax.z : mesh.boundsMin.z};
            const Vector3 w = mesh.transform.TransformPoint(corner);
            if (!haveBox)
                boxMin = boxMax = w, haveBox = true;
            boxMin = Vector3{std::min(boxMin.x, w.x), std::min(boxMin.y, w.y), std::min(boxMin.z, w.z)};
            boxMax = Vector3{std::max(boxMax.x, w.x), std::max(boxMax.y, w.y), std::max(boxMax.z, w.z)};
        }
        // The bounds are merged before this test, so a strip mesh still counts in the model box
        // although it is hidden.
        if (pm.numStrips > 0)
        {
            KV_ASSERT_MSG(false, "Cannot open POD tri strip models");
            mesh.hidden = 1;
            continue;
        }
        mesh.indexFormat = 1;
        mesh.indexCount = 3 * pm.numFaces;
        // The running total is rounded up to a multiple of 4 after each mesh: 3 faces are 9
        // indices or 18 bytes, and (18 + 3) & ~3 gives 20.
        model->indexBytes = (model->indexBytes + 2 * mesh.indexCount + 3u) & ~3u;
        mesh.primitive = MESH_PRIMITIVE_TRIANGLES;
        mesh.vertexType = SelectPodVertexType(pm);
        // The model reads the interleaved block in place: its layout must be the type's.
        if (mesh.vertexType != VERTEX_TYPE_UNSUPPORTED && !PodLayoutMatches(pm, mesh.vertexType))
            mesh.vertexType = VERTEX_TYPE_UNSUPPORTED;
        if (mesh.vertexType == VERTEX_TYPE_UNSUPPORTED)
            mesh.hidden = 1;
        mesh.vertexCount = pm.numVertex;
        PodPointMeshAt(mesh, pm);
        mesh.vertexOffset = 0;
        if (mesh.vertexType != VERTEX_TYPE_UNSUPPORTED)
            model->vertexBytes += GetVertexTypeStride(mesh.vertexType) * mesh.vertexCount;
    }
    // An animated scene is marked to be kept, which makes RestorePodSourceData refill its meshes
    // rather than replace the scene.
    if (scene->numFrame > 0)
    {
        scene->SetFrame(0.0f);
        model->keepPodScene = 1;
    }
    // Without a single mesh node there is no box, and the model's bounds are left untouched.
    if (haveBox)
    {
        model->boundsMin = boxMin;
        model->boundsMax = boxMax;
        model->boundsCentre = (boxMin + boxMax) * 0.5f;
        model->boundsRadius = (boxMax - boxMin).Length() * 0.5f;
    }
    for (const char* prefix : kPodHiddenPrefixes)
        model->HideMeshesByPrefix(prefix);
    model->BuildMeshTreeFromNodes();
    model->ClearAnimations();
    model->AddAnimation("idle", 0.0f, float(scene->numFrame), float(scene->fps));
    model->EnsureMaterials();
    model->PrepareVertices();
    return model;
}

// Loads from a file and, if asked, the textures too. Both kinds of failure return null, but a file
// that does not exist is not logged.
Model* LoadPodModel(const char* fileName, bool loadTextures, FilterState* filterState, WrapState* wrapState)
{
    std::vector<uint8_t> bytes;
    if (!fileName || !PodReadFileBytes(fileName, bytes))
    {
        // A missing file is not a fault here: the loader tries the other form and says when both are missing.
        if (fileName && FileSystem::Exists(fileName))
            LogModelNotLoaded(fileName, "empty or unreadable");
        return nullptr;
    }
    Model* model = LoadPodModelFromMemory(fileName, bytes.data(), bytes.size());
    if (!model)
        LogModelNotLoaded(fileName, "not a consistent POD scene");
    if (model && loadTextures)
        model->LoadTextures(filterState, wrapState);
    return model;
}

// Reads the file again to bring back the vertex and index data of a loaded model. The checks come
// before the model is touched, so a false result leaves it as it was.
bool RestorePodSourceData(Model& model)
{
    std::vector<uint8_t> bytes;
    if (!PodReadFileBytes(model.fileName, bytes))
        return false;
    PodScene* fresh = new PodScene();
    if (!fresh->ReadFromMemory(bytes.data(), bytes.size()) || fresh->NumNode() != model.meshCount)
    {
        delete fresh;
        return false;
    }
    // Uses the scale stored at load time, since the global load scale may have changed since then.
    ScalePodScene(*fresh, model.loadScale);
    // The file must still describe the same meshes.
    for (uint32_t i = 0; i < model.meshCount; ++i)
    {
        const Mesh& m = model.meshes[i];
        if (m.podMeshIndex < 0)
            continue;
        if (uint32_t(m.podMeshIndex) >= fresh->NumMesh() ||
            fresh->meshes[m.podMeshIndex].numVertex != m.vertexCount ||
            fresh->meshes[m.podMeshIndex].numFaces * 3 != m.indexCount)
        {
            delete fresh;
            return false;
        }
    }
    if (model.keepPodScene && model.podScene)
    {
        for (uint32_t i = 0; i < model.meshCount; ++i)
        {
            Mesh& m = model.meshes[i];
            if (m.podMeshIndex < 0 || !m.podMesh)
                continue;
            // Nodes can share a mesh; the first one refills it and the others find it filled, but
            // each still needs its own pointers set again.
            if (m.podMesh->interleaved.empty())
                PodScene::CopyMesh(*m.podMesh, fresh->meshes[m.podMeshIndex]);
            PodPointMeshAt(m, *m.podMesh);
        }
        delete fresh;
        return true;
    }
    KV_ASSERT(!model.podScene);
    delete model.podScene;
    model.podScene = fresh;
    // The old node and mesh pointers do not belong to the new scene, so each one is set again from
    // its stored index.
    for (uint32_t i = 0; i < model.meshCount; ++i)
    {
        Mesh& m = model.meshes[i];
        m.podNode = &fresh->nodes[i];
        const int32_t parent = fresh->nodes[i].idxParent;
        m.podParentNode = parent >= 0 ? &fresh->nodes[parent] : nullptr;
        m.podParentNodeIndex = static_cast<int16_t>(parent >= 0 ? parent : -1);
        if (m.podMeshIndex >= 0)
        {
            m.podMesh = &fresh->meshes[m.podMeshIndex];
            PodPointMeshAt(m, *m.podMesh);
        }
    }
    return true;
}
