#pragma once
// The fixed words that marked match messages carry and their receivers compare before reading on. The values
// are ours; host and guest builds must agree, so they live here and nowhere else. A message whose word differs
// is dropped without a trace.
#include <cstdint>

// Player joined (0, both directions) and existing player (54).
constexpr uint32_t NET_MARKER_PLAYER = 0x4C50564Bu;        // "KVPL"
constexpr uint32_t NET_MARKER_PLAYER_LEFT = 0x4C4C564Bu;   // "KVLL" (1)
constexpr uint32_t NET_MARKER_JOIN_ACCEPTED = 0x434A564Bu; // "KVJC" (2)
constexpr uint32_t NET_MARKER_JOIN_INVITE = 0x494A564Bu;   // "KVJI" (6)
constexpr uint32_t NET_MARKER_KILL = 0x4C4B564Bu;          // "KVKL" (8, accepted from guests, only logged)
constexpr uint32_t NET_MARKER_READY = 0x4452564Bu;         // "KVRD" (35)
// Respawn (56) and respawn with a build (105).
constexpr uint32_t NET_MARKER_RESPAWN = 0x5352564Bu;       // "KVRS"
constexpr uint32_t NET_MARKER_STATE_CHANGED = 0x4353564Bu; // "KVSC" (72)
constexpr uint32_t NET_MARKER_MATCH_STATE = 0x534D564Bu;   // "KVMS" (84)
// The damage message's (5) marker byte.
constexpr uint8_t NET_MARKER_DAMAGE = 0xD5;
