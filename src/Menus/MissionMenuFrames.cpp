// The missions' frames of the in-match family: the pause frame with its objectives and log pages, and the
// end frame with its won or failed picture.
#include "Menus/MatchMenuFrames.h"

#include "Menus/CustomControls/CustomLabel.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObjective.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"

#include <string>

namespace missionframes_detail
{
constexpr int kSprite = 14;
constexpr int kScrollBarFrame = 185;
constexpr uint8_t kListShade[4] = {0, 0, 0, 130};
constexpr int kLogCapacity = SpriteLabel::kTextCapacity;

// Turns layout units into whole pixels at the current scale, cutting the fraction: 25 units at
// scale 1.5 give 37.
int U(int units) { return int(float(units) * SpriteScale); }

void SetShown(MenuItem* item, bool shown)
{
    if (!item)
        return;
    if (shown)
        item->Show();
    else
        item->Hide();
}

// Strip items carry their page plus one: a value of 0 is not announced while the strip moves.
void OnPageSettled(void* frame, int value)
{
    // The cast relies on the constructor storing the frame itself in userData. The dots are made
    // after the strip's first selection, so a call that early has to find pageDots null and do
    // nothing.
    auto* pause = static_cast<PauseCampaignMenuFrame*>(frame);
    if (pause->pageDots && value >= 1)
        pause->pageDots->SetCurrentPage(value - 1);
}
void OnPreviousPage(void* frame) { static_cast<PauseCampaignMenuFrame*>(frame)->strip->SelectPrevious(); }
void OnNextPage(void* frame) { static_cast<PauseCampaignMenuFrame*>(frame)->strip->SelectNext(); }

// Turns the strip's value back into a page counted from 0: value 1, the objectives, gives 0 and
// value 2, the log, gives 1. No strip or no selection counts as the first page.
int PageOf(HMenuItemsSlider* strip)
{
    if (!strip || !strip->selected)
        return 0;
    const int value = strip->ValueOf(strip->selected);
    return value >= 1 ? value - 1 : 0;
}
} // namespace missionframes_detail

// --- PauseCampaignMenuFrame --------------------------------------------------------------------------------

MenuPanel* PauseCampaignMenuFrame::MakePage(int titleTextId, MenuPanel** list, int pageHeight)
{
    using namespace missionframes_detail;
    // Made without a parent because the constructor hands the page to the strip. The inner list
    // goes back through the out parameter, as FillPages refills only that and leaves the title
    // alone.
    MenuPanel* page = new MenuPanel(nullptr, MENU_LAYOUT_STACKED, U(kPageWidth), pageHeight);
    page->SetBackgroundSprite(-1); // no background (the toolkit reports mode 2 as a fault)
    page->sizeMode = MENU_SIZE_FIXED;
    SpriteLabel* title = new SpriteLabel(0, titleTextId, nullptr, 0);
    title->anchorMode = MENU_ANCHOR_OFFSET;
    title->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM;
    title->baseX = U(kPageWidth) / 2;
    // The title's bottom edge and the list's top edge share kListTop, so the title stands directly
    // above the list; move both together.
    title->baseY = U(kListTop);
    title->focusable = 0;
    page->AddItem(title);
    MenuPanel* items = new MenuPanel(nullptr, MENU_LAYOUT_COLUMN, U(kListWidth), pageHeight - U(kListShorter));
    items->anchorMode = MENU_ANCHOR_OFFSET;
    items->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    items->baseX = U(kListInset);
    items->baseY = U(kListTop);
    items->SetBackgroundSprite(-1); // no background (the toolkit reports mode 2 as a fault)
    items->sizeMode = MENU_SIZE_SCROLLABLE;
    items->hScrollEnabled = 0;
    items->marginX = items->marginY = U(kListInset);
    items->colorFill = 1;
    std::copy(kListShade, kListShade + 4, items->fillColor);
    items->SetScrollBar(kScrollBarFrame, 0.0f);
    page->AddItem(items);
    *list = items;
    return page;
}

PauseCampaignMenuFrame::PauseCampaignMenuFrame() : IngamePauseMenuFrame("PauseCampaignMenu", u"Paused")
{
    using namespace missionframes_detail;
    frameType = kFrameType;
    AddLeaveButton(kTextQuit);
    const int topH = topBar->height, bottomH = bottomBar->height;
    // With a 720 pixel screen and bars of 80 and 70 this is 570 plus the scaled kPagesTaller. Both
    // pages and the strip take this one height.
    const int e = ScreenHeight - topH - bottomH + U(kPagesTaller);
    objectivesPage = MakePage(kTextObjectives, &objectivesList, e);
    logPage = MakePage(kTextLog, &logList, e);

    stripArea = new MenuPanel(nullptr, MENU_LAYOUT_STACKED, ScreenWidth, e);
    stripArea->SetBackgroundSprite(-1); // no background (the toolkit reports mode 2 as a fault)
    stripArea->sizeMode = MENU_SIZE_FIXED;
    stripArea->anchorMode = MENU_ANCHOR_OFFSET;
    stripArea->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    stripArea->baseX = ScreenWidth / 2;
    stripArea->baseY = topH - U(kStripRise);
    strip = new HMenuItemsSlider(nullptr);
    strip->width = ScreenWidth;
    strip->height = e;
    strip->spacingX = U(kPageGap);
    strip->userData = this;
    strip->onSettleValue = &OnPageSettled;
    strip->onCentreValue = &OnPageSettled;
    stripArea->AddItem(strip);
    // Values are the page number plus one, as PageOf and OnPageSettled expect. A further page
    // needs the next value here and a higher count in the dots.
    strip->AddSliderItem(objectivesPage, 1);
    strip->AddSliderItem(logPage, 2);
    strip->SelectIndex(0);

    // The dot spacing follows the screen width and not SpriteScale: 960 is factor 1, so at 1920
    // the dots stand twice as far apart.
    pageDots = new SpritePageIndicator(int(float(kDotSpacing) * float(ScreenWidth) / 960.0f), 2);
    pageDots->SetDotFrames(kCurrentDotFrame, kDotFrame);
    pageDots->anchorMode = MENU_ANCHOR_OFFSET;
    pageDots->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM;
    pageDots->baseX = ScreenWidth / 2;
    pageDots->baseY = e - U(kDotsRise);
    pageDots->userData = this;
    pageDots->onPrevious = &OnPreviousPage;
    pageDots->onNext = &OnNextPage;
    stripArea->AddItem(pageDots);
    AddItem(stripArea);
    SendChildToBack(stripArea);
    SetPosition(0, 0);
}

PauseCampaignMenuFrame* PauseCampaignMenuFrame::GetInstance() { return MenuFrameSingleton<PauseCampaignMenuFrame>::Get(); }

void PauseCampaignMenuFrame::ReleaseInstance() { MenuFrameSingleton<PauseCampaignMenuFrame>::Release(this); }

void PauseCampaignMenuFrame::OnEnter()
{
    using namespace missionframes_detail;
    EnterCommon();
    // The lists are rebuilt on every entry, since messages and objectives can change between two
    // pauses. They must be filled before the scrolling at the end, which looks at their last
    // child.
    FillPages();
    // The strip may still be on the log page from an earlier visit, so the dots are set from it
    // and not to 0.
    pageDots->SetCurrentPage(PageOf(strip));
    pageDots->Show();
    GameMode* mode = GetCurrentGameMode();
    // Without a game mode the test is false and the button is hidden.
    SetShown(buttons[BUTTON_CHECKPOINT], mode && mode->GetCheckpoint() > 0 && mode->HasCheckpoint());
    for (int i : {BUTTON_SELF_DESTRUCT, BUTTON_CHANGE_TANK, BUTTON_RESULTS})
        buttons[i]->Hide();
    for (int i : {BUTTON_RESTART, BUTTON_CONTROLS, BUTTON_QUIT})
        buttons[i]->Show();
    buttons[BUTTON_QUIT]->confirmTextId = kTextQuitRunning;
    backButton->Show();
    resultBanner->Hide();
    titleButton->SetTextId(kTextPaused);
    titleButton->UpdateSize();
    SetPosition(0, 0);
    SetFocus(backButton, nullptr);
    // The newest objective and the newest message are in view.
    for (MenuPanel* list : {objectivesList, logList})
        if (list->GetChildCount() > 0)
            list->ScrollItemIntoView(list->GetChild(list->GetChildCount() - 1), false);
}

void PauseCampaignMenuFrame::Draw()
{
    // An overlay frame or the alert covers the pages: the strip and its dots would show through.
    const bool covered = IsCoveredByOverlay();
    // Set again at each draw, so the pages come back by themselves once nothing covers them. It
    // has to precede the base draw to count for this frame.
    missionframes_detail::SetShown(strip, !covered);
    missionframes_detail::SetShown(pageDots, !covered);
    BaseMenuFrame::Draw();
}

void PauseCampaignMenuFrame::FillPages()
{
    using namespace missionframes_detail;
    GameMode* mode = GetCurrentGameMode();
    // One inset comes off each side: a list of 400 pixels with an inset of 10 leaves 380 for the
    // wrapped lines.
    const int innerWidth = U(kListWidth) - 2 * U(kListInset);
    // The log: the HUD's messages, oldest first, then a closing line.
    logList->RemoveAllChildren(true);
    // The old offset belonged to the removed items; kept, it could leave the new list scrolled
    // past its end.
    logList->ResetScroll(false);
    GameHUD* hud = mode ? mode->GetHud() : nullptr;
    if (HudMessageQueue* queue = hud ? hud->messageQueue : nullptr)
        for (int i = 0; i < queue->GetHistoryCount(); ++i)
        {
            const char16_t* message = queue->GetHistoryText(i);
            if (!message)
                continue;
            // A message over the limit is left out whole, not cut. The prefix below adds two
            // characters, so kMaxLogMessage must stay at least three under kLogCapacity to leave
            // room for it and the terminator.
            if (WStrLen(message) > kMaxLogMessage)
            {
                DebugLog("\nTOO BIG LOG MESSAGE %s", WideToCharTemp(message));
                continue;
            }
            char16_t line[kLogCapacity];
            WStringFormatV(line, kLogCapacity, "- %W", message);
            (new CustomLabel(logList))->SetWrappedText(line, innerWidth);
        }
    (new CustomLabel(logList))->SetWrappedText(u". . .", U(kListWidth));

    // The objectives the mission shows, in its order.
    objectivesList->RemoveAllChildren(true);
    objectivesList->ResetScroll(false);
    const Array<GameObjective*>* objectives = mode ? &mode->GetObjectives() : nullptr;
    // This text appears only when the mission has no objectives at all. If it has some but none
    // may be shown, the list stays empty, a case the child count test in OnEnter covers.
    if (!objectives || objectives->IsEmpty())
        new SpriteLabel(1, kTextNoObjectives, objectivesList, 0);
    else
        for (const GameObjective* objective : *objectives)
            if (objective && objective->GetState() != OBJECTIVE_HIDDEN && objective->IsVisible())
                new ObjectiveMenuItem(objective, objectivesList, innerWidth);
    SetPosition(0, 0);
}

// --- CampaignEndMenuFrame ----------------------------------------------------------------------------------

CampaignEndMenuFrame::CampaignEndMenuFrame() : EndMenuFrame("CampaignEndMenu", u"Mission over")
{
    frameType = kFrameType;
    for (int i : {BUTTON_CONTROLS, BUTTON_SELF_DESTRUCT, BUTTON_CHANGE_TANK, BUTTON_RESULTS})
        buttons[i]->Hide();
    backButton->Hide();
    // Quit acts at once: the mission is over.
    buttons[BUTTON_QUIT]->confirmTextId = -1;
    continueLabel = new SpriteLabel(0, kTextContinue, nullptr, 0);
    continueLabel->anchorMode = MENU_ANCHOR_OFFSET;
    continueLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    continueLabel->baseX = bottomBar->width / 2;
    continueLabel->baseY = bottomBar->height / 2;
    bottomBar->AddItem(continueLabel);
    // Hidden until OnEnter finds the mission won. Its visibility is also a switch: Update listens
    // for any key only while the label shows.
    continueLabel->Hide();
    SetPosition(0, 0);
}

CampaignEndMenuFrame* CampaignEndMenuFrame::GetInstance() { return MenuFrameSingleton<CampaignEndMenuFrame>::Get(); }

void CampaignEndMenuFrame::ReleaseInstance() { MenuFrameSingleton<CampaignEndMenuFrame>::Release(this); }

void CampaignEndMenuFrame::SetResult(bool isWon, int resultValue)
{
    // OnEnter, Draw and the input methods all branch on this flag, so the result must be set
    // before the frame is entered.
    won = isWon;
    value = resultValue;
    // The value is the mission's closing message (a string of the main table), or 0 or less for none: a number
    // means nothing to the player.
    std::u16string text = isWon ? u"Victory" : u"Defeat";
    // Entry 0 is the keyboard's character set, never a message.
    if (resultValue > 0)
        if (const char16_t* message = StrMgr::GetTextByIndex(resultValue))
            text += std::u16string(u"  ") + message;
    SetResultText(text.c_str());
}

void CampaignEndMenuFrame::OnEnter()
{
    using namespace missionframes_detail;
    EnterCommon();
    GameMode* mode = GetCurrentGameMode();
    for (int i : {BUTTON_CONTROLS, BUTTON_SELF_DESTRUCT, BUTTON_CHANGE_TANK, BUTTON_RESULTS})
        buttons[i]->Hide();
    backButton->Hide();
    resultBanner->Hide();
    buttons[BUTTON_QUIT]->confirmTextId = -1;
    // After a win there is nothing to choose, so the three buttons go away and any key or click
    // leads to the results. After a loss the player can restart, quit or use a checkpoint if there
    // is one.
    if (won)
    {
        continueLabel->SetTextId(kTextContinue);
        continueLabel->Show();
        for (int i : {BUTTON_RESTART, BUTTON_QUIT, BUTTON_CHECKPOINT})
            buttons[i]->Hide();
    }
    else
    {
        continueLabel->Hide();
        buttons[BUTTON_RESTART]->Show();
        buttons[BUTTON_QUIT]->Show();
        SetShown(buttons[BUTTON_CHECKPOINT], mode && mode->GetCheckpoint() > 0 && mode->HasCheckpoint());
    }
    SetPosition(0, 0);
    SetPosition(0, 0);
    // BUTTON_RESTART is hidden after a win, so the focus must go elsewhere then. The cast gives
    // both arms of the choice one pointer type.
    SetFocus(won ? static_cast<MenuItem*>(leaveButton) : buttons[BUTTON_RESTART], nullptr);
}

void CampaignEndMenuFrame::OpenWonResults()
{
    // Once: the result frame goes over this one.
    MenuManager* manager = MenuManager::GetInstance();
    // Goes on only while this frame is current or has the input, or no frame is current. A key
    // press can arrive both through ActivateFocused and through the any-key check in Update; once
    // the result frame has taken over, a second call leaves here.
    if (manager->GetCurrentFrame() != this && manager->GetCurrentFrame() != nullptr &&
        manager->GetInputFrame() != this)
        return;
    ++resultsOpened;
    OpenResultFrame();
}

void CampaignEndMenuFrame::Update()
{
    IngamePauseMenuFrame::Update();
    if (continueLabel->visible && AnyKeyPressed())
        OpenWonResults();
}

bool CampaignEndMenuFrame::OnPointerUp(int px, int py)
{
    // After a win the whole screen acts as one button: the position is ignored, and returning true
    // without calling the base keeps the release from the buttons.
    if (!won)
        return BaseMenuFrame::OnPointerUp(px, py);
    MenuManager::GetInstance()->PlayMenuClickSound();
    OpenWonResults();
    return true;
}

void CampaignEndMenuFrame::ActivateFocused()
{
    if (won)
        OpenWonResults();
    else
        BaseMenuFrame::ActivateFocused();
}

bool CampaignEndMenuFrame::OnBackKey()
{
    // The back action does nothing here; a won picture hears the key through the update's any-key check.
    return true;
}

void CampaignEndMenuFrame::PictureFrames(bool isWon, int* left, int* right, int* centre, int* textId)
{
    *left = isWon ? 429 : 431;
    *right = isWon ? 430 : 432;
    *centre = isWon ? 427 : 428;
    *textId = isWon ? kTextWon : kTextFailed;
}

int CampaignEndMenuFrame::RightHalfX(int screenWidth, int screenHeight)
{
    // The stretched halves leave a one-pixel seam on these sizes.
    const bool seam = screenWidth == 1680 || screenWidth == 1768 || screenHeight == 1050 || screenHeight == 992;
    // A screen of 1680 by 1050 gives 839, so the right half overlaps the left by a pixel; 1280 by
    // 720 gives 640 and no overlap.
    return screenWidth / 2 - (seam ? 1 : 0);
}

void CampaignEndMenuFrame::Draw()
{
    BaseMenuFrame::Draw();
    CSprite* sheet = GetSprite(missionframes_detail::kSprite, false, false);
    if (!sheet)
        return;
    int left = 0, right = 0, centre = 0, textId = 0;
    PictureFrames(won, &left, &right, &centre, &textId);
    int w = 0, h = 0;
    // The left half's size serves for both halves. A width of 0 has to stop here because the
    // stretch divides by it.
    sheet->GetFrameSize(left, &w, &h);
    if (w <= 0)
        return;
    const int y0 = ScreenHeight / 2 - h / 2;
    // On a screen 1920 wide, a half 480 wide gets the factor 960 / 480 = 2. Only the width is
    // stretched, so y0 uses the plain height.
    const float stretch = float(ScreenWidth / 2) / float(w);
    sheet->scaleX = stretch;
    sheet->DrawFrame(0.0f, float(y0), left, 0.0f, 0, true, true, true);
    sheet->DrawFrame(float(RightHalfX(ScreenWidth, ScreenHeight)), float(y0), right, 0.0f, 0, true, true, true);
    // The scale is kept in the sheet, which other menu drawing also uses, so it must be back at 1
    // before the centre frame and before leaving.
    sheet->scaleX = 1.0f;
    sheet->DrawFrame(float(ScreenWidth / 2), float(y0), centre, 0.0f, 0, true, true, true);
    CFont* font = GetFont(1);
    if (!font)
        return;
    const char16_t* text = MenuManager::TextOfId(textId);
    font->DrawString(text, float(ScreenWidth / 2), float(ScreenHeight / 2), TEXT_CENTER_X | TEXT_CENTER_Y);
    int tw = 0, th = 0;
    // The measured width places the brackets at the text's ends: a 200 pixel text on a 1920 screen
    // puts them at 860 and 1060.
    font->MeasureString(text, &tw, &th, true);
    const float bracketY = float(ScreenHeight / 2 + missionframes_detail::U(kBracketDrop));
    sheet->DrawFrame(float(ScreenWidth / 2 - tw / 2), bracketY, 433, 0.0f, 0, true, true, true);
    sheet->DrawFrame(float(ScreenWidth / 2 + tw / 2), bracketY, 434, 0.0f, 0, true, true, true);
}
