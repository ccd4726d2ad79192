#pragma once
// A generated scene drawn through the renderer's frame passes in the scene's order, by hand: a floor,
// boxes and spheres lit by the sun and four point lights, the sky from the atmosphere, and on the deferred
// tiers the G-buffer, light buffer, depth effects, lighting composites, bloom and final post pass.
// Needs a started device (Graphics::Init) and a main render buffer the size of the window. Shared by the
// frame tests and the frame benchmark.
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/LightManager.h"
#include "SDK/Graphics/ScreenOverlayEffect.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/math/Matrix.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Graphics;
class Model;
class StencilState;
class Texture2D;

// RGBA of the main render buffer, bottom row first; reading leaves what the frame drew.
std::vector<uint8_t> ReadMainImage(Graphics* device, int width, int height);
// Writes bottom-row-first RGBA as a PNG (top row first). False when it cannot be written.
bool SaveImagePng(const std::vector<uint8_t>& rgba, int width, int height, const std::string& path);

class FrameScene
{
public:
    static constexpr int kLightCount = 4;

    // Builds the models, lights, atmosphere and (deferred tiers) the overlay effect and the scene
    // targets through the resize step.
    FrameScene(Graphics* device, int width, int height);
    ~FrameScene();
    FrameScene(const FrameScene&) = delete;
    FrameScene& operator=(const FrameScene&) = delete;

    bool Deferred() const;
    // The fixed step's part: visible lights and the sun's screen position.
    void Update();
    // One frame into the main render buffer. Without bloom the final pass reads black as its bloom.
    void Render(bool bloom = true);
    // RGBA of the main render buffer, bottom row first.
    std::vector<uint8_t> ReadImage() const;
    // Writes the image as a PNG (top row first). False when it cannot be written.
    bool SavePng(const std::vector<uint8_t>& rgba, const std::string& path) const;
    // Every object's depth with the current program state (the sun's shadow maps).
    void DrawShadowCasters() const;
    // Leaves only one box of the given size with its centre at `centre` (a scene with its own ground).
    void KeepOneBox(const Vector3& size, const Vector3& centre);
    // Pixel (x from the left, y from the bottom) where a world point lands; false behind the camera.
    bool Project(const Vector3& world, int& x, int& y) const;

    // Called with a stage's name as each stage of Render begins and with null once the frame is finished
    // (benchmarks time the stages with it).
    void (*stageMark)(const char* stage) = nullptr;

    int width, height;
    Vector3 eye{0.0f, 9.0f, 26.0f};
    Matrix view;
    Matrix projection;
    float fovY = 0.7853982f; // radians
    AtmosphereState atmosphere;
    std::unique_ptr<ScreenOverlayEffect> overlay;
    Light lights[kLightCount];
    // Drawn in the geometry pass after the objects, with the view's matrices set (e.g. a terrain).
    std::function<void()> drawGround;
    // A stencil state the objects are drawn under (none: no stencil): one setting bit 0 marks them for the
    // vegetation composite instead of the opaque one on the deferred tiers.
    StencilState* markObjects = nullptr;
    Vector3 lightPositions[kLightCount];

private:
    void DrawObjects();
    struct Placed
    {
        Model* model;
        Matrix world;
    };
    Graphics* m_device;
    std::vector<Placed> m_objects;
    Texture2D* m_white = nullptr;
};
