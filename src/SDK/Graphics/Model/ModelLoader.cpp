// The model cache (the model registry searched by file name and load scale), LoadModel with its fallback
// between the two file formats, and the model list.
#include <cstring>
#include <string>
#include <vector>

#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

namespace
{
// Scale that new lookups are made under, and part of the cache key: ModelFindExact compares it
// exactly with each model's loadScale. A model whose loadScale is 1 is therefore not found while
// this is 2, and LoadModel goes to the file readers for it again.
float s_modelLoadScale = 1.0f;

// Gives the text after the last dot, without the dot, and an empty string when the name has none.
// The case is kept, so callers tell "POD" from "pod".
std::string ModelExtensionOf(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot ? std::string(dot + 1) : std::string();
}

// Cuts the name at its last dot and appends ext, which brings its own dot: "fx/fx_leaf.glm" with
// ".POD" gives "fx/fx_leaf.POD". A name without a dot simply gets ext appended.
std::string ModelWithExtension(const char* name, const char* ext)
{
    std::string s(name);
    const size_t dot = s.find_last_of('.');
    if (dot != std::string::npos)
        s.resize(dot);
    return s + ext;
}

// Walks the registry in order and returns the first match. The name sum is only a cheap filter,
// since different names can share a sum; strcmp then decides, so the match is case-sensitive.
Model* ModelFindExact(const char* name)
{
    const int32_t sum = ModelNameSum(name);
    for (int i = 0; i < Model::ManagedCount(); ++i)
    {
        Model* m = Model::ManagedAt(i);
        if (m->nameSum == sum && m->fileName && std::strcmp(m->fileName, name) == 0 &&
            m->loadScale == s_modelLoadScale)
            return m;
    }
    return nullptr;
}
} // namespace

// The position in this table is the link to kBuiltinModelKeepsSource, so an entry added, removed
// or moved here needs the same change there, and kBuiltinModelFileCount must follow.
const char* const kBuiltinModelFiles[kBuiltinModelFileCount] = {
    "data/models/others/dummy.glm",      "data/models/others/sphere.glm",  "data/models/others/box.glm",
    "data/models/others/cyl.glm",        "data/models/others/flat_arrow.POD", "data/models/fx/fx_insect.glm",
    "data/models/fx/fx_fish.glm",        "data/models/fx/fx_leaf.glm",     "data/models/fx/fx_bird.glm",
    "data/models/airplanes/plane_col.POD", "data/models/weapons/bullet.POD", "data/models/others/waypoint_arrow.POD"};
// True keeps the CPU copy of the file at the same index. For example, index 9 (plane_col.POD)
// keeps it and index 10 (bullet.POD) drops it once its buffers are made.
const bool kBuiltinModelKeepsSource[kBuiltinModelFileCount] = {true, true, true, true, true, false, false, false, false, true, false, true};

// Takes effect for later lookups only. Models found under the former scale stay in the registry,
// but are not matched again until that scale is set back.
void SetModelLoadScale(float scale)
{
    s_modelLoadScale = scale;
}

float GetModelLoadScale()
{
    return s_modelLoadScale;
}

// The exact name wins; only then is the same name tried with the other format's extension. The
// model returned can thus carry a different fileName from the one asked for. An extension holding
// neither "glm" nor "POD" in that exact case gets no second try.
Model* FindLoadedModel(const char* fileName, bool tryOtherExtension)
{
    if (!fileName || !*fileName)
        return nullptr;
    if (Model* m = ModelFindExact(fileName))
        return m;
    if (!tryOtherExtension)
        return nullptr;
    const std::string ext = ModelExtensionOf(fileName);
    std::string other;
    if (ext.find("glm") != std::string::npos)
        other = ModelWithExtension(fileName, ".POD");
    else if (ext.find("POD") != std::string::npos)
        other = ModelWithExtension(fileName, ".glm");
    else
        return nullptr;
    return ModelFindExact(other.c_str());
}

// Asks the cache for both formats before any file is read, so a cached .POD answers a request for
// the .glm of the same name. On a miss the reader of the requested format goes first, and whenever
// it gives null, for a damaged file as well as an absent one, the other format is tried.
Model* LoadModel(const char* fileName, bool loadTextures, FilterState* filterState, WrapState* wrapState)
{
    if (!fileName || !*fileName)
        return nullptr;
    if (Model* m = FindLoadedModel(fileName, true))
    {
        // The cached model may have been loaded without textures, so the request is passed on
        // here; on a miss the readers receive the flag themselves.
        if (loadTextures)
            m->LoadTextures(filterState, wrapState);
        return m;
    }
    const std::string ext = ModelExtensionOf(fileName);
    Model* m = nullptr;
    std::string other;
    if (ext.find("glm") != std::string::npos)
    {
        other = ModelWithExtension(fileName, ".POD");
        m = LoadGlmModel(fileName, loadTextures, filterState, wrapState);
        if (!m)
            m = LoadPodModel(other.c_str(), loadTextures, filterState, wrapState);
    }
    else if (ext.find("POD") != std::string::npos)
    {
        other = ModelWithExtension(fileName, ".glm");
        m = LoadPodModel(fileName, loadTextures, filterState, wrapState);
        if (!m)
            m = LoadGlmModel(other.c_str(), loadTextures, filterState, wrapState);
    }
    else
    {
        LogModelNotLoaded(fileName, "neither .glm nor .POD");
        return nullptr;
    }
    // Damaged files were named by their readers; a model with no file in either form is said here.
    if (!m && !FileSystem::Exists(fileName) && !FileSystem::Exists(other.c_str()))
        LogModelNotLoaded(fileName, ("no such file, nor " + other).c_str());
    return m;
}

void LogModelNotLoaded(const char* fileName, const char* reason)
{
    DebugLog("\nModel %s not loaded: %s", fileName ? fileName : "(null)", reason ? reason : "unknown fault");
}

// Both \r and \n end a line, so a Windows line end yields an empty line that is skipped:
// "a.glm\r\nb.POD" splits into "a.glm", "" and "b.POD". Order and duplicates are kept.
std::vector<std::string> ParseModelList(const std::string& text)
{
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string name = text.substr(pos, end - pos);
        // After a last line with no line end this is one past the text size, which the loop test
        // handles.
        pos = end + 1;
        if (name.empty())
            continue;
        // A cut name would load some other file; a name leaving the models folder is refused.
        if (name.size() > kModelListNameMax || !IsSafeRelativeName(name.c_str()) || name.find('\0') != std::string::npos)
        {
            DebugLog("\nmodels_list.lst: the name '%.64s' is refused", name.c_str());
            continue;
        }
        names.push_back(name);
    }
    return names;
}

namespace
{
// A model kept for the whole run: never level-scoped, and its GPU buffers made now rather than on its first
// draw. Without a device (a server, a tool) there is no GL to make them with; a draw needs a device anyway.
void ModelKeepForTheRun(Model& m)
{
    m.levelScoped = 0;
    if (Graphics::GetInstance())
        m.CreateBuffers();
}
} // namespace

// The model may come from the cache, so one first loaded for a level is turned into a kept one
// here, for its other users too.
Model* LoadPersistentModel(const char* fileName, bool loadTextures)
{
    Model* m = LoadModel(fileName, loadTextures, FilterState::Linear, WrapState::Clamp);
    if (m)
        ModelKeepForTheRun(*m);
    return m;
}

// The reset count tells whether the kept pointer is still alive: a model stored at count 3 is
// forgotten, not touched, once the count is 4. A failed load leaves null, so each later Get tries
// again.
Model* PersistentModelSlot::Get()
{
    if (m_resets != ModelResetCount())
        m_model = nullptr;
    if (!m_model)
    {
        m_model = LoadPersistentModel(m_fileName, m_loadTextures);
        // Without this stamp Peek would answer null for a model just loaded, and the next Get
        // would drop it.
        m_resets = ModelResetCount();
    }
    return m_model;
}

// Neither loads nor clears anything; a stale pointer stays in m_model until the next Get but is
// not handed out.
Model* PersistentModelSlot::Peek() const { return m_resets == ModelResetCount() ? m_model : nullptr; }

// The count includes models that were already cached, so a name listed twice counts twice. A
// missing or empty list gives 0.
int LoadAllModels()
{
    OutputDebugText("\nCALLING LOAD ALL ON MODEL!");
    File* f = FileSystem::Open("data/models/models_list.lst");
    if (!f)
        return 0;
    const int size = f->GetSize();
    std::string text;
    if (size > 0)
    {
        text.resize(size_t(size));
        // A short read discards the whole text, since its last name could be cut in the middle.
        if (f->Read(text.data(), size) != size)
            text.clear();
    }
    f->Close();
    delete f;
    int loaded = 0;
    for (const std::string& name : ParseModelList(text))
    {
        const std::string path = "data/models/" + name;
        if (Model* m = LoadModel(path.c_str()))
        {
            m->LinkClipTracks();
            ++loaded;
        }
    }
    return loaded;
}

int LoadBuiltinModelFiles()
{
    int n = 0;
    for (int i = 0; i < kBuiltinModelFileCount; ++i)
    {
        Model* m = LoadModel(kBuiltinModelFiles[i], false, FilterState::Linear, WrapState::Clamp);
        if (!m)
        {
            DebugLog("\nBuilt-in model %s could not be read: skipped", kBuiltinModelFiles[i]);
            continue;
        }
        // Buffers first: they are made from the CPU copy, which the released ones then drop for good
        // (their draws use the buffers and never read the file again).
        ModelKeepForTheRun(*m);
        if (!kBuiltinModelKeepsSource[i])
            m->ReleaseSourceData();
        ++n;
    }
    return n;
}

Model* g_ScreenQuadModel = nullptr;

// May be called again: the former screen quad is deleted first.
void CreateBuiltinModels()
{
    delete g_ScreenQuadModel;
    g_ScreenQuadModel = CreateScreenQuadModel();
    if (g_ScreenQuadModel)
    {
        g_ScreenQuadModel->ComputeBufferSizes();
        g_ScreenQuadModel->CreateBuffers();
    }
    LoadBuiltinModelFiles();
}

// The pointer is cleared so that a later CreateBuiltinModels does not delete the quad twice. The
// registered models stay in the registry and lose only their GPU buffers.
void ReleaseBuiltinModels()
{
    delete g_ScreenQuadModel;
    g_ScreenQuadModel = nullptr;
    for (int i = 0; i < Model::ManagedCount(); ++i)
        Model::ManagedAt(i)->ReleaseBuffers();
}
