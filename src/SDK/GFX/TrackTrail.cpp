/*
 * Turns the path of a point on a moving owner into a fading ground strip. Once the point has moved
 * far enough, Update measures the ground or asks the owner for track contact, and AddPoint stores
 * the result in the ring. UpdateTrackTrails runs in two passes: the first moves the trails and
 * counts the drawable points, the second fills one shared buffer sized from that count.
 * RenderTrackTrails then draws each trail from its recorded byte offset, and does so only while
 * s_cursor is set, so it depends on an update that finished writing.
 */
#include "SDK/GFX/TrackTrail.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/Graphics/VertexTypes.h"
#include "SDK/math/CenteredBox.h"
#include "SDK/math/FastMath.h"

#include <cmath>
#include <cstring>

Texture2D* TrackTrail::s_texture = nullptr;
BufferObject* TrackTrail::s_buffer = nullptr;
uint8_t* TrackTrail::s_cursor = nullptr;

namespace
{
constexpr const char* kTrackTexture = "data/models/textures/track_emboss.tga";

// Zero vectors stay zero (the fast inverse square root of 0 is finite and 0 * it is 0).
Vector3 TrailNormalize(const Vector3& v)
{
    const float q = v.LengthSquared();
    return q > 0.0f ? v * FastInvSqrt(q) : Vector3::Zero;
}

bool TrailOwnerAlive(const TrackTrail& t) { return t.owner && t.owner->IsEnabledAndAlive(); }

// A strip needs two points to have any area; `visible` is the answer of the last Update, not a
// fresh test.
bool TrailDrawable(const TrackTrail& t) { return t.visible && t.count >= 2; }

void TrailPutVertex(uint8_t* at, const Vector3& p, uint8_t grey, uint8_t alpha, float u, float v)
{
    VertexPosColorTex vertex;
    vertex.x = p.x, vertex.y = p.y, vertex.z = p.z;
    vertex.r = vertex.g = vertex.b = grey;
    vertex.a = alpha;
    vertex.u = u, vertex.v = v;
    std::memcpy(at, &vertex, sizeof(vertex));
}
} // namespace

TrackTrail::TrackTrail(GameObject* owner_, const Vector3& attachOffset_, int contactIndex_)
    : contactIndex(contactIndex_), owner(owner_), attachOffset(attachOffset_)
{
    lastPosition = GetAttachPosition();
    if (!s_texture)
        s_texture = LoadTexture(kTrackTexture, FilterState::Trilinear, WrapState::Repeat, false);
    // A process without a graphics device (servers, logic tests) has no buffer: nothing is written or drawn.
    if (!s_buffer && Graphics::GetInstance())
        s_buffer = CreateVertexBuffer("TrackTrail", 64, true);
}

TrackTrail::~TrackTrail()
{
    // The registry entry is compared with this trail because the index alone does not prove that
    // it is registered. The trail still counts itself here, so a count of 1 means no other trail
    // uses the buffer. The texture is kept for later trails.
    const bool registered = ManagedIndex() < ManagedCapacity() && ManagedAt(ManagedIndex()) == this;
    if (registered && ManagedCount() == 1)
    {
        delete s_buffer;
        s_buffer = nullptr;
        s_cursor = nullptr;
    }
}

void TrackTrail::SetWidth(float w)
{
    width = w;
    // With an inverse of 0 every stored length becomes 0, which WriteVertices reads as lifted, so
    // such a trail is written fully transparent.
    inverseWidth = w > 0.0f ? 1.0f / w : 0.0f;
}

void TrackTrail::Reset()
{
    count = 0;
    head = 0;
    lastPosition = GetAttachPosition();
}

Vector3 TrackTrail::GetAttachPosition() const
{
    if (!owner)
        return lastPosition;
    return owner->GetTransform().TransformPoint(attachOffset);
}

void TrackTrail::Update()
{
    Vector3 p = GetAttachPosition();
    if (Vector3::DistanceSquared(lastPosition, p) > kPointSpacingSquared)
    {
        // Stored before p.y is changed below, so spacing is measured between attach points and not
        // between ground heights.
        lastPosition = p;
        bool lifted = false;
        // The owner answers 0 for a track off the ground and a positive value for one on it; the
        // point then keeps the attach height. A negative answer means no contact information, so
        // the ground is queried instead and the mark laid 0.1 above it.
        const int contact = owner ? owner->GetTrackContact(contactIndex) : -1;
        if (contact >= 0)
            lifted = contact == 0;
        else if (GameMode* gm = GetCurrentGameMode())
            p.y = gm->GetGroundHeight(p, nullptr, 20.0f, 2.0f) + 0.1f;
        else
            p.y += 0.1f; // no ground to ask: the attach point is the ground
        AddPoint(p, lifted);
    }
    // Tested on every update, even without a new point, because the camera moves too. Without a
    // camera the previous answer stays.
    Scene* scene = GetScene();
    if (scene && scene->camera)
        visible = scene->frustum.IntersectsBoxInRange(CenteredBox{boundsCentre, boundsHalfSize}, kViewDistance);
}

void TrackTrail::AddPoint(const Vector3& position, bool lifted)
{
    // In a full ring, head is the slot of the oldest point, which is overwritten here.
    TrailPoint& point = points[head];
    point.position = position;
    // The first point has no direction yet, so its side is left for the second point to fill in.
    // The unit box is a placeholder until then.
    if (count == 0)
    {
        point.length = 0.0f;
        boundsCentre = Vector3::Zero;
        boundsHalfSize = Vector3::One;
    }
    else
    {
        // head is unsigned: at head 0 the subtraction wraps and the mask yields slot 31. This
        // works only while kMaxPoints is a power of two.
        const TrailPoint& previous = points[(head - 1) & (kMaxPoints - 1)];
        Vector3 normal = Vector3::Up;
        Scene* scene = GetScene();
        if (GeoTerrain* terrain = scene ? scene->world.terrain : nullptr)
        {
            Vector3 n;
            if (terrain->GetHeightAndNormal(position.x, position.z, &n) > 0.0f)
                normal = n;
        }
        Vector3 d = position - previous.position;
        float length = d.Length();
        if (length > 0.0f)
            d = d * (1.0f / length);
        if (lifted)
            length = -length;
        // Measured in strip widths, so the texture keeps its proportions at any width: 3 units
        // travelled at width 1.5 store 2, or -2 when lifted.
        point.length = length * inverseWidth;
        point.side = TrailNormalize(Vector3::Cross(d, normal)) * (width * 0.5f);
        if (count == 1)
            points[(head - 1) & (kMaxPoints - 1)].side = point.side;
        RecomputeBounds();
    }
    if (count < kMaxPoints)
        ++count;
    head = (head + 1) & (kMaxPoints - 1);
    // Once the ring is full, this slot holds the new oldest point, whose length refers to the
    // point just overwritten. Zero makes it count as lifted, so the tail of the strip starts
    // transparent.
    points[head].length = 0.0f;
}

void TrackTrail::RecomputeBounds()
{
    // The inverted start values survive only when there are no points; the half size is then
    // negative and is replaced by zero. Slots 0 to count - 1 are the ones in use, whatever their
    // age.
    Vector3 hi(-1e37f, -1e37f, -1e37f), lo(1e37f, 1e37f, 1e37f);
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector3& p = points[i].position;
        hi.Set(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
        lo.Set(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
    }
    boundsCentre = (hi + lo) * 0.5f;
    boundsHalfSize = (hi - lo) * 0.5f;
    if (boundsHalfSize.x < 0.0f)
    {
        boundsCentre = Vector3::Zero;
        boundsHalfSize = Vector3::Zero;
    }
    // The points are the strip's centre line, so the box is padded for the edges on both sides.
    boundsHalfSize += width;
}

uint8_t* TrackTrail::WriteVertices(uint8_t* cursor) const
{
    float s = 0.0f;
    bool previousLifted = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const TrailPoint& p = points[OldestSlot(i)];
        const bool lifted = p.length <= 0.0f;
        // The running sum becomes the v coordinate; the sign only marks lifting, hence the
        // absolute value.
        s += std::fabs(p.length);
        uint8_t grey = 255, alpha = 255;
        // Fades both ends and every gap. Five points with the track down throughout get alpha 0,
        // 0, 255, 128, 0: the oldest has length 0, the second follows a lifted point, and the last
        // two taper towards the vehicle.
        if (i + 1 == count || lifted || previousLifted != lifted)
            grey = 0, alpha = 0;
        else if (i + 2 == count)
            grey = 128, alpha = 128;
        TrailPutVertex(cursor, p.position + p.side, grey, alpha, 0.0f, s);
        TrailPutVertex(cursor + 24, p.position - p.side, grey, alpha, 1.0f, s);
        cursor += kBytesPerPoint;
        previousLifted = lifted;
    }
    return cursor;
}

void UpdateTrackTrails()
{
    uint32_t total = 0;
    for (int i = 0; i < TrackTrail::ManagedCount(); ++i)
    {
        TrackTrail* t = TrackTrail::ManagedAt(i);
        // Emptying the ring keeps a revived owner from joining its new track to the old one across
        // the map.
        if (!TrailOwnerAlive(*t))
        {
            t->count = 0;
            t->head = 0;
            continue;
        }
        t->Update();
        if (TrailDrawable(*t))
            total += t->count;
    }
    // Cleared before the early returns, so that a failed or empty update leaves nothing for
    // RenderTrackTrails to draw with old offsets.
    TrackTrail::s_cursor = nullptr;
    if (total == 0 || !TrackTrail::s_buffer)
        return;
    uint8_t* base = static_cast<uint8_t*>(TrackTrail::s_buffer->Resize(total * TrackTrail::kBytesPerPoint));
    if (!base)
        return;
    uint8_t* cursor = base;
    for (int i = 0; i < TrackTrail::ManagedCount(); ++i)
    {
        TrackTrail* t = TrackTrail::ManagedAt(i);
        // Must match the tests of the counting pass, since the mapped size covers only the points
        // counted there: 10 full trails take 10 * 32 * 48 = 15360 bytes.
        if (!TrailOwnerAlive(*t) || !TrailDrawable(*t))
            continue;
        t->firstVertexByte = int((cursor - base) / 24 * 24);
        cursor = t->WriteVertices(cursor);
    }
    TrackTrail::s_buffer->Unmap();
    TrackTrail::s_cursor = cursor;
}

void RenderTrackTrails()
{
    Graphics* d = Graphics::GetInstance();
    Scene* scene = GetScene();
    if (!TrackTrail::s_cursor || !d || !TrackTrail::s_buffer)
        return;
    // View, projection and vertex buffer are saved separately and put back one by one at the end.
    const DeviceStateSnapshot states = d->CaptureStates();
    const Matrix view = d->GetViewMatrix();
    const Matrix projection = d->GetProjectionMatrix();
    BufferObject* previous = d->GetCurrentVertexBuffer();
    if (scene && scene->camera)
    {
        d->SetViewMatrix(scene->camera->view);
        d->SetProjectionMatrix(scene->projection);
    }
    d->SetPendingTexture(0, TrackTrail::s_texture ? TrackTrail::s_texture : Graphics::NullTexture());
    d->blendState = BlendState::AlphaBlend;
    d->depthState = DepthState::TestLessEqual;
    d->rasterizerState = RasterizerState::CullNone;
    const float tint[4] = {0.12f, 0.12f, 0.2f, 0.25f};
    std::memcpy(d->color, tint, sizeof(tint));
    d->SetCurrentBuffer(TrackTrail::s_buffer);
    for (int i = 0; i < TrackTrail::ManagedCount(); ++i)
    {
        TrackTrail* t = TrackTrail::ManagedAt(i);
        if (!TrailOwnerAlive(*t) || !TrailDrawable(*t))
            continue;
        // With a vertex buffer bound, the pointer argument carries a byte offset into it, not an
        // address.
        d->DrawColorTexStrip(reinterpret_cast<const VertexPosColorTex*>(uintptr_t(t->firstVertexByte)),
                             int32_t(2 * t->count));
    }
    d->SetCurrentBuffer(previous);
    d->RestoreStates(states);
    d->SetViewMatrix(view);
    d->SetProjectionMatrix(projection);
}
