#pragma once
// An enabled object for the HUD tests' weapons to belong to.
#include "SDK/GameObjects/GameObject.h"

class Gunner : public GameObject
{
public:
    Gunner() { m_enabled = 1; }
};
