#pragma once
// The one 3D view of a match or of the hangar. It holds non-owning references to the world's render
// pieces (terrain, water, weather, overlay effect), the current camera, the perspective projection,
// a black fade-in and the environment blend of the menus. Each fixed step Update drives the world's
// update in a fixed order (the game mode's own update included); each rendered frame Render issues the
// frame's passes in a fixed order, forward or deferred. One scene at a time, reached through GetScene()
// (null while none exists).
#include "SDK/math/Frustum.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class Camera;
class GeoTerrain;
class Grass;
class Graphics;
class NatureEffect;
class ProceduralForest;
class RenderBuffer;
class ScreenOverlayEffect;
class Texture2D;
class Water;
class WeatherEffect;

constexpr float SCENE_NEAR_PLANE = 1.5f;   // world units
constexpr float SCENE_FAR_PLANE = 4500.0f; // world units
constexpr float SCENE_DEFAULT_FOV = 0.7853982f; // radians (pi/4)
constexpr float SCENE_MIN_FOV = 0.00078539824f; // radians (pi/4000)
constexpr float SCENE_MAX_FOV = 1.0471976f;     // radians (pi/3)

// The pieces the scene draws, all non-owning; null where the map has none.
struct SceneWorld
{
    GeoTerrain* reflectionTerrain = nullptr;
    GeoTerrain* terrain = nullptr;
    // A debug view drawn on the terrain in place of its colour and light maps when set (the effect map's
    // preview): texture coordinates = (world x, world z) * (mapping[0], mapping[1]) + (mapping[2], mapping[3]).
    Texture2D* terrainOverlay = nullptr;
    float terrainOverlayMapping[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Water* water = nullptr;
    WeatherEffect* weather = nullptr;
    NatureEffect* nature = nullptr; // made by the game mode's scene set-up, owned by it
    ProceduralForest* forest = nullptr;
    Grass* grass = nullptr;
    ScreenOverlayEffect* overlay = nullptr;
    float screenEffectLevel = 0.0f; // 0..1
    uint32_t worldValue = 0;        // handed to joining guests; the scene does not read it
    bool cameraUnderWater = false;
    // This frame's main pass drew the terrain whole (its layer on, no tunnel mouths cut out of it): the sea
    // may leave out what lies under it.
    bool terrainDrawnWhole = false;
};

// A second view drawn beside the main one: the top-left offsets (pixels) of its viewport and of the main
// view's. Screen markers move by half the difference so that they sit between the two pictures.
struct SceneSecondaryView
{
    float viewportX = 0.0f;
    float viewportY = 0.0f;
    float mainViewportX = 0.0f;
    float mainViewportY = 0.0f;
};

class Scene
{
public:
    // Publishes itself as the scene and computes the first projection.
    Scene();
    // Clears the global pointer.
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    virtual void SetFrozenView(bool frozen);
    // Once per fixed step.
    virtual void Update();
    // Passes the value to the game mode's physics step while active.
    virtual void ForwardToGameMode(int value);
    // Once per rendered frame, into the main render buffer (through the scene targets on deferred tiers).
    virtual void Render();
    // The game mode's extra layer, drawn by the water into its reflection.
    virtual void RenderGameModeLayers();

    // Eases the field of view toward fov (10 per second) and rebuilds the projection.
    void UpdateProjection(float fovRadians);
    // Sets the field-of-view target from a zoom factor (0: pi/4, 1: pi/3) and eases toward it.
    void SetZoomFieldOfView(float zoom);
    // Terrain height at the grid sample at or below (x, z), never below 0; 0 without a terrain.
    float GetGridValueAt(float x, float z) const;
    // Black fade-in over the given seconds.
    void RestartFade(float seconds);
    // Deferred frames: the shading level is not 1 and the quality tier is -1 or lower.
    static bool IsDeferredFrame();
    // Depth of field (near, far, strength) of the post pass: the stored values at blend 0, the menus'
    // (-1, 0, 1) at blend 1, linear between.
    static Vector3 PostDepthOfField(const Vector3& stored, float w);
    // One step of the environment blend toward its target: at most (6 - 6w + 0.1) * dt, within [0, 1].
    static float StepEnvironmentBlend(float w, float target, float dt);
    // The camera position the frame uniforms get: height |y| + 0.001, negative under water.
    static Vector3 FrameCameraPosition(const Vector3& eye, bool underWater);

    bool active = true;
    float fadeTimer = 1.5f;    // seconds
    float fadeRate = -1.0f;    // per second
    float fadeDuration = 1.5f; // seconds
    float blendTarget = 0.0f;  // environment blend the menus ask for
    float blend = 1.0f;        // 1: the menu's depth of field, 0: the map's
    SceneWorld world;
    SceneWorld savedWorld;
    bool frozen = false;
    float fov = SCENE_DEFAULT_FOV;
    float fovTarget = SCENE_DEFAULT_FOV;
    float detailScale = 1.0f;
    float nearPlane = SCENE_NEAR_PLANE;
    float farPlane = SCENE_FAR_PLANE;
    Frustum frustum;
    Camera* camera = nullptr; // owned by the game mode
    Matrix screenMatrix;
    Matrix projection;
    float sceneTime = 0.0f; // seconds
    // Half the side of the square world the big HUD map shows (world units); 0 when the map provides none.
    float worldHalfSize = 0.0f;
    // The terrain seen from above (the map's minimap picture, not owned) and the world size its side covers
    // (world units); none when the map names no picture or it does not load.
    Texture2D* topViewTexture = nullptr;
    float topViewSize = 0.0f;
    bool showStatistics = false;
    // The second view's record; null while the scene draws one view (the game's screens draw one).
    SceneSecondaryView* secondaryView = nullptr; // not owned

    // Pieces of the frame shared with hand-run frames (the frame benchmark): the geometry target's load
    // actions and pass; the deferred light buffer, depth effects and lighting composites into the light
    // target, then the sky (leaves the forward program set current); the final target's post-pass set-up
    // with the lit image on unit 0 and the bloom on unit 1.
    static void BeginGeometryPass(Graphics* d, RenderBuffer* geometry, bool deferred);
    static void RunLightingPasses(Graphics* d, RenderBuffer* geometry, RenderBuffer* light, bool post,
                                  ScreenOverlayEffect* overlay);
    static void BeginPostPass(Graphics* d, RenderBuffer* light, RenderBuffer* final, Texture2D* bloom);

    // Tests: every step of Update and Render reports its name here when set.
    static void (*s_stepHook)(const char* step);

private:
    static void Step(const char* name)
    {
        if (s_stepHook)
            s_stepHook(name);
    }
    // The statistics overlay: the frame's triangles (thousands) and draws, each with the minimum and maximum
    // of the previous full second.
    struct FrameStatistics
    {
        float window = 0.0f; // seconds
        uint32_t windowMin[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
        uint32_t windowMax[2] = {0, 0};
        uint32_t shownMin[2] = {0, 0};
        uint32_t shownMax[2] = {0, 0};
        uint32_t current[2] = {0, 0};
    };
    void TrackStatistics(float dt);
    void RenderStatistics(const Vector3& eye);

    bool m_prevDebugKey = false;
    FrameStatistics m_stats;
};

// The scene that exists now, or null.
Scene* GetScene();

// The shared scene resources, once per menu-screen load before any scene exists: default textures, the
// environment draw distances of the quality tier, the screen overlay effect on the tiers below 0. False when a default texture is missing.
bool SetupSceneResources();
// The set-up's white (0), black (1) and transparent (2) textures, which carry no name (no lookup by name
// returns them); null before the set-up or for another index.
Texture2D* GetSceneDefaultTexture(int index);
// The map's sea, made by the first map load with the technique of the detail level and kept with the scene
// resources (the menus' scenes have none).
Water* AcquireSceneWater();
// The match's end: the sea and the textures it loaded go.
void ReleaseSceneWater();
// Drops what the set-up made (before the device goes).
void ReleaseSceneResources();
// The set-up's white texture (the device's null texture before the set-up).
Texture2D* GetSceneWhiteTexture();
// Far and near draw distances of the environment (world units), by quality tier.
extern float EnvFarDistance;
extern float EnvNearDistance;
// Five debug layer switches, toggled together by the layer key.
struct SceneLayers
{
    bool envObjects = true, forest = true, terrain = true, water = true, grass = true;
};
extern SceneLayers g_SceneLayers;
extern bool g_ViewFrozen;
