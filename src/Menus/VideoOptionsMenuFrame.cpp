/*
 * Builds the video settings page in its constructor and carries the player's choices into the
 * shared settings object. The controls are filled from the stored settings and then report to
 * static callbacks, which receive the frame as user pointer. Callbacks for values that need a
 * restart raise restartFlag, and OnLeave turns that into a notice. The display mode callback saves
 * at once, while the others leave saving to OnLeave. Construction order matters: the column must
 * exist before controls are added to it, and its height is read after the last one.
 */
#include "Menus/VideoOptionsMenuFrame.h"

#include "Game/PlayerData/Settings.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "SDK/GameGeneric/DisplayModes.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Menus/menu_controls/SpriteSlider.h"
#include "SDK/Strings/WString.h"

#include <algorithm>
#include <cstdio>

namespace video_frame_detail
{
constexpr int kColumnFrame = 360;
constexpr int kColumnWidth = 400;
constexpr int kColumnOverhang = 10;
constexpr int kColumnSpacing = 20;
constexpr int kOuterSpacing = 25;
constexpr int kOuterTopGap = 50;
constexpr int kSelectorWidth = 300;
constexpr int kSelectorHeight = 40;
constexpr int kCheckboxWidth = 280;
constexpr int kTallScreenLines = 720; // spacers only above this many lines
constexpr int kCheckboxTicked = 154;
constexpr int kCheckboxUnticked = 153;

struct RendererClassEntry
{
    int textId;
    int value;
};
// The order here is the order in the selector, while the callback and the stored option work with
// the value, not the position.
constexpr RendererClassEntry kRendererClasses[VideoOptionsMenuFrame::kRendererClassCount] = {
    {1110, 2}, {1109, 1}, {1108, 0}, {1107, -1}, {1106, -2},
};

// The cast is valid because every control of the page that uses it sets userData to the frame
// itself.
VideoOptionsMenuFrame* Page(void* frame) { return static_cast<VideoOptionsMenuFrame*>(frame); }
// A null item or one that is not a checkbox reads as unticked, so a toggle callback given one
// switches its effect off.
bool Ticked(MenuItem* box)
{
    SpriteCheckbox* checkbox = dynamic_cast<SpriteCheckbox*>(box);
    return checkbox && checkbox->IsTicked();
}
// Exactly 720 lines still counts as a short screen and gets no spacer, which leaves the column
// more room for its controls.
void AddSpacer(MenuPanel* column, int height)
{
    if (ScreenHeight > kTallScreenLines)
        new MenuSpacer(0, MenuScaled(height), column);
}
} // namespace video_frame_detail

VideoOptionsMenuFrame* VideoOptionsMenuFrame::GetInstance() { return MenuFrameSingleton<VideoOptionsMenuFrame>::Get(); }
VideoOptionsMenuFrame* VideoOptionsMenuFrame::GetInstanceIfAny()
{
    return MenuFrameSingleton<VideoOptionsMenuFrame>::GetIfAny();
}
void VideoOptionsMenuFrame::ReleaseInstance() { MenuFrameSingleton<VideoOptionsMenuFrame>::Release(this); }

// Both conditions must hold. The mask drops the low 20 bits: 943718400 bytes stay 900 MiB and
// pass, while one byte less rounds down to 942669824 (899 MiB) and fails. A signed compare would
// take 2 GiB and more as negative.
bool VideoOptionsMenuFrame::RichEffectsAllowed(int rendererClass, uint32_t videoMemoryBytes)
{
    // Whole MiB only, compared unsigned.
    return rendererClass <= -2 && (videoMemoryBytes & 0xFFF00000u) >= kRichEffectsMemory;
}

VideoOptionsMenuFrame::VideoOptionsMenuFrame() : SettingsMenuFrame("VideoOptions", kFrameType)
{
    using namespace video_frame_detail;
    const int topBarH = topBar ? topBar->height : 0;
    // Fixed-size boxes fitted to their content once it is built: a box that sizes itself as items are added
    // measures short of its padding, and an item outside its container's box takes no press.
    outerPanel = new MenuPanel(14, -1, 0, MENU_LAYOUT_COLUMN, 1, 1);
    outerPanel->sizeMode = MENU_SIZE_FIXED;
    outerPanel->anchorMode = MENU_ANCHOR_OFFSET;
    outerPanel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    outerPanel->baseX = ScreenWidth / 2;
    outerPanel->baseY = topBarH + MenuScaled(kOuterTopGap);
    outerPanel->spacingX = outerPanel->spacingY = MenuScaled(kOuterSpacing);
    outerPanel->pressImmediately = 1;
    AddItem(outerPanel);

    optionColumn = new MenuPanel(14, -1, 0, MENU_LAYOUT_COLUMN, MenuScaled(kColumnWidth), 1);
    optionColumn->SetStretchedFrame(kColumnFrame);
    optionColumn->sizeMode = MENU_SIZE_FIXED;
    optionColumn->marginX = optionColumn->marginY = MenuScaled(kColumnOverhang);
    optionColumn->spacingX = optionColumn->spacingY = MenuScaled(kColumnSpacing);
    optionColumn->pressImmediately = 1;

    AddSpacer(optionColumn, 5);
    SpriteLabel* heading = new SpriteLabel(2, kTextTitle, optionColumn, 0);
    heading->textScale = 1.0f;
    // Adds its selector to optionColumn, so the place of this call puts the sizes between the
    // heading and the display mode.
    BuildResolutionSelector();

    const GraphicsOptions& graphics = GetSettings().graphics;
    displayModeSelector = new SpriteHorizontalSelector(0, MenuScaled(kSelectorWidth), MenuScaled(kSelectorHeight),
                                                       optionColumn, false);
    displayModeSelector->AddTextId(kTextFullScreen, 0);
    displayModeSelector->AddTextId(kTextWindowed, 1);
    // The stored mode is selected before the callback is attached, so filling the control cannot
    // raise the restart flag or save the settings.
    displayModeSelector->SelectValue(graphics.windowed);
    displayModeSelector->userData = this;
    displayModeSelector->callback = &OnDisplayModeChanged;

    AddSpacer(optionColumn, 15);
    new SpriteLabel(2, kTextRendererClass, optionColumn, 0);
    rendererSelector = new SpriteHorizontalSelector(0, MenuScaled(kSelectorWidth), MenuScaled(kSelectorHeight),
                                                    optionColumn, false);
    for (const RendererClassEntry& entry : kRendererClasses)
        rendererSelector->AddTextId(entry.textId, entry.value);
    // The automatic value (-100, before the device has chosen) matches none: the first entry stays selected.
    const int rendererClass = GetSettings().options.rendererClassType;
    rendererSelector->SelectValue(rendererClass);
    rendererSelector->userData = this;
    rendererSelector->callback = &OnRendererClassChanged;

    if (rendererClass == -2 || rendererClass == -1)
    {
        AddSpacer(optionColumn, 15);
        new SpriteLabel(2, kTextEffects, optionColumn, 0);
    }
    // The switches follow what the device is, not what is stored: a class chosen here shows after a restart.
    const Options& options = GetSettings().options;
    // When the device fails this test the three box pointers stay null, so code that reads them
    // must check first.
    if (RichEffectsAllowed(g_GraphicsInfo.qualityTier, g_GraphicsInfo.videoMemory))
    {
        dofBox = NewOptionCheckbox(u"DOF", -1, options.useDOF, &OnDofToggled);
        ssrBox = NewOptionCheckbox(u"SSR", -1, options.useSSR, &OnSsrToggled);
        fxaaBox = NewOptionCheckbox(u"FXAA", -1, options.useFXAA, &OnFxaaToggled);
    }
    // This test is looser than the one above: a device of class -1 gets the shadow filter alone,
    // and one of class -2 with 900 MiB gets all four switches.
    if (ShadowFilterAllowed(g_GraphicsInfo.qualityTier))
        shadowFilterBox = NewOptionCheckbox(nullptr, kTextShadowFilter, options.usePCF4, &OnShadowFilterToggled);

    // The column takes the height of what it holds, the outer box the column's size.
    optionColumn->SetPosition(0, 0);
    // The lower bound of 1 keeps the fixed-size box from having no height. Controls added after
    // this point would not be counted in it.
    optionColumn->height = std::max(1, optionColumn->contentH);
    outerPanel->width = optionColumn->width;
    outerPanel->height = optionColumn->height;
    // Replaces the spacing set earlier: the outer box holds just this column and has been given
    // exactly its size, with no room for a gap.
    outerPanel->spacingY = 0;
    outerPanel->AddItem(optionColumn);
    SetPosition(0, 0);
    // The second point lies half a panel beyond the frame's right edge, so a panel centred there
    // is wholly outside. With a frame 1280 wide and a panel 400 wide it is 1480, and the panel
    // spans 1280 to 1680.
    outerPanel->SetSlideTargetsEx(float(outerPanel->baseX), float(outerPanel->baseY),
                                  float(width + outerPanel->width / 2), float(outerPanel->baseY));
    MarkTabSelected(TAB_VIDEO);
    SetPosition(0, 0);
    frameType = kFrameType;
}

void VideoOptionsMenuFrame::BuildResolutionSelector()
{
    using namespace video_frame_detail;
    resolutionSelector = new SpriteHorizontalSelector(0, MenuScaled(kSelectorWidth), MenuScaled(kSelectorHeight),
                                                      optionColumn, true);
    resolutionSelector->userData = this;
    resolutionSelector->callback = &OnResolutionChanged;
    const GraphicsOptions& graphics = GetSettings().graphics;
    DisplayModeSource& modes = GetDisplayModes();
    DisplayModeSize mode;
    // The loop ends at the first number the platform refuses. Each entry carries its mode number
    // n, not its row: if modes 0 and 1 are both 1920 x 1080 and mode 2 is 1280 x 720, the selector
    // holds the values 0 and 2.
    for (int n = 0; modes.GetMode(n, &mode); ++n)
    {
        char text[48];
        snprintf(text, sizeof(text), "%d x %d", mode.width, mode.height);
        char16_t wide[48];
        CharToWideCopyN(text, wide, 48);
        // The first mode of each size wins: other refresh rates of it add nothing.
        if (resolutionSelector->HasText(wide))
            continue;
        resolutionSelector->AddText(wide, n);
        // At most one entry can match, since each size is added once. If none does, no entry is
        // selected here and selectedModeNumber keeps its initial value.
        if (mode.width == graphics.width && mode.height == graphics.height)
        {
            resolutionSelector->SelectValue(n);
            selectedModeNumber = n;
        }
    }
}

// A labelId of 0 or more sets the text by id; a negative one keeps the literal label, and a null
// label becomes an empty text. The caller keeps the returned pointer to reach the switch later.
SpriteCheckbox* VideoOptionsMenuFrame::NewOptionCheckbox(const char16_t* label, int labelId, bool on,
                                                         MenuItemCallback callback)
{
    using namespace video_frame_detail;
    SpriteCheckbox* box = new SpriteCheckbox(label ? label : u"", nullptr, kCheckboxTicked, kCheckboxUnticked,
                                             false, 14);
    if (labelId >= 0)
        box->SetTextId(labelId);
    box->font = 2;
    box->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    box->textScale = 1.0f;
    box->SetMinWidth(MenuScaled(kCheckboxWidth));
    // The shift is truncated to whole pixels: a UIScaleY of 1.5 moves the label by 4, not 4.5.
    if (ScreenWidth > 480)
        box->labelOffsetY -= int(3.0f * UIScaleY);
    // Ticked before onToggled is set, so showing the stored state does not run the callback and
    // write the option and device flag again.
    box->SetTicked(on);
    box->userData = this;
    box->onToggled = callback;
    optionColumn->AddItem(box);
    box->UpdateLayout();
    return box;
}

// The mode number is looked up again, and nothing is touched until that succeeds, so width, height
// and selectedModeNumber change together. The new size reaches the file when the page is left.
void VideoOptionsMenuFrame::OnResolutionChanged(void* frame, int modeNumber)
{
    VideoOptionsMenuFrame* page = video_frame_detail::Page(frame);
    if (modeNumber == page->selectedModeNumber)
        return;
    DisplayModeSize mode;
    // A mode the platform no longer lists changes nothing: the stored size stays as it was.
    if (!GetDisplayModes().GetMode(modeNumber, &mode))
        return;
    page->restartFlag = true;
    GraphicsOptions& graphics = GetSettings().graphics;
    graphics.width = mode.width;
    graphics.height = mode.height;
    page->selectedModeNumber = modeNumber;
}

void VideoOptionsMenuFrame::OnDisplayModeChanged(void* frame, int value)
{
    GraphicsOptions& graphics = GetSettings().graphics;
    // The comparison must come before the assignment below, or no change would ever be seen. Going
    // back to the first mode does not lower the flag again.
    if (value != graphics.windowed)
        video_frame_detail::Page(frame)->restartFlag = true;
    graphics.windowed = value;
    GetSettings().Save();
}

// With -100 stored, picking class 2 differs, so the flag is raised and 2 replaces the automatic
// value.
void VideoOptionsMenuFrame::OnRendererClassChanged(void* frame, int value)
{
    Options& options = GetSettings().options;
    if (value != options.rendererClassType)
        video_frame_detail::Page(frame)->restartFlag = true;
    options.rendererClassType = value;
}

// Needs nothing from the page, so the frame pointer is ignored. The option is what gets saved, and
// the device flag is what changes in the running game; both must be written or they drift apart
// until the next start.
void VideoOptionsMenuFrame::OnDofToggled(void*, MenuItem* box)
{
    const bool on = video_frame_detail::Ticked(box);
    GetSettings().options.useDOF = on;
    g_GraphicsInfo.dofEnabled = on;
}

void VideoOptionsMenuFrame::OnSsrToggled(void*, MenuItem* box)
{
    const bool on = video_frame_detail::Ticked(box);
    GetSettings().options.useSSR = on;
    g_GraphicsInfo.ssrEnabled = on;
}

void VideoOptionsMenuFrame::OnFxaaToggled(void*, MenuItem* box)
{
    const bool on = video_frame_detail::Ticked(box);
    GetSettings().options.useFXAA = on;
    g_GraphicsInfo.fxaaEnabled = on;
}

// The option and the device flag have different names here, usePCF4 and softShadowsEnabled, but
// carry the same state.
void VideoOptionsMenuFrame::OnShadowFilterToggled(void*, MenuItem* box)
{
    const bool on = video_frame_detail::Ticked(box);
    GetSettings().options.usePCF4 = on;
    g_GraphicsInfo.softShadowsEnabled = on;
}

// The scene and the tab may each be missing, and the page then opens without the blend or the
// focus change.
void VideoOptionsMenuFrame::OnEnter()
{
    if (Scene* scene = GetScene())
        scene->blendTarget = 1.0f;
    if (tabs[TAB_VIDEO])
        SetFocus(tabs[TAB_VIDEO], nullptr);
}

void VideoOptionsMenuFrame::OnLeave()
{
    if (restartFlag)
    {
        // Lowered before the notice is shown, so leaving the page again without a new change shows
        // none.
        restartFlag = false;
        MenuManager* manager = MenuManager::GetInstance();
        manager->ShowAlertById(kTextRestart);
        // The press that left the page is still down: its release must not close the notice at once.
        if (MenuAlert* alert = manager->GetAlert())
            alert->tapOutsideCloses = 1;
    }
    // Runs whether or not anything changed, and is where a new size, renderer class or switch
    // state is saved by this page.
    GetSettings().Save();
    GetSettings().SaveGraphicsCfg();
}
