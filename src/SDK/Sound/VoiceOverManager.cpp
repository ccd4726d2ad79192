/*
 * Turns a numeric game event into one spoken line on the shared voice-over stream. Registration
 * fills one list per category plus a list of everything. PlayRandomLine passes a request through a
 * row of checks, picks an entry, opens its wav paused and arms a timer; Update advances that timer
 * each frame and starts the stream when it is due. The waiting flag, elapsed time and delay are
 * reset as a group, so an idle manager does not reach the start condition. Lines have to be
 * registered before a request can find one.
 */
#include "SDK/Sound/VoiceOverManager.h"

#include "SDK/Sound/GameSounds.h"
#include "SDK/Sound/SoundSource.h"
#include "SDK/Sound/SoundSystem.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/math/FastMath.h"
#include "SDK/math/Random.h"

#include <algorithm>
#include <cstdio>

// Rows that share a category are alternatives for one event, and their order here gives the index
// used when picking. A name may stand under two categories, as ricochet does under 5 and 4; each
// row gets its own entry.
const VoiceLine kVoiceLines[] = {
    {31, "weve_won_a_base"},
    {32, "we_lost_one_base"},
    {33, "we_are_losing"},
    {34, "were_winning_this"},
    {35, "enemy_is_occupying_the_base"},
    {30, "we_lost"},
    {29, "tie_game"},
    {28, "we_are_victorious"},
    {47, "starting_tdm"},
    {49, "starting_ctb"},
    {48, "starting_koh"},
    {50, "starting_lts"},
    {46, "ram_lost"}, {46, "ram_down"}, {46, "ram_disabled"},
    {44, "radar_lost"}, {44, "radar_down"}, {44, "radar_disabled"},
    {45, "visor_lost"}, {45, "visor_down"}, {45, "visor_disabled"},
    {39, "composite_loaded"},
    {40, "heat_loaded"},
    {42, "ap_up"},
    {41, "ammo_ready"},
    {13, "cannot_shoot"}, {13, "main_weapon_hit"}, {13, "main_weapon_damaged"},
    {14, "ready_to_fire"}, {14, "ready_to_fire2"}, {14, "main_weapon_fixed"}, {14, "main_weapon_repaired"},
    {14, "main_weapon_operational"},
    {15, "turret_hit"}, {15, "turret_damaged"}, {15, "cannot_rotate_turret"}, {15, "turret_not_operational"},
    {16, "turret_fixed"}, {16, "turret_repaired"},
    {23, "engine_hit"}, {23, "fuel_tank_hit"}, {23, "engine_damaged"},
    {24, "engine_fixed"}, {24, "engine_repaired"},
    {18, "track_hit"}, {18, "track_damaged"},
    {19, "track_fixed"}, {19, "track_repaired"},
    {25, "fire_on_board"}, {25, "we_are_on_fire"},
    {26, "fire_extinguished"}, {26, "we_put_out_the_fire"},
    {20, "reloading"}, {20, "we_are_reloading"}, {20, "we_are_still_reloading_sir"},
    {1, "oh_yeah"}, {1, "good_shot"}, {1, "target_hit"}, {1, "penetration"}, {1, "awesome_shot"},
    {1, "enemy_is_hit"}, {1, "they_are_hit"}, {1, "critical_hit"}, {1, "nice_shot_sir"}, {1, "excellent_shot"},
    {3, "gotcha"}, {3, "nailed_them"}, {3, "they_are_out"}, {3, "they_are_toast"}, {3, "enemy_destroyed"},
    {3, "target_destroyed"}, {3, "vehicle_destroyed"}, {3, "enemy_is_finished"}, {3, "they_are_finished"},
    {3, "enemy_armor_destroyed"},
    {2, "hull_hit"}, {2, "we_are_hit"}, {2, "taking_fire"}, {2, "hull_damaged"}, {2, "hull_pierced"},
    {2, "taking_damage"},
    {17, "we_are_toast"}, {17, "abandon_vehicle"}, {17, "thats_it_goodnight"}, {17, "bailout_beyond_repair"},
    {17, "we_have_been_knocked_out"},
    {8, "missed"}, {8, "near_miss"}, {8, "not_even_close"}, {8, "off_target_sir"}, {8, "we_missed_by_inches"},
    {8, "we_just_alerted_them"},
    {9, "missed_by_a_mile"}, {9, "missed_by_a_mile2"}, {9, "missed_by_a_mile3"}, {9, "try_shooting_a_tank_sir"},
    {7, "no_hit"}, {7, "that_was_close"}, {7, "that_didnt_go_through"},
    {5, "ricochet"}, {5, "just_a_ping"}, {5, "just_a_scratch"}, {5, "our_armor_is_holding"},
    {4, "bounce"}, {4, "ricochet"}, {4, "negative_penetration"}, {4, "this_didnt_go_through"},
    {10, "move_on"}, {10, "lets_go"}, {10, "drive_on"},
    {6, "cannot_move"}, {6, "we_are_pinned"}, {6, "we_cannot_move"}, {6, "we_can_barely_move"},
    {6, "lost_half_the_power"}, {6, "we_can_only_move_at_half_speed"},
    {38, "change_to_composites"}, {38, "try_changing_ammo"}, {38, "try_composites"},
};
const int kVoiceLineCount = int(sizeof(kVoiceLines) / sizeof(kVoiceLines[0]));
// Adding or removing a row stops the build until this count is changed too.
static_assert(sizeof(kVoiceLines) / sizeof(kVoiceLines[0]) == 119);

namespace
{
VoiceOverManager* g_voiceOverManager = nullptr;
constexpr int kVoiceIdTableRoom = 64;
// A master volume at or below this counts as muted, so a tiny remainder above exact zero does not
// let a line through.
constexpr float kMinimumAudibleMaster = 1.1920929e-7f;
}

VoiceOverManager* VoiceOverManager::GetInstance()
{
    if (!g_voiceOverManager)
        g_voiceOverManager = new VoiceOverManager();
    return g_voiceOverManager;
}

// Deleting a null pointer is harmless, so this may run without an instance. Clearing the pointer
// lets the next GetInstance build a new manager, whose lists start empty.
void VoiceOverManager::DestroyInstance()
{
    delete g_voiceOverManager;
    g_voiceOverManager = nullptr;
}

VoiceOverManager::VoiceOverManager()
{
    // -1 marks a category that has not spoken yet; PlayRandomLine relies on how it wraps as an
    // unsigned number.
    std::fill(lastPlayed, lastPlayed + kListCount, -1);
    idTable.SetCapacity(kVoiceIdTableRoom);
    idTable.SetSize(0);
}

VoiceOverManager::~VoiceOverManager()
{
    // List 0 holds each entry once and owns it. The category lists share the same pointers, so
    // deleting through them as well would free entries twice.
    for (TVoiceEntry* entry : lists[0])
        delete entry;
}

// Each call appends the whole table again, so call it once per instance.
void VoiceOverManager::RegisterVoiceLines()
{
    for (int i = 0; i < kVoiceLineCount; ++i)
        AddLine(kVoiceLines[i].name, kVoiceLines[i].category);
}

void VoiceOverManager::AddLine(const char* name, int category)
{
    // Category 0 is refused because list 0 receives every accepted line anyway; valid numbers run
    // from 1 to 50.
    if (category < 1 || category >= kListCount || !name)
        return;
    // Only the name's pointer is kept, so the text has to outlive the manager, as the table's
    // string literals do.
    TVoiceEntry* entry = new TVoiceEntry{name, category};
    lists[0].Add(entry);
    lists[category].Add(entry);
}

int VoiceOverManager::GetLineCount(int category) const
{
    return category >= 0 && category < kListCount ? lists[category].count : 0;
}

int VoiceOverManager::GetLastPlayed(int category) const
{
    return category >= 0 && category < kListCount ? lastPlayed[category] : -1;
}

bool VoiceOverManager::HasGameMode() const
{
    return match.hasGameMode ? match.hasGameMode() : GetCurrentGameMode() != nullptr;
}

bool VoiceOverManager::InCinematicView() const
{
    return match.cameraMode && match.cameraMode() == kCinematicCameraMode;
}

void VoiceOverManager::SetVoiceVolume(float v) { voiceVolume = std::clamp(v, 0.0f, 1.0f); }

void VoiceOverManager::PlayRandomLine(int category, GameObject* owner, float volume, float priority, float lineDelay)
{
    // The every-camera flag lifts only the cinematic restriction; the next check still demands a
    // game mode and a player actor.
    if (!playInEveryCameraMode && (!HasGameMode() || InCinematicView()))
        return;
    if (!HasGameMode() || !match.hasPlayerActor || !match.hasPlayerActor())
        return;
    if (category < 0 || category >= kListCount || lists[category].count == 0)
        return;
    // A request without an owner passes; one with an owner is spoken only if that is the player's
    // own object.
    if (owner && (!match.playerObject || owner != match.playerObject()))
        return;
    if (voiceVolume <= 0.0f || volume <= 0.0f || GetMasterVolume() <= kMinimumAudibleMaster)
        return;
    SoundSourceStreamed* stream = GetVoiceOverStream();
    if (!stream)
        return;
    // Equal priority loses too: with 5 current, another 5 is dropped and a 6 takes over. The
    // waiting flag covers the time when a line is open but still held back.
    if (currentPriority >= priority && (stream->IsPlaying() || waiting))
        return;
    if (stream->IsPlaying())
        stream->Stop();
    waiting = false;
    delay = 0.0f;
    elapsed = 0.0f;

    const Array<TVoiceEntry*>& list = lists[category];
    const uint32_t n = uint32_t(list.count);
    const uint32_t last = uint32_t(lastPlayed[category]);
    const uint32_t r = GlobalRandom().NextU32();
    // Steps one to three entries past the last one. With n = 5, last = 4 and r % 3 = 1 this gives
    // 6 % 5 = 1. For a first pick, last is 0xFFFFFFFF and the sum wraps to r % 3. In short lists
    // the step can land on last again, so the index then moves on by one; a list of one line has
    // to repeat it.
    uint32_t index = (last + r % 3u + 1u) % n;
    if (index == last)
        index = (index + 1u) % n;
    lastPlayed[category] = int32_t(index);

    char path[512];
    snprintf(path, sizeof(path), "%s%s.%s", "data/sounds/voice/", list[int(index)]->name, "wav");
    stream->Open(path);
    stream->SetVolume(volume * voiceVolume);
    // Held here so that Update decides when the line is heard.
    stream->Pause();
    currentPriority = priority;
    waiting = true;
    // At a frame time of 1/60 s the root is about 0.13, so with no line delay the voice starts
    // roughly 0.63 s later, once Update has added kStartDelay.
    delay = FastSqrt(FrameTime) + lineDelay;
}

void VoiceOverManager::PlayLineById(int id, float priority)
{
    if (!playInEveryCameraMode && HasGameMode() && InCinematicView())
        return;
    if (voiceVolume <= 0.0f)
        return;
    SoundSourceStreamed* stream = GetVoiceOverStream();
    if (stream && stream->IsPlaying())
    {
        // Here equal priority interrupts the playing line, unlike in PlayRandomLine.
        if (priority < currentPriority)
            return;
        stream->Stop();
    }
    if (HasGameMode() && match.hasPlayerActor && match.hasPlayerActor())
    {
        for (const IdEntry& pair : idTable)
        {
            if (pair.id != id || !pair.entry)
                continue;
            if (stream)
            {
                char path[512];
                snprintf(path, sizeof(path), "%s%s.%s", "data/sounds/voice/", pair.entry->name, "wav");
                stream->Open(path);
                stream->SetVolume(voiceVolume);
            }
            break;
        }
        currentPriority = priority;
    }
}

void VoiceOverManager::Update()
{
    if (waiting)
        elapsed += FrameTime;
    // Elapsed time grows only while a line waits, and it is back at zero after each start, so the
    // stream is started once per request.
    if (elapsed >= delay + kStartDelay)
    {
        elapsed = 0.0f;
        delay = 0.0f;
        waiting = false;
        if (SoundSourceStreamed* stream = GetVoiceOverStream())
            stream->Play();
    }
}
