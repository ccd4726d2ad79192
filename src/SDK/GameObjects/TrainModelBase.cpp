#include "SDK/GameObjects/TrainModelBase.h"

KV_RCLASS_IMPLEMENT_ABSTRACT(TrainModelBase, RObject)

TrainModelBase* CreateTrainModel()
{
    RObject* object = RClassManager::GetInstance()->CreateInstance("TrainModel");
    TrainModelBase* model = object ? RCast<TrainModelBase>(object) : nullptr;
    if (!model)
        delete object; // a class of that name that is no train model
    return model;
}
