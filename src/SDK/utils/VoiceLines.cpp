#include "SDK/utils/VoiceLines.h"

namespace
{
PlayRandomVoiceLineFn g_playRandomVoiceLine = nullptr;
}

void SetPlayRandomVoiceLine(PlayRandomVoiceLineFn fn) { g_playRandomVoiceLine = fn; }

void PlayRandomVoiceLine(int category, GameObject* owner, float volume, int priority, float delay)
{
    if (g_playRandomVoiceLine)
        g_playRandomVoiceLine(category, owner, volume, priority, delay);
}
