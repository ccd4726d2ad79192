#include "SDK/GameObjects/Weapon/Weapon.h"

#include "SDK/GameObjects/Weapon/WeaponAI.h"

Weapon::~Weapon() { delete m_weaponAI; }

void Weapon::SetWeaponAI(WeaponAI* ai)
{
    if (ai == m_weaponAI)
        return;
    delete m_weaponAI;
    m_weaponAI = ai;
}

bool Weapon::SaveAIState(DataBuffer& buffer) { return m_weaponAI ? m_weaponAI->SaveState(buffer) : true; }

bool Weapon::LoadAIState(DataBuffer& buffer) { return m_weaponAI ? m_weaponAI->LoadState(buffer) : true; }

bool Weapon::ValidateAIState() { return m_weaponAI ? m_weaponAI->IsStateValid() : true; }
