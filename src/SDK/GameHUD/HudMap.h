#pragma once
// HudMap: the viewer that draws a map of the match with one HEMap marker per shown object. In minimap mode
// (big-map mode 0) the map turns with the followed object, whose forward direction points to the map's
// top, and everything beyond the range sits on the border; in big-map mode it shows the whole world. The
// player's own marker is drawn last, in white. Markers fade in when seen and out when not.
#include "SDK/GameHUD/HEViewer.h"

class GameObject;

// Default minimap range and the world half-size used when the scene provides none (world units).
constexpr float HUD_MAP_DEFAULT_RANGE = 500.0f;
constexpr float HUD_MAP_DEFAULT_WORLD_HALF_SIZE = 5000.0f;
// Marker frames of objective targets on the map: an ally's and any other's.
constexpr int HUD_MAP_FRAME_OBJECTIVE_ALLY = 173;
constexpr int HUD_MAP_FRAME_OBJECTIVE_OTHER = 134;

class HudMap : public HEViewer
{
public:
    HudMap(CSprite* sprite, CFont* font);

    void Update() override;
    void Draw() override;
    void DrawOverlay() override {}
    bool OnTouchDown(int touchId, int x, int y) override;
    bool OnTouchUp(int touchId, int x, int y) override;
    bool OnTouchMove(int touchId, int x, int y) override;
    HudEntity* NewEntity(IHudEntity* target) override;
    // A target whose objective mark keeps it while alive, else one with a map frame that shows on the map.
    virtual bool IsOnMap(HudEntity* marker);

    // Whether the viewing object (followed, else the HUD's owner) sees the marker's target at that distance:
    // objectives without stealth always, the own team always, others when sighted and within the view
    // range or revealed beyond it.
    bool IsMarkerSeen(HudEntity* marker, float distance) const;
    // Where a marker at (dx, dz) from the reference point lies on the minimap: the unit point turned by the
    // bearing against the rotation, at distance / range, clamped along its ray into [-1, 1]^2. Writes the
    // screen offset from the centre (half the rectangle height per unit) and whether it was clamped. A
    // range of 0 or less puts every marker but one at the reference point on the border.
    static void PlaceOnMinimap(float dx, float dz, float rotation, float range, int rectHeight, float* outX,
                               float* outY, bool* clamped);
    // Fade toward seen (2 per second) or unseen (0.33 per second), within [0, 1].
    static float StepFade(float fade, bool seen, float dt);
    // The world half-size the scene provides, else 5000.
    static float GetWorldHalfSize();

    GameObject* followed = nullptr; // not owned; the HUD's owner stands in where the map needs a viewer
    bool drawMarkers = true;
    float rotation = 0.0f; // radians, from the followed object's forward direction
    int32_t bigMapMode = 0;
    bool rangeFromFollowed = false;
    float range = HUD_MAP_DEFAULT_RANGE;

private:
    void DrawMarker(HudEntity* marker, float refX, float refZ, const Color* colourOverride);
    GameObject* GetViewingObject() const;
};
