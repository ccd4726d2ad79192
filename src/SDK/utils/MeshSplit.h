#pragma once
// Cuts an indexed triangle list by a plane into one mesh per side. Every crossed edge gets one new vertex,
// shared by all triangles using that edge and present in both sides' vertex arrays, and the cut triangles
// are re-triangulated with their source winding, so the two halves meet along the cut without cracks.
//
// Each side's vertex array holds that side's input vertices in input order, then the new vertices in the
// order their edges were first met. A vertex with n.P - d = +0 counts as positive, -0 as negative.
#include "SDK/DataStructures/Array.h"
#include "SDK/Graphics/VertexTypes.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

// A point P lies on the plane when normal . P = distance.
struct SplitPlane
{
    Vector3 normal;
    float distance = 0.0f;
};

// One crossed edge and its new vertex.
struct LineSplitInfo
{
    int first = 0;
    int second = 0;
    int positiveIndex = 0;
    int negativeIndex = 0;
    uint8_t valid = 0; // the edge parameter fell inside [0, 1]
    float t = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Edges are unordered: (a, b) equals (b, a).
struct LineSplitInfoCompare
{
    bool operator()(const LineSplitInfo& l, const LineSplitInfo& r) const
    {
        return (l.first == r.first && l.second == r.second) || (l.first == r.second && l.second == r.first);
    }
};

struct LineSplitInfoHash
{
    int operator()(const LineSplitInfo& s) const { return s.first ^ s.second ^ 0x2AAAAAAA; }
};

// Empties and fills the four outputs. Returns false, with all outputs empty, when the input names a vertex
// that does not exist or when a side would need more vertices than 16-bit indices can address.
bool SplitMeshByPlane(const Array<VertexPosNormalTex>& vertices, const Array<uint16_t>& indices,
                      const SplitPlane& plane, Array<VertexPosNormalTex>& positiveVertices,
                      Array<uint16_t>& positiveIndices, Array<VertexPosNormalTex>& negativeVertices,
                      Array<uint16_t>& negativeIndices);
