#pragma once
// TStuckDetector: tells whether a unit that is trying to drive is stuck. It keeps a sliding window of movement
// samples (time step, distance moved, angle turned) and reports stuck once the summed time has reached the
// minimum while both the distance and the angle sums stayed small. A navigator owns one, feeds it while it
// drives along a path and restarts it (Reset) at every state change and every new path.
//
// State record (little-endian): floats window, minimum time, time sum, distance sum, maximum distance, angle
// sum, maximum angle; int32 sample count; per sample, oldest first: position (3 floats), orientation (4
// floats x, y, z, w), time step, distance, angle.
#include "SDK/DataStructures/Queue.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"

class DataBuffer;

class TStuckDetector
{
public:
    // One sample: where the unit was, how it was turned, and what changed since the previous sample.
    struct TMomentInfo
    {
        Vector3 position;
        Quaternion orientation;
        float timeStep = 0.0f; // seconds since the previous sample
        float distance = 0.0f; // 3D distance from the previous sample's position
        float angle = 0.0f;    // radians turned from the previous sample's orientation
    };

    // Bytes of the record before the samples, and of each sample.
    static constexpr int kRecordHeaderBytes = 7 * 4 + 4;
    static constexpr int kRecordSampleBytes = 12 + 16 + 12;

    TStuckDetector(float window, float minimumTime, float maximumDistance, float maximumAngle);
    virtual ~TStuckDetector() = default;

    // Sums to 0, an empty queue of 32 slots, then one sample {position, orientation, 0, 0, 0}.
    void Reset(const Vector3& position, const Quaternion& orientation);
    // Measures the move from the newest sample, pushes the sample and drops the oldest ones while the summed
    // time exceeds the window.
    void AddSample(float timeStep, const Vector3& position, const Quaternion& orientation);
    // The summed time reached the minimum while distance and angle stayed at or below their maximums.
    bool IsStuck() const;

    virtual bool WriteState(DataBuffer& buffer);
    // Reads the record written by WriteState. The sample count is bounded by the bytes left in a bounded
    // buffer; a count that does not fit (or is negative) reads no samples and answers false.
    virtual bool ReadState(DataBuffer& buffer);
    virtual bool ResolveReferences() { return true; }

    int GetSampleCount() const { return m_samples.Length(); }
    int GetSampleCapacity() const { return m_samples.Capacity(); }
    TMomentInfo GetSample(int i) const { return m_samples.Get(i); }
    float GetWindow() const { return m_window; }
    float GetMinimumTime() const { return m_minimumTime; }
    float GetTimeSum() const { return m_timeSum; }
    float GetDistanceSum() const { return m_distanceSum; }
    float GetMaximumDistance() const { return m_maximumDistance; }
    float GetAngleSum() const { return m_angleSum; }
    float GetMaximumAngle() const { return m_maximumAngle; }

private:
    Queue<TMomentInfo> m_samples;
    float m_window;
    float m_minimumTime;
    float m_timeSum = 0.0f;
    float m_distanceSum = 0.0f;
    float m_maximumDistance;
    float m_angleSum = 0.0f;
    float m_maximumAngle;
};
