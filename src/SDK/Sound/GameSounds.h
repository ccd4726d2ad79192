#pragma once
// The game's sample catalogue (loaded once when the sound system starts) and its long-lived sources
// (menus, HUD, match). A sample that failed to load is a null handle: sources built on it stay silent.
// The runs read by index (weapon shots, thunder, tank destroyed, effects) are contiguous in GameSoundId.
class SoundData;
class SoundSourceBuffered;
class SoundSourceStreamed;

enum GameSoundId
{
    GAME_SOUND_MACHINEGUN,
    GAME_SOUND_WEAPON_SHOT_FIRST, // 15 entries, by a weapon's shot kind
    GAME_SOUND_WEAPON_SHOT_LAST = GAME_SOUND_WEAPON_SHOT_FIRST + 14,
    GAME_SOUND_BULLET_PASS_BY_1,
    GAME_SOUND_BULLET_PASS_BY_2,
    GAME_SOUND_BULLET_HIT_GLASS,
    GAME_SOUND_BULLET_HIT_METAL_0,
    GAME_SOUND_BULLET_HIT_METAL_1,
    GAME_SOUND_CLICK,
    GAME_SOUND_CLICK_BACK,
    GAME_SOUND_ACHIEVEMENT,
    GAME_SOUND_SCORE,
    GAME_SOUND_MEDAL,
    GAME_SOUND_CATEGORY_POINTS,
    GAME_SOUND_TOTAL_POINTS,
    GAME_SOUND_RANK_COMPLETE,
    GAME_SOUND_MESSAGE,
    GAME_SOUND_UNLOCK,
    GAME_SOUND_BOMB_RELEASE,
    GAME_SOUND_BOMB_RELEASE_2, // the same sample, found by name
    GAME_SOUND_BOMB_DROP_HISS,
    GAME_SOUND_THUNDER_FIRST, // 2 entries, by the weather
    GAME_SOUND_THUNDER_LAST = GAME_SOUND_THUNDER_FIRST + 1,
    GAME_SOUND_ENGINE_LOW,
    GAME_SOUND_ENGINE_MED,
    GAME_SOUND_ENGINE_HIGH,
    GAME_SOUND_ENGINE_MEDIUM_LOW,
    GAME_SOUND_ENGINE_MEDIUM_HIGH,
    GAME_SOUND_ENGINE_HEAVY_LOW,
    GAME_SOUND_ENGINE_HEAVY_MED,
    GAME_SOUND_ENGINE_HEAVY_HIGH,
    GAME_SOUND_ENGINE_HOVER_LOW,
    GAME_SOUND_ENGINE_HOVER_MED,
    GAME_SOUND_ENGINE_HOVER_HIGH,
    GAME_SOUND_TURRET_ROTATION,
    GAME_SOUND_BRAKE_RELEASE,
    GAME_SOUND_TANK,
    GAME_SOUND_TRACKS,
    GAME_SOUND_HELICOPTER,
    GAME_SOUND_AIRPLANE,
    GAME_SOUND_BOAT,
    GAME_SOUND_TRUCK,
    GAME_SOUND_TANK_COLLIDE_LOOP,
    GAME_SOUND_IMPACT_1,
    GAME_SOUND_IMPACT_2,
    GAME_SOUND_TANK_DESTROYED_FIRST, // 2 entries, by the environment-hit code
    GAME_SOUND_TANK_DESTROYED_LAST = GAME_SOUND_TANK_DESTROYED_FIRST + 1,
    GAME_SOUND_RELOAD,
    GAME_SOUND_GUN_EMPTY,
    GAME_SOUND_TIMER_ONE_MINUTE,
    GAME_SOUND_TIMER_THIRTY_SECONDS,
    GAME_SOUND_RADAR_PING,
    GAME_SOUND_TANK_DEATH,
    GAME_SOUND_TANK_DEATH_DISTANT,
    GAME_SOUND_TANK_DROWN,
    GAME_SOUND_TANK_BUBBLES,
    GAME_SOUND_TANK_DISAPPEAR,
    GAME_SOUND_TANK_DISAPPEAR_DISTANT,
    GAME_SOUND_JET_PASS_BY,
    GAME_SOUND_TRAIN_WHISTLE,
    GAME_SOUND_TRAIN_LOOP,
    GAME_SOUND_STRONG_COLLISION,
    GAME_SOUND_EFFECT_FIRST, // 17 entries, by an effect's sound kind; 0 metal_collision, 4 water_impact
    GAME_SOUND_EFFECT_LAST = GAME_SOUND_EFFECT_FIRST + 16,
    GAME_SOUND_TIED_LEAD,
    GAME_SOUND_BLUE_LEADS,
    GAME_SOUND_RED_LEADS,
    GAME_SOUND_ONE_FRAG,
    GAME_SOUND_TWO_FRAGS,
    GAME_SOUND_THREE_FRAGS,
    GAME_SOUND_DOUBLE_KILL,
    GAME_SOUND_TRIPLE_KILL,
    GAME_SOUND_ULTRA_KILL,
    GAME_SOUND_RAMPAGE,
    GAME_SOUND_UNSTOPPABLE,
    GAME_SOUND_GODLIKE,
    GAME_SOUND_COUNT
};

constexpr int kWeaponShotSoundCount = 15;
constexpr int kEffectSoundCount = 17;
constexpr int kEffectSoundMetalCollision = 0;
constexpr int kEffectSoundWaterHit = 3;
constexpr int kEffectSoundWaterImpact = 4;

// The long-lived sources, in creation order.
enum GameSourceId
{
    GAME_SOURCE_CASH_RECEIVED,
    GAME_SOURCE_CASH_SPENT,
    GAME_SOURCE_CARD_COMMON,
    GAME_SOURCE_CARD_UNCOMMON,
    GAME_SOURCE_CARD_EPIC,
    GAME_SOURCE_CARD_RARE,
    GAME_SOURCE_CARD_LEGENDARY,
    GAME_SOURCE_BULLET_HIT_GLASS,
    GAME_SOURCE_BULLET_HIT_METAL_0,
    GAME_SOURCE_BULLET_HIT_METAL_1,
    GAME_SOURCE_BULLET_PASS_BY_1, // pair read by index
    GAME_SOURCE_BULLET_PASS_BY_2,
    GAME_SOURCE_CLICK,
    GAME_SOURCE_CARD_CLICK,
    GAME_SOURCE_CLICK_BACK,
    GAME_SOURCE_ACHIEVEMENT,
    GAME_SOURCE_SCORE_COUNTER,
    GAME_SOURCE_MEDAL,
    GAME_SOURCE_CATEGORY_POINTS,
    GAME_SOURCE_TOTAL_POINTS,
    GAME_SOURCE_RANK_COMPLETE,
    GAME_SOURCE_RAIN,
    GAME_SOURCE_RELOAD,
    GAME_SOURCE_GUN_EMPTY,
    GAME_SOURCE_ONE_MINUTE_LEFT,
    GAME_SOURCE_THIRTY_SECONDS_LEFT,
    GAME_SOURCE_RADAR_PING,
    GAME_SOURCE_BUBBLES,
    GAME_SOURCE_TRAIN_WHISTLE,
    GAME_SOURCE_TRAIN_LOOP,
    GAME_SOURCE_COLLISION_RUMBLE,
    GAME_SOURCE_IMPACT_1, // alternating pair
    GAME_SOURCE_IMPACT_2,
    GAME_SOURCE_DESTROYED_1, // alternating pair
    GAME_SOURCE_DESTROYED_2,
    GAME_SOURCE_BUFFERED_COUNT
};

// The catalogue's file names in GameSoundId order (the bomb-release pair names the same file).
extern const char* const kGameSoundFiles[GAME_SOUND_COUNT];
// The files the long-lived sources load themselves.
extern const char* const kGameSourceOwnFiles[8];

// Fills the catalogue (sound system start).
void LoadSoundCatalogue();
// Creates the long-lived sources; a second call replaces the first set.
void CreateGameSoundSources();
// Forgets the catalogue handles and the long-lived sources without deleting anything (shutdown, which
// deletes every source and sample itself).
void ForgetGameSounds();

// Null for an out-of-range id or a sample that did not load.
SoundData* GetGameSound(int id);
SoundData* GetWeaponShotSound(int index);
SoundData* GetThunderSound(int index);
SoundData* GetTankDestroyedSound(int index);
SoundData* GetEffectSound(int index);

SoundSourceBuffered* GetGameSource(int id);
SoundSourceStreamed* GetMusicStream();
SoundSourceStreamed* GetVoiceOverStream();
SoundSourceStreamed* GetGameModeStream();
