#pragma once
// The voice lines a mission plays, recorded by text id (the test sets RecordLine as the player and clears g_lines).
#include <vector>

inline std::vector<int> g_lines;
inline void RecordLine(int textId, float) { g_lines.push_back(textId); }
