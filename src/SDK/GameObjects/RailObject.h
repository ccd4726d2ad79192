#pragma once
// The static track of a rail: its body is the rail definition's collision mesh (world coordinates), cut
// into triangle meshes of at most kSectionsPerMesh sections under one compound; it is drawn through the
// definition and never culled. The rail cannot be damaged.
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Physics/CollisionBits.h"

class RailDef;

class RailObject : public GameObject
{
public:
    static constexpr int kSectionsPerMesh = 32;
    static constexpr uint16_t kBodyGroup = kCollisionProps;
    static constexpr uint16_t kBodyMask = kCollisionSolidTargetMask;

    explicit RailObject(RailDef* def);

    void UpdateVisibility() override { m_lodLevel = 0; }
    // The base, then the definition (which rebuilds the track when its points changed).
    void Update() override;
    void Render(int pass) override;
    void Init() override;
    void CreatePhysics() override;

    RailDef* GetRailDef() const { return m_rail; }
    // Triangle meshes under the compound shape (0 without a track).
    int GetMeshCount() const { return m_meshCount; }

private:
    RailDef* m_rail = nullptr;
    int m_meshCount = 0;
};
