#pragma once
// What the engine asks of the sound layer: starting it, placing the 3D listener and the two menu clicks.
// platforms/linux fills it (SoundSystem.cpp, GameSounds.cpp); tests may stand their own in front of it
// to hear what the menus play. Main thread only.
#include "SDK/math/Vector3.h"

class GameObject;

// A sound that an engine object owns and steers, heard alike wherever the listener stands (a player's machine
// gun loop). Deleting it stops it and gives its voice back. IsPlaying of a looping source answers its own flag:
// a paused loop is not playing.
class SoundSource2D
{
public:
    virtual ~SoundSource2D() = default;
    // Starts, resumes a paused source or restarts a playing one.
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual bool IsPlaying() = 0;
    virtual void StopChannel() = 0;
    virtual void SetVolume(float volume) = 0;
    // Frequency factor over the sample's own rate, applied to a live channel at once (1: its own pitch).
    virtual void SetPitch(float /*factor*/) {}
};

// A positioned sound that an engine object owns and steers (a walking human's loop).
class SoundSource3D : public SoundSource2D
{
public:
    // World units.
    virtual void SetDistances(float minimum, float maximum) = 0;
    virtual void SetPosition(const Vector3& position) = 0;
    virtual void SetConeOrientation(const Vector3& direction) = 0;
};

enum MenuSoundKind
{
    MENU_SOUND_CLICK,      // "data/sounds/click.wav", only while interface sounds are on
    MENU_SOUND_CLICK_BACK, // "data/sounds/clickback.wav"
    MENU_SOUND_CATEGORY_POINTS, // "data/sounds/category_pts_effect.wav": a result row counted
    MENU_SOUND_TOTAL_POINTS,    // "data/sounds/total_pts_effect.wav": the last result row counted
    MENU_SOUND_LEVEL_UP,        // "data/sounds/levelup.wav" on the voice-over stream (a playing line gives way)
};

// The one-shot 2D sounds of game events.
enum EventSoundKind
{
    EVENT_SOUND_RADAR_PING, // "data/sounds/events/radar_ping.wav": enemies started detecting the player
    EVENT_SOUND_RELOAD,     // "data/sounds/events/reload.wav": the player's gun is nearly loaded
    EVENT_SOUND_GUN_EMPTY,  // "data/sounds/events/gunempty.wav": the player pulled the trigger while loading
    EVENT_SOUND_ONE_MINUTE_LEFT,     // "data/sounds/events/timer_left_1_min.wav": a match clock's warning
    EVENT_SOUND_THIRTY_SECONDS_LEFT, // "data/sounds/events/timer_left_30_sec.wav"
};

// The one-shot 3D sounds of a tank, each heard from its point.
enum TankSoundKind
{
    TANK_SOUND_BRAKE_RELEASE, // "data/sounds/objects/brake_release.wav": a tank came to a stop
    TANK_SOUND_WATER_HIT,     // "data/sounds/fx/water_hit.wav": a tank ran into water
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
    // The volume every sound is scaled by, 0..1; the loading screens start the sound system silent. Returns
    // the audio engine's result code (0 done); without a master channel group nothing changes.
    virtual int SetMasterVolume(float /*volume*/) { return 0; }
    virtual float GetMasterVolume() { return 1.0f; }
    // The streamed music's volume, 0..1, kept for the next track and applied to the playing one.
    virtual void SetMusicVolume(float /*volume*/) {}
    virtual float GetMusicVolume() { return 1.0f; }
    // The voice-over lines' volume, clamped to 0..1.
    virtual void SetVoiceVolume(float /*volume*/) {}
    // A new 3D source of the sample (none: a source that never sounds), not started, owned by the caller;
    // none when no voice slot is free or there is no sound layer.
    virtual SoundSource3D* CreateSoundSource3D(const char* /*sampleName*/, bool /*looping*/) { return nullptr; }
    // A new 2D source of the sample, not started, owned by the caller; none when the sample does not load,
    // no voice slot is free or there is no audio device.
    virtual SoundSource2D* CreateSoundSource2D(const char* /*sampleName*/, bool /*looping*/) { return nullptr; }
    // Plays the sound once at volume 1 and pitch 1 when its sample is loaded; nothing otherwise.
    virtual void PlayEventSound(EventSoundKind /*kind*/) {}
    // Whether the shared source of that event sound is playing (reload and gun empty have one each).
    virtual bool IsEventSoundPlaying(EventSoundKind /*kind*/) { return false; }
    // A gun's shot of the weapon-shot run (0..6 cannons, 7 rocket, 8 machine gun) once as a 3D sound at
    // the position: minimum distance 100 world units, volume 0.9.
    virtual void PlayWeaponShotAt(int /*index*/, const Vector3& /*position*/) {}
    // An entry of the game's sound tables (table 0 the first, 1 the second) once as a 3D sound at the position,
    // at that volume; a maximum distance above 0 (world units) is applied to it.
    virtual void PlayGameSoundAt(int /*table*/, int /*entry*/, const Vector3& /*position*/, float /*volume*/,
                                 float /*maxDistance*/)
    {
    }
    // A shot's impact on the object heard at the position.
    virtual void PlayImpactAt(const Vector3& /*position*/, GameObject* /*object*/) {}
    // A tank's one-shot sound at the position, heard within the range (world units), at that volume.
    virtual void PlayTankSoundAt(TankSoundKind /*kind*/, const Vector3& /*position*/, float /*range*/,
                                 float /*volume*/)
    {
    }
    // A blow against the world at the position: loudness speed / 5 (nothing at 0.1 or below), the strong
    // sample from 40 km/h on (signed: reversing never plays it), range 25; a second blow of the same sample
    // within 10 units of one still waiting to play is dropped.
    virtual void PlayCollisionAt(float /*speed*/, const Vector3& /*position*/) {}
    // The one looping tank-on-tank rumble: started at the position with volume strength / 10, moved and
    // made louder or softer while tanks touch, faded out over 0.3 s from its current volume.
    virtual bool IsCollisionLoopPlaying() { return false; }
    virtual void StartCollisionLoop(const Vector3& /*position*/, float /*strength*/) {}
    virtual void MoveCollisionLoop(const Vector3& /*position*/, float /*strength*/) {}
    virtual void FadeCollisionLoop() {}
    // A destroyed vehicle's explosion sound at the position.
    virtual void PlayVehicleDeathAt(const Vector3& /*position*/) {}
    // A one-shot 3D sound of a data file (loaded once, then kept) at the position.
    virtual void PlaySoundFileAt(const char* /*fileName*/, const Vector3& /*position*/, float /*volume*/,
                                 float /*pitch*/) {}
    // A shell passing the player: one of the two pass-by sounds (index 0 or 1) at that volume and pitch
    // factor.
    virtual void PlayPassingShell(int /*index*/, float /*volume*/, float /*pitch*/) {}
    // A random voice line of the category for that object (null: none) at volume 1, with that priority.
    virtual void PlayVoiceLine(int /*category*/, GameObject* /*owner*/, float /*priority*/) {}
    // The one music stream: stopped, or opened on a file (looping or not) and started.
    virtual void StopMusic() {}
    virtual void PlayMusic(const char* /*fileName*/, bool /*looping*/) {}
    // Music is switched on in the settings and not suppressed for the moment.
    virtual bool IsMusicAllowed() { return true; }
    // The music stream has a track that plays, or played when every sound was paused.
    virtual bool IsMusicPlaying() { return false; }
    // Every sound source pauses (a paused match) and resumes where it stopped; the flag tells which holds.
    virtual void PauseAllSounds() {}
    virtual void ResumeAllSounds() {}
    virtual bool IsSoundPaused() { return false; }
    // Every sound source stops.
    virtual void StopAllSounds() {}
    // The weather's rain: the looping 2D rain source at that volume and pitch factor (frequency = base
    // frequency x factor), started when not playing; playing false stops it.
    virtual void SetRainLoop(bool /*playing*/, float /*volume*/, float /*pitch*/) {}
    // Thunder sample 0 or 1 ("data/sounds/ambient/Thunder0.wav", "Thunder1.wav") once as a 2D sound.
    virtual void PlayThunder(int /*index*/, float /*volume*/, float /*pitch*/) {}
    // The streamed ambient loop of a match: whether the sound layer has its source and sound is on, whether
    // it plays, opening a file on it (looping, started), stopping it, and its volume (0..1, applied to a
    // live channel at once).
    virtual bool HasAmbientStream() { return false; }
    virtual bool IsAmbientPlaying() { return false; }
    virtual void PlayAmbient(const char* /*fileName*/) {}
    virtual void StopAmbient() {}
    virtual void SetAmbientVolume(float /*volume*/) {}
    // The sound manager's fading sound (the collision rumble on its way out): stopped at once when it is
    // fading, and stepped once per fixed step of a match, which also starts and reaps the placed one-shots.
    virtual void StopFadingSound() {}
    virtual void UpdateSoundManager() {}
    // The two shared train sounds: the near whistle (3D, once) and the far loop (3D, looping); either may
    // be missing. Playing the whistle also raises the loop's volume to 4; pausing a missing loop does nothing.
    virtual bool HasTrainLoop() { return false; }
    virtual void PlayTrainWhistleAt(const Vector3& /*position*/) {}
    virtual void SetTrainWhistlePosition(const Vector3& /*position*/) {}
    virtual void PlayTrainLoopAt(const Vector3& /*position*/) {}
    virtual void PauseTrainLoop() {}
    virtual void SetTrainLoopPosition(const Vector3& /*position*/) {}
};

// The services in use: the platform's, unless a stand-in was set.
SoundServices& GetSoundServices();
// The platform layer's own services (platforms/linux).
SoundServices& GetPlatformSoundServices();
// Puts a stand-in in front of the platform's (tests); null goes back to the platform's.
void SetSoundServices(SoundServices* services);

// The "actor_ID" of the definition an object was placed by: -1 for no object, an object without a definition
// or one whose definition is not an actor's. The game-object layer installs the answer at start-up
// (InstallObjectSoundQueries); until then every object answers -1. The sound layer hears an impact on an
// object a map placed for an actor quietly.
using ObjectActorIdQuery = int (*)(GameObject* object);
void SetObjectActorIdQuery(ObjectActorIdQuery query);
int GetObjectActorIdForSound(GameObject* object);

// The player's sound-effects volume (0..1, 1 by default), which the ambient sounds scale by.
void SetSoundEffectsVolume(float volume);
float GetSoundEffectsVolume();

// The player's interface-sound setting, read before the menu click plays; on by default.
void SetInterfaceSoundsOn(bool on);
bool AreInterfaceSoundsOn();

// The menu toolkit's two clicks (the click honours the interface-sound setting).
void PlayMenuClickSound();
void PlayMenuBackSound();
