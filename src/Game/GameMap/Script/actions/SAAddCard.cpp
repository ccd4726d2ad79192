#include "Game/GameMap/Script/actions/SAAddCard.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
std::vector<ScriptEnumName> BuildCardNames(const SValueEnum* table)
{
    std::vector<ScriptEnumName> names{{-1, "ANY"}};
    for (const SValueEnum* entry = table; entry && entry->name; ++entry)
        names.push_back({entry->value, entry->name});
    names.push_back({0, nullptr});
    return names;
}
} // namespace

const ScriptEnumName* GetCardTypeNames()
{
    static const std::vector<ScriptEnumName> names = BuildCardNames(kCardTypeTable);
    return names.data();
}

const ScriptEnumName* GetCardSubtypeNames()
{
    static const std::vector<ScriptEnumName> names = BuildCardNames(kCardSubtypeTable);
    return names.data();
}

void SAAddCard::Reset()
{
    tanks.Clear();
    delete[] card;
    card = nullptr;
    replace = false;
    level = -1;
    quality = 0;
    removeCount = 0;
    removeType = -1;
    removeSubType = -1;
    respawn = false;
}

void SAAddCard::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &tanks.links, "tanks");
    if (ScriptValue* v = AddProperty(SVT_STRING, &card, "card"))
        v->SetHelp("The card name to be added. use the name from cards configs");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &replace, "replace"))
        v->SetHelp("If it finds a card with the same type it replaces it");
    if (ScriptValue* v = AddProperty(SVT_INT8, &level, "level"))
        v->SetHelp("set the card level. -1 will put the stacks level as card level");
    AddProperty(SVT_INT8, &quality, "quality");
    if (ScriptValue* v = AddProperty(SVT_INT32, &removeCount, "removeCount"))
        v->SetHelp("if set to > 0 then it removes all cards matching the filter: card, removeType, removeSubType. when "
                   "doing a remove be carefull that the stack remains valid. if you want to do a complex stack "
                   "manipulation do removes with respawn false, then add with respawn false until the stack is valid "
                   "for sure. then you can do a respawn= true");
    if (ScriptValue* v = AddProperty(SVT_INT32, &removeType, "removeType"))
        v->SetEnum(GetCardTypeNames());
    if (ScriptValue* v = AddProperty(SVT_INT32, &removeSubType, "removeSubType"))
        v->SetEnum(GetCardSubtypeNames());
    AddProperty(SVT_BOOL, &respawn, "respawn");
}

namespace detection_actions
{
void RemoveCards(StackCfg& stack, int count, int type, int subtype, const char* name)
{
    Array<CardCfg*> found;
    stack.GetCardsOfType(found, type, subtype, STACK_CARDS_ENABLED, STACK_ALL_CARDS);
    Array<CardCfg*> kept;
    for (CardCfg* card : found)
    {
        if (name && name[0])
        {
            const char* own = card->cardData ? card->cardData->name : nullptr;
            if (!own || !std::strstr(own, name))
                continue;
        }
        kept.Add(card);
    }
    for (int i = kept.Length() - 1, removed = 0; i >= 0 && removed < count; --i, ++removed)
        stack.RemoveCard(kept[i]);
    stack.AddDefaultCards();
}

void AddCard(StackCfg& stack, const char* name, int level, int quality, bool replace)
{
    int cardLevel = level;
    if (cardLevel < 1)
        cardLevel = std::max(1, static_cast<int>(std::lround(stack.GetAverageLevel())));
    CardCfg* card = CreateCardByName(name, cardLevel, quality);
    if (!card)
        return;
    if (replace && card->cardData)
    {
        CardCfg* old = nullptr;
        for (int i = 0; i < stack.GetCardCount() && !old; ++i)
        {
            CardCfg* own = stack.GetCardAt(i);
            if (own && own->cardData && own->cardData->type == card->cardData->type)
                old = own;
        }
        if (old)
        {
            if (level == -1)
            {
                card->level = old->level;
                card->quality = old->quality;
            }
            stack.RemoveCard(old);
        }
    }
    stack.cards.PushItem(card);
    stack.AddDefaultCards();
}

// The tank is rebuilt in place from its definition's build: same actor, transform and motion; the player
// keeps driving it.
void RespawnTank(TankDef* def, GameObject* tank)
{
    GameMode* mode = GetCurrentGameMode();
    GameModeKelvo* kelvo = dynamic_cast<GameModeKelvo*>(mode);
    StackCfg* stack = def->GetStack();
    if (!kelvo)
    {
        // Without a game mode that can remove and create tanks, the parameters are still brought up to date.
        stack->BuildVehicleParams();
        stack->BuildSecondaryWeaponParams();
        stack->BuildPrimaryWeaponParams();
        return;
    }
    if (!stack->CheckSlots())
    {
        static bool reportedOnce = false;
        ReportAssert("ASSERT FAILED", "stack is not valid on card replacement\ncurrentStack->IsValid()", __FILE__,
                     __LINE__, &reportedOnce);
    }
    const bool wasPlayer = kelvo->GetPlayerObject() == tank;
    GameActor* actor = tank->GetActor();
    if (wasPlayer)
        kelvo->SetPlayerActor(nullptr);
    // The actor lets go of the tank as well as the tank of the actor: the tank is deleted below, and the
    // actor takes the rebuilt one from an object it must no longer hold.
    if (actor)
        actor->SetObject(nullptr, true);
    tank->SetActor(nullptr);
    kelvo->RemoveObject(tank);
    const Matrix transform = tank->GetTransform();
    PhysicsBodyState motion{};
    PhysicsBody* body = tank->GetPhysicsBody();
    if (body)
        body->GetState(motion);
    kelvo->DeleteRemovedObject(tank);
    if (!stack->IsEmpty())
    {
        stack->GenerateTankAsm();
        stack->BuildVehicleParams();
        stack->BuildSecondaryWeaponParams();
        stack->BuildPrimaryWeaponParams();
    }
    GameObject* fresh = kelvo->CreateObject(def, actor);
    if (!fresh)
        return;
    if (actor && fresh->GetActor() != actor)
        kelvo->AttachActor(actor, fresh);
    fresh->SetTransform(transform);
    if (body)
        if (PhysicsBody* freshBody = fresh->GetPhysicsBody())
            freshBody->SetState(motion);
    if (wasPlayer)
    {
        GameCamera* camera = kelvo->GetCamera();
        kelvo->SwitchPlayerTo(fresh, camera && camera->IsPlayMode());
    }
}
} // namespace detection_actions

ActionResult SAAddCard::Execute(TriggerDef*)
{
    for (int i = 0; i < tanks.Count(); ++i)
    {
        ObjectDef* objectDef = tanks.GetObjectDef(i);
        TankDef* def = objectDef ? RCast<TankDef>(objectDef) : nullptr;
        StackCfg* stack = def ? def->GetStack() : nullptr;
        if (!stack)
            continue;
        if (removeCount > 0)
            detection_actions::RemoveCards(*stack, removeCount, removeType, removeSubType, card);
        else if (card && card[0])
            detection_actions::AddCard(*stack, card, level, quality, replace);
        GameObject* tank = def->GetObject();
        if (tank && respawn)
            detection_actions::RespawnTank(def, tank);
        else if (tank)
        {
            stack->BuildVehicleParams();
            stack->BuildSecondaryWeaponParams();
            stack->BuildPrimaryWeaponParams();
        }
        else
        {
            stack->GenerateTankAsm();
            stack->BuildVehicleParams();
            stack->BuildSecondaryWeaponParams();
            stack->BuildPrimaryWeaponParams();
        }
    }
    return ActionResult::CONTINUE;
}
