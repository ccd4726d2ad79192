#pragma once
// The manager of a map's environment objects: the props placed from the map's props layer, in cells for
// drawing. So far it holds the objects and the layer's name and flag; the cells, models and drawing grow
// with the environment objects.
#include "SDK/DataStructures/Array.h"

#include <string>

class EnvObject;

class EnvObjects
{
public:
    ~EnvObjects();
    // Takes ownership.
    void AddObject(EnvObject* object) { objects.Add(object); }

    std::string name;
    bool flag = true;
    Array<EnvObject*> objects; // owned
};
