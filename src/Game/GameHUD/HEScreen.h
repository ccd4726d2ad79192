#pragma once
// HEScreen: the game's viewer of on-screen markers ("hudEntities"), one HEScreenEntity per object that shows
// on the HUD or on the map. Each update every marker projects its object through the scene camera, decides
// whether it shows, clamps objects off screen or behind the camera to the screen edge as an arrow (enemies
// only), fades by distance and detection and takes its team's colour; then the markers are sorted farthest
// first so that nearer ones cover farther ones. A marker draws its icon, a life bar with a half-bright trail,
// the life text, the object's name, floating damage numbers from its hit record, critical icons and a
// stealth mark, and pulses when its object was just hit.
#include "SDK/GameHUD/HEViewer.h"
#include "SDK/math/Vector2.h"

class GameObject;
class Scene;
class HEScreenEntity;

class HEScreen : public HEViewer
{
public:
    static constexpr float DAMAGE_RISE = 175.0f; // layout pixels at HUD scale 1

    HEScreen(CSprite* sprite, CFont* font) : HEViewer(sprite, font) {}
    HudEntity* NewEntity(IHudEntity* target) override;
    // Only objects that show on the HUD or on the map (asked regardless of life) get a marker.
    HudEntity* AddEntity(IHudEntity* target) override;
    // Every marker's update while shown, then the sort.
    void Update() override;
    // Nothing while a scripted screen effect covers the view (level above 0.1) or the camera plays a
    // cinematic (the play view); otherwise every marker, then the panel.
    void Draw() override;
    // Stamps the current game time as the hit time of the object's marker; nothing when it has none.
    void MarkHit(IHudEntity* object);
    // Farthest (largest sort key) first; markers whose key is not a number go last.
    void SortEntities();

    // Where the damage text of a record is drawn and how opaque (0..1), from the marker's screen point.
    static void PlaceDamage(float markerX, float markerY, float dirX, float dirY, float ratio, float hudScale,
                            float* x, float* y, float* alpha);

    bool touchEnabled = false;
};

class HEScreenEntity : public HudEntity
{
public:
    static constexpr float kFarLimit = 1e10f; // squared world units
    static constexpr float kEdgeLimit = 1.05f; // normalised screen coordinates past which an arrow shows
    static constexpr int kMarkerIconFrame = 133;
    static constexpr int kLifeBarBackFrame = 14;
    static constexpr int kLifeBarFillFrame = 15;
    static constexpr int kStealthFrame = 201;
    static constexpr int kLabelFrame = 134;

    HEScreenEntity();

    void UpdateColour() override;
    // Always the marker icon.
    int GetMarkerFrame(int kind) const override;
    void Update() override;
    void Draw() override;
    virtual bool Activate() { return false; }
    // Draw scale by depth (world units in front of the camera).
    virtual float GetDistanceScale(float depth) const;
    // The object's edge arrow frame.
    virtual int GetEdgeFrame() const;
    virtual int GetSecondFrame() const { return -1; }
    virtual float GetFarLimit() const { return kFarLimit; }
    // Whether this frame's update projects the marker: an object shown on the HUD for a screen marker.
    virtual bool Projects() const;
    // Stamps the game time (GameTime) as the hit time: the marker pulses for a second.
    void MarkHit();
    // The hit pulse's size factor a time after the hit: 1.5 for half a second, then back to 1 over the next
    // half second.
    static float PulseScale(float hitTime, float now);

    // The life ratio the bar shows: falls toward the real one by half the difference per second and jumps
    // up to it at once. A maximum of 0 or less shows an empty bar.
    static float StepShownLife(float shown, float life, float maxLife, float step, float* real);

    uint8_t edgeMode = 0;
    uint8_t hideOwn = 1;
    float alpha = 0.0f;
    float distanceSq = 0.0f;
    float hitIntensity = 0.0f;
    uint8_t needsShowOnHud = 1;
    uint8_t needsShowOnMap = 0;
    float shownLifeRatio = 1.0f;
    Vector2 lifeBarOffset;
    Vector2 nameOffset;
    Vector2 lifeTextOffset;
    Vector2 damageTextOrigin;
    uint8_t attacker = 0;
    float scale = 1.0f;

protected:
    void Hide();
    // The update's part for a marker that shows on the HUD within its distance: projection, in place or at
    // the edge, attacker, fade and hit intensity.
    void Project(Scene* scene, GameObject* owner, GameObject* object, bool alwaysShown);
    // The object's objects of interest: null when the target is not a game object.
    GameObject* Object() const;
    void DrawEdgeArrow(float x, float y);
    void DrawLifeBar(float x, float y, float s);
};
