/*
 * Supplies the description; the action has no properties to declare.
 */
#include "Game/GameMap/Script/actions/SAExit.h"

void SAExit::DeclareProperties() { description = "Exits the execution of this script and disables it."; }
