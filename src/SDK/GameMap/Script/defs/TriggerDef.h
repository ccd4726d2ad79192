#pragma once
// TriggerDef (keyword "trigger"): a volume on the map (sphere, box or cylinder) that may follow an object
// and may be drawn as a turning ground ring, holding a Script that advances once per frame while the
// trigger is enabled. When the script ends the trigger disables itself. Triggers make no game object: they
// live in the registry's trigger list.
//
// Enabling, disabling or restarting a trigger while its own script is running (from an action, game code
// or the console) is recorded in the pending switch and applied when the run ends, so the action list is
// never reset under the running loop.
//
// Saved state: the check word, the enabled byte (1 or 0) and, when enabled, the script's state.
// Main thread only.
#include "SDK/GFX/RingMarker.h"
#include "SDK/GameMap/Script/defs/BaseDef.h"

#include <cstdint>

class Model;
class Script;

class TriggerDef : public BaseDef
{
    KV_RCLASS_DECLARE(TriggerDef, BaseDef)

    enum Shape : int32_t
    {
        SHAPE_SPHERE = 0,
        SHAPE_BOX = 1,
        SHAPE_CYLINDER = 2,
    };
    static constexpr int kShapeCount = 3;
    // The pending switch: nothing, enable and restart, disable.
    static constexpr int32_t kPendingNone = 0;
    static constexpr int32_t kPendingEnable = 1;
    static constexpr int32_t kPendingDisable = -1;

    TriggerDef();
    ~TriggerDef() override;

    TriggerDef* AsTriggerDef() override { return this; }
    bool IsTrigger() const override { return true; }
    const char* GetKeyword() const override { return "trigger"; }

    // The base copy, then shape, enabled, the text, attachment and the ring settings. The script and the
    // checkpoint id stay the target's.
    void CopyTo(ScriptDef* target) override;
    // Trigger members back to their defaults; the placement and name are left alone.
    void Clear() override;
    void DeclareProperties() override;
    // The transform, the scale's uniform flag (sphere only) and the ring alpha forced to 128.
    void OnPropertiesLoaded(ScriptValue* edited, bool reload) override;
    // "attached_to" and "circle" only for a sphere.
    bool IsPropertyEditable(ScriptValue* record) override;
    bool HasUniformScale() const override { return shape == SHAPE_SPHERE; }
    // The base transform, then the bounds: the shape model's local bounds through the world matrix.
    void UpdateTransform() override;
    // Pass 0 only: the ring of an enabled sphere with its circle on.
    void RenderEditor(int pass) override;
    // One frame: follow the attached object, turn the ring, run the script once. Nothing while disabled.
    void Update() override;
    // False only when the script's state cannot be written.
    bool SaveState(DataBuffer& buffer) override;
    // False for a wrong check word, a short buffer or a script state that does not fit the script.
    bool LoadState(DataBuffer& buffer) override;

    // While running: recorded in the pending switch. Otherwise stored; enabling restarts the script.
    void SetEnabled(bool value);
    bool IsEnabled() const { return enabled; }
    bool IsRunning() const { return running; }
    // The script from its first action (done count, level and depth 0, every action's Init).
    void ResetScript();
    // Whether the point lies in the volume. Sphere: distance below radius (scale.x) + margin; the centre
    // itself is inside. Box: the local point within [-1, 1] on each axis. Cylinder: local x² + y² <= 1 and
    // z within [-1, 1]. The margin counts for the sphere only; a singular world matrix holds nothing.
    bool IsPointInside(float margin, const Vector3& point) const;

    Script* GetScript() const { return script; }

    bool running = false;     // true only while Update runs the script
    int32_t pending = kPendingNone;
    // A skipped cinematic: skipMark on a trigger that was not running (its script starts over), stopMark on
    // one that was. The script's cinematic actions read them.
    bool skipMark = false;
    bool stopMark = false;
    RingMarker ring;
    int32_t shape = SHAPE_SPHERE; // "shape"
    int32_t checkpointId = -1;    // "checkpointID": -1 any checkpoint
    bool enabled = true;          // "enabled"
    Script* script = nullptr;     // owned, never none
    char* text = nullptr;         // new[] owned; not a property, carried by Clone
    Model* shapeModels[kShapeCount] = {}; // sphere, box, cylinder (model cache)
    BaseDef* attachedTo = nullptr; // "attached_to": an object definition to follow
    bool circle = false;           // "circle"
    uint8_t circleColour[4] = {0, 128, 0, 128}; // "circle_color": R, G, B, A (A always 128)
    float circleSpeed = 0.0f;      // "circle_speed": radians per second of ring turn
    int32_t circleSegments = 32;
};
