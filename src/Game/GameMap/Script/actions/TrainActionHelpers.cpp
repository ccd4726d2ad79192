#include "Game/GameMap/Script/actions/TrainActionHelpers.h"

#include "SDK/GameMap/Script/defs/TrainDef.h"
#include "SDK/GameObjects/TrainObject.h"

namespace train_actions
{
// The train spawned by entry i of the list, or none.
TrainObject* TrainAt(ScriptTargetList& list, int i)
{
    ObjectDef* def = list.GetObjectDef(i);
    if (!def || !RCast<TrainDef>(def))
        return nullptr;
    GameObject* object = list.GetObject(i);
    return object ? dynamic_cast<TrainObject*>(object) : nullptr;
}
} // namespace train_actions
