// Particle effects: every ".psc" the effect spawners, the animals and the way-point markers name, written
// with the configuration's own text writer, and the 3 x 3 light-map and mask textures the particle batch
// samples. Placeholder looks: a burst of growing, fading puffs whose colour says what the effect is.
#include "Datagen.h"

#include <cmath>
#include <filesystem>

#include "SDK/effect/particles/PConfig.h"
#include "SDK/utils/DataBufferExpandable.h"

#include "stb_image_write.h"

namespace
{
struct PscLook
{
    const char* name;
    Color colour;
    int count;
    float life;  // seconds
    float speed; // units per second
    float size;  // units
    int blend;
};

const PscLook kPscLooks[] = {
    // The assembled tank's parts: damage stages, exhaust, bow waves, and the dust each ground kind throws.
    {"damage_fire.psc", {255, 110, 20, 255}, 12, 0.8f, 2.0f, 0.8f, PBLEND_ADDI},
    {"damage_smoke.psc", {60, 60, 60, 200}, 10, 2.0f, 1.5f, 1.2f, PBLEND_BLND},
    {"damage_sparks.psc", {255, 230, 140, 255}, 8, 0.3f, 5.0f, 0.2f, PBLEND_ADDI},
    {"smoke_exhaust_tank.psc", {90, 90, 90, 160}, 6, 1.2f, 1.0f, 0.6f, PBLEND_BLND},
    {"smoke_exhaust_vehicle.psc", {100, 100, 100, 150}, 5, 1.0f, 1.0f, 0.5f, PBLEND_BLND},
    {"boat_front.psc", {220, 235, 255, 200}, 10, 0.8f, 2.0f, 1.0f, PBLEND_BLND},
    {"track_dust.psc", {170, 150, 100, 180}, 10, 1.5f, 1.5f, 1.5f, PBLEND_BLND},
    {"track_asphalt.psc", {140, 140, 140, 120}, 6, 1.0f, 1.0f, 1.0f, PBLEND_BLND},
    {"track_snow.psc", {245, 250, 255, 200}, 10, 1.2f, 2.0f, 1.2f, PBLEND_BLND},
    {"track_dirt.psc", {150, 100, 60, 200}, 10, 1.2f, 1.8f, 1.2f, PBLEND_BLND},
    {"track_mud.psc", {90, 60, 30, 220}, 8, 0.9f, 2.5f, 0.7f, PBLEND_BLND},
    {"track_grass.psc", {110, 140, 70, 180}, 8, 1.0f, 1.5f, 1.0f, PBLEND_BLND},
    {"track_pebble.psc", {120, 120, 120, 220}, 8, 0.7f, 3.0f, 0.4f, PBLEND_BLND},
    {"track_sand.psc", {230, 210, 140, 200}, 12, 1.6f, 1.8f, 1.6f, PBLEND_BLND},
    {"eplosion.psc", {255, 160, 40, 255}, 24, 1.0f, 6.0f, 3.0f, PBLEND_ADDI},
    {"eplosion2.psc", {255, 140, 30, 255}, 24, 1.0f, 7.0f, 3.0f, PBLEND_ADDI},
    {"eplosion3.psc", {255, 180, 60, 255}, 24, 1.0f, 6.0f, 3.5f, PBLEND_ADDI},
    {"eplosion4.psc", {255, 120, 20, 255}, 24, 1.2f, 5.0f, 4.0f, PBLEND_ADDI},
    {"eplosion2_rays.psc", {255, 220, 120, 255}, 16, 0.6f, 12.0f, 2.0f, PBLEND_ADDI},
    {"eplosion4_gnd.psc", {200, 150, 90, 255}, 24, 1.2f, 5.0f, 4.0f, PBLEND_BLND},
    {"eplosion3_gnd.psc", {190, 140, 80, 255}, 24, 1.2f, 5.0f, 4.0f, PBLEND_BLND},
    {"splash_damage.psc", {255, 200, 80, 255}, 20, 0.8f, 8.0f, 3.0f, PBLEND_ADDI},
    // A match's shell impacts: the mortar round's blast and the explosions a zoomed player sees of a hit on
    // the own tank (by ammunition kind).
    {"rocket_explosion.psc", {255, 130, 40, 255}, 28, 1.2f, 8.0f, 4.0f, PBLEND_ADDI},
    {"zoom_explosion1.psc", {255, 170, 60, 255}, 16, 0.5f, 3.0f, 1.5f, PBLEND_ADDI},
    {"zoom_explosion2.psc", {255, 150, 50, 255}, 16, 0.5f, 3.0f, 1.5f, PBLEND_ADDI},
    {"zoom_explosion3.psc", {255, 190, 80, 255}, 16, 0.5f, 3.0f, 1.5f, PBLEND_ADDI},
    {"sticky_bomb.psc", {255, 90, 20, 255}, 20, 0.8f, 6.0f, 2.5f, PBLEND_ADDI},
    {"collision_start.psc", {255, 255, 200, 255}, 8, 0.4f, 4.0f, 1.0f, PBLEND_ADDI},
    {"ground_shell_impact.psc", {150, 120, 90, 255}, 16, 1.0f, 5.0f, 2.0f, PBLEND_BLND},
    {"ground_shell_impact2.psc", {140, 110, 80, 255}, 16, 1.0f, 5.0f, 2.0f, PBLEND_BLND},
    {"ground_shell_impact3.psc", {160, 130, 100, 255}, 16, 1.0f, 5.0f, 2.0f, PBLEND_BLND},
    {"water_splash.psc", {200, 220, 255, 255}, 20, 1.0f, 6.0f, 2.0f, PBLEND_NORM},
    {"water_splash_vehicle.psc", {200, 220, 255, 255}, 12, 0.8f, 4.0f, 1.5f, PBLEND_NORM},
    // A tank's own effects: the fire of a fire critical, the dust of a shot, the murk under water and the
    // hover skirt's trail on water and on land.
    {"generic_fire.psc", {255, 120, 30, 255}, 14, 1.0f, 2.5f, 1.0f, PBLEND_ADDI},
    {"shoot_dust.psc", {190, 170, 130, 200}, 14, 1.2f, 4.0f, 1.8f, PBLEND_BLND},
    {"vehicle_underwater.psc", {90, 120, 140, 160}, 8, 1.5f, 0.8f, 2.0f, PBLEND_BLND},
    {"boat_trail_idle.psc", {220, 235, 255, 200}, 10, 1.0f, 1.5f, 1.2f, PBLEND_BLND},
    {"boat_trail_idle_dust.psc", {180, 160, 120, 180}, 10, 1.0f, 1.5f, 1.2f, PBLEND_BLND},
    // A boat's wake under way and the spray at its stern, both running while the boat sails.
    {"boat_trail2.psc", {230, 240, 255, 210}, -1, 2.0f, 1.0f, 1.6f, PBLEND_BLND},
    {"boat_motor_splash.psc", {210, 230, 255, 220}, -1, 0.8f, 3.0f, 0.8f, PBLEND_BLND},
    {"env_debris_concrete.psc", {170, 170, 170, 255}, 12, 1.2f, 6.0f, 0.6f, PBLEND_BLND},
    {"env_debris_wall.psc", {150, 150, 150, 255}, 12, 1.2f, 5.0f, 0.8f, PBLEND_BLND},
    {"env_debris_s.psc", {120, 100, 80, 255}, 10, 1.0f, 5.0f, 0.5f, PBLEND_BLND},
    {"env_dust.psc", {180, 160, 120, 255}, 10, 1.5f, 2.0f, 2.0f, PBLEND_BLND},
    {"env_dust_break.psc", {180, 160, 120, 255}, 12, 1.5f, 3.0f, 2.0f, PBLEND_BLND},
    {"env_sparks.psc", {255, 230, 120, 255}, 12, 0.5f, 10.0f, 0.3f, PBLEND_ADDI},
    // What a felled prop leaves where it stood, and the leaves a falling tree throws up.
    {"env_debris.psc", {140, 120, 100, 255}, 12, 1.2f, 4.0f, 0.7f, PBLEND_BLND},
    {"leaves_smash.psc", {70, 130, 50, 255}, 10, 1.5f, 3.0f, 0.6f, PBLEND_BLND},
    {"vehicle_death.psc", {255, 110, 30, 255}, 30, 1.5f, 6.0f, 4.0f, PBLEND_ADDI},
    {"death_vehicle2.psc", {255, 130, 40, 255}, 30, 1.5f, 6.0f, 4.0f, PBLEND_ADDI},
    {"vehicle_death4.psc", {255, 100, 20, 255}, 30, 1.5f, 6.0f, 4.0f, PBLEND_ADDI},
    {"vehicle_death1.psc", {255, 120, 35, 255}, 30, 1.5f, 6.0f, 4.0f, PBLEND_ADDI},
    {"tank_drown.psc", {200, 225, 255, 220}, 24, 1.2f, 4.0f, 2.0f, PBLEND_BLND},
    {"plane_air_explosion.psc", {255, 150, 40, 255}, 30, 1.5f, 8.0f, 5.0f, PBLEND_ADDI},
    {"mine_splash.psc", {160, 130, 100, 255}, 16, 1.0f, 6.0f, 2.0f, PBLEND_BLND},
    {"building_explode.psc", {200, 170, 130, 255}, 30, 2.0f, 5.0f, 5.0f, PBLEND_BLND},
    {"tank_disappear.psc", {120, 200, 255, 255}, 20, 1.0f, 3.0f, 2.0f, PBLEND_ADDI},
    {"tank_disappear2.psc", {160, 220, 255, 255}, 20, 1.0f, 3.0f, 2.0f, PBLEND_ADDI},
    {"way_point.psc", {80, 255, 80, 255}, -1, 1.0f, 1.0f, 1.0f, PBLEND_ADDI},
    // The dust a low helicopter's downwash raises: it blows for as long as the helicopter hangs low.
    {"heli_dust.psc", {190, 170, 130, 170}, -1, 1.5f, 4.0f, 3.0f, PBLEND_BLND},
    // Shots: the machine gun's muzzle flash and the impacts of the base game mode.
    {"mgun_muzzle.psc", {255, 210, 120, 255}, 6, 0.12f, 3.0f, 0.4f, PBLEND_ADDI},
    // The cannons' muzzle flashes: the default one, the tank classes' own and their zoom-view variants, and
    // the turret machine gun's.
    {"tankmuzzle.psc", {255, 200, 90, 255}, 10, 0.15f, 6.0f, 1.2f, PBLEND_ADDI},
    // The mortar's ground mark where a shell will come down.
    {"bullseye.psc", {255, 60, 40, 200}, 4, 0.5f, 0.0f, 3.0f, PBLEND_BLND},
    // A flying rocket's flame and its smoke trail.
    {"rocket_fire.psc", {255, 170, 60, 255}, 8, 0.1f, 2.0f, 0.5f, PBLEND_ADDI},
    {"rocket_trail1.psc", {170, 170, 170, 160}, 20, 1.5f, 1.0f, 1.0f, PBLEND_BLND},
    {"tankmuzzle_mine.psc", {255, 190, 80, 255}, 10, 0.15f, 6.0f, 1.0f, PBLEND_ADDI},
    {"tankmuzzle_mine2.psc", {255, 200, 90, 255}, 10, 0.15f, 6.0f, 1.2f, PBLEND_ADDI},
    {"tankmuzzle_mine2_big.psc", {255, 180, 70, 255}, 12, 0.18f, 7.0f, 1.6f, PBLEND_ADDI},
    {"tankmuzzle_mine2_small.psc", {255, 215, 110, 255}, 8, 0.12f, 5.0f, 0.8f, PBLEND_ADDI},
    {"tankmuzzle_mgun_zoom.psc", {255, 220, 130, 255}, 6, 0.1f, 3.0f, 0.5f, PBLEND_ADDI},
    {"m_gun.psc", {255, 210, 120, 255}, 6, 0.12f, 3.0f, 0.4f, PBLEND_ADDI},
    {"smoke_light.psc", {170, 165, 155, 255}, 8, 0.8f, 2.0f, 1.0f, PBLEND_BLND},
    {"missile_explode_water.psc", {210, 230, 255, 255}, 20, 1.0f, 7.0f, 2.5f, PBLEND_NORM},
    // The race course's beam: a column of rising light at the next point.
    {"way_point_beam.psc", {120, 200, 255, 255}, -1, 2.0f, 8.0f, 1.5f, PBLEND_ADDI},
    // The convoy route's end: a taller, warmer beam.
    {"way_point_beam2.psc", {255, 170, 60, 255}, -1, 2.5f, 10.0f, 1.5f, PBLEND_ADDI},
    // A resource lying on the gathering field: a short green beam.
    {"way_point_beam3.psc", {110, 255, 120, 255}, -1, 1.5f, 6.0f, 1.0f, PBLEND_ADDI},
    // Wrecks: burning and exploding planes, exploding and sinking ships with their waves and splashes.
    {"plane_burn_air.psc", {255, 120, 30, 255}, -1, 1.0f, 2.0f, 2.0f, PBLEND_ADDI},
    // A flying airplane's damage: its smoke trail (the player's lighter), the burning look, the debris it sheds
    // when it breaks up, a touch of scenery and the spray it raises flying low.
    {"plane_smoke_enemy_01.psc", {50, 50, 50, 200}, -1, 2.5f, 1.0f, 1.5f, PBLEND_BLND},
    {"plane_smoke_player_01.psc", {110, 110, 110, 180}, -1, 2.0f, 1.0f, 1.2f, PBLEND_BLND},
    {"airplane_ablaze.psc", {255, 120, 30, 255}, -1, 0.8f, 2.0f, 1.5f, PBLEND_ADDI},
    {"plane_debris.psc", {90, 90, 90, 255}, 16, 2.0f, 6.0f, 0.6f, PBLEND_BLND},
    {"plane_debris_enemy.psc", {70, 60, 50, 255}, 16, 2.0f, 6.0f, 0.6f, PBLEND_BLND},
    {"plane_env_col.psc", {200, 180, 140, 255}, 12, 0.8f, 4.0f, 1.0f, PBLEND_BLND},
    {"snow_env.psc", {235, 240, 245, 200}, 6, 1.0f, 3.0f, 2.0f, PBLEND_NORM},
    {"plane_explode_air.psc", {255, 150, 40, 255}, 30, 1.5f, 8.0f, 5.0f, PBLEND_ADDI},
    {"plane_explode_ground.psc", {230, 130, 50, 255}, 30, 1.5f, 7.0f, 5.0f, PBLEND_ADDI},
    {"plane_explode_water.psc", {210, 230, 255, 255}, 30, 1.5f, 7.0f, 4.0f, PBLEND_NORM},
    {"plane_explode_building.psc", {220, 180, 130, 255}, 30, 1.5f, 6.0f, 5.0f, PBLEND_BLND},
    {"ship_explode_01.psc", {255, 140, 40, 255}, 24, 1.5f, 8.0f, 6.0f, PBLEND_ADDI},
    {"ship_carr_wave.psc", {230, 240, 255, 255}, 16, 2.0f, 4.0f, 12.0f, PBLEND_NORM},
    {"ship_bttl_wave.psc", {230, 240, 255, 255}, 14, 2.0f, 4.0f, 9.0f, PBLEND_NORM},
    {"ship_boat_wave.psc", {230, 240, 255, 255}, 12, 2.0f, 3.0f, 6.0f, PBLEND_NORM},
    {"ship_gibs_water.psc", {220, 235, 255, 255}, 12, 1.0f, 6.0f, 3.0f, PBLEND_NORM},
    {"ship_sink_01.psc", {240, 245, 255, 255}, 16, 3.0f, 1.0f, 8.0f, PBLEND_NORM},
    // The maps' ambient wind effects that the nature effects start ahead of the camera.
    {"dust_in_wind.psc", {190, 170, 130, 160}, 10, 3.0f, 2.0f, 3.0f, PBLEND_BLND},
    {"paper_in_wind.psc", {235, 235, 225, 255}, 6, 3.0f, 3.0f, 0.4f, PBLEND_BLND},
    {"leafs_in_wind.psc", {120, 150, 60, 255}, 8, 3.0f, 3.0f, 0.4f, PBLEND_BLND},
    {"soot_in_wind.psc", {60, 60, 60, 200}, 10, 3.0f, 2.0f, 2.0f, PBLEND_BLND},
    // Trains: the engine's trail and standing smoke, and the blast of a car leaving the rails
    // ("eplosion4_gnd.psc" is the other one).
    {"smoke_train_trail.psc", {90, 90, 95, 255}, -1, 2.5f, 3.0f, 2.5f, PBLEND_BLND},
    {"smoke_train.psc", {120, 120, 125, 255}, -1, 3.0f, 1.5f, 2.0f, PBLEND_BLND},
    {"big_ground_explosion.psc", {210, 140, 70, 255}, 36, 1.8f, 7.0f, 6.0f, PBLEND_BLND},
};

PKeyFrame* PscKey(float time, float value, Color colour)
{
    PKeyFrame* k = new PKeyFrame();
    k->time = time;
    k->floatValMin = k->floatValMax = value;
    k->colorMin = k->colorMax = colour;
    return k;
}

PAnimComponent* PscComponent(int type, std::initializer_list<PKeyFrame*> keys)
{
    PAnimComponent* c = new PAnimComponent();
    c->type = type;
    for (PKeyFrame* k : keys)
        c->keyFrames.PushItem(k);
    return c;
}

bool PscWrite(const DatagenContext& ctx, const PscLook& look)
{
    PConfig config;
    PGroup* g = new PGroup();
    g->SetName(look.name);
    g->blend = look.blend;
    g->countMin = g->countMax = look.count;
    // An endless marker emits steadily; bursts come out at once.
    g->spawnInterval = look.count < 0 ? 0.25f : 0.0f;
    g->lifeMin = look.life * 0.8f;
    g->lifeMax = look.life;
    g->angleMax = 60.0f;
    g->animIdMin = 0;
    g->animIdMax = 3;
    g->animLightMap = 4;
    g->maskIndex = 4;
    g->rotStartMax = 360.0f;
    const Color clear{look.colour.r, look.colour.g, look.colour.b, 0};
    g->animComponents.PushItem(PscComponent(TPK_SIZE, {PscKey(0, look.size * 0.5f, {}), PscKey(1, look.size, {})}));
    g->animComponents.PushItem(PscComponent(TPK_SPEED, {PscKey(0, look.speed, {}), PscKey(1, 0.0f, {})}));
    g->animComponents.PushItem(PscComponent(TPK_ASPECT, {PscKey(0, 1.0f, {})}));
    g->animComponents.PushItem(PscComponent(TPK_ROTATION_SPEED, {PscKey(0, 1.0f, {})}));
    g->animComponents.PushItem(PscComponent(TPK_COLOR, {PscKey(0, 0, look.colour), PscKey(1, 0, clear)}));
    config.groups.PushItem(g);
    DataBufferExpandable buffer(4096);
    if (!config.Write(&buffer))
        return false;
    return DatagenWriteFile(ctx.dataDir + "FX/" + look.name, buffer.GetData(), size_t(buffer.GetPos()));
}

// A 3 x 3 grid of 64-pixel cells: light maps are radial glows of nine strengths, masks soft discs of nine
// sizes, so every cell index shows something different.
bool PscWriteGrid(const std::string& path, bool mask)
{
    const int cell = 64, side = cell * 3;
    std::vector<uint8_t> rgba(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const int k = (y / cell) * 3 + x / cell;
            const float dx = float(x % cell) + 0.5f - cell * 0.5f, dy = float(y % cell) + 0.5f - cell * 0.5f;
            const float r = std::sqrt(dx * dx + dy * dy) / (cell * 0.5f);
            float v;
            if (mask)
                v = r < 0.4f + 0.06f * float(k) ? 1.0f : 0.0f;
            else
                v = std::fmax(0.0f, 1.0f - r) * (0.3f + 0.7f * float(k) / 8.0f);
            const uint8_t b = uint8_t(std::fmin(255.0f, v * 255.0f));
            uint8_t* p = &rgba[(size_t(y) * side + x) * 4];
            p[0] = p[1] = p[2] = b;
            p[3] = mask ? b : 255;
        }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return stbi_write_png(path.c_str(), side, side, 4, rgba.data(), side * 4) != 0;
}

// The bullets drawer's textures, headerless RGBA8 pixels: the trail "data/particles/rocketsmoke.raw"
// (512 x 8: bright along the middle rows, fading across and toward its far end) and the glow
// "data/particles/bullet.raw" (64 x 64: a soft round spot, white in the centre).
bool ShotWriteRaw(const DatagenContext& ctx)
{
    std::vector<uint8_t> trail(512 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 512; ++x)
        {
            const float across = 1.0f - std::fabs((float(y) + 0.5f) / 4.0f - 1.0f);
            const float along = 1.0f - float(x) / 600.0f;
            const uint8_t v = uint8_t(std::fmin(255.0f, 255.0f * across * along));
            uint8_t* p = &trail[(size_t(y) * 512 + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    std::vector<uint8_t> glow(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const float dx = float(x) + 0.5f - 32.0f, dy = float(y) + 0.5f - 32.0f;
            const float r = std::sqrt(dx * dx + dy * dy) / 32.0f;
            const uint8_t v = uint8_t(std::fmin(255.0f, 255.0f * std::fmax(0.0f, 1.0f - r * r)));
            uint8_t* p = &glow[(size_t(y) * 64 + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return DatagenWriteFile(ctx.dataDir + "particles/rocketsmoke.raw", trail.data(), trail.size()) &&
           DatagenWriteFile(ctx.dataDir + "particles/bullet.raw", glow.data(), glow.size());
}

bool GenerateParticleEffects(const DatagenContext& ctx)
{
    if (!ShotWriteRaw(ctx))
        return false;
    RegisterParticleConfigClasses();
    for (const PscLook& look : kPscLooks)
        if (!PscWrite(ctx, look))
            return false;
    return PscWriteGrid(ctx.dataDir + "FX/lightmaps.png", false) && PscWriteGrid(ctx.dataDir + "FX/masks.png", true);
}
} // namespace

DATAGEN_STEP(particle_effects, 45, GenerateParticleEffects);
