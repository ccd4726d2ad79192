// The ground units' models drawn by a real device (Xvfb, Mesa) and read back: seen from above, the cannon's
// barrel lies where its yaw turns it and the truck's front wheel shows steered; seen from the side, the
// raised artillery's barrel reaches up where the lowered one lies level, and the truck's canvas changes its
// frame as it drives; a tank's wreck lies drawn, darker than the tank intact, until its time ends, then nothing
// is; a hit hull or turret draws darker in its own place. The frames go to test-output/ground_units_*.png.
#include "ModelScreenFixture.h"

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/TankAsmConfig.h"
#include "Game/GameMap/Script/defs/DeathTankDef.h"
#include "Game/GameObjects/DeathTankObject.h"
#include "Game/GameObjects/GroundCanonModel.h"
#include "Game/GameObjects/GroundVehicleModel.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmEffect.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderStatePresets.h"

#include "stb_image_write.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Model space seen from above, scaled into the clip square: x stays x, -z is up the screen, y is depth.
Matrix TopView(float scale)
{
    Matrix m;
    m.m[0] = scale, m.m[1] = 0.0f, m.m[2] = 0.0f;
    m.m[4] = 0.0f, m.m[5] = 0.0f, m.m[6] = scale * 0.1f;
    m.m[8] = 0.0f, m.m[9] = -scale, m.m[10] = 0.0f;
    return m;
}

} // namespace

class GroundUnitsScreenTest : public ModelScreenTest
{
protected:
    // Whether any pixel of the 3 x 3 block at the clip point is not the clear colour.
    static bool Drawn(const std::vector<uint8_t>& px, float cx, float cy)
    {
        const int x0 = int((cx + 1.0f) * 0.5f * kSize), y0 = int((cy + 1.0f) * 0.5f * kSize);
        for (int y = std::max(y0 - 1, 0); y <= std::min(y0 + 1, kSize - 1); ++y)
            for (int x = std::max(x0 - 1, 0); x <= std::min(x0 + 1, kSize - 1); ++x)
            {
                const uint8_t* p = &px[size_t(y * kSize + x) * 4];
                if (!(p[0] < 8 && p[1] < 8 && p[2] > 247))
                    return true;
            }
        return false;
    }
    // The model's opaque parts drawn through the view into a cleared target, read back and saved.
    std::vector<uint8_t> Shoot(GameObjectModel& model, const Matrix& view, const std::string& png)
    {
        Clear();
        model.Render(view, PART_KIND_OPAQUE);
        std::vector<uint8_t> px = Read();
        Save(px, png);
        return px;
    }
    static int Covered(const std::vector<uint8_t>& px)
    {
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            n += !(px[i] < 8 && px[i + 1] < 8 && px[i + 2] > 247);
        return n;
    }
    // Mean of r + g + b over the drawn (not clear-coloured) pixels; 0 when nothing is drawn.
    static double MeanBrightness(const std::vector<uint8_t>& px)
    {
        double sum = 0.0;
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            if (!(px[i] < 8 && px[i + 1] < 8 && px[i + 2] > 247))
                sum += px[i] + px[i + 1] + px[i + 2], ++n;
        return n ? sum / n : 0.0;
    }
    // How many pixels are darker in `after` than in `before` by more than 24 (of r + g + b).
    static int Darkened(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after)
    {
        int n = 0;
        for (size_t i = 0; i + 3 < before.size() && i + 3 < after.size(); i += 4)
            n += after[i] + after[i + 1] + after[i + 2] + 24 < before[i] + before[i + 1] + before[i + 2];
        return n;
    }
    // The sample medium tank's cards into the build (the managers loaded; the caller unloads them).
    static bool MakeMediumBuild(StackCfg& build)
    {
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        for (const char* name : {"ClassMedium", "T10_Body", "T28_Turret", "Tracks_Basic", "Engine_Diesel", "Gun_Single", "AP"})
            if (!build.AddCardByName(name, 1, 1))
                return false;
        return true;
    }
    // The colour passes (1 and 2) of a tank model, or of an object drawing one (a wreck), into a cleared target,
    // read back and saved.
    template <typename Drawn>
    std::vector<uint8_t> ShootTank(Drawn& drawn, const std::string& png)
    {
        Clear();
        for (int pass : {1, 2})
        {
            drawn.Render(pass);
            device->depthState = DepthOff;
            device->rasterizerState = RasterNoCull;
        }
        std::vector<uint8_t> px = Read();
        Save(px, png);
        return px;
    }
    struct UnloadCards
    {
        ~UnloadCards()
        {
            DeleteAllEffects();
            CardDataMgr::GetInstance().Clear();
            ComponentMgr::GetInstance().Clear();
        }
    };
    // Seen from above and turned, scaled into the clip square.
    static Matrix TankPlace(float scale)
    {
        Matrix place = Matrix::Multiply(Matrix::MakeRotationY(0.8f), Matrix::MakeRotationX(1.5707963f));
        return Matrix::Multiply(place, Matrix::MakeUniformScale(scale));
    }
    // What TankObject::SpawnWreck does around the match's CreateObject: the dying tank's wreck, lying drawn for
    // 10 s.
    static DeathTankObject* MakeWreckOf(DeathTankDef& def, TankObject* tank)
    {
        def.dyingTank = tank;
        auto* wreck = new DeathTankObject(&def);
        def.dyingTank = nullptr;
        wreck->Create();
        wreck->SetLifetime(10.0f);
        wreck->SetTransform(TankPlace(0.15f));
        wreck->ForceVisibility(true);
        wreck->UpdateVisibility();
        return wreck;
    }
};

TEST_F(GroundUnitsScreenTest, CannonBarrelLiesWhereItsYawTurnsIt)
{
    GroundCanonModel model(nullptr);
    ASSERT_TRUE(Prepare(model, "data/models/vehicles/sample_cannon.POD"));
    const Matrix view = TopView(0.3f);
    const struct
    {
        float yaw;
        float ahead, left; // clip points where the barrel lies, and where it does not
        const char* png;
    } rows[] = {{0.0f, 0.0f, 0.0f, "ground_units_cannon_0.png"}, {1.5707963f, 0.0f, 0.0f, "ground_units_cannon_90.png"}};
    std::vector<uint8_t> frames[2];
    for (int i = 0; i < 2; ++i)
    {
        model.yaw = rows[i].yaw;
        model.Pose();
        frames[i] = Shoot(model, view, rows[i].png);
    }
    // Yaw 0: the barrel runs up the screen (-Z) from the turret; a quarter turn left lays it along -X.
    EXPECT_TRUE(Drawn(frames[0], 0.0f, 0.75f));
    EXPECT_FALSE(Drawn(frames[0], -0.75f, 0.0f));
    EXPECT_FALSE(Drawn(frames[1], 0.0f, 0.75f));
    EXPECT_TRUE(Drawn(frames[1], -0.75f, 0.0f));
    model.DeleteParts();
}

TEST_F(GroundUnitsScreenTest, RaisedArtilleryBarrelReachesHigherThanTheLoweredOne)
{
    ArtileryModel model(nullptr);
    ASSERT_TRUE(Prepare(model, "data/models/vehicles/artilery1.POD"));
    ASSERT_TRUE(model.HasClip());
    // Seen from its right: -Z (the barrel's way) to the right of the screen, up is up.
    Matrix view;
    const float s = 0.25f;
    view.m[0] = 0.0f, view.m[1] = 0.0f, view.m[2] = 0.1f * s;
    view.m[4] = 0.0f, view.m[5] = s, view.m[6] = 0.0f;
    view.m[8] = -s, view.m[9] = 0.0f, view.m[10] = 0.0f;
    view.m[13] = -0.5f;
    FrameTime = 1.0f / 24.0f;
    std::vector<uint8_t> frames[2];
    for (int i = 0; i < 2; ++i)
    {
        model.wantedPitch = i == 0 ? 0.0f : 0.5f;
        for (int k = 0; k < 600; ++k)
            model.Pose();
        frames[i] = Shoot(model, view, i == 0 ? "ground_units_artillery_lowered.png" : "ground_units_artillery_raised.png");
    }
    EXPECT_NEAR(model.MeasureElevation(), 0.5f, 0.07f);
    // Along the barrel: level at the pivot's height (1.3) when lowered, well above it when raised.
    EXPECT_TRUE(Drawn(frames[0], 0.6f, -0.175f));
    EXPECT_FALSE(Drawn(frames[0], 0.445f, 0.04f));
    EXPECT_TRUE(Drawn(frames[1], 0.445f, 0.04f));
    EXPECT_FALSE(Drawn(frames[1], 0.6f, -0.175f));
    model.DeleteParts();
}

// The truck's front-left wheel seen from close above (its centre in the middle of the frame): its tyre wall
// stands out of the round outline ahead of and behind the hub; steered, the wall lies turned and the place it
// held is empty.
TEST_F(GroundUnitsScreenTest, SteeredFrontWheelShowsTurned)
{
    GroundVehicleModel model;
    ASSERT_TRUE(Prepare(model, "data/models/vehicles/sample_truck.POD"));
    model.SetNoPhysics(true);
    ASSERT_EQ(model.GetWheels().Length(), 6);
    Matrix view = TopView(1.5f);
    view.m[12] = 1.5f * 1.1f; // the wheel at (-1.1, -2.5) to the frame's middle
    view.m[13] = -1.5f * 2.5f;
    std::vector<uint8_t> frames[2];
    for (int i = 0; i < 2; ++i)
    {
        // Standing (no spin), steering straight or fully right; the wheels follow the steer over a second.
        model.SetDriveState(0.0f, i == 0 ? 0.0f : 1.0f, 0.0f);
        for (int k = 0; k < 48; ++k)
            model.UpdatePose(Matrix(), 1.0f / 24.0f);
        frames[i] = Shoot(model, view, i == 0 ? "ground_units_wheel_straight.png" : "ground_units_wheel_steered.png");
    }
    // The outer wall's forward end, 0.41 m out and 0.4 m ahead of the hub (outside the round tyre).
    const float wallX = -1.5f * 0.4125f, wallY = 1.5f * 0.4f;
    EXPECT_TRUE(Drawn(frames[0], wallX, wallY));
    EXPECT_TRUE(Drawn(frames[0], wallX, -wallY));
    EXPECT_FALSE(Drawn(frames[1], wallX, wallY)) << "the steered wall left its straight place";
    // Turned half a radian (either way round), that end lies here.
    EXPECT_TRUE(Drawn(frames[1], -1.5f * 0.170f, 1.5f * 0.549f) || Drawn(frames[1], -1.5f * 0.554f, 1.5f * 0.153f));
    model.DeleteParts();
}

// The truck seen from its left side, driving: the canvas over its bed shows one of its three frames at a time,
// and two frames apart the drawn canvas differs.
TEST_F(GroundUnitsScreenTest, TruckCanvasFlipsItsFramesAsItDrives)
{
    GroundVehicleModel model;
    ASSERT_TRUE(Prepare(model, "data/models/vehicles/sample_truck.POD"));
    model.SetNoPhysics(true);
    ASSERT_EQ(model.GetCanvasParts().Length(), 3);
    // From the left: -Z (ahead) to the left of the screen, up is up; the bed's top edge fills the frame.
    Matrix view;
    const float s = 2.0f;
    view.m[0] = 0.0f, view.m[1] = 0.0f, view.m[2] = 0.01f;
    view.m[4] = 0.0f, view.m[5] = s, view.m[6] = 0.0f;
    view.m[8] = s, view.m[9] = 0.0f, view.m[10] = 0.0f;
    view.m[12] = -s * 1.3f, view.m[13] = -s * 2.1f; // the canvas's middle and top
    model.SetDriveState(10.0f, 0.0f, 1.0f);
    std::vector<uint8_t> frames[3];
    int shown[3] = {-1, -1, -1};
    int got = 0;
    for (int k = 0; k < 240 && got < 3; ++k)
    {
        model.UpdatePose(Matrix(), 1.0f / 24.0f);
        int visible = -1, count = 0;
        for (int c = 0; c < 3; ++c)
            if (model.GetCanvasParts()[c]->visible)
                visible = c, ++count;
        ASSERT_EQ(count, 1);
        if (std::find(shown, shown + got, visible) != shown + got)
            continue;
        shown[got] = visible;
        frames[got] = Shoot(model, view, "ground_units_canvas_" + std::to_string(visible) + ".png");
        ++got;
    }
    ASSERT_EQ(got, 3) << "every canvas frame showed";
    int differing = 0;
    for (size_t i = 0; i < frames[0].size(); i += 4)
        differing += frames[0][i] != frames[1][i] || frames[0][i + 2] != frames[1][i + 2] ||
                     frames[1][i] != frames[2][i] || frames[1][i + 2] != frames[2][i + 2];
    EXPECT_GT(differing, 0) << "the frames are drawn, not only switched";
    model.DeleteParts();
}

// A destroyed medium tank's wreck, seen from above and turned: made where it is drawn, it builds the tank's
// model in its damaged, burnt-out look and draws it where it lies, darker than the same tank intact at the same
// place; in the step after its time ends it vanishes and draws nothing more.
TEST_F(GroundUnitsScreenTest, TankWreckLiesDrawnDamagedUntilItsTimeEnds)
{
    UnloadCards unload;
    StackCfg build;
    ASSERT_TRUE(MakeMediumBuild(build));
    DeathTankDef def;
    def.SetName("tank_death");
    def.SetStack(&build);
    DeathTankObject wreck(&def);
    wreck.Create();
    TankAsmModel* model = wreck.GetTankModel();
    ASSERT_NE(model, nullptr) << "a wreck made where it is drawn has its tank's model";
    ASSERT_NE(model->GetRoot(), nullptr);
    GameObject tank(nullptr); // the dead tank it was
    wreck.SetDeathOwner(&tank);
    wreck.SetLifetime(0.51f); // 12.24 steps: not a whole number, which float sums may end either side of
    wreck.SetTurretAngles(0.6f, 0.1f);
    // Scaled into the clip square, seen from above: x stays x, -z runs up the screen, y is depth.
    const Matrix place = TankPlace(0.15f);
    wreck.SetTransform(place);
    wreck.ForceVisibility(true);
    wreck.UpdateVisibility();
    FrameTime = 1.0f / 24.0f;
    auto shoot = [&](const std::string& png) { return ShootTank(wreck, png); };
    wreck.Update();
    ASSERT_FALSE(wreck.HasVanished());
    EXPECT_EQ(model->GetRoot()->GetDamageLevel(), 1) << "the wreck wears the damaged look";
    EXPECT_TRUE(model->burntLook) << "and the burnt-out paint";
    const std::vector<uint8_t> lying = shoot("ground_units_wreck.png");
    const int covered = Covered(lying);
    EXPECT_GT(covered, kSize * kSize / 30) << "the hull is drawn";
    EXPECT_LT(covered, kSize * kSize);
    EXPECT_TRUE(Drawn(lying, 0.0f, 0.0f)) << "where it lies";
    {
        // The same build intact, from the same record (so in the same paint), where the wreck lies, its turret
        // turned as the wreck's.
        TankAsmModel intact;
        ASSERT_TRUE(intact.Build(wreck.GetAssembly(), 0));
        Matrix world;
        ASSERT_TRUE(model->GetRoot()->GetMatrix(1, world));
        intact.GetRoot()->SetMatrix(1, world);
        intact.ApplyTurretRotation(0.1f, 0.6f);
        intact.Update();
        const std::vector<uint8_t> whole = ShootTank(intact, "ground_units_wreck_intact.png");
        EXPECT_GT(Covered(whole), kSize * kSize / 30);
        EXPECT_TRUE(Drawn(whole, 0.0f, 0.0f));
        EXPECT_NE(lying, whole) << "a wreck does not look like the tank it was";
        EXPECT_GT(Darkened(whole, lying), kSize * kSize / 30) << "its hull and turret are drawn darker";
        EXPECT_LT(MeanBrightness(lying), 0.75 * MeanBrightness(whole));
    }
    // It lies 12 more steps (its time runs out in the last) and vanishes in the one after.
    int steps = 1;
    while (!wreck.HasVanished() && steps < 48)
    {
        wreck.Update();
        ++steps;
    }
    EXPECT_EQ(steps, 14);
    EXPECT_FALSE(model->burntLook) << "the model let go of is no longer burnt";
    EXPECT_EQ(Covered(shoot("ground_units_wreck_vanished.png")), 0) << "a vanished wreck draws nothing";
}

// A dying tank hands its own model to its wreck (made where it is drawn): the wreck draws that model, the tank's
// build in its paint, where it lies, and builds none; the tank keeps owning it. The wreck goes and gives the model
// back, shown as the tank restored it, when the tank lives again; a later wreck of the same tank takes it from an
// earlier one still lying; a tank deleted under its lying wreck takes its model back first, and a wreck deleted
// while lying leaves the tank its model.
TEST_F(GroundUnitsScreenTest, WreckShowsTheDyingTanksOwnModelWhichTheTankKeeps)
{
    UnloadCards unload;
    StackCfg build;
    ASSERT_TRUE(MakeMediumBuild(build));
    TankAsmConfig* record = build.GenerateTankAsm();
    ASSERT_NE(record, nullptr);
    auto* tank = new TankObject();
    tank->model = new TankAsmModel();
    ASSERT_TRUE(tank->model->Build(record, 0));
    tank->model->GetRoot()->SetOwnerTank(tank, true);
    TankAsmModel* own = tank->model;
    tank->SetEnabled(false);
    tank->SetState(GAMEOBJECT_WRECK); // no match: it spawns nothing itself
    DeathTankDef def;
    def.SetName("tank_death");
    def.SetStack(&build);
    auto makeWreck = [&]() { return MakeWreckOf(def, tank); };
    FrameTime = 1.0f / 24.0f;
    DeathTankObject* wreck = makeWreck();
    EXPECT_EQ(wreck->GetDeathOwner(), tank);
    ASSERT_EQ(wreck->GetTankModel(), own) << "the tank's own model, not one built from the build";
    EXPECT_TRUE(wreck->ShowsLentModel());
    EXPECT_EQ(tank->GetModelBorrower(), wreck);
    EXPECT_EQ(own->GetRoot()->GetOwnerTank(), static_cast<void*>(tank)) << "its parts stay bound to the tank";
    wreck->Update();
    ASSERT_FALSE(wreck->HasVanished());
    EXPECT_EQ(own->GetRoot()->GetDamageLevel(), 1);
    EXPECT_TRUE(own->burntLook);
    const std::vector<uint8_t> lying = ShootTank(*wreck, "ground_units_wreck_handed_over.png");
    EXPECT_GT(Covered(lying), kSize * kSize / 30) << "the tank's model is drawn";
    EXPECT_TRUE(Drawn(lying, 0.0f, 0.0f)) << "where the wreck lies";

    // The tank lives again: at its next step the wreck goes and gives the model back as the tank restored it.
    tank->SetEnabled(true);
    tank->SetState(GAMEOBJECT_ALIVE);
    wreck->Update();
    EXPECT_TRUE(wreck->HasVanished());
    EXPECT_EQ(wreck->GetTankModel(), nullptr);
    EXPECT_EQ(tank->GetModelBorrower(), nullptr);
    EXPECT_EQ(tank->model, own);
    EXPECT_TRUE(own->visible) << "the going wreck does not hide the living tank";
    EXPECT_FALSE(own->burntLook);
    EXPECT_EQ(own->GetRoot()->GetDamageLevel(), 0);
    delete wreck;
    EXPECT_EQ(tank->model, own);

    // It dies again, twice before the first new wreck steps: the second takes the model from the first.
    tank->SetEnabled(false);
    tank->SetState(GAMEOBJECT_WRECK);
    DeathTankObject* first = makeWreck();
    DeathTankObject* second = makeWreck();
    EXPECT_EQ(first->GetTankModel(), nullptr);
    EXPECT_EQ(second->GetTankModel(), own);
    EXPECT_EQ(tank->GetModelBorrower(), second);
    first->Update();
    EXPECT_TRUE(first->HasVanished()) << "a drawn wreck without a model goes";
    second->Update();
    EXPECT_FALSE(second->HasVanished());
    delete first;
    EXPECT_EQ(tank->GetModelBorrower(), second);

    // A wreck deleted while it lies leaves the tank its model.
    delete second;
    EXPECT_EQ(tank->GetModelBorrower(), nullptr);
    EXPECT_EQ(tank->model, own);
    EXPECT_NE(own->GetRoot(), nullptr);

    // The tank deleted (gone from the match) under its lying wreck: the wreck lets go before the model goes,
    // and goes at its next step; deleting it then deletes nothing twice.
    DeathTankObject* last = makeWreck();
    ASSERT_EQ(last->GetTankModel(), own);
    delete tank;
    EXPECT_EQ(last->GetTankModel(), nullptr);
    last->Update();
    EXPECT_TRUE(last->HasVanished());
    delete last;
}

// A tank that burns as it dies burns on as its wreck. The match disables the dead tank in the step its wreck
// took its model: that leaves the fires and smoke on the lent model burning for the wreck, which puts them out
// when it gives the model back (here: the tank lives again).
TEST_F(GroundUnitsScreenTest, WreckBurnsOnWithTheFiresOfTheDyingTank)
{
    UnloadCards unload;
    StackCfg build;
    ASSERT_TRUE(MakeMediumBuild(build));
    ASSERT_NE(build.GenerateTankAsm(), nullptr);
    // The tank's model: the generated build of every part kind, whose hull and turret carry effect markers.
    TankAsmConfig record;
    ASSERT_TRUE(TankAsmModel::LoadBuildRecord("sample_all_parts", record));
    auto* tank = new TankObject();
    tank->model = new TankAsmModel();
    ASSERT_TRUE(tank->model->Build(&record, 0));
    TankAsmPart* root = tank->model->GetRoot();
    root->SetOwnerTank(tank, true);
    root->CreateDamageEffects(true);
    FrameTime = 1.0f / 24.0f;
    // The emitters whose fire or smoke is burning, over the whole part tree.
    auto burning = [&] {
        int n = 0;
        std::vector<TankAsmPart*> parts{root};
        while (!parts.empty())
        {
            TankAsmPart* part = parts.back();
            parts.pop_back();
            for (TankAsmPart* child : part->GetChildren())
                parts.push_back(child);
            for (AsmEffect* effect : part->GetEffects())
                if (effect->GetKind() == kAsmEffectDamage)
                    for (const AsmEffect::EffData* e : effect->GetEmitters())
                        n += e->started && e->system && e->number != kAsmDamageSparks;
        }
        return n;
    };
    // Nearly dead, in its damaged looks: the fires start.
    root->SetDamageLevel(1, true);
    root->SendEvent(13, 1000.0f);
    root->SendEvent(12, 10.0f);
    for (int i = 0; i < 3; ++i)
        tank->model->Update();
    const int fires = burning();
    ASSERT_GT(fires, 0) << "a tank at 1% of its life burns";

    // It dies: its wreck takes the model, then the match disables the tank.
    root->SendEvent(12, 0.0f);
    tank->SetEnabled(false);
    tank->SetState(GAMEOBJECT_WRECK); // no match: it spawns nothing itself
    DeathTankDef def;
    def.SetName("tank_death");
    def.SetStack(&build);
    DeathTankObject* wreck = MakeWreckOf(def, tank);
    ASSERT_EQ(wreck->GetTankModel(), tank->model);
    Message_ObjectDisabled disabled;
    disabled.object = tank;
    tank->OnMessage(&disabled);
    for (int i = 0; i < 3; ++i)
        wreck->Update();
    ASSERT_FALSE(wreck->HasVanished());
    EXPECT_EQ(burning(), fires) << "the wreck burns on with the dying tank's fires";

    // The tank lives again: the wreck goes and its fires with it.
    tank->SetEnabled(true);
    tank->SetState(GAMEOBJECT_ALIVE);
    wreck->Update();
    EXPECT_TRUE(wreck->HasVanished());
    EXPECT_EQ(burning(), 0) << "the wreck's fires end with it";
    delete wreck;

    delete tank;
}

// A medium tank hit in a match: its hull or its turret at damage level 1 keeps its outline and is drawn
// darker than intact, each in its own place; back at level 0 it is drawn as before.
TEST_F(GroundUnitsScreenTest, DamagedHullAndTurretDrawDarkerThanIntact)
{
    UnloadCards unload;
    StackCfg build;
    ASSERT_TRUE(MakeMediumBuild(build));
    TankAsmConfig* record = build.GenerateTankAsm();
    ASSERT_NE(record, nullptr);
    TankAsmModel model;
    ASSERT_TRUE(model.Build(record, 0));
    ASSERT_NE(model.GetMeshIndexer(), nullptr) << "drawn in one batch, as in a match";
    ASSERT_NE(model.GetTurret(), nullptr);
    model.GetRoot()->SetMatrix(1, TankPlace(0.25f)); // close: the turret covers some hundred pixels
    model.ApplyTurretRotation(0.1f, 0.6f);
    model.Update();
    const std::vector<uint8_t> intact = ShootTank(model, "ground_units_tank_intact.png");
    ASSERT_GT(Covered(intact), kSize * kSize / 30);
    const struct
    {
        const char* name;
        bool turret;
    } rows[] = {{"hull", false}, {"turret", true}};
    std::vector<uint8_t> damaged[2];
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(rows[i].name);
        TankAsmPart* part = rows[i].turret ? model.GetTurret() : model.GetRoot();
        part->SetDamageLevel(1, false);
        model.Update();
        damaged[i] = ShootTank(model, std::string("ground_units_tank_damaged_") + rows[i].name + ".png");
        part->SetDamageLevel(0, false);
        model.Update();
        EXPECT_EQ(Covered(damaged[i]), Covered(intact)) << "the same outline";
        EXPECT_GT(Darkened(intact, damaged[i]), kSize * kSize / 50) << "the damaged part is drawn darker";
        EXPECT_LT(MeanBrightness(damaged[i]), MeanBrightness(intact));
        EXPECT_EQ(ShootTank(model, "ground_units_tank_repaired.png"), intact) << "level 0 is the intact look again";
    }
    EXPECT_NE(damaged[0], damaged[1]) << "hull and turret darken different pixels";
}
