#pragma once
// The sample data of destructible props: the models (written by the destruction_models step) and their
// placement in the sample match's props layer.
class MapDocument;

// A wall that takes holes and a crate that breaks apart, a little before the player's start; each stands on
// the sample terrain's ground.
void AddSampleDestructibleProps(MapDocument& document);
