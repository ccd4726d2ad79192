#pragma once
// The tank HUD's status dial "tankStatus": the player's tank from above as part images (hull, tracks, engine,
// ram, turret and the fitted accessories) turned to the camera's view, damaged parts coloured, and the
// recent hits marked: a small mark where each shell struck the hull or the turret and an indicator around
// the dial that points at the attacker. The hit record of the followed tank starts and ends a part's damage
// (critical 0 part 8, 1 part 4, 2 parts 2 and 3, 3 part 6); the game mode adds every hit on the player's tank.
// The layout frames 76 (mode 0), 78 (mode 1) and 77 (mode 2) of the HUD sheet give each part's image and
// offset by name; frame 28 the attacker indicators, frame 200 the mark.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameHUD/HudButton.h"
#include "SDK/math/Color.h"
#include "SDK/math/Vector2.h"

class GameObject;
class Weapon;

class TankStatusHudDial : public HudButton
{
public:
    static constexpr int PART_COUNT = 11;
    // Kept for the hit record's calls: every part index the dial knows.
    static constexpr int ICON_COUNT = PART_COUNT;
    enum PartState
    {
        STATE_STARTING = 0,
        STATE_DAMAGED = 1,
        STATE_ENDING = 2,
        STATE_INTACT = 3,
        STATE_DESTROYED = 4,
    };
    // Part indices of the accessories and the main parts.
    enum Part
    {
        PART_BG = 0,
        PART_BODY = 1,
        PART_LEFT_TRACK = 2,
        PART_RIGHT_TRACK = 3,
        PART_ENGINE = 4,
        PART_RAM = 5,
        PART_TURRET = 6,
        PART_ANTENNA = 7,
        PART_RADAR = 8,
        PART_SCOPE = 9,
        PART_MORTAR = 10,
    };
    static constexpr int INDICATOR_FRAME = 28;
    static constexpr int MARK_FRAME = 200;
    static constexpr float HIT_TIME = 5.0f;     // seconds a hit stays marked
    static constexpr float PART_SCALE = 0.75f;  // every part image and offset
    static constexpr float FADE_RATE = 3.0f;    // per second: starting and ending take 1/3 s
    static constexpr float PULSE_RATE = 2.0f;   // per second, between half and full

    struct DialPart
    {
        Vector2 offset;
        int frame = -1;
        Vector2 damageOffset;
        int damageFrame = -1;
        int state = STATE_INTACT;
        Color colour = {255, 255, 255, 255};
        float phase = 0.0f;
        float direction = 0.0f;
        bool visible = true;
    };
    struct TDmgInfo
    {
        GameObject* source = nullptr; // not owned; removed with ForgetObject
        float timer = 0.0f;           // seconds left
        int kind = 0;                 // 0 direct, 1 marked, 2 splash
        bool onHull = false;
        float x = 0.0f, y = 0.0f;     // the mark in dial pixels before scaling
    };

    TankStatusHudDial(CSprite* sprite, CFont* font);
    // Takes the mode's layout frame and reads the part elements from it.
    void Init() override;
    void Draw() override;
    // Part colours by state, hit timers.
    void Update() override;

    void SetHullAngle(float radians) { hullAngle = radians; }
    void SetTurretAngle(float radians) { turretAngle = radians; }
    // A new mode is stored and the layout read again; the current mode changes nothing.
    void SetMode(int value);
    int GetMode() const { return mode; }
    // A part's damage starts (state 0) or ends (state 2); indices outside 0..10 are ignored.
    void StartPartDamage(int part) { SetState(part, STATE_STARTING); }
    void EndPartDamage(int part) { SetState(part, STATE_ENDING); }
    // The part's state; STATE_INTACT for an index outside 0..10.
    int GetIconState(int part) const { return ValidPart(part) ? parts[part].state : STATE_INTACT; }
    const DialPart& GetPart(int part) const { return parts[ValidPart(part) ? part : 0]; }
    // Every part intact again (a new tank).
    void ResetIcons();
    // The accessory parts from the owner tank's build: shown when the build has such a card, then intact
    // when the first one is enabled, destroyed (solid red) otherwise.
    void RefreshAccessories();
    // Records a hit on the player's tank by the weapon's shell (its hit result gives the part struck).
    void AddHit(Weapon* weapon);
    // Drops every hit whose source is the object.
    void ForgetObject(GameObject* object);
    const Array<TDmgInfo>& GetHits() const { return hits; }
    // The layout frame of a mode: 0 frame 76, 1 frame 78, 2 frame 77.
    static int LayoutFrameOfMode(int mode);
    // The indicator's angle around the dial: the direction to the source against the owner's forward, turned
    // by the hull angle. d and f are horizontal directions (x, z).
    static float IndicatorAngle(const Vector2& toSource, const Vector2& forward, float hullAngle);
    // The mark's place for a hit at (lx, lz) in the part's frame, an image of fw by fh and a part of half
    // width hw and half length hl; a size of 0 or less puts the mark at the centre along that axis.
    static Vector2 MarkPlace(float lx, float lz, float fw, float fh, float hw, float hl);

    float turretAngle = 0.0f; // radians, relative to the camera
    float hullAngle = 0.0f;   // radians, relative to the camera

private:
    static bool ValidPart(int part) { return part >= 0 && part < PART_COUNT; }
    void SetState(int part, int state)
    {
        if (ValidPart(part))
            parts[part].state = state;
    }
    void ReadElement(const char* name, Vector2* offset, int* frame);
    void DrawPart(const DialPart& part, float angle, bool turnOffset, float c, float s);
    void DrawHit(const TDmgInfo& hit);

    Array<TDmgInfo> hits;
    int mode = 0;
    DialPart parts[PART_COUNT];
};
