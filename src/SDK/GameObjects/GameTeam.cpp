/*
 * Keeps team membership, directed relations and team looks, and passes changes on to each team's
 * AI and to the mode's sighting. Objects enter and leave through SetObjectTeam and RemoveObject,
 * which find the old team by the id stored in the object. Enable and disable messages change only
 * which members the AI controls and what the sighting watches, not the membership. UpdateNextTeam
 * serves one team per call, in rotation, while the timers record how long each has waited.
 */
#include "SDK/GameObjects/GameTeam.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameObjects/TeamAI.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/Debug.h"

#define REPORT_INVALID_TEAM() KV_ERROR_MSG(false, "Invalid team id.")

namespace
{
GameObjectSighting* ModeSighting()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetSighting() : nullptr;
}
} // namespace

uint8_t TeamAI::GetTeamId() const { return m_team ? m_team->GetId() : TEAM_NEUTRAL; }

// --- GameTeam -----------------------------------------------------------------------------------------------

GameTeam::~GameTeam()
{
    delete m_ai;
    delete m_score;
    delete m_teamData;
}

void GameTeam::SetTeamData(GameTeamData* data)
{
    // Handing in the data already held must not delete it.
    if (data == m_teamData)
        return;
    delete m_teamData;
    m_teamData = data;
}

void GameTeam::AddMember(GameObject* object)
{
    if (m_ai)
        m_ai->AddUnit(object);
    // No duplicate test here: SetObjectTeam takes the object out of its stored team before adding
    // it.
    m_members.Add(object);
}

void GameTeam::RemoveMember(GameObject* object)
{
    const int at = m_members.IndexOf(object);
    // Reached when the object left earlier but kept its stored id, as SetObjectTeam leaves it for
    // 255; the AI is then not told again.
    if (at < 0)
        return;
    if (m_ai)
        m_ai->RemoveUnit(object);
    m_members.RemoveAt(at);
}

void GameTeam::OnMemberEnabled(GameObject* object)
{
    if (object && object->GetTeamId() == m_id && m_ai)
        m_ai->AddControlledUnit(object);
}

void GameTeam::OnMemberDisabled(GameObject* object)
{
    if (object && object->GetTeamId() == m_id && m_ai)
        m_ai->RemoveControlledUnit(object);
}

void GameTeam::SetTeamAI(TeamAI* ai)
{
    if (m_ai)
    {
        // The old AI gives up its units while it still exists; the member array itself is
        // untouched and feeds the new AI below.
        for (GameObject* member : m_members)
            m_ai->RemoveUnit(member);
        delete m_ai;
    }
    m_ai = ai;
    if (m_ai)
        for (GameObject* member : m_members)
            m_ai->AddUnit(member);
}

void GameTeam::SetId(uint8_t id)
{
    m_id = id;
    ApplyDefaultLook();
}

void GameTeam::SetLook(int textIndex, Color color)
{
    SetName(StrMgr::GetTextByIndex(textIndex));
    m_color = color;
}

void GameTeam::ApplyDefaultLook()
{
    if (m_id == 0)
        SetLook(924, Color{0, 255, 255, 255});
    else if (m_id == 1)
        SetLook(925, Color{255, 0, 0, 255});
    else
        SetLook(926, Color{0, 128, 0, 255});
}

void GameTeam::ApplyPlayerRelativeLook(int relationToPlayer)
{
    if (relationToPlayer == TEAM_RELATION_ALLIED)
        SetLook(927, Color{0, 255, 255, 255});
    else if (relationToPlayer == TEAM_RELATION_ENEMY)
        SetLook(928, Color{255, 0, 0, 255});
    else
        SetLook(929, Color{0, 128, 0, 255});
}

void GameTeam::Update(bool refreshLook, int relationToPlayer)
{
    if (m_ai)
        m_ai->Update();
    if (refreshLook)
        ApplyPlayerRelativeLook(relationToPlayer);
}

void GameTeam::DebugDraw()
{
    if (m_ai)
        m_ai->DebugDraw();
}

void GameTeam::SetName(const char16_t* name)
{
    WStrCopyN(m_name, name, TEAM_NAME_UNITS);
}

void GameTeam::SetScore(GameTeamScore* score)
{
    if (score != m_score)
        delete m_score;
    m_score = score;
}

// --- GameTeamList -------------------------------------------------------------------------------------------

// The listener base takes the registration back when the list goes, even after the manager.
GameTeamList::GameTeamList()
{
    // Without a current mode the list is registered nowhere and hears no messages.
    if (GameMode* mode = GetCurrentGameMode())
        mode->GetMessageSystem().AddListener(this);
}

void GameTeamList::Reset()
{
    SetAllRelations(TEAM_RELATION_NEUTRAL);
    GameMode* mode = GetCurrentGameMode();
    for (int i = 0; i < TEAM_COUNT; ++i)
    {
        m_teams[i].SetId(static_cast<uint8_t>(i));
        m_timers[i] = 0.0f;
        if (mode)
        {
            // The old data is deleted before the mode builds the new, so the two never exist side
            // by side; the id is already set when the mode sees the team.
            m_teams[i].SetTeamData(nullptr);
            m_teams[i].SetTeamData(mode->CreateTeamData(&m_teams[i]));
        }
    }
    m_nextTeam = 0;
    m_playerRelativeNames = true;
}

void GameTeamList::SetAllRelations(int32_t value)
{
    for (int32_t& r : m_relations)
        r = value;
    for (int i = 0; i < TEAM_COUNT; ++i)
    {
        m_relations[i * TEAM_COUNT + i] = TEAM_RELATION_ALLIED;
        // Must follow the diagonal write: for i = 126 all three lines hit entry 126 * 127 + 126 =
        // 16128, and the last value, neutral, is the one that stays.
        m_relations[i * TEAM_COUNT + TEAM_NEUTRAL] = TEAM_RELATION_NEUTRAL;
        m_relations[TEAM_NEUTRAL * TEAM_COUNT + i] = TEAM_RELATION_NEUTRAL;
    }
}

void GameTeamList::SetRelation(int a, int b, int32_t value, bool both)
{
    if (!IsValidTeamId(a) || !IsValidTeamId(b))
    {
        REPORT_INVALID_TEAM();
        return;
    }
    // Row a, column b holds how a regards b: for 2 towards 5 the entry is 2 * 127 + 5 = 259, while
    // 5 towards 2 is 637, so the two can differ unless both is set.
    m_relations[a * TEAM_COUNT + b] = value;
    if (both)
        m_relations[b * TEAM_COUNT + a] = value;
}

int32_t GameTeamList::GetRelation(int a, int b) const
{
    if (!IsValidTeamId(a) || !IsValidTeamId(b))
    {
        REPORT_INVALID_TEAM();
        return TEAM_RELATION_NEUTRAL;
    }
    return m_relations[a * TEAM_COUNT + b];
}

GameTeam* GameTeamList::GetTeam(int id)
{
    if (!IsValidTeamId(id))
    {
        REPORT_INVALID_TEAM();
        return nullptr;
    }
    return &m_teams[id];
}

float GameTeamList::GetTeamTimer(int id) const
{
    if (!IsValidTeamId(id))
    {
        REPORT_INVALID_TEAM();
        return 0.0f;
    }
    return m_timers[id];
}

void GameTeamList::SetObjectTeam(GameObject* object, int team)
{
    if (!object)
        return;
    // Read before StoreTeamId overwrites it; both the removal and the neutral test below need the
    // old id.
    const int current = object->GetTeamId();
    if (IsValidTeamId(current))
        m_teams[current].RemoveMember(object);
    // The object is already out of its old team's array here, but its stored id stays as it was.
    if (team == TEAM_NONE || team == -1)
        return;
    if (!IsValidTeamId(team))
    {
        REPORT_INVALID_TEAM();
        return;
    }
    if (!IsValidTeamId(current) && current != TEAM_NONE)
        REPORT_INVALID_TEAM();
    GameObjectSighting* sighting = ModeSighting();
    const bool wasNeutral = current == TEAM_NEUTRAL;
    // Stored before AddMember so that the AI receives the object with its new id.
    object->StoreTeamId(static_cast<uint8_t>(team));
    m_teams[team].AddMember(object);
    // The sighting watches no object of the neutral team.
    if (sighting && team == TEAM_NEUTRAL)
        sighting->RemoveObject(object);
    else if (sighting && wasNeutral)
        sighting->AddObject(object);
}

void GameTeamList::RemoveObject(GameObject* object)
{
    if (!object)
        return;
    const int current = object->GetTeamId();
    if (IsValidTeamId(current))
        m_teams[current].RemoveMember(object);
    // The other teams' AIs may remember the object too (the enemy who carries their flag): it leaves them
    // all, so that none keeps an object that is about to go.
    for (int i = 0; i < TEAM_COUNT; ++i)
        if (i != current)
            if (TeamAI* ai = m_teams[i].GetTeamAI())
                ai->RemoveUnit(object);
}

void GameTeamList::OnMessage(Message* message)
{
    if (!message)
        return;
    // The unique id decides the cast; messages of other kinds are ignored.
    if (message->GetUniqueId() == Message_ObjectEnabled().GetUniqueId())
        OnObjectEnabled(static_cast<Message_ObjectEnabled*>(message)->object);
    else if (message->GetUniqueId() == Message_ObjectDisabled().GetUniqueId())
        OnObjectDisabled(static_cast<Message_ObjectDisabled*>(message)->object);
}

void GameTeamList::OnObjectEnabled(GameObject* object)
{
    if (!object || !IsValidTeamId(object->GetTeamId()))
        return;
    m_teams[object->GetTeamId()].OnMemberEnabled(object);
    if (GameObjectSighting* sighting = ModeSighting())
        sighting->AddObject(object);
}

void GameTeamList::OnObjectDisabled(GameObject* object)
{
    if (!object || !IsValidTeamId(object->GetTeamId()))
        return;
    m_teams[object->GetTeamId()].OnMemberDisabled(object);
    if (GameObjectSighting* sighting = ModeSighting())
        sighting->RemoveObject(object);
}

int GameTeamList::GetPlayerTeam()
{
    GameMode* mode = GetCurrentGameMode();
    GameActor* actor = mode ? mode->GetPlayerActor() : nullptr;
    GameObject* object = actor ? actor->GetObject() : nullptr;
    return object ? object->GetTeamId() : 0;
}

void GameTeamList::UpdateNextTeam()
{
    const int n = m_nextTeam;
    int relation = TEAM_RELATION_NEUTRAL;
    if (m_playerRelativeNames)
    {
        // The relation taken is the served team's view of the player, not the reverse: team 3 with
        // player team 0 reads entry 3 * 127 + 0 = 381.
        const int player = GetPlayerTeam();
        // A player object outside the teams regards every team as neutral, without a report each step.
        relation = IsValidTeamId(player) ? m_relations[n * TEAM_COUNT + player] : TEAM_RELATION_NEUTRAL;
    }
    m_teams[n].Update(m_playerRelativeNames, relation);
    // Zeroed only after the AI's update, so the full wait is still readable during it, then grown
    // with the rest: the served team leaves with one step on its timer and, a full round later,
    // starts its next turn with 127 steps, 2.54 s at 0.02 s each.
    m_timers[n] = 0.0f;
    for (float& t : m_timers)
        t += FrameTime;
    // After team 126 comes (126 + 1) % 127 = 0.
    m_nextTeam = static_cast<uint8_t>((n + 1) % TEAM_COUNT);
}

void GameTeamList::DebugDrawTeams()
{
    for (GameTeam& team : m_teams)
        team.DebugDraw();
}
