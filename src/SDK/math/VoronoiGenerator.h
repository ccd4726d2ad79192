#pragma once
// Fortune's sweep-line construction of a Voronoi diagram, with the edge list hashed by x and the event queue
// bucketed by y. Produces the diagram's edges clipped to a box. One generator object serves one run at a time;
// every node it allocates comes from blocks that are released together by Release (or the destructor).
//
// Sites closer than minDist to each other produce no edge between them. Exact duplicate sites and sites with
// non-finite coordinates are ignored. Internally in double precision.
#include <cstddef>
#include <vector>

class VoronoiGenerator
{
public:
    VoronoiGenerator() = default;
    ~VoronoiGenerator() { Release(); }
    VoronoiGenerator(const VoronoiGenerator&) = delete;
    VoronoiGenerator& operator=(const VoronoiGenerator&) = delete;

    // Returns false when memory runs out; the segments made so far stay available.
    bool GenerateVoronoi(const float* xValues, const float* yValues, int count, float minX, float maxX, float minY,
                         float maxY, float minDist);

    // Walks the segments, the last one made first.
    void ResetIterator() { m_iterator = static_cast<int>(m_segments.size()) - 1; }
    bool GetNext(float& x1, float& y1, float& x2, float& y2);

    void Release();

private:
    struct Site;
    struct Edge;
    struct HalfEdge;

    struct Segment
    {
        float x1, y1, x2, y2;
    };

    // Node allocation: free lists refilled a block at a time, all blocks released together.
    template <typename T>
    T* Allocate(std::vector<T*>& freeList);
    void* AllocateBlock(size_t bytes);

    Site* NextSite();
    Edge* Bisect(Site* s1, Site* s2);
    Site* Intersect(HalfEdge* el1, HalfEdge* el2);
    bool RightOf(HalfEdge* el, double px, double py) const;
    void EndPoint(Edge* e, int side, Site* s);
    void ClipLine(Edge* e);

    HalfEdge* CreateHalfEdge(Edge* e, int side);
    HalfEdge* EdgeListLeftBound(double px, double py);
    HalfEdge* EdgeListHash(int bucket);
    void EdgeListInsert(HalfEdge* left, HalfEdge* inserted);
    void EdgeListDelete(HalfEdge* he);
    Site* LeftRegion(HalfEdge* he) const;
    Site* RightRegion(HalfEdge* he) const;

    int QueueBucket(const HalfEdge* he);
    void QueueInsert(HalfEdge* he, Site* v, double offset);
    void QueueDelete(HalfEdge* he);
    bool QueueEmpty() const { return m_queueCount == 0; }
    void QueueMin(double& x, double& y);
    HalfEdge* QueueExtractMin();

    std::vector<void*> m_blocks;
    std::vector<Site*> m_freeSites;
    std::vector<Edge*> m_freeEdges;
    std::vector<HalfEdge*> m_freeHalfEdges;
    bool m_outOfMemory = false;

    std::vector<Site*> m_sites; // sorted by y, then x
    size_t m_nextSite = 0;
    Site* m_bottomSite = nullptr;
    int m_sqrtSites = 0;
    double m_siteMinX = 0, m_siteMaxX = 0, m_siteMinY = 0, m_siteMaxY = 0;
    double m_boxMinX = 0, m_boxMaxX = 0, m_boxMinY = 0, m_boxMaxY = 0;
    double m_minDist = 0;

    std::vector<HalfEdge*> m_edgeHash;
    HalfEdge* m_leftEnd = nullptr;
    HalfEdge* m_rightEnd = nullptr;

    std::vector<HalfEdge*> m_queueHash; // bucket heads (dummy nodes)
    int m_queueCount = 0;
    int m_queueMin = 0;

    int m_edgeCount = 0;
    int m_vertexCount = 0;

    std::vector<Segment> m_segments;
    int m_iterator = -1;
};
