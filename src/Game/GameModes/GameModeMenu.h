#pragma once
// The hangar behind the menus (game-mode kind -2): a placeholder room of built-in models (floor, boxes,
// cylinders, spheres, cones) drawn with the material programs and lit by four coloured point lights kept
// in the device's light manager, watched by the MenuCamera, which orbits it slowly. It stands on the
// plateau of the sample map hills_k8 (the scene's terrain while the mode lives) beside two sample game-object
// models, a parts model and the skinned animal, drawn in the scene's object passes.
#include "Game/GameModes/GameModeKelvo.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/LightManager.h"
#include "SDK/math/Matrix.h"

#include <vector>

class GameObjectModel;
class GeoTerrain;
class Model;

constexpr int GAME_MODE_KIND_MENU = -2;

// The hangar's camera: a slow orbit around the hangar's centre.
class MenuCamera : public GameCamera
{
public:
    MenuCamera();
    void UpdateOrientation() override;
    void ComputeModePosition(Vector3& out, int forMode) override;
    int SetMode(int newMode) override { return GameCamera::SetMode(newMode); }
    void RotateByPointer(int dx, int dy) override;

    Vector3 centre{0.0f, 2.0f, 0.0f};
    float orbitRadius = 24.0f;  // world units
    float orbitHeight = 9.0f;   // world units above the centre
    float orbitSpeed = 0.05f;   // rad/s
    float angle = 0.0f;         // radians
};

class GameModeMenu : public GameModeKelvo
{
public:
    static constexpr int kLightCount = 4;

    // Builds the models (needs a started device), the lights and the camera.
    GameModeMenu();
    ~GameModeMenu() override;

    int GetKind() const { return GAME_MODE_KIND_MENU; }
    // Layer 1: the hangar's opaque models; every layer: the sample object models' parts of that kind.
    void RenderObjects(int layer) override;
    void Update() override;
    bool IsRestricted() override { return false; }
    bool AllowsGameInputOffGameScreen() override { return true; }

    Light lights[kLightCount];
    Vector3 lightPositions[kLightCount];

private:
    struct Placed
    {
        Model* model;
        Matrix world;
    };
    std::vector<Placed> m_objects;
    struct PlacedObject
    {
        GameObjectModel* model;
        Matrix world;
        bool skinned;
    };
    std::vector<PlacedObject> m_sampleObjects;
    GeoTerrain* m_terrain = nullptr;
    float m_animalTime = 0.0f; // seconds into the animal's first clip
};
