// The menus' pad bindings (47 to 52) are rows of the game's binding tables: the menu toolkit asks them
// through its hooks, which the game fills here before the entry function runs.
#include "Game/Input/InputBindings.h"
#include "SDK/Menus/MenuManager.h"

namespace
{
struct MenuPadBindingRegistration
{
    MenuPadBindingRegistration()
    {
        GetMenuHooks().padBindingPressed = &PadButtonPressedForAction;
        GetMenuHooks().padBindingReleased = &PadButtonReleasedForAction;
    }
};

MenuPadBindingRegistration g_menuPadBindingRegistration;
} // namespace
