// The forward frame's opaque objects drawn before the ground: nearest to the camera first, and layer 1 leaves
// them out of that frame, but not out of the next one's.
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
struct Drawn
{
    int id;
    int pass;
    bool operator==(const Drawn&) const = default;
};

struct LoggedObject : GameObject
{
    LoggedObject(int id, bool opaque, float z, std::vector<Drawn>& log) : id(id), opaque(opaque), log(log)
    {
        SetPosition(Vector3(0.0f, 0.0f, z));
        SetEnabled(true);
        ForceVisibility(true);
        UpdateVisibility();
    }
    bool DrawsOpaqueLayerOne() override { return opaque; }
    void Render(int pass) override { log.push_back({id, pass}); }
    int id;
    bool opaque;
    std::vector<Drawn>& log;
};
} // namespace

TEST(GameModeDrawOrder, OpaqueObjectsComeFirstNearestFirstAndLayerOneLeavesThemOutForItsFrame)
{
    Scene scene;
    Camera camera;
    camera.position = Vector3(0.0f, 0.0f, 0.0f);
    scene.camera = &camera;
    GameMode& mode = *new GameMode();
    SetCurrentGameMode(&mode);
    std::vector<Drawn> log;
    // Listed far to near, with a blended one between them (the mode owns them).
    for (LoggedObject* object : {new LoggedObject(1, true, 90.0f, log), new LoggedObject(2, false, 5.0f, log),
                                 new LoggedObject(3, true, 10.0f, log), new LoggedObject(4, true, -40.0f, log)})
    {
        ASSERT_TRUE(object->IsVisible() && object->IsEnabled());
        mode.AddObject(object);
    }

    mode.RenderOpaqueObjectsFirst();
    EXPECT_EQ(log, (std::vector<Drawn>{{3, 1}, {4, 1}, {1, 1}})) << "the opaque ones, nearest first";
    log.clear();
    for (int layer : {1, 3, 2, 0})
        mode.RenderObjects(layer);
    EXPECT_EQ(log, (std::vector<Drawn>{{2, 1}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {1, 2}, {2, 2}, {3, 2}, {4, 2},
                                       {1, 0}, {2, 0}, {3, 0}, {4, 0}}))
        << "layer 1 draws only what was not drawn first; the other layers draw every object in its place";

    // A frame without the early pass (a deferred or clouded one) draws every object in layer 1 again.
    log.clear();
    mode.RenderObjects(1);
    EXPECT_EQ(log, (std::vector<Drawn>{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
    SetCurrentGameMode(nullptr);
    scene.camera = nullptr;
}
