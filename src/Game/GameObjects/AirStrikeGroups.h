#pragma once
// Air-strike flyovers: scenery that passes over the battlefield now and then (a formation of jets or a
// transport helicopter, with its engine sound; jets may leave an explosion effect on the ground). Not game
// objects: no physics, no life, no team, they hurt nobody. A TGroup is one formation sharing a model; the
// AirStrikeGroups list owns its groups, launches a pass relative to the player's object and the camera, and
// advances every group once per fixed step. Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

class Frustum;
class GameMode;
class Mesh;
class Model;
class SoundSource3D;
class Texture2D;

class TGroup
{
public:
    // Loads "data/models/vehicles/<model>.POD" and "data/models/textures/<texture>.png"; with both "ol_*" and
    // "oh_*" meshes the "oh_" ones are hidden (the low-detail meshes fly); "ol_roty" meshes are the rotors.
    // A missing model builds a group that draws nothing. The group owns what it loaded (the model with its
    // last reference).
    TGroup(const char* modelName, const char* textureName, const Vector3& spacing, int kind);
    ~TGroup();
    TGroup(const TGroup&) = delete;
    TGroup& operator=(const TGroup&) = delete;

    // Active while it has not flown its path; a new group is idle.
    bool IsActive() const { return distance < pathLength; }
    // The scale of the second half of a pass: shrinking linearly to 0.5 at its end.
    float GetDrawScale() const;
    // The world matrix of plane i (0 the lead) at the draw scale, before a mesh's own matrix.
    Matrix GetPlaneMatrix(int plane) const;
    // The draw passes of the planes, for a group that moved in its last step. Each visible mesh of each plane
    // is culled by its bounding sphere (the model's radius at the draw scale) against `frustum`:
    // pass 7 (a shadow caster pass, with the light's frustum) draws positions only with the caster program;
    // pass 1 (the opaque pass, with the camera's frustum) draws textured with the group's texture. Other
    // passes, or no frustum, draw nothing. Returns the mesh draws made.
    int Draw(int pass, const Frustum* frustum);

    Matrix rotorMatrix;
    Matrix matrix; // the negated third row is the direction of travel; the translation the lead plane
    Vector3 spacing;
    Array<Mesh*> rotorMeshes;
    Model* model = nullptr;
    const char* soundName = nullptr; // a sample of the sound layer; none plays nothing
    Texture2D* texture = nullptr;
    SoundSource3D* loopSource = nullptr;
    SoundSource3D* oneShotSource = nullptr;
    float loopVolume = 0.0f; // the loop source's volume as set here (0..1)
    int planeCount = 0;
    int kind = 0;
    float scale = 0.0f;
    float speed = 0.0f; // world units per second
    float pathLength = 0.0f;
    float formationDraw = 0.0f; // above 0.5 a V, else a line abreast
    float distance = 0.0f;
    float previousDistance = 0.0f;
    bool soundPending = false;
    bool loopingSound = false;
    bool moving = false;
    bool dropsEffect = false;
};

class AirStrikeGroups
{
public:
    static constexpr float kPathLength = 3000.0f;  // world units of one pass
    static constexpr float kEffectChance = 0.7f;   // a draw above this drops the ground effect
    static constexpr float kRotorTurns = 3.0f;     // rotor turns per second

    // The list reads the player's object and the camera of this mode at launch.
    explicit AirStrikeGroups(GameMode* mode) : m_mode(mode) {}
    ~AirStrikeGroups();
    AirStrikeGroups(const AirStrikeGroups&) = delete;
    AirStrikeGroups& operator=(const AirStrikeGroups&) = delete;

    TGroup* AddGroup(const char* modelName, const char* textureName, const Vector3& spacing, const char* sound,
                     bool looping, bool dropsEffect, int kind);
    // Starts a pass of the group: `distance` ahead of the player's object along the camera's level
    // direction turned by a random angle in [-90, 90] degrees, starting that far before it and `height` above.
    // Nothing without a player object, unless `anchor` names the point to fly past instead (a scene without a
    // player, such as the hangar behind the menus), and nothing while the camera looks straight up or down.
    void Launch(float distance, TGroup* group, int count, float scale, float speed, float height,
                const Vector3* anchor = nullptr);
    // Every active group flies one step (FrameTime), with its sound and ground effect.
    void Update();
    // The opaque pass (1) of every group, culled against the scene camera's frustum; other passes draw
    // nothing. Returns the mesh draws made.
    int DrawDepth(int pass);
    int Length() const { return m_groups.Length(); }
    TGroup* operator[](int i) const { return m_groups[i]; }
    float GetHeadingOffset() const { return m_headingOffset; }

private:
    void UpdateGroup(TGroup* group, float dt);
    GameMode* m_mode;
    Array<TGroup*> m_groups;
    float m_pathLength = kPathLength;
    float m_headingOffset = 0.0f; // radians, of the last launch
};
