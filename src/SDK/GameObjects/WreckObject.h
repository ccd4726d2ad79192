#pragma once
// WreckObject: the burnt-out remains left where a building or gun died, made from a WreckObjectDef (usually
// the shared wreck definition filled by FillFromObject). It takes no damage and never leaves state 0 except
// to 3 (removed): by flag kRemoveWhenUnseen once it has been drawn and is out of view, or by flag
// kSinkAfterLife, which takes it out of the physics world after its life time and sinks it at 1 m/s until
// it is under the ground. A new wreck hops up to 0.25 m during its first quarter second.
#include "SDK/GameObjects/GroundObject.h"

class WreckObjectDef;

class WreckObject : public GroundObject
{
public:
    static constexpr float kSinkSpeed = 1.0f; // metres per second
    static constexpr float kHopTime = 0.25f;  // seconds
    static constexpr float kHopHeight = 0.25f; // metres

    explicit WreckObject(WreckObjectDef* def);

    // Contacts change nothing.
    void OnCollisionBegin(PhysicsCollisionInfo& /*info*/) override {}
    // Only state 3 is taken.
    void SetState(int32_t state) override;
    void Update() override;
    // Passes 0 and 1 while in view, lowered by the sink offset and raised by the hop.
    void Render(int pass) override;
    void ApplyDamage(float /*amount*/) override {}
    void Init() override;
    void CreateModel() override;
    // The ground object's body, made kinematic.
    void CreatePhysics() override;

    // The matrix Render draws with.
    Matrix GetRenderMatrix() const;
    float GetLifeLeft() const { return m_lifeLeft; }
    uint32_t GetWreckFlags() const { return m_flags; }
    float GetAge() const { return m_age; }
    bool IsSinking() const { return m_sinking; }
    float GetSinkOffset() const { return m_sinkOffset; }
    bool WasDrawn() const { return m_drawn; }

private:
    WreckObjectDef* m_wreckDef = nullptr;
    float m_lifeLeft = 5.0f;
    uint32_t m_flags = 7;
    float m_age = 0.0f;
    bool m_sinking = false;
    float m_sinkOffset = 0.0f; // metres, never above 0
    bool m_drawn = false;
};
