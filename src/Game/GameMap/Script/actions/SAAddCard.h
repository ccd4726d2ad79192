#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// The names removeType and removeSubType of modify_stack read: ANY (-1), then the card configuration's
// card-type (respectively card-subtype) table in its order. Built on first use.
const ScriptEnumName* GetCardTypeNames();

const ScriptEnumName* GetCardSubtypeNames();

// Changes the builds of the listed tank definitions: removes up to "removeCount" enabled cards of the filter
// (last first), or adds the card "card" (replacing the first card of its type with "replace"), completes the
// build with its default cards, then rebuilds the spawned tank's parameters or, with "respawn", the tank
// itself in place. A card name that names no card adds nothing.
class SAAddCard : public ScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAddCard, "modify_stack")
    ~SAAddCard() override { Reset(); }
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { tanks.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList tanks;
    char* card = nullptr; // new[] owned
    bool replace = false;
    int8_t level = -1;
    int8_t quality = 0;
    int32_t removeCount = 0;
    int32_t removeType = -1;
    int32_t removeSubType = -1;
    bool respawn = false;
};
