/*
 * Turns a pan direction into its action number and asks the replaceable query, answering false for
 * unknown directions or a null query.
 */
#include "Game/Input/MapPanKeys.h"

#include "Game/Input/InputBindings.h"

bool MapPanKeys::BindingDown(int action) { return KeyDownForAction(action) || PadButtonDownForAction(action); }

bool MapPanKeys::Held(int direction) const
{
    if (direction < LEFT || direction > DOWN || !isDown)
        return false;
    return isDown(kActions[direction]);
}

MapPanKeys& GetMapPanKeys()
{
    static MapPanKeys keys;
    return keys;
}
