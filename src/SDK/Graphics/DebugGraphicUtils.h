#pragma once
// DebugGraphicUtils: the one collector of debug geometry. Gameplay code hands it points, lines, strips,
// triangles and instances of library shapes in world space, each tagged with a debug layer; a layer whose
// switch is off accepts nothing (and costs only the test). Everything handed in during a frame is drawn once
// by RenderShapes, at the end of the scene's frame, and then discarded. Rays are the exception: they stay
// until cleared and become lines every frame while the "helpers" switch is on.
//
// Ten switch bytes, all off at start; a layer is on while its switch byte is non-zero. Layers 4 and 5 have
// no switch and are always off; a layer above 8 is invalid (reported once, answered off).
//
// Batching: points and lines share one vertex/index buffer, plain triangles another, and every shape record
// (one library shape, primitive and colour) one instanced draw. Staging areas are fixed inside the object;
// a frame that overflows any of them drops only the records that do not fit. GPU buffers are made on the
// first draw with a device and released with the device's objects (a restart pass makes a new context).
// Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/VertexTypes.h"
#include "SDK/math/Color.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class BufferObject;
class Model;

// One instance transform: the three rotation rows (m[0], m[4], m[8] and so on) then the translation; the
// layout of the instance vertex type 28.
struct BaseInst
{
    float rows[12];

    static BaseInst FromMatrix(const Matrix& m);
};
static_assert(sizeof(BaseInst) == 48);

class DebugGraphicUtils
{
public:
    static constexpr int kSwitchCount = 10;
    // Layers of the callers.
    static constexpr int kLayerDefault = 0;
    static constexpr int kLayerNav = 1;
    static constexpr int kLayerSight = 2;
    static constexpr int kLayerAi = 3;
    static constexpr int kLayerTeamAi = 4;
    static constexpr int kLayerSpawn = 5;
    static constexpr int kLayerHelpers = 6;
    static constexpr int kLayerPhysics = 7;
    static constexpr int kLayerStealth = 8;
    // Switch bytes that are not a layer's own.
    static constexpr int kSwitchHelpers = 8;   // rays
    static constexpr int kSwitchStealthAll = 9; // read by the stealth code

    static constexpr int kMaxListPoints = 1024;     // point, line and strip lists stay below this
    static constexpr int kStagingVertices = 0x20000; // 131,072
    static constexpr int kStagingIndices = 393216;
    static constexpr int kStagingInstances = 0x10000; // 65,536
    static constexpr float kRayLength = 2000.0f;      // world units

    enum Primitive : int32_t
    {
        PRIM_POINTS = 0,
        PRIM_LINES = 1,
        PRIM_LINE_STRIP = 3, // stored as a line list
        PRIM_TRIANGLES = 4,
    };

    // One record of a frame's geometry, owned by the list.
    struct RenderData
    {
        int32_t vertexCount = 0;
        VertexPosColor* vertices = nullptr; // owned; null for a shared record
        BufferObject* sharedIndexBuffer = nullptr;
        BufferObject* sharedVertexBuffer = nullptr;
        int32_t indexCount = 0;
        uint16_t* indices = nullptr; // owned; null for a shared record
        int32_t primitive = PRIM_LINES;
        int32_t instanceStart = 0; // first slot in the instance staging, set while drawing
        int32_t layer = 0;
        int32_t pointSize = 1; // kept from the callers; drawing does not use them
        int32_t lineWidth = 1;
        Array<BaseInst> instances; // shared records only
        Color colour{255, 255, 255, 255};
        uint8_t shared = 0;

        RenderData() = default;
        RenderData(const RenderData&) = delete;
        RenderData& operator=(const RenderData&) = delete;
        ~RenderData();
    };

    // Kept until cleared; `layer` is the ray's own tag for clearing, not a debug layer.
    struct Ray
    {
        uint32_t colour = 0; // r << 24 | g << 16 | b << 8 | a
        int32_t layer = 0;
        Vector3 start;
        Vector3 endOrDirection;
        uint8_t isSegment = 0;
    };

    // Made on first use, lives until exit.
    static DebugGraphicUtils* Instance();
    // Tests start from all switches off and empty lists.
    static void ResetInstance();
    // The device is going: drops the GPU buffers (made again on the next draw).
    static void ReleaseDeviceObjects();

    DebugGraphicUtils();
    ~DebugGraphicUtils();
    DebugGraphicUtils(const DebugGraphicUtils&) = delete;
    DebugGraphicUtils& operator=(const DebugGraphicUtils&) = delete;

    bool IsLayerEnabled(int layer) const;
    // Turns a layer's switch byte on or off (nothing for layers without a switch).
    void SetLayerEnabled(int layer, bool on);
    // Inverts switch byte i (0..9); the console's words land here.
    void ToggleSwitch(int i);

    // The common entry of every adder: takes the record when the layer is enabled and both counts are above
    // 0 (copying vertices and indices unless the record is shared), else deletes it and clears the pointer.
    void AddRenderData(RenderData*& record, int vertexCount, const VertexPosColor* vertices, int indexCount,
                       const uint16_t* indices, int primitive, int layer);
    void AddPoints(const Vector3* points, int count, int layer, const Color* colour, int pointSize);
    void AddPointVertices(const VertexPosColor* vertices, int count, int layer, int pointSize);
    void AddLine(const VertexPosColor& first, const VertexPosColor& second, int layer, int lineWidth);
    void AddLineFromPoints(const Vector3& from, const Vector3& to, int layer, const Color* colour, int lineWidth);
    void AddLinePair(const VertexPosColor* vertices, int layer, int lineWidth);
    void AddLines(const Vector3* points, int count, int layer, const Color* colour, int lineWidth);
    void AddLineStrip(const Vector3* points, int count, int layer, const Color* colour, int lineWidth);
    void AddLineStripVertices(const VertexPosColor* vertices, int count, int layer, int lineWidth);
    // An instance of a resident shape; records of the same buffers, primitive and colour share one draw.
    void AddShapeInstance(BufferObject* vertexBuffer, BufferObject* indexBuffer, int vertexCount, int indexCount,
                          int primitive, const Color* colour, int layer, const Matrix& transform);
    // A four-sided pyramid: apex P, base corners P -+ U -+ V moved by h along normalise(V x U).
    void AddPyramid(const Vector3& apex, const Vector3& u, const Vector3& v, int layer, const Color* colour,
                    float height);

    // Rays (only while the "helpers" switch is on).
    void AddRaySegment(const Vector3& start, const Vector3& end, const Color* colour);
    void AddRay(const Vector3& start, const Vector3& direction, const Color* colour, int layer);
    // Removes the rays of that tag, or every ray for a negative argument; the others keep their order.
    void ClearRays(int layer);
    // Every ray becomes a line of layer 6 for the next RenderShapes.
    void DrawRays();
    void DrawRaysIfEnabled();

    // Draws and deletes the frame's records, then restores the states and camera matrices.
    void RenderShapes();
    // One line at once, outside the record list.
    void DrawLineImmediate(const Vector3& from, const Vector3& to, const Color* colour);
    void SetTransform(const Matrix& matrix) { m_transform = matrix; }
    // A coloured vertex.
    static VertexPosColor MakeVertex(const Vector3& p, const Color& c);
    // count vertices (position, colour) into the point scratch; returns it.
    VertexPosColor* ConvertPoints(const Vector3* points, int count, const Color* colour);

    // Debug shapes (DebugShapes.cpp), honouring the layer switches.
    void AddBox(const Vector3& centre, const Vector3& halfSize, int layer, const Color* colour);
    void AddSphere(float radius, const Vector3& centre, const Color* colour, int layer, bool wire);
    void AddCone(const Vector3& apex, const Vector3& direction, float length, const Color* colour, float angle);
    void AddCircle(const Vector3& centre, const Vector3& normal, const Color* colour, float radius);
    void AddRings(float radius, const Vector3& centre, const Vector3& normal, const Color* colour);
    // Immediate model draws (no gameplay caller); nothing when the model file is missing.
    void DrawBoxModel(const Matrix& transform, const Vector3& halfSize, int layer);
    void DrawSphereModel(const Vector3& centre, float radius, const Color* colour);
    void DrawCornerLines(const Vector3& centre, const Vector3& extents, const Color* colour);

    const Array<RenderData*>& GetRecords() const { return m_records; }
    const Array<Ray*>& GetRays() const { return m_rays; }
    const Matrix& GetTransform() const { return m_transform; }

    uint8_t switches[kSwitchCount] = {};
    // The HUD's debug switch (the console's "debug hud"): every enemy of the HUD's owner gets a visible screen
    // marker, and markers draw no life bars or life texts.
    uint8_t hudAllEnemies = 0;

private:
    // Switch byte of each layer 0..8, -1 for none.
    static int SwitchOf(int layer);
    void CreateBuffers();
    void DeleteBuffers();
    void ClearRecords();
    // Copies a non-shared record into the staging at (v, i), its indices plus `base`; false when it does not
    // fit (then nothing is written).
    bool StageRecord(const RenderData& record, int& v, int& i, int base);
    void DrawInstancedRecords();

    Matrix m_transform;
    Array<RenderData*> m_records;
    Array<Ray*> m_rays;
    uint16_t m_identityIndices[kMaxListPoints];
    uint16_t m_stripIndices[2 * kMaxListPoints];
    VertexPosColor m_pointScratch[kMaxListPoints];
    VertexPosColor* m_vertexStaging;
    uint16_t* m_indexStaging;
    BaseInst* m_instanceStaging;
    BufferObject* m_lineVertexBuffer = nullptr;  // "debug_line", the immediate line
    BufferObject* m_lineIndexBuffer = nullptr;
    BufferObject* m_linesVertexBuffer = nullptr; // "DebugGraphicsUtils_lines": points and lines
    BufferObject* m_linesIndexBuffer = nullptr;
    BufferObject* m_trianglesVertexBuffer = nullptr;
    BufferObject* m_trianglesIndexBuffer = nullptr;
    BufferObject* m_matricesBuffer = nullptr; // instance transforms
    // Kept across a reset of every model (which deletes it) by the slot.
    PersistentModelSlot m_sphereModel{"data/models/others/sphere.glm", false};
    mutable bool m_invalidLayerReported = false;
};

// The renderer's coloured indexed draw for CatmullRomPath: client-memory vertices and indices.
void DrawPosColorFromMemory(int mode, const VertexPosColor* vertices, const uint16_t* indices, int count,
                            const Matrix& world);
