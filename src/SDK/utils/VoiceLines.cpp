/*
 * Forwards voice-line requests through two separately installed function pointers. While a pointer
 * is null, requests of its kind are dropped, not kept for later; setting null again silences that
 * kind.
 */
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

namespace
{
PlayTextVoiceLineFn g_playTextVoiceLine = nullptr;
}

void SetPlayTextVoiceLine(PlayTextVoiceLineFn fn) { g_playTextVoiceLine = fn; }

void PlayTextVoiceLine(int textId, float priority)
{
    if (g_playTextVoiceLine)
        g_playTextVoiceLine(textId, priority);
}
