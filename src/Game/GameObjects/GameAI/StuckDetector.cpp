/*
 * Keeps running sums of time, distance and angle over a queue of samples, so the stuck test is
 * three comparisons instead of a walk through the queue. Reset seeds the queue, AddSample adds a
 * step to the sums and takes out what has left the window, and IsStuck reads the sums alone. Each
 * sample carries the amounts it added, so that they can be subtracted when it is popped.
 */
#include "Game/GameObjects/GameAI/StuckDetector.h"

#include "SDK/utils/DataBuffer.h"

#include <cmath>

TStuckDetector::TStuckDetector(float window, float minimumTime, float maximumDistance, float maximumAngle)
    : m_window(window), m_minimumTime(minimumTime), m_maximumDistance(maximumDistance), m_maximumAngle(maximumAngle)
{
}

void TStuckDetector::Reset(const Vector3& position, const Quaternion& orientation)
{
    m_timeSum = m_distanceSum = m_angleSum = 0.0f;
    m_samples.Reset();
    // The seed has zero step, distance and angle: it adds nothing to the sums but gives the first
    // AddSample a place to measure from.
    TMomentInfo first;
    first.position = position;
    first.orientation = orientation;
    m_samples.Push(first);
}

void TStuckDetector::AddSample(float timeStep, const Vector3& position, const Quaternion& orientation)
{
    TMomentInfo sample;
    sample.position = position;
    sample.orientation = orientation;
    sample.timeStep = timeStep;
    if (!m_samples.IsEmpty())
    {
        const TMomentInfo newest = m_samples.Get(m_samples.Length() - 1);
        const Vector3 d = position - newest.position;
        sample.distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        sample.angle = Quaternion::AngleBetween(newest.orientation, orientation);
    }
    m_distanceSum += sample.distance;
    m_angleSum += sample.angle;
    m_samples.Push(sample);
    m_timeSum += timeStep;
    // The float sum of steps runs a hair above their exact sum (72 steps of 1/24 add up to 3.0000002): a
    // window of 3 s still holds 72 of them.
    while (m_timeSum > m_window * (1.0f + 1e-6f) && !m_samples.IsEmpty())
    {
        // With a window of 3 s and steps of 1 s after Reset, the fourth step makes 4: popping the
        // seed takes off 0, popping the first step leaves 3 and the loop ends. A step longer than
        // the window pops its own sample too.
        const TMomentInfo oldest = m_samples.Pop();
        m_timeSum -= oldest.timeStep;
        m_distanceSum -= oldest.distance;
        m_angleSum -= oldest.angle;
    }
}

bool TStuckDetector::IsStuck() const
{
    return m_timeSum >= m_minimumTime && m_distanceSum <= m_maximumDistance && m_angleSum <= m_maximumAngle;
}

bool TStuckDetector::WriteState(DataBuffer& buffer)
{
    buffer.WriteFloat(m_window);
    buffer.WriteFloat(m_minimumTime);
    buffer.WriteFloat(m_timeSum);
    buffer.WriteFloat(m_distanceSum);
    buffer.WriteFloat(m_maximumDistance);
    buffer.WriteFloat(m_angleSum);
    buffer.WriteFloat(m_maximumAngle);
    buffer.WriteInt32(m_samples.Length());
    for (const TMomentInfo& sample : m_samples)
    {
        buffer.WriteVector3(sample.position);
        buffer.WriteQuaternion(sample.orientation);
        buffer.WriteFloat(sample.timeStep);
        buffer.WriteFloat(sample.distance);
        buffer.WriteFloat(sample.angle);
    }
    return true;
}

bool TStuckDetector::ReadState(DataBuffer& buffer)
{
    m_window = buffer.ReadFloat();
    m_minimumTime = buffer.ReadFloat();
    m_timeSum = buffer.ReadFloat();
    m_distanceSum = buffer.ReadFloat();
    m_maximumDistance = buffer.ReadFloat();
    m_angleSum = buffer.ReadFloat();
    m_maximumAngle = buffer.ReadFloat();
    const int32_t count = buffer.ReadInt32();
    m_samples.Reset();
    // A count larger than the bytes that follow could only come from a damaged record: it would otherwise
    // allocate and loop for as long as the count says.
    const int left = buffer.Remaining();
    // A sample takes 40 bytes, so 3 samples need 120 and 119 left are refused. The product is
    // widened to 64 bits because a large count times 40 overflows an int. On false the limits and
    // sums already hold the values read and the queue is empty.
    if (count < 0 || (left >= 0 && static_cast<int64_t>(count) * kRecordSampleBytes > left))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        TMomentInfo sample;
        buffer.ReadVector3(sample.position);
        buffer.ReadQuaternion(sample.orientation);
        sample.timeStep = buffer.ReadFloat();
        sample.distance = buffer.ReadFloat();
        sample.angle = buffer.ReadFloat();
        m_samples.Push(sample);
    }
    return !buffer.Failed();
}
