/*
 * Applies acceleration, speed limit and rail position to the listed trains. Reset fills the
 * numbers with the unset marker, so a parameter the script leaves out keeps the train's present
 * value, while a written 0 is applied.
 */
#include "Game/GameMap/Script/actions/SATrainPosition.h"

#include "Game/GameMap/Script/actions/TrainActionHelpers.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/TrainObject.h"

void SATrainPosition::Reset()
{
    obj.Clear();
    acc = SCRIPT_UNSET;
    maxSpd = SCRIPT_UNSET;
    newSpd = SCRIPT_UNSET;
    posOnArc = SCRIPT_UNSET;
}

void SATrainPosition::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_FLOAT, &acc, "acc");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &maxSpd, "maxSpd"))
        v->SetHelp("If acc is positive, this is the maximum speed. If acc is negative, this is the minimum speed.");
    AddProperty(SVT_FLOAT, &newSpd, "newSpd");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &posOnArc, "posOnArc"))
        v->SetRange(0.0f, 1.0f)->SetHelp("Normalized position on the arc in the interval 0.0 - 1.0");
}

ActionResult SATrainPosition::Execute(TriggerDef*)
{
    for (int i = 0; i < obj.Count(); ++i)
    {
        TrainObject* train = train_actions::TrainAt(obj, i);
        if (!train)
            continue;
        // These tests run again for each train, but a non-finite number is logged once, since the
        // report remembers keyword and parameter.
        if (IsScriptNumberGiven(acc, GetKeyword(), "acc"))
            train->SetAcceleration(acc);
        if (IsScriptNumberGiven(maxSpd, GetKeyword(), "maxSpd"))
            train->SetMaxSpeed(maxSpd);
        // 0.5 puts the train halfway along its rail.
        if (IsScriptNumberGiven(posOnArc, GetKeyword(), "posOnArc"))
            train->SetPathFraction(posOnArc);
    }
    return ActionResult::CONTINUE;
}
