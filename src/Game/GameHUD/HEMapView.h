#pragma once
// The full-screen map of a match: HEViewerMapView, a marker viewer over the 3D scene seen through the tank
// camera's map view, and its markers HEMapView, drawn as icons turned with their objects. One finger pans
// the map (a pan action, id 65, to the HUD's controls, which moves the map camera), two fingers pinch the
// camera's map zoom (220 to 1000), a tap on an allied unit watches it, a tap on an own-team unit that can be
// taken over switches to it, and in free-roam matches a finger held for two seconds moves the own unit to
// the navigation mesh under it.
//
// Map markers are projected like screen markers whenever their object shows on the map.
#include "Game/GameHUD/HEScreen.h"

class HEMapView : public HEScreenEntity
{
public:
    static constexpr float kRefreshSeconds = 2.0f;
    static constexpr float kFarLimit = 1e30f;

    HEMapView();

    // The map marker's highlight is its selection.
    void SetDisplayFlag1(bool on) override { selected = on ? 1 : 0; }
    int GetMarkerFrame(int kind) const override;
    void Update() override;
    void Draw() override;
    float GetFarLimit() const override { return kFarLimit; }
    bool Projects() const override;

    // Whether a touch at (x, y) picks this marker: not an edge arrow, an ally or a switchable unit, within
    // the pick radius.
    bool Picks(float x, float y, float* distance) const;

    uint8_t selected = 0;
    uint8_t ally = 0;
    uint8_t switchable = 0;
    int iconFrame = -1;
    float pickRadius = 100.0f; // pixels
    float sizeFactor = 1.0f;
    float refreshTimer = 0.0f; // seconds
};

class HEViewerMapView : public HEScreen
{
public:
    static constexpr int kPanAction = 65; // 'A'
    static constexpr float kMinZoom = 220.0f;
    static constexpr float kMaxZoom = 1000.0f;
    static constexpr float kHoldSeconds = 2.0f;
    static constexpr float kHoldLift = 20.0f;        // world units above the mesh point
    static constexpr float kHoldSearch = 100000.0f;  // the mesh search's largest extent
    static constexpr float kKeyPanStep = 10.0f;
    static constexpr int kFreeRoamKind = 8;

    HEViewerMapView(CSprite* sprite, CFont* font);

    HudEntity* NewEntity(IHudEntity* target) override;
    void Update() override;
    bool OnTouchDown(int touchId, int x, int y) override;
    bool OnTouchUp(int touchId, int x, int y) override;
    bool OnTouchMove(int touchId, int x, int y) override;
    // A marker that goes takes the viewer's references to it along.
    void RemoveEntity(IHudEntity* target) override;
    void ClearEntities() override;

    // World units per pixel at the ground below the tank camera; 0 when that cannot be measured (no scene, no
    // tank camera, or both points projecting onto the same pixel).
    float GetWorldPerPixel() const;
    // The map zoom of the match's tank camera; 0 without one.
    float GetZoom() const;
    void SetZoom(float value);

    int firstTouchId = -1;
    float firstTouchPos[2] = {0, 0};
    int secondTouchId = -1;
    float secondTouchPos[2] = {0, 0};
    HEMapView* pickedMarker = nullptr;   // not owned
    HEMapView* releasedMarker = nullptr; // not owned
    float holdTime = 0.0f;               // seconds

private:
    HEMapView* MarkerAt(float x, float y, bool nearest) const;
    void SendPan(float x, float y);
    // Two fingers: the moving one at (x, y), the other held still.
    void Pinch(float movingX, float movingY, float* movingPos, const float* stillPos);
    void HoldToMove();
    void ActOnTap(HEMapView* marker);
};
