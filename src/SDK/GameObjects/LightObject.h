#pragma once
// Map lights: game objects that own one dynamic renderer light (registered with the LightManager) and
// animate its strength: steady, off, blinking a text in Morse code, or flickering like fire. LightObject is
// the base; PointLightObject (made by a PointLightDef) scales its range with the intensity every step and
// SpotLightObject also turns its cone. Scripts change range and text; the whole light travels in snapshots.
//
// Ownership: the object owns its light record and, when read from a snapshot, its text; a text given by the
// definition or a script stays theirs.
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/LightManager.h"

#include <cstdint>

class LightDef;
class SpotLightDef;

enum LightFlickerMode : int32_t
{
    LIGHT_ALWAYS_ON = 0,
    LIGHT_ALWAYS_OFF = 1,
    LIGHT_MORSE = 2,
    LIGHT_BROKEN_BULB = 3,
    LIGHT_FIRE = 4,
};

class LightObject : public GameObject
{
public:
    // The light from the definition's values, added to the current light manager (on from the start).
    explicit LightObject(LightDef* def);
    ~LightObject() override;

    // The time runs on and the intensity follows the mode (the object update does not run for lights).
    void Update() override;
    // Lights draw nothing themselves.
    void Render(int /*pass*/) override {}
    // On: into the light manager when not in it; off: out of it.
    void SetLightEnabled(bool on) override;
    // After the object's fields: position, radius, direction, cone, colour, specular, priority, text,
    // flicker mode and whether the light is on.
    bool WriteSnapshot(DataBuffer& buffer) override;
    // Reads what WriteSnapshot wrote; the text is copied and owned. A non-finite position, radius, cone or
    // colour, or a text that runs past the buffer, fails the read.
    bool ReadSnapshot(DataBuffer& buffer) override;

    // Also restarts the time.
    void SetFlickerMode(int32_t mode);
    // The text is not copied (the caller keeps it alive); morse switches the mode to MORSE from time 0.
    void SetText(const char* text, bool morse);
    // As SetText with a copy the light owns (scripts: the action may go before the light).
    void SetMorseText(const char* text, bool morse);
    // At least 0.001 (a non-finite range gives 0.001); a point light keeps it as the range its
    // intensity scales.
    void SetRange(float range);
    void SetColor(uint8_t r, uint8_t g, uint8_t b);
    void SetSpecular(float value) { m_specular = value; }
    void SetSpotAngle(float radians) { m_lamp.SetSpotAngle(radians); }
    void SetDirection(const Vector3& direction) { m_lamp.SetDirection(direction); }

    const Light& GetLamp() const { return m_lamp; }
    bool IsLampOn() const { return m_lamp.manager != nullptr; }
    int32_t GetFlickerMode() const { return m_mode; }
    float GetIntensity() const { return m_intensity; }
    float GetFlickerTime() const { return m_time; }
    const char* GetText() const { return m_text; }
    bool OwnsText() const { return m_ownsText; }
    float GetSpecular() const { return m_specular; }
    int32_t GetPriority() const { return m_priority; }

protected:
    void FreeText();

    Light m_lamp;
    int32_t m_mode = LIGHT_ALWAYS_ON;
    float m_intensity = 1.0f;
    float m_time = 0.0f; // seconds since the mode was set
    const char* m_text = nullptr;
    bool m_ownsText = false;
    float m_specular = 0.4f;
    int32_t m_priority = 10;
    float m_range = 20.0f; // the definition's range at creation, or the last SetRange
};

class PointLightObject : public LightObject
{
public:
    explicit PointLightObject(LightDef* def) : LightObject(def) {}
    // The base step, then the radius := max(range x intensity, 0.001); the range is the definition's
    // until SetRange gives another.
    void Update() override;
};

class SpotLightObject : public PointLightObject
{
public:
    // The cone angle from the definition's "angle" (degrees).
    explicit SpotLightObject(SpotLightDef* def);
    // The point light's step, then the cone turns by "rotate_speed" x step time (x, then y, then z).
    void Update() override;

private:
    Vector3 m_rotateSpeed;
};
