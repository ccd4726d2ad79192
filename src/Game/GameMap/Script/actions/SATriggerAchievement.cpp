/*
 * Registers the achievement text as a script property and frees it on Reset and on destruction;
 * the text is not used otherwise.
 */
#include "Game/GameMap/Script/actions/SATriggerAchievement.h"

#include "Game/GameMap/Script/actions/MissionActionHelpers.h"

SATriggerAchievement::~SATriggerAchievement() { mission_actions::ClearActionText(achievement); }

void SATriggerAchievement::Reset() { mission_actions::ClearActionText(achievement); }

void SATriggerAchievement::DeclareProperties() { AddProperty(SVT_STRING, &achievement, "achievement"); }
