#pragma once
// Least pages that the settings and the controls page open, grown by their own work later:
// HelpTipsMenuFrame (type 9), a settings page under its tab, so far without its tips; CustomizeUIMenuFrame
// (type 11), the HUD layout editor, so far a titled frame with the back button; CustomizeMessagesMenuFrame
// (type 8), the quick chat messages page under its tab, so far without its message rows.
#include "Menus/SettingsMenuFrame.h"

class HelpTipsMenuFrame : public SettingsMenuFrame
{
public:
    static constexpr int kFrameType = 9;
    static HelpTipsMenuFrame* GetInstance();
    static HelpTipsMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    void OnEnter() override;
    // The tips page saves nothing.
    void OnLeave() override {}

private:
    HelpTipsMenuFrame();
    friend class MenuFrameSingleton<HelpTipsMenuFrame>;
};

class CustomizeMessagesMenuFrame : public SettingsMenuFrame
{
public:
    static constexpr int kFrameType = 8;
    static CustomizeMessagesMenuFrame* GetInstance();
    static CustomizeMessagesMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    void OnEnter() override;

private:
    CustomizeMessagesMenuFrame();
    friend class MenuFrameSingleton<CustomizeMessagesMenuFrame>;
};

class CustomizeUIMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kFrameType = 11;
    static constexpr int kTextTitle = 1296;
    static CustomizeUIMenuFrame* GetInstance();
    static CustomizeUIMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;

private:
    CustomizeUIMenuFrame();
    friend class MenuFrameSingleton<CustomizeUIMenuFrame>;
};
