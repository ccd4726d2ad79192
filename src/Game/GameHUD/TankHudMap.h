#pragma once
// TankHudMap: the tank HUD's map in two forms, the minimap "map" in the top-right group (it turns with the
// camera and keeps the followed object at its centre, over the terrain's picture) and the big map "bigmap",
// a square of the screen's height in the middle over a darkened screen, shown while the map action is held.
// It draws the engine map's markers (HudMap) over the map's picture: "<data folder>/<minimap name of the
// map>", or the scene's terrain top view when that picture is missing. HEMapTank colours each marker for
// this game: enemies red in a free-for-all, waypoints green, others their team's colour.
#include "SDK/GameHUD/HEMap.h"
#include "SDK/GameHUD/HudMap.h"

class Texture2D;

class HEMapTank : public HEMap
{
public:
    void UpdateColour() override;
    int32_t extra = 0;
};

class TankHudMap : public HudMap
{
public:
    static constexpr int FRAME = 36;             // the map's frame of the HUD sheet
    static constexpr float DEFAULT_RANGE = 500.0f; // world units from the centre to the edge
    static constexpr float TERRAIN_CRITICAL_LIMIT = 0.5f;

    // Loads the map's picture; the widget starts inactive (the tank HUD makes both maps active).
    TankHudMap(CSprite* sprite, CFont* font, bool bigStyle);
    ~TankHudMap() override;

    void Draw() override;
    void Update() override;
    HudEntity* NewEntity(IHudEntity* target) override;
    // Enabled and alive; a highlighted marker always, else a marker frame, shown on the map, and no neutral tank.
    bool IsOnMap(HudEntity* marker) override;

    // The picture of a map: "<folder>/<name>" written into out; false (out empty) for no name or a name that
    // would leave the folder (".." or a leading "/").
    static bool PicturePath(const char* folder, const char* name, char* out, int capacity);
    // The minimap picture's quad: side t = w S / range and its centre's offset o from the map's centre for an
    // owner at (px, pz); false (nothing to draw) for a range or S of 0 or less.
    static bool MinimapQuad(float w, float worldSize, float mapRange, float px, float pz, float* side, float* ox,
                            float* oy);
    // The camera's yaw from its view direction: atan2(-dx, -dz).
    static float CameraYaw(float dx, float dz);
    // The picture drawn: the map's own, else the scene's top view; null without either.
    Texture2D* GetPicture() const;

    bool drawTerrain = true;
    Texture2D* mapTexture = nullptr; // a reference held while the map lives

private:
    void DrawPicture(Texture2D* picture, float cx, float cy, float side, float pivotX, float pivotY, float angle);
};
