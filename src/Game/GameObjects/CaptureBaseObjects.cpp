// Team bases: the influence of the tanks standing inside them and the team that holds them.
#include "Game/GameObjects/CaptureBaseObjects.h"

#include "Game/GameModes/KelvoCustomScoring.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameMode/GameMode.h"

#include <algorithm>
#include <cmath>

GameBaseObject::GameBaseObject(GameBaseDef* def) : GameObject(def), m_baseDef(def)
{
    if (def)
    {
        m_maxInfluence = std::max(0.0f, def->maxInfluence);
        // A base placed for a side starts as that side's, full.
        if (def->team == 0 || def->team == 1)
        {
            m_holder = def->team;
            m_influence = def->team == 0 ? m_maxInfluence : -m_maxInfluence;
        }
    }
}

void GameBaseObject::Update()
{
    GameObject::Update();
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return;
    const float radius = GetRadius();
    const Vector3 centre = GetPosition();
    int counts[2] = {0, 0};
    for (GameObject* object : mode->GetActiveObjects())
    {
        if (object == this || !object->AsTank() || !object->IsEnabledAndAlive())
            continue;
        const int team = object->GetTeamId();
        if (team > 1)
            continue;
        const Vector3 d = object->GetPosition() - centre;
        if (d.x * d.x + d.z * d.z > radius * radius)
            continue;
        ++counts[team];
        // The tank's participant is marked as in the objective this step (the score table shows the mark) and
        // as having been in one.
        if (GameScore* score = object->GetActor() ? object->GetActor()->GetScore() : nullptr)
            if (auto* custom = static_cast<KelvoScore*>(score->AsCustomScore()))
                custom->flags |= 3u;
    }
    ApplyPresence(counts[0], counts[1], FrameTime);
}

void GameBaseObject::ApplyPresence(int team0Tanks, int team1Tanks, float dt)
{
    if (team0Tanks == 0 && team1Tanks == 0)
    {
        // An empty neutral base drifts back to the middle; a held one stays as it is.
        if (GetBaseTeam() == BASE_NEUTRAL_TEAM && m_baseDef)
        {
            const float left = std::max(0.0f, std::abs(m_influence) - m_baseDef->emptyTeamInfluence * dt);
            m_influence = m_influence < 0.0f ? -left : left;
        }
        return;
    }
    m_influence = std::clamp(m_influence + float(team0Tanks - team1Tanks) * dt, -m_maxInfluence, m_maxInfluence);
    if (m_maxInfluence <= 0.0f)
        return; // a base nobody can fill never changes hands
    if (m_influence >= m_maxInfluence)
        SetBaseTeam(0);
    else if (m_influence <= -m_maxInfluence)
        SetBaseTeam(1);
    else if ((GetBaseTeam() == 0 && m_influence <= 0.0f) || (GetBaseTeam() == 1 && m_influence >= 0.0f))
        SetBaseTeam(BASE_NEUTRAL_TEAM);
}
