#pragma once
// The lit hangar behind the menus: the menu screen loads it during its loading, steps it every fixed step
// and draws it before the menus. It lives as long as the graphics device of the restart pass.
class MenuScreen;

void InstallHangarScene(MenuScreen* screen);
