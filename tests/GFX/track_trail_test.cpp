// Track trails and ring markers without a graphics device: the ring of points, the strip's colours and the
// dash placement.
#include "SDK/GFX/RingMarker.h"
#include "SDK/GFX/TrackTrail.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/VertexTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// An object standing where the test puts it, with tracks whose ground contact the test decides.
class TrailOwner : public GameObject
{
public:
    // A disabled owner counts as dead and has its trail emptied by the update, so the owner starts
    // enabled.
    TrailOwner() { SetEnabled(true); }
    // The track index is ignored: every track reports the same contact. A value of 0 means the
    // track is off the ground.
    int GetTrackContact(int) override { return contact; }
    void MoveTo(float x, float y, float z)
    {
        Matrix m;
        m.SetTranslation(Vector3(x, y, z));
        SetTransform(m);
    }
    int contact = -1; // -1: no tank physics
};

std::vector<VertexPosColorTex> TrailVertices(const TrackTrail& t)
{
    // Each point of the trail gives two vertices, one per edge of the strip, so 8 points need 16.
    // The buffer must have this size before WriteVertices fills it through a raw byte pointer.
    std::vector<VertexPosColorTex> v(2 * t.count);
    t.WriteVertices(reinterpret_cast<uint8_t*>(v.data()));
    return v;
}

TEST(TrackTrailTest, APointNeedsMoreThanOnePointTwoUnits)
{
    struct Case
    {
        float move;
        uint32_t points;
    };
    // The limit itself lays nothing: a move of 1.2 keeps one point and 1.21 adds the second. A
    // move of 5 still adds just one, as an update does not fill in a long gap.
    for (const Case c : {Case{1.0f, 1u}, Case{1.2f, 1u}, Case{1.21f, 2u}, Case{5.0f, 2u}})
    {
        TrailOwner owner;
        owner.MoveTo(0, 0, 0);
        // The trail is built while the owner is at the origin, so the following move of 2 units is
        // already long enough to lay the first point.
        TrackTrail trail(&owner, Vector3::Zero, 0);
        owner.MoveTo(2.0f, 0, 0); // the first point
        trail.Update();
        owner.MoveTo(2.0f + c.move, 0, 0);
        trail.Update();
        EXPECT_EQ(trail.count, c.points) << c.move;
    }
}

TEST(TrackTrailTest, TheFirstPointsSetTheBoundsAndShareTheSide)
{
    TrailOwner owner;
    TrackTrail trail(&owner, Vector3::Zero, 0);
    trail.AddPoint(Vector3(10, 0, 0), false);
    // A single point has no distance behind it and leaves the bounds at their starting values.
    EXPECT_EQ(trail.points[0].length, 0.0f);
    EXPECT_EQ(trail.boundsCentre, Vector3::Zero);
    EXPECT_EQ(trail.boundsHalfSize, Vector3::One);
    trail.AddPoint(Vector3(13, 0, 0), false);
    // Lengths are stored in widths, not units: 3 units at the default width of 1.5 give 2. The
    // side vector is half the width, 0.75. The first point has no direction of its own until the
    // second arrives, so it takes the same side.
    EXPECT_NEAR(trail.points[1].length, 3.0f / 1.5f, 1e-4f);
    EXPECT_NEAR(trail.points[1].side.Length(), 0.75f, 1e-3f);
    EXPECT_EQ(trail.points[0].side, trail.points[1].side);
    EXPECT_EQ(trail.points[trail.head].length, 0.0f);
}

TEST(TrackTrailTest, TheRingWrapsAfterThirtyTwoPoints)
{
    TrailOwner owner;
    TrackTrail trail(&owner, Vector3::Zero, 0);
    // These 31 points fill slots 0 to 30, which leaves the head on slot 31, the last free one.
    for (int i = 0; i < 31; ++i)
        trail.AddPoint(Vector3(float(i) * 2.0f, 0, 0), false);
    EXPECT_EQ(trail.head, 31u);
    trail.AddPoint(Vector3(62, 0, 0), false);
    EXPECT_EQ(trail.count, 32u);
    EXPECT_EQ(trail.head, 0u) << "the head wraps from 31 to 0";
    trail.AddPoint(Vector3(100, 0, 0), false); // the 33rd point replaces the oldest
    EXPECT_EQ(trail.count, 32u);
    EXPECT_EQ(trail.head, 1u);
    EXPECT_EQ(trail.points[0].position.x, 100.0f);
    // Slot 0 now holds the newest point, so the oldest is the one the head will overwrite next, in
    // slot 1.
    EXPECT_EQ(trail.OldestSlot(0), 1u);
}

TEST(TrackTrailTest, StripColoursFadeAtBothEndsAndGapOverLiftedRuns)
{
    TrailOwner owner;
    TrackTrail trail(&owner, Vector3::Zero, 0);
    // Points 0..7 along x; 3 and 4 laid while the track was off the ground.
    const bool lifted[8] = {false, false, false, true, true, false, false, false};
    for (int i = 0; i < 8; ++i)
        trail.AddPoint(Vector3(float(i) * 2.0f, 0, 0), lifted[i]);
    const std::vector<VertexPosColorTex> v = TrailVertices(trail);
    ASSERT_EQ(v.size(), 16u);
    // The oldest two transparent (the oldest has length 0); lifted 3, 4 and the point after them (5)
    // transparent; 6 half grey; 7 (the newest) transparent.
    const uint8_t expected[8] = {0, 0, 255, 0, 0, 0, 128, 0};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(v[2 * i].a, expected[i]) << i;
        EXPECT_EQ(v[2 * i + 1].a, expected[i]) << i;
        EXPECT_EQ(v[2 * i].u, 0.0f);
        EXPECT_EQ(v[2 * i + 1].u, 1.0f);
    }
    // v grows by one per width of travel, lifted stretches included.
    EXPECT_NEAR(v[14].v, 7 * 2.0f / 1.5f, 1e-3f);
}

TEST(TrackTrailTest, ALiftedTrackLaysTransparentPoints)
{
    TrailOwner owner;
    owner.contact = 0; // a tank with physics whose track is off the ground
    TrackTrail trail(&owner, Vector3::Zero, 2);
    // Starting at 1 moves the owner 2 units on each pass, beyond the 1.2 needed, so three updates
    // lay three points.
    for (int i = 1; i <= 3; ++i)
    {
        owner.MoveTo(float(i) * 2.0f, 0, 0);
        trail.Update();
    }
    ASSERT_EQ(trail.count, 3u);
    // The sign of the length is the mark for a lifted point; there is no separate flag to check.
    EXPECT_LT(trail.points[1].length, 0.0f);
    EXPECT_EQ(trail.points[1].position.y, 0.0f) << "a tank lays its points where they are";
}

TEST(TrackTrailTest, AnOwnerWithoutTracksLaysPointsAboveTheGround)
{
    TrailOwner owner;
    TrackTrail trail(&owner, Vector3::Zero, 0);
    owner.MoveTo(3, 5, 0);
    trail.Update();
    ASSERT_EQ(trail.count, 1u);
    // With contact -1 the point is raised by 0.1, from 5 to 5.1, and counts as laid on the ground.
    EXPECT_NEAR(trail.points[0].position.y, 5.1f, 1e-5f);
    EXPECT_GE(trail.points[0].length, 0.0f);
}

TEST(TrackTrailTest, ADeadOwnerEmptiesTheTrailAndNothingIsWritten)
{
    TrailOwner owner;
    TrackTrail trail(&owner, Vector3::Zero, 0);
    for (int i = 0; i < 4; ++i)
        trail.AddPoint(Vector3(float(i) * 2.0f, 0, 0), false);
    owner.SetEnabled(false);
    UpdateTrackTrails();
    EXPECT_EQ(trail.count, 0u);
    EXPECT_EQ(trail.head, 0u);
    // The walk over the trails uses a shared static cursor, which must be null again once the
    // update is done.
    EXPECT_EQ(TrackTrail::s_cursor, nullptr);
    RenderTrackTrails(); // nothing to draw, and no device: no crash
}

TEST(TrackTrailTest, WidthSetsItsInverse)
{
    TrailOwner owner;
    TrackTrail trail(&owner, Vector3::Zero, 0);
    struct Case
    {
        float width, inverse;
    };
    // A width of zero or less gives an inverse of 0, so no division by zero reaches the lengths.
    for (const Case c : {Case{2.0f, 0.5f}, Case{0.0f, 0.0f}, Case{-1.0f, 0.0f}})
    {
        trail.SetWidth(c.width);
        EXPECT_EQ(trail.inverseWidth, c.inverse) << c.width;
    }
}

// ---- ring marker ----

Vector3 RingDashMiddle(const RingMarker& ring, int i)
{
    // Each dash owns an equal share of the full turn, about 1.5708 radians for 4 segments, so
    // segments must not be 0 here. The fill says how much of that share the dash covers, half on
    // each side of its middle.
    const float step = 6.2831853f / float(ring.segments);
    const float c = float(i) * step + ring.rotation, h = ring.fill * step * 0.5f;
    float m[16];
    ring.ComputeSegmentMatrix(c - h, c + h, m);
    return Vector3(m[12], m[13], m[14]);
}

float RingDashHalfLength(const RingMarker& ring)
{
    float m[16];
    // The arc passed in is the same for every ring. If the length still changes with the fill, it
    // comes from the ring's own fields and not from these angles.
    ring.ComputeSegmentMatrix(0.0f, 0.1f, m);
    return Vector3(m[8], m[9], m[10]).Length();
}

TEST(RingMarkerTest, FillOneClosesTheGaps)
{
    struct Case
    {
        float fill;
        bool closed;
    };
    for (const Case c : {Case{1.0f, true}, Case{0.1f, false}, Case{0.5f, false}})
    {
        RingMarker ring;
        ring.fixedHeight = true;
        ring.centre = Vector3(0, 5, 0);
        ring.fill = c.fill;
        // The ring is closed when a whole dash, twice the half length, reaches at least from one
        // dash middle to the next.
        const float gap = Vector3::Distance(RingDashMiddle(ring, 0), RingDashMiddle(ring, 1));
        EXPECT_EQ(2.0f * RingDashHalfLength(ring) >= gap, c.closed) << c.fill;
    }
}

TEST(RingMarkerTest, ADashNeverSitsBelowHeightOne)
{
    RingMarker ring;
    ring.fixedHeight = true;
    ring.centre = Vector3(0, -3, 0);
    EXPECT_GE(RingDashMiddle(ring, 0).y, 1.0f);
}

TEST(RingMarkerTest, LowestDetailQuartersTheDashes)
{
    const int saved = g_GraphicsInfo.qualityTier;
    // The tier must be set before the ring is built, because the constructor already applies it:
    // the new ring has 4 segments, and asking for 16 gives 4 again. The old value goes back
    // afterwards, since the setting is global.
    g_GraphicsInfo.qualityTier = 2;
    RingMarker ring;
    EXPECT_EQ(ring.segments, 4);
    ring.SetSegments(16);
    EXPECT_EQ(ring.segments, 4);
    g_GraphicsInfo.qualityTier = saved;
    ring.Draw(); // no device, fewer than one segment or not: nothing drawn, no crash
    // Writing the field directly bypasses SetSegments and its scaling, so Draw really meets a
    // count of zero.
    ring.segments = 0;
    ring.Draw();
}
} // namespace
