/*
 * Builds clouds out of puffs, moves them with the wind and draws them as textured quads facing the
 * camera. The functions share one CloudLayerState: UpdateSceneClouds sets it up and generates the
 * clouds on first use, then UpdateClouds places, culls and sorts them and writes their vertices.
 * RenderCloudsOffscreen and CompositeClouds read the resulting buffer, batch list and puff count,
 * so the update has to come first. When a target exists, CompositeClouds copies its picture, so
 * the off-screen pass has to run before it.
 */
#include "SDK/SceneEffects/CloudLayer.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/SceneEffects/AmbientHelpers.h"
#include "SDK/math/Frustum.h"
#include "SDK/math/Random.h"
#include "SDK/math/Vector4.h"
#include "SDK/utils/CVar.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/File.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kCloudVertexBytes = 24; // position, RGBA bytes, uv
constexpr int kCloudPuffBytes = 4 * kCloudVertexBytes;

void CloudDropAtlas(CloudLayerState& s)
{
    // The null texture is shared and InitCloudLayer takes no reference on it, so none is given
    // back here. The two conditions must stay alike.
    if (s.atlas && s.atlas != Graphics::NullTexture())
    {
        s.atlas->ReleaseReference();
        if (s.atlas->referenceCount <= 0)
            delete s.atlas;
    }
    s.atlas = nullptr;
}

// Room for 12 puffs in each of 16 blobs per cloud at 96 bytes a puff: 36 clouds give 6912 puffs
// and 663552 bytes. A count of 0 is sized as 1, so the buffer is never empty.
uint32_t CloudBufferBytes(int cloudCount) { return uint32_t(12 * 16 * std::max(cloudCount, 1) * 96); }

// The one-byte puff masks; a file of another size is no atlas of ours and is refused.
Texture2D* CloudLoadAtlas()
{
    File* file = FileSystem::Open(CLOUD_ATLAS_FILE);
    if (!file)
        return nullptr;
    const int bytes = file->GetSize();
    file->Close();
    delete file;
    // Raw pixels carry no header, so the byte count (1024 * 1024 = 1048576) is the one thing that
    // can be checked before loading.
    if (!CloudAtlasSizeMatches(bytes))
        return nullptr;
    return LoadGreyRawTexture(CLOUD_ATLAS_FILE, kCloudAtlasSide, kCloudAtlasSide, WrapState::Clamp);
}

// Truncating comparison of two keys, as both sorts use: farthest (largest key) first.
bool CloudFarther(float a, float b) { return static_cast<long long>(a - b) > 0; }
} // namespace

CloudLayerState& GetCloudLayerState()
{
    static CloudLayerState state;
    return state;
}

bool SkyCloudsEnabled()
{
    static CVarInt clouds("sky_clouds", 0);
    return clouds.Get() == 1;
}

bool CloudLayerRuns(int detailLevel) { return detailLevel <= 0; }

bool CloudAtlasSizeMatches(long long bytes) { return bytes == (long long)kCloudAtlasSide * kCloudAtlasSide; }

// The remainder rounds to the nearest multiple of wrap, so the result can be negative: 3000 with a
// wrap of 4500 gives -1500.
float CloudWrap(float value, float wrap) { return std::remainder(value, wrap); }

void CloudLitColor(const uint8_t base[4], float d, const Vector3& sun, uint8_t out[4])
{
    d = std::clamp(std::isfinite(d) ? d : 0.0f, 0.0f, 1.0f);
    const float l = std::min(1.0f, 1.4f * std::min(1.0f, 0.75f * (d * d + 1.0f))) * 0.5f * base[3] / 255.0f;
    const float channel[3] = {sun.x, sun.y, sun.z};
    // The colour is already multiplied by the puff's alpha, as the premultiplied blend expects:
    // grey 240, alpha 255 and a sun channel of 1 give 120, next to an alpha of 128. The sun
    // channels must not be negative, since there is no lower clamp here; LightClouds limits them
    // to 0..1.
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<uint8_t>(std::min(255.0f, base[c] * l * channel[c]));
    out[3] = static_cast<uint8_t>(base[3] / 255.0f * 128.0f);
}

void InitCloudLayer(int cloudCount)
{
    CloudLayerState& s = GetCloudLayerState();
    if (!CloudLayerRuns(g_GraphicsInfo.qualityTier))
        return;
    // Frees what an earlier call made, so that calling this again neither leaks the buffer nor
    // keeps old puffs.
    ReleaseCloudLayer();
    s.cloudCount = std::clamp(cloudCount, 1, CloudLayerState::kClouds);
    for (int i = 0; i < CloudLayerState::kClouds; ++i)
    {
        s.records[i] = CloudRecord();
        // UpdateClouds sorts these pointers and reads through them, so they must all be set before
        // its first run.
        s.sorted[i] = &s.records[i];
    }
    s.batches[0] = 0;
    // Without a device the count and records are still set up, so clouds can be generated and
    // moved; UpdateClouds stops before the vertex fill because there is no buffer.
    if (!Graphics::GetInstance())
        return;
    s.atlas = CloudLoadAtlas();
    if (s.atlas && s.atlas != Graphics::NullTexture())
        s.atlas->AddReference();
    s.buffer = CreateVertexBuffer("clouds", CloudBufferBytes(s.cloudCount), true);
}

void ReleaseCloudLayer()
{
    CloudLayerState& s = GetCloudLayerState();
    CloudDropAtlas(s);
    delete s.buffer;
    s.buffer = nullptr;
    delete s.target;
    s.target = nullptr;
    for (CloudRecord& r : s.records)
        r = CloudRecord();
    // A count of 0 marks the layer as not made. Together with the cleared generated flag it makes
    // UpdateSceneClouds build everything again.
    s.cloudCount = 0;
    s.generated = false;
    s.batches[0] = 0;
    s.visiblePuffs = 0;
}

void UpdateSceneClouds()
{
    Scene* scene = GetScene();
    if (!SkyCloudsEnabled() || !CloudLayerRuns(g_GraphicsInfo.qualityTier) || !scene || !scene->camera)
        return;
    CloudLayerState& s = GetCloudLayerState();
    if (s.cloudCount == 0)
        InitCloudLayer(CloudLayerState::kClouds);
    // This must follow InitCloudLayer, because GenerateClouds returns at once while the count is
    // 0. The flag keeps the clouds from being rebuilt at each update, and the shared generator
    // gives up just one number, the seed.
    if (!s.generated)
        GenerateClouds(GlobalRandom().NextU32(), -1.0f);
    const Camera& c = *scene->camera;
    UpdateClouds(c.position, c.right, c.up, scene->frustum, scene->sceneTime);
}

void CreateCloudTarget(int screenWidth, int screenHeight)
{
    CloudLayerState& s = GetCloudLayerState();
    if (!CloudLayerRuns(g_GraphicsInfo.qualityTier) || !Graphics::GetInstance())
        return;
    const bool tall = screenHeight > screenWidth;
    // The target has a fixed size for each orientation, so a resize that keeps the orientation
    // reuses it. A square screen counts as wide.
    if (s.target && s.targetTall == tall)
        return;
    delete s.target;
    s.targetTall = tall;
    s.target = RenderBufferOGL::Create(tall ? 512 : 1024, tall ? 1024 : 512, ATTACH_TEXTURE, 0, 0, kFormatSRGBA8_2,
                                       FilterState::Linear, 0, nullptr);
    if (s.target)
    {
        // Transparent black adds nothing and hides nothing in a premultiplied blend, so pixels
        // without a puff leave the scene as it was.
        const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        s.target->SetClearColor(clear, 0);
        s.target->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
    }
}

void GenerateClouds(uint32_t seed, float baseHeight)
{
    CloudLayerState& s = GetCloudLayerState();
    if (!CloudLayerRuns(g_GraphicsInfo.qualityTier) || s.cloudCount <= 0)
        return;
    // A generator of the layer's own: the shared sequence every other system draws from keeps its place.
    Random random(seed);
    if (baseHeight < 0.0f)
    {
        const Scene* scene = GetScene();
        const GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
        const float top = terrain ? terrain->GetBounds().centre.y + terrain->GetBounds().half.y : 0.0f;
        baseHeight = 0.4f * std::max(0.0f, std::isfinite(top) ? top : 0.0f);
    }
    s.baseHeight = baseHeight;
    // With 36 clouds the spacing is 4500 / 6 = 750 units.
    const float spacing = CloudLayerState::kWrapSize / std::sqrt(float(s.cloudCount));
    for (int i = 0; i < CloudLayerState::kClouds; ++i)
    {
        CloudRecord& cloud = s.records[i];
        cloud.puffs.clear();
        cloud.order.clear();
        const int blobs = 6 + int(random.Int(11));
        const int perBlob = 6 + int(random.Int(7));
        std::vector<Vector3> centres(blobs);
        centres[0] = Vector3(-135.0f + 270.0f * random.Unit(), baseHeight + 45.0f * random.Signed(),
                             -135.0f + 270.0f * random.Unit());
        for (int j = 1; j < blobs; ++j)
        {
            // The signed remainder is -1, 0 or 1, so a blob grows from one of the three before it:
            // blob 5 from blob 2, 3 or 4. The limits keep the index among centres already placed;
            // blob 1 can only grow from blob 0.
            const int step = int32_t(random.NextU32()) % 2;
            const Vector3& from = centres[std::max(0, std::min(j - 1, j - 2 + step))];
            const float length = (18.0f + 9.0f * random.Unit()) * 2.5f;
            Vector3 dir(random.Signed(), -0.25f + 0.5f * random.Unit(), random.Signed());
            dir = dir.LengthSquared() > 0.0f ? dir.Normalized() : Vector3(1.0f, 0.0f, 0.0f);
            Vector3 c = from + dir * length;
            c.y = std::max(c.y, baseHeight);
            centres[j] = c;
        }
        for (int j = 0; j < blobs; ++j)
        {
            const Vector3 e((9.0f + 10.125f * random.Unit()) * 2.0f, (2.25f + 3.15f * random.Unit()) * 1.5f,
                            (9.0f + 10.125f * random.Unit()) * 2.0f);
            std::vector<Vector3> blob;
            for (int k = 0; k < perBlob; ++k)
                blob.push_back(centres[j] + Vector3(e.x * (2.0f * random.Unit() - 1.0f), e.y * (2.0f * random.Unit() - 1.0f),
                                                    e.z * (2.0f * random.Unit() - 1.0f)));
            // Puffs crowding another one of their blob add nothing but overdraw.
            for (size_t a = 0; a < blob.size(); ++a)
                for (size_t b = a + 1; b < blob.size(); ++b)
                    if ((blob[b] - blob[a]).LengthSquared() < 270.0f)
                    {
                        // The erased index is always above a, so the first puff of a blob survives
                        // and no cloud ends up empty; the read of puffs[0] below relies on that.
                        // The break leaves the loop after one removal, so each a drops at most one
                        // neighbour.
                        blob.erase(blob.begin() + long(b));
                        break;
                    }
            for (const Vector3& p : blob)
            {
                CloudPuff puff;
                puff.position = p;
                cloud.puffs.push_back(puff);
            }
        }
        Vector3 lo = cloud.puffs[0].position, hi = lo;
        for (const CloudPuff& p : cloud.puffs)
        {
            lo = Vector3(std::min(lo.x, p.position.x), std::min(lo.y, p.position.y), std::min(lo.z, p.position.z));
            hi = Vector3(std::max(hi.x, p.position.x), std::max(hi.y, p.position.y), std::max(hi.z, p.position.z));
        }
        const Vector3 centre = (lo + hi) * 0.5f;
        cloud.half = (hi - lo) * 0.5f;
        const float height = hi.y - lo.y;
        for (CloudPuff& p : cloud.puffs)
        {
            // Puffs are kept relative to the centre of their bounding box, so moving a cloud
            // changes one vector and not each puff.
            p.offset = p.position - centre;
            p.position = p.offset;
            p.lightDir = p.offset.LengthSquared() > 0.0f ? p.offset.Normalized() : Vector3(0.0f, 1.0f, 0.0f);
            // Height within the cloud, 0 at the lowest puff and 1 at the highest. The grey climbs
            // with it from 232 to 255, so the underside is a little darker.
            const float h = height > 0.0f ? (p.offset.y + centre.y - lo.y) / height : 0.0f;
            const uint8_t grey = uint8_t(std::clamp(232.0f + 23.0f * std::sin(h * 1.5707963f), 0.0f, 255.0f));
            p.baseColor[0] = p.baseColor[1] = p.baseColor[2] = grey;
            p.baseColor[3] = uint8_t(128.0f + 127.0f * random.Unit());
            const uint32_t pick = random.NextU32() % 10;
            const uint32_t r = random.NextU32();
            // Out of ten picks, six take cells 0 to 3, three take cells 4 to 9 and one takes cells
            // 10 to 15.
            p.cell = int32_t(pick < 3 ? 4 + r % 6 : (pick == 3 ? 10 + r % 6 : r % 4));
        }
        cloud.centre = centre + Vector3(float(i % 8) * spacing, 0.0f, float(i / 8) * spacing);
        const float largest = std::max(cloud.half.x, std::max(cloud.half.y, cloud.half.z));
        cloud.radiusSquared = largest * largest;
        // The box was measured from puff centres, so it grows by 180 units each way to keep quads
        // that stick out from being culled. The radius above is taken first and leaves this margin
        // out.
        cloud.half += Vector3(4.0f * CloudLayerState::kPuffSize, 4.0f * CloudLayerState::kPuffSize,
                              4.0f * CloudLayerState::kPuffSize);
        cloud.puffCount = int32_t(cloud.puffs.size());
        // These pointers lead into the puffs vector, so they are taken once it has stopped
        // growing. Adding or erasing puffs later would leave them dangling.
        for (CloudPuff& p : cloud.puffs)
            cloud.order.push_back(&p);
    }
    s.batches[0] = 0;
    s.generated = true;
    const AtmosphereState* atmosphere = AtmosphereState::Get();
    // Lit colours start as zeros, which would draw nothing, so generation ends by lighting the new
    // puffs.
    LightClouds(GetMainLightDirection(), atmosphere ? atmosphere->sunColor : Vector3(1.0f, 1.0f, 1.0f));
}

void LightClouds(const Vector3& sunDirection, const Vector3& sunColor)
{
    CloudLayerState& s = GetCloudLayerState();
    if (!CloudLayerRuns(g_GraphicsInfo.qualityTier))
        return;
    // The sun colour is brightened 2.5 times before the limit: 0.2 becomes 0.5, and anything from
    // 0.4 up becomes 1.
    auto unit = [](float v) { return std::clamp(std::isfinite(v) ? v * 2.5f : 0.0f, 0.0f, 1.0f); };
    const Vector3 sun(unit(sunColor.x), unit(sunColor.y), unit(sunColor.z));
    for (CloudRecord& cloud : s.records)
        for (CloudPuff& p : cloud.puffs)
            CloudLitColor(p.baseColor, Vector3::Dot(p.lightDir, sunDirection), sun, p.litColor);
}

void UpdateClouds(const Vector3& camera, const Vector3& right, const Vector3& up, const Frustum& frustum,
                  float sceneTime)
{
    CloudLayerState& s = GetCloudLayerState();
    if (!CloudLayerRuns(g_GraphicsInfo.qualityTier) || s.cloudCount <= 0)
        return;
    const float wrap = CloudLayerState::kWrapSize;
    const double t = std::isfinite(sceneTime) ? double(sceneTime) : 0.0;
    // Keeps only the fraction of a full wrap, in double so that it stays fine at large times. At
    // time 100 x is 0.4 * 4500 = 1800, and z is 0.8 * 4500 = 3600, the same place as -900 after
    // wrapping. The jump back to 0 doesn't show, as CloudWrap repeats over the same length.
    const float windX = float((0.004 * t - std::floor(0.004 * t)) * wrap);
    const float windZ = float((-0.002 * t - std::floor(-0.002 * t)) * wrap);
    int batch = 0, inBatch = 0, visible = 0;
    for (CloudRecord& cloud : s.records)
    {
        // Wraps the distance from the camera, then adds the camera back: a centre at 0 without
        // wind, seen from x = 10000, gives -1000 and lands at 9000.
        cloud.wrapped = Vector3(CloudWrap(cloud.centre.x - camera.x + windX, wrap) + camera.x, cloud.centre.y,
                                CloudWrap(cloud.centre.z - camera.z + windZ, wrap) + camera.z);
        cloud.visible = !cloud.puffs.empty() && frustum.IntersectsBoxPoints(cloud.wrapped, cloud.half);
        if (!cloud.visible)
            continue;
        cloud.sortKey = (cloud.wrapped - camera).LengthSquared() + cloud.radiusSquared;
        for (CloudPuff& p : cloud.puffs)
        {
            const Vector3 at = cloud.wrapped + p.position;
            const float dx = at.x - camera.x, dz = at.z - camera.z;
            // Puffs are ordered by horizontal distance alone, while the cloud's own key above also
            // counts height.
            p.sortKey = dx * dx + dz * dz;
        }
        std::stable_sort(cloud.order.begin(), cloud.order.end(),
                         [](const CloudPuff* a, const CloudPuff* b) { return CloudFarther(a->sortKey, b->sortKey); });
        // A cloud is never split between batches. The inBatch test avoids an empty batch, whose 0
        // would end the list early, and the last test keeps the index inside the array.
        if (inBatch + cloud.puffCount > CloudLayerState::kBatchLimit && inBatch > 0 &&
            batch + 1 < CloudLayerState::kMaxBatches)
        {
            s.batches[batch++] = inBatch;
            inBatch = 0;
        }
        inBatch += cloud.puffCount;
        visible += cloud.puffCount;
    }
    s.batches[batch] = inBatch;
    // The array has one entry more than kMaxBatches, so the closing 0 fits even after a full list.
    s.batches[inBatch > 0 ? batch + 1 : batch] = 0;
    s.visiblePuffs = visible;
    if (visible == 0 || !s.buffer)
        return;
    // Hidden clouds are sorted along with whatever key they last had; the fill loop skips them.
    // Batches were counted in record order, but they cover consecutive stretches of the buffer, so
    // only their sum has to match.
    std::stable_sort(std::begin(s.sorted), std::end(s.sorted),
                     [](const CloudRecord* a, const CloudRecord* b) { return CloudFarther(a->sortKey, b->sortKey); });
    // The buffer holds every puff the layer can make (16 blobs of 12 for each of the 36 clouds).
    if (uint32_t(visible) * kCloudPuffBytes > CloudBufferBytes(s.cloudCount))
        return;
    auto* out = static_cast<uint8_t*>(s.buffer->MapNext());
    if (!out)
        return;
    const Vector3 corners[4] = {-right + up, right + up, -right - up, right - up};
    const float cu[4] = {0.0f, 0.25f, 0.0f, 0.25f}, cv[4] = {0.0f, 0.0f, 0.25f, 0.25f};
    for (const CloudRecord* cloud : s.sorted)
    {
        if (!cloud->visible)
            continue;
        for (const CloudPuff* p : cloud->order)
        {
            const Vector3 at = cloud->wrapped + p->position;
            // Cell 6 is column 2, row 1 of the atlas, so its corner lies at u 0.5, v 0.25.
            const float u0 = float(p->cell % 4) * 0.25f, v0 = float(p->cell / 4) * 0.25f;
            for (int k = 0; k < 4; ++k)
            {
                const Vector3 v = at + corners[k] * CloudLayerState::kPuffSize;
                const float position[3] = {v.x, v.y, v.z};
                const float uv[2] = {u0 + cu[k], v0 + cv[k]};
                std::memcpy(out, position, 12);
                std::memcpy(out + 12, p->litColor, 4);
                std::memcpy(out + 16, uv, 8);
                out += kCloudVertexBytes;
            }
        }
    }
    // Once MapNext has succeeded there must be no return before this call.
    s.buffer->Unmap();
}

namespace
{
void CloudDrawBatches(Graphics* d, CloudLayerState& s)
{
    d->blendState = BlendState::Premultiplied;
    d->rasterizerState = RasterizerState::CullNone;
    d->SetPendingTexture(0, s.atlas);
    d->SetCurrentBuffer(s.buffer);
    d->SetCurrentBuffer(g_QuadIndexBuffer);
    SetDeviceColor(d, Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    uint32_t first = 0;
    for (int b = 0; b < CloudLayerState::kMaxBatches && s.batches[b] > 0; ++b)
    {
        // The first argument is a byte offset, not an address: the puffs already drawn times 96.
        // Each quad takes six indices, and the matrix is the identity because the vertices are
        // already in world space.
        d->DrawWithTransform(reinterpret_cast<const void*>(uintptr_t(first) * kCloudPuffBytes), nullptr,
                             s.batches[b] * 6, Matrix::Identity);
        first += uint32_t(s.batches[b]);
    }
}
} // namespace

void RenderCloudsOffscreen()
{
    CloudLayerState& s = GetCloudLayerState();
    Graphics* d = Graphics::GetInstance();
    if (!CloudLayerRuns(g_GraphicsInfo.qualityTier) || !d || !s.target || !s.buffer || s.visiblePuffs <= 0)
        return;
    RenderBuffer* previous = d->GetCurrentRenderBuffer();
    d->BeginRenderPass(s.target);
    d->depthState = DepthState::WriteOnly;
    CloudDrawBatches(d, s);
    if (previous)
    {
        // Back to the scene's target with what it holds; its own load actions stay as its owner set them.
        const int32_t color = previous->colorLoadActions[0], depth = previous->depthLoadAction,
                      stencil = previous->stencilLoadAction;
        // These zeros are needed only while the pass begins; the saved values go back straight
        // after it.
        previous->SetColorLoadAction(0, 0);
        previous->SetDepthLoadAction(0);
        previous->SetStencilLoadAction(0);
        d->BeginRenderPass(previous);
        previous->SetColorLoadAction(color, 0);
        previous->SetDepthLoadAction(depth);
        previous->SetStencilLoadAction(stencil);
    }
}

void CompositeClouds()
{
    CloudLayerState& s = GetCloudLayerState();
    Graphics* d = Graphics::GetInstance();
    if (!CloudLayerRuns(g_GraphicsInfo.qualityTier) || !d || !d->renderer || s.visiblePuffs <= 0)
        return;
    BufferObject* savedBuffer = d->GetCurrentVertexBuffer();
    d->depthState = DepthState::TestLess;
    if (s.target && s.target->color0)
    {
        d->blendState = BlendState::Premultiplied;
        d->rasterizerState = RasterizerState::CullNone;
        d->SetPendingTexture(0, s.target->color0);
        d->renderer->DrawCopy(false);
    }
    else if (s.buffer)
        CloudDrawBatches(d, s);
    // CloudDrawBatches binds its own buffers, so the caller's vertex buffer is put back. The depth
    // and rasterizer states stay as set above.
    d->SetCurrentBuffer(savedBuffer);
    d->blendState = BlendState::Opaque;
}
