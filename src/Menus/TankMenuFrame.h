#pragma once
// TankMenuFrame: shows each of the player's tank builds (at most ten) as a display-only tank on its stand of
// the menu map ("mapPoint_001".."mapPoint_010", three units above the stand), with the menu camera turned to
// the map's point "glook"; leaving takes the tanks away and gives the camera back its earlier look point.
// Nothing leads to it (no frame type, no getter opens it); its two bottom buttons do nothing.
//
// A map without "glook" leaves the camera where it is; a build whose stand is missing gets no tank.
#include "Menus/BaseMenuFrame.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Vector3.h"

class GameMode;
class MenuCamera;
class SimpleTankDef;
class SimpleTankObject;
class SpriteButton;

class TankMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kMaxTanks = 10;
    static constexpr int kButtonSprite = 14; // "data/sprites/menu"
    static constexpr int kButtonFrame = 181;
    static constexpr int kTextButton = 130;
    static constexpr float kStandRaise = 3.0f;            // world units above the stand
    static constexpr float kViewPitch = -10.0f * 0.017453292f; // radians
    static constexpr const char* kLookPointName = "glook";
    static constexpr const char* kTankDefName = "UpgTankDummy";

    static TankMenuFrame* GetInstance();
    static TankMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~TankMenuFrame() override;

    void Draw() override;
    void Update() override;
    void OnEnter() override;
    void OnLeave() override;

    // One tank for each build (at most ten) on its stand; none for a build whose stand the map lacks.
    void SpawnBuilds();
    // Every spawned tank out of the mode and deleted, with its definition out of the map; when the mode they
    // were made in is no longer current, they went with it and are only forgotten.
    void RemoveSpawned();
    // The stand's name of tank number 1..10: "mapPoint_001".."mapPoint_009", then "mapPoint_010".
    static void StandName(int number, char* out, int capacity);

    const Array<SimpleTankObject*>& GetSpawnedTanks() const { return spawnedTanks; }
    const Array<SimpleTankDef*>& GetSpawnedDefs() const { return spawnedDefs; }
    MenuCamera* GetCamera() const { return camera; }
    const Vector3& GetSavedLookPoint() const { return savedLook; }

    SpriteButton* buttons[2] = {};

private:
    TankMenuFrame();
    friend class MenuFrameSingleton<TankMenuFrame>;

    // The mode the tanks and the camera belong to: a mode that went (a match started) took them with it.
    GameMode* spawnMode = nullptr;
    Vector3 savedLook;
    MenuCamera* camera = nullptr;
    bool cameraTaken = false; // the camera was turned to "glook" and is given back on leaving
    Array<SimpleTankObject*> spawnedTanks;
    Array<SimpleTankDef*> spawnedDefs;
};
