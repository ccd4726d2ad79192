#include "Game/GameModes/GameModeKelvo.h"

#include "Game/GameHUD/TankHUD.h"
#include "Game/Input/KelvoInputManagerDispatcher.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/RespawnMap.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/utils/FileSystem.h"

#include <cstdio>
#include <memory>
#include "SDK/Input/GameAction.h"
#include "SDK/utils/RequestQueue.h"

namespace
{
const int kRestrictedActions[] = {9, 12, 30, 33, 39, 41, 42, 61, 63, 64, 65, 66, 67, 68, 69, 70, 78};
const int kListBActions[] = {30, 33, 39, 41, 42, 63, 66, 78};
const int kListCActions[] = {30, 33, 39, 41, 42, 63, 64, 66, 78};

template <int N>
bool KelvoActionListed(const int (&list)[N], int action)
{
    for (int a : list)
        if (a == action)
            return true;
    return false;
}
}

void KelvoMapFactory::SetupActor(GameActor* actor, float /*value*/)
{
    if (GameObject* object = actor ? actor->GetObject() : nullptr)
        object->SetupAI();
}

MapFactory* GameModeKelvo::CreateMapFactory()
{
    delete m_mapFactory;
    m_mapFactory = new KelvoMapFactory();
    return m_mapFactory;
}

void GameModeKelvo::CreateSighting() { SetSighting(new GameObjectSighting()); }

void GameModeKelvo::CreateNavigation() { LoadNavigation(m_mapDocument ? m_mapDocument->navigationFile : nullptr); }

// The match kind is not kept by the mode yet: every match loaded here is of a kind that has a respawn map.
void GameModeKelvo::CreateRespawnMap() { LoadRespawnMap(m_mapConfig.fileName, 0); }

void GameModeKelvo::LoadNavigation(const char* navigationFile)
{
    SetNavigation(nullptr);
    if (!navigationFile || !navigationFile[0])
        return;
    GameNavigation* navigation = new GameNavigation();
    SetNavigation(navigation);
    char path[512];
    const int written = std::snprintf(path, sizeof(path), "data/maps/edt/%s", navigationFile);
    if (written <= 0 || written >= static_cast<int>(sizeof(path)))
        return;
    std::unique_ptr<File> file(FileSystem::Open(path));
    if (!file)
        return;
    const int size = file->GetSize();
    if (size <= 0)
        return;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
    if (file->Read(bytes.get(), size) == size)
        navigation->Load(size, bytes.get());
}

void GameModeKelvo::LoadRespawnMap(const char* mapName, int kind)
{
    SetRespawnMap(nullptr);
    if (kind == -2 || kind == 15)
        return;
    RespawnMap* respawnMap = new RespawnMap(m_navigation);
    respawnMap->LoadFromFile(mapName);
    SetRespawnMap(respawnMap);
}
void GameModeKelvo::UpdateActors()
{
    GameMode::UpdateActors();
    RequestQueue::UpdateAll();
}

ControlsDispatcher* GameModeKelvo::CreateInputDispatcher() { return new KelvoInputManagerDispatcher(); }

void GameModeKelvo::CreateHud()
{
    GameObject* owner = m_hud ? m_hud->GetOwner() : nullptr;
    SetHud(nullptr);
    TankHUD* hud = new TankHUD();
    SetHud(hud);
    hud->Build();
    if (owner)
        hud->SetOwner(owner);
}

bool GameModeKelvo::OnControl(GameAction& action)
{
    TankHUD* hud = dynamic_cast<TankHUD*>(m_hud);
    switch (action.id)
    {
    case 41:
        if (action.state == GameActionState::End && hud && m_matchState != MATCH_STATE_OVER)
            hud->ToggleKeyboard();
        action.handled = true;
        return true;
    case 42:
        if (action.state == GameActionState::Begin)
            pauseRequested = true;
        else if (action.state == GameActionState::End)
            pauseRequested = false;
        break;
    case 33:
        // Developer sub-commands, on release: 0 switches the navigation's drawing, 36 cycles the forced detail.
        if (GameActionFloat* sub = dynamic_cast<GameActionFloat*>(&action); sub && action.state == GameActionState::End)
        {
            if (sub->extra == 0 && m_navigation)
                m_navigation->drawingEnabled = !m_navigation->drawingEnabled;
            else if (sub->extra == 36 && m_debugger)
                m_debugger->CycleForcedDetail();
        }
        break;
    case 64:
        if (hud)
            hud->scorePanelShown = action.state == GameActionState::Begin;
        break;
    default:
        break;
    }
    return GameMode::OnControl(action);
}

bool GameModeKelvo::IsControlAllowed(int action)
{
    if (!m_hud)
        return true;
    if (m_hud->elementMask & HUD_ELEMENT_RESTRICTED)
        return KelvoActionListed(kRestrictedActions, action);
    if (m_hud->elementMask & HUD_ELEMENT_LIST_B)
        return KelvoActionListed(kListBActions, action);
    if (m_hud->elementMask & HUD_ELEMENT_LIST_C)
        return KelvoActionListed(kListCActions, action);
    return true;
}

bool GameModeKelvo::IsRestricted() { return m_hud && (m_hud->elementMask & HUD_ELEMENT_RESTRICTED) != 0; }
