#pragma once
// NCSpline3: a natural cubic spline through ordered control points, open or closed, fitted per axis over a
// uniform parameter (one unit per segment) and sampled into a polyline that supplies every length.
// Positions and tangents are asked for by distance along that polyline.
//
// Contract:
// - Every mutating operation ends in Rebuild, except AddPoint(p, false), which bulk builders use before one
//   Rebuild. A spline of exactly two points is rebuilt as three points through their midpoint.
// - With no point or a single point there are no cubics or samples: length 0, positions fall back to the last
//   control point (zero without one) and tangents to zero.
// - Distances are clamped to [0, length] on an open spline and wrapped on a closed one.
// - Zero-length segments never divide by zero: their parameter is taken as 0.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Vector3.h"

// One coordinate over one segment: value(t) = a + t(b + t(c + t d)), t in [0, 1].
struct Cubic
{
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    Cubic() = default;
    Cubic(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}
    float Evaluate(float t) const { return a + t * (b + t * (c + t * d)); }
    float Derivative(float t) const { return b + t * (2.0f * c + 3.0f * d * t); }
};
static_assert(sizeof(Cubic) == 16);

struct TPosTangPair
{
    Vector3 position;
    Vector3 tangent;
};

class NCSpline3
{
public:
    static constexpr int kDefaultSamplesPerSegment = 24;

    NCSpline3();
    // A zig-zag from start to end: count - 1 inner points offset sideways by 0, +amplitude, -amplitude, ...
    NCSpline3(const Vector3& start, const Vector3& end, int count, float amplitude, int samplesPerSegment);
    virtual ~NCSpline3();
    NCSpline3(const NCSpline3&) = delete;
    NCSpline3& operator=(const NCSpline3&) = delete;

    virtual void ComputeNaturalCubics(const Array<float>& values, Array<Cubic>& out) const;
    virtual void ComputeClosedCubics(const Array<float>& values, Array<Cubic>& out) const;
    // ((p - a).(b - a)) / |b - a|^2, unclamped; 0 when a == b.
    virtual float ProjectOnSegment(const Vector3& a, const Vector3& b, const Vector3& p) const;
    virtual float DistanceToSegmentLine(const Vector3& a, const Vector3& b, const Vector3& p) const;

    virtual void AddPoint(const Vector3& p);
    virtual void AddPoint(const Vector3& p, bool rebuild);
    virtual void Rebuild();
    virtual void GetPointAtDistance(Vector3& out, float d) const;
    virtual void GetPointAtFraction(Vector3& out, float f) const;
    virtual void GetTangentAtDistance(Vector3& out, float d) const;
    virtual void GetTangentAtFraction(Vector3& out, float f) const;
    virtual void GetPosTangAtDistance(float d, TPosTangPair& out) const;
    virtual int GetPointCount() const { return m_points.count; }
    virtual int GetSegmentCount() const { return m_xCubics.count; }
    virtual float GetLength() const { return m_length; }
    // 0 for an index outside the segments.
    virtual float GetSegmentLength(int i) const;
    virtual void SetFlag(bool closed);
    virtual bool GetFlag() const { return m_closed; }
    virtual int GetSamplesPerSegment() const { return m_samplesPerSegment; }
    // Values below 1 are taken as 1.
    virtual void SetSamplesPerSegment(int n);
    // Inserts the midpoint of segment i (coordinates truncated toward zero) after point i.
    virtual void SplitSegment(int i);
    virtual void RemovePoint(int i);
    virtual void Clear();
    virtual float GetDistanceOfNearestSample(const Vector3& p) const;
    // Index of the nearest control point within maxDistance (any distance when maxDistance <= 0), or -1.
    virtual int FindNearestPoint(float x, float y, float z, float maxDistance) const;
    // Segment of the nearest sample when it lies closer than 20 units, else -1.
    virtual int FindNearestSegment(float x, float y, float z) const;
    virtual void GetPoint(Vector3& out, int i) const;
    virtual void SetPoint(int i, const Vector3& p);
    virtual void SampleAtDistance(float d, Vector3& outPoint, Vector3& outTangent) const;
    virtual void GetSampledPointAtDistance(Vector3& out, float d) const;
    virtual void GetSampledTangentAtDistance(Vector3& out, float d) const;
    // Distance along the polyline of the point nearest to p; 0 with fewer than two samples.
    virtual float GetDistanceOfNearestPoint(const Vector3& p) const;

    // A new spline (caller owns it) with copies of everything.
    NCSpline3* Clone() const;
    void Reverse();
    // Replaces the points by a zig-zag that follows the curve every spacing units (nothing for spacing <= 0).
    void MakeZigZag(float spacing, float amplitude, bool random);
    void UpdateSegmentStarts();
    float WrapDistance(float d) const;

    const Array<Vector3>& GetSamples() const { return m_samples; }
    const Array<float>& GetSampleDistances() const { return m_sampleDistances; }
    const Array<float>& GetSegmentStarts() const { return m_segmentStarts; }

private:
    Vector3 EvaluateSegment(int i, float t) const;
    Vector3 DerivativeSegment(int i, float t) const;
    // Bisection over ascending starts (n entries) as the distance queries use it.
    static int BisectStarts(const Array<float>& starts, int n, float d);
    // Segment holding distance d by walking the segment lengths; -1 when the walk passes the last one.
    int WalkSegments(float d, float& t) const;

    Array<Cubic> m_xCubics, m_yCubics, m_zCubics;
    Array<float> m_xs, m_ys, m_zs;
    Array<Vector3> m_points;
    Array<Vector3> m_samples;
    Array<float> m_sampleDistances;
    Array<float> m_segmentLengths;
    Array<float> m_segmentStarts;
    float m_length = 0.0f;
    int m_samplesPerSegment = kDefaultSamplesPerSegment;
    bool m_closed = false;
};
