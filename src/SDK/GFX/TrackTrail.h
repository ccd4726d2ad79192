#pragma once
// The mark one tank track leaves on the ground: a textured strip that follows a point on the track, made of
// at most 32 points kept in a ring, so that it always shows the last stretch travelled. Every live trail is
// registered in ManagedArray<TrackTrail,512>; the scene drives them all through UpdateTrackTrails (once
// per scene update) and RenderTrackTrails (once per frame). All trails share one texture and one dynamic
// vertex buffer that is refilled with a single map per update. Main thread only.
#include "SDK/DataStructures/ManagedArray.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class BufferObject;
class GameObject;
class Texture2D;

class TrackTrail : public ManagedArray<TrackTrail, 512>
{
public:
    static constexpr uint32_t kMaxPoints = 32;
    static constexpr float kPointSpacingSquared = 1.44f; // (1.2 world units)^2 between points
    static constexpr float kViewDistance = 500.0f;       // world units; farther trails write nothing
    static constexpr uint32_t kBytesPerPoint = 48;       // two VertexPosColorTex

    struct TrailPoint
    {
        Vector3 position; // world
        Vector3 side;     // across the strip, length width / 2
        // Distance from the previous point over the width, negative where the track was off the ground;
        // zero or less marks a lifted point.
        float length = 0.0f;
    };
    static_assert(sizeof(TrailPoint) == 28);

    // Registers the trail; contactIndex is 0 for the left track, 2 for the right. The owner is not owned
    // and outlives the trail.
    TrackTrail(GameObject* owner, const Vector3& attachOffset, int contactIndex);
    // The last trail to go deletes the shared vertex buffer.
    ~TrackTrail() override;
    TrackTrail(const TrackTrail&) = delete;
    TrackTrail& operator=(const TrackTrail&) = delete;

    // Full strip width in world units; a width that is not positive gives an inverse width of 0.
    void SetWidth(float width);
    // Empties the ring and restarts from the current attach position (a respawn).
    void Reset();
    // The attach offset as a point in the owner's world transform (the last position without owner).
    Vector3 GetAttachPosition() const;

    // Steps of UpdateTrackTrails, public for the scene's drivers and the tests.
    void Update();
    void AddPoint(const Vector3& position, bool lifted);
    void RecomputeBounds();
    // Writes 2 * count VertexPosColorTex from the oldest point at `cursor`; returns the end.
    uint8_t* WriteVertices(uint8_t* cursor) const;

    // The slot of the i-th point counted from the oldest.
    uint32_t OldestSlot(uint32_t i) const { return count ? (head % count + i) % count : 0; }

    int contactIndex;
    GameObject* owner;
    Vector3 attachOffset;
    Vector3 boundsCentre;
    Vector3 boundsHalfSize;
    float width = 1.5f;             // world units
    float inverseWidth = 1.0f / 1.5f;
    Vector3 lastPosition;
    uint32_t count = 0;
    uint32_t head = 0; // the ring slot the next point fills
    TrailPoint points[kMaxPoints];
    bool visible = true;
    int firstVertexByte = 0; // this frame's offset in the shared buffer

    // Shared state: the texture, the buffer and this update's write cursor (null when nothing was written).
    static Texture2D* s_texture;
    static BufferObject* s_buffer;
    static uint8_t* s_cursor;
};

// Once per scene update, after the other ambient effects: moves every trail and writes the visible ones.
void UpdateTrackTrails();
// Once per frame, after the lens flare's occlusion pass: draws what the last update wrote.
void RenderTrackTrails();
