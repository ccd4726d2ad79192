/*
 * Implements the CPU side of models: mesh storage, names and lookups, materials and textures, mesh
 * trees, and the list of live models. Vertex and index data of a model with a file name act as a
 * cache: ReleaseSourceData drops them, and RestoreSourceData reads them back and reruns
 * PrepareVertices, which repairs normals and then builds tangents. Mesh 0 stands for the whole
 * model when the code asks whether that data is present. Meshes live in one array, and the trees,
 * lookups and materials work with plain pointers into it or indices of it, so they hold only until
 * the array is replaced. The free functions at the end walk the managed models and release or
 * delete them by scope.
 */
#include "SDK/Graphics/Model/Model.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "SDK/Graphics/BufferObject/BufferObject.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/VertexBufferType.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/Misc.h"
#include "SDK/math/Quaternion.h"
#include "SDK/Graphics/Model/PodScene.h"

uint32_t GetVertexTypeStride(uint8_t vertexType)
{
    // Rejecting the id before the cast keeps the layout lookup inside the enum's range. The 0
    // returned also makes such a mesh count as zero bytes in ComputeBufferSizes.
    if (vertexType >= static_cast<uint8_t>(VertexBufferType::Count))
        return 0;
    const VertexBufferType type = static_cast<VertexBufferType>(vertexType);
    uint32_t stride = GetVertexLayout(type).stride;
    // The skinned type is two streams; a vertex of it is both records.
    if (type == VertexBufferType::PosNormalTexSkin)
        stride += GetSkinStreamLayout().stride;
    return stride;
}

bool IsModelVertexType(uint8_t vertexType)
{
    switch (vertexType)
    {
    case 0: case 2: case 3: case 8: case 12: case 21: case 22: case 27:
        return true;
    default:
        return false;
    }
}

// Adds the characters up as a quick pre-check for name lookups. The sum ignores order ("ab" and
// "ba" both give 195), so a match still needs a strcmp. The signed char cast gives the same sum on
// platforms where plain char is unsigned. Null gives 0.
int32_t ModelNameSum(const char* text)
{
    int32_t sum = 0;
    if (text)
        for (const char* p = text; *p; ++p)
            sum += static_cast<signed char>(*p);
    return sum;
}

// The copy includes the terminator and belongs to the caller, who frees it with delete[]. Null
// stays null.
char* ModelCopyText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

// ---------------------------------------------------------------------------------------------------------
// Mesh

void* Mesh::GetVertexData() const
{
    // The restore may set new pointers in every mesh of the model, so vertices must be read after
    // it, not before. When the data is present the call returns early.
    if (model)
        model->RestoreSourceData();
    return vertices;
}

bool Mesh::IsDescendantOf(const Mesh* other) const
{
    // The step limit ends the walk even if the parent links form a loop. The walk starts at the
    // parent, so in a proper tree a mesh does not count as its own descendant.
    int guard = 0;
    for (const Mesh* p = parent; p && guard < 4096; p = p->parent, ++guard)
        if (p == other)
            return true;
    return false;
}

void Mesh::GetLocalMatrix(Matrix& out) const
{
    // The index has to be tested before the cast, because -1 would turn into 4294967295. Once the
    // POD scene is deleted, the stored localTransform takes over.
    if (model && model->podScene && podNodeIndex >= 0)
        model->podScene->GetTransformationMatrix(static_cast<uint32_t>(podNodeIndex), out);
    else
        out = localTransform;
}

void Mesh::GetModelMatrix(Matrix& out) const
{
    if (model && model->podScene && podNodeIndex >= 0)
        model->podScene->GetWorldMatrix(static_cast<uint32_t>(podNodeIndex), out);
    else
        out = transform;
}

void Mesh::SetDefaultMaterial()
{
    material = ModelMaterial::GetDefault();
}

Texture2D* Mesh::GetTexture() const
{
    return material ? material->texture : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Model life cycle

Model::Model()
{
    // These two buffers are shared defaults, not the model's own, which is why the destructor
    // compares against them before it deletes.
    vertexBuffer = BufferObject::DefaultVertex;
    indexBuffer = BufferObject::DefaultIndex;
}

// Replaces the whole array, so earlier Mesh pointers, including those in rootMeshes and in
// children lists, are stale afterwards and the tree must be built again. A count of 0 leaves the
// model without an array.
void Model::AllocateMeshes(uint32_t count)
{
    FreeMeshArray();
    meshCount = count;
    if (count == 0)
        return;
    meshes = new Mesh[count];
    ownsMeshes = 1;
    for (uint32_t i = 0; i < count; ++i)
    {
        meshes[i].model = this;
        meshes[i].meshIndex = i;
    }
}

void Model::FreeMeshArray()
{
    if (meshes && ownsMeshes)
    {
        for (uint32_t i = 0; i < meshCount; ++i)
        {
            delete[] meshes[i].name;
            delete meshes[i].collisionInverse;
            // With a file image, a POD scene or a file name present, the vertex and index pointers
            // are not treated as separate allocations and must not be deleted here.
            if (!fileImage && !podScene && !fileName)
            {
                // Built in code: the arrays are the model's own.
                delete[] static_cast<uint8_t*>(meshes[i].vertices);
                delete[] meshes[i].indices;
            }
        }
        delete[] meshes;
    }
    // The fields are reset even when the array was not owned, so the model just lets go of a
    // borrowed one.
    meshes = nullptr;
    meshCount = 0;
    ownsMeshes = 0;
}

// The limbs array owns the Limb objects; rootLimbs is only emptied, without deleting through it.
// Clips, skins and the bone palette go too, and the model can be given a new skeleton afterwards.
void Model::FreeSkeleton()
{
    rootLimbs.Free();
    for (Limb* l : limbs)
        delete l;
    limbs.Free();
    for (AnimClip* c : clips)
        delete c;
    clips.Free();
    delete[] bonePalette;
    bonePalette = nullptr;
    for (Skin* s : skins)
        delete s;
    skins.Free();
    skinCount = 0;
}

Model::~Model()
{
    // The global would otherwise keep pointing at a deleted model.
    if (g_ScreenQuadModel == this)
        g_ScreenQuadModel = nullptr;
    delete[] fileName;
    fileName = nullptr;
    FreeSkeleton();
    // Must run while fileImage and podScene are still set, since they tell FreeMeshArray that the
    // vertex and index arrays are not the meshes' own. The image and the scene are freed further
    // down.
    FreeMeshArray();
    delete[] fileImage;
    fileImage = nullptr;
    if (vertexBuffer && vertexBuffer != BufferObject::DefaultVertex)
        delete vertexBuffer;
    if (indexBuffer && indexBuffer != BufferObject::DefaultIndex)
        delete indexBuffer;
    DeleteMaterials();
    ClearAnimations();
    delete podScene;
    podScene = nullptr;
    if (attachment && attachmentDelete)
        attachmentDelete(attachment);
    if (userData && userDataRelease)
        userDataRelease(userData);
    userData = nullptr;
}

// The old name is freed before the new one is copied, so text must not point into the current
// fileName. The sum is updated here to stay in step with the name.
void Model::SetFileName(const char* text)
{
    delete[] fileName;
    fileName = ModelCopyText(text);
    nameSum = ModelNameSum(text);
}

// Reaching zero drops only the source data; the Model object lives on until something such as
// PurgeLevelModels deletes it. Calls beyond zero are ignored, so the count does not go negative.
void Model::Release()
{
    if (refCount <= 0)
        return;
    if (--refCount == 0)
        ReleaseSourceData();
}

// ---------------------------------------------------------------------------------------------------------
// Lookups

Mesh* Model::FindMesh(const char* meshName)
{
    const int32_t sum = ModelNameSum(meshName);
    if (!meshName)
        return nullptr;
    // The cheap sum comparison filters out most names before strcmp runs, so nameSum has to be
    // kept in step with name. With duplicate names the lowest index wins.
    for (uint32_t i = 0; i < meshCount; ++i)
        if (meshes[i].nameSum == sum && meshes[i].name && std::strcmp(meshes[i].name, meshName) == 0)
            return &meshes[i];
    return nullptr;
}

Array<Mesh*> Model::FindMeshes(const char* pattern)
{
    Array<Mesh*> out;
    for (uint32_t i = 0; i < meshCount; ++i)
        if (meshes[i].name && MatchWildcard(meshes[i].name, pattern))
            out.Add(&meshes[i]);
    return out;
}

void Model::HideMeshesByPrefix(const char* prefix)
{
    if (!prefix)
        return;
    // An empty prefix has length 0 and matches every name, so it hides all named meshes. Unnamed
    // meshes are left as they are.
    const size_t n = std::strlen(prefix);
    for (uint32_t i = 0; i < meshCount; ++i)
        if (!meshes[i].hidden && meshes[i].name && std::strncmp(meshes[i].name, prefix, n) == 0)
            meshes[i].hidden = 1;
}

int Model::CountVisibleMeshes() const
{
    int n = 0;
    for (uint32_t i = 0; i < meshCount; ++i)
        n += meshes[i].hidden ? 0 : 1;
    return n;
}

Texture2D* Model::GetFirstTexture() const
{
    return firstMaterial ? firstMaterial->texture : nullptr;
}

namespace
{
void ModelDumpSubtree(const Mesh* m, int depth, void (*output)(const char*))
{
    // The depth limit ends the recursion if the child links form a loop. Each level adds three
    // dashes, so a mesh at depth 2 is printed as "------name".
    if (depth > 64)
        return;
    std::string line;
    for (int i = 0; i < depth; ++i)
        line += "---";
    line += m->name ? m->name : "";
    line += "\n";
    output(line.c_str());
    for (const Mesh* c : m->children)
        ModelDumpSubtree(c, depth + 1, output);
}
} // namespace

void Model::DumpMeshTree(void (*output)(const char* line))
{
    if (!output)
        return;
    std::string head = "---------------meshes for model ";
    head += fileName ? fileName : "";
    head += "\n";
    output(head.c_str());
    // Starting only from meshes without a parent prints each child below its parent instead of a
    // second time at the top level.
    for (uint32_t i = 0; i < meshCount; ++i)
        if (!meshes[i].parent)
            ModelDumpSubtree(&meshes[i], 0, output);
}

// ---------------------------------------------------------------------------------------------------------
// Materials

ModelMaterial* Model::FindMaterialByName(const char* text)
{
    for (ModelMaterial* m : materials)
        if (m->name && text && std::strcmp(m->name, text) == 0)
            return m;
    return nullptr;
}

ModelMaterial* Model::FindMaterialByTexturePath(const char* path)
{
    for (ModelMaterial* m : materials)
        if (m->texturePath && path && std::strcmp(m->texturePath, path) == 0)
            return m;
    return nullptr;
}

// Returns the number of materials after the addition, not an index: the first material added gives
// 1. The model deletes the material later, in RemoveMaterial or DeleteMaterials.
int Model::AddMaterial(ModelMaterial* material)
{
    materials.Add(material);
    return materials.Length();
}

ModelMaterial* Model::FindMaterial(ModelMaterial* material)
{
    for (ModelMaterial* m : materials)
        if (m->Equals(*material))
            return m;
    return nullptr;
}

// Returns an equal material if the model already has one; otherwise it adds a heap copy owned by
// the model. The argument stays with the caller, so it may be a temporary or the global default.
ModelMaterial* Model::ShareMaterial(ModelMaterial& m)
{
    if (ModelMaterial* found = FindMaterial(&m))
        return found;
    ModelMaterial* copy = new ModelMaterial(m);
    copy->owner = this;
    AddMaterial(copy);
    return copy;
}

void Model::RemoveMaterial(ModelMaterial* material)
{
    // Meshes let go of the material before it is deleted. They are left without one until
    // EnsureMaterials or SetMaterial gives them another.
    for (uint32_t i = 0; i < meshCount; ++i)
        if (meshes[i].material == material)
            meshes[i].material = nullptr;
    const int at = materials.IndexOf(material);
    if (at >= 0)
        materials.RemoveAt(at);
    if (firstMaterial == material)
        firstMaterial = nullptr;
    // The default material is shared, so it can be taken off this model's list but is not deleted.
    if (material != ModelMaterial::GetDefault())
        delete material;
}

void Model::DeleteMaterials()
{
    while (!materials.IsEmpty())
    {
        ModelMaterial* m = materials.Pop();
        int dup;
        // The same pointer may be listed more than once. Removing its other entries before the
        // delete prevents a second delete on a later pass. Mesh::material is not cleared here; in
        // the destructor the meshes are already gone by now.
        while ((dup = materials.IndexOf(m)) >= 0)
            materials.RemoveAt(dup);
        if (m != ModelMaterial::GetDefault())
            delete m;
    }
    firstMaterial = nullptr;
}

void Model::EnsureMaterials()
{
    ModelMaterial* shared = nullptr;
    for (uint32_t i = 0; i < meshCount; ++i)
    {
        if (meshes[i].material)
            continue;
        // Created only when the first mesh without a material turns up, then reused for the rest.
        // It is the model's own copy of the default, or an equal material it already had, so
        // changing it leaves the global default alone.
        if (!shared)
            shared = ShareMaterial(*ModelMaterial::GetDefault());
        meshes[i].material = shared;
    }
    // firstMaterial is the first material in list order that has a name, and null if none has.
    // GetFirstTexture depends on it, so run this again after the materials change.
    firstMaterial = nullptr;
    for (ModelMaterial* m : materials)
        if (m->name)
        {
            firstMaterial = m;
            break;
        }
}

void Model::LoadTextures(FilterState* filterState, WrapState* wrapState)
{
    for (ModelMaterial* mat : materials)
    {
        // Materials that already have a texture are skipped, so a repeated call fills in only what
        // is missing. The shared default material is not modified.
        if (mat->texture || mat == ModelMaterial::GetDefault())
            continue;
        Texture2D* t = mat->texturePath ? LoadTexture(mat->texturePath, filterState, wrapState, false) : nullptr;
        if (!t && mat->name && fileName)
        {
            // Second try: the material's name next to the model file.
            const std::string f(fileName);
            size_t cut = std::string::npos;
            // Finds the last slash, testing indices from the end down to 1. For "data/car/body.x"
            // cut is 8, so the first 9 characters, "data/car/", go in front of the material name.
            // Backslashes are tried only if no forward slash was found.
            for (size_t i = f.size(); i-- > 1;)
                if (f[i] == '/')
                {
                    cut = i;
                    break;
                }
            if (cut == std::string::npos)
                for (size_t i = f.size(); i-- > 1;)
                    if (f[i] == '\\')
                    {
                        cut = i;
                        break;
                    }
            if (cut != std::string::npos)
            {
                const std::string candidate = f.substr(0, cut + 1) + mat->name;
                t = LoadTexture(candidate.c_str(), filterState, wrapState, false);
                // The path is replaced only after a successful load, so a failed second try keeps
                // the original one.
                if (t)
                    mat->SetTexturePath(candidate.c_str());
            }
        }
        mat->texture = t ? t : Graphics::NullTexture();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Buffers and source data

void Model::ComputeBufferSizes()
{
    vertexBytes = 0;
    indexBytes = 0;
    for (uint32_t i = 0; i < meshCount; ++i)
    {
        meshes[i].model = this;
        vertexBytes += GetVertexTypeStride(meshes[i].vertexType) * meshes[i].vertexCount;
        // The index count is rounded up to an even number so that each mesh's run of 16-bit
        // indices fills a multiple of 4 bytes: 7 indices count as 8 and take 16 bytes.
        indexBytes += ((meshes[i].indexCount + 1) & ~1u) * 2;
    }
}

void Model::ReleaseSourceData()
{
    // Data is dropped only if there is a file name to restore it from, so models built in code
    // keep theirs. A null pointer in mesh 0 means it has already been released.
    if (!meshes || meshCount == 0 || !fileName || !meshes[0].vertices)
        return;
    if (attachment && attachmentDelete)
        attachmentDelete(attachment);
    // Cleared so that neither the destructor nor a later release deletes the attachment again.
    attachment = nullptr;
    if (fromPod)
    {
        for (uint32_t i = 0; i < meshCount; ++i)
        {
            Mesh& m = meshes[i];
            // With keepPodScene the nodes stay available for frame and matrix queries, and only
            // the bulky face and vertex streams are freed.
            if (m.podMesh && keepPodScene)
            {
                PodMesh& pm = *m.podMesh;
                pm.faces.Free();
                pm.interleaved.clear();
                pm.interleaved.shrink_to_fit();
                PodData* streams[] = {&pm.vertex, &pm.normals, &pm.tangents, &pm.binormals, &pm.colours,
                                      &pm.boneIdx, &pm.boneWeight};
                for (PodData* s : streams)
                    s->Free();
                for (PodData& s : pm.uvw)
                    s.Free();
            }
            // These pointers lead into the data being freed, so they are cleared whether or not
            // the scene itself stays.
            m.vertices = nullptr;
            m.indices = nullptr;
        }
        if (!keepPodScene)
        {
            delete podScene;
            podScene = nullptr;
            // The node and mesh records went away with the scene, so every pointer to them is
            // cleared. podNodeIndex and the other indices keep their values.
            for (uint32_t i = 0; i < meshCount; ++i)
            {
                meshes[i].podNode = meshes[i].podParentNode = nullptr;
                meshes[i].podMesh = nullptr;
            }
        }
        return;
    }
    if (fileImage)
    {
        delete[] fileImage;
        fileImage = nullptr;
        fileImageSize = 0;
        for (uint32_t i = 0; i < meshCount; ++i)
        {
            meshes[i].vertices = nullptr;
            meshes[i].indices = nullptr;
        }
    }
}

void* Model::RestoreSourceData()
{
    if (meshCount == 0 || !meshes)
        return nullptr;
    // Returns at once when the data is present. Without a file name there is nothing to reload, so
    // the result is then null.
    if (meshes[0].vertices || !fileName)
        return meshes[0].vertices;
    // A locked model is reported, but this function does not return because of it.
    if (locked)
    {
        std::string text = std::string("error accessing user data(locked) for ") + fileName;
        ReportAssert("ERROR", text.c_str(), __FILE__, __LINE__, nullptr);
    }
    bool ok = fromPod ? RestorePodSourceData(*this) : RestoreGlmSourceData(*this);
    if (!ok)
        return nullptr;
    // Reloaded data has not had its normals repaired or its tangents built, so that work is
    // repeated after each restore.
    PrepareVertices();
    return meshes[0].vertices;
}

namespace
{
// Repairs one normal in place. A NaN x gives straight up (0, 1, 0), a near-zero vector is replaced
// by the signs of its components, and a shorter than unit vector is scaled up. A squared length of
// 0.999999 or more is left unchanged.
void ModelFixNormal(float* n)
{
    if (std::isnan(n[0]))
    {
        n[0] = 0, n[1] = 1, n[2] = 0;
        return;
    }
    const float sq = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (sq < 1e-9f)
    {
        // The length is too small to divide by reliably, so only the direction of each component
        // is kept: (0.00001, 0, -0.00002) has a squared length of 5e-10 and becomes (1, 0, -1),
        // which is not unit length. An exact zero vector becomes (0, 1, 0).
        for (int k = 0; k < 3; ++k)
            n[k] = n[k] > 0 ? 1.0f : (n[k] < 0 ? -1.0f : 0.0f);
        if (n[0] == 0 && n[1] == 0 && n[2] == 0)
            n[1] = 1.0f;
        return;
    }
    if (sq < 0.999999f)
    {
        float inv = 1.0f / std::sqrt(sq);
        // Two Newton steps refine the inverse square root. An exact value stays put: for sq =
        // 0.25, inv = 2 and the factor is 1.5 - 0.5 * 0.25 * 4 = 1.
        inv = inv * (1.5f - 0.5f * sq * inv * inv);
        inv = inv * (1.5f - 0.5f * sq * inv * inv);
        for (int k = 0; k < 3; ++k)
            n[k] *= inv;
    }
}

// Where the normal, tangent and texture coordinates of a tangent-frame vertex type lie, from the device's
// layout table (the two types place their texture coordinates after the 16-byte tangent, not before it).
struct ModelTangentLayout
{
    // Byte offsets within a vertex; ModelBuildTangents takes a negative one to mean that the
    // layout lacks the attribute.
    int32_t normal, tangent, uv;
};

ModelTangentLayout ModelTangentLayoutOf(uint8_t vertexType)
{
    const VertexBufferType type = static_cast<VertexBufferType>(vertexType);
    return {GetVertexAttributeOffset(type, ATTR_NOR), GetVertexAttributeOffset(type, ATTR_TAN),
            GetVertexAttributeOffset(type, ATTR_UV0)};
}

// Writes a tangent with a handedness sign into every vertex, in place. The first loop sums the
// tangent and bitangent of each triangle at its corners; the second makes the sum perpendicular to
// the normal and normalises it. Normals must already be repaired, and the indices are read as a
// triangle list.
void ModelBuildTangents(Mesh& m, uint32_t stride)
{
    const ModelTangentLayout at = ModelTangentLayoutOf(m.vertexType);
    if (at.normal < 0 || at.tangent < 0 || at.uv < 0)
        return;
    uint8_t* base = static_cast<uint8_t*>(m.vertices);
    std::vector<Vector3> tan(m.vertexCount, Vector3{0, 0, 0}), bit(m.vertexCount, Vector3{0, 0, 0});
    if (m.indices)
        for (uint32_t t = 0; t + 2 < m.indexCount; t += 3)
        {
            const uint16_t i[3] = {m.indices[t], m.indices[t + 1], m.indices[t + 2]};
            // An index outside the vertex data would read and write past the arrays, so the whole
            // triangle is dropped.
            if (i[0] >= m.vertexCount || i[1] >= m.vertexCount || i[2] >= m.vertexCount)
                continue;
            float p[3][3], uv[3][2];
            for (int k = 0; k < 3; ++k)
            {
                std::memcpy(p[k], base + i[k] * stride, 12);
                std::memcpy(uv[k], base + i[k] * stride + at.uv, 8);
            }
            const Vector3 e1{p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const Vector3 e2{p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
            const float du1 = uv[1][0] - uv[0][0], dv1 = uv[1][1] - uv[0][1];
            const float du2 = uv[2][0] - uv[0][0], dv2 = uv[2][1] - uv[0][1];
            const float det = du1 * dv2 - du2 * dv1;
            // A determinant of 0 means the texture coordinates span no area; 1 avoids dividing by
            // zero. Example: edges (2,0,0) and (0,2,0) with uv steps (1,0) and (0,1) give det 1,
            // tangent (2,0,0) and bitangent (0,2,0).
            const float r = det == 0.0f ? 1.0f : 1.0f / det;
            const Vector3 tv{(e1.x * dv2 - e2.x * dv1) * r, (e1.y * dv2 - e2.y * dv1) * r, (e1.z * dv2 - e2.z * dv1) * r};
            const Vector3 bv{(e2.x * du1 - e1.x * du2) * r, (e2.y * du1 - e1.y * du2) * r, (e2.z * du1 - e1.z * du2) * r};
            for (int k = 0; k < 3; ++k)
            {
                // Vertices shared by several triangles collect all their contributions, which
                // smooths the tangents across them.
                tan[i[k]] = tan[i[k]] + tv;
                bit[i[k]] = bit[i[k]] + bv;
            }
        }
    for (uint32_t v = 0; v < m.vertexCount; ++v)
    {
        float n[3], t4[4];
        std::memcpy(n, base + v * stride + at.normal, 12);
        const Vector3 nv{n[0], n[1], n[2]};
        // Subtracts the part that lies along the normal. This gives a perpendicular result only
        // for a unit normal.
        Vector3 t = tan[v] - nv * (nv.x * tan[v].x + nv.y * tan[v].y + nv.z * tan[v].z);
        // The length in double: the squares of a tangent over a large mesh overflow a float, and a tangent
        // "normalised" by an infinite length would come out as the zero vector. A tangent that is itself
        // infinite or NaN takes the fallback as a zero one does.
        const double len = std::sqrt(double(t.x) * t.x + double(t.y) * t.y + double(t.z) * t.z);
        float hand = 1.0f;
        // Vertices that no triangle used have a zero sum and take the fallback, as do all vertices
        // of a mesh without indices. Their sign stays 1.
        if (std::isfinite(len) && len > 0.0)
        {
            t = t * static_cast<float>(1.0 / len);
            const Vector3 c{nv.y * t.z - nv.z * t.y, nv.z * t.x - nv.x * t.z, nv.x * t.y - nv.y * t.x};
            // The sign tells whether cross(normal, tangent) agrees with the summed bitangent. With
            // normal (0,0,1) and bitangent (0,2,0), tangent (1,0,0) gives 1; mirroring u turns the
            // tangent to (-1,0,0) and gives -1.
            hand = (c.x * bit[v].x + c.y * bit[v].y + c.z * bit[v].z) < 0.0f ? -1.0f : 1.0f;
        }
        else
        {
            // The x axis of the rotation that turns the forward axis onto the normal: perpendicular to it.
            t = Quaternion::FromDirection(nv).GetAxisX();
        }
        t4[0] = t.x, t4[1] = t.y, t4[2] = t.z, t4[3] = hand;
        std::memcpy(base + v * stride + at.tangent, t4, 16);
    }
}
} // namespace

void Model::PrepareVertices()
{
    for (uint32_t i = 0; i < meshCount; ++i)
    {
        Mesh& m = meshes[i];
        if (!m.vertices)
            continue;
        const uint32_t stride = GetVertexTypeStride(m.vertexType);
        // Only these vertex types get their normals repaired; the others pass through unchanged.
        // The order matters, as ModelBuildTangents projects onto the normals fixed here.
        if (m.vertexType == 3 || m.vertexType == 21 || m.vertexType == 22 || m.vertexType == 27)
        {
            const int32_t normal = GetVertexAttributeOffset(static_cast<VertexBufferType>(m.vertexType), ATTR_NOR);
            // Points at the first vertex's normal, so adding the stride steps from normal to
            // normal. memcpy avoids any need for the data to be aligned for floats.
            uint8_t* base = static_cast<uint8_t*>(m.vertices) + normal;
            for (uint32_t v = 0; v < m.vertexCount; ++v)
            {
                float n[3];
                std::memcpy(n, base + v * stride, 12);
                ModelFixNormal(n);
                std::memcpy(base + v * stride, n, 12);
            }
        }
        if (m.vertexType == 22 || m.vertexType == 27)
            ModelBuildTangents(m, stride);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Mesh trees

void Model::BuildMeshTreeFromNodes()
{
    rootMeshes.Clear();
    // All links are cleared before any is made, because a parent can come later in the array than
    // its child and would otherwise lose that child again.
    for (uint32_t i = 0; i < meshCount; ++i)
    {
        meshes[i].parent = nullptr;
        meshes[i].children.Clear();
    }
    for (uint32_t i = 0; i < meshCount; ++i)
    {
        // Mesh i is matched with node i. A parent index outside the mesh array, such as 5 with 3
        // meshes, makes the mesh a root, and without a scene every mesh is a root.
        const int p = podScene && i < podScene->NumNode() ? podScene->nodes[i].idxParent : -1;
        if (p < 0 || uint32_t(p) >= meshCount)
        {
            rootMeshes.Add(&meshes[i]);
            continue;
        }
        meshes[i].parent = &meshes[p];
        meshes[p].children.Add(&meshes[i]);
    }
}

void Model::BuildMeshTreeFromLimbs()
{
    rootMeshes.Clear();
    for (uint32_t i = 0; i < meshCount; ++i)
    {
        meshes[i].children.Clear();
        meshes[i].parent = nullptr;
        // A mesh that ends up as a root has no parent to be relative to, so its local transform
        // equals its model-space one.
        meshes[i].localTransform = meshes[i].transform;
    }
    for (uint32_t i = 0; i < meshCount; ++i)
    {
        Mesh& m = meshes[i];
        // The mesh's index serves as the limb id. A mesh without a limb becomes a root.
        Limb* limb = FindLimbById(static_cast<int>(m.meshIndex));
        if (limb)
        {
            if (limb->tracks[0])
                m.animated = 1;
            if (limb->parent && limb->parent->boneIndex == -1)
            {
                Mesh* p = FindMesh(limb->parent->name);
                // Refuses a link to itself or to one of its own descendants, which would close a
                // loop. If A already hangs below B, then B cannot go below A and becomes a root
                // instead.
                if (p && p != &m && !p->IsDescendantOf(&m))
                {
                    p->children.Add(&m);
                    m.parent = p;
                    // A linked mesh takes both matrices from its limb, replacing the values set in
                    // the first loop. The continue keeps it out of rootMeshes.
                    m.localTransform = limb->bindLocal;
                    m.transform = limb->world;
                    continue;
                }
            }
        }
        rootMeshes.Add(&m);
    }
}

// ---------------------------------------------------------------------------------------------------------
// POD frames

void Model::SetPodFrame(float frame)
{
    // The frame is remembered even when no scene is present. With a scene, the matrices from
    // GetLocalMatrix and GetModelMatrix follow it.
    podFrame = frame;
    if (podScene)
        podScene->SetFrame(frame);
}

// ---------------------------------------------------------------------------------------------------------
// Registry walks

void ReleaseLevelModelData()
{
    // The models themselves stay in the list, and RestoreSourceData can bring their data back when
    // it is needed.
    for (int i = 0; i < Model::ManagedCount(); ++i)
        if (Model::ManagedAt(i)->levelScoped)
            Model::ManagedAt(i)->ReleaseSourceData();
}

void PurgeLevelModels()
{
    for (int i = 0; i < Model::ManagedCount();)
    {
        Model* m = Model::ManagedAt(i);
        if (m->levelScoped)
        {
            // A level model still in use must not be deleted, so it gives up only its source data.
            // One with no references is deleted outright.
            if (m->refCount != 0)
                m->ReleaseSourceData();
            else
            {
                delete m; // the last model moves into slot i: visit it next
                continue;
            }
        }
        ++i;
    }
}

// Deletes every managed model whose flag equals the argument, whatever its reference count, so no
// one may still hold a pointer to one of them.
void DeleteModelsByScope(uint8_t levelScoped)
{
    for (int i = 0; i < Model::ManagedCount();)
    {
        Model* m = Model::ManagedAt(i);
        if (m->levelScoped == levelScoped)
        {
            // Deleting puts another model into slot i, so the index is not advanced.
            delete m;
            continue;
        }
        ++i;
    }
}

Model* FindModelByPath(const char* fragment)
{
    // strstr finds an empty string in every path, so an empty fragment would return the first
    // named model; it is refused instead. Otherwise the first match in list order is returned.
    if (!fragment || !*fragment)
        return nullptr;
    for (int i = 0; i < Model::ManagedCount(); ++i)
    {
        Model* m = Model::ManagedAt(i);
        if (m->fileName && std::strstr(m->fileName, fragment))
            return m;
    }
    return nullptr;
}

namespace
{
uint32_t g_modelResets = 0;
}

void ResetModels()
{
    // The loop ends because each deletion takes the model off the managed list. Going from the end
    // means no other model has to move.
    while (Model::ManagedCount() > 0)
        delete Model::ManagedAt(Model::ManagedCount() - 1);
    // Code that keeps Model pointers can save ModelResetCount() with them: a different value later
    // means those models have been deleted.
    ++g_modelResets;
}

uint32_t ModelResetCount() { return g_modelResets; }
