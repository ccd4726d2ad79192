#pragma once
// GameObjectModel: the renderable body of a game object. It turns a loaded Model's meshes into ModelParts
// (detail and damage variants, render kinds, textures, a part hierarchy, debris and effect points) and, for
// a Model with limbs, keeps one JointInstance per limb: posing from one animation or a blend of two,
// per-joint overrides and layered states, world matrices, the skinning palette, root motion and the
// frame-based node animation of POD models.
//
// The owner loads it once, steps it with Update, poses it, and draws it from its own render operations.
// Specialisations (vehicles, guns, boats, buildings) override the virtual operations, whose order is fixed.
// Main thread only. Every lookup that fails yields null (or false) and the caller carries on.
#include <cstdint>

#include "SDK/DataStructures/Array.h"
#include "SDK/GameObjects/ModelPart.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Strings/String.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"

class Model;
struct Limb;
struct AnimTrack;
class BlendStateSeparate;
class DepthState;
class FilterState;
class Frustum;
class WrapState;

// Falling debris and debris bodies.
constexpr float kDebrisGravity = 10.0f;          // world units per second squared
constexpr float kDebrisOwnerHeightLimit = 6.0f;  // world units: a higher owner keeps its parts at its height
constexpr float kDebrisMass = 100.0f;
constexpr float kDebrisMinHalfSize = 0.01f;      // world units: the thinnest box of a debris body
constexpr float kDebrisTorque = 400.0f;          // largest torque impulse per axis
constexpr uint16_t kDebrisGroup = kCollisionParts;
constexpr uint16_t kDebrisMask = uint16_t(kCollisionTerrain | kCollisionGroundPlane);

// Longest composed part name, normal-map file name and visibility pattern accepted (characters); longer
// input is refused, never cut or overrun.
constexpr int kModelPartNameMax = 63;
constexpr int kNormalMapNameMax = 499;
constexpr int kPartPatternMax = 254;

// A per-joint animation layer, owned by the caller: the first animation at its time, blended toward the
// second (-1 = none) by the weight (0 the first, 1 the second). Times in seconds.
struct JointAnimState
{
    int firstAnimation = 0;
    int secondAnimation = -1;
    float firstTime = 0.0f;
    float secondTime = 0.0f;
    float weight = 0.0f;
};

// The pose of one limb. The overrides point at values the caller owns (an aiming rotation, say) and are
// read at every pose.
struct JointInstance
{
    Limb* limb = nullptr;
    Vector3* positionOverride = nullptr;
    Vector3* scaleOverride = nullptr;
    Quaternion* rotationOverride = nullptr;
    Matrix local; // relative to the parent limb
    Matrix world; // model space
    JointAnimState* animState = nullptr;
};

// Root-motion bookkeeping of one animation (channel 0 the one playing, 1 the one blended out).
struct RootMotionChannel
{
    Vector3 previousPosition;
    float previousTime = -1.0f; // -1: no sample yet
    Vector3 stepDelta;
    Vector3 displacement; // from the track's first key
    float previousTurn = 0.0f;
    float stepTurn = 0.0f; // radians about the up axis since the last sample
    float turn = 0.0f;     // radians about the up axis from the track's first key
};

// One entry of ApplyNamedPose: the limb's name and the local matrix it takes.
struct NamedJointPose
{
    const char* name;
    Matrix local;
};

class GameObjectModel : public PSystemParent
{
  public:
    GameObjectModel();

    // The virtual operations in their fixed order (the first three are PSystemParent's).
    void OnPSystemDeath(PSystem* system) override;
    ~GameObjectModel() override;
    void GetParentTransform(Matrix& out, PSystem* key) override;
    virtual void Reload();
    virtual void RenderFlat(const Matrix& worldMatrix);
    virtual void RenderAllParts(const Matrix& worldMatrix);
    virtual void Render(const Matrix& worldMatrix, int kind);
    // The vehicles' pass draw: for passes 0 and 1 only, the parts of the pass's kind with back faces culled,
    // the device's blend, depth and rasterizer states kept as they were.
    void DrawPassKeepingStates(const Matrix& worldMatrix, int pass);
    virtual void RenderSkinned(const Matrix& worldMatrix, int kind);
    virtual void RenderInView(const Frustum& frustum, const Matrix& worldMatrix);
    virtual void RenderWithPalette(const Matrix& worldMatrix, int kind, GameObjectModel* other);
    virtual void Load(Model* newModel);
    virtual void Update(const Matrix& worldMatrix);
    virtual void DeleteParts();
    virtual void ClearTextures();
    virtual void DeleteTextures();
    virtual void SetPrimaryTexture(Texture2D* texture, bool apply);
    virtual void SetSecondaryTexture(Texture2D* texture, bool apply);
    virtual void SetAllPartsOpaque();
    virtual void SetDetailTexture(Texture2D* texture);
    virtual void SetHighDetail(bool high);
    virtual void Clear();
    virtual void CreatePartBodies(const Matrix& worldMatrix, const Vector3& direction, float impulse);
    virtual ModelPart* GetRootPart();
    virtual void UseStreamedTextures(int group, FilterState* filter, WrapState* wrap);
    virtual void SetPartsStreamedTexture(StreamedTexture* texture);
    virtual void RequestStreamedLevel(int level);
    virtual void HideAllParts();
    virtual void SetPartsVisibleByPattern(const char* pattern, bool visible);
    virtual ModelPart* SetPartVisibleByName(const char* name, bool visible);
    virtual ModelPart* SetPartVisibleByMesh(Mesh* mesh, bool visible);
    virtual void ExplodeParts(const Matrix& worldMatrix, const Vector3& direction, float speed, float spread);
    virtual ModelPart* CreatePart(const char* name, const char* lowSuffix, const char* damagedSuffix);
    virtual void SetPartsDamaged(bool on);
    virtual void SetPartDamaged(bool on, ModelPart* part);
    virtual void SetPartDamagedByIndex(bool on, int index);
    virtual ModelPart* FindPartByName(const char* name);
    virtual ModelPart* FindPartByIndex(int index);
    virtual void DestroyPartBodies();
    virtual void AttachEffect(ModelPart* part, PSystem* system);
    virtual PSystem* FindEffectByName(const char* pattern);
    virtual void GetParticleSystems(Array<PSystem*>& out, const char* pattern);
    virtual void RestartEffects();
    virtual void StopEffects();
    virtual void StartEffects();
    virtual void CreateEffects(const char* effectName, const char* partName);
    virtual void ModelHookA();
    virtual void ModelHookB();
    virtual void ModelHookC();
    virtual void UseAlternateMeshes(bool on);
    virtual void CollectTextureNames(Array<String>& out);

    // Parts, looks and textures.
    // Normal maps next to each visible part's diffuse texture: "x_D.png" gives x_N.png then x_n.png, a name
    // without "_D."/"_d." gives x_N.tga then x_n.tga.
    void LoadNormalMaps();
    // Parts whose current mesh name matches the wildcard pattern.
    Array<ModelPart*> CollectPartsByPattern(const char* pattern);
    // Parts whose own name equals the name.
    Array<ModelPart*> CollectPartsByName(const char* name);
    void HidePartByName(const char* name);
    void ShowPartByName(const char* name);
    void BuildHierarchy();
    // Throws each part that has a mesh and no body yet as a box body of the mass (collision group and mask) at
    // world x its model-space matrix, in the match's physics world: pushed along the direction with the
    // strength (a zero direction pushes none), every part but `unspun` spun by up to +-torque about each axis,
    // damped 0.8 and 0.5, friction 100. The parts' world matrices become their bodies'.
    void ThrowPartsAsBodies(const Array<ModelPart*>& thrown, const Matrix& worldMatrix, const Vector3& direction,
                            float strength, float mass, uint16_t group, uint16_t mask, float torque,
                            const ModelPart* unspun);
    // The Model's bounding sphere (centre in out, radius returned); a model must be loaded.
    float GetBoundingSphere(Vector3& centre) const;

    // The skeleton.
    void BuildJoints();
    void PoseAnimation(float time, int animation);
    void PoseBlend(float time1, int animation1, int animation2, float time2, float weight);
    // Down the limb tree from the joint (null: every root joint), each joint with its own state or the one
    // inherited.
    void PoseHierarchy(JointInstance* joint, JointAnimState* defaultState);
    void UpdateSkeletonWorld();
    void UpdateJointWorld(int limbIndex);
    void RootMotionSample(int channel, const Vector3& position, const Quaternion& rotation, const AnimTrack* track,
                          float time);
    void RollRootMotion();
    bool FindRootMotionJoint();
    JointInstance* FindSpineJoint();
    JointInstance* FindRightHandJoint();
    JointInstance* FindJointByName(const char* name);
    Array<JointInstance*> CollectJointsByPattern(const char* pattern);
    // Null for an index outside the joints.
    JointInstance* GetJoint(int index);
    // Ignored for an index outside the joints.
    void SetRootMotionJoint(int index);
    float GetAnimationStart(int animation) const;
    float GetAnimationEnd(int animation) const;
    float GetAnimationLength(int animation) const;
    // Advances a looping time, first clamping it to the animation's start; true when it wrapped.
    bool AdvanceAnimationTime(float dt, int animation, float& time);
    void UpdateNodeAnimation(float dt);
    void AdvanceNodeAnimation(float dt);
    void PlayNodeAnimation();
    void StopNodeAnimation();
    void SetNodeAnimationIndex(int index);
    void SetNodeAnimationSpeed(float speed);
    void SetNodeAnimationLoop(bool on);
    void CopyPoseFrom(const GameObjectModel& other);
    void ApplyNamedPose(const NamedJointPose* poses, int count);
    // Skinned draws of a part with a skin binding: through the renderer's skinned programs (the emissive
    // one for kind 3), through the device's default skinned program, or position only.
    void DrawSkinnedLit(const Matrix& worldMatrix, const ModelPart& part, int kind);
    void DrawSkinned(const Matrix& worldMatrix, const ModelPart& part);
    void DrawSkinnedFlat(const Matrix& worldMatrix, const ModelPart& part);
    bool HasNodeAnimation() const;

    bool exploded = false;
    Array<ModelPart*> parts; // owned, in creation order
    Array<ModelPart*> roots; // not owned
    Model* model = nullptr;  // not owned
    Texture2D* primaryTexture = nullptr;
    Texture2D* detailTexture = nullptr;
    Texture2D* secondaryTexture = nullptr;
    DepthState* opaqueDepthState = nullptr;
    BlendStateSeparate* alphaBlendState = nullptr;
    DepthState* alphaDepthState = nullptr;
    Matrix world;
    ModelPart* rootPart = nullptr;
    bool highDetail = false;
    bool forceHighDetail = false;
    bool lit = true;
    bool bodiesCreated = false;
    Array<ModelPart*> effectPoints; // not owned
    bool alternateMeshesOn = false;

    Matrix3x4* palette = nullptr; // one entry per limb; undefined until the first world update
    JointInstance* joints = nullptr;
    int jointCount = 0;
    int rootMotionJoint = 0;
    RootMotionChannel rootMotion[2];
    Vector3 blendedDelta;
    Vector3 rootDisplacement;
    // The root's turn about the up axis over the last pose (radians); like the displacement it is taken out
    // of the pose and handed to the owner.
    float rootTurn = 0.0f;
    bool rootMotionOn = false;
    float nodeAnimTime = 0.0f;
    int nodeAnimIndex = 0;
    bool nodeAnimPlaying = false;
    float nodeAnimSpeed = 1.0f;
    float nodeAnimFrame = 0.0f;
    bool nodeAnimLoop = true;

  protected:
    // Load's first step: the root part "body" (else "base") with its "l"/"d" variants, index 0, appended.
    void LoadRootPart();
    // Load's last steps: the first part as root when none was made, the hierarchy, skin bindings, joints.
    void FinishPartsLoad();

  private:
    void FreeJoints();
    // The skinned pass over the parts of a kind, skinning with the palette of poseSource.
    void RenderSkinnedParts(const Matrix& worldMatrix, int kind, const GameObjectModel& poseSource);
    void DrawSkinnedWith(const Matrix& worldMatrix, const ModelPart& part, int kind, bool viaRenderer,
                         const Matrix3x4* bones, int boneCount);
    // Opaque blend with the fixed rasterizer and depth presets of the flat passes.
    static void SetFlatStates();
    // The diffuse texture of every visible part of the kind.
    void ApplyTextureToKind(Texture2D* texture, int kind);
    void ApplyPartLevel(ModelPart& part);
    void PoseJointSingle(JointInstance& joint, float time, int animation);
    void PoseJointBlend(JointInstance& joint, float time1, int animation1, int animation2, float time2, float weight);
    void PoseSubtree(JointInstance& joint, JointAnimState* state, int depth);
    void UpdateWorldSubtree(JointInstance& joint, int depth);
    void WritePalette(const JointInstance& joint);
};

// Render-kind rules of part loading. Texture names: "_oh" opaque, "_ah" and "_al" alpha, "_em" emissive,
// the last listed match winning. Then, unless the part is alpha, mesh names: "em_" or "_em" emissive,
// otherwise "_metal" or "metal_" marks a metal part. Null names change nothing.
void ApplyTextureNameKind(ModelPart& part, const char* textureName);
void ApplyMeshNameKind(ModelPart& part, const char* meshName);
// Builds "name" + suffixes into out (capacity bytes); false when the result would not stay under the
// composed-name limit.
bool ComposeModelPartName(char* out, int capacity, const char* name, const char* suffixA, const char* suffixB);
// The normal-map file name for a diffuse texture file with the given letter ('N' or 'n'); false when the
// result does not fit kNormalMapNameMax.
bool ComposeNormalMapName(const char* diffuseFile, char letter, char* out, int capacity);
// The shape of a thrown part's body: a compound holding one box round the mesh's bounds (at least
// kDebrisMinHalfSize thick, so that a flat mesh can still rest on the ground). Null when a shape cannot be made.
PhysicsShape* CreateDebrisShape(const Mesh& mesh);
