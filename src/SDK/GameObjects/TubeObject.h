#pragma once
// Static bodies over a generated tunnel's surface, one body per chunk of at most kSectionsPerChunk sections
// (kCollisionBuildings, kCollisionEverything: everything collides with it). No map definition makes one; a caller gives it the
// tunnel definition whose surface it covers, and the surface must not be rebuilt while the tube lives.
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Physics/CollisionBits.h"

class TunnelDef;

class TubeObject : public GameObject
{
public:
    static constexpr int kSectionsPerChunk = 32;
    static constexpr uint16_t kBodyGroup = kCollisionBuildings;
    static constexpr uint16_t kBodyMask = kCollisionEverything;

    explicit TubeObject(TunnelDef* def);
    ~TubeObject() override;

    // The definition's drawing of the pass.
    void Render(int pass) override;
    // The base, then every chunk body.
    void AddToPhysicsWorld(PhysicsWorld* world) override;
    void RemoveFromPhysicsWorld(PhysicsWorld* world) override;
    void CreatePhysics() override;

    int GetChunkCount() const { return m_chunks.Length(); }
    PhysicsBody* GetChunk(int i) const { return i >= 0 && i < m_chunks.Length() ? m_chunks[i] : nullptr; }

private:
    void FreeChunks();

    TunnelDef* m_source = nullptr;
    Array<PhysicsBody*> m_chunks; // owned, with their shapes
};
