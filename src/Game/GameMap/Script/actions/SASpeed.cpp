#include "Game/GameMap/Script/actions/SASpeed.h"

#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/GameMap/Script/defs/GroundVehicleDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/defs/TrainDef.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/TrainObject.h"
#include "SDK/utils/Debug.h"

#include <cmath>

void SASpeed::Reset()
{
    obj.Clear();
    acc = SCRIPT_UNSET;
    maxSpd = SCRIPT_UNSET;
    newSpd = SCRIPT_UNSET;
}

void SASpeed::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_FLOAT, &acc, "acc");
    AddProperty(SVT_FLOAT, &maxSpd, "maxSpd");
    AddProperty(SVT_FLOAT, &newSpd, "newSpd");
}

ActionResult SASpeed::Execute(TriggerDef*)
{
    // Each value is taken only when given; one that is no number counts as not given.
    auto given = [this](float value) {
        if (value == SCRIPT_UNSET)
            return false;
        if (std::isfinite(value))
            return true;
        if (!reportedNonFinite)
        {
            reportedNonFinite = true;
            DebugPrint(DEBUG_PRINT_WARNING, "speed: a value is no finite number; it counts as not given");
        }
        return false;
    };
    const bool hasAcc = given(acc);
    const bool hasMax = given(maxSpd);
    const bool hasNew = given(newSpd);
    for (int i = 0; i < obj.Count(); ++i)
    {
        ObjectDef* def = obj.GetObjectDef(i);
        GameObject* object = def ? def->GetObject() : nullptr;
        if (!object)
            continue;
        if (dynamic_cast<TrainDef*>(def))
        {
            if (hasAcc)
                if (auto* train = dynamic_cast<TrainObject*>(object))
                    train->SetAcceleration(acc);
            if (hasMax)
                object->SetMaxSpeed(maxSpd);
        }
        else if (dynamic_cast<GroundVehicleDef*>(def) || dynamic_cast<BoatDef*>(def))
        {
            // Ground vehicles here drive at the speed they are given; they keep no acceleration of their own.
            if (hasNew)
                object->SetSpeed(newSpd);
            if (hasMax)
                object->SetMaxSpeed(maxSpd);
        }
        // Airplanes fly on their paths without a computer pilot whose speed could be set.
    }
    return ActionResult::CONTINUE;
}
