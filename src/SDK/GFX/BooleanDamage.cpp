#include "SDK/GFX/BooleanDamage.h"

#include "SDK/DataStructures/Array.h"

namespace
{
Array<BooleanDamage*>& LiveModels()
{
    static Array<BooleanDamage*> models;
    return models;
}
}

BooleanDamage::BooleanDamage(uint32_t id) : m_id(id) { LiveModels().Add(this); }

BooleanDamage::~BooleanDamage() { LiveModels().Remove(this); }

BooleanDamage* FindBooleanDamage(uint32_t id)
{
    for (BooleanDamage* model : LiveModels())
        if (model->GetId() == id)
            return model;
    return nullptr;
}
