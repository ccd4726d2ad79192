#pragma once
// The two ways into multiplayer play. The selection page (type 24) shows the two kinds of online play as
// two big pictures; each opens the online room lobby over it in quick-join mode with its own requested game
// type. The older entry (type 23) has a LAN and an online button and hands over to the LAN lobby by itself
// on its first update after being entered. Both are made on first use and deleted by ReleaseInstance.
#include "Menus/BaseMenuFrame.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"

class MenuPanel;

// Frame types of the multiplayer frames.
constexpr int kFrameTypeMultiPlayer = 23;
constexpr int kFrameTypeMultiPlayerSel = 24;
constexpr int kFrameTypeMultiPlayerWifi = 25;
constexpr int kFrameTypeMultiPlayerOnline = 26;

// One of the selection page's two pictures: frame = kind of sprite 22, caption drawn on top (884 for kind 0,
// 1782 for kind 1), the picture's size.
class CustomMpButton : public SpriteButton
{
public:
    static constexpr int kSprite = 22;
    static constexpr int kCaptions[2] = {884, 1782};
    static constexpr int kCaptionTop = 20; // units below the top edge
    explicit CustomMpButton(int kind);
    void Draw() override;
    int kind = 0;
};

class MultiPlayerSelMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kTallScreen = 700; // from this height on the pictures keep their full gap
    static constexpr int kGapTall = 20;
    static constexpr int kGapShort = 5;
    static constexpr int kHiddenGap = 40; // the right picture slides out this much further
    // The requested game types of the two pictures.
    static constexpr int kGameTypes[2] = {0, 3};

    static MultiPlayerSelMenuFrame* GetInstance();
    static MultiPlayerSelMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    void OnEnter() override;
    void OnLeave() override {}

    // A picture's action: the online lobby in quick-join mode with that kind's game type, over this frame.
    static void OpenOnlineLobby(int kind);

    CustomMpButton* pictures[2] = {};
    int gap = 0; // between the pictures and the middle lines, in pixels

private:
    MultiPlayerSelMenuFrame();
    friend class MenuFrameSingleton<MultiPlayerSelMenuFrame>;
    static void OnLeftPicture(void*);
    static void OnRightPicture(void*);
};

class MultiPlayerMenuFrame : public MenuFrame
{
public:
    static constexpr int kTextLan = 238;
    static constexpr int kTextOnline = 1611;
    static constexpr int kTextNoNetwork = 725;
    static constexpr int kButtonAnchor = 80;

    void ReleaseInstance() override;
    void OnEnter() override;
    void Update() override;
    void Back() override;
    // The LAN button: the LAN lobby with history.
    void OnLan();
    // The online button: the online lobby with history while the network is reachable, else alert 725.
    void OnOnline();

    MenuPanel* panel = nullptr;
    SpriteButton* lanButton = nullptr;
    SpriteButton* onlineButton = nullptr;
    // The first update after an entry hands over to the LAN lobby. Coming back from the LAN lobby does not
    // hand over again, or its back would never leave it.
    bool handOverPending = false;

private:
    MultiPlayerMenuFrame();
    friend class MenuFrameSingleton<MultiPlayerMenuFrame>;
    static void OnLanClicked(void* frame);
    static void OnOnlineClicked(void* frame);
};

MultiPlayerMenuFrame* GetMultiPlayerMenuFrame();
MultiPlayerMenuFrame* GetMultiPlayerMenuFrameIfAny();
