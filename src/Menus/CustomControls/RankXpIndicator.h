#pragma once
// RankXpIndicator: the player's rank badge inside a ring that fills with the experience gained in the level
// (sprite 3: frame 112 the background, module 11 the ring, module 12 a recent gain, frame level + 1 the badge).
// A gain may fill in over time (a whole ring in 4 s); once progress and gain pass a full ring the ring
// overflows grey and the next rank's badge shows. It never takes input.
#include "SDK/Menus/MenuItem.h"

class RankXpIndicator : public MenuItem
{
public:
    static constexpr int kSprite = 3;
    static constexpr int kBackgroundFrame = 112;
    static constexpr int kSmallBackgroundFrame = 116; // below scale 0.4
    static constexpr int kRingModule = 11;
    static constexpr int kGainModule = 12;
    static constexpr float kGainFillRate = 0.25f; // ring per second

    explicit RankXpIndicator(float scale = 1.0f);

    // Progress and gain are clamped to 0..1; a gain animates only when asked and positive.
    void SetValues(float progress, float gain, int level, bool animate);
    // The item's size: frame 112 of sprite 3 times the scale.
    void SetScale(float newScale);

    void Update() override;
    void Draw() override;
    bool OnPointerDown(int, int) override { return false; }
    bool OnPointerMove(int, int) override { return false; }
    bool OnPointerUp(int, int) override { return false; }
    void OnPointerCancel() override {}

    // One radial wipe of the ring: a module from one fraction of a turn to another, grey or white.
    struct RingSegment
    {
        int module;
        float from, to;
        bool grey;
    };
    // The wipes Draw makes, in order (at most three); returns how many.
    int GetRingSegments(RingSegment out[3]) const;
    // The badge frame drawn: level + 1, or level + 2 once the ring overflows; -1 without a level.
    int BadgeFrame() const;
    // Whether the shown ring passes a full turn (the overflow is drawn grey).
    bool Overflows() const { return progress + gainShown > 1.0f; }

    int32_t level = -1; // -1 or less: no badge
    float progress = 0.0f;
    float gain = 0.0f;
    float gainShown = 0.0f;
    bool gainAnimating = false; // the gain is still filling (MenuItem::animating is the position animation)
    float scale = 1.0f;
};
