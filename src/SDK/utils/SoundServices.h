#pragma once
// What the engine asks of the sound layer: starting it, placing the 3D listener and the two menu clicks.
// platforms/linux fills it (SoundSystem.cpp, GameSounds.cpp); tests may stand their own in front of it
// to hear what the menus play. Main thread only.
#include "SDK/math/Vector3.h"

enum MenuSoundKind
{
    MENU_SOUND_CLICK,      // "data/sounds/click.wav", only while interface sounds are on
    MENU_SOUND_CLICK_BACK, // "data/sounds/clickback.wav"
};

// The one-shot 2D sounds of game events.
enum EventSoundKind
{
    EVENT_SOUND_RADAR_PING, // "data/sounds/events/radar_ping.wav": enemies started detecting the player
};

class SoundServices
{
public:
    virtual ~SoundServices() = default;
    virtual bool InitSoundSystem() = 0;
    virtual void SetListenerAttributes(const Vector3& position, const Vector3& velocity, const Vector3& forward,
                                       const Vector3& up) = 0;
    // Starts the shared source of that sound when the audio system is up; nothing otherwise.
    virtual void PlayMenuSound(MenuSoundKind kind) = 0;
    // The volume every sound is scaled by, 0..1; the loading screens start the sound system silent.
    virtual void SetMasterVolume(float /*volume*/) {}
    // Plays the sound once at volume 1 and pitch 1 when its sample is loaded; nothing otherwise.
    virtual void PlayEventSound(EventSoundKind /*kind*/) {}
};

// The services in use: the platform's, unless a stand-in was set.
SoundServices& GetSoundServices();
// The platform layer's own services (platforms/linux).
SoundServices& GetPlatformSoundServices();
// Puts a stand-in in front of the platform's (tests); null goes back to the platform's.
void SetSoundServices(SoundServices* services);

// The player's interface-sound setting, read before the menu click plays; on by default.
void SetInterfaceSoundsOn(bool on);
bool AreInterfaceSoundsOn();

// The menu toolkit's two clicks (the click honours the interface-sound setting).
void PlayMenuClickSound();
void PlayMenuBackSound();
