/*
 * Collects the diffuse texture names of a tank's mesh nodes, turns them into textures for drawing,
 * and renders the tank's camouflage from its paint. AddMesh has to run for the nodes before Build
 * or BuildAtlas, since both walk the mesh list and reach the names through the index kept in each
 * entry. Build gives each node a texture pair, while BuildAtlas hands two packed atlases to the
 * indexer. The camouflage is independent of both: GenerateCamouflage draws noise into a square
 * target and keeps only its colour texture.
 */
#include "Game/GameObjects/ObjectModels/TankAsm/AsmTexBuilder.h"

#include "Game/GameObjects/ObjectModels/TankAsm/AsmMesh.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/MeshIndexer.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/Texture/AtlasBuilder.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/Texture2DOGL.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/math/Random.h"
#include "SDK/math/Vector4.h"
#include "SDK/utils/Debug.h"

#include <cstring>
#include <vector>

namespace
{
bool g_tankAsmTextureFilter = false;
} // namespace

bool GetTankAsmTextureFilter() { return g_tankAsmTextureFilter; }
void SetTankAsmTextureFilter(bool on) { g_tankAsmTextureFilter = on; }

namespace asm_tex_builder
{
int g_textureReduction = 0;

// A file texture of the loader's cache is shared; only the textures the builder made itself are freed.
void DropOwned(Texture2D*& texture)
{
    // A file name marks a texture as the cache's, so deleting one here would leave the cache with
    // a dead pointer. The caller's pointer is nulled in either case.
    if (texture && !texture->GetFileName())
        delete texture;
    texture = nullptr;
}
} // namespace asm_tex_builder

int& AsmTexBuilder::TextureReduction() { return asm_tex_builder::g_textureReduction; }

AsmTexBuilder::~AsmTexBuilder() { Clear(); }

int AsmTexBuilder::FindTexture(const char* name) const
{
    if (!name)
        return -1;
    for (int i = 0; i < m_textures.Length(); ++i)
        if (std::strcmp(m_textures[i].name, name) == 0)
            return i;
    return -1;
}

int AsmTexBuilder::FindOrAddTexture(const char* name)
{
    const int found = FindTexture(name);
    if (found >= 0)
        return found;
    // The count stops at 512, so an endless string is not scanned to its end. A name of 511
    // characters is still accepted and fills the 512-byte buffer together with its terminator.
    if (!name || strnlen(name, kMaxTextureName + 1) > kMaxTextureName)
        return -1;
    TTexData entry;
    std::memcpy(entry.name, name, std::strlen(name) + 1);
    m_textures.Add(entry);
    return m_textures.Length() - 1;
}

void AsmTexBuilder::AddMesh(AsmMesh* mesh, const char* texName)
{
    KV_ASSERT_MSG(mesh, "Expression: mesh");
    KV_ASSERT_MSG(texName, "Expression: texName");
    if (!mesh || !texName)
        return;
    const int texture = FindOrAddTexture(texName);
    if (texture < 0)
        return;
    TMeshData entry;
    entry.mesh = mesh;
    // An index rather than a pointer, so the entry stays right while the texture list grows. It
    // holds until Clear, which empties both lists together.
    entry.texture = texture;
    m_meshes.Add(entry);
}

void AsmTexBuilder::Clear()
{
    asm_tex_builder::DropOwned(m_camouflage);
    m_camouflagePending = false;
    for (TTexData& t : m_textures)
    {
        // The loader's cache keeps the file textures; the nodes lose their pointers with the list.
        t.texD = nullptr;
        t.texN = nullptr;
    }
    m_textures.Clear();
    m_meshes.Clear();
    m_built = false;
}

void AsmTexBuilder::Build(bool discardCamouflage)
{
    if (discardCamouflage)
        asm_tex_builder::DropOwned(m_camouflage);
    else if (!m_camouflage)
        GenerateCamouflage();
    char name[kMaxTextureNameBuffer];
    for (TTexData& t : m_textures)
    {
        t.texD = MakeTextureFileName(t.name, "_D.tga", name, sizeof(name))
                     ? LoadTexture(name, FilterState::Trilinear, WrapState::Repeat, false)
                     : nullptr;
        // The fallback covers both a name that could not be formed and a file that did not load,
        // so a part with a missing diffuse is still drawn.
        if (!t.texD)
            t.texD = LoadTexture(kFallbackDiffuse, FilterState::Trilinear, WrapState::Repeat, false);
        t.texN = MakeTextureFileName(t.name, "_N.tga", name, sizeof(name))
                     ? LoadTexture(name, FilterState::Trilinear, WrapState::Repeat, false)
                     : nullptr;
        if (!t.texN)
            t.texN = LoadTexture(kFallbackNormal, FilterState::Trilinear, WrapState::Repeat, false);
    }
    for (TMeshData& m : m_meshes)
    {
        const TTexData& t = m_textures[m.texture];
        KV_ASSERT_MSG(t.texD, "Expression: td->texD");
        KV_ASSERT_MSG(t.texN, "Expression: td->texN");
        m.mesh->SetTextures(t.texD, t.texN);
    }
    m_built = true;
}

bool AsmTexBuilder::BuildAtlas()
{
    if (!m_indexer || m_meshes.Length() == 0)
        return false;
    for (TMeshData& m : m_meshes)
        m.mesh->RegisterWithIndexer(m_indexer);
    // Normal first, diffuse second, each packed from the same nodes, so the blobs line up.
    char name[kMaxTextureNameBuffer];
    Texture2D* atlases[2] = {nullptr, nullptr};
    AtlasBuilder atlas;
    const char* const suffixes[2] = {"_N.dds", "_D.dds"};
    for (int k = 0; k < 2; ++k)
    {
        atlas.Clear();
        for (TMeshData& m : m_meshes)
        {
            // A name that cannot be formed is passed on as an empty string instead of being
            // skipped, so each mesh still gets a blob and the two rounds stay in step.
            if (!MakeTextureFileName(m_textures[m.texture].name, suffixes[k], name, sizeof(name)))
                name[0] = '\0';
            m.blob = atlas.AddTexture(m.mesh->mainMesh, name);
        }
        if (!atlas.Build(&atlases[k]))
        {
            DebugLog("\ntank textures: the %s atlas could not be made", k == 0 ? "normal" : "diffuse");
            // When the diffuse round fails, the normal atlas of the first round already exists and
            // has not been handed to the indexer, so it is freed here.
            asm_tex_builder::DropOwned(atlases[0]);
            return false;
        }
    }
    // The atlas object now holds the diffuse round. Its placements serve both textures, since an
    // indexer entry takes a single offset and scale.
    for (const TMeshData& m : m_meshes)
    {
        float u = 0.0f, v = 0.0f, scale = 1.0f;
        atlas.GetUV(m.blob, &u, &v, &scale);
        m_indexer->SetUVTransform(m.mesh->indexerEntry, u, v, scale);
    }
    m_indexer->SetTextures(0, atlases[1], atlases[0]);
    m_built = true;
    return true;
}

void AsmTexBuilder::GenerateCamouflage()
{
    // Cleared before the checks below, so a deferred request is tried once and not repeated on
    // each draw when there is no device. Those early returns leave an existing camouflage in
    // place.
    m_camouflagePending = false;
    Graphics* device = Graphics::GetInstance();
    if (!device || !device->renderer || !device->renderer->elevenParam)
        return;
    // The size has to be read before the old texture is dropped, because a repaint keeps the width
    // of the texture it replaces.
    const int size = CamouflageSize(m_camouflage ? m_camouflage->width : 0, TextureReduction());
    asm_tex_builder::DropOwned(m_camouflage);
    Vector3 colours[PAINT_COLORS];
    m_paint.GetColorVectors(colours);
    // Five colours of three floats. If the paint has fewer than five, the remaining entries stay
    // zero.
    float flat[15] = {};
    for (int c = 0; c < 5 && c < PAINT_COLORS; ++c)
    {
        flat[c * 3] = colours[c].x;
        flat[c * 3 + 1] = colours[c].y;
        flat[c * 3 + 2] = colours[c].z;
    }
    // The seed is narrowed to 32 bits and then sign-extended, so -1 becomes a 64-bit value with
    // all bits set rather than 4294967295. Changing the casts would change the pattern of paints
    // with negative seeds.
    Random random(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(m_paint.m_patternSeed))));
    float constants[44];
    // The constants are drawn before the noise from the same generator, so swapping the two steps
    // would alter both for a given seed.
    MakeCamouflageConstants(random, flat, constants);
    std::vector<uint32_t> noise(256 * 256);
    for (uint32_t& word : noise)
        word = static_cast<uint32_t>(random.NextU64() >> 32);
    Texture2D* noiseTexture = CreateTextureFromRGBA256(noise.data());
    RenderBufferOGL* target = RenderBufferOGL::Create(size, size, ATTACH_TEXTURE, 0, 0,
                                                      static_cast<int32_t>(TextureFormat::RGBA8), FilterState::Linear,
                                                      1, nullptr);
    // Either object may be missing, and deleting null does nothing. The old camouflage is already
    // gone, so m_camouflage stays null after this return.
    if (!noiseTexture || !target || !target->color0)
    {
        delete noiseTexture;
        delete target;
        return;
    }
    RenderBuffer* previous = device->GetCurrentRenderBuffer();
    device->BeginRenderPass(target);
    device->depthState = DepthOff;
    device->blendState = BlendOpaque;
    device->rasterizerState = RasterNoCull;
    noiseTexture->SetWrapState(WrapState::Repeat);
    device->SetPendingTexture(0, noiseTexture);
    Vector4 vectors[11];
    for (int i = 0; i < 11; ++i)
        vectors[i] = Vector4(constants[i * 4], constants[i * 4 + 1], constants[i * 4 + 2], constants[i * 4 + 3]);
    device->renderer->DrawWideUniform(vectors);
    m_camouflage = target->color0;
    target->color0 = nullptr; // the texture outlives its framebuffer
    m_camouflage->SetWrapState(WrapState::Repeat);
    if (previous && previous != target)
    {
        // Back to the caller's pass with nothing of it cleared: every target keeps what was drawn before.
        int32_t colourLoads[3];
        // The load actions are changed only for the rebind and put back afterwards, so the
        // buffer's later passes clear or load as their owner configured them.
        for (int k = 0; k < 3; ++k)
        {
            colourLoads[k] = previous->colorLoadActions[k];
            previous->SetColorLoadAction(0, k);
        }
        const int32_t depthLoad = previous->depthLoadAction;
        const int32_t stencilLoad = previous->stencilLoadAction;
        previous->SetDepthLoadAction(0);
        previous->SetStencilLoadAction(0);
        device->BeginRenderPass(previous);
        for (int k = 0; k < 3; ++k)
            previous->SetColorLoadAction(colourLoads[k], k);
        previous->SetDepthLoadAction(depthLoad);
        previous->SetStencilLoadAction(stencilLoad);
    }
    // Slot 0 still refers to the noise texture, so it is emptied before that texture is deleted.
    device->SetPendingTexture(0, nullptr);
    delete target;
    delete noiseTexture;
}

bool AsmTexBuilder::MakeTextureFileName(const char* name, const char* suffix, char* out, int outSize)
{
    if (!out || outSize <= 0)
        return false;
    out[0] = '\0';
    if (!name || !suffix)
        return false;
    const size_t nameLen = strnlen(name, kMaxTextureName + 1);
    const size_t suffixLen = strnlen(suffix, kMaxTextureName + 1);
    if (nameLen > kMaxTextureName)
        return false;
    // Searches backwards for the last '_': "hull_D.tga" with "_N.tga" gives baseLen 4, total 10
    // and "hull_N.tga", while "hull.tga" keeps all 8 characters and becomes "hull.tga_N.tga".
    size_t baseLen = nameLen;
    for (size_t i = nameLen; i > 0; --i)
        if (name[i - 1] == '_')
        {
            baseLen = i - 1;
            break;
        }
    const size_t total = baseLen + suffixLen;
    if (total > kMaxTextureName || total + 1 > static_cast<size_t>(outSize))
        return false;
    std::memcpy(out, name, baseLen);
    std::memcpy(out + baseLen, suffix, suffixLen);
    out[total] = '\0';
    return true;
}

int AsmTexBuilder::CamouflageSize(int currentWidth, int reduction)
{
    if (currentWidth > 0)
        return currentWidth;
    // Clamped to 0..10 because shifting by a negative count is undefined. A reduction of 3 gives
    // 128 and a reduction of 10 gives 1.
    if (reduction < 0)
        reduction = 0;
    if (reduction > 10)
        reduction = 10;
    const int size = 1024 >> reduction;
    return size >= 1 ? size : 1;
}

// The order of the random draws is part of the result: adding, removing or moving one changes the
// pattern that an existing seed produces.
void AsmTexBuilder::MakeCamouflageConstants(Random& random, const float colours[15], float out[44])
{
    for (int c = 0; c < 5; ++c)
    {
        for (int k = 0; k < 3; ++k)
            out[c * 4 + k] = colours[c * 3 + k];
        out[c * 4 + 3] = 0.0f;
    }
    for (int k = 0; k < 4; ++k)
        out[20 + k] = 0.25f + 0.45f * random.Unit();
    // Each soft edge starts from its own threshold. With both draws at 0.5 the threshold is 0.475
    // and its edge 0.515. The four thresholds are drawn independently and are not sorted.
    for (int k = 0; k < 4; ++k)
        out[24 + k] = out[20 + k] + 0.02f + 0.04f * random.Unit();
    out[28] = 16.0f * random.Unit();
    out[29] = 16.0f * random.Unit();
    out[30] = 8.0f * random.Unit();
    out[31] = 16.0f + 64.0f * random.Unit();
    out[32] = 16.0f * random.Unit();
    out[33] = 16.0f * random.Unit();
    out[34] = out[35] = 0.0f;
    for (int k = 0; k < 4; ++k)
        out[36 + k] = 4.0f * random.Unit();
    out[40] = random.Unit();
    out[41] = random.Unit();
    out[42] = out[43] = 0.0f;
}
