// Reads collision records back to back from the input, as a match message carries them, against a game mode
// that knows a few objects (a game object with parts, environment objects, a boolean-damage model, the
// static bodies), then writes every record read and reads it again.
#include "SDK/GFX/BooleanDamage.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsPartHooks.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Debug.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
int FuzzAnswer(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

struct FuzzScene
{
    FuzzScene()
    {
        mode = new GameMode();
        SetCurrentGameMode(mode);
        mode->CreatePhysicsWorld(nullptr);
        shape.reset(PhysicsShape::CreateSphere(1));
        objectBody = std::make_unique<PhysicsBody>(1.0f, Matrix(), shape.get(), 0x0200, 0x7eff, false);
        object.SetId(3);
        object.SetPhysicsBody(objectBody.get());
        objectBody->SetCollisionObject(&object);
        mode->AddObject(&object);
        envBody = std::make_unique<PhysicsBody>(0.0f, Matrix(), shape.get(), 0x0040, 0x7e1f, false);
        env.SetPhysicsBody(envBody.get());
        envBody->SetCollisionObject(&env);
        mode->AddEnvObject(&env);
        damageBody = std::make_unique<PhysicsBody>(0.0f, Matrix(), shape.get(), 0x0040, 0x7e1f, false);
        damage.SetPhysicsBody(damageBody.get());
        damageBody->SetCollisionObject(&damage);
        SetPhysicsPartHooks({[](GameObject*, void*) -> uint8_t { return 1; },
                             [](GameObject*, uint8_t part) -> btCollisionShape* {
                                 return part == 1 ? g_partShape : nullptr;
                             }});
        g_partShape = shape->GetShape();
    }
    // The object owns the body it holds: hand it back before the scene's own pointer deletes it.
    ~FuzzScene() { object.SetPhysicsBody(nullptr); }
    static inline btCollisionShape* g_partShape = nullptr;
    GameMode* mode;
    std::unique_ptr<PhysicsShape> shape;
    GameObject object;
    std::unique_ptr<PhysicsBody> objectBody;
    EnvObject env;
    std::unique_ptr<PhysicsBody> envBody;
    BooleanDamage damage{42};
    std::unique_ptr<PhysicsBody> damageBody;
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScene* scene = nullptr;
    if (!scene)
    {
        setenv("KORVANE_HEADLESS", "1", 1);
        SetAssertAnswerOverride(&FuzzAnswer);
        scene = new FuzzScene();
    }
    DataBuffer reader(static_cast<const void*>(data), static_cast<int>(size));
    for (int i = 0; i < 64 && reader.Remaining() > 0; ++i)
    {
        PhysicsCollisionInfo record;
        if (!record.Read(reader))
            break;
        DataBufferExpandable out(16);
        record.Write(out);
        PhysicsCollisionInfo again;
        DataBuffer back(static_cast<const void*>(out.GetData()), out.GetPos());
        if (!again.Read(back) || again.bodyA != record.bodyA || again.bodyB != record.bodyB)
            abort();
    }
    return 0;
}
