#pragma once
// Life around the camera: every few seconds one of the map's ambient particle effects starts on the ground
// ahead, and small groups of creatures live near the player (insects over grass, leaves falling from the
// forest's trees, birds overhead, fish under water). All creatures share the map's nature texture and four
// small models. The game mode's scene set-up makes it (when the map names a nature texture that loads),
// the scene updates it and draws pass 0, the water draws the fish. Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"

#include <string>

class Model;
struct Mesh;
class Texture2D;

class NatureEffect
{
public:
    enum Kind
    {
        KIND_INSECT = 0,
        KIND_LEAF = 1,
        KIND_NONE = 2, // drawn by the spawner, never created
        KIND_FISH = 3,
        KIND_BIRD = 4,
    };

    class Effect
    {
    public:
        explicit Effect(int kind_) : kind(kind_) {}
        virtual ~Effect() = default;
        virtual void Update() = 0;
        // Only pass 0 draws.
        virtual void Render(int pass) = 0;
        // Alpha of the tint: the last second of life fades out.
        virtual float Alpha() const;

        int kind;
        float life = 0.0f; // seconds; removed once negative
        bool visible = false;
    };

    class Insect;
    class Leaf;
    class Bird;
    class Fish;

    // The four ambient effect names (particle configuration names; empty: none).
    static constexpr int kAmbientNames = 4;

    // Loads the nature texture and the four creature models; the timers start at 0, so the first update
    // already spawns.
    explicit NatureEffect(const char* natureTexture);
    ~NatureEffect();
    NatureEffect(const NatureEffect&) = delete;
    NatureEffect& operator=(const NatureEffect&) = delete;

    void Update();
    void Render(int pass);
    void RenderFish();
    void Spawn();
    int CountOfKind(int kind) const;
    // Adds a group of kind k (the spawner's table), for tests and the spawner.
    void SpawnGroup(int k);

    float ambientTimer = 0.0f;    // seconds since the last ambient effect
    float ambientInterval = 0.0f; // seconds until the next
    float creatureTimer = 0.0f;   // seconds until the next creature spawn
    Array<Effect*> effects;       // owned
    std::string ambientNames[kAmbientNames];

    // Shared by all creatures: the texture and the models (insect, fish, leaf, bird), never released.
    static Texture2D* s_texture;
    static Model* s_models[4];
    // A random mesh of a creature model, or null when the model is missing (the creature then draws nothing).
    static const Mesh* PickMesh(int modelIndex);

private:
    void RenderKinds(bool fish);
};

// Which of the map's ambient names a draw f in [0, 4) takes: -1 for the exact values 1, 2 and 3 (none).
int NatureAmbientSlot(float f);
