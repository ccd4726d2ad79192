#pragma once
// TradeMenuFrame (frame type 32): the player offers one card of the inventory in a trade. The inventory's
// details bar hands it the card; the frame keeps its own copy while it is shown.
#include "Menus/BaseMenuFrame.h"

class CardCfg;

class TradeMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kFrameType = 32;
    static TradeMenuFrame* GetInstance();
    static TradeMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~TradeMenuFrame() override;

    // A copy of the card becomes the offered one (null: none).
    void SetOfferedCard(const CardCfg* card);
    const CardCfg* GetOfferedCard() const { return offeredCard; }

private:
    friend class MenuFrameSingleton<TradeMenuFrame>;
    TradeMenuFrame();
    CardCfg* offeredCard = nullptr; // owned copy
};
