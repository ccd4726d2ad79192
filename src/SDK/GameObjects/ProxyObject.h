#pragma once
// The game object of a definition that updates and draws itself (a terrain mesh): Update and Render forward
// to the definition's Update and RenderEditor while the two switches are on. For a terrain mesh with a
// model the proxy also holds the static triangle-mesh body of the model's first mesh.
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Physics/CollisionBits.h"

class ProxyObject : public GameObject
{
public:
    // Collision group and mask of a terrain mesh's body.
    static constexpr uint16_t kBodyGroup = kCollisionProps;
    static constexpr uint16_t kBodyMask = kCollisionStaticSceneryMask;

    explicit ProxyObject(ObjectDef* def) : GameObject(def) {}

    // The base, then a terrain mesh with a model is always at full detail.
    void UpdateVisibility() override;
    // The definition's Update (forward update on); the base update does not run.
    void Update() override;
    // The definition's RenderEditor (forward render on).
    void Render(int pass) override;
    // A terrain mesh with a model: a static body of its first mesh; otherwise none.
    void CreatePhysics() override;

    bool forwardUpdate = true;
    bool forwardRender = true;

private:
    // The definition's model when the definition is a terrain mesh.
    Model* TerrainMeshModel() const;
};
