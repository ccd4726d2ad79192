/*
 * Registers the root class and gives it type id 0, hands out ids from 1 upward to derived classes,
 * and casts through the class matrix.
 */
#include "SDK/Reflection/RObject.h"

RClassDef* RObject::s_classDef = RClassManager::GetInstance()->RegisterClass("RObject", nullptr);
const int RObject::s_typeId = 0;
const int RObject::s_nameHash = RClassNameSum("RObject");

int RObject::NextTypeId()
{
    static int counter = 1;
    return counter++;
}

const char* RObject::GetClassName() const
{
    return s_classDef ? s_classDef->name : "RObject";
}

RObject* RObject::DynamicCast(const RClassDef* target)
{
    return RClassManager::GetInstance()->IsKindOf(GetClassDef(), target) ? this : nullptr;
}
