#include "SDK/GroundAssets/EnvObjects.h"

#include "SDK/GroundAssets/EnvObject.h"

EnvObjects::~EnvObjects()
{
    for (EnvObject* object : objects)
        delete object;
    objects.Clear();
}
