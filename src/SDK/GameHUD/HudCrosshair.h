#pragma once
// HudCrosshair: puts its frame where an aim direction meets the screen. The aim comes from the aim source
// when one is set (the game layer's vehicles provide it), else from the HUD owner's aim direction, else
// (0, 0, 1). A direction behind the camera moves the crosshair off screen (x = -1000).
#include "SDK/GameHUD/HudObject.h"
#include "SDK/math/Vector3.h"

class GameObject;

class HudCrosshair : public HudObject
{
  public:
    static constexpr int TEXT_UNITS = 128;
    static constexpr float OFF_SCREEN_X = -1000.0f;

    // The weapons' ammunition counts the counter text shows.
    struct AmmoRecord
    {
        float counts[2] = {0.0f, 0.0f};
    };

    HudCrosshair(CSprite* sprite, CFont* font);

    void Update() override;
    void Draw() override;

    virtual void SetAimSource(GameObject* object) { aimSource = object; }
    // Stores the object; copies at most 127 characters (an empty text clears the label).
    virtual void SetLabel(const char16_t* text, GameObject* object);
    // The two counts' sum, rounded down, as decimal text.
    virtual void UpdateCounterText();
    // Drops the locked object when it is that object (it left the match).
    virtual void ForgetObject(GameObject* object);

    // The aim direction of the source, else of the HUD owner, else (0, 0, 1).
    Vector3 GetAimVector() const;

    // Projects u = -aim through the view-projection (directions only) into the target of width x height.
    static void ProjectAim(const float viewProjection[16], const float view[16], float ax, float ay, float az,
                           int width, int height, float& outX, float& outY);

    GameObject* lockedObject = nullptr; // not owned
    float screenX = 0.0f, screenY = 0.0f;
    GameObject* aimSource = nullptr;   // not owned
    GameObject* labelObject = nullptr; // not owned
    char16_t labelText[TEXT_UNITS] = {};
    char16_t secondText[TEXT_UNITS] = {};
    char16_t counterText[TEXT_UNITS] = {};
    AmmoRecord ammo;
};
