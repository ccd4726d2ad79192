// Guests of a custom match and the computer tanks that stand in for them. On the host a joining guest gets
// a tank built from its join record and a network actor; a leaving guest's tank is taken over by a
// computer substitute that keeps its place, life and score, and a guest who comes back takes all three
// back from it. On a guest every tank the host announces is made (or refreshed) from its creation record.
#include "Game/GameModes/GameModeCustom.h"
#include "Menus/MatchMenuFrames.h"
#include "Game/GameModes/GameModeCustomPlayers.h"

#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageConsole.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameMode/GameSetupSettings.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Network/IGameListener.h"
#include "Game/Network/NetworkGameHandler.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Reflection/RClassManager.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"

#include <string>

namespace custom_players
{
constexpr float kSpawnLift = 2.0f;      // metres above the picked place a guest's tank is dropped from
constexpr int kLeftMatchText = 448;     // "... left the match"
constexpr float kConsoleSeconds = 5.0f;
constexpr int kNetworkActorId = 255;
constexpr int kFreeKill = 3;
} // namespace custom_players

void WriteJoinRecord(DataBuffer& buffer, StackCfg& build, const char16_t* name, uint64_t userId, uint64_t groupId,
                     uint8_t rank, uint32_t languageIndex, uint32_t rating, int32_t squadId)
{
    build.WriteBinary(buffer);
    char16_t cut[JOIN_NAME_UNITS + 1] = {};
    for (int i = 0; name && i < JOIN_NAME_UNITS && name[i]; ++i)
        cut[i] = name[i];
    buffer.WriteWString(cut);
    buffer.WriteUInt64(userId);
    buffer.WriteUInt64(groupId);
    buffer.WriteUInt8(rank);
    buffer.WriteUInt32(languageIndex);
    buffer.WriteUInt32(rating);
    buffer.WriteInt32(squadId);
}

bool ReadJoinRecord(DataBuffer& buffer, JoinRecord& record)
{
    if (!record.build.ReadBinary(buffer))
        return false;
    buffer.ReadWString(record.name, JOIN_NAME_UNITS + 1);
    record.userId = buffer.ReadUInt64();
    record.groupId = buffer.ReadUInt64();
    record.rank = buffer.ReadUInt8();
    record.languageIndex = buffer.ReadUInt32();
    record.rating = buffer.ReadUInt32();
    record.squadId = buffer.ReadInt32();
    return !buffer.Failed();
}

GameActor* GameModeCustom::CreateClientTank(DataBuffer& message)
{
    using namespace custom_players;
    DebugLog("\nGENERATING TANK FOR CLIENT!");
    DebugLog("\nTANK DEF ID %d", TankDef::s_typeId);
    JoinRecord record;
    // A join record that does not hold together makes no tank.
    if (!ReadJoinRecord(message, record))
        return nullptr;
    StackCfg* build = &record.build;
    build->AddDefaultCards();
    StackCfg* brawl = m_setupSettings.IsOnlineTypeValid() ? BuildBrawlStack(build) : nullptr;
    if (brawl)
        build = brawl;

    // The room's table gives the guest's team when it lists the guest.
    const GameSetupPlayerEntry* entry = m_setupSettings.FindPlayerEntry(static_cast<int32_t>(record.userId & 0xFFFFFFFFu));
    const int roomTeam = entry ? static_cast<uint8_t>(entry->slot) : TEAM_NONE;
    const int team = GetTeamIdForPlayer(roomTeam, record.userId, record.groupId, record.squadId, build);

    TankDef* definition = new TankDef();
    if (m_mapEditor)
        m_mapEditor->AddDef(definition);
    else
        m_ownedTankDefs.Add(definition);
    definition->actorValueB = static_cast<int32_t>(record.rating);
    definition->uid = static_cast<int64_t>(record.userId);
    definition->groupId = static_cast<int64_t>(record.groupId);
    definition->squadId = record.squadId;
    definition->SetTeam(team);
    definition->rank = record.rank;
    definition->SetStack(build);
    delete brawl;
    definition->SetNameWide(record.name);

    Vector3 position;
    PickSpawnPosition(team, position);
    definition->ground = false;
    position.y += kSpawnLift;
    definition->SetPosition(position);
    ResetDefPosition(definition);
    definition->languageIndex = static_cast<int32_t>(record.languageIndex);
    definition->actorId = kNetworkActorId;
    definition->rank = record.rank;

    GameObject* tank = CreateObject(definition, nullptr);
    if (!tank)
        return nullptr;
    tank->SetTeam(team);
    tank->SetName(record.name);

    GameActor* actor = tank->GetActor();
    if (!actor)
    {
        actor = new GameActor();
        AddActor(actor);
    }
    actor->SetKind(ACTOR_KIND_REMOTE);
    actor->SetName(record.name);
    actor->SetUid(static_cast<int64_t>(record.userId));
    actor->SetGroupId(static_cast<int64_t>(record.groupId));
    actor->SetSquadId(record.squadId);
    actor->SetObject(tank);
    tank->SetActor(actor);
    actor->SetRank(record.rank);
    actor->SetLanguageIndex(record.languageIndex);
    actor->SetActorValueB(static_cast<int32_t>(record.rating));

    const long long localUser = m_playerActor ? static_cast<long long>(m_playerActor->GetUid()) : 0;
    DebugLog("\nClient Connected info: name: %s ; uid:%lld; ", WideToCharTemp(record.name), localUser);
    return actor;
}

void GameModeCustom::ApplyRemoteObject(DataBuffer& message, bool isLocalPlayer, int networkId, int classId)
{
    // Ids a host can never have handed out, and classes this build does not know, are refused.
    if (networkId < 0 || networkId >= MAX_GAMEOBJECT_ID)
        return;
    RClassManager* classes = RClassManager::GetInstance();
    if (!classes || classId < 0 || !classes->GetClass(classId))
        return;

    for (int i = 0; i < m_allObjects.Length(); ++i)
    {
        GameObject* object = m_allObjects[i];
        if (object->GetId() != networkId)
            continue;
        ObjectDef* def = object->GetDefinition();
        if (def && def->GetTypeId() == classId)
        {
            object->ReadUpdate(message, 1);
            object->ReadUpdate(message, 0);
            return;
        }
        // Another object holds the id here: it moves aside so that the announced one can take it.
        DebugLog("\nTARGET ID COLLISION!");
        const int freeId = AllocateObjectId();
        FreeObjectId(networkId);
        object->SetId(freeId);
        break;
    }

    if (isLocalPlayer && m_playerActor && m_playerActor->GetObject())
    {
        GameActor* oldActor = m_playerActor;
        GameObject* oldTank = oldActor->GetObject();
        // Leaving the match unlinks the actor from its tank and from the player's place.
        RemoveActor(oldActor);
        delete oldActor;
        RemoveObject(oldTank);
        delete oldTank;
    }

    if (classId != TankDef::s_typeId)
        return;
    TankDef* definition = TankObject::ReadTankDefinition(message);
    if (!definition)
        return;
    if (m_mapEditor)
        m_mapEditor->AddDef(definition);
    else
        m_ownedTankDefs.Add(definition);
    if (isLocalPlayer)
        definition->actorId = 0;
    GameObject* tank = CreateObject(definition, nullptr);
    if (!tank)
        return;
    if (tank->GetId() != networkId)
    {
        FreeObjectId(tank->GetId());
        MarkObjectIdUsed(networkId);
        tank->SetId(networkId);
    }
    tank->ReadUpdate(message, 0);
    GameActor* actor = tank->GetActor();
    if (actor && (actor->GetTakeOverCounter() != 0 || actor->HasAIWithUid()))
        tank->ClearInvulnerableTimer();
    tank->SetLife(definition->startLife);

    if (!actor)
        return;
    if (isLocalPlayer)
    {
        actor->SetKind(ACTOR_KIND_LOCAL_PLAYER);
        SetPlayerActor(actor);
        FollowPlayerTank(false);
    }
    else
        actor->SetKind(ACTOR_KIND_REMOTE);
}

GameActor* GameModeCustom::ReplacePlayerWithAI(GameActor* actor)
{
    using namespace custom_players;
    if (!IsNetworkHost() || !actor)
        return nullptr;
    GameObject* leaving = actor->GetObject();
    TankObject* tank = leaving ? leaving->AsTank() : nullptr;
    if (!tank)
        return nullptr;

    TankDef* definition = new TankDef();
    if (tank->definition)
        tank->definition->CopyTo(definition);
    if (m_mapEditor)
        m_mapEditor->AddDef(definition);
    else
        m_ownedTankDefs.Add(definition);
    // The copy keeps the guest's network fields: the substitute is known by the guest's user id.
    definition->SetStack(tank->GetStackCfg());
    definition->SetNameWide(tank->GetDisplayName());
    definition->SetDisplayName(tank->GetDisplayName());
    definition->defaultAiAction = kFreeKill;
    definition->actorId = -1;
    definition->SetTeam(tank->GetTeamId());
    definition->SetPosition(tank->GetPosition());
    definition->startLife = tank->GetLife();
    PhysicsBodyState state;
    tank->GetNetworkBodyState(state);
    definition->SetStoredTransform(state);

    GameObject* substitute = CreateObject(definition, nullptr);
    if (!substitute)
        return nullptr;
    substitute->SetTeam(tank->GetTeamId());
    substitute->SetLife(definition->startLife);
    substitute->ClearInvulnerableTimer();
    substitute->SetInvulnerable(false);
    GameActor* replacement = substitute->GetActor();
    if (!replacement)
        return nullptr;
    replacement->SetUid(actor->GetUid());
    if (actor->GetScore())
        replacement->RegisterScore();
    if (replacement->GetScore() && actor->GetScore())
        replacement->GetScore()->CopyFrom(*actor->GetScore());
    if (m_gameListener)
        m_gameListener->OnClientObject(replacement);
    return replacement;
}

int GameModeCustom::RestorePlayerFromAI(GameActor* actor)
{
    if (!IsNetworkHost() || !actor)
        return 0;
    GameObject* own = actor->GetObject();
    TankObject* tank = own ? own->AsTank() : nullptr;
    // The substitute: the computer-driven tank that carries the returning player's user id.
    TankObject* substitute = nullptr;
    for (int i = 0; i < m_allObjects.Length() && !substitute && actor->GetUid() != 0; ++i)
    {
        GameActor* other = m_allObjects[i]->GetActor();
        if (other && other != actor && other->HasAI() && other->GetUid() == actor->GetUid())
            substitute = m_allObjects[i]->AsTank();
    }
    if (!substitute || !tank || substitute == tank)
        return 0;

    if (substitute->definition && substitute->definition->GetStoredTransform())
        tank->ApplyNetworkBodyState(*substitute->definition->GetStoredTransform());
    tank->ClearInvulnerableTimer();
    tank->SetInvulnerable(false);
    actor->SetTakeOverCounter(static_cast<uint8_t>(actor->GetTakeOverCounter() + 1));
    tank->SetTransform(substitute->GetTransform());
    if (tank->definition)
        tank->definition->SetPosition(substitute->GetPosition());
    GameActor* substituteActor = substitute->GetActor();
    if (substituteActor && substituteActor->GetScore())
        actor->RegisterScore();
    if (substituteActor && substituteActor->GetScore() && actor->GetScore())
        actor->GetScore()->CopyFrom(*substituteActor->GetScore());
    tank->SetLife(substitute->GetLife());
    if (substituteActor)
        RemovePlayerActor(substituteActor);
    return 0;
}

void GameModeCustom::RemovePlayerActor(GameActor* actor)
{
    using namespace custom_players;
    if (!actor)
        return;
    // The host takes out only actors its computer drives; a human's stays until the network lets it go.
    if (IsNetworkHost() && !actor->HasAI())
        return;
    if (m_gameListener)
        m_gameListener->OnObjectTeamInfo(actor);
    GameObject* tank = actor->GetObject();
    NetworkGameHandler& network = NetworkGameHandler::GetInstance();
    const int tankId = tank ? tank->GetId() : -1;

    if (tank && m_hud && m_hud->messageConsole)
    {
        const char16_t* left = StrMgr::GetTextByIndex(kLeftMatchText);
        std::u16string line = tank->GetDisplayName();
        line += u' ';
        line += left ? left : u"";
        m_hud->messageConsole->AddMessage(line.c_str(), kConsoleSeconds);
    }

    RemoveActor(actor);
    ObjectDef* definition = tank ? tank->GetDefinition() : nullptr;
    if (tank)
        RemoveObject(tank);
    delete actor;
    delete tank;
    // The score tables lose the participant at once.
    ScoreMenuFrame::RebuildFrames();
    // The definition was made for this tank alone (a guest's or a substitute's): it goes with it.
    TankDef* tankDefinition = definition ? RCast<TankDef>(definition) : nullptr;
    if (tankDefinition && m_mapEditor)
    {
        m_mapEditor->RemoveDef(tankDefinition);
        delete tankDefinition;
    }
    else if (tankDefinition && m_ownedTankDefs.Contains(tankDefinition))
    {
        m_ownedTankDefs.Remove(tankDefinition);
        delete tankDefinition;
    }
    if (tankId >= 0)
        network.DeletePlayer(tankId);
}
