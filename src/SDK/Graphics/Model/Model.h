#pragma once
#include "SDK/math/Matrix.h"
// Model: a shared mesh model read from a .glm or POD file (or built in code): a flat array of Mesh records,
// the materials, optional skeleton data (limbs, clips, skins) and, for POD models, the POD scene that drives
// node animation. Every model is registered in ManagedArray<Model,4096>, which is also the model cache.
#include <cstdint>

#include "SDK/DataStructures/Array.h"
#include "SDK/DataStructures/ManagedArray.h"
#include "SDK/Graphics/Model/Animation.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/ModelMaterial.h"

class BufferObject;
class FilterState;
class WrapState;
struct PodScene;

class Model : public ManagedArray<Model, 4096>
{
  public:
    Model();
    virtual ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Life cycle of the source data holders.
    void AddRef() { ++refCount; }
    void Release();

    // Lookups.
    Mesh* FindMesh(const char* meshName);
    Array<Mesh*> FindMeshes(const char* pattern);
    void HideMeshesByPrefix(const char* prefix);
    int CountVisibleMeshes() const;
    Texture2D* GetFirstTexture() const;
    void DumpMeshTree(void (*output)(const char* line));
    // Every mesh in order in the current colour (Mesh::DrawFlat), each with its model-space matrix then
    // world, its material's texture current; hidden meshes are skipped.
    void DrawFlat(const Matrix& world);

    // Materials (owned, except the shared default one).
    ModelMaterial* FindMaterialByName(const char* text);
    ModelMaterial* FindMaterialByTexturePath(const char* path);
    int AddMaterial(ModelMaterial* material);
    ModelMaterial* FindMaterial(ModelMaterial* material);
    // The model's first material equal to m, or a copy of m added to the model.
    ModelMaterial* ShareMaterial(ModelMaterial& m);
    void RemoveMaterial(ModelMaterial* material);
    void DeleteMaterials();
    void EnsureMaterials();
    // Loads the texture of every material that has none (texture loading lives with the textures).
    void LoadTextures(FilterState* filterState, WrapState* wrapState);

    // Buffers and source data.
    void ComputeBufferSizes();
    // Builds the GPU vertex and index buffers (nothing when they exist).
    void CreateBuffers();
    void ReleaseBuffers();
    // Lays the meshes out as the GPU buffers hold them, writing into the two destinations when given
    // (capacities in bytes) and setting every mesh's vertexOffset, baseVertex and indexOffset and every skin
    // stream's offset; false when the layout does not fit the capacities.
    bool PackBuffers(uint8_t* vertexDst, uint32_t vertexCap, uint8_t* indexDst, uint32_t indexCap,
                     bool releaseSkinStreams);
    void ReleaseSourceData();
    // Makes every mesh's vertex and index source data present (re-reading the model's file when it has been
    // released) and returns the first mesh's vertex data; null when the data cannot be made present.
    void* RestoreSourceData();
    void PrepareVertices();

    // Draws: every mesh (product of world and mesh transform) through its material pass, through the
    // built-in programs, or every skin through the skinned program. Unit 0 gets the mesh's texture.
    void Render(const Matrix& world);
    void RenderWithCurrentProgram(const Matrix& world);
    // Every visible mesh through the device's plain batch draw (Graphics::DrawVertexBatch) with the current
    // colour; unit 0 gets the mesh's texture (the null texture without a material).
    void RenderWithDrawVertexBatch(const Matrix& world);
    void RenderSkins(const Matrix& world);

    // Mesh trees.
    void BuildMeshTreeFromNodes();
    void BuildMeshTreeFromLimbs();

    // Skeletons and clips.
    AnimClip* FindClip(const char* clipName);
    AnimClip* LoadClip(const char* file);
    // The clips of a .gla image (not kept); file names the last clip when it alone is returned.
    AnimClip* LoadClipFromImage(const char* file, const uint8_t* image, uint32_t size);
    // Links every clip's tracks to its limbs' slots; false (nothing linked for it) for a clip whose index has
    // no limb slot.
    bool LinkClipTracks();
    void BuildSkinStreams();
    void ApplyClip(const AnimClip* clip, float time);
    void PlayClip(float time, int clipIndex);
    void PoseLimbs(float time, int slot);
    void BlendPoses(float timeA, int slotA, int slotB, float timeB, float weight);
    void UpdateBonePalette();
    Limb* FindLimb(const char* limbName);
    Limb* GetLimb(int index);
    Limb* FindLimbById(int meshIdx);
    Matrix GetLimbMatrix(const char* limbName);

    // POD frame ranges.
    void AddAnimation(const char* rangeName, float startFrame, float endFrame, float fps);
    void ClearAnimations();
    void ResetAnimations();
    float GetAnimationFrame(float time, int rangeIndex, bool loop) const;
    void SetPodFrame(float frame);

    // Sets fileName and nameSum.
    void SetFileName(const char* text);
    // Writes the model as a .glm file; false when it cannot be written (see the reader for the layout).
    bool SaveGlm(const char* file);
    // The .glm image of the model (what SaveGlm writes); false when a visible mesh has a vertex type the
    // format cannot hold.
    bool SerializeGlm(Array<uint8_t>& out);

    PodScene* podScene = nullptr;
    BufferObject* vertexBuffer = nullptr;
    BufferObject* indexBuffer = nullptr;
    uint8_t levelScoped = 1;
    int32_t refCount = 0;
    uint8_t* fileImage = nullptr;
    uint32_t fileImageSize = 0;
    int32_t stateAnimationId = -1;
    ModelMaterial* firstMaterial = nullptr;
    Mesh* meshes = nullptr; // owned when allocated by the model (ownsMeshes)
    Array<Mesh*> rootMeshes;
    Array<ModelMaterial*> materials;
    uint8_t keepPodScene = 0;
    uint8_t fromPod = 0;
    uint8_t locked = 0;
    uint8_t ownsMeshes = 0;
    char* fileName = nullptr;
    float loadScale = 1.0f;
    int32_t nameSum = 0;
    uint32_t meshCount = 0;
    uint32_t skinCount = 0;
    Vector3 boundsMin;
    Vector3 boundsMax;
    Vector3 boundsCentre;
    float boundsRadius = 0.0f;
    uint32_t vertexBytes = 0;
    uint32_t indexBytes = 0;
    void* userData = nullptr;
    void (*userDataRelease)(void*) = nullptr;
    void* attachment = nullptr;
    void (*attachmentDelete)(void*) = nullptr;

    Array<Limb*> limbs;
    Array<Limb*> rootLimbs;
    Array<AnimClip*> clips;
    Array<Skin*> skins;
    Array<AnimInfo*> animations;
    Matrix3x4* bonePalette = nullptr;
    float podFrame = 0.0f;

    // Allocates count meshes owned by the model (each with model and meshIndex set).
    void AllocateMeshes(uint32_t count);
    void FreeSkeleton();
    void FreeMeshArray();
};

// Sum of a text's characters taken as signed bytes (0 for null).
int32_t ModelNameSum(const char* text);
// A heap copy of a text (null stays null); freed with delete[].
char* ModelCopyText(const char* text);

// Registry walks.
void ReleaseLevelModelData();
void PurgeLevelModels();
void DeleteModelsByScope(uint8_t levelScoped);
Model* FindModelByPath(const char* fragment);
// Deletes every model (tests and shut-down).
void ResetModels();
// How many times ResetModels ran: a pointer to a model taken before it changed points at a deleted model.
uint32_t ModelResetCount();
