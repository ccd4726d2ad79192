#pragma once
// EnvObject: one environment object of a map (a prop placed from the props layer): its model, placement and
// current (animated) transform, bounds, static body, life and destroy kind, the cell and manager it belongs
// to and the layer's definition it was made from. What a hit does to it is ApplyHit's: the game mode's damage
// hook, then a fall, a break or a sink run by the manager (EnvObjectFall), and the material's effects.
#include "SDK/GeoTerrain/TerrainInfoGroundObject.h"
#include "SDK/Physics/CollisionObject.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class EnvModelGeneric;
class EnvObjectDef;
class EnvObjects;
class GameObject;
class PhysicsBody;
class Weapon;
struct EnvObjectCell;

// Destroy kinds of a prop: what a hit that takes its life does to it.
enum EnvDestroyKind : uint8_t
{
    EnvObjectDestroyDisable = 0,       // cannot be destroyed
    EnvObjectDestroyFallImpulse = 1,   // tips over, away from the hit
    EnvObjectDestroyFallGravity = 2,   // sinks by its size
    EnvObjectDestroyDisapear = 3,      // stays put, then sinks away
    EnvObjectExplode = 4,              // explodes and breaks
    EnvObjectDestroyFall2 = 5,         // falls as kind 1
    EnvObjectDestroyFall3 = 6,         // falls as kind 1
    EnvObjectDestroyBooleanDamage = 7, // punched full of holes (BooleanDamage, the game mode's)
    EnvObjectBreak = 8,                // falls apart into debris
    EnvObjectDestroyAuto = 9,          // trees fall, everything else breaks
};
constexpr uint8_t kEnvDestroyHoles = EnvObjectDestroyBooleanDamage;
constexpr uint8_t kEnvDestroyBreak = EnvObjectBreak;

class EnvObject : public CollisionObject, public TerrainInfoGroundObject
{
public:
    EnvObject() = default;
    // Clears the definition's pointer to the object. The body is the manager's: it leaves its world when the
    // manager deletes it.
    ~EnvObject() override;
    EnvObject(const EnvObject&) = delete;
    EnvObject& operator=(const EnvObject&) = delete;

    EnvObject* AsEnvObject() override { return this; }
    // 2 (hard) without a model or for any material but ice, 9 for ice.
    int GetSurfaceKind() override;

    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    PhysicsBody* GetPhysicsBody() const { return m_body; }
    // Not owned.
    void SetPhysicsBody(PhysicsBody* body) { m_body = body; }
    // Contacts with a flagged object are written to the log (map debugging).
    bool IsDebugFlagged() const { return m_debugFlag; }
    void SetDebugFlagged(bool on) { m_debugFlag = on; }
    const Vector3& GetPosition() const { return m_position; }
    void SetPosition(const Vector3& p)
    {
        m_position = p;
        m_transform.SetTranslation(p);
    }
    // Struck by a shot's impact near it (EnvObjects::ApplySplash): a hit without attacker or fall axis.
    virtual void OnSplash(const Vector3& point, Weapon* weapon);

    // The placement: the world transform of the prop (identity until placed). Setting it also sets the
    // current transform and the position.
    bool HasPlacement() const { return m_placed; }
    const Matrix& GetPlacement() const { return m_placement; }
    void SetPlacement(const Matrix& transform)
    {
        m_placement = transform;
        m_transform = transform;
        m_placed = true;
        m_position = transform.GetTranslation();
    }
    // The definition's world matrix, or the identity without a definition.
    Matrix GetPlacementTransform() const;
    // The drawn transform: the placement, animated while the prop falls.
    const Matrix& GetTransform() const { return m_transform; }
    void SetTransform(const Matrix& transform)
    {
        m_transform = transform;
        m_position = transform.GetTranslation();
    }
    // The definition's height offset (world units, added to the drawn height).
    float GetHeightOffset() const { return m_heightOffset; }
    void SetHeightOffset(float offset) { m_heightOffset = offset; }
    EnvModelGeneric* GetModel() const { return m_model; }
    void SetModel(EnvModelGeneric* model) { m_model = model; }
    uint8_t GetDestroyKind() const { return m_destroyKind; }
    void SetDestroyKind(uint8_t kind) { m_destroyKind = kind; }
    // The model's material (ENVTYPE_UNSET without a model).
    int GetMaterial() const;
    // A prop that was broken, replaced by its holed stand-in or taken out of the manager is neither drawn
    // nor hit any more.
    bool IsRemoved() const { return m_removed; }
    // A change tells the owner's views to write their instances again.
    void SetRemoved(bool removed);
    // 0 while the prop is intact; the prop kinds set another value once a shot or a vehicle struck it
    // (a struck prop stops less of a shell).
    int32_t GetHitState() const { return m_hitState; }
    void SetHitState(int32_t state) { m_hitState = state; }

    float GetLife() const { return m_life; }
    void SetLife(float life) { m_life = life; }
    EnvObjects* GetOwner() const { return m_owner; }
    void SetOwner(EnvObjects* owner) { m_owner = owner; }
    EnvObjectCell* GetCell() const { return m_cell; }
    void SetCell(EnvObjectCell* cell) { m_cell = cell; }
    EnvObjectDef* GetDefinition() const { return m_definition; }
    void SetDefinition(EnvObjectDef* definition) { m_definition = definition; }

    // World bounds over the model's part vertices (slots 0, 4 and 2) under the placement; without parts,
    // the source model's box; the zero box when there is nothing.
    void ComputeBounds();
    const Vector3& GetBoundsCentre() const { return m_boundsCentre; }
    const Vector3& GetBoundsHalf() const { return m_boundsHalf; }
    void SetBounds(const Vector3& centre, const Vector3& half)
    {
        m_boundsCentre = centre;
        m_boundsHalf = half;
    }

    // Something hit the prop: a vehicle running into it (attacker), a shot (weapon), or both missing (a
    // splash). The fall axis, when given, is the axis a kind-1 prop tips about.
    void ApplyHit(GameObject* attacker, Weapon* weapon, const Vector3& hit, const Vector3* axis);
    // The destroy kind's and the material's particle effects and sounds at the hit point.
    void SpawnHitEffects(GameObject* attacker, const Vector3& hit);

private:
    // The camera's roll shake for a ram, only while the game camera follows the attacker.
    void ShakeCamera(GameObject* attacker, float amount) const;

    Matrix m_placement;
    Matrix m_transform;
    bool m_placed = false;
    float m_heightOffset = 0.0f;
    EnvModelGeneric* m_model = nullptr;
    uint8_t m_destroyKind = 0;
    bool m_removed = false;
    int32_t m_hitState = 0;
    int32_t m_index = -1;
    PhysicsBody* m_body = nullptr;
    bool m_debugFlag = false;
    Vector3 m_position;
    Vector3 m_boundsCentre;
    Vector3 m_boundsHalf;
    float m_life = 1.0f;
    EnvObjects* m_owner = nullptr;
    EnvObjectCell* m_cell = nullptr;
    EnvObjectDef* m_definition = nullptr;
};
