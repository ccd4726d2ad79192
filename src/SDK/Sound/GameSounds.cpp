/*
 * Turns fixed tables of file names into shared samples, then builds the game's long-lived sources
 * on top of them. LoadSoundCatalogue has to run first, because CreateGameSoundSources reads the
 * handles it stored and a slot still null gives a source with no sample. The rest of the game
 * reaches both sets through bounds-checked getters that answer null rather than fail. The sources
 * are owned here, while the samples belong to the SoundData table, so replacing the sources leaves
 * the samples loaded. At shutdown ForgetGameSounds only clears the pointers, since the objects are
 * deleted elsewhere.
 */
#include "SDK/Sound/GameSounds.h"

#include "SDK/Sound/SoundData.h"
#include "SDK/Sound/SoundSource.h"

// The position in this table is the GameSoundId, so an entry inserted, removed or moved here needs
// the same change in the enum. Weapon shots start at id 1: shot kind 0 is tankcannon_scout.wav and
// kind 14, at id 15, is Rain.wav. Two files appear twice, proj_extradmg.wav (shot kinds 10 and 12)
// and bomb_release.wav; since samples are shared by name, both ids of such a pair end up with the
// same SoundData.
const char* const kGameSoundFiles[GAME_SOUND_COUNT] = {
    "data/sounds/weapons/machinegun.wav",
    // Weapon shots.
    "data/sounds/weapons/tankcannon_scout.wav",
    "data/sounds/weapons/tankcannon_low.wav",
    "data/sounds/weapons/destroyercannon_low.wav",
    "data/sounds/weapons/tankcannon_med.wav",
    "data/sounds/weapons/destroyercannon_med.wav",
    "data/sounds/weapons/tankcannon_hi.wav",
    "data/sounds/weapons/destroyercannon_hi.wav",
    "data/sounds/weapons/tankrocket.wav",
    "data/sounds/weapons/machine_gun.wav",
    "data/sounds/weapons/proj_splash.wav",
    "data/sounds/weapons/proj_extradmg.wav",
    "data/sounds/weapons/proj_fire.wav",
    "data/sounds/weapons/proj_extradmg.wav",
    "data/sounds/fx/projectile_explode.wav",
    "data/sounds/ambient/Rain.wav",
    // Bullets, menus and HUD.
    "data/sounds/weapons/bullet_pass_by1.wav",
    "data/sounds/weapons/bullet_pass_by2.wav",
    "data/sounds/bulletHitGlass.wav",
    "data/sounds/bulletHitMetal0.wav",
    "data/sounds/bulletHitMetal1.wav",
    "data/sounds/click.wav",
    "data/sounds/clickback.wav",
    "data/sounds/achiev.wav",
    "data/sounds/score.wav",
    "data/sounds/medal_effect.wav",
    "data/sounds/category_pts_effect.wav",
    "data/sounds/total_pts_effect.wav",
    "data/sounds/rank_complete.wav",
    "data/sounds/msgSound.wav",
    "data/sounds/unlock1.wav",
    "data/sounds/bomb_release.wav",
    "data/sounds/bomb_release.wav",
    "data/sounds/bomb_drop_hiss.wav",
    // Thunder.
    "data/sounds/ambient/Thunder0.wav",
    "data/sounds/ambient/Thunder1.wav",
    // Engines and vehicles.
    "data/sounds/objects/engine_low.wav",
    "data/sounds/objects/engine_med.wav",
    "data/sounds/objects/engine_high.wav",
    "data/sounds/objects/engine_medium_low.wav",
    "data/sounds/objects/engine_medium_high.wav",
    "data/sounds/objects/engine_heavy_low.wav",
    "data/sounds/objects/engine_heavy_med.wav",
    "data/sounds/objects/engine_heavy_high.wav",
    "data/sounds/objects/engine_hov_low.wav",
    "data/sounds/objects/engine_hov_med.wav",
    "data/sounds/objects/engine_hov_high.wav",
    "data/sounds/objects/turret_rot.wav",
    "data/sounds/objects/brake_release.wav",
    "data/sounds/objects/tank.wav",
    "data/sounds/objects/tracks.wav",
    "data/sounds/objects/heli_engine.wav",
    "data/sounds/objects/airplane.wav",
    "data/sounds/objects/boat.wav",
    "data/sounds/objects/truck.wav",
    // Events.
    "data/sounds/events/tank_collide_loop.wav",
    "data/sounds/events/impact_hit_1.wav",
    "data/sounds/events/impact_hit_2.wav",
    "data/sounds/events/tank_destroyed_1.wav",
    "data/sounds/events/tank_destroyed_2.wav",
    "data/sounds/events/reload.wav",
    "data/sounds/events/gunempty.wav",
    "data/sounds/events/timer_left_1_min.wav",
    "data/sounds/events/timer_left_30_sec.wav",
    "data/sounds/events/radar_ping.wav",
    "data/sounds/events/tank_death.wav",
    "data/sounds/events/tank_death_dist.wav",
    "data/sounds/events/tank_drown.wav",
    "data/sounds/events/tank_bubbles.wav",
    "data/sounds/events/tank_disappear.wav",
    "data/sounds/events/tank_disappear_dist.wav",
    "data/sounds/events/jet_passby.wav",
    "data/sounds/events/steam_locomotive_whistle_02.wav",
    "data/sounds/events/steam_locomotive_1.wav",
    "data/sounds/fx/strong_collision.wav",
    // Effects.
    "data/sounds/fx/metal_collision.wav",
    "data/sounds/fx/.wav",
    "data/sounds/fx/expl_terrain.wav",
    "data/sounds/fx/water_hit.wav",
    "data/sounds/fx/water_impact.wav",
    "data/sounds/runningman.wav",
    "data/sounds/fx/fence_crash.wav",
    "data/sounds/fx/tree_crack.wav",
    "data/sounds/fx/tree_folliage_fall.wav",
    "data/sounds/fx/tree_fall.wav",
    "data/sounds/fx/pole_destroy.wav",
    "data/sounds/fx/wood_destroy.wav",
    "data/sounds/fx/metal_destroy.wav",
    "data/sounds/fx/generic_destroy.wav",
    "data/sounds/beep.wav",
    "data/sounds/takenlead.wav",
    "data/sounds/lostlead.wav",
    // Announcements.
    "data/sounds/tiedlead.wav",
    "data/sounds/blueleads.wav",
    "data/sounds/redleads.wav",
    "data/sounds/1frag.wav",
    "data/sounds/2frags.wav",
    "data/sounds/3frags.wav",
    "data/sounds/double_kill.wav",
    "data/sounds/triple_kill.wav",
    "data/sounds/ultrakill.wav",
    "data/sounds/rampage.wav",
    "data/sounds/unstoppable.wav",
    "data/sounds/godlike.wav",
};
static_assert(sizeof(kGameSoundFiles) / sizeof(kGameSoundFiles[0]) == GAME_SOUND_COUNT);
// Twelve announcements follow the last effect, so the count is 13 past it: 91 + 13 = 104. Adding
// an effect or an announcement without adjusting the enum's runs stops the build here.
static_assert(GAME_SOUND_EFFECT_LAST + 13 == GAME_SOUND_COUNT);
// CreateGameSoundSources fills the slots one by one, 7 in its loop and 28 by name. A new source id
// changes the count and stops the build here, as a reminder to create that source too.
static_assert(GAME_SOURCE_BUFFERED_COUNT == 35);

// The first seven follow GameSourceId from GAME_SOURCE_CASH_RECEIVED on, epic before rare, because
// a loop pairs them by position. The eighth, the card click, has its id further on and is assigned
// separately.
const char* const kGameSourceOwnFiles[8] = {
    "data/sounds/cash/recieve.wav",  "data/sounds/cash/spend.wav",   "data/sounds/cards/common.wav",
    "data/sounds/cards/uncommon.wav", "data/sounds/cards/epic.wav",   "data/sounds/cards/rare.wav",
    "data/sounds/cards/legendary.wav", "data/sounds/cards/card_click.wav",
};

namespace
{
// Handles borrowed from the SoundData table. A null slot means not loaded yet, failed to load, or
// forgotten at shutdown.
SoundData* g_gameSounds[GAME_SOUND_COUNT] = {};
// Owned by this code: DeleteGameSources deletes them, unless ForgetGameSounds has dropped the
// pointers first.
SoundSourceBuffered* g_gameSources[GAME_SOURCE_BUFFERED_COUNT] = {};
SoundSourceStreamed* g_musicStream = nullptr;
SoundSourceStreamed* g_voiceOverStream = nullptr;
SoundSourceStreamed* g_gameModeStream = nullptr;

// Checks the index against its own run and not the whole catalogue, so a bad index cannot slip
// into the neighbouring sounds. With first 34 and count 2, index 1 reads slot 35, while index 2
// gives null instead of the engine sample in slot 36.
SoundData* GameSoundInRun(int first, int count, int index)
{
    if (index < 0 || index >= count)
        return nullptr;
    return g_gameSounds[first + index];
}

// Works on a partly filled or empty set, since deleting null does nothing. Each pointer is reset
// afterwards, so a second call finds nothing left to delete.
void DeleteGameSources()
{
    for (SoundSourceBuffered*& source : g_gameSources)
    {
        delete source;
        source = nullptr;
    }
    delete g_musicStream;
    delete g_voiceOverStream;
    delete g_gameModeStream;
    g_musicStream = g_voiceOverStream = g_gameModeStream = nullptr;
}

// The id is not range-checked, so pass only GameSourceId values below GAME_SOURCE_BUFFERED_COUNT.
// A source that was not created is skipped.
void SetGameSourceVolume(int id, float volume)
{
    if (g_gameSources[id])
        g_gameSources[id]->SetVolume(volume);
}

// Has the same precondition on the id as SetGameSourceVolume.
void SetGameSourceDistances(int id, float minDistance, float maxDistance)
{
    if (SoundSourceBuffered* source = g_gameSources[id])
    {
        // A plain field, written before the two calls so that they run with the new minimum
        // already in place.
        source->minDistance = minDistance;
        source->SetMaxDistance(maxDistance);
        source->ApplyMinMaxDistance();
    }
}
}

// Needs the sound engine to be running: without it LoadSoundData gives null for names not yet
// loaded, and those slots stay null. Calling it again is cheap for samples already loaded, which
// are found by name, and retries the ones that failed.
void LoadSoundCatalogue()
{
    // Rain sits in the last weapon-shot slot, id 1 + 14 = 15.
    const int rain = GAME_SOUND_WEAPON_SHOT_FIRST + 14;
    for (int id = 0; id < GAME_SOUND_COUNT; ++id)
    {
        // Skipped in its turn and loaded right after the bomb-drop hiss, id 33. Only the loading
        // order differs: the handle still lands in slot 15. The skip and the load below belong
        // together, because without the second one the rain slot would stay null.
        if (id == rain)
            continue;
        g_gameSounds[id] = LoadSoundData(kGameSoundFiles[id]);
        if (id == GAME_SOUND_BOMB_DROP_HISS)
            g_gameSounds[rain] = LoadSoundData(kGameSoundFiles[rain]);
    }
}

// Run this after LoadSoundCatalogue. A second call deletes the previous set, so pointers obtained
// earlier from GetGameSource or the stream getters must be fetched again.
void CreateGameSoundSources()
{
    DeleteGameSources();
    SoundSourceBuffered** s = g_gameSources;
    // These samples are outside the catalogue and are loaded here by name. They stay in the
    // SoundData table when the sources are deleted, so a later call finds them there instead of
    // loading them again.
    for (int i = 0; i < 7; ++i)
        s[GAME_SOURCE_CASH_RECEIVED + i] = CreateSoundSource2D(LoadSoundData(kGameSourceOwnFiles[i]), false);
    s[GAME_SOURCE_BULLET_HIT_GLASS] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_BULLET_HIT_GLASS], false);
    s[GAME_SOURCE_BULLET_HIT_METAL_0] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_BULLET_HIT_METAL_0], false);
    s[GAME_SOURCE_BULLET_HIT_METAL_1] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_BULLET_HIT_METAL_1], false);
    s[GAME_SOURCE_BULLET_PASS_BY_1] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_BULLET_PASS_BY_1], false);
    s[GAME_SOURCE_BULLET_PASS_BY_2] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_BULLET_PASS_BY_2], false);
    s[GAME_SOURCE_CLICK] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_CLICK], false);
    s[GAME_SOURCE_CARD_CLICK] = CreateSoundSource2D(LoadSoundData(kGameSourceOwnFiles[7]), false);
    s[GAME_SOURCE_CLICK_BACK] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_CLICK_BACK], false);
    s[GAME_SOURCE_ACHIEVEMENT] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_ACHIEVEMENT], false);
    s[GAME_SOURCE_SCORE_COUNTER] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_SCORE], true);
    s[GAME_SOURCE_MEDAL] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_MEDAL], false);
    s[GAME_SOURCE_CATEGORY_POINTS] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_CATEGORY_POINTS], false);
    s[GAME_SOURCE_TOTAL_POINTS] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_TOTAL_POINTS], false);
    s[GAME_SOURCE_RANK_COMPLETE] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_RANK_COMPLETE], false);
    // Reads the rain sample from the weapon-shot run; GetWeaponShotSound(14) returns the same one.
    s[GAME_SOURCE_RAIN] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_WEAPON_SHOT_FIRST + 14], true);
    s[GAME_SOURCE_RELOAD] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_RELOAD], false);
    s[GAME_SOURCE_GUN_EMPTY] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_GUN_EMPTY], false);
    s[GAME_SOURCE_ONE_MINUTE_LEFT] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_TIMER_ONE_MINUTE], false);
    s[GAME_SOURCE_THIRTY_SECONDS_LEFT] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_TIMER_THIRTY_SECONDS], false);
    s[GAME_SOURCE_RADAR_PING] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_RADAR_PING], false);
    s[GAME_SOURCE_BUBBLES] = CreateSoundSource2D(g_gameSounds[GAME_SOUND_TANK_BUBBLES], true);
    // From here on the sources are positional. These seven are the ones that get distances at the
    // end of this method.
    s[GAME_SOURCE_TRAIN_WHISTLE] = CreateSoundSource3D(g_gameSounds[GAME_SOUND_TRAIN_WHISTLE], false);
    s[GAME_SOURCE_TRAIN_LOOP] = CreateSoundSource3D(g_gameSounds[GAME_SOUND_TRAIN_LOOP], true);
    s[GAME_SOURCE_COLLISION_RUMBLE] = CreateSoundSource3D(g_gameSounds[GAME_SOUND_TANK_COLLIDE_LOOP], true);
    s[GAME_SOURCE_IMPACT_1] = CreateSoundSource3D(g_gameSounds[GAME_SOUND_IMPACT_1], false);
    s[GAME_SOURCE_IMPACT_2] = CreateSoundSource3D(g_gameSounds[GAME_SOUND_IMPACT_2], false);
    s[GAME_SOURCE_DESTROYED_1] = CreateSoundSource3D(g_gameSounds[GAME_SOUND_TANK_DESTROYED_FIRST], false);
    s[GAME_SOURCE_DESTROYED_2] = CreateSoundSource3D(g_gameSounds[GAME_SOUND_TANK_DESTROYED_FIRST + 1], false);
    // The streams are made without a sample and live outside the buffered array, so GetGameSource
    // cannot reach them.
    g_musicStream = CreateStreamedSource(true);
    g_voiceOverStream = CreateStreamedSource(false);
    g_gameModeStream = CreateStreamedSource(false);

    // Volumes and distances once every source exists, in creation order.
    SetGameSourceVolume(GAME_SOURCE_BULLET_HIT_GLASS, 2.0f);
    SetGameSourceVolume(GAME_SOURCE_BULLET_HIT_METAL_0, 1.0f);
    SetGameSourceVolume(GAME_SOURCE_BULLET_HIT_METAL_1, 1.0f);
    SetGameSourceVolume(GAME_SOURCE_CLICK, 0.2f);
    SetGameSourceVolume(GAME_SOURCE_CLICK_BACK, 0.2f);
    SetGameSourceVolume(GAME_SOURCE_GUN_EMPTY, 0.333f);
    // Minimum and maximum distance, in that order.
    SetGameSourceDistances(GAME_SOURCE_TRAIN_WHISTLE, 40.0f, 200.0f);
    SetGameSourceDistances(GAME_SOURCE_TRAIN_LOOP, 20.0f, 200.0f);
    SetGameSourceDistances(GAME_SOURCE_COLLISION_RUMBLE, 10.0f, 50.0f);
    // Starting values only: PlayImpactAt sets the distances and the volume again each time it
    // plays one of this pair.
    SetGameSourceDistances(GAME_SOURCE_IMPACT_1, 10.0f, 500.0f);
    SetGameSourceDistances(GAME_SOURCE_IMPACT_2, 10.0f, 500.0f);
    SetGameSourceDistances(GAME_SOURCE_DESTROYED_1, 10.0f, 500.0f);
    SetGameSourceDistances(GAME_SOURCE_DESTROYED_2, 10.0f, 500.0f);
}

// Deletes nothing, because shutdown destroys the objects itself. Without this the arrays would
// keep dangling pointers, and the next CreateGameSoundSources would delete the old sources a
// second time.
void ForgetGameSounds()
{
    for (SoundData*& data : g_gameSounds)
        data = nullptr;
    for (SoundSourceBuffered*& source : g_gameSources)
        source = nullptr;
    g_musicStream = g_voiceOverStream = g_gameModeStream = nullptr;
}

SoundData* GetGameSound(int id) { return GameSoundInRun(0, GAME_SOUND_COUNT, id); }
// Takes a shot kind from 0 to 14, not a GameSoundId.
SoundData* GetWeaponShotSound(int index)
{
    return GameSoundInRun(GAME_SOUND_WEAPON_SHOT_FIRST, kWeaponShotSoundCount, index);
}
SoundData* GetThunderSound(int index) { return GameSoundInRun(GAME_SOUND_THUNDER_FIRST, 2, index); }
SoundData* GetTankDestroyedSound(int index) { return GameSoundInRun(GAME_SOUND_TANK_DESTROYED_FIRST, 2, index); }
// Takes an effect kind from 0 to 16: kind 4 reads slot 75 + 4 = 79, water_impact.wav.
SoundData* GetEffectSound(int index) { return GameSoundInRun(GAME_SOUND_EFFECT_FIRST, kEffectSoundCount, index); }

// Null for an id out of range, and also before the sources are created or after they are
// forgotten, so callers have to test the result.
SoundSourceBuffered* GetGameSource(int id)
{
    if (id < 0 || id >= GAME_SOURCE_BUFFERED_COUNT)
        return nullptr;
    return g_gameSources[id];
}
// Like the two getters below, null until CreateGameSoundSources has run.
SoundSourceStreamed* GetMusicStream() { return g_musicStream; }
SoundSourceStreamed* GetVoiceOverStream() { return g_voiceOverStream; }
SoundSourceStreamed* GetGameModeStream() { return g_gameModeStream; }
