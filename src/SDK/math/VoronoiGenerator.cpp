/*
 * Sweeps a horizontal line upwards through the sorted sites, keeping the boundary between finished
 * and open regions as a doubly linked list of half-edges. The main loop takes whichever comes
 * first, the next site or the lowest queued vertex, rewires the list, and queues the crossings of
 * half-edges that have become neighbours. An edge is clipped to the box and stored as soon as both
 * its ends are known; edges still open when the events run out are clipped at the end. Nodes live
 * until Release, so a stale pointer to a removed half-edge can still be read.
 */
#include "SDK/math/VoronoiGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
enum
{
    kVoronoiLeft = 0,
    kVoronoiRight = 1
};
// Smallest determinant, in absolute value, for which Intersect still treats two edges as crossing.
const double kVoronoiParallel = 1e-10;
}

// Serves both as an input site and as a computed vertex. The number is the input index for a site
// and a running count for a vertex that becomes an event.
struct VoronoiGenerator::Site
{
    double x = 0, y = 0;
    int number = 0;
};

struct VoronoiGenerator::Edge
{
    double a = 0, b = 0, c = 0; // a x + b y = c, the larger coefficient normalised to 1
    Site* ends[2] = {nullptr, nullptr};
    // regions[1] is the site with the larger or equal y. Intersect, RightOf and the region lookups
    // depend on that order.
    Site* regions[2] = {nullptr, nullptr};
    int number = 0;
    bool written = false; // an edge is clipped and output once, however many half-edges still hold it
};

// One side of an edge in the sweep's list. The two list ends and the queue's bucket heads have a
// null edge, so code that reads the edge must rule them out first.
struct VoronoiGenerator::HalfEdge
{
    HalfEdge* left = nullptr;
    HalfEdge* right = nullptr;
    Edge* edge = nullptr;
    bool deleted = false;
    int side = kVoronoiLeft;
    Site* vertex = nullptr;
    // Sweep height at which the vertex becomes an event: its y plus its distance to the sites
    // around it.
    double ystar = 0;
    HalfEdge* next = nullptr; // within its event-queue bucket
};

void* VoronoiGenerator::AllocateBlock(size_t bytes)
{
    void* block = malloc(bytes);
    if (!block)
    {
        // The flag stays set until the next GenerateVoronoi. Callers need it because a null from
        // Intersect can also mean that there is no crossing.
        m_outOfMemory = true;
        return nullptr;
    }
    m_blocks.push_back(block);
    return block;
}

template <typename T>
T* VoronoiGenerator::Allocate(std::vector<T*>& freeList)
{
    if (freeList.empty())
    {
        // Blocks grow with the square root of the input: 100 sites give (int)sqrt(104) = 10 nodes
        // per block.
        size_t n = static_cast<size_t>(m_sqrtSites > 0 ? m_sqrtSites : 1);
        T* block = static_cast<T*>(AllocateBlock(n * sizeof(T)));
        if (!block)
            return nullptr;
        for (size_t i = 0; i < n; ++i)
            freeList.push_back(new (block + i) T());
    }
    T* node = freeList.back();
    freeList.pop_back();
    *node = T();
    return node;
}

void VoronoiGenerator::Release()
{
    // Blocks are freed without running destructors, which suits nodes that hold only plain values
    // and pointers. The segments go too, so results must be read before this call.
    for (void* block : m_blocks)
        free(block);
    m_blocks.clear();
    m_freeSites.clear();
    m_freeEdges.clear();
    m_freeHalfEdges.clear();
    m_sites.clear();
    m_edgeHash.clear();
    m_queueHash.clear();
    m_leftEnd = m_rightEnd = nullptr;
    m_bottomSite = nullptr;
    m_segments.clear();
    m_iterator = -1;
}

bool VoronoiGenerator::GetNext(float& x1, float& y1, float& x2, float& y2)
{
    // The index counts down and rests at -1, so further calls keep returning false and leave the
    // outputs untouched.
    if (m_iterator < 0 || m_iterator >= static_cast<int>(m_segments.size()))
        return false;
    const Segment& s = m_segments[static_cast<size_t>(m_iterator--)];
    x1 = s.x1;
    y1 = s.y1;
    x2 = s.x2;
    y2 = s.y2;
    return true;
}

VoronoiGenerator::Site* VoronoiGenerator::NextSite()
{
    return m_nextSite < m_sites.size() ? m_sites[m_nextSite++] : nullptr;
}

VoronoiGenerator::Edge* VoronoiGenerator::Bisect(Site* s1, Site* s2)
{
    Edge* e = Allocate(m_freeEdges);
    if (!e)
        return nullptr;
    e->regions[0] = s1;
    e->regions[1] = s2;
    double dx = s2->x - s1->x, dy = s2->y - s1->y;
    // c is the dot product of (dx, dy) with the midpoint of the two sites. For (0, 0) and (4, 2)
    // it is 10; dividing by dx = 4 gives x + 0.5 y = 2.5, which holds at the midpoint (2, 1).
    e->c = s1->x * dx + s1->y * dy + (dx * dx + dy * dy) * 0.5;
    // Duplicates are removed up front, so dx and dy are never both 0.
    if (std::fabs(dx) > std::fabs(dy))
    {
        e->a = 1.0;
        e->b = dy / dx;
        e->c /= dx;
    }
    else
    {
        e->b = 1.0;
        e->a = dx / dy;
        e->c /= dy;
    }
    e->number = m_edgeCount++;
    return e;
}

VoronoiGenerator::Site* VoronoiGenerator::Intersect(HalfEdge* el1, HalfEdge* el2)
{
    Edge* e1 = el1->edge;
    Edge* e2 = el2->edge;
    // Edges sharing their upper site yield no vertex here; the two halves of one bisector are such
    // a pair.
    if (!e1 || !e2 || e1->regions[1] == e2->regions[1])
        return nullptr;
    double d = e1->a * e2->b - e1->b * e2->a;
    if (-kVoronoiParallel < d && d < kVoronoiParallel)
        return nullptr;
    // Cramer's rule for the two line equations; the check on d above keeps the division away from
    // zero.
    double xint = (e1->c * e2->b - e2->c * e1->b) / d;
    double yint = (e2->c * e1->a - e1->c * e2->a) / d;
    HalfEdge* el;
    Edge* e;
    const Site* r1 = e1->regions[1];
    const Site* r2 = e2->regions[1];
    // The half-edge whose upper site comes first in sweep order decides whether the crossing
    // counts.
    if (r1->y < r2->y || (r1->y == r2->y && r1->x < r2->x))
    {
        el = el1;
        e = e1;
    }
    else
    {
        el = el2;
        e = e2;
    }
    // A left half-edge covers only the part of its line left of the upper site's x, a right one
    // the part from that x on. A crossing on the other part belongs to the twin half-edge and is
    // dropped.
    bool rightOfSite = xint >= e->regions[1]->x;
    if ((rightOfSite && el->side == kVoronoiLeft) || (!rightOfSite && el->side == kVoronoiRight))
        return nullptr;
    Site* v = Allocate(m_freeSites);
    if (!v)
        return nullptr;
    v->x = xint;
    v->y = yint;
    return v;
}

// Tells whether the point lies to the right of the half-edge's position on the boundary when the
// sweep line is at py. That position is where a point of the edge, raised by its distance to the
// upper site, reaches height py.
bool VoronoiGenerator::RightOf(HalfEdge* el, double px, double py) const
{
    Edge* e = el->edge;
    const Site* top = e->regions[1];
    // The upper site's x separates the two halves, so a point beyond it on the far side is settled
    // without further arithmetic.
    bool rightOfSite = px > top->x;
    if (rightOfSite && el->side == kVoronoiLeft)
        return true;
    if (!rightOfSite && el->side == kVoronoiRight)
        return false;
    bool above;
    // If dx equals dy, Bisect leaves both coefficients at 1 and the edge is handled here too; the
    // equation holds either way.
    if (e->a == 1.0)
    {
        double dyp = py - top->y;
        double dxp = px - top->x;
        bool fast = false;
        // A cheap sign test first; the full comparison runs only when this leaves the answer open.
        if ((!rightOfSite && e->b < 0.0) || (rightOfSite && e->b >= 0.0))
        {
            above = dyp >= e->b * dxp;
            fast = above;
        }
        else
        {
            above = px + py * e->b > e->c;
            if (e->b < 0.0)
                above = !above;
            if (!above)
                fast = true;
        }
        if (!fast)
        {
            // The same comparison as in the other branch, multiplied through by b so that a
            // vertical edge with b == 0 needs no division. A negative b reverses the inequality,
            // hence the flip. dxs is not 0, since a == 1 requires differing x.
            double dxs = top->x - e->regions[0]->x;
            above = e->b * (dxp * dxp - dyp * dyp) < dxs * dyp * (1.0 + 2.0 * dxp / dxs + e->b * e->b);
            if (e->b < 0.0)
                above = !above;
        }
    }
    else
    {
        // Compares squared lengths to avoid a root. With sites (0, 0) and (0, 4) the edge is y =
        // 2; for the point (-3, 6), t1 squared is 16 and the squared distance to the upper site is
        // 9 + 4 = 13, so the point is above.
        double yl = e->c - e->a * px;
        double t1 = py - yl;
        double t2 = px - top->x;
        double t3 = yl - top->y;
        above = t1 * t1 > t2 * t2 + t3 * t3;
    }
    return el->side == kVoronoiLeft ? above : !above;
}

VoronoiGenerator::HalfEdge* VoronoiGenerator::CreateHalfEdge(Edge* e, int side)
{
    HalfEdge* he = Allocate(m_freeHalfEdges);
    if (!he)
        return nullptr;
    he->edge = e;
    he->side = side;
    return he;
}

VoronoiGenerator::HalfEdge* VoronoiGenerator::EdgeListHash(int bucket)
{
    // Out-of-range buckets count as empty, which lets the outward search step past either end of
    // the table.
    if (bucket < 0 || bucket >= static_cast<int>(m_edgeHash.size()))
        return nullptr;
    HalfEdge* he = m_edgeHash[static_cast<size_t>(bucket)];
    if (!he || !he->deleted)
        return he;
    // The bucket still pointed at a half-edge that has left the list.
    m_edgeHash[static_cast<size_t>(bucket)] = nullptr;
    return nullptr;
}

// Finds the half-edge directly left of the point: the hash gives a nearby start, and a walk along
// the list corrects it.
VoronoiGenerator::HalfEdge* VoronoiGenerator::EdgeListLeftBound(double px, double py)
{
    int size = static_cast<int>(m_edgeHash.size());
    double width = m_siteMaxX - m_siteMinX;
    // With x from 0 to 10 and 20 buckets, px = 3 starts at bucket 6. If all sites share one x, the
    // width is 0 and bucket 0 is used.
    double scaled = width > 0.0 ? (px - m_siteMinX) / width * size : 0.0;
    int bucket = scaled <= 0.0 ? 0 : (scaled >= size - 1 ? size - 1 : static_cast<int>(scaled));
    HalfEdge* he = EdgeListHash(bucket);
    // Both ends of the list sit in the first and last buckets for the whole run, so this search ends.
    for (int i = 1; !he; ++i)
    {
        if ((he = EdgeListHash(bucket - i)) != nullptr)
            break;
        he = EdgeListHash(bucket + i);
    }
    // The list ends are compared before RightOf is called, because they have no edge to test.
    if (he == m_leftEnd || (he != m_rightEnd && RightOf(he, px, py)))
    {
        do
            he = he->right;
        while (he != m_rightEnd && RightOf(he, px, py));
        he = he->left;
    }
    else
    {
        do
            he = he->left;
        while (he != m_leftEnd && !RightOf(he, px, py));
    }
    // The result is remembered for later searches nearby. The outer buckets are left alone, as
    // they must go on holding the list ends.
    if (bucket > 0 && bucket < size - 1)
        m_edgeHash[static_cast<size_t>(bucket)] = he;
    return he;
}

void VoronoiGenerator::EdgeListInsert(HalfEdge* left, HalfEdge* inserted)
{
    inserted->left = left;
    inserted->right = left->right;
    left->right->left = inserted;
    left->right = inserted;
}

void VoronoiGenerator::EdgeListDelete(HalfEdge* he)
{
    he->left->right = he->right;
    he->right->left = he->left;
    // Buckets may still point here; the mark makes EdgeListHash discard them when it next meets
    // one.
    he->deleted = true;
}

VoronoiGenerator::Site* VoronoiGenerator::LeftRegion(HalfEdge* he) const
{
    // Only a list end has no edge, and the region beyond it belongs to the first site.
    if (!he->edge)
        return m_bottomSite;
    return he->side == kVoronoiLeft ? he->edge->regions[kVoronoiLeft] : he->edge->regions[kVoronoiRight];
}

VoronoiGenerator::Site* VoronoiGenerator::RightRegion(HalfEdge* he) const
{
    if (!he->edge)
        return m_bottomSite;
    return he->side == kVoronoiLeft ? he->edge->regions[kVoronoiRight] : he->edge->regions[kVoronoiLeft];
}

int VoronoiGenerator::QueueBucket(const HalfEdge* he)
{
    int size = static_cast<int>(m_queueHash.size());
    double height = m_siteMaxY - m_siteMinY;
    // ystar can lie above the highest site; such events share the last bucket. With y from 0 to 10
    // and 40 buckets, 12 scales to 48 and lands in bucket 39.
    double scaled = height > 0.0 ? (he->ystar - m_siteMinY) / height * size : 0.0;
    int bucket = scaled <= 0.0 ? 0 : (scaled >= size - 1 ? size - 1 : static_cast<int>(scaled));
    // Lowering the minimum here keeps QueueMin's upward scan from starting beyond a new event.
    if (bucket < m_queueMin)
        m_queueMin = bucket;
    return bucket;
}

// Keeps each bucket sorted by ystar, then by the vertex's x. The half-edge must not be queued
// already, since its vertex, ystar and next are overwritten.
void VoronoiGenerator::QueueInsert(HalfEdge* he, Site* v, double offset)
{
    he->vertex = v;
    he->ystar = v->y + offset;
    HalfEdge* last = m_queueHash[static_cast<size_t>(QueueBucket(he))];
    HalfEdge* next;
    while ((next = last->next) != nullptr &&
           (he->ystar > next->ystar || (he->ystar == next->ystar && v->x > next->vertex->x)))
        last = next;
    he->next = last->next;
    last->next = he;
    ++m_queueCount;
}

void VoronoiGenerator::QueueDelete(HalfEdge* he)
{
    // A null vertex means that nothing is queued, so this may be called for any half-edge. The
    // bucket is recomputed from ystar, which must be unchanged since the insertion.
    if (!he->vertex)
        return;
    HalfEdge* last = m_queueHash[static_cast<size_t>(QueueBucket(he))];
    while (last->next && last->next != he)
        last = last->next;
    if (last->next == he)
    {
        last->next = he->next;
        --m_queueCount;
    }
    he->vertex = nullptr;
}

void VoronoiGenerator::QueueMin(double& x, double& y)
{
    // Needs a non-empty queue, as nothing else stops the scan.
    while (!m_queueHash[static_cast<size_t>(m_queueMin)]->next)
        ++m_queueMin;
    const HalfEdge* first = m_queueHash[static_cast<size_t>(m_queueMin)]->next;
    x = first->vertex->x;
    y = first->ystar;
}

VoronoiGenerator::HalfEdge* VoronoiGenerator::QueueExtractMin()
{
    // Relies on QueueMin having just moved m_queueMin to the first occupied bucket.
    HalfEdge* head = m_queueHash[static_cast<size_t>(m_queueMin)];
    HalfEdge* current = head->next;
    head->next = current->next;
    --m_queueCount;
    return current;
}

void VoronoiGenerator::EndPoint(Edge* e, int side, Site* s)
{
    e->ends[side] = s;
    // With one end still missing the edge stays open; the second end triggers the clipping.
    if (!e->ends[kVoronoiRight - side])
        return;
    ClipLine(e);
}

void VoronoiGenerator::ClipLine(Edge* e)
{
    if (e->written)
        return;
    // Set before the checks below, so that a rejected edge is not examined again.
    e->written = true;
    const Site* r0 = e->regions[0];
    const Site* r1 = e->regions[1];
    double dx = r1->x - r0->x, dy = r1->y - r0->y;
    if (std::sqrt(dx * dx + dy * dy) < m_minDist)
        return;

    // The edge as a parameter interval along y (when a == 1: x = c - b y) or along x (y = c - a x); the end
    // stored on the side of smaller parameter is ends[1] for a == 1 with b >= 0, ends[0] otherwise.
    bool alongY = e->a == 1.0;
    const Site* low = (alongY && e->b >= 0.0) ? e->ends[1] : e->ends[0];
    const Site* high = (alongY && e->b >= 0.0) ? e->ends[0] : e->ends[1];
    double lo = -INFINITY, hi = INFINITY;
    if (alongY)
    {
        // A missing end leaves the interval unbounded on that side, and the box then supplies the
        // limit.
        if (low)
            lo = low->y;
        if (high)
            hi = high->y;
        lo = std::max(lo, m_boxMinY);
        hi = std::min(hi, m_boxMaxY);
        // x = c - b y must stay within the box's x range.
        if (e->b == 0.0)
        {
            if (e->c < m_boxMinX || e->c > m_boxMaxX)
                return;
        }
        else
        {
            // In a box from 0 to 10 on both axes, x + 0.5 y = 2.5 gives y1 = 5 and y2 = -15. An
            // open edge thus keeps y from 0 to 5 and becomes (2.5, 0) to (0, 5).
            double y1 = (e->c - m_boxMinX) / e->b, y2 = (e->c - m_boxMaxX) / e->b;
            lo = std::max(lo, std::min(y1, y2));
            hi = std::min(hi, std::max(y1, y2));
        }
        // The negated form also rejects a NaN limit. Equal limits pass and give a segment of zero
        // length.
        if (!(lo <= hi))
            return;
        m_segments.push_back({static_cast<float>(e->c - e->b * lo), static_cast<float>(lo),
                              static_cast<float>(e->c - e->b * hi), static_cast<float>(hi)});
    }
    else
    {
        if (low)
            lo = low->x;
        if (high)
            hi = high->x;
        lo = std::max(lo, m_boxMinX);
        hi = std::min(hi, m_boxMaxX);
        if (e->a == 0.0)
        {
            if (e->c < m_boxMinY || e->c > m_boxMaxY)
                return;
        }
        else
        {
            double x1 = (e->c - m_boxMinY) / e->a, x2 = (e->c - m_boxMaxY) / e->a;
            lo = std::max(lo, std::min(x1, x2));
            hi = std::min(hi, std::max(x1, x2));
        }
        if (!(lo <= hi))
            return;
        m_segments.push_back({static_cast<float>(lo), static_cast<float>(e->c - e->a * lo), static_cast<float>(hi),
                              static_cast<float>(e->c - e->a * hi)});
    }
}

bool VoronoiGenerator::GenerateVoronoi(const float* xValues, const float* yValues, int count, float minX, float maxX,
                                       float minY, float maxY, float minDist)
{
    Release();
    m_outOfMemory = false;
    m_nextSite = 0;
    m_queueCount = 0;
    m_queueMin = 0;
    m_edgeCount = 0;
    m_vertexCount = 0;
    m_minDist = minDist;
    m_boxMinX = std::min(minX, maxX);
    m_boxMaxX = std::max(minX, maxX);
    m_boxMinY = std::min(minY, maxY);
    m_boxMaxY = std::max(minY, maxY);
    if (!xValues || !yValues || count <= 0)
        return true;

    // Adding 4 makes the result at least 2, so the edge table has at least four buckets and its
    // two ends never share one.
    m_sqrtSites = static_cast<int>(std::sqrt(static_cast<double>(count) + 4.0));
    std::vector<Site> input;
    input.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        if (std::isfinite(xValues[i]) && std::isfinite(yValues[i]))
            input.push_back({xValues[i], yValues[i], i});
    // This is the order in which the sweep meets the sites, and it also puts exact duplicates side
    // by side for std::unique.
    std::sort(input.begin(), input.end(), [](const Site& l, const Site& r) {
        return l.y < r.y || (l.y == r.y && l.x < r.x);
    });
    input.erase(std::unique(input.begin(), input.end(),
                            [](const Site& l, const Site& r) { return l.x == r.x && l.y == r.y; }),
                input.end());
    if (input.empty())
        return true;
    for (const Site& s : input)
    {
        Site* site = Allocate(m_freeSites);
        if (!site)
            return false;
        *site = s;
        m_sites.push_back(site);
    }
    m_siteMinX = m_siteMaxX = input[0].x;
    for (const Site& s : input)
    {
        m_siteMinX = std::min(m_siteMinX, s.x);
        m_siteMaxX = std::max(m_siteMaxX, s.x);
    }
    m_siteMinY = input.front().y;
    m_siteMaxY = input.back().y;

    m_edgeHash.assign(static_cast<size_t>(2 * m_sqrtSites), nullptr);
    m_leftEnd = CreateHalfEdge(nullptr, kVoronoiLeft);
    m_rightEnd = CreateHalfEdge(nullptr, kVoronoiLeft);
    if (!m_leftEnd || !m_rightEnd)
        return false;
    m_leftEnd->right = m_rightEnd;
    m_rightEnd->left = m_leftEnd;
    m_edgeHash.front() = m_leftEnd;
    m_edgeHash.back() = m_rightEnd;

    m_queueHash.assign(static_cast<size_t>(4 * m_sqrtSites), nullptr);
    // A dummy head per bucket spares insertion and deletion a special case for an empty bucket.
    for (HalfEdge*& head : m_queueHash)
    {
        head = CreateHalfEdge(nullptr, kVoronoiLeft);
        if (!head)
            return false;
    }

    // The first site has no event of its own: at the start its region spans the whole list.
    m_bottomSite = NextSite();
    Site* newSite = NextSite();
    double eventX = 0, eventY = 0;
    for (;;)
    {
        if (m_outOfMemory)
            return false;
        if (!QueueEmpty())
            QueueMin(eventX, eventY);
        // Lower y goes first, then lower x. If both are equal, the queued vertex is handled before
        // the site.
        if (newSite && (QueueEmpty() || newSite->y < eventY || (newSite->y == eventY && newSite->x < eventX)))
        {
            // A site event: the arc above the new site splits around two half-edges of their bisector.
            HalfEdge* leftBound = EdgeListLeftBound(newSite->x, newSite->y);
            HalfEdge* rightBound = leftBound->right;
            Site* bottom = RightRegion(leftBound);
            Edge* e = Bisect(bottom, newSite);
            HalfEdge* bisector = e ? CreateHalfEdge(e, kVoronoiLeft) : nullptr;
            if (!bisector)
                return false;
            EdgeListInsert(leftBound, bisector);
            if (Site* p = Intersect(leftBound, bisector))
            {
                // Any queued event of leftBound must come out first, because QueueInsert reuses
                // the same fields.
                QueueDelete(leftBound);
                QueueInsert(leftBound, p, std::hypot(p->x - newSite->x, p->y - newSite->y));
            }
            leftBound = bisector;
            bisector = CreateHalfEdge(e, kVoronoiRight);
            if (!bisector)
                return false;
            // The order is now leftBound, left half, right half, rightBound; only the two outer
            // pairs are tested for crossings.
            EdgeListInsert(leftBound, bisector);
            if (Site* p = Intersect(bisector, rightBound))
                QueueInsert(bisector, p, std::hypot(p->x - newSite->x, p->y - newSite->y));
            newSite = NextSite();
        }
        else if (!QueueEmpty())
        {
            // A circle event: the middle arc vanishes at the vertex where its two edges meet.
            HalfEdge* leftBound = QueueExtractMin();
            // The outer neighbours become adjacent once the two middle half-edges are gone.
            HalfEdge* farLeft = leftBound->left;
            HalfEdge* rightBound = leftBound->right;
            HalfEdge* farRight = rightBound->right;
            Site* bottom = LeftRegion(leftBound);
            Site* top = RightRegion(rightBound);
            Site* v = leftBound->vertex;
            v->number = m_vertexCount++;
            EndPoint(leftBound->edge, leftBound->side, v);
            EndPoint(rightBound->edge, rightBound->side, v);
            EdgeListDelete(leftBound);
            // rightBound may have its own event pending, which must not fire after it leaves the
            // list. leftBound's was already extracted.
            QueueDelete(rightBound);
            EdgeListDelete(rightBound);
            int side = kVoronoiLeft;
            // Swapping keeps the site with the smaller y in regions[0]; the side changes with it,
            // so the half-edge still has the same sites to its left and right.
            if (bottom->y > top->y)
            {
                std::swap(bottom, top);
                side = kVoronoiRight;
            }
            Edge* e = Bisect(bottom, top);
            HalfEdge* bisector = e ? CreateHalfEdge(e, side) : nullptr;
            if (!bisector)
                return false;
            EdgeListInsert(farLeft, bisector);
            // The new edge starts at v, stored at the end opposite its half-edge's side: a left
            // half-edge fills ends[1].
            EndPoint(e, kVoronoiRight - side, v);
            if (Site* p = Intersect(farLeft, bisector))
            {
                QueueDelete(farLeft);
                // p is equally far from bottom and top, so either distance gives the event height.
                QueueInsert(farLeft, p, std::hypot(p->x - bottom->x, p->y - bottom->y));
            }
            if (Site* p = Intersect(bisector, farRight))
                QueueInsert(bisector, p, std::hypot(p->x - bottom->x, p->y - bottom->y));
        }
        else
        {
            break;
        }
    }
    // Edges left in the list lack at least one end. Two halves of the same edge may both be
    // present, and the written flag prevents a second output.
    for (HalfEdge* he = m_leftEnd->right; he != m_rightEnd; he = he->right)
        ClipLine(he->edge);
    return !m_outOfMemory;
}
