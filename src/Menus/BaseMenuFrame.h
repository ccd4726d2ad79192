#pragma once
// The base of the game's menu frames: a named frame of a given type that the menu screen shows.
#include "SDK/Menus/MenuFrame.h"

class BaseMenuFrame : public MenuFrame
{
public:
    BaseMenuFrame(const char* name, int type, bool animated);

    // The frames register their getters under their types (RegisterMenuFrameGetter).
    static void RegisterFrameGetters();

    bool animated = false;
};
