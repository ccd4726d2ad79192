#pragma once
// Light definitions. LightDef holds what every map light has (priority, colour, intensity factor, range,
// specular factor, flicker mode and the Morse text); PointLightDef ("pointLight") and SpotLightDef
// ("spotLight") add their shape. Only a point light makes a game object, a PointLightObject that reads its
// values from the definition; the definition's matrix carries the light's extent (its axes scaled by the
// range, and a spot light's side axes by the cone's half-angle).
#include "SDK/GameMap/Script/defs/ObjectDef.h"

#include <cstdint>

class Light;

// The "priority" names.
extern const struct ScriptEnumName kLightPriorityNames[];
// The "flicker" names (the LightObject modes).
extern const struct ScriptEnumName kLightFlickerNames[];

class LightDef : public ObjectDef
{
    KV_RCLASS_DECLARE(LightDef, ObjectDef)

    LightDef();
    // Takes an editor light out of its manager before deleting it.
    ~LightDef() override;

    void CopyTo(ScriptDef* target) override;
    void Clear() override;
    void DeclareProperties() override;
    void OnPropertiesLoaded(ScriptValue* edited, bool reload) override;
    // "text" only while "flicker" is MORSE.
    bool IsPropertyEditable(ScriptValue* record) override;
    const char* GetKeyword() const override { return "light"; }
    GameObject* NewGameObject() override { return nullptr; }
    // Called whenever a light value or the placement changed; nothing to do in these classes.
    virtual void OnLightChanged() {}

    // The colour bytes / 255 times "multiplier".
    Vector3 GetLightColor() const;

    int32_t priority = 10;                      // "priority"
    uint8_t color[4] = {245, 222, 179, 255};     // "color"
    float multiplier = 1.0f;                    // "multiplier"
    float range = 20.0f;                        // "range"
    float specular = 0.4f;                      // "specular"
    int32_t flicker = 0;                        // "flicker"
    char* text = nullptr;                       // "text", new[] owned
    // A renderer light the definition may own (editors); deleted with the definition.
    Light* editorLight = nullptr;

protected:
    void ClearLightValues();
    // The editor's marker in pass 0: the model a little larger in black with front faces culled (an outline),
    // then at the definition's size in the light's colour, see-through. flat draws untextured.
    void RenderMarker(int pass, bool flat);
};

class PointLightDef : public LightDef
{
    KV_RCLASS_DECLARE(PointLightDef, LightDef)

    PointLightDef();
    void Clear() override;
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "pointLight"; }
    // The Euler rotation with all three axes scaled by "range", at "pos"; the bounds are the sphere model's
    // bounds under that matrix with its axes further scaled by 0.11.
    void UpdateTransform() override;
    void RenderEditor(int pass) override { RenderMarker(pass, true); }
    // A PointLightObject of this definition.
    GameObject* NewGameObject() override;
};

class SpotLightDef : public LightDef
{
    KV_RCLASS_DECLARE(SpotLightDef, LightDef)

    // Widest cone the extent is built for (degrees): tan of half of it stays finite.
    static constexpr float kMaxAngle = 179.0f;

    SpotLightDef();
    void CopyTo(ScriptDef* target) override;
    void Clear() override;
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "spotLight"; }
    // The Euler rotation; the two side axes scaled by "range" x tan("angle" / 2) and the third by "range".
    void UpdateTransform() override;
    void RenderEditor(int pass) override { RenderMarker(pass, false); }
    void Update() override {}
    // Spot lights make no game object.
    GameObject* NewGameObject() override { return nullptr; }
    // range x tan(angle / 2) with the angle held in [0, kMaxAngle].
    float GetSideExtent() const;

    float angle = 30.0f;   // "angle": full cone angle, degrees
    Vector3 rotateSpeed;   // "rotate_speed": radians per second about x, y and z
};
