#pragma once
// HudEntity: one marker of a viewer (HEViewer), for one object seen through its IHudEntity interface. The
// viewer that holds the marker owns and deletes it; the target, sprite sheet and font are not owned.
#include "SDK/math/Color.h"

#include <cstdint>

class CFont;
class CSprite;
class HEViewer;
class IHudEntity;

// "How well the player's object sees the target" when no sighting applies.
constexpr float HUD_VISIBILITY_UNSIGHTED = 10.0f;
// A target that becomes seen is marked spotted for this long (seconds).
constexpr float HUD_SPOTTED_SECONDS = 10.0f;

class HudEntity
{
public:
    HudEntity() = default;
    // Viewers delete their markers through this.
    virtual ~HudEntity() = default;
    HudEntity(const HudEntity&) = delete;
    HudEntity& operator=(const HudEntity&) = delete;

    // While blinking the blink time runs down by the step; at 0 the blinking stops.
    virtual void UpdateBlink();
    // Opaque red in the base.
    virtual void UpdateColour() { colour = Color(255, 0, 0, 255); }
    virtual bool IsSpecial() const { return false; }
    virtual bool GetDisplayFlag1() const { return flag1 != 0; }
    virtual void SetDisplayFlag1(bool on) { flag1 = on ? 1 : 0; }
    virtual bool IsObjective() const { return objective != 0; }
    virtual void SetObjective(bool on) { objective = on ? 1 : 0; }
    virtual void SetDisplayFlag2(bool on) { flag2 = on ? 1 : 0; }
    virtual bool GetDisplayFlag2() const { return flag2 != 0; }
    virtual void SetDisplayFlag3(bool on) { flag3 = on ? 1 : 0; }
    virtual bool GetDisplayFlag3() const { return flag3 != 0; }
    // Blink time restarts at 1.
    virtual void StartBlink(bool on);
    virtual bool IsBlinking() const { return blinking; }
    virtual float GetBlinkTime() const { return blinkTime; }
    virtual void SetOnMap(bool on) { onMap = on ? 1 : 0; }
    virtual bool IsOnMapFlag() const { return onMap != 0; }
    // The target's marker frame for that kind, -1 without a target.
    virtual int GetMarkerFrame(int kind) const;
    virtual void Update() { UpdateBlink(); }
    virtual void Draw() {}
    virtual void DrawOverlay() {}
    // How well the HUD owner's object sees the target (see HudEntity.cpp).
    virtual void UpdateVisibility();

    virtual void SetAuxFlag(bool on) { auxFlag = on ? 1 : 0; }
    virtual bool GetAuxFlag() const { return auxFlag != 0; }

    Color colour = {255, 255, 255, 255};
    // Where the game layer's markers stand this frame (HUD pixels; map pixels for map markers), and that
    // point moved by half the offset between the secondary and the main view while a secondary view shows.
    float screenPos[2] = {0, 0};
    float adjustedPos[2] = {0, 0};
    float edgeAngle = 0.0f; // radians: direction of an edge arrow
    uint8_t shown = 0;      // cleared whenever the marker is hidden
    uint8_t auxFlag = 1;
    float sortKey = 0.0f;   // squared distance: farther markers draw first
    float screenRect[4] = {0, 0, 0, 0};
    float screenScale = 1.0f;
    uint8_t flag1 = 0;
    uint8_t flag2 = 1;
    uint8_t flag3 = 1;
    uint8_t objective = 0;
    uint8_t markA = 0; // the objective's "use stealth" byte: false keeps the marker always seen
    uint8_t markB = 1; // the objective's "use symbol" byte: the objective frames instead of the target's
    uint8_t onMap = 0;
    bool blinking = false;
    float blinkTime = 1.0f; // seconds
    float hitTime = -1.0f;  // game time (seconds) of the target's last hit; -1 never hit
    CSprite* sprite = nullptr; // the viewer's; not owned
    CFont* font = nullptr;     // the viewer's; not owned
    float visibility = 0.0f;
    IHudEntity* target = nullptr; // not owned
    HEViewer* viewer = nullptr;
};
