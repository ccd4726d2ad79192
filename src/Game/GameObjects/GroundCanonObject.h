#pragma once
// Ground guns and artillery placed by their definitions: ground objects that mount the weapon of their
// definition's "weaponId" in slot 0 and leave a wreck where they die. Their aiming and firing AI is not
// built here yet: the weapon is mounted and fires when its owner's controller asks.
#include "SDK/GameObjects/GroundObject.h"

class ArtileryDef;
class GroundCanonDef;

class GroundCanonObject : public GroundObject
{
public:
    explicit GroundCanonObject(GroundCanonDef* def);

    // Reaching state 2 leaves the wreck first.
    void SetState(int32_t state) override;
    // The weapon of the definition's id in slot 0 (none when the game mode makes no such weapon).
    void CreateWeapons() override;

protected:
    GroundCanonDef* m_canonDef = nullptr;
};

class ArtileryObject : public GroundCanonObject
{
public:
    explicit ArtileryObject(ArtileryDef* def);
};
