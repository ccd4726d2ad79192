/*
 * Stands the inventory's builds as tanks on named points of the current mode's map while the menu
 * is open, and aims the mode's menu camera at them. Entering notes the mode, saves the camera's
 * look point, moves the camera and then spawns the tanks; leaving removes the tanks first and then
 * hands the camera back. The noted mode guards every stored pointer: once the current mode is a
 * different one, tanks, definitions and camera are forgotten without being touched. Tanks and
 * definitions sit in two parallel lists, where entries at the same position belong together.
 */
#include "Menus/TankMenuFrame.h"

#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/SimpleTankDef.h"
#include "Game/GameModes/MenuCamera.h"
#include "Game/GameObjects/SimpleTankObject.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/BaseDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"

#include <algorithm>
#include <cstdio>

namespace tank_menu_detail
{
void DoNothing(void*) {}

// The map's definition of that name: objects, then the other list, then triggers.
const BaseDef* FindMapPoint(GameMode* mode, const char* name)
{
    // A missing mode or map gives null, the same answer as an unknown name, so callers need only
    // one check.
    MapEditor* map = mode ? mode->GetMapEditor() : nullptr;
    return map ? map->FindDef(name) : nullptr;
}
} // namespace tank_menu_detail

TankMenuFrame* TankMenuFrame::GetInstance() { return MenuFrameSingleton<TankMenuFrame>::Get(); }
TankMenuFrame* TankMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<TankMenuFrame>::GetIfAny(); }
void TankMenuFrame::ReleaseInstance() { MenuFrameSingleton<TankMenuFrame>::Release(this); }

TankMenuFrame::TankMenuFrame() : BaseMenuFrame("TankMenuFrame", FRAME_TYPE_NONE, true)
{
    ShowBackButton();
    SetPosition(0, 0);
    if (dimOverlay)
        SendChildToBack(dimOverlay);
    MenuPanel* row = new MenuPanel(nullptr, MENU_LAYOUT_ROW);
    row->anchorMode = MENU_ANCHOR_OFFSET;
    row->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM;
    for (SpriteButton*& button : buttons)
    {
        button = new SpriteButton(kButtonSprite, kButtonFrame, 0, kTextButton, row, 0);
        button->userData = this;
        button->onClick = &tank_menu_detail::DoNothing;
    }
    if (bottomBar)
    {
        // The row hangs from the middle of the bar's bottom edge: a bar 800 wide and 100 high
        // gives the base point (400, 100).
        row->baseX = bottomBar->width / 2;
        row->baseY = bottomBar->height;
        bottomBar->AddItem(row);
    }
    else
        AddItem(row);
    SetPosition(0, 0);
}

// Covers a frame deleted while still open; after OnLeave the lists are already empty.
TankMenuFrame::~TankMenuFrame() { RemoveSpawned(); }

void TankMenuFrame::Draw() { MenuFrame::Draw(); }
void TankMenuFrame::Update() { BaseMenuFrame::Update(); }

// Pads the number to three digits for 1 to 99: 7 gives mapPoint_007 and 12 gives mapPoint_012. A
// short buffer gets a cut but terminated name.
void TankMenuFrame::StandName(int number, char* out, int capacity)
{
    if (!out || capacity <= 0)
        return;
    if (number < 10)
        std::snprintf(out, size_t(capacity), "mapPoint_00%i", number);
    else
        std::snprintf(out, size_t(capacity), "mapPoint_0%i", number);
}

void TankMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    GameMode* mode = GetCurrentGameMode();
    spawnMode = mode;
    // A camera of another type gives null: the tanks are still spawned, but the view stays
    // untouched here and in OnLeave.
    camera = mode ? dynamic_cast<MenuCamera*>(mode->GetCamera()) : nullptr;
    cameraTaken = false;
    if (camera)
    {
        savedLook = camera->GetLookAtPoint();
        // Without the look point the camera stays where it is.
        if (const BaseDef* look = tank_menu_detail::FindMapPoint(mode, kLookPointName))
        {
            camera->SetGarageLook(look->GetPosition(), Vector3(0.0f, 0.0f, 0.0f));
            camera->viewYawTarget = 0.0f;
            camera->viewPitchTarget = kViewPitch;
            camera->UpdateTarget();
            camera->SetMode(CAMERA_MODE_FREE);
            // Set only once the camera has really been moved, so OnLeave does not reposition one
            // that was left alone.
            cameraTaken = true;
        }
    }
    SpawnBuilds();
}

void TankMenuFrame::SpawnBuilds()
{
    GameMode* mode = GetCurrentGameMode();
    if (mode != spawnMode)
    {
        // Must run before spawnMode is updated: with the new mode already noted, RemoveSpawned
        // would take the old mode's pointers for live ones and delete them.
        RemoveSpawned();
        spawnMode = mode;
    }
    if (!mode)
        return;
    KelvoInventory& inventory = KelvoInventory::Get();
    const int count = std::min(inventory.GetStackCount(), kMaxTanks);
    for (int i = 0; i < count; ++i)
    {
        StackCfg* build = inventory.GetStack(i);
        char standName[32];
        // Stands count from 1, so build 0 goes to mapPoint_001. A skipped build leaves its stand
        // empty and does not shift the later ones.
        StandName(i + 1, standName, sizeof(standName));
        const BaseDef* stand = tank_menu_detail::FindMapPoint(mode, standName);
        // A build without its stand gets no tank.
        if (!build || !stand)
            continue;
        SimpleTankDef* def = new SimpleTankDef();
        def->SetName(kTankDefName);
        def->index = i;
        def->SetPosition(stand->GetPosition() + Vector3(0.0f, kStandRaise, 0.0f));
        def->SetScale(1.0f);
        if (!build->GetTankAsm())
            build->GenerateTankAsm();
        def->SetStack(build);
        if (MapEditor* map = mode->GetMapEditor())
            map->AddDef(def);
        GameObject* object = mode->CreateObject(def, nullptr);
        SimpleTankObject* tank = dynamic_cast<SimpleTankObject*>(object);
        if (!tank)
        {
            // The mode made no display tank of it: nothing stays behind.
            if (object)
            {
                // Taken out of the mode before the delete, so the mode keeps no pointer to a dead
                // object.
                mode->RemoveObject(object);
                delete object;
            }
            if (MapEditor* map = mode->GetMapEditor())
                map->RemoveDef(def);
            delete def;
            continue;
        }
        // Both lists grow together and only on success, which keeps their positions matched for
        // RemoveSpawned.
        spawnedDefs.Add(def);
        spawnedTanks.Add(tank);
    }
}

void TankMenuFrame::RemoveSpawned()
{
    GameMode* mode = GetCurrentGameMode();
    if (mode != spawnMode)
    {
        // The mode that held them is gone, and its objects and map with it.
        spawnedTanks.Clear();
        spawnedDefs.Clear();
        return;
    }
    // Works from the front, taking one tank and its definition per round. The tank is deleted
    // before the definition it was created from.
    while (!spawnedTanks.IsEmpty())
    {
        SimpleTankObject* tank = spawnedTanks[0];
        spawnedTanks.RemoveAt(0);
        if (mode)
            mode->RemoveObject(tank);
        delete tank;
        SimpleTankDef* def = spawnedDefs.IsEmpty() ? nullptr : spawnedDefs[0];
        if (!spawnedDefs.IsEmpty())
            spawnedDefs.RemoveAt(0);
        if (def)
        {
            if (MapEditor* map = mode ? mode->GetMapEditor() : nullptr)
                map->RemoveDef(def);
            delete def;
        }
    }
}

void TankMenuFrame::OnLeave()
{
    // Has to come before spawnMode is cleared below, or the tanks would count as another mode's
    // and be forgotten while still standing in this one.
    RemoveSpawned();
    GameMode* mode = GetCurrentGameMode();
    if (mode != spawnMode || !mode || mode->GetCamera() != camera)
        camera = nullptr; // went with its mode, or no longer the mode's
    if (camera && cameraTaken)
    {
        // Only the look point returns to its saved value; yaw and pitch get the same fixed values
        // as on entering.
        camera->SetGarageLook(savedLook, Vector3(0.0f, 0.0f, 0.0f));
        camera->viewYawTarget = 0.0f;
        camera->viewPitchTarget = kViewPitch;
        camera->UpdateTarget();
        camera->SetMode(CAMERA_MODE_GARAGE);
    }
    cameraTaken = false;
    spawnMode = nullptr;
}
