/*
 * Owns the audio engine and connects the game to it. Starting the engine installs file callbacks
 * and service hooks, and the game then calls UpdateSounds to collect finished sources and advance
 * the engine. Master volume, the pause flag and the remembered settings are shared state here:
 * muting sets channel volumes to zero, and restoring brings back the remembered ones. Shutdown
 * destroys the users of sound before the engine. The second half adapts this layer to the
 * SoundServices interface, where most calls do nothing without an engine, so the game can run
 * silent.
 */
#include "SDK/Sound/SoundSystem.h"

#include "SDK/Sound/AudioEngine.h"
#include "SDK/Sound/GameSounds.h"
#include "SDK/Sound/SoundData.h"
#include "SDK/Sound/SoundManager.h"
#include "SDK/Sound/SoundSource.h"
#include "SDK/Sound/VoiceOverManager.h"

#include "SDK/GameGeneric/GameServices.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/SoundServices.h"

namespace
{
// Engine settings.
constexpr int kSoundVoices = 32;
constexpr unsigned kSoundInitFlags = AUDIO_INIT_3D_RIGHTHANDED | AUDIO_INIT_VOL0_BECOMES_VIRTUAL;
constexpr float kDopplerScale = 1.0f;
constexpr float kDistanceFactor = 1.0f; // world units per metre
constexpr float kRolloffScale = 1.0f;

// Null before the start, after a failed creation and after shutdown; the functions here test it
// before using the engine.
AudioSystem* g_soundEngine = nullptr;
// The last master volume applied, including the 0 set by muting; the value to restore is kept in
// g_settingsMasterVolume.
float g_masterVolume = 0.0f;
// While set, UpdateSounds does nothing, so paused sources are neither collected nor stopped.
bool g_soundsPaused = false;
// These two hold the player's wanted volumes. Muting doesn't change them, so RestoreSoundVolumes
// can read them back.
float g_settingsMasterVolume = 1.0f;
float g_settingsMusicVolume = 1.0f;
// The game mode stream has no setting of its own, so muting saves its current volume here.
float g_mutedGameModeStreamVolume = 1.0f;

void SoundServiceUpdate() { UpdateSounds(); }
void SoundServiceVoiceOver() { VoiceOverManager::GetInstance()->Update(); }
void SoundServiceMute() { MuteAllSound(); }
void SoundServiceRestore() { RestoreSoundVolumes(); }

// The engine's handles die with it: sources and samples forget theirs first.
void ReleaseSoundEngine()
{
    if (!g_soundEngine)
        return;
    // Must run before Close: afterwards the channel and stream handles refer to an engine that is
    // gone.
    for (int i = 0; i < SoundSource::ManagedCount(); ++i)
        SoundSource::ManagedAt(i)->ForgetEngine();
    for (int i = 0; i < SoundData::ManagedCount(); ++i)
        SoundData::ManagedAt(i)->ForgetSound();
    g_soundEngine->Close();
    g_soundEngine->Release();
    // From here GetSoundEngine returns null, and a source without a channel stays silent on Play.
    g_soundEngine = nullptr;
}

bool StartSoundEngine()
{
    // Restarting is allowed: a running engine is taken down first, while sources and samples
    // survive without their handles.
    ReleaseSoundEngine();
    AudioSystem* engine = nullptr;
    if (AudioSystem::Create(&engine) != AUDIO_OK || !engine)
    {
        // The game goes on without sound rather than ending.
        DebugLog("\nThe audio engine could not be created; the game runs without sound");
        // The hooks aren't installed on this path, and g_soundEngine stays null after the release
        // above.
        return false;
    }
    // If no device can be set up, the engine is kept with silent output, so the rest of the code
    // runs as usual.
    if (engine->Init(kSoundVoices, kSoundInitFlags, nullptr) != AUDIO_OK)
        engine->SetOutput(AUDIO_OUTPUT_NOSOUND);
    // Installed before the samples are reloaded below, so files the engine opens by name go
    // through the game's file system.
    engine->SetFileSystem(&SoundFileOpen, &SoundFileClose, &SoundFileRead, &SoundFileSeek, -1);
    engine->Set3DSettings(kDopplerScale, kDistanceFactor, kRolloffScale);
    // Published before the reload loop, so GetSoundEngine already returns the new engine while
    // samples load.
    g_soundEngine = engine;
    // Samples that outlived a previous engine are loaded again into this one.
    for (int i = 0; i < SoundData::ManagedCount(); ++i)
        SoundData::ManagedAt(i)->ReloadSound();
    // The game reaches sound through these pointers; ShutdownSoundSystem takes them out again.
    GameServiceHooks& hooks = GetGameServiceHooks();
    hooks.updateSounds = &SoundServiceUpdate;
    hooks.updateVoiceOverDelay = &SoundServiceVoiceOver;
    hooks.muteAllSound = &SoundServiceMute;
    hooks.restoreSoundVolumes = &SoundServiceRestore;
    hooks.setListener = &SetListenerAttributes;
    return true;
}

void ZeroMasterVolume()
{
    AudioChannelGroup* master = nullptr;
    if (g_soundEngine && g_soundEngine->GetMasterChannelGroup(&master) == AUDIO_OK && master)
        master->SetVolume(0.0f);
    // Recorded even without an engine, so GetMasterVolume starts at 0 either way.
    g_masterVolume = 0.0f;
}
}

// Starts the engine, then loads the catalogue, then creates the long-lived sources. Returns true
// even when the engine fails, since the game goes on without sound. Output stays at volume 0 until
// SetMasterVolume or RestoreSoundVolumes raises it.
bool InitSoundSystem()
{
    StartSoundEngine();
    LoadSoundCatalogue();
    CreateGameSoundSources();
    ZeroMasterVolume();
    return true;
}

// Starts the engine without the catalogue or the game's sources, and unlike InitSoundSystem
// reports whether it started.
bool InitSoundEngineOnly()
{
    bool started = StartSoundEngine();
    ZeroMasterVolume();
    return started;
}

AudioSystem* GetSoundEngine() { return g_soundEngine; }

// Returns an engine result code. The volume is remembered only once the master group has been
// found, so a call without an engine leaves GetMasterVolume unchanged.
int SetMasterVolume(float volume)
{
    if (!g_soundEngine)
        return AUDIO_ERR_NOT_READY;
    AudioChannelGroup* master = nullptr;
    int result = g_soundEngine->GetMasterChannelGroup(&master);
    if (result != AUDIO_OK || !master)
        return result;
    result = master->SetVolume(volume);
    g_masterVolume = volume;
    return result;
}

float GetMasterVolume() { return g_masterVolume; }

void SetListenerAttributes(const Vector3& position, const Vector3& velocity, const Vector3& forward,
                           const Vector3& up)
{
    if (!g_soundEngine)
        return;
    // The engine has its own vector type, so the four vectors are copied field by field; 0 selects
    // the first listener.
    const AudioVector p{position.x, position.y, position.z}, v{velocity.x, velocity.y, velocity.z},
        f{forward.x, forward.y, forward.z}, u{up.x, up.y, up.z};
    g_soundEngine->Set3DListenerAttributes(0, &p, &v, &f, &u);
}

void UpdateSounds()
{
    // Pausing clears the playing flag, so a paused looping source reads as not playing; collecting
    // now would take away its channel and the place to resume from.
    if (g_soundsPaused)
        return;
    // The index advances only when the entry stays in place.
    for (int i = 0; i < SoundSource::ManagedCount();)
    {
        SoundSource* source = SoundSource::ManagedAt(i);
        if (source->IsPlaying())
        {
            ++i;
            continue;
        }
        if (source->IsAutoDelete())
        {
            // The table moves its last entry into this slot: look at the same slot again.
            delete source;
            continue;
        }
        // A finished source that someone owns gives back its channel but stays in the table, ready
        // for another Play.
        source->Stop();
        ++i;
    }
    // The engine is advanced after the sweep, once per call, and not while paused.
    if (g_soundEngine)
        g_soundEngine->Update();
}

void PauseAllSounds()
{
    // Set along with pausing the sources, so UpdateSounds leaves them alone until ResumeAllSounds
    // or StopAllSoundSources clears it.
    g_soundsPaused = true;
    for (int i = 0; i < SoundSource::ManagedCount(); ++i)
        SoundSource::ManagedAt(i)->Pause();
}

void ResumeAllSounds()
{
    g_soundsPaused = false;
    for (int i = 0; i < SoundSource::ManagedCount(); ++i)
    {
        SoundSource* source = SoundSource::ManagedAt(i);
        // Only sources that still hold a channel are resumed; calling Play on the others would
        // start sounds that weren't playing.
        if (source->GetChannel())
            source->Play();
    }
}

// Silences the sources without destroying them. Auto-delete ones are removed by the next
// UpdateSounds, which can run because the pause flag is cleared here.
void StopAllSoundSources()
{
    g_soundsPaused = false;
    for (int i = 0; i < SoundSource::ManagedCount(); ++i)
        SoundSource::ManagedAt(i)->StopChannel();
}

bool IsSoundPaused() { return g_soundsPaused; }

// Only remembers the values; nothing is heard until RestoreSoundVolumes applies them.
void SetSoundVolumeSettings(float masterVolume, float musicVolume)
{
    g_settingsMasterVolume = masterVolume;
    g_settingsMusicVolume = musicVolume;
}

void MuteAllSound()
{
    if (!g_soundEngine)
        return;
    SetMasterVolume(0.0f);
    if (SoundSourceStreamed* music = GetMusicStream())
        music->SetVolume(0.0f);
    if (SoundSourceStreamed* modeStream = GetGameModeStream())
    {
        // Must be read before the next line overwrites it with 0.
        g_mutedGameModeStreamVolume = modeStream->GetVolume();
        modeStream->SetVolume(0.0f);
    }
}

void RestoreSoundVolumes()
{
    if (!g_soundEngine)
        return;
    SetMasterVolume(g_settingsMasterVolume);
    if (SoundSourceStreamed* music = GetMusicStream())
        music->SetVolume(g_settingsMusicVolume);
    if (SoundSourceStreamed* modeStream = GetGameModeStream())
        modeStream->SetVolume(g_mutedGameModeStreamVolume);
}

int SoundFileOpen(const char* name, int unicode, unsigned int* fileSize, void** handle, void** userData)
{
    (void)unicode;
    // A null name reports success but opens nothing and leaves the outputs untouched.
    if (!name)
        return AUDIO_OK;
    File* file = FileSystem::Open(name);
    if (!file)
        return AUDIO_ERR_FILE_NOTFOUND;
    int size = file->GetSize();
    // A size of zero or less is reported as 0, since converting a negative int to unsigned would
    // give a huge length.
    if (fileSize)
        *fileSize = size > 0 ? unsigned(size) : 0u;
    // The engine holds the File from here on, and SoundFileClose deletes it.
    if (handle)
        *handle = file;
    if (userData)
        *userData = file;
    return AUDIO_OK;
}

int SoundFileClose(void* handle, void* userData)
{
    (void)userData;
    if (!handle)
        return AUDIO_ERR_INVALID_PARAM;
    File* file = static_cast<File*>(handle);
    file->Close();
    delete file;
    return AUDIO_OK;
}

int SoundFileRead(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void* userData)
{
    (void)userData;
    if (!handle)
        return AUDIO_ERR_INVALID_PARAM;
    // File reads take an int count: larger requests are cut, the short count tells the engine.
    int wanted = sizeBytes > 0x7FFFFFFFu ? 0x7FFFFFFF : int(sizeBytes);
    int got = static_cast<File*>(handle)->Read(buffer, wanted);
    // A negative result from Read becomes 0 bytes rather than a huge unsigned count.
    if (bytesRead)
        *bytesRead = got > 0 ? unsigned(got) : 0u;
    return AUDIO_OK;
}

int SoundFileSeek(void* handle, unsigned int position, void* userData)
{
    (void)userData;
    if (!handle)
        return AUDIO_ERR_INVALID_PARAM;
    // Seek takes an int: 0x7FFFFFFF (2147483647) is the last offset that fits, and one more is
    // refused rather than turned negative.
    if (position > 0x7FFFFFFFu)
        return AUDIO_ERR_INVALID_PARAM;
    static_cast<File*>(handle)->Seek(int(position));
    return AUDIO_OK;
}

// Takes the layer down from its users to the engine: managers, game sources, remaining sources,
// samples, then the engine. Sources point at sample data and both hold engine handles, so the
// engine goes last.
void ShutdownSoundSystem()
{
    SoundManager::DestroyInstance();
    VoiceOverManager::DestroyInstance();
    // Comes before the sources are destroyed, so the game's shared source pointers aren't left
    // pointing at deleted objects.
    ForgetGameSounds();
    DestroyAllSoundSources();
    DestroyAllSoundData();
    ReleaseSoundEngine();
    g_masterVolume = 0.0f;
    g_soundsPaused = false;
    // Back to the starting values, so a later start doesn't inherit volumes from this run.
    g_settingsMasterVolume = g_settingsMusicVolume = g_mutedGameModeStreamVolume = 1.0f;
    GameServiceHooks& hooks = GetGameServiceHooks();
    // Each hook is cleared only if it still points here; one that has since been replaced stays in
    // place.
    if (hooks.updateSounds == &SoundServiceUpdate)
        hooks.updateSounds = nullptr;
    if (hooks.setListener == &SetListenerAttributes)
        hooks.setListener = nullptr;
    if (hooks.updateVoiceOverDelay == &SoundServiceVoiceOver)
        hooks.updateVoiceOverDelay = nullptr;
    if (hooks.muteAllSound == &SoundServiceMute)
        hooks.muteAllSound = nullptr;
    if (hooks.restoreSoundVolumes == &SoundServiceRestore)
        hooks.restoreSoundVolumes = nullptr;
}

namespace
{
// An engine object's source over a buffered one, 3D or (seen as a SoundSource2D) 2D. The shutdown destroys
// every source, so the wrapper looks its source up in the live table before touching it.
class PlatformSoundSource3D final : public SoundSource3D
{
public:
    // Remembers the table index as a first guess for Live; a null source leaves a wrapper whose
    // calls do nothing.
    explicit PlatformSoundSource3D(SoundSourceBuffered* source)
        : m_source(source), m_entry(source ? source->ManagedIndex() : 0)
    {
    }
    // The wrapper owns its source, but DestroyAllSoundSources may have deleted it already, so only
    // a live one is deleted.
    ~PlatformSoundSource3D() override
    {
        if (SoundSourceBuffered* source = Live())
            delete source;
    }
    void Play() override
    {
        if (SoundSourceBuffered* source = Live())
            source->Play();
    }
    void Pause() override
    {
        if (SoundSourceBuffered* source = Live())
            source->Pause();
    }
    bool IsPlaying() override
    {
        SoundSourceBuffered* source = Live();
        return source && source->IsPlaying();
    }
    void StopChannel() override
    {
        if (SoundSourceBuffered* source = Live())
            source->StopChannel();
    }
    void SetVolume(float volume) override
    {
        if (SoundSourceBuffered* source = Live())
            source->SetVolume(volume);
    }
    void SetPitch(float factor) override
    {
        if (SoundSourceBuffered* source = Live())
            source->SetPitch(factor);
    }
    void SetDistances(float minimum, float maximum) override
    {
        if (SoundSourceBuffered* source = Live())
        {
            // Both fields are written before one push, so the engine never receives a new minimum
            // with the old maximum.
            source->minDistance = minimum;
            source->maxDistance = maximum;
            source->ApplyMinMaxDistance();
        }
    }
    void SetPosition(const Vector3& position) override
    {
        if (SoundSourceBuffered* source = Live())
            source->SetPosition(position);
    }
    void SetConeOrientation(const Vector3& direction) override
    {
        if (SoundSourceBuffered* source = Live())
            source->SetConeOrientation(direction);
    }

private:
    // The source's last known entry is checked first: the table moves an entry only when the last source is
    // deleted into a freed one, so a tank's engine calls stay constant time however many sources play.
    SoundSourceBuffered* Live()
    {
        if (!m_source)
            return nullptr;
        const int count = SoundSource::ManagedCount();
        // The range check comes first because the table may have shrunk below the remembered
        // index.
        if (m_entry < count && SoundSource::ManagedAt(m_entry) == m_source)
            return m_source;
        // With sources A, B, C at 0, 1, 2, deleting A moves C to 0. C's wrapper still holds 2,
        // which is out of range for a count of 2, so this search finds it at 0 and remembers that.
        for (int i = 0; i < count; ++i)
            if (SoundSource::ManagedAt(i) == m_source)
            {
                m_entry = i;
                return m_source;
            }
        // Gone for good: a later source at the same address is not this one.
        m_source = nullptr;
        return nullptr;
    }
    SoundSourceBuffered* m_source;
    // Only a hint, checked on each use; the table decides whether the source still exists.
    int m_entry;
};

// The engine's view of the sound layer (SDK/utils/SoundServices.h).
class PlatformSoundServices final : public SoundServices
{
public:
    bool InitSoundSystem() override { return ::InitSoundSystem(); }
    void SetListenerAttributes(const Vector3& position, const Vector3& velocity, const Vector3& forward,
                               const Vector3& up) override
    {
        ::SetListenerAttributes(position, velocity, forward, up);
    }
    void PlayMenuSound(MenuSoundKind kind) override
    {
        if (!g_soundEngine)
            return;
        if (kind == MENU_SOUND_LEVEL_UP)
        {
            // Plays on the voice-over stream, so it replaces a voice line that is still playing
            // there.
            if (SoundSourceStreamed* voice = GetVoiceOverStream())
                voice->Open("data/sounds/levelup.wav");
            return;
        }
        // The default for kinds that the switch doesn't name.
        int id = GAME_SOURCE_CLICK;
        switch (kind)
        {
        case MENU_SOUND_CLICK_BACK: id = GAME_SOURCE_CLICK_BACK; break;
        case MENU_SOUND_CATEGORY_POINTS: id = GAME_SOURCE_CATEGORY_POINTS; break;
        case MENU_SOUND_TOTAL_POINTS: id = GAME_SOURCE_TOTAL_POINTS; break;
        default: break;
        }
        // These are shared sources: asking again while the sound plays restarts it instead of
        // layering a second one.
        if (SoundSourceBuffered* source = GetGameSource(id))
            source->Play();
    }
    int SetMasterVolume(float volume) override { return ::SetMasterVolume(volume); }
    float GetMasterVolume() override { return ::GetMasterVolume(); }
    void SetMusicVolume(float volume) override
    {
        // Stored even without an engine, so GetMusicVolume and a later restore see the new
        // setting.
        g_settingsMusicVolume = volume;
        if (SoundSourceStreamed* music = g_soundEngine ? GetMusicStream() : nullptr)
            music->SetVolume(volume);
    }
    float GetMusicVolume() override { return g_settingsMusicVolume; }
    void SetVoiceVolume(float volume) override
    {
        if (VoiceOverManager* voices = VoiceOverManager::GetInstance())
            voices->SetVoiceVolume(volume);
    }
    SoundSource3D* CreateSoundSource3D(const char* sampleName, bool looping) override
    {
        // A null name still gives a source, just one without a sample, unlike the 2D version
        // below. Nothing here keeps the wrapper, so the caller must delete it, and its source goes
        // with it.
        SoundSourceBuffered* source = ::CreateSoundSource3D(sampleName ? LoadSoundData(sampleName) : nullptr, looping);
        return source ? new PlatformSoundSource3D(source) : nullptr;
    }
    SoundSource2D* CreateSoundSource2D(const char* sampleName, bool looping) override
    {
        // A sample that does not load gives no source at all: its owner stays silent without asking again.
        SoundData* data = g_soundEngine && sampleName ? LoadSoundData(sampleName) : nullptr;
        SoundSourceBuffered* source = data ? ::CreateSoundSource2D(data, looping) : nullptr;
        return source ? new PlatformSoundSource3D(source) : nullptr;
    }
    void PlayEventSound(EventSoundKind kind) override
    {
        if (!g_soundEngine)
            return;
        if (kind == EVENT_SOUND_RADAR_PING)
        {
            // Each ping gets its own auto-delete source, so pings can overlap; the other kinds
            // share one long-lived source each and restart it.
            if (SoundData* data = GetGameSound(GAME_SOUND_RADAR_PING))
                PlaySound2D(data, 1.0f, 1.0f);
            return;
        }
        if (SoundSourceBuffered* source = EventSource(kind))
            source->Play();
    }
    bool IsEventSoundPlaying(EventSoundKind kind) override
    {
        SoundSourceBuffered* source = g_soundEngine ? EventSource(kind) : nullptr;
        return source && source->IsPlaying();
    }
    void PlayWeaponShotAt(int index, const Vector3& position) override
    {
        if (g_soundEngine)
            ::PlayWeaponShotAt(position, index);
    }
    void PlayGameSoundAt(int table, int entry, const Vector3& position, float volume, float maxDistance) override
    {
        if (!g_soundEngine)
            return;
        // The first table is the weapon sounds', the second the effect sounds'.
        SoundData* data = table == 0 ? GetWeaponShotSound(entry) : (table == 1 ? GetEffectSound(entry) : nullptr);
        // A table other than 0 or 1 gives null data. The source then never starts, and
        // UpdateSounds deletes it.
        SoundSourceBuffered* source = PlaySound3DAt(data, position, 1.0f, 1.0f);
        if (!source)
            return;
        // Zero or less keeps the 250 units that PlaySound3DAt sets.
        if (maxDistance > 0.0f)
        {
            source->SetMaxDistance(maxDistance);
            source->ApplyMinMaxDistance();
        }
        source->SetVolume(volume);
    }
    void PlayImpactAt(const Vector3& position, GameObject* object) override
    {
        if (g_soundEngine)
            SoundManager::GetInstance()->PlayImpactAt(position, object);
    }
    void StopFadingSound() override
    {
        if (g_soundEngine)
            SoundManager::GetInstance()->StopRumble();
    }
    void UpdateSoundManager() override
    {
        if (g_soundEngine)
            SoundManager::GetInstance()->Update();
    }
    void PlayTankSoundAt(TankSoundKind kind, const Vector3& position, float range, float volume) override
    {
        if (!g_soundEngine)
            return;
        // Kinds other than the brake release use the water hit sound.
        SoundData* data = kind == TANK_SOUND_BRAKE_RELEASE ? GetGameSound(GAME_SOUND_BRAKE_RELEASE)
                                                           : GetEffectSound(kEffectSoundWaterHit);
        if (data)
            SoundManager::GetInstance()->AddSoundInfo(data, position, range, volume);
    }
    void PlayCollisionAt(float speed, const Vector3& position) override
    {
        if (g_soundEngine)
            SoundManager::GetInstance()->PlayCollision(speed, position);
    }
    bool IsCollisionLoopPlaying() override
    {
        SoundSourceBuffered* rumble = g_soundEngine ? GetGameSource(GAME_SOURCE_COLLISION_RUMBLE) : nullptr;
        return rumble && rumble->IsPlaying();
    }
    void StartCollisionLoop(const Vector3& position, float strength) override
    {
        if (g_soundEngine)
            SoundManager::GetInstance()->StartRumble(position, strength);
    }
    void MoveCollisionLoop(const Vector3& position, float strength) override
    {
        if (g_soundEngine)
            SoundManager::GetInstance()->UpdateRumble(strength, position);
    }
    void FadeCollisionLoop() override
    {
        if (g_soundEngine)
            SoundManager::GetInstance()->FadeOutRumble();
    }
    void PlayVehicleDeathAt(const Vector3& position) override
    {
        if (g_soundEngine)
            SoundManager::GetInstance()->PlayDestroyedAt(position);
    }
    void PlaySoundFileAt(const char* fileName, const Vector3& position, float volume, float pitch) override
    {
        if (!g_soundEngine || !fileName)
            return;
        // Looks among the samples already loaded first, so repeated calls with one name needn't
        // load it again.
        SoundData* data = FindSoundData(fileName);
        if (!data)
            data = LoadSoundData(fileName);
        if (data)
            PlaySound3DAt(data, position, volume, pitch);
    }
    void PlayPassingShell(int index, float volume, float pitch) override
    {
        // Index 1 picks the second pass-by sound; other values, including negative ones, pick the
        // first.
        SoundSourceBuffered* source =
            g_soundEngine ? GetGameSource(GAME_SOURCE_BULLET_PASS_BY_1 + (index == 1 ? 1 : 0)) : nullptr;
        if (!source)
            return;
        // Volume and pitch are set before Play, so the shell is heard with them from its first
        // moment.
        source->SetVolume(volume);
        source->SetPitch(pitch);
        source->Play();
    }
    void PlayVoiceLine(int category, GameObject* owner, float priority) override
    {
        if (g_soundEngine)
            VoiceOverManager::GetInstance()->PlayRandomLine(category, owner, 1.0f, priority, 0.0f);
    }
    // The long-lived 2D sources of the gun's two event sounds; none for the others.
    static SoundSourceBuffered* EventSource(EventSoundKind kind)
    {
        if (kind == EVENT_SOUND_RELOAD)
            return GetGameSource(GAME_SOURCE_RELOAD);
        if (kind == EVENT_SOUND_GUN_EMPTY)
            return GetGameSource(GAME_SOURCE_GUN_EMPTY);
        if (kind == EVENT_SOUND_ONE_MINUTE_LEFT)
            return GetGameSource(GAME_SOURCE_ONE_MINUTE_LEFT);
        if (kind == EVENT_SOUND_THIRTY_SECONDS_LEFT)
            return GetGameSource(GAME_SOURCE_THIRTY_SECONDS_LEFT);
        return nullptr;
    }
    void StopMusic() override
    {
        // Stops the channel but keeps the stream open, so PlayMusic with the same name can start
        // it without reopening.
        if (SoundSourceStreamed* music = GetMusicStream())
            music->StopChannel();
    }
    void PlayMusic(const char* fileName, bool looping) override
    {
        if (SoundSourceStreamed* music = GetMusicStream())
        {
            // Set before Open, which starts playback and applies the looping choice. A null file
            // name closes the stream and stops the music.
            music->SetLooping(looping);
            music->Open(fileName);
        }
    }
    bool HasAmbientStream() override { return g_soundEngine && GetGameModeStream(); }
    bool IsAmbientPlaying() override
    {
        SoundSourceStreamed* stream = g_soundEngine ? GetGameModeStream() : nullptr;
        return stream && stream->IsPlaying();
    }
    void PlayAmbient(const char* fileName) override
    {
        if (SoundSourceStreamed* stream = g_soundEngine ? GetGameModeStream() : nullptr)
        {
            // Ambient sound is set to loop here, whereas PlayMusic leaves that choice to its
            // caller.
            stream->SetLooping(true);
            stream->Open(fileName);
        }
    }
    void StopAmbient() override
    {
        if (SoundSourceStreamed* stream = GetGameModeStream())
            stream->StopChannel();
    }
    void SetAmbientVolume(float volume) override
    {
        if (SoundSourceStreamed* stream = GetGameModeStream())
            stream->SetVolume(volume);
    }
    void StopAllSounds() override { ::StopAllSoundSources(); }
    bool IsMusicPlaying() override
    {
        SoundSourceStreamed* music = g_soundEngine ? GetMusicStream() : nullptr;
        return music && (music->IsPlaying() || (::IsSoundPaused() && music->IsPaused()));
    }
    void PauseAllSounds() override { ::PauseAllSounds(); }
    void ResumeAllSounds() override { ::ResumeAllSounds(); }
    bool IsSoundPaused() override { return ::IsSoundPaused(); }
    void SetRainLoop(bool playing, float volume, float pitch) override
    {
        SoundSourceBuffered* rain = g_soundEngine ? GetGameSource(GAME_SOURCE_RAIN) : nullptr;
        if (!rain)
            return;
        if (!playing)
        {
            // Stop rather than Pause, so the next rain begins at the start of the sample.
            rain->Stop();
            return;
        }
        rain->SetVolume(volume);
        rain->SetPitch(pitch);
        // Meant for repeated calls with changing volume and pitch: calling Play on a loop that is
        // already running would jump back to its start each time.
        if (!rain->IsPlaying())
            rain->Play();
    }
    void PlayThunder(int index, float volume, float pitch) override
    {
        if (!g_soundEngine)
            return;
        if (SoundData* data = GetThunderSound(index))
            PlaySound2D(data, volume, pitch);
    }
    bool HasTrainLoop() override { return g_soundEngine && GetGameSource(GAME_SOURCE_TRAIN_LOOP); }
    void PlayTrainWhistleAt(const Vector3& position) override
    {
        if (g_soundEngine)
            ::PlayTrainWhistleAt(position);
    }
    void SetTrainWhistlePosition(const Vector3& position) override
    {
        if (g_soundEngine)
            ::SetTrainWhistlePosition(position);
    }
    void PlayTrainLoopAt(const Vector3& position) override
    {
        if (g_soundEngine)
            ::PlayTrainLoopAt(position);
    }
    void PauseTrainLoop() override
    {
        if (g_soundEngine)
            ::PauseTrainLoop();
    }
    void SetTrainLoopPosition(const Vector3& position) override
    {
        if (g_soundEngine)
            ::SetTrainLoopPosition(position);
    }
};
} // namespace

SoundServices& GetPlatformSoundServices()
{
    // Built on the first call and shared by later ones; it has no fields of its own, as its state
    // lives in the variables at the top and in the managers.
    static PlatformSoundServices services;
    return services;
}
