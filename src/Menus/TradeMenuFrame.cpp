#include "Menus/TradeMenuFrame.h"

#include "Game/Configs/CardCfg.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"

TradeMenuFrame::TradeMenuFrame() : BaseMenuFrame("TradeMenuFrame", kFrameType, true)
{
    if (title)
        title->SetTextId(kTextMarket);
}

TradeMenuFrame::~TradeMenuFrame() { delete offeredCard; }

TradeMenuFrame* TradeMenuFrame::GetInstance() { return MenuFrameSingleton<TradeMenuFrame>::Get(); }
TradeMenuFrame* TradeMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<TradeMenuFrame>::GetIfAny(); }
void TradeMenuFrame::ReleaseInstance() { MenuFrameSingleton<TradeMenuFrame>::Release(); }

void TradeMenuFrame::SetOfferedCard(const CardCfg* card)
{
    delete offeredCard;
    offeredCard = nullptr;
    if (card)
    {
        offeredCard = new CardCfg();
        offeredCard->Assign(card);
    }
}
