#include "SDK/GameObjects/INavigatorAI.h"

KV_RCLASS_IMPLEMENT_ABSTRACT(INavigatorAI, RObject)

INavigatorAI* CreateNavigatorAI()
{
    RObject* object = RClassManager::GetInstance()->CreateInstance("NavigatorAI");
    INavigatorAI* navigator = RCast<INavigatorAI>(object);
    if (!navigator)
        delete object; // a class of that name that is no navigator
    return navigator;
}
