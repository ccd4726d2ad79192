/*
 * Keeps a curve through a list of control points as one cubic per axis and segment, and answers
 * queries by distance along it. Edits change the points and their separate x, y and z copies;
 * Rebuild then solves the cubics, samples them and derives the lengths that the queries rely on. A
 * distance query first clamps or wraps its argument, then finds a segment or a pair of samples and
 * evaluates there. Points added without a rebuild leave the derived arrays out of date, so Rebuild
 * has to run before the next query. Distances are sums of straight chords between samples, so the
 * number of samples per segment sets their accuracy.
 */
#include "SDK/math/NCSpline3.h"
#include "SDK/math/Intersection.h"
#include "SDK/math/Random.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
// The cubic on one segment from its end values and the slopes the solver found there.
Cubic NcsSegmentCubic(float x0, float x1, float d0, float d1)
{
    // Coefficients in rising powers of t, chosen so the cubic runs from x0 to x1 with slopes d0
    // and d1. From 0 to 10 with both slopes 10, the last two terms become 30 - 20 - 10 = 0 and -20
    // + 20 = 0, leaving a straight line.
    return Cubic(x0, d0, 3.0f * (x1 - x0) - 2.0f * d0 - d1, 2.0f * (x0 - x1) + d0 + d1);
}
}

NCSpline3::NCSpline3() = default;

NCSpline3::NCSpline3(const Vector3& start, const Vector3& end, int count, float amplitude, int samplesPerSegment)
    : m_samplesPerSegment(samplesPerSegment < 1 ? 1 : samplesPerSegment)
{
    if (count < 1)
        count = 1;
    Vector3 delta = end - start;
    Vector3 dir = delta.Normalized();
    Vector3 side = Vector3::Cross(dir, Vector3::Up).Normalized();
    float step = delta.Length() / static_cast<float>(count);
    // Built without intermediate rebuilds: a rebuild at two points would insert a midpoint of its own.
    AddPoint(start, false);
    // Inner points are pushed sideways by (i % 3) - 1 amplitudes: point 1 stays on the line, point
    // 2 goes to +amplitude, point 3 to -amplitude, and so on. The two ends are never moved.
    for (int i = 1; i < count; ++i)
        AddPoint(start + dir * (step * static_cast<float>(i)) + side * (static_cast<float>((i % 3) - 1) * amplitude),
                 false);
    AddPoint(end, false);
    Rebuild();
}

NCSpline3::~NCSpline3() = default;

// Finds the slope at each point so that neighbouring cubics agree in first and second derivative
// and the second derivative is zero at both ends. That gives a tridiagonal system, solved in one
// pass forward and one back. Yields count - 1 cubics, or none for two values or fewer.
void NCSpline3::ComputeNaturalCubics(const Array<float>& values, Array<Cubic>& out) const
{
    out.Clear();
    int count = values.count;
    if (count <= 2)
        return;
    int n = count - 1;
    const float* x = values.items;
    std::vector<float> g(count), e(count), D(count);
    // g holds the inverse pivots of the elimination. The end rows have 2 on the diagonal and the
    // inner rows 4, hence the different first and last formulas. Values 0, 1, 2 give g = 0.5,
    // 0.286, 0.583 and slopes of 1 throughout.
    g[0] = 0.5f;
    for (int i = 1; i < n; ++i)
        g[i] = 1.0f / (4.0f - g[i - 1]);
    g[n] = 1.0f / (2.0f - g[n - 1]);
    e[0] = 3.0f * (x[1] - x[0]) * g[0];
    for (int i = 1; i < n; ++i)
        e[i] = (3.0f * (x[i + 1] - x[i - 1]) - e[i - 1]) * g[i];
    e[n] = (3.0f * (x[n] - x[n - 1]) - e[n - 1]) * g[n];
    // Back substitution: the last slope is known outright, and each earlier one needs the slope
    // after it, so the loop must run downwards.
    D[n] = e[n];
    for (int i = n - 1; i >= 0; --i)
        D[i] = e[i] - g[i] * D[i + 1];
    for (int i = 0; i < n; ++i)
        out.Add(NcsSegmentCubic(x[i], x[i + 1], D[i], D[i + 1]));
}

// Same slope conditions as the open solver, but the first and last points are neighbours too, so
// there are no end rows. The wrap-around adds a corner term to the system, which w carries through
// the elimination. Yields one cubic per point, one more than the open solver.
void NCSpline3::ComputeClosedCubics(const Array<float>& values, Array<Cubic>& out) const
{
    out.Clear();
    int count = values.count;
    if (count <= 2)
        return;
    int n = count - 1;
    const float* x = values.items;
    // v and w are used from index 1: entry k + 1 belongs to row k, hence the extra element.
    std::vector<float> v(count + 1), w(count + 1), y(count), D(count);
    v[1] = w[1] = 0.25f;
    y[0] = 0.75f * (x[1] - x[n]);
    // F, G and H are the last row while it is being reduced: its right side, its coefficient on
    // the unknown being eliminated, and its diagonal. Within the loop each of them uses the old G,
    // so G has to be updated last.
    float F = 3.0f * (x[0] - x[n - 1]);
    float G = 1.0f;
    float H = 4.0f;
    for (int k = 1; k < n; ++k)
    {
        float z = 1.0f / (4.0f - v[k]);
        v[k + 1] = z;
        w[k + 1] = -z * w[k];
        y[k] = z * (3.0f * (x[k + 1] - x[k - 1]) - y[k - 1]);
        H = H - G * w[k];
        F = F - G * y[k - 1];
        G = -v[k] * G;
    }
    y[n] = F - (G + 1.0f) * y[n - 1];
    float denominator = H - (G + 1.0f) * (v[n] + w[n]);
    D[n] = denominator != 0.0f ? y[n] / denominator : 0.0f;
    // The row before the last touches D[n] both as its neighbour and through the wrap-around, so
    // v[n] and w[n] are added together. Rows further up keep the two terms apart.
    D[n - 1] = y[n - 1] - (v[n] + w[n]) * D[n];
    for (int k = n - 2; k >= 0; --k)
        D[k] = y[k] - v[k + 1] * D[k + 1] - w[k + 1] * D[n];
    for (int k = 0; k < n; ++k)
        out.Add(NcsSegmentCubic(x[k], x[k + 1], D[k], D[k + 1]));
    out.Add(NcsSegmentCubic(x[n], x[0], D[n], D[0])); // the closing segment back to the first point
}

float NCSpline3::ProjectOnSegment(const Vector3& a, const Vector3& b, const Vector3& p) const
{
    Vector3 ab = b - a;
    float lengthSq = ab.LengthSquared();
    if (lengthSq == 0.0f)
        return 0.0f;
    return Vector3::Dot(p - a, ab) / lengthSq;
}

// Measures to the infinite line through a and b, because the projection is not clamped to the
// segment.
float NCSpline3::DistanceToSegmentLine(const Vector3& a, const Vector3& b, const Vector3& p) const
{
    float t = ProjectOnSegment(a, b, p);
    return Vector3::Distance(p, a + (b - a) * t);
}

void NCSpline3::AddPoint(const Vector3& p) { AddPoint(p, true); }

// The coordinate arrays mirror m_points index by index and feed the solvers, so all four must
// change together. Pass false when adding several points, then call Rebuild once.
void NCSpline3::AddPoint(const Vector3& p, bool rebuild)
{
    m_points.Add(p);
    m_xs.Add(p.x);
    m_ys.Add(p.y);
    m_zs.Add(p.z);
    if (rebuild)
        Rebuild();
}

Vector3 NCSpline3::EvaluateSegment(int i, float t) const
{
    return {m_xCubics[i].Evaluate(t), m_yCubics[i].Evaluate(t), m_zCubics[i].Evaluate(t)};
}

// The derivative is taken with respect to t, not distance, so its length varies; callers normalise
// it when they want a direction.
Vector3 NCSpline3::DerivativeSegment(int i, float t) const
{
    return {m_xCubics[i].Derivative(t), m_yCubics[i].Derivative(t), m_zCubics[i].Derivative(t)};
}

void NCSpline3::Rebuild()
{
    // The solvers produce nothing for two points, so a midpoint is inserted as a real control
    // point: the count becomes 3 and the end moves to index 2. The points are added without a
    // rebuild, because rebuilding on reaching two points again would recurse without end.
    if (m_points.count == 2)
    {
        Vector3 p0 = m_points[0], p1 = m_points[1];
        m_points.Clear();
        m_xs.Clear();
        m_ys.Clear();
        m_zs.Clear();
        m_length = 0.0f;
        AddPoint(p0, false);
        AddPoint((p0 + p1) * 0.5f, false);
        AddPoint(p1, false);
    }
    if (m_closed)
    {
        ComputeClosedCubics(m_xs, m_xCubics);
        ComputeClosedCubics(m_ys, m_yCubics);
        ComputeClosedCubics(m_zs, m_zCubics);
    }
    else
    {
        ComputeNaturalCubics(m_xs, m_xCubics);
        ComputeNaturalCubics(m_ys, m_yCubics);
        ComputeNaturalCubics(m_zs, m_zCubics);
    }
    m_samples.Clear();
    m_sampleDistances.Clear();
    m_segmentLengths.Clear();
    int segments = m_xCubics.count;
    if (segments > 0)
    {
        // Sample layout: one at the start, then m_samplesPerSegment for each segment. With 10 per
        // segment and 3 segments there are 31 samples, and segment i starts at sample 10 * i. The
        // nearest-sample searches rely on this spacing.
        m_samples.Add(EvaluateSegment(0, 0.0f));
        m_sampleDistances.Add(0.0f);
        for (int i = 0; i < segments; ++i)
        {
            m_segmentLengths.Add(0.0f);
            // Starts at 1 because t = 0 is the sample that ended the previous segment.
            for (int w = 1; w <= m_samplesPerSegment; ++w)
            {
                float t = static_cast<float>(w) / static_cast<float>(m_samplesPerSegment);
                Vector3 sample = EvaluateSegment(i, t);
                float step = Vector3::Distance(m_samples.Last(), sample);
                m_samples.Add(sample);
                m_segmentLengths[i] += step;
                m_sampleDistances.Add(m_sampleDistances.Last() + step);
            }
        }
        float length = 0.0f;
        for (int k = 1; k < m_samples.count; ++k)
            length += Vector3::Distance(m_samples[k - 1], m_samples[k]);
        m_length = length;
    }
    else
    {
        m_length = 0.0f;
    }
    UpdateSegmentStarts();
}

// Running sums of the segment lengths: 4, 6, 5 give starts 0, 4, 10. Must follow every change to
// m_segmentLengths, since GetPosTangAtDistance searches these starts.
void NCSpline3::UpdateSegmentStarts()
{
    m_segmentStarts.Clear();
    float sum = 0.0f;
    for (int i = 0; i < m_segmentLengths.count; ++i)
    {
        m_segmentStarts.Add(sum);
        sum += m_segmentLengths[i];
    }
}

// Brings a distance into 0..m_length. An open curve clamps; a closed one wraps, so with length 10
// a distance of 23 becomes 3 and -3 becomes 7. A closed curve leaves exactly m_length as it is.
float NCSpline3::WrapDistance(float d) const
{
    if (!m_closed)
    {
        if (d < 0.0f)
            return 0.0f;
        if (d > m_length)
            return m_length;
        return d;
    }
    // A closed curve of length 0 has one place only; NaN has none.
    if (!(m_length > 0.0f) || std::isnan(d))
        return 0.0f;
    if (d < 0.0f || d > m_length)
    {
        // fmod in place of repeated adding: far distances would loop for long, or forever once the length
        // falls below the spacing of floats around d.
        d = std::fmod(d, m_length);
        // fmod keeps the sign of d, so a negative remainder is moved up by one lap.
        if (d < 0.0f)
            d += m_length;
        // An infinite d makes fmod return NaN, which is sent to the start here.
        if (d > m_length || std::isnan(d))
            d = 0.0f;
    }
    return d;
}

// Subtracts segment lengths until the remainder falls inside one. With lengths 4 and 6, d = 7
// gives segment 1 and t = 0.5. A distance on a joint belongs to the following segment, and one at
// or past the total returns -1 with t untouched. Because t is a share of the length used as the
// cubic's parameter, speed along a segment is only roughly even.
int NCSpline3::WalkSegments(float d, float& t) const
{
    float remainder = d;
    for (int i = 0; i < m_segmentLengths.count; ++i)
    {
        float length = m_segmentLengths[i];
        if (remainder - length < 0.0f)
        {
            t = length > 0.0f ? remainder / length : 0.0f;
            return i;
        }
        remainder -= length;
    }
    return -1;
}

void NCSpline3::GetPointAtDistance(Vector3& out, float d) const
{
    if (m_points.count == 0)
    {
        out = Vector3::Zero;
        return;
    }
    if (m_samples.count > 0)
    {
        float t = 0.0f;
        int i = WalkSegments(WrapDistance(d), t);
        if (i >= 0)
        {
            out = EvaluateSegment(i, t);
            return;
        }
    }
    // Reached when there are no cubics, as with a single point, or when the walk runs off the end.
    // On an open curve the last control point is that end.
    out = m_points.Last();
}

void NCSpline3::GetPointAtFraction(Vector3& out, float f) const { GetPointAtDistance(out, f * m_length); }

void NCSpline3::GetTangentAtDistance(Vector3& out, float d) const
{
    // Set first, so a curve without cubics or a walk that finds no segment returns a zero vector
    // instead of stale data.
    out = Vector3::Zero;
    if (m_xCubics.count == 0 || m_samples.count == 0)
        return;
    float t = 0.0f;
    int i = WalkSegments(WrapDistance(d), t);
    if (i >= 0)
        out = DerivativeSegment(i, t).Normalized();
}

void NCSpline3::GetTangentAtFraction(Vector3& out, float f) const { GetTangentAtDistance(out, f * m_length); }

// Binary search for the interval of an ascending list that holds d. For starts 0, 4, 10 and d = 7
// it tries index 1 first and stops, as 7 lies between 4 and 10. A d equal to an inner entry may
// return the interval on either side, which describes the same place. Lists of one entry or none
// give 0.
int NCSpline3::BisectStarts(const Array<float>& starts, int n, float d)
{
    if (n <= 1)
        return 0;
    int lo = 0, hi = n, mid = n / 2;
    for (;;)
    {
        if (d >= starts[mid])
        {
            if (mid == n - 1 || d <= starts[mid + 1])
                break;
            lo = mid;
        }
        else
        {
            hi = mid;
        }
        int next = (lo + hi) / 2;
        if (next == mid) // no progress left (only reachable with unordered input)
            break;
        mid = next;
        // Neither end needs another comparison: the step that led here already showed that d lies
        // below starts[1] or above the last start.
        if (mid == 0 || mid == n - 1)
            break;
    }
    return mid;
}

void NCSpline3::GetPosTangAtDistance(float d, TPosTangPair& out) const
{
    out.position = Vector3::Zero;
    out.tangent = Vector3::Zero;
    if (m_points.count == 0 || m_samples.count == 0)
        return;
    d = WrapDistance(d);
    int n = m_segmentStarts.count;
    // Unlike WalkSegments, the search always yields a segment once samples exist, so the end of
    // the curve falls in the last segment with t near 1.
    int mid = BisectStarts(m_segmentStarts, n, d);
    float length = m_segmentLengths[mid];
    float t = length > 0.0f ? (d - m_segmentStarts[mid]) / length : 0.0f;
    out.position = EvaluateSegment(mid, t);
    out.tangent = DerivativeSegment(mid, t).Normalized();
}

void NCSpline3::SampleAtDistance(float d, Vector3& outPoint, Vector3& outTangent) const
{
    outPoint = Vector3::Zero;
    outTangent = Vector3::Zero;
    if (m_points.count == 0 || m_samples.count == 0)
        return;
    d = WrapDistance(d);
    int m = m_sampleDistances.count;
    int k = BisectStarts(m_sampleDistances, m, d);
    float f = 1.0f;
    if (k == m - 1)
    {
        outPoint = m_samples[k];
    }
    else
    {
        float span = m_sampleDistances[k + 1] - m_sampleDistances[k];
        float u = span > 0.0f ? (d - m_sampleDistances[k]) / span : 0.0f;
        // The point lies on the straight chord between two samples, not on the cubic, so it can
        // cut slightly inside a bend.
        outPoint = Vector3::Lerp(m_samples[k], m_samples[k + 1], u);
        f = (static_cast<float>(k) + u) / static_cast<float>(m - 1);
    }
    GetTangentAtFraction(outTangent, f);
}

void NCSpline3::GetSampledPointAtDistance(Vector3& out, float d) const
{
    Vector3 tangent;
    SampleAtDistance(d, out, tangent);
}

void NCSpline3::GetSampledTangentAtDistance(Vector3& out, float d) const
{
    Vector3 point;
    SampleAtDistance(d, point, out);
}

float NCSpline3::GetSegmentLength(int i) const
{
    KV_ASSERT(i >= 0 && i < m_segmentLengths.count);
    if (i < 0 || i >= m_segmentLengths.count)
        return 0.0f;
    return m_segmentLengths[i];
}

// Opening or closing changes every slope and adds or drops the closing segment, so all derived
// data is rebuilt.
void NCSpline3::SetFlag(bool closed)
{
    m_closed = closed;
    Rebuild();
}

void NCSpline3::SetSamplesPerSegment(int n)
{
    // At least 1, because Rebuild and the sample searches divide by it.
    m_samplesPerSegment = n < 1 ? 1 : n;
    Rebuild();
}

void NCSpline3::SplitSegment(int i)
{
    if (i < 0 || i >= m_xCubics.count)
        return;
    Vector3 mid = EvaluateSegment(i, 0.5f);
    // The new point is cut to whole units towards zero, (3.7, -2.6) becoming (3, -2) in those
    // axes, so it may sit slightly off the old curve and change its shape.
    mid = Vector3(std::trunc(mid.x), std::trunc(mid.y), std::trunc(mid.z));
    std::vector<Vector3> kept;
    // Takes off the points after i and stores them in their original order. With five points and i
    // = 1, points 2, 3 and 4 go back after the new one. For the closing segment of a closed curve
    // nothing is removed and the new point goes last.
    while (m_points.count > i + 1)
    {
        kept.insert(kept.begin(), m_points.Pop());
        m_xs.Pop();
        m_ys.Pop();
        m_zs.Pop();
    }
    // One rebuild at the end: rebuilding at two points would add a midpoint of its own.
    AddPoint(mid, false);
    for (const Vector3& p : kept)
        AddPoint(p, false);
    Rebuild();
}

// Refills the spline from the points that stay. If only two stay, the rebuild inserts a midpoint,
// so a three-point spline still has three points afterwards.
void NCSpline3::RemovePoint(int i)
{
    if (i < 0 || i >= m_points.count)
        return;
    std::vector<Vector3> others;
    for (int k = 0; k < m_points.count; ++k)
        if (k != i)
            others.push_back(m_points[k]);
    Clear();
    for (const Vector3& p : others)
        AddPoint(p, false);
    Rebuild();
}

// Removes the points and, through Rebuild, the derived data. The closed flag and the samples per
// segment are kept, which the edits that clear and refill depend on.
void NCSpline3::Clear()
{
    m_points.Clear();
    m_xs.Clear();
    m_ys.Clear();
    m_zs.Clear();
    m_length = 0.0f;
    Rebuild();
}

void NCSpline3::Reverse()
{
    // Copied before Clear, which empties the array being read.
    std::vector<Vector3> copy(m_points.begin(), m_points.end());
    Clear();
    for (auto it = copy.rbegin(); it != copy.rend(); ++it)
        AddPoint(*it, false);
    Rebuild();
}

float NCSpline3::GetDistanceOfNearestSample(const Vector3& p) const
{
    int m = m_samples.count;
    if (m < 2)
        return 0.0f;
    // The search starts at sample 1 so that the chord leading up to the nearest sample always
    // exists.
    int nearest = 1;
    float best = FLT_MAX;
    for (int k = 1; k < m; ++k)
    {
        float q = Vector3::DistanceSquared(m_samples[k], p);
        if (q < best)
        {
            best = q;
            nearest = k;
        }
    }
    // Uses nearest - 1 because a sample on a joint ends the earlier segment here. With 10 samples
    // per segment, nearest = 25 gives segment 2: the lengths of segments 0 and 1 are added, then
    // the chords from sample 20 to 24, then the part of chord 24-25 given by t.
    int segment = (nearest - 1) / m_samplesPerSegment;
    float t = ProjectOnSegment(m_samples[nearest - 1], m_samples[nearest], p);
    float result = 0.0f;
    for (int i = 0; i < segment && i < m_segmentLengths.count; ++i)
        result += m_segmentLengths[i];
    for (int k = m_samplesPerSegment * segment; k < nearest - 1; ++k)
        result += Vector3::Distance(m_samples[k], m_samples[k + 1]);
    result += Vector3::Distance(m_samples[nearest], m_samples[nearest - 1]) * t;
    return result;
}

// Compares p with each chord instead of each sample, so the result does not depend on a sample
// lying close to p. The share along the best chord is clamped, which keeps the distance within
// that chord.
float NCSpline3::GetDistanceOfNearestPoint(const Vector3& p) const
{
    if (m_samples.count < 2)
        return 0.0f;
    float best = 1e30f;
    int bestPair = 0;
    float bestT = 0.0f;
    for (int k = 0; k + 1 < m_samples.count; ++k)
    {
        float distSq = 0.0f, t = 0.0f;
        PointSegmentDistanceSq(m_samples[k], m_samples[k + 1], p, distSq, t);
        if (distSq < best)
        {
            best = distSq;
            bestPair = k;
            bestT = t;
        }
    }
    float t = bestT < 0.0f ? 0.0f : (bestT > 1.0f ? 1.0f : bestT);
    return m_sampleDistances[bestPair] + Vector3::Distance(m_samples[bestPair + 1], m_samples[bestPair]) * t;
}

int NCSpline3::FindNearestPoint(float x, float y, float z, float maxDistance) const
{
    if (m_points.count == 0)
        return -1;
    float maxSq = maxDistance * maxDistance;
    // A maxDistance of 0 or less means no limit. With a limit of 5, best starts at 250, well above
    // the 25 that the test below allows, so the limit decides and not the start value. A point
    // exactly at the limit counts, and of equally near points the lowest index wins.
    float best = maxDistance > 0.0f ? 10.0f * maxSq : 1e37f;
    int result = -1;
    Vector3 p(x, y, z);
    for (int i = 0; i < m_points.count; ++i)
    {
        float q = Vector3::DistanceSquared(m_points[i], p);
        if (q < best && (maxDistance <= 0.0f || q <= maxSq))
        {
            best = q;
            result = i;
        }
    }
    return result;
}

int NCSpline3::FindNearestSegment(float x, float y, float z) const
{
    if (m_samples.count == 0)
        return -1;
    Vector3 p(x, y, z);
    float best = FLT_MAX;
    int nearest = 0;
    for (int k = 0; k < m_samples.count; ++k)
    {
        float distance = Vector3::Distance(m_samples[k], p);
        if (distance < best)
        {
            best = distance;
            nearest = k;
        }
    }
    // A point 20 units or more from every sample counts as off the curve.
    if (!(best < 20.0f))
        return -1;
    // The last sample ends the last segment: k / S would name one segment too many there.
    int segment = nearest / m_samplesPerSegment;
    return segment < m_xCubics.count ? segment : m_xCubics.count - 1;
}

void NCSpline3::GetPoint(Vector3& out, int i) const
{
    out = (i >= 0 && i < m_points.count) ? m_points[i] : Vector3::Zero;
}

void NCSpline3::SetPoint(int i, const Vector3& p)
{
    if (i < 0 || i >= m_points.count)
        return;
    m_points[i] = p;
    m_xs[i] = p.x;
    m_ys[i] = p.y;
    m_zs[i] = p.z;
    Rebuild();
}

// The caller owns the returned object. Derived arrays are copied along with the points, so no
// rebuild is needed; a field added to the class needs a line here as well.
NCSpline3* NCSpline3::Clone() const
{
    NCSpline3* copy = new NCSpline3();
    copy->m_length = m_length;
    copy->m_samplesPerSegment = m_samplesPerSegment;
    copy->m_closed = m_closed;
    copy->m_xCubics = m_xCubics;
    copy->m_yCubics = m_yCubics;
    copy->m_zCubics = m_zCubics;
    copy->m_xs = m_xs;
    copy->m_ys = m_ys;
    copy->m_zs = m_zs;
    copy->m_points = m_points;
    copy->m_samples = m_samples;
    copy->m_sampleDistances = m_sampleDistances;
    copy->m_segmentLengths = m_segmentLengths;
    copy->m_segmentStarts = m_segmentStarts;
    return copy;
}

// Replaces the control points with points spaced along the present curve and shifted to alternate
// sides. Spacing 5 on a length of 12 samples distances 0, 5 and 10. A spacing that is zero,
// negative or NaN changes nothing.
void NCSpline3::MakeZigZag(float spacing, float amplitude, bool random)
{
    if (!(spacing > 0.0f))
        return;
    std::vector<Vector3> fresh;
    // The distance is recomputed from the point count, so rounding errors do not add up. The old
    // curve has to stay intact until the loop ends, because each step still queries it.
    for (float d = 0.0f; d < m_length; d = spacing * static_cast<float>(fresh.size()))
    {
        Vector3 tangent;
        GetTangentAtDistance(tangent, d);
        tangent.Normalize();
        Vector3 side = Vector3::Cross(tangent, Vector3::Up);
        float a = random ? RandomScaled(amplitude) : amplitude;
        if (fresh.size() % 2 == 1)
            a = -a;
        Vector3 point;
        GetPointAtDistance(point, d);
        fresh.push_back(point + side * a);
    }
    // When the spacing is at least the whole length, only distance 0 fits; the curve's end is
    // added so that a line remains.
    if (fresh.size() < 2)
    {
        Vector3 end;
        GetPointAtDistance(end, m_length);
        fresh.push_back(end);
    }
    Clear();
    for (const Vector3& p : fresh)
        AddPoint(p, false);
    Rebuild();
}
