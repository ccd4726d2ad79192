#include "SDK/utils/SoundServices.h"

namespace
{
SoundServices* g_standIn = nullptr;
bool g_interfaceSoundsOn = true;
float g_soundEffectsVolume = 1.0f;
ObjectActorIdQuery g_objectActorIdQuery = nullptr;
}

void SetObjectActorIdQuery(ObjectActorIdQuery query) { g_objectActorIdQuery = query; }

int GetObjectActorIdForSound(GameObject* object)
{
    // Both a null object and a query not yet installed give -1.
    return object && g_objectActorIdQuery ? g_objectActorIdQuery(object) : -1;
}

void SetSoundEffectsVolume(float volume) { g_soundEffectsVolume = volume; }

float GetSoundEffectsVolume() { return g_soundEffectsVolume; }

SoundServices& GetSoundServices() { return g_standIn ? *g_standIn : GetPlatformSoundServices(); }

void SetSoundServices(SoundServices* services) { g_standIn = services; }

void SetInterfaceSoundsOn(bool on) { g_interfaceSoundsOn = on; }

bool AreInterfaceSoundsOn() { return g_interfaceSoundsOn; }

void PlayMenuClickSound()
{
    if (g_interfaceSoundsOn)
        GetSoundServices().PlayMenuSound(MENU_SOUND_CLICK);
}

// Unlike the click, this plays even with interface sounds off.
void PlayMenuBackSound() { GetSoundServices().PlayMenuSound(MENU_SOUND_CLICK_BACK); }
