#pragma once
// Reading models: the model cache and its entry point LoadModel, the engine's own .glm format, POD import
// and the model list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Model;
class FilterState;
class WrapState;
struct PodMesh;
struct PodScene;

// The cache and the readers. fileName is relative to the data folder ("data/models/weapons/bullet.POD").
Model* LoadModel(const char* fileName, bool loadTextures = false, FilterState* filterState = nullptr,
                 WrapState* wrapState = nullptr);
Model* FindLoadedModel(const char* fileName, bool tryOtherExtension);
// LoadModel with linear filtering and clamped wrapping; the model stays for the whole run and gets its GPU
// buffers now (when a device exists).
Model* LoadPersistentModel(const char* fileName, bool loadTextures);
// A model kept for the run under a fixed name, loaded by the first Get. ResetModels deletes
// every model, kept ones too: after it Peek answers null and the next Get loads the model again, where a kept
// pointer would point at the deleted one.
class PersistentModelSlot
{
public:
    explicit PersistentModelSlot(const char* fileName, bool loadTextures = true)
        : m_fileName(fileName), m_loadTextures(loadTextures)
    {
    }
    Model* Get();
    Model* Peek() const;
    // The next Get asks the model cache again.
    void Forget() { m_model = nullptr; }

private:
    const char* m_fileName;
    bool m_loadTextures;
    Model* m_model = nullptr;
    uint32_t m_resets = 0;
};
void SetModelLoadScale(float scale);
float GetModelLoadScale();
// Loads every model named in "data/models/models_list.lst"; returns how many were obtained.
int LoadAllModels();
// The names of the list, one a line (blank lines skipped). Names longer than kModelListNameMax, holding
// "..", starting with '/' or holding a zero byte are refused with a log line.
constexpr size_t kModelListNameMax = 512;
std::vector<std::string> ParseModelList(const std::string& text);
// Loads the built-in model files (the device's start-up models): each one obtained stays for the run with
// its GPU buffers made now, and those not marked as keeping their CPU copy drop it. A file that cannot be
// read is named in the log and skipped. Returns how many were obtained.
int LoadBuiltinModelFiles();
constexpr int kBuiltinModelFileCount = 12;
extern const char* const kBuiltinModelFiles[kBuiltinModelFileCount];
extern const bool kBuiltinModelKeepsSource[kBuiltinModelFileCount];
// The screen-quad model the device makes at start-up (null without a device).
extern Model* g_ScreenQuadModel;
// The device's start-up models: the screen-quad model with its GPU buffers, then the built-in model files.
void CreateBuiltinModels();
// The device's end, while its GL context still exists: every model's GPU buffers are freed and the
// screen-quad model is deleted.
void ReleaseBuiltinModels();

// .glm files (little-endian): header, texture names, 132-byte mesh records, the mesh data, then (version 3)
// limbs, clips and skins. See GlmFile.cpp for the layout.
constexpr uint32_t GLM_MAGIC_V2 = 0x026D6C67u;
constexpr uint32_t GLM_MAGIC_V3 = 0x036D6C67u;
constexpr uint32_t GLM_HEADER_SIZE = 48;
constexpr uint32_t GLM_MESH_RECORD_SIZE = 132;
constexpr uint32_t GLM_LIMB_RECORD_SIZE = 208;
constexpr uint32_t GLM_INFLUENCE_SIZE = 24;
// True for the vertex types whose vertex data a .glm file holds.
bool GlmHoldsVertexData(uint8_t vertexType);

Model* LoadGlmModel(const char* fileName, bool loadTextures = false, FilterState* filterState = nullptr,
                    WrapState* wrapState = nullptr);
// Builds a model over a file image (taken over by the model on success, freed on failure); null for a
// malformed image, with *fault (when given) saying what is wrong. fileName names the model (it may be null
// for images that come from elsewhere).
Model* LoadGlmModelFromImage(const char* fileName, uint8_t* image, uint32_t size, const char** fault = nullptr);
bool RestoreGlmSourceData(Model& model);

// The log line of a model file that gives no model: "Model <file> not loaded: <reason>".
void LogModelNotLoaded(const char* fileName, const char* reason);

// POD files.
Model* LoadPodModel(const char* fileName, bool loadTextures = false, FilterState* filterState = nullptr,
                    WrapState* wrapState = nullptr);
// Builds a model from POD file bytes (not kept); null for a file that is not a consistent POD scene.
Model* LoadPodModelFromMemory(const char* fileName, const uint8_t* bytes, size_t size);
bool RestorePodSourceData(Model& model);
void ScalePodScene(PodScene& scene, float scale);
uint8_t SelectPodVertexType(const PodMesh& mesh);
// -1 light node, 0 mesh node, 1 camera node, 2 other (mesh nodes come first).
int PodNodeKind(const PodScene& scene, uint32_t node);
