#pragma once
// BulletDebugDrawer: the library's debug-draw interface collecting coloured lines (two VertexPosColor per
// line) that PhysicsWorld::DebugDraw uploads into the "Debug VBO." buffer and draws as a line list.
// Spheres, triangles, planes and text draw nothing; the library's other shape drawers end in DrawLine.
#include "SDK/DataStructures/Array.h"
#include "SDK/Graphics/VertexTypes.h"

#include <LinearMath/btIDebugDraw.h>

class BufferObject;

class BulletDebugDrawer : public btIDebugDraw
{
public:
    BulletDebugDrawer() = default;
    ~BulletDebugDrawer() override;
    BulletDebugDrawer(const BulletDebugDrawer&) = delete;
    BulletDebugDrawer& operator=(const BulletDebugDrawer&) = delete;

    void DrawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor, const btVector3& toColor);
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                  const btVector3& toColor) override
    {
        DrawLine(from, to, fromColor, toColor);
    }
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override
    {
        DrawLine(from, to, color, color);
    }
    void drawSphere(const btVector3& /*p*/, btScalar /*radius*/, const btVector3& /*color*/) override {}
    void drawTriangle(const btVector3& /*a*/, const btVector3& /*b*/, const btVector3& /*c*/,
                      const btVector3& /*color*/, btScalar /*alpha*/) override {}
    // A line from the point along the normal, distance long.
    void drawContactPoint(const btVector3& point, const btVector3& normal, btScalar distance, int lifeTime,
                          const btVector3& color) override;
    void reportErrorWarning(const char* text) override;
    void draw3dText(const btVector3& /*location*/, const char* /*text*/) override {}
    void setDebugMode(int mode) override { m_debugMode = mode; }
    int getDebugMode() const override { return m_debugMode; }
    void drawPlane(const btVector3& /*normal*/, btScalar /*constant*/, const btTransform& /*transform*/,
                   const btVector3& /*color*/) override {}

    void ClearLines() { m_lines.Clear(); }
    const Array<VertexPosColor>& GetLines() const { return m_lines; }
    // Copies the lines into the "Debug VBO." buffer (made on first use, 1,024 bytes, grown as needed);
    // nothing without a graphics device. Returns the buffer or null.
    BufferObject* UploadLines();

private:
    int m_debugMode = 0;
    Array<VertexPosColor> m_lines;
    BufferObject* m_buffer = nullptr;
};
