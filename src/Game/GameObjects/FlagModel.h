#pragma once
// FlagModel: the pole-and-flag model of a capture base or hill. Its mesh model holds the pole ("oh_0",
// low detail "ol_0"), the emblem ("oh_emblema") and the cloth frames (every mesh whose name begins with
// "flag"). The frames play as a flip-book, one visible at a time, n frames a second; the visible frame
// rises on the pole with the raise ratio: at 0 it hangs at 40 % of its rest height, at 1 at its rest height.
// SetTeamTextures gives the cloth and the emblem one team's textures (0 blue, 1 red, else neutral).
#include "SDK/GameObjects/GameObjectModel.h"

class FlagModel : public GameObjectModel
{
public:
    static constexpr float kLowestRaise = 0.4f; // share of the rest height at raise 0

    // Builds the parts of the mesh model, then finds the pole, the emblem and the cloth frames (hidden).
    void Load(Model* newModel) override;
    // The per-step update: the flip-book clock (frames per second = frame count, wrapping at the count),
    // the visible frame and its height.
    void Update(const Matrix& worldMatrix) override;
    // Passes 0 and 1 only.
    void Render(const Matrix& worldMatrix, int pass) override;

    // 0..1 (values outside are clamped).
    void SetRaise(float ratio);
    float GetRaise() const { return m_raise; }
    // Loads "<data>/models/textures/flag_<blue|red|green>.tga" for the cloth and
    // "domination_base_<blue|red|neutral>_D.tga" for the emblem; nothing without a graphics device.
    void SetTeamTextures(int team);

    int GetClothFrameCount() const { return m_cloth.Length(); }
    ModelPart* GetClothFrame(int i) const { return i >= 0 && i < m_cloth.Length() ? m_cloth[i] : nullptr; }
    // The frame shown now; -1 without frames.
    int GetVisibleFrame() const { return m_visibleFrame; }
    float GetClothClock() const { return m_clock; }
    // The height the visible frame is drawn at over its rest height (0.6 x raise + 0.4).
    float GetHeightFactor() const { return 0.6f * m_raise + kLowestRaise; }

private:
    Array<ModelPart*> m_cloth; // not owned (the parts list owns them)
    ModelPart* m_pole = nullptr;
    ModelPart* m_emblem = nullptr;
    float m_raise = 1.0f;
    float m_clock = 0.0f;
    int m_visibleFrame = -1;
};
