// The game-object base: ids, creation from a definition, states and destruction, the game mode's lists and
// messages, visibility and level of detail, transforms and the attached light.
#include "GameObjects/VectorNear.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/EnvironmentFlags.h"
#include "SDK/Graphics/LightManager.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/utils/CameraDistanceCache.h"
#include "SDK/utils/Debug.h"
#include "support/ReportCount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Records the creation steps and destruction callbacks.
struct RecordingObject : GameObject
{
    explicit RecordingObject(ObjectDef* def = nullptr) : GameObject(def) {}
    // The first five steps record their name and then run the base step, so the order is logged
    // while the object is really created.
    void Init() override { steps.push_back("Init"); GameObject::Init(); }
    void CreateModel() override { steps.push_back("CreateModel"); GameObject::CreateModel(); }
    void ApplyDefTransform() override { steps.push_back("ApplyDefTransform"); GameObject::ApplyDefTransform(); }
    void CreatePhysics() override { steps.push_back("CreatePhysics"); GameObject::CreatePhysics(); }
    void CreateWeapons() override { steps.push_back("CreateWeapons"); GameObject::CreateWeapons(); }
    // This step and the next two only record. In particular no stealth component is made, which
    // leaves the member free for GiveStealth.
    void CreateHitsInformation() override { steps.push_back("CreateHitsInformation"); }
    void CreateStealth() override { steps.push_back("CreateStealth"); }
    void PostCreate() override { steps.push_back("PostCreate"); }
    void OnDestroyed(int) override { ++destroyedCalls; }
    // Hands over a component made with new. The object owns it from then on, so the tests do not
    // delete it.
    void GiveStealth(GameObjectStealth* s) { m_stealth = s; }
    std::vector<std::string> steps;
    int destroyedCalls = 0;
};

struct RecordingDef : ObjectDef
{
    // SpawnObject gets its object from this hook and the caller owns the result, which is why the
    // tests put it into a unique_ptr or delete it.
    GameObject* NewGameObject() override { return new RecordingObject(this); }
};

struct CountingStealth : GameObjectStealth
{
    // Stores the bare address without calling the base. The tests only compare it, as the object
    // may already be gone when they look.
    void ForgetObject(GameObject* other) override { forgotten.push_back(other); }
    std::vector<GameObject*> forgotten;
};

struct CountingWeapon : Weapon
{
    void UpdateReload() override { ++updates; }
    int updates = 0;
};

// A model whose local box and sphere are given, with no meshes.
std::unique_ptr<Model> BoxModel(const Vector3& min, const Vector3& max)
{
    auto model = std::make_unique<Model>();
    model->boundsMin = min;
    model->boundsMax = max;
    model->boundsCentre = (min + max) * 0.5f;
    // Half the diagonal: a box from -1 to 1 on each axis has the diagonal sqrt(12) = 3.46 and so
    // the radius 1.73.
    model->boundsRadius = (max - min).Length() * 0.5f;
    return model;
}
} // namespace

class GameObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearObjectIds();
        g_reports = 0;
        SetAssertAnswerOverride(CountReport);
        mode = new GameMode();
        // Must come before any object is created or added, since objects reach the lists, the
        // messages and the distances through the current mode.
        SetCurrentGameMode(mode);
        FrameTime = 1.0f / 24.0f;
        // A global that the light test switches on. Clearing it here keeps a test that stopped
        // half-way from taking the light away in the next one.
        EnvironmentNoLightFlag = false;
    }
    void TearDown() override
    {
        // The view is static and shared by all objects, so it must not carry over into another
        // test.
        GameObject::SetVisibilityView(nullptr);
        SetCurrentGameMode(nullptr);
        SetAssertAnswerOverride(nullptr);
        ClearObjectIds();
    }
    // A camera at the origin looking down -z with the given vertical field of view (radians).
    void LookDownZ(float fov)
    {
        GameObjectView view =
            GameObjectView::FromMatrices(Matrix(), Matrix::MakePerspective(fov, 1.0f, 0.1f, 1000.0f));
        GameObject::SetVisibilityView(&view);
    }
    GameMode* mode = nullptr;
};

TEST_F(GameObjectTest, IdsAreTheLowestFreeAndAFullTableGivesMinusOne)
{
    std::vector<std::unique_ptr<GameObject>> objects;
    // Takes every id from 0 to 1023 in order, with no report. The next object finds none free: it
    // still exists, but with id -1 and one report.
    for (int i = 0; i < MAX_GAMEOBJECT_ID; ++i)
    {
        objects.push_back(std::make_unique<GameObject>());
        objects.back()->Create();
    }
    EXPECT_EQ(objects[0]->GetId(), 0);
    EXPECT_EQ(objects[1023]->GetId(), 1023);
    EXPECT_EQ(g_reports, 0);

    GameObject extra;
    extra.Create();
    EXPECT_EQ(extra.GetId(), -1);
    EXPECT_EQ(g_reports, 1);

    // Destroying the object frees its id. 17 is then the only free one, and the next object must
    // get it.
    objects[17].reset();
    EXPECT_FALSE(IsObjectIdUsed(17));
    GameObject again;
    again.Create();
    EXPECT_EQ(again.GetId(), 17);

    // Ids outside the table are ignored by every helper.
    for (int id : {-1, 1024, 5000})
    {
        // Marking and freeing are tried on both sides of the table. 1024 is the first index past
        // the end, and the check of 1023 below shows that its neighbour was not touched.
        MarkObjectIdUsed(id);
        EXPECT_FALSE(IsObjectIdUsed(id));
        FreeObjectId(id);
    }
    EXPECT_TRUE(IsObjectIdUsed(1023));

    RecordingDef noId;
    noId.noId = true;
    GameObject* none = noId.SpawnObject();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetId(), -1);
    // The object takes itself out of its definition when it dies, so the definition no longer
    // points to it.
    delete none;
    EXPECT_EQ(noId.GetObject(), nullptr);
}

TEST_F(GameObjectTest, SpawnRunsTheEightCreationStepsAndReadsTheDefinition)
{
    auto model = BoxModel(Vector3(-1, 0, -2), Vector3(1, 2, 2));
    RecordingDef def;
    def.SetName("Bunker");
    def.model = model.get();
    def.startLife = 40.0f;
    def.maxLife = 50.0f;
    def.showOnMap = true;
    def.iconFrame = 7;
    def.lightOn = true;
    auto* object = static_cast<RecordingObject*>(def.SpawnObject());
    ASSERT_NE(object, nullptr);
    // Declared after the definition and the model, so the object dies first: its destructor still
    // clears the pointer in the definition.
    std::unique_ptr<GameObject> owner(object);
    EXPECT_EQ(def.GetObject(), object);
    const std::vector<std::string> expected = {"Init",          "CreateModel",           "ApplyDefTransform",
                                               "CreatePhysics", "CreateWeapons",         "CreateHitsInformation",
                                               "CreateStealth", "PostCreate"};
    EXPECT_EQ(object->steps, expected);
    EXPECT_EQ(object->GetLife(), 40.0f);
    EXPECT_EQ(object->GetMaxLife(), 50.0f);
    EXPECT_EQ(object->GetModel(), model.get());
    EXPECT_EQ(object->GetHudIconFrame(), 7);
    // Nothing has tested the object against a view yet, so it starts as not drawn.
    EXPECT_EQ(object->GetLodLevel(), LOD_HIDDEN);
    // A new object starts with mode 1, unlike a revived one, whose mode goes to 0.
    EXPECT_EQ(object->GetAttackerMode(), 1);
    EXPECT_TRUE(object->IsLightWanted());
    EXPECT_EQ(std::u16string(object->GetName()), u"Bunker");
    EXPECT_TRUE(object->IsDefKindOf(ObjectDef::s_typeId));
    // The kind test follows inheritance one way: a plain definition is not an actor definition,
    // while an actor definition does count as an object definition.
    EXPECT_FALSE(object->IsDefKindOf(ActorDef::s_typeId));
    EXPECT_EQ(object->GetDefClassId(), ObjectDef::s_typeId);
    // Shown on the map only while enabled and alive.
    EXPECT_FALSE(object->IsShownOnMap());
    // The definition's showOnMap is not enough: the same living object was not shown a line
    // earlier, and only enabling it makes the difference.
    object->SetEnabled(true);
    EXPECT_TRUE(object->IsShownOnMap());

    // Display names are cut at 63 units; the object keeps its own copy.
    std::u16string longName(100, u'x');
    object->SetName(longName.c_str());
    longName[0] = u'y';
    EXPECT_EQ(std::u16string(object->GetDisplayName()).size(), 63u);
    EXPECT_EQ(object->GetName()[0], u'x');
}

TEST_F(GameObjectTest, WithoutDefinitionQueriesReportAndAnswerSafely)
{
    GameObject object;
    object.Create();
    EXPECT_EQ(object.GetName(), nullptr);
    EXPECT_EQ(object.GetHudIconFrame(), -1);
    EXPECT_EQ(object.GetMass(), 1.0f);
    EXPECT_EQ(object.GetRadius(), 1.0f);
    EXPECT_FALSE(object.IsDefKindOf(ObjectDef::s_typeId));
    EXPECT_EQ(object.GetDefClassId(), -1);
    // The scale of 2 must vanish from the axes. The translation stays as it is, because without a
    // definition there is no model box whose centre could shift it.
    Matrix scaled = Matrix::MakeScale(2, 2, 2);
    scaled.SetTranslation(Vector3(1, 2, 3));
    Matrix out;
    object.NormalizeTransform(scaled, out);
    ExpectNear(out.GetColumn3(0), Vector3(1, 0, 0));
    ExpectNear(out.GetTranslation(), Vector3(1, 2, 3));
    // Six queries and one NormalizeTransform ran and gave three reports, so at least four of them
    // answer with their default in silence.
    EXPECT_EQ(g_reports, 3);
    // Index 0 is past the end of an empty weapon list and -1 lies before it. Both give null.
    EXPECT_EQ(object.GetWeaponAt(0), nullptr);
    EXPECT_EQ(object.GetWeaponAt(-1), nullptr);
}

TEST_F(GameObjectTest, ActorDefinitionsGiveThePrimaryActorAndValue)
{
    struct Def : ActorDef
    {
        GameObject* NewGameObject() override { return new GameObject(this); }
    };
    // Only actor id 0 is primary. The value -1 must not pass for it, so a test such as "not above
    // 0" would be wrong.
    const struct
    {
        int actorId;
        bool primary;
    } cases[] = {{0, true}, {3, false}, {-1, false}};
    for (const auto& c : cases)
    {
        Def def;
        def.actorId = c.actorId;
        def.actorValue = 1234;
        std::unique_ptr<GameObject> object(def.SpawnObject());
        EXPECT_EQ(object->IsPrimaryActor(), c.primary) << c.actorId;
        EXPECT_EQ(object->GetActorValue(), 1234);
        EXPECT_TRUE(object->IsDefKindOf(ObjectDef::s_typeId));
    }
}

TEST_F(GameObjectTest, DefinitionTransformAndNormalizedPhysicsTransform)
{
    auto model = BoxModel(Vector3(0, 0, 0), Vector3(2, 4, 6)); // centre (1, 2, 3)
    RecordingDef def;
    // The model's origin is a corner of its box and not the centre, so that the shift by the
    // centre shows in the physics transform below.
    def.model = model.get();
    def.pos = Vector3(10, 0, -5);
    def.rot = Vector3(0, 3.14159265f / 2, 0); // a quarter turn about y
    def.scl = Vector3(2, 3, 4);
    std::unique_ptr<GameObject> object(def.SpawnObject());

    // The rotated x axis (0, 0, -1) carries scale x; y carries 3; the rotated z axis (1, 0, 0) carries 4.
    const Matrix& t = object->GetTransform();
    ExpectNear(t.GetColumn3(0), Vector3(0, 0, -2));
    ExpectNear(t.GetColumn3(1), Vector3(0, 3, 0));
    ExpectNear(t.GetColumn3(2), Vector3(4, 0, 0));
    ExpectNear(t.GetTranslation(), Vector3(10, 0, -5));
    ExpectNear(object->GetPosition(), Vector3(10, 0, -5));
    // The scale is read back as given, axis by axis, although the quarter turn has swapped the
    // directions that x and z point in.
    ExpectNear(object->GetScale(), Vector3(2, 3, 4));
    ExpectNear(object->GetDirection(), Vector3(-1, 0, 0)); // forward -z turned a quarter to -x
    // The inverse must follow each change of the transform. Multiplied together the two give the
    // identity, with a small tolerance for rounding.
    Matrix product = Matrix::Multiply(t, object->GetInverseTransform());
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product.m[i], Matrix().m[i], 1e-4f) << i;
    // The world box of the model: x from 10 + 0..6 (z scaled by 4 onto x), z from -5 - 0..4.
    ExpectNear(object->GetBounds().GetMin(), Vector3(10, 0, -9));
    // Upper corner: 10 + 6 * 4 = 34 on x and 4 * 3 = 12 on y. On z the model's x runs backwards, 2
    // * 2 = 4 down from -5, so the lower corner has -9 and this one -5.
    ExpectNear(object->GetBounds().GetMax(), Vector3(34, 12, -5));

    // Physics transform: unit axes, translation moved by the scaled box centre along them.
    Matrix out;
    object->NormalizeTransform(t, out);
    ExpectNear(out.GetColumn3(0), Vector3(0, 0, -1));
    ExpectNear(out.GetColumn3(1), Vector3(0, 1, 0));
    ExpectNear(out.GetColumn3(2), Vector3(1, 0, 0));
    // (10, 0, -5) + (0, 0, -1) * 2*1 + (0, 1, 0) * 3*2 + (1, 0, 0) * 4*3
    ExpectNear(out.GetTranslation(), Vector3(22, 6, -7));
    EXPECT_FLOAT_EQ(out.m[15], 1.0f);
}

TEST_F(GameObjectTest, StateChangesCallOnDestroyedOnceAndRevivalClearsTheAttacker)
{
    RecordingObject attacker;
    attacker.Create();
    RecordingObject object;
    object.Create();

    // Becoming destroyed sets the delay to 4, whatever was there before, so the 0.5 does not last.
    object.SetDeathDelay(0.5f);
    object.SetState(GAMEOBJECT_DESTROYED);
    object.SetState(GAMEOBJECT_DESTROYED);
    EXPECT_EQ(object.destroyedCalls, 1);
    EXPECT_EQ(object.GetDeathDelay(), 4.0f);
    // From destroyed to wreck the object was already dead, so the callback does not run a second
    // time.
    object.SetState(GAMEOBJECT_WRECK);
    EXPECT_EQ(object.destroyedCalls, 1);

    RecordingObject wreck;
    wreck.Create();
    // A living object may become a wreck directly. It leaves the living state here, so the
    // callback runs once.
    wreck.SetState(GAMEOBJECT_WRECK);
    EXPECT_EQ(wreck.destroyedCalls, 1);
    wreck.SetAttacker(&attacker);
    wreck.SetAttackerMode(5);
    // Going back to the living state drops the old attacker and its mode; otherwise the revived
    // object would still name whoever destroyed it.
    wreck.SetState(GAMEOBJECT_ALIVE);
    EXPECT_EQ(wreck.GetAttacker(), nullptr);
    EXPECT_EQ(wreck.GetAttackerMode(), 0);

    // Reset and respawn bring back a fresh living object.
    object.SetExplosion(1, 2.0f);
    // Respawn has to undo several things at once: the object is a wreck with an explosion running,
    // and ends alive, at full life and with the explosion state at 0.
    object.Respawn();
    EXPECT_EQ(object.GetState(), GAMEOBJECT_ALIVE);
    EXPECT_EQ(object.GetLife(), object.GetMaxLife());
    EXPECT_EQ(object.GetExplosionState(), 0);
}

TEST_F(GameObjectTest, DestructionClearsOtherObjectsReferences)
{
    RecordingObject watcher;
    watcher.Create();
    auto* stealth = new CountingStealth();
    watcher.GiveStealth(stealth);
    RecordingObject follower;
    follower.Create();
    mode->AddObject(&watcher);
    mode->AddObject(&follower);

    auto victim = std::make_unique<RecordingObject>();
    victim->Create();
    mode->AddObject(victim.get());
    watcher.SetAttacker(victim.get());
    follower.SetLinkedObject(victim.get());
    // Address and id are taken before the reset, because the object cannot be asked afterwards.
    // The address serves for comparison only.
    GameObject* gone = victim.get();
    const int id = gone->GetId();
    victim.reset();

    EXPECT_EQ(watcher.GetAttacker(), nullptr);
    EXPECT_EQ(follower.GetLinkedObject(), nullptr);
    ASSERT_EQ(stealth->forgotten.size(), 1u);
    EXPECT_EQ(stealth->forgotten[0], gone);
    EXPECT_FALSE(IsObjectIdUsed(id));
    // The watcher and the follower remain. The dead object has left both the list and the lookup
    // by id, and its id is free again.
    EXPECT_EQ(mode->GetObjects().Length(), 2);
    EXPECT_EQ(mode->FindEntryById(uint16_t(id)), nullptr);
}

TEST_F(GameObjectTest, DisableMessageClearsTargetsLeavesTheWorldAndForgets)
{
    // The world must exist before the object can be added to it further down.
    mode->CreatePhysicsWorld(nullptr);
    RecordingObject object;
    object.Create();
    RecordingObject other;
    other.Create();
    auto* stealth = new CountingStealth();
    other.GiveStealth(stealth);
    mode->AddObject(&object);
    mode->AddObject(&other);
    auto* weapon = new CountingWeapon(); // the object owns its weapons
    weapon->target = &other;
    object.AddWeaponEntry(weapon);
    EXPECT_EQ(object.GetWeaponAt(0), weapon);
    EXPECT_EQ(weapon->GetOwner(), &object);
    object.AddToPhysicsWorld(nullptr);
    EXPECT_TRUE(object.IsInPhysicsWorld());

    mode->EnableObject(&object);
    EXPECT_TRUE(object.IsEnabled());
    EXPECT_TRUE(mode->GetActiveObjects().Contains(&object));

    other.SetAttacker(&object);
    // Disabling is the milder step: the object leaves the active list and the physics world and
    // its weapon loses the target, but it keeps its weapon and its place in the match.
    mode->DisableObject(&object);
    EXPECT_FALSE(object.IsEnabled());
    EXPECT_FALSE(mode->GetActiveObjects().Contains(&object));
    EXPECT_EQ(weapon->target, nullptr);
    EXPECT_FALSE(object.IsInPhysicsWorld());
    // A disabled object that is still in the match is not forgotten by the stealth (state 0, not 3).
    EXPECT_TRUE(stealth->forgotten.empty());
    EXPECT_EQ(other.GetAttacker(), &object);

    // Removing goes further: the state becomes removed, the weapon list is emptied, and other
    // objects drop their references. The weapon pointer is not used after this.
    mode->RemoveObject(&object);
    EXPECT_EQ(object.GetState(), GAMEOBJECT_REMOVED);
    EXPECT_EQ(object.GetWeapons().Length(), 0);
    EXPECT_EQ(other.GetAttacker(), nullptr);
    ASSERT_EQ(stealth->forgotten.size(), 1u);
    EXPECT_EQ(mode->GetObjects().Length(), 1);
}

TEST_F(GameObjectTest, UpdateStepsTimersWeaponsAndTheExplosion)
{
    RecordingObject object;
    object.Create();
    auto* pa = new CountingWeapon();
    auto* pb = new CountingWeapon();
    // The references stay good for the whole test, since the object that owns the weapons outlives
    // the checks.
    CountingWeapon& a = *pa;
    CountingWeapon& b = *pb;
    object.AddWeaponEntry(pa);
    object.AddWeaponEntry(pb);
    // One step is 1/24 = 0.042 s. The blink timer goes from 0.01 to about -0.032 and is left below
    // 0, not held at 0.
    object.SetBlinkTimer(0.01f);
    // The explosion timer falls from 0.05 to about 0.008 after the first update, so the state
    // holds. The second one takes it past 0: the state is cleared and the timer set to exactly 0.
    object.SetExplosion(1, 0.05f);
    object.Update();
    EXPECT_EQ(a.updates, 1);
    EXPECT_EQ(b.updates, 1);
    EXPECT_LT(object.GetBlinkTimer(), 0.0f);
    EXPECT_EQ(object.GetExplosionState(), 1);
    object.Update();
    EXPECT_EQ(object.GetExplosionState(), 0);
    EXPECT_EQ(object.GetExplosionTimer(), 0.0f);

    // A state a subclass set with a zero timer stays.
    object.SetExplosion(2, 0.0f);
    object.Update();
    EXPECT_EQ(object.GetExplosionState(), 2);
}

TEST_F(GameObjectTest, VisibilityAndLevelOfDetail)
{
    auto model = BoxModel(Vector3(-1, -1, -1), Vector3(1, 1, 1)); // radius sqrt(3)
    RecordingDef def;
    def.model = model.get();
    std::unique_ptr<GameObject> object(def.SpawnObject());
    const float r = std::sqrt(3.0f);
    const float fov = 3.14159265f / 3.0f;
    LookDownZ(fov);
    EXPECT_EQ(object->GetLodIndex(), -1); // hidden until the first test

    struct Case
    {
        float distance;
        int lod;
    };
    // s = r / d / tan(fov / 2): > 0.5 near, > 0.2 middle, > 0.02 far, else not drawn.
    const float k = r / std::tan(fov / 2);
    const Case cases[] = {{k / 0.6f, LOD_NEAR}, {k / 0.3f, LOD_MIDDLE}, {k / 0.1f, LOD_FAR}, {k / 0.01f, LOD_HIDDEN}};
    for (const Case& c : cases)
    {
        object->SetTransform(Matrix::MakeScaleTranslation(Vector3(1, 1, 1), Vector3(0, 0, -c.distance)));
        object->UpdateVisibility();
        EXPECT_EQ(object->GetLodLevel(), c.lod) << c.distance;
        // The screen size uses a fixed half angle of 22.5 degrees in place of the view's own: at
        // distance 5 it is 1.73 / 5 / 0.414 = 0.84. It is also set when the object is in view but
        // too small to draw.
        EXPECT_NEAR(object->GetScreenSize(), r / c.distance / std::tan(3.14159265f / 8), 1e-3f);
    }

    // A wider view drops the level; the screen size stays.
    object->SetTransform(Matrix::MakeScaleTranslation(Vector3(1, 1, 1), Vector3(0, 0, -k / 0.6f)));
    object->UpdateVisibility();
    const float size = object->GetScreenSize();
    EXPECT_EQ(object->GetLodLevel(), LOD_NEAR);
    // tan(1) = 1.56 makes s = 0.346 / 1.56 = 0.22, under the near limit of 0.5. Coarser levels
    // have higher numbers, hence the greater-than below.
    LookDownZ(2.0f);
    object->UpdateVisibility();
    EXPECT_GT(object->GetLodLevel(), LOD_NEAR);
    EXPECT_FLOAT_EQ(object->GetScreenSize(), size);

    // Behind the camera: not drawn, screen size kept.
    object->SetTransform(Matrix::MakeScaleTranslation(Vector3(1, 1, 1), Vector3(0, 0, 20)));
    object->UpdateVisibility();
    EXPECT_EQ(object->GetLodLevel(), LOD_HIDDEN);
    EXPECT_EQ(object->GetLodIndex(), -1);
    EXPECT_FALSE(object->IsVisible());
    EXPECT_FLOAT_EQ(object->GetScreenSize(), size);

    // At the camera: nearest level.
    object->SetTransform(Matrix());
    object->UpdateVisibility();
    EXPECT_EQ(object->GetLodLevel(), LOD_NEAR);

    // Forced visibility wins until cleared.
    object->ForceVisibility(false);
    object->UpdateVisibility();
    EXPECT_EQ(object->GetLodLevel(), LOD_HIDDEN);
    object->ClearForcedVisibility();
    object->UpdateVisibility();
    EXPECT_EQ(object->GetLodLevel(), LOD_NEAR);
    // The opposite case: behind the camera the plain test would hide it, yet forcing gives index
    // 0.
    object->SetTransform(Matrix::MakeScaleTranslation(Vector3(1, 1, 1), Vector3(0, 0, 20)));
    object->ForceVisibility(true);
    object->UpdateVisibility();
    EXPECT_EQ(object->GetLodIndex(), 0);

    // A zero field of view is guarded (no division by tan 0).
    GameObjectView flat = GameObjectView::FromMatrices(Matrix(), Matrix::MakePerspective(fov, 1, 0.1f, 1000));
    // At 50 the normal field of view would give s = 3 / 50 = 0.06, the far level. The near level
    // shows that the zero angle is handled apart.
    flat.fov = 0.0f;
    GameObject::SetVisibilityView(&flat);
    // The forced visibility from above is still set and would hide the result of the view test.
    object->ClearForcedVisibility();
    object->SetTransform(Matrix::MakeScaleTranslation(Vector3(1, 1, 1), Vector3(0, 0, -50)));
    object->UpdateVisibility();
    EXPECT_EQ(object->GetLodLevel(), LOD_NEAR);
}

TEST_F(GameObjectTest, AttachedLight)
{
    GameActor player;
    player.SetKind(0);
    GameActor ai;
    ai.SetKind(1);
    struct Case
    {
        const char* what;
        GameActor* actor;
        bool networkClient;
        int32_t kind;
    };
    // The light's kind follows the actor first: actor kind 0 gives 1. For the other actor the mode
    // decides, with 20 on a network client and -1 elsewhere.
    const Case cases[] = {{"player", &player, false, 1}, {"guest", &ai, true, 20}, {"other", &ai, false, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mode->SetNetworkClient(c.networkClient);
        RecordingObject object;
        object.Create();
        object.SetActor(c.actor);
        Matrix t = Matrix::MakeRotationX(-0.6f); // tilted: the z axis points up a little
        t.SetTranslation(Vector3(3, 4, 5));
        object.SetTransform(t);
        // Setting actor and transform makes no light; switching it on does, at once and without an
        // update.
        EXPECT_EQ(object.GetLight(), nullptr);
        object.SetLightEnabled(true);
        Light* light = object.GetLight();
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->kind, c.kind);
        EXPECT_FLOAT_EQ(light->radius, 50.0f);
        EXPECT_NEAR(light->coneAngle, 3.14159265f / 4, 1e-6f);
        ExpectNear(light->color, Vector3(10, 10, 7.5f));
        EXPECT_FLOAT_EQ(light->intensity, 1.5f);
        // The light sits 1 above the object's position: y goes from 4 to 5.
        ExpectNear(light->position, Vector3(3, 5, 5));
        const Vector3 z = t.GetColumn3(2);
        // The cone follows the z axis with its height cut to a third: the tilt gives about (0,
        // 0.565, 0.825), and the cone gets (0, 0.188, 0.825).
        ExpectNear(light->coneDirection, Vector3(z.x, z.y / 3.0f, z.z));
        ExpectNear(light->scaledConeDirection, light->coneDirection * light->coneScale);

        // A radius of 0 is raised to 0.001, so the stored radius stays above 0.
        object.SetLightRadius(0.0f);
        EXPECT_FLOAT_EQ(light->radius, 0.001f);
        // The middle byte gives 0x33 / 255 = 51 / 255 = 0.2. The top byte, 0x80, does not enter
        // the colour.
        object.SetLightColor(0x80FF3300u); // bytes 0, 1, 2 = 0x00, 0x33, 0xFF
        ExpectNear(light->color, Vector3(0.0f, 0.2f, 1.0f));
        // Plain numbers are taken as they are, so values above 1 are kept.
        object.SetLightColorRGB(1, 2, 3);
        ExpectNear(light->color, Vector3(1, 2, 3));
        object.Update(); // the light stays and is moved only
        EXPECT_EQ(object.GetLight(), light);
    }
    mode->SetNetworkClient(false);

    // The environment or the switch releases the light; it comes back on the next update.
    RecordingObject object;
    object.Create();
    object.SetLightEnabled(true);
    ASSERT_NE(object.GetLight(), nullptr);
    // The flag alone changes nothing until the next update, which releases the light. The wish for
    // a light stays on, so clearing the flag brings one back without another call.
    EnvironmentNoLightFlag = true;
    object.Update();
    EXPECT_EQ(object.GetLight(), nullptr);
    EnvironmentNoLightFlag = false;
    object.Update();
    EXPECT_NE(object.GetLight(), nullptr);
    // Unlike the flag, the switch works at once, with no update in between.
    object.SetLightEnabled(false);
    EXPECT_EQ(object.GetLight(), nullptr);
    // Without a light the setters do nothing.
    object.SetLightRadius(3.0f);
    object.SetLightColor(0xFFFFFFFFu);
    EXPECT_EQ(object.GetLight(), nullptr);
}

TEST_F(GameObjectTest, SavedStateAndTransformSetters)
{
    RecordingObject object;
    object.Create();
    Matrix t = Matrix::MakeRotationY(0.5f);
    t.SetTranslation(Vector3(1, 2, 3));
    // A new object's direction is kept as a copy, to show that SetTransform moves the position but
    // leaves the direction alone, even for a turned matrix.
    const Vector3 direction = object.GetDirection();
    object.SetTransform(t);
    ExpectNear(object.GetPosition(), Vector3(1, 2, 3));
    ExpectNear(object.GetDirection(), direction); // left as it was
    GameObjectSavedState saved;
    // The saved transform is the identity, whose translation is 0. The object ends at (7, 8, 9),
    // so the saved position wins over the one in the matrix.
    saved.position = Vector3(7, 8, 9);
    saved.transform = Matrix();
    saved.state = GAMEOBJECT_DESTROYED;
    object.RestoreSavedState(saved);
    ExpectNear(object.GetPosition(), Vector3(7, 8, 9));
    EXPECT_EQ(object.GetState(), GAMEOBJECT_DESTROYED);
    // Restoring a destroyed state on a living object runs the callback, just as a direct change of
    // state does.
    EXPECT_EQ(object.destroyedCalls, 1);
}

TEST_F(GameObjectTest, DistancesComeFromTheCurrentModesCache)
{
    RecordingObject a, b;
    a.Create();
    b.Create();
    mode->AddObject(&a);
    mode->AddObject(&b);
    a.SetPosition(Vector3(1, 0, 0));
    b.SetPosition(Vector3(4, 4, 0));
    // Both objects have just been moved. The cache is emptied so that no distance from before the
    // move can answer.
    CameraDistanceCache::GetInstance()->Clear();
    // The offset is (3, 4, 0): squared distance 9 + 16 = 25 and distance 5, the same asked from
    // either side.
    EXPECT_NEAR(a.GetDistanceSqTo(&b), 25.0f, 1e-3f);
    EXPECT_NEAR(b.GetDistanceTo(&a), 5.0f, 1e-3f);
    LookDownZ(1.0f);
    // The camera is at the origin, so the point (4, 4, 0) gives 16 + 16 = 32.
    EXPECT_NEAR(b.GetDistanceSqToCamera(), 32.0f, 1e-3f);
}
