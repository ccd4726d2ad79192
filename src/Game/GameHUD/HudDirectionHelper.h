#pragma once
// HudDirectionHelper ("directionHelper"): a flat arrow floating in front of the camera that points, in the
// horizontal plane, from the player's unit toward a chosen target (an objective), so that the player can find
// it. The tank HUD sets and clears the target. Each update places the arrow 20 units along the ray through the
// screen point (W / 2, 75 x the UI scale), facing like the camera and turned toward the target.
#include "SDK/GameHUD/HudObject.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

class GameObject;
class GameObjectModel;

class HudDirectionHelper : public HudObject
{
public:
    static constexpr const char* MODEL = "data/models/others/flat_arrow.POD";
    static constexpr float DISTANCE = 20.0f; // world units along the ray
    static constexpr float SCREEN_Y = 75.0f; // pixels times the UI scale
    static constexpr float SCALE = 0.75f;

    HudDirectionHelper(CSprite* sprite, CFont* font);
    ~HudDirectionHelper() override;
    // Visible, with a target and an owner: the arrow's transform (below).
    void Update() override;
    // The arrow in the 3D view of the match (the game's render pass calls it), while it has a target.
    void Render();

    void SetTarget(GameObject* object) { target = object; }
    GameObject* GetTarget() const { return target; }
    // The turn about the camera's y axis that points the arrow from `from` to `to` with the camera's yaw:
    // yaw - cameraYaw + pi, yaw = atan2(-dx, -dz) of the horizontal direction. False, and nothing written, for a
    // target at the unit's own spot (no direction to point in).
    static bool ArrowTurn(const Vector3& from, const Vector3& to, float cameraYaw, float* turn);

    GameObject* target = nullptr; // not owned; cleared by the HUD when the object goes
    Matrix transform;             // identity until the first update
    bool updated = false;         // the transform was placed at least once

private:
    GameObjectModel* m_model = nullptr; // loaded on the first render
};
