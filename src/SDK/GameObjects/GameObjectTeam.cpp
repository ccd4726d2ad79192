// Team membership of game objects, relations to other objects, the chat name and the driving actor.
#include "SDK/GameObjects/GameObject.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Strings/WString.h"

namespace
{
GameTeamList* TeamList()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetTeamList() : nullptr;
}

constexpr int CHAT_NAME_UNITS = 512;
} // namespace

void GameObject::SetTeam(int team)
{
    if (GameTeamList* list = TeamList())
        list->SetObjectTeam(this, team);
}

GameTeam* GameObject::GetTeam()
{
    GameTeamList* list = TeamList();
    // No team is no error: only ids outside the list are reported.
    return list && IsValidTeamId(m_team) ? list->GetTeam(m_team) : nullptr;
}

bool GameObject::IsEnemy(GameObject* other)
{
    GameTeamList* list = TeamList();
    return list && other && list->GetRelation(GetTeamId(), other->GetTeamId()) == TEAM_RELATION_ENEMY;
}

bool GameObject::IsAlly(GameObject* other)
{
    GameTeamList* list = TeamList();
    return list && other && list->GetRelation(GetTeamId(), other->GetTeamId()) == TEAM_RELATION_ALLIED;
}

bool GameObject::IsMarkedForTeamOf(GameActor* actor)
{
    GameMode* mode = GetCurrentGameMode();
    if (!actor)
        actor = mode ? mode->GetPlayerActor() : nullptr;
    GameObject* object = actor ? actor->GetObject() : nullptr;
    return object && object->GetTeamId() == GetTeamId() && IsPrimaryActor();
}

bool GameObject::IsAllyOfPlayer(GameActor* actor)
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return false;
    if (!actor)
        actor = mode->GetPlayerActor();
    GameObject* object = actor ? actor->GetObject() : nullptr;
    return object && mode->AcceptsActor(actor) && object->IsAlly(this);
}

const char16_t* GameObject::GetChatName()
{
    GameMode* mode = GetCurrentGameMode();
    GameActor* player = mode ? mode->GetPlayerActor() : nullptr;
    GameObject* playerObject = player ? player->GetObject() : nullptr;
    const char16_t* name = GetName() ? GetName() : u"";
    if (!playerObject)
        return name;
    GameTeamList* list = TeamList();
    // Without a list or with a team outside it the relation is neutral (no report for every chat line).
    int relation = TEAM_RELATION_NEUTRAL;
    if (list && IsValidTeamId(playerObject->GetTeamId()) && IsValidTeamId(GetTeamId()))
        relation = list->GetRelation(playerObject->GetTeamId(), GetTeamId());
    const int colour = relation == TEAM_RELATION_ENEMY ? 3 : relation == TEAM_RELATION_ALLIED ? 2 : 4;
    char16_t text[CHAT_NAME_UNITS];
    if (m_actor && m_actor->IsUnassignedRemote())
        WStringFormatV(text, CHAT_NAME_UNITS, "%c*%w%c*[%c*AI%c*]", colour, name, 1, 7, 1);
    else
        WStringFormatV(text, CHAT_NAME_UNITS, "%c*%w%c*", colour, name, 1);
    return WideTemp(text);
}

// --- actor --------------------------------------------------------------------------------------------------

void GameObject::SetActor(GameActor* actor)
{
    const int32_t oldKind = m_actor ? m_actor->GetKind() : -1;
    m_actor = actor;
    if (!actor)
        return;
    if (actor->GetObject() != this)
        actor->SetObject(this, false);
    UpdateWeaponSounds();
    OnActorKindChanged(actor->GetKind(), oldKind);
}

void GameObject::SetActorAI(GameAI* ai)
{
    if (!m_actor)
        return;
    m_actor->SetAIAndController(ai, nullptr);
    // The guns' aiming AIs served the brain that is gone: each is deleted and leaves its weapon.
    for (Weapon* weapon : m_weapons)
        if (weapon)
            weapon->SetWeaponAI(nullptr);
}

void GameObject::SetTeamFromPlayer(GameActor* player)
{
    // The participant's team is the team of the object it drives; no record (or none driven) is no team.
    const int team = player ? player->GetTeamId() : -1;
    SetTeam(team >= 0 ? team : TEAM_NONE);
}
