/*
 * Supplies only the description text, as the action has no properties to register.
 */
#include "Game/GameMap/Script/actions/SARepeat.h"

void SARepeat::DeclareProperties()
{
    description = "Exits the execution of this script without disabling it. The script will be executed again "
                  "from the begining next frame.";
}
