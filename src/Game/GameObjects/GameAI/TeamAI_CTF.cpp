#include "Game/GameObjects/GameAI/TeamAI_CTF.h"

#include "Game/GameMap/Script/defs/FlagDef.h"
#include "Game/GameModes/GameModeCTF.h"
#include "Game/GameObjects/FlagObject.h"
#include "SDK/utils/Debug.h"

TeamAI_CTF::TeamAI_CTF(GameTeam* team, GameModeCTF* mode) : TeamAI_TDM(team)
{
    if (!mode)
        return;
    m_ownFlag = mode->GetFlagDef(GetTeamId());
    m_enemyFlag = mode->GetFlagDef(mode->GetOpposingTeam(GetTeamId()));
}

void TeamAI_CTF::Update()
{
    const bool ready = m_ownFlag && m_enemyFlag && m_ownFlag->GetObject() && m_enemyFlag->GetObject();
    KV_ERROR_MSG(ready, "Capture the flag Team AI error : unable to find CTF flag objects.");
    if (!ready)
        return;
    TeamAI_TDM::Update();
}

float TeamAI_CTF::GetArrivalRadius() const { return 0.5f * FlagObject::kTouchRadius; }

bool TeamAI_CTF::PickTarget(GameObject* unit, Vector3& target, bool& attack)
{
    auto* own = dynamic_cast<FlagObject*>(m_ownFlag->GetObject());
    auto* enemy = dynamic_cast<FlagObject*>(m_enemyFlag->GetObject());
    if (!own || !enemy)
        return false;
    attack = true;
    // The own flag rides on its enemy carrier: it is where the carrier is.
    target = enemy->GetCarrier() == unit || own->GetCarrier() ? own->GetPosition() : enemy->GetPosition();
    return true;
}

bool TeamAI_CTF::ChasesSightedEnemies(GameObject* unit) const
{
    auto* enemy = m_enemyFlag ? dynamic_cast<FlagObject*>(m_enemyFlag->GetObject()) : nullptr;
    if (enemy && enemy->GetCarrier() == unit)
        return false;
    // Every other unit runs for the flag without turning aside; the rest escort them and fight.
    return m_units.IndexOf(unit) % 2 == 1;
}
