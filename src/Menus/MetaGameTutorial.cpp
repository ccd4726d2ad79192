/*
 * Owns the single tutorial controller and the behaviour its steps share. The controller keeps the
 * steps in a table with one index into it; updates, drawing and pointer events go to the step
 * under that index, and the idle index finds an empty entry, so nothing happens. The base step
 * keeps the hint text, bob, highlight fade and pass-through rectangle, and its done flag is raised
 * by a pointer release, Escape, the confirm hook or a notification. The free functions at the end
 * manage the controller's life and the menu hooks, and save a completed task before it is
 * reported.
 */
#include "Menus/MetaGameTutorial.h"

#include "Game/GameHUD/HudHighlight.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/TutorialSteps.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Menus/MenuItem.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/StringTable.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <cmath>
#include <cstdlib>

namespace meta_tutorial_detail
{
MetaGameTutorial* g_tutorial = nullptr;
constexpr const char* kTextTable = "strings_tutorial_desktop";
constexpr const char* kIntroTable = "strings_introtutorials";
constexpr int kTutorialGameMode = 15;
constexpr float kHintPad = 30.0f;   // pixels at scale 1
constexpr float kHintInset = 10.0f; // pixels at scale 1

// The menu manager's view of the tutorial.
int HookStep() { return g_tutorial ? g_tutorial->GetCurrentIndex() : -1; }
bool HookWaitsForConfirm() { return g_tutorial && g_tutorial->IsWaitingForConfirm(); }
void HookMarkStepDone()
{
    if (g_tutorial)
        g_tutorial->MarkStepDone();
}
} // namespace meta_tutorial_detail

// --- the step base ---------------------------------------------------------------------------------------------

MetaGameTutorialStep::MetaGameTutorialStep(MetaGameTutorial* tutorial) : owner(tutorial)
{
    // A virtual call from a constructor runs this class's own version, so an override in a derived
    // step takes no part in this first load.
    LoadResources();
    // Loaded with the steps so that it is ready when they need it; nothing reads it yet.
    StrMgr::FindOrLoadTable(meta_tutorial_detail::kIntroTable);
}

MetaGameTutorialStep::~MetaGameTutorialStep() { delete highlight; }

void MetaGameTutorialStep::LoadResources()
{
    font = GetFont(kFont);
    if (font && !font->IsLoaded())
        LoadFont(kFont);
    sprite = GetSprite(kSprite, false, false);
}

const char16_t* MetaGameTutorialStep::StepText(int id)
{
    StringTable* table = StrMgr::FindOrLoadTable(meta_tutorial_detail::kTextTable);
    // A missing table, an id outside it or a null entry all give visible placeholder text, so
    // callers never receive a null pointer.
    if (!table || id < 0 || id >= table->GetTextCount())
        return u"DUMMY";
    const char16_t* t = table->GetText(id);
    return t ? t : u"DUMMY";
}

void MetaGameTutorialStep::Update()
{
    time += FrameTime;
    bobX = 0.0f;
    // The sine plus one, halved, runs from 0 to 1, so the offset stays between 0 and 20 pixels at
    // scale 1. At time 0 it is 10, the middle of the swing.
    bobY = SpriteScale * kBobHeight * (std::sin(time * kBobRate) + 1.0f) * 0.5f;
    if (!highlightActive)
        return;
    if (highlight)
        highlight->Update(false);
    if (highlightAlpha != highlightTargetAlpha)
    {
        // Each frame closes a share of the remaining gap: with a frame time of 0.05 that is a
        // fifth, so a fade from 0 to 0.75 goes to 0.15, then 0.27.
        highlightAlpha += (highlightTargetAlpha - highlightAlpha) * FrameTime * kAlphaRate;
        // The easing only creeps towards its target, so the last hundredth is jumped. That makes
        // the comparison above come out equal, and it is where a finished fade-out switches the
        // highlight off.
        if (std::fabs(highlightAlpha - highlightTargetAlpha) < 0.01f)
        {
            highlightAlpha = highlightTargetAlpha;
            if (highlightTargetAlpha == 0.0f)
                highlightActive = false;
        }
    }
}

void MetaGameTutorialStep::SetText(const char16_t* newText)
{
    // Cleared before anything else, so null leaves an empty text of size 0. For the same reason
    // newText must not point into text itself.
    text[0] = 0;
    textWidth = textHeight = 0;
    if (!newText)
        return;
    if (!font)
    {
        // Without the font the text is kept unwrapped, cut to the buffer.
        WStrCopyN(text, newText, kTextCapacity);
        return;
    }
    // Measuring must follow wrapping, so that the size is that of the wrapped block. The width is
    // cut to whole pixels: 700 at scale 1, 1050 at 1.5.
    font->WrapText(newText, float(int(kWrapWidth * SpriteScale)), text, kTextCapacity, false);
    font->MeasureString(text, &textWidth, &textHeight, false);
}

void MetaGameTutorialStep::DrawHint(int dx, int dy)
{
    using namespace meta_tutorial_detail;
    if (highlightActive && highlight)
    {
        highlight->alpha = highlightAlpha;
        highlight->Render();
    }
    const int pad = int(kHintPad * SpriteScale);
    const float inset = kHintInset * SpriteScale;
    // Worked at scale 1 on a 1280 by 720 screen with a 400 by 60 text and no offset: the panel is
    // 460 by 120, textY is 300 and the panel's corner is 410, 270. The inset then draws the frame
    // at 420, 280, sized 440 by 100.
    const int panelW = textWidth + 2 * pad, panelH = textHeight + 2 * pad;
    const int textY = int(float(ScreenHeight) / 2.0f - float(panelH) / 2.0f + float(dy));
    const int panelX = ScreenWidth / 2 - textWidth / 2 - pad + dx;
    const int panelY = textY - pad;
    if (CSprite* menu = GetSprite(14, false, false))
        menu->DrawFrameStretched(kPanelFrame, int(float(panelX) + inset), int(float(panelY) + inset),
                                 int(float(panelW) - 2.0f * inset), int(float(panelH) - 2.0f * inset));
    if (font && text[0])
        font->DrawString(text, float(ScreenWidth / 2 + dx), float(textY), TEXT_CENTER_X);
}

void MetaGameTutorialStep::OnPointerDown(int px, int py)
{
    const float fx = float(px), fy = float(py);
    // A width of 0 means no rectangle, and then the press is dropped, as is one outside the
    // rectangle. The edges count as inside.
    if (inputRect[2] != 0.0f && fx >= inputRect[0] && fx <= inputRect[0] + inputRect[2] && fy >= inputRect[1] &&
        fy <= inputRect[1] + inputRect[3])
    {
        MenuManager::GetInstance()->OnPointerDown(px, py);
        pressInside = true;
    }
}

void MetaGameTutorialStep::OnPointerUp(int px, int py)
{
    // The menus get a release only when they also got the press, wherever the pointer is by now.
    // The done flag rises either way.
    if (pressInside)
        MenuManager::GetInstance()->OnPointerUp(px, py);
    done = true;
    pressInside = false;
}

void MetaGameTutorialStep::OnPointerMove(int px, int py)
{
    if (!CapturesInput() && pressInside)
        MenuManager::GetInstance()->OnPointerMove(px, py);
}

void MetaGameTutorialStep::OnNotify(int, int kind)
{
    if (kind == 2)
        done = true;
}

void MetaGameTutorialStep::DrawPointer(float px, float py)
{
    if (sprite)
        sprite->DrawFrame(px + bobX, py + bobY, kPointerFrame, 0.0f, 0, true, true, true);
}

void MetaGameTutorialStep::DrawPointerAt(const Vector2& p) { DrawPointer(p.x, p.y); }

void MetaGameTutorialStep::DrawArrow(float px, float py, float angle)
{
    if (sprite)
        sprite->DrawFrame(px + bobX, py + bobY, kArrowFrame, angle, 0, true, true, true);
}

void MetaGameTutorialStep::DrawPointerStill(const Vector2& p)
{
    if (sprite)
        sprite->DrawFrame(p.x, p.y, kPointerFrame, 0.0f, 0, true, true, true);
}

void MetaGameTutorialStep::SetHighlight(float cx, float cy, float w, float h, bool animate)
{
    if (!highlight)
        highlight = new HudHighlight();
    highlight->MoveTo(cx, cy, w, h, float(ScreenWidth), float(ScreenHeight));
    if (!animate)
        highlight->Complete();
    // Only the target is set: highlightAlpha goes on from its present value in Update, so moving a
    // visible highlight does not fade it in afresh.
    highlightTargetAlpha = kHighlightAlpha;
    highlightActive = true;
}

void MetaGameTutorialStep::Reset()
{
    subStep = 0;
    done = false;
    time = 0.0f;
}

void MetaGameTutorialStep::SetSubStep(int sub, const char16_t* newText)
{
    subStep = sub;
    done = false;
    if (newText)
        SetText(newText);
    time = 0.0f;
}

void MetaGameTutorialStep::SetSubStepTextId(int sub, int textId)
{
    subStep = sub;
    done = false;
    if (textId != 0)
        SetText(StepText(textId));
    time = 0.0f;
}

void MetaGameTutorialStep::SetInputRect(const MenuItem* item)
{
    if (!item)
    {
        ClearInputRect();
        return;
    }
    // The rectangle is a copy taken now; if the item moves later, this has to be called again.
    inputRect[0] = float(item->x);
    inputRect[1] = float(item->y);
    inputRect[2] = float(item->width);
    inputRect[3] = float(item->height);
}

void MetaGameTutorialStep::SetInputStrip(float ry, float rw, float rh)
{
    inputRect[0] = 0.0f;
    inputRect[1] = ry;
    inputRect[2] = rw;
    inputRect[3] = rh;
}

void MetaGameTutorialStep::ClearInputRect()
{
    for (float& v : inputRect)
        v = 0.0f;
}

// --- the controller -------------------------------------------------------------------------------------------

MetaGameTutorial::MetaGameTutorial()
{
    // Entries 0 and 5 stay null. The idle index is 5, so GetCurrentStep returns null while idle,
    // which the forwarding methods rely on.
    m_steps[1] = new TutBuildTank(this);
    m_steps[2] = new TutModifyTank(this);
    m_steps[3] = new TutTankAccesories(this);
    m_steps[4] = new TutInventory(this);
}

MetaGameTutorial::~MetaGameTutorial()
{
    for (MetaGameTutorialStep*& step : m_steps)
    {
        delete step;
        step = nullptr;
    }
}

MetaGameTutorialStep* MetaGameTutorial::GetStep(int index) const
{
    return index >= 0 && index < kStepCount ? m_steps[index] : nullptr;
}

bool MetaGameTutorial::IsStepCompleted(int index)
{
    return index >= 0 && index < UNLOCK_TUTORIAL_COUNT && GetSettings().unlocks.tutorialsStatus[index] != 0;
}

bool MetaGameTutorial::AreAllStepsCompleted()
{
    for (int32_t entry : GetSettings().unlocks.tutorialsStatus)
        if (entry < 1)
            return false;
    return true;
}

void MetaGameTutorial::SetStep(int index)
{
    // Asking for a completed step leaves the running one untouched. The idle index skips this
    // test, so SetStep(5) finishes whatever runs.
    if (index >= 0 && index < kIdle && IsStepCompleted(index))
        return;
    SetStepUnchecked(index);
}

void MetaGameTutorial::SetStepUnchecked(int index)
{
    // An index outside the table would leave the controller pointing nowhere: it counts as idle.
    if (index < 0 || index > kIdle)
        index = kIdle;
    // The old step must finish while current still names it, because GetCurrentStep reads that
    // index. Passing the running step's own index finishes and starts it again.
    if (MetaGameTutorialStep* running = GetCurrentStep())
        running->Finish();
    current = index;
    if (MetaGameTutorialStep* next = GetCurrentStep())
        next->Start();
}

void MetaGameTutorial::Advance()
{
    if (current < 3)
    {
        if (MetaGameTutorialStep* running = GetCurrentStep())
            running->Finish();
        ++current;
        if (MetaGameTutorialStep* next = GetCurrentStep())
            next->Start();
        return;
    }
    FinishTutorial();
}

void MetaGameTutorial::FinishTutorial()
{
    if (MetaGameTutorialStep* running = GetCurrentStep())
        running->Finish();
    // Taken before the controller goes idle, since the report is built from it: finishing step 2
    // sends id 2, with -2 as sub mode and first parameter.
    const int index = current;
    // The tutorial's report: its step counter as the match id, the counter negated as sub mode and first
    // parameter, result 1.
    OfflineMatchReport report;
    report.uniqueId = index;
    report.gameMode = meta_tutorial_detail::kTutorialGameMode;
    report.subGameMode = -index;
    report.param1 = -index;
    report.gameResults = 1;
    InventoryRequests::SendOfflineMatchResult(report);
    current = kIdle;
}

void MetaGameTutorial::Abort()
{
    if (current < 0 || current >= kIdle)
        return;
    MetaGameTutorialStep* step = GetCurrentStep();
    // The fields cleared here are those of Reset, set directly, so no override of Reset runs.
    // Finish is not called either; a step must not count on it after an abort.
    if (step && !IsStepCompleted(current))
    {
        step->subStep = 0;
        step->done = false;
        step->time = 0.0f;
    }
    current = kIdle;
}

void MetaGameTutorial::MarkStepDone()
{
    if (MetaGameTutorialStep* step = GetCurrentStep())
        step->done = true;
}

bool MetaGameTutorial::IsWaitingForConfirm() const
{
    MetaGameTutorialStep* step = GetCurrentStep();
    return step && step->WaitsForConfirm();
}

bool MetaGameTutorial::IsModal() const
{
    MetaGameTutorialStep* step = GetCurrentStep();
    return step && step->CapturesInput();
}

void MetaGameTutorial::Update()
{
    MetaGameTutorialStep* step = GetCurrentStep();
    if (!step)
        return;
    // Set before the step's update, so that the step can act on Escape in the same frame.
    if (KeyPressed(K_Esc))
        step->done = true;
    step->Update();
}

void MetaGameTutorial::Draw()
{
    if (MetaGameTutorialStep* step = GetCurrentStep())
        step->Draw();
}

void MetaGameTutorial::OnEvent(int event)
{
    if (MetaGameTutorialStep* step = GetCurrentStep())
        step->OnEvent(event);
}

void MetaGameTutorial::OnPointerDown(int px, int py)
{
    if (MetaGameTutorialStep* step = GetCurrentStep())
        step->OnPointerDown(px, py);
}

void MetaGameTutorial::OnPointerUp(int px, int py)
{
    if (MetaGameTutorialStep* step = GetCurrentStep())
        step->OnPointerUp(px, py);
}

void MetaGameTutorial::OnPointerMove(int px, int py)
{
    if (MetaGameTutorialStep* step = GetCurrentStep())
        step->OnPointerMove(px, py);
}

void MetaGameTutorial::ReloadStepResources()
{
    for (MetaGameTutorialStep* step : m_steps)
        if (step)
        {
            step->LoadResources();
            // The wrapped text was measured with the old font.
            char16_t unwrapped[MetaGameTutorialStep::kTextCapacity];
            // A separate buffer is needed because SetText empties text before it reads its
            // argument. Line breaks turn back into spaces, so two wrapped lines become one again
            // and can break at new places.
            int n = 0;
            for (const char16_t* c = step->text; *c && n < MetaGameTutorialStep::kTextCapacity - 1; ++c)
                unwrapped[n++] = *c == u'\n' ? u' ' : *c;
            unwrapped[n] = 0;
            if (n > 0)
                step->SetText(unwrapped);
        }
}

MetaGameTutorial* CreateMetaGameTutorial()
{
    using namespace meta_tutorial_detail;
    if (!g_tutorial)
    {
        g_tutorial = new MetaGameTutorial();
        MenuHooks& hooks = GetMenuHooks();
        hooks.tutorialStep = &HookStep;
        hooks.tutorialWaitsForConfirm = &HookWaitsForConfirm;
        hooks.tutorialMarkStepDone = &HookMarkStepDone;
    }
    return g_tutorial;
}

MetaGameTutorial* GetMetaGameTutorial() { return meta_tutorial_detail::g_tutorial; }

void DestroyMetaGameTutorial()
{
    using namespace meta_tutorial_detail;
    delete g_tutorial;
    g_tutorial = nullptr;
    MenuHooks& hooks = GetMenuHooks();
    // The first hook stands for all three: if something else has replaced it, none of them is
    // cleared.
    if (hooks.tutorialStep == &HookStep)
    {
        hooks.tutorialStep = nullptr;
        hooks.tutorialWaitsForConfirm = nullptr;
        hooks.tutorialMarkStepDone = nullptr;
    }
}

void CompleteMetaGameTutorialStep(int index)
{
    // An index outside the table marks nothing, yet the settings are still saved and the tutorial
    // still finishes. The report is built from the controller's current step, not from this index.
    if (index >= 0 && index < UNLOCK_TUTORIAL_COUNT)
        GetSettings().unlocks.tutorialsStatus[index] = 1;
    GetSettings().Save();
    if (MetaGameTutorial* tutorial = GetMetaGameTutorial())
        tutorial->FinishTutorial();
}

void StartMetaGameTutorialStep(int index)
{
    if (MetaGameTutorial* tutorial = GetMetaGameTutorial())
        tutorial->SetStep(index);
}

void AbortMetaGameTutorialStep()
{
    MetaGameTutorial* tutorial = GetMetaGameTutorial();
    if (tutorial && tutorial->IsRunning())
        tutorial->Abort();
}
