/*
 * Sets or clears invulnerability on the objects that grouptype picks: the linked ones, the whole
 * object list of the mode, or one side as seen from the player. Execute runs through the list once
 * and goes on, so an object that joins the mode later is not affected.
 */
#include "Game/GameMap/Script/actions/SAInvincible.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"

namespace
{
const ScriptEnumName kInvincibleGroups[] = {{0, "SINGLE"}, {1, "ALL"}, {2, "MY_TEAM"}, {3, "ENEMY_TEAM"}, {0, nullptr}};
} // namespace

void SAInvincible::Reset()
{
    obj.Clear();
    invincible = false;
    grouptype = 0;
}

void SAInvincible::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_BOOL, &invincible, "invincible");
    if (ScriptValue* v = AddProperty(SVT_INT32, &grouptype, "grouptype"))
        v->SetEnum(kInvincibleGroups);
}

ActionResult SAInvincible::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    switch (grouptype)
    {
    case 0:
        // This group comes from obj alone, so it works without a game mode too.
        for (int i = 0; i < obj.Count(); ++i)
            if (GameObject* object = obj.GetObject(i))
                // Objects of 100 life or more were made invulnerable as they were made; they keep it.
                if (object->GetLife() < 100.0f)
                    object->SetInvulnerable(invincible);
        break;
    case 1:
        if (mode)
            for (GameObject* object : mode->GetObjects())
                if (object)
                    object->SetInvulnerable(invincible);
        break;
    case 2:
    case 3:
    {
        GameActor* player = mode ? mode->GetPlayerActor() : nullptr;
        GameObject* self = player ? player->GetObject() : nullptr;
        // Without a mode, a player or the player's object there is no side to compare with. Past
        // this check mode is known to be non-null, which the loop below relies on.
        if (!self)
            break;
        const bool enemies = grouptype == 3;
        // With grouptype 2 enemies is false, so whatever IsEnemy denies counts as MY_TEAM; with 3
        // it is true and only enemies match.
        for (GameObject* object : mode->GetObjects())
            if (object && self->IsEnemy(object) == enemies)
                object->SetInvulnerable(invincible);
        break;
    }
    default:
        break;
    }
    return ActionResult::CONTINUE;
}
