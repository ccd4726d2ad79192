#pragma once
// The base of the game's menu frames. Besides the toolkit frame it gives every frame the shared look and
// navigation: a dimming overlay, a top and a bottom bar, the back button restyled as an icon, a title caption,
// a slide-in side menu of the game's main sections behind a menu button in the top bar, optionally a pair of
// quick play buttons (only when both construction flags are set: the main menu), a list of shiny items of
// which one sweeps now and then, the player name typed on the keyboard, and, built on request
// (BuildTopBar), the profile block: player name, level, currency, experience and the rank badge.
//
// Every step it also keeps the game-server client honest: a client that claims a login without a user, or
// that has neither a user nor a login under way nor a stored session, is put into offline mode.
//
// Lengths are design pixels times the UI scale. Every item belongs to the frame (or one of its panels) and
// dies with it. Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/Menus/MenuFrame.h"
#include "SDK/Menus/MenuFrameSingleton.h"
#include "SDK/Menus/menu_controls/SpriteKeyboard.h"

class HMenuItemsSlider;
class MarketMenuFrame;
class IShiny;
class MenuPanel;
class RankXpIndicator;
class ResizableButton;
class ResizableSpriteButton;
class SpriteButton;
class SpriteLabel;

// Art pixels to screen pixels at the menus' sprite scale.
int MenuScaled(int pixels);

class BaseMenuFrame : public MenuFrame, public IKeyboardListener
{
public:
    // The frame types this layer shows by type (the saved menu path stores them).
    static constexpr int kTypeTankAssemble = 15;
    static constexpr int kTypeAccessories = 16;
    static constexpr int kTypeTreat = 18;
    static constexpr int kTypeMarket = 19;
    static constexpr int kTypeGarage = 20;
    static constexpr int kTypeInventory = 21;

    // Text ids and sizes of the shared parts.
    static constexpr int kTextTopBarCaption = 1545;
    static constexpr int kTextDefaultName = 712;
    static constexpr int kTextOffline = 1547;
    static constexpr int kTextOnlinePlay = 1611;
    static constexpr int kTextSinglePlayer = 158;
    static constexpr int kTextMarket = 220;
    static constexpr int kTextGarage = 1368;
    static constexpr int kTextInventory = 1627;
    static constexpr int kTopBarHeight = 80;  // pixels at scale 1
    static constexpr int kSideMenuWidth = 300;
    static constexpr int kSideEntryCount = 7;
    static constexpr int kSideMenuShown = 0;  // position targets of the side menu
    static constexpr int kSideMenuHidden = 1;
    static constexpr float kShineDuration = 0.8f; // seconds
    static constexpr float kShineFirstDelay = 1.0f;
    static constexpr int kLabelBytes = 128; // formatted labels
    static constexpr int kMaxLevel = 60;    // no progress is shown from here on

    // The quick buttons exist only when both flags are set.
    BaseMenuFrame(const char* name, int type, bool animated, bool quickButtonsA = false, bool quickButtonsB = false);
    ~BaseMenuFrame() override;

    // The frames register their getters under their types (RegisterMenuFrameGetter).
    static void RegisterFrameGetters();

    // --- the toolkit's operations -------------------------------------------------------------------------
    void Update() override;
    void OnEnter() override;
    void OnTransitionOutEnd() override;
    void OnTransitionInEnd() override;
    void SetTransitionAlpha(float alpha) override;
    void SlideOutChildren() override;
    void ForgetItem(MenuItem* item) override;

    // --- the base's own slots, in order ---------------------------------------------------------------------
    // Whether the single-player and online-play actions may leave this frame.
    virtual bool AllowsPlayNavigation() { return true; }
    virtual void BuildTopBar();
    virtual void UpdateShine();
    // Listed once; removing keeps the order of the rest.
    virtual void AddShine(IShiny* item);
    virtual void RemoveShine(IShiny* item);
    // Online: the market (treats) frame with history under the main menu; offline: alert 1547.
    virtual void OpenMarket();
    // The market frame when the client is online; offline alert 1547 and null.
    static MarketMenuFrame* OnlineMarket();
    virtual void OpenProfile();
    virtual void OpenTreats();
    // Formats the game's social page address; nothing opens it.
    virtual void OpenSocialPage();
    virtual void ReservedHook1() {}
    virtual void ReservedHook2() {}
    virtual void ReservedHook3() {}
    // The main menu shows a notification badge on one of its top-bar buttons.
    virtual void SetBadgeVisible(bool) {}
    // The profile block follows the player data (nothing before BuildTopBar).
    virtual void RefreshCurrencyLabels();
    virtual void ReservedHook4() {}
    // The rank badge shows the level and the experience gained within it.
    virtual void UpdateXpBar();
    // The menu button's action: slides the side menu out when it is on screen, else in.
    virtual void ToggleSideMenu();

    // The in-match frames hide the menu button and the quick buttons.
    void HideTopBarParts();
    // The side menu counts as on screen while its base x is at most the frame width.
    bool IsSideMenuOnScreen() const;

    // --- the player name typed on the keyboard ----------------------------------------------------------------
    void OnKey(int, int) override {}
    // Repeated spaces and punctuation collapse; a non-empty result becomes the player name and the settings
    // are saved at once.
    void OnTextEntered(const char16_t* text) override;
    void OnKeyboardClosed(const char16_t* text) override { OnTextEntered(text); }

    // The offline fallback of Update (tests call it alone).
    static void ApplyOfflineFallback();

    // Click actions of buttons whose user pointer is the frame; they go through the virtual slots.
    static void OnMarketClicked(void* frame);
    static void OnProfileClicked(void* frame);
    static void OnTreatsClicked(void* frame);
    static void OnMenuButtonClicked(void* frame);

    bool animated = false;
    MenuPanel* dimOverlay = nullptr;
    MenuPanel* topBar = nullptr;
    MenuPanel* bottomBar = nullptr;
    ResizableButton* title = nullptr;
    // The online-play quick button, or the menu button when the frame has no quick buttons (derived frames
    // focus it as the top-bar button).
    SpriteButton* quickOnlinePlayButton = nullptr;
    SpriteButton* quickSinglePlayerButton = nullptr;
    MenuPanel* sideMenu = nullptr;
    ResizableSpriteButton* sideEntries[kSideEntryCount] = {};
    SpriteButton* menuButton = nullptr;
    // The profile block (BuildTopBar).
    MenuPanel* profileBlock = nullptr;
    SpriteLabel* captionLabel = nullptr;
    SpriteLabel* nameLabel = nullptr;
    SpriteButton* levelButton = nullptr;
    SpriteLabel* currencyLabel = nullptr;
    SpriteLabel* xpLabel = nullptr;
    RankXpIndicator* rankBadge = nullptr;
    SpriteButton* profileButton = nullptr;
    Array<IShiny*> shines; // not owned
    float shineCountdown = 0.0f; // seconds
    bool topBarBuilt = false;
    // A request this frame posted has not ended yet (the sign-in forms draw the busy mark meanwhile).
    uint8_t busy = 0;
    int cachedXpInLevel = 0;
    char socialPageAddress[512] = {};

protected:
    // The page's START (or Play) button in the middle of the top bar (of the frame without one), at least
    // minWidth art pixels wide: drawn with the menu sheet's bar pieces 343-345 when barStyle is set, centred
    // in the bar's height or standing at its top.
    ResizableSpriteButton* AddTopBarPlayButton(int textId, int minWidth, bool barStyle, bool alignTop,
                                               void (*onClick)(void*));
    // A frame-wide panel in the middle of the frame holding one horizontal strip of stripHeight art pixels,
    // margin around it, overscrolling by overscroll; the strip is returned through strip.
    MenuPanel* AddCentredStrip(int stripHeight, int margin, int overscroll, HMenuItemsSlider** strip);

private:
    void BuildSideMenu();
    // Where the profile block ends on the right: left of the menu button and the quick buttons.
    int TopBarRightEnd() const;
};
