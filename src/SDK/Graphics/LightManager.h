#pragma once
// Dynamic point and spot lights and the manager that finds, each fixed step, the ones that can touch the
// view and renders them in the deferred path into a light buffer: one instanced icosahedron per visible
// light, drawn where its back faces lie behind the scene's depth.
//
// Lights live in a two-dimensional AABB tree (Box2D's dynamic tree) over the world's X and Z axes, each a
// square around its position. The manager is embedded in the device and published through
// LightManager::Get(); in the forward path lights are still kept but nothing is collected or drawn.
#include "SDK/math/Frustum.h"
#include "SDK/math/Vector3.h"

#include <box2d/b2_dynamic_tree.h>

#include <cstdint>

class BufferObject;
class Graphics;
class LightManager;
class RenderBuffer;
class Texture2D;

class Light
{
public:
    Light() = default;
    // Leaves its manager, so the manager never keeps a destroyed light.
    ~Light();
    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;

    // The initial values, with the owner's kind.
    void Init(int32_t kind);
    // The setters that move the light keep its tree box up to date.
    void SetPosition(const Vector3& p);
    // r is at least 0.001 (world units).
    void SetRadius(float r);
    void SetRadiusAndPosition(float r, const Vector3& p);
    void SetDirection(const Vector3& d);
    // Radians; 0 or less, or pi or more, make a point light.
    void SetSpotAngle(float angle);
    void SetDirectionAndAngle(const Vector3& d, float angle);

    int32_t lastFrame = -1;
    float radiusSquared = 0.0f;
    float inverseRadiusSquared = 1.0f;
    Vector3 scaledConeDirection;
    float coneScale = 0.0f;
    float coneBias = 1.0f;
    int32_t proxyId = -1;
    LightManager* manager = nullptr;
    Vector3 position;
    float radius = 0.0f;
    Vector3 coneDirection{0.0f, 0.0f, -1.0f};
    float coneAngle = 3.1415927f;
    Vector3 color{1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    int32_t kind = 0;
};

// One light's record in the instance buffer (read through the InstMatrix3x4 layout).
struct LightInstance
{
    float positionRadius[4];
    float coneDirectionBias[4];
    float colorInverseRadiusSquared[4];
};
static_assert(sizeof(LightInstance) == 48);

// What the visibility query needs of the scene camera.
struct LightView
{
    Vector3 position;
    Vector3 forward;
    Vector3 right;
    Vector3 up;
    float fovY = 1.0f;   // radians
    float aspect = 1.0f; // width / height
    Frustum frustum;

    // From a view and a projection matrix (camera axes and position from the view; forward is -z).
    static LightView FromMatrices(const Matrix& view, const Matrix& projection, float fovY, float aspect);
};

class LightManager
{
public:
    static constexpr int kMaxVisible = 256;
    // The slices end here (world units from the camera).
    static constexpr float kFarDistance = 2250.0f;
    static constexpr int kVolumeIndexCount = 60;

    LightManager();
    // Destroys the tree, releases the buffers and the light buffer; lights still added are detached.
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    static LightManager* Get() { return s_current; }

    // The volume and instance buffers (deferred path only). Called at the end of Graphics::Init.
    void Init();
    // Returns the light's last frame when added, 0 when it already was in a manager.
    int AddLight(Light* light);
    void RemoveLight(Light* light);
    // Once per fixed step: the visible list and the instance buffer. Returns the visible count.
    int CollectVisibleLights(const LightView& view);
    // Once per deferred frame: additive light volumes into the light buffer. True when the buffer holds this
    // frame's lights; false when nothing was drawn (nothing visible, or it could not be), and then its texture
    // may still hold an earlier frame's lights and must not be read.
    bool RenderLightBuffer();
    // Deletes the light buffer (a new G-buffer, a size change, device teardown).
    void ReleaseLightBuffer();
    // The light buffer and the volume and instance buffers (device teardown; Init makes them again).
    void Release();

    int GetVisibleCount() const { return m_visibleCount; }
    Light* GetVisible(int i) const { return (i >= 0 && i < m_visibleCount) ? m_visible[i] : nullptr; }
    Texture2D* GetLightBufferTexture() const { return m_lightBufferTexture; }
    RenderBuffer* GetLightBuffer() const { return m_lightBuffer; }
    int32_t GetFrameCounter() const { return m_frame; }

    // Box2D's query callback.
    bool QueryCallback(int32_t proxyId);

private:
    friend class Light;
    static void TreeBox(const Light& light, b2AABB& box);
    bool HasSpace() const { return m_visibleCount < kMaxVisible; }
    // The visible list into the instance buffer; false when it could not be mapped.
    bool WriteInstances();

    b2DynamicTree m_tree;
    int m_visibleCount = 0;
    Light* m_visible[kMaxVisible] = {};
    int32_t m_frame = 0;
    Frustum m_frustum;
    RenderBuffer* m_lightBuffer = nullptr;
    BufferObject* m_instanceBuffer = nullptr;
    BufferObject* m_volumeVertices = nullptr;
    BufferObject* m_volumeIndices = nullptr;
    const void* m_indexData = nullptr;
    int32_t m_indexCount = kVolumeIndexCount;
    Texture2D* m_lightBufferTexture = nullptr;
    bool m_instancesValid = false;

    static LightManager* s_current;
};
