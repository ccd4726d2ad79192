/*
 * Looks up an objective by name on each evaluation and compares its medal with a number.
 */
#include "Game/GameMap/Script/actions/SAIf_ObjectiveMedal.h"

#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObjective.h"

SAIf_ObjectiveMedal::~SAIf_ObjectiveMedal() { delete[] objective; }

void SAIf_ObjectiveMedal::Reset()
{
    ResetFlags();
    // Frees the old name before the pointer is cleared; delete[] accepts null, so a repeated Reset
    // is fine.
    delete[] objective;
    objective = nullptr;
    value = 0;
    op = COMPARE_LT;
}

void SAIf_ObjectiveMedal::DeclareProperties()
{
    AddProperty(SVT_STRING, &objective, "objective");
    AddProperty(SVT_INT32, &value, "value");
    if (ScriptValue* v = AddProperty(SVT_INT32, &op, "op"))
        v->SetEnum(kScriptCompareOps);
}

bool SAIf_ObjectiveMedal::Evaluate(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    const GameObjective* found = mode ? mode->FindObjective(objective) : nullptr;
    // A missing mode or objective gives false whatever op is, which the "!" prefix then turns into
    // true.
    return found && CompareScriptInt(found->GetMedal(), op, value);
}
