/*
 * Derails the trains of the script's list in one pass.
 */
#include "Game/GameMap/Script/actions/SADerailTrain.h"

#include "Game/GameMap/Script/actions/TrainActionHelpers.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/TrainObject.h"

void SADerailTrain::DeclareProperties()
{
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &obj.links, "obj"))
        v->SetHelp("Derails a train.");
}

ActionResult SADerailTrain::Execute(TriggerDef*)
{
    // An entry for which TrainAt finds no train is passed over, and the entries after it are still
    // handled.
    for (int i = 0; i < obj.Count(); ++i)
        if (TrainObject* train = train_actions::TrainAt(obj, i))
            train->Derail();
    return ActionResult::CONTINUE;
}
