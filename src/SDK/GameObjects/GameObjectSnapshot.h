#pragma once
// The layout of a game object's snapshot (all little-endian, floats as IEEE bits, bools one byte 0 or 1):
//
//   0   marker 78 56 34 12        4   position (3 floats)      16  direction (3 floats)
//   28  transform (16 floats)     92  life                     96  speed
//   100 state (int32)             104 team (byte)              105 enabled (bool)
//   106 max speed                 110 speed again (the one a reader keeps)
//   114 has AI (bool), then when set the AI block's byte count (uint32) and the block (the base AI's is
//       GAME_AI_STATE_BYTES; other kinds write their own lengths)
//   then has controller (bool), then when set the controller block's byte count (uint32) and the block
//       (AI_CONTROLLER_STATE_BYTES for the base controller)
//   then light on (bool), the light anchor (3 floats), has light (bool), then the light block when set:
//       position (3 floats), radius, direction (3 floats), cone angle (radians), colour (3 floats),
//       factor, kind (int32)
//   then one block per weapon in list order (Weapon::SaveAIState).
//
// Subclasses append their own fields after calling the base. References to other objects are link indices
// of the ObjectLinker.
#include "SDK/GameObjects/GameAI.h"

constexpr int SNAPSHOT_BASE_BYTES = 4 + 12 + 12 + 64 + 4 + 4 + 4 + 1 + 1 + 4 + 4;
static_assert(SNAPSHOT_BASE_BYTES == 114);
constexpr int SNAPSHOT_LIGHT_BYTES = 12 + 4 + 12 + 4 + 12 + 4 + 4;
static_assert(SNAPSHOT_LIGHT_BYTES == 52);
// An object without actor, light and weapons: the base, the three flags, the anchor and has light.
constexpr int SNAPSHOT_BARE_BYTES = SNAPSHOT_BASE_BYTES + 1 + 1 + 1 + 12 + 1;
static_assert(SNAPSHOT_BARE_BYTES == 130);
