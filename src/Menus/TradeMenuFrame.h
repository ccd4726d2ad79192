#pragma once
// TradeMenuFrame (frame type 32): the player puts one card of the inventory up for trade and says what is
// wanted for it: a kind of part and, except for secondary weapons and accessories, a preferred statistic.
// Posting sends the offer, takes the card out of the local inventory and goes back to the inventory on the
// category it showed. TradeButton: the square icon button of its rows; every live one is listed globally.
// Main thread only.
#include "Menus/BaseMenuFrame.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"

#include <string>

class CardButton;
class CardCfg;
class ResizableButton;
class SpriteLabel;
class TradeButton;

using TradeButtonCallback = void (*)(void* context, TradeButton* button);

class TradeButton : public MenuPanel
{
public:
    explicit TradeButton(int iconFrame);
    ~TradeButton() override;
    void Draw() override;
    bool IsContainer() override { return false; }
    // Locked: not consumed (false). Otherwise the callback runs first, then the selection is set (flipped in
    // toggle mode).
    bool OnPointerUp(int px, int py) override;
    void Activate() override { OnPointerUp(x, y); }
    // Every live trade button.
    static Array<TradeButton*>& GetAll();

    uint8_t selected = 0;
    uint8_t locked = 0;
    uint8_t toggleMode = 0;
    int32_t iconFrame = -1;
    int32_t margin = 0;
    void* context = nullptr;
    TradeButtonCallback onClick = nullptr;
};

class TradeMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kFrameType = 32;
    static constexpr int kTextPart = 1632, kTextStatistic = 1357, kTextPost = 1628;
    static constexpr int kPartRowCount = 5, kAccessoryRowCount = 9, kStatCount = 3;
    static const int kPartIcons[kPartRowCount + kAccessoryRowCount];
    static const char* const kPartWords[kPartRowCount + kAccessoryRowCount];
    static const int kStatIcons[kStatCount];
    static const char* const kStatWords[kStatCount];

    static TradeMenuFrame* GetInstance();
    static TradeMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~TradeMenuFrame() override;
    void Update() override;
    void OnEnter() override;
    void OnLeave() override;
    void Back() override;
    void ForgetItem(MenuItem* item) override;

    // The tile takes a copy of the card (null: none).
    void SetOfferedCard(const CardCfg* card);
    const CardCfg* GetOfferedCard() const;
    // The offered card is a secondary weapon or an accessory: the accessory row, no statistic.
    bool OffersAccessory() const;
    void OnPost();
    void OnPartButton(TradeButton* button);
    void OnStatButton(TradeButton* button);
    void Reset();
    // The info text sent with the offer: the part word, a blank and the statistic word; the part word alone
    // without a statistic.
    std::string InfoText() const;

    SpriteLabel* partLabel = nullptr;
    SpriteLabel* statLabel = nullptr;
    CardButton* offeredTile = nullptr;
    ResizableButton* postButton = nullptr;
    int32_t accessoryStart = kPartRowCount;
    Array<TradeButton*> partButtons; // owned while out of the frame
    Array<TradeButton*> statButtons;
    char* wantedPart = nullptr;
    char* wantedStat = nullptr;

private:
    friend class MenuFrameSingleton<TradeMenuFrame>;
    TradeMenuFrame();
    void TakeOutRows();
    static void OnPostClicked(void* frame);
    static void OnPartPressed(void* frame, TradeButton* button);
    static void OnStatPressed(void* frame, TradeButton* button);
};
