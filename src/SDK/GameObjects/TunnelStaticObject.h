#pragma once
// The game object of a tunnel: a modelled piece (TunnelStaticDef) or a generated tunnel (TunnelDef).
//
// Bodies (all static, owned):
// - the main body: a modelled piece's "render" mesh at the world matrix, or the generated surface's
//   collision triangles in world coordinates cut into meshes of at most kSectionsPerChunk sections under one
//   compound (kBodyGroup, kBodyMask);
// - a modelled piece's "colision" mesh as a second body that only reports contacts (kInnerGroup, kInnerMask);
// - one trigger per mouth plane, "col_start" (entry) and "col_end" (exit), that only report contacts
//   (kTriggerGroup, kTriggerMask). A game object's body touching the exit trigger loses the terrain group from
//   its collision mask and so passes through the ground into the tunnel; touching the entry trigger gives it
//   back. Beginning and ending a contact act alike.
//
// Drawing: a generated tunnel draws its surface through its definition in passes 0 and 1 and is never culled
// by distance. The game mode's tunnel pass calls DrawInterior and then DrawStencil of every visible tunnel.
//
// A modelled piece without "render" has no main body and draws no inside; without "stencil" it marks no
// mouth; a missing or empty "col_start" / "col_end" gives no trigger at that mouth.
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/ShotTunnels.h"
#include "SDK/Physics/CollisionBits.h"

struct Mesh;
class TunnelDef;
class TunnelMesh;
class TunnelStaticDef;

class TunnelStaticObject : public GameObject
{
public:
    static constexpr int kSectionsPerChunk = 32;
    static constexpr uint16_t kBodyGroup = kCollisionBuildings;
    static constexpr uint16_t kBodyMask = kCollisionStaticBodyMask;
    static constexpr uint16_t kInnerGroup = kCollisionTunnels;
    static constexpr uint16_t kInnerMask = uint16_t(kCollisionRays | kCollisionSolids);
    static constexpr uint16_t kTriggerGroup = kCollisionTunnels;
    static constexpr uint16_t kTriggerMask = kCollisionSolids;
    // The terrain body's collision group, which the mouth triggers switch.
    static constexpr uint16_t kTerrainGroup = kCollisionTerrain;

    explicit TunnelStaticObject(TunnelStaticDef* def);

    void OnCollisionBegin(PhysicsCollisionInfo& info) override;
    void OnCollisionContinue(PhysicsCollisionInfo& /*info*/) override {}
    void OnCollisionEnd(PhysicsCollisionInfo& info) override { OnCollisionBegin(info); }
    void UpdateVisibility() override;
    void Render(int pass) override;
    TunnelStaticObject* AsTunnelStatic() override { return this; }
    void Init() override;
    void CreateModel() override;
    void CreatePhysics() override;

    // Marks the mouths: the stencil mesh at the world matrix (a generated tunnel's is in world coordinates).
    void DrawStencil();
    // The inside: a modelled piece's "render" mesh with its texture, a generated tunnel's surface.
    void DrawInterior();

    // Which mouth trigger the body is (none for every other body).
    ShotTunnels::TriggerKind GetTriggerKind(const CollisionBody* body) const;
    // What a trigger does to a body that touches it: the entry trigger adds the terrain group to its mask,
    // the exit trigger takes it away (through the body's world when it is in one).
    static void ApplyTrigger(ShotTunnels::TriggerKind kind, PhysicsBody* body);
    // The shots' question: whether a body of a collision object is a tunnel's start or end trigger.
    static ShotTunnels::TriggerKind ShotTriggerKind(CollisionObject* object, CollisionBody* body);

    TunnelDef* GetTunnelDef() const { return m_tunnel; }
    PhysicsBody* GetEntryTrigger() const { return m_entryTrigger; }
    PhysicsBody* GetExitTrigger() const { return m_exitTrigger; }
    // Triangle meshes under a generated tunnel's compound (0 for a modelled piece).
    int GetChunkCount() const { return m_chunkCount; }
    const Mesh* GetRenderMesh() const { return m_renderMesh; }
    const Mesh* GetStencilMesh() const { return m_stencilMesh; }

private:
    PhysicsBody* MakeTrigger(const Mesh* mesh);
    PhysicsBody* MakeCapTrigger(const void* points, int pointCount, const uint16_t* indices, int indexCount);

    TunnelDef* m_tunnel = nullptr;
    const TunnelMesh* m_generated = nullptr;
    Mesh* m_renderMesh = nullptr;
    Mesh* m_stencilMesh = nullptr;
    Mesh* m_entryMesh = nullptr;
    Mesh* m_exitMesh = nullptr;
    PhysicsBody* m_entryTrigger = nullptr;
    PhysicsBody* m_exitTrigger = nullptr;
    int m_chunkCount = 0;
};
