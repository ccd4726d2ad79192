#pragma once
// EnvObject: one environment object of a map (a prop placed from the environment definitions), reduced to
// what the physics records need: its index in the game mode's environment list and its body. The world
// environment's objects grow from here.
#include "SDK/Physics/CollisionObject.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class EnvModelGeneric;
class PhysicsBody;
class Weapon;

// Destroy kinds of a prop definition: what a shell does to it.
constexpr uint8_t kEnvDestroyHoles = 7; // punched full of holes (BooleanDamage)
constexpr uint8_t kEnvDestroyBreak = 8; // falls apart into debris (GameObjectDeathVisualBF)

class EnvObject : public CollisionObject
{
public:
    EnvObject* AsEnvObject() override { return this; }

    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    PhysicsBody* GetPhysicsBody() const { return m_body; }
    // Not owned.
    void SetPhysicsBody(PhysicsBody* body) { m_body = body; }
    // Contacts with a flagged object are written to the log (map debugging).
    bool IsDebugFlagged() const { return m_debugFlag; }
    void SetDebugFlagged(bool on) { m_debugFlag = on; }
    const Vector3& GetPosition() const { return m_position; }
    void SetPosition(const Vector3& p) { m_position = p; }
    // Struck by a shot's impact near it (EnvObjects::ApplySplash); the prop kinds break, tip or shake.
    virtual void OnSplash(const Vector3& /*point*/, Weapon* /*weapon*/) {}

    // The placement: the world transform of the prop (identity until placed), the definition's height
    // offset (world units, added to the drawn height), the drawn model (not owned) and the destroy kind.
    bool HasPlacement() const { return m_placed; }
    const Matrix& GetPlacement() const { return m_placement; }
    void SetPlacement(const Matrix& transform)
    {
        m_placement = transform;
        m_placed = true;
        m_position = transform.GetTranslation();
    }
    float GetHeightOffset() const { return m_heightOffset; }
    void SetHeightOffset(float offset) { m_heightOffset = offset; }
    EnvModelGeneric* GetModel() const { return m_model; }
    void SetModel(EnvModelGeneric* model) { m_model = model; }
    uint8_t GetDestroyKind() const { return m_destroyKind; }
    void SetDestroyKind(uint8_t kind) { m_destroyKind = kind; }
    // A prop that was broken or replaced by its holed stand-in is neither drawn nor hit any more.
    bool IsRemoved() const { return m_removed; }
    void SetRemoved(bool removed) { m_removed = removed; }
    // 0 while the prop is intact; the prop kinds set another value once a shot or a vehicle struck it
    // (a struck prop stops less of a shell).
    int32_t GetHitState() const { return m_hitState; }
    void SetHitState(int32_t state) { m_hitState = state; }

private:
    Matrix m_placement;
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
};
