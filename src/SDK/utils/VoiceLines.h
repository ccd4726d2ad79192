#pragma once
// The voice-over player as the engine reaches it: a random line of a category, about an owner object
// (or none), at a volume and priority, after a delay. The sound layer sets the entry when it starts;
// without it nothing is spoken.
class GameObject;

using PlayRandomVoiceLineFn = void (*)(int category, GameObject* owner, float volume, int priority, float delay);

void SetPlayRandomVoiceLine(PlayRandomVoiceLineFn fn);
void PlayRandomVoiceLine(int category, GameObject* owner, float volume, int priority, float delay);

// The voice line recorded for a localized text (its text index), at a priority: a line of higher priority
// still playing is not interrupted. The sound layer sets the entry; without it nothing is spoken.
using PlayTextVoiceLineFn = void (*)(int textId, float priority);

void SetPlayTextVoiceLine(PlayTextVoiceLineFn fn);
void PlayTextVoiceLine(int textId, float priority);
