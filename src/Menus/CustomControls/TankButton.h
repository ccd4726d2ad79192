#pragma once
// TankButton: the tank card widget that shows one build. So far the least the level-up frame needs: a
// sprite button that keeps its own copy of the build, highlighted or not, with a caption and a scale; the
// build's picture, level and class come with the garage's tiles.
#include "SDK/Menus/menu_controls/SpriteButton.h"

class StackCfg;

class TankButton : public SpriteButton
{
public:
    static constexpr int kSprite = 18, kFrame = 1;
    // A copy of the build (none: an empty tile).
    explicit TankButton(const StackCfg* stack);
    ~TankButton() override;
    // The copy is replaced (null clears it).
    void SetStack(const StackCfg* stack);
    const StackCfg* GetStack() const { return m_stack; }
    bool selected = false;
    bool markCurrent = true;

private:
    StackCfg* m_stack = nullptr;
};
