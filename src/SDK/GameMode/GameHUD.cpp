/*
 * Deletes the viewer list together with the HUD that owns it.
 */
#include "SDK/GameMode/GameHUD.h"

#include "SDK/GameHUD/HEViewerList.h"

GameHUD::~GameHUD()
{
    delete viewers;
    viewers = nullptr;
}
