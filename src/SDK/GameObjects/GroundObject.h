#pragma once
// GroundObject: a static, destructible object standing on the ground, made by a GroundObjectDef. It draws a
// GameObjectModel of its definition's model (owned) and stands in the physics world as one massless body
// whose shape comes from the model (CreateShapeFromModel). Buildings, flags, guns and wrecks derive from it.
//
// Its HUD marker is always frame kMarkerFrame, it shows on the HUD and map whatever the definition says, and
// a destroyed one passes from state 1 to 2 after 1 s.
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Physics/CollisionBits.h"

class GroundObjectDef;
class Model;
class PhysicsShape;

// The collision shape of a model, shared by every object that takes its body from its model:
// - a mesh "body_collision": the convex hull of its vertices where the mesh stands in the model (the
//   shape's user pointer is the mesh);
// - else the meshes "oh_*": a compound of their triangle meshes, each placed by its mesh's model matrix (a
//   mesh that gives no shape is skipped, and named in the log as "BAD MESH FOR PHYSICS!" when
//   reportBadMeshes);
// - else, or when the hull cannot be made, the model's bounds box.
// None without a model. The model's source data must stay while the shape lives (it is restored here).
PhysicsShape* CreateShapeFromModel(Model* model, bool reportBadMeshes);

class GroundObject : public GameObject
{
public:
    // The HUD sprite frame of every ground object's on-screen marker.
    static constexpr int kMarkerFrame = 156;
    static constexpr uint16_t kBodyGroup = kCollisionBuildings;
    static constexpr uint16_t kBodyMask = kCollisionStaticSceneryMask;
    // Seconds a destroyed ground object stays in state 1.
    static constexpr float kDyingTime = 1.0f;

    explicit GroundObject(GroundObjectDef* def);
    ~GroundObject() override;

    // The base update; the model's detail follows the object's level; a streamed-texture object asks for
    // the first stream level.
    void Update() override;
    // Passes 0, 1 and 3: opaque, back faces culled, default depth.
    void Render(int pass) override;
    // The depth-only draw when the model's sphere is in view.
    void RenderCulled() override;
    // The building explosion at the object's position (the game layer makes it). The base is not called.
    void OnDestroyed(int arg) override;
    int GetIconFrame(int /*forMap*/) override { return kMarkerFrame; }
    // Moves the transform's translation with it, and the body.
    void SetPosition(const Vector3& position) override;
    // The point (2 min.y + max.y) / 2 up the object's local up axis.
    void GetPositionCopy(Vector3& out) override;
    float GetArmor() override;
    float GetArmorFactor() override { return GetArmor(); }
    float GetDamageFactor() override;
    void Init() override;
    void CreateModel() override;
    void CreatePhysics() override;

    GroundObjectDef* GetGroundDef() const { return m_groundDef; }
    int32_t GetTextureStream() const { return m_textureStream; }

protected:
    // The base steps, then the model's shape in one massless body (group kBodyGroup, mask kBodyMask).
    void CreateBodyFromModel(bool reportBadMeshes);
    void DeleteObjectModel();

    GroundObjectDef* m_groundDef = nullptr;
    int32_t m_textureStream = -1;
};
