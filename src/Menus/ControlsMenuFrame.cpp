/*
 * Builds the controls settings page and ties its widgets to the player's options. The constructor
 * makes three fixed-size columns, fills them and sets them in one row; entering the page then
 * copies the stored options into the widgets through FollowOptions. From there a widget's callback
 * gets the page through its user data and writes the new value into the options, and also to the
 * sound system or the running match where that applies. Leaving the page saves the settings. The
 * plain and the in-match page share one instance pointer, so asking for one kind deletes a live
 * page of the other. A new language is applied at once, but the frames are rebuilt in a later
 * Update, because the rebuild deletes this page.
 */
#include "Menus/ControlsMenuFrame.h"

#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/GameScreen.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/CustomizeUIMenuFrame.h"
#include "Menus/HelpTipsMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MenuNavigation.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteCheckbox.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Menus/menu_controls/SpriteSlider.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>

namespace controls_frame_detail
{
constexpr int kColumnFrame = 360;
// This and the other margins and paddings are used unscaled, while the column widths go through
// MenuScaled.
constexpr int kColumnOuterMargin = 10;
constexpr int kColumnInnerMargin = 20;
constexpr int kSoundColumnWidth = 400;
constexpr int kInputColumnWidth = 250;
constexpr int kLanguageInnerMargin = 20;
constexpr int kVolumeRowHeight = 40;
constexpr int kRowTopGap = 50;
constexpr int kRowMargin = 10;
constexpr int kLanguageListWidth = 180;
constexpr int kLanguageListInset = 280; // screen height minus the list's height
constexpr int kScrollBarFrame = 185;
constexpr int kDecorationFrame = 184;
constexpr float kDecorationScale = 3.0f;
constexpr int kDecorationGap = 15;
// Indexed by the Volume enum, so the order must match both the enum and the callbacks array in
// BuildSoundColumn: effects, music, voice.
constexpr int kVolumeIcons[ControlsMenuFrame::VOLUME_COUNT] = {163, 162, 164};
// Indexed by InputItem, so a new checkbox needs its text at the same position as its enum value;
// INPUT_CONTROL_FLAG, for instance, is 4 and takes text 1293.
constexpr int kCheckboxTexts[ControlsMenuFrame::INPUT_CHECKBOX_COUNT] = {932, 1208, 145, 1292, 1293};
constexpr int kTextInputHeading = 130;
constexpr int kTextDeviceHeading = 1104;
constexpr int kTextKeyboard = 1064;
constexpr int kTextController = 1065;
constexpr int kTextSoundHeading = 121;
constexpr int kTextSensitivity = 1114;
constexpr int kTextCustomize = 1296;
constexpr int kTextLanguageHeading = 179;

// The page's one live instance, plain or in-match: a release deletes it and clears both.
ControlsMenuFrame* g_page = nullptr;
// Tells which class g_page points to; the cast in IngameControlsMenuFrame::GetInstance relies on
// it. It means nothing while g_page is null.
bool g_pageInMatch = false;

// Undoes the conversion to void* made when the widgets stored "this" as their user data. That
// pointer must be a ControlsMenuFrame*, since a cast from void* adjusts nothing.
ControlsMenuFrame* Page(void* frame) { return static_cast<ControlsMenuFrame*>(frame); }

// A column of a fixed size: a container that sizes itself to its content measures it short of its padding,
// and an item outside its container's box takes no press.
MenuPanel* MakeColumn(int width, int height, int innerMargin)
{
    MenuPanel* column = new MenuPanel(14, -1, 0, MENU_LAYOUT_COLUMN, width, height);
    column->SetStretchedFrame(kColumnFrame);
    column->marginX = column->marginY = kColumnOuterMargin;
    column->padX = column->padY = innerMargin;
    column->sizeMode = MENU_SIZE_FIXED;
    // The columns do not scroll: their boxes and sliders take a press at once.
    column->pressImmediately = 1;
    return column;
}

// Gives the option behind a box whose tick equals the stored value. The online chat and control
// flag boxes are stored inverted and must not come here: the default case would hand back
// naturalReverse for them.
bool& OptionFlag(int item)
{
    Options& o = GetSettings().options;
    switch (item)
    {
    case ControlsMenuFrame::INPUT_AUTO_AIM: return o.autoAimEnabled;
    case ControlsMenuFrame::INPUT_INVERT_PITCH: return o.invertPitch;
    default: return o.naturalReverse;
    }
}

// Whether a box shows ticked for the options.
bool TickedByOptions(int item)
{
    // The reverse of what OnCheckbox stores, so the two must change together. Two boxes are
    // inverted: chat is ticked when it is not disabled, and the control flag box is ticked when
    // bit 0 is clear. Control flags of 2 show a tick, 3 shows none.
    const Options& o = GetSettings().options;
    switch (item)
    {
    case ControlsMenuFrame::INPUT_ONLINE_CHAT: return !o.disableOnlineChat;
    case ControlsMenuFrame::INPUT_CONTROL_FLAG: return (o.controlFlags & 1) == 0;
    case ControlsMenuFrame::INPUT_AUTO_AIM: return o.autoAimEnabled;
    case ControlsMenuFrame::INPUT_INVERT_PITCH: return o.invertPitch;
    default: return o.naturalReverse;
    }
}

// One callback serves all the checkboxes; the box is recognised by comparing its pointer with the
// page's array, and an item that is not in the array changes nothing.
void OnCheckbox(void* frame, MenuItem* item)
{
    ControlsMenuFrame* page = Page(frame);
    for (int i = 0; i < ControlsMenuFrame::INPUT_CHECKBOX_COUNT; ++i)
    {
        SpriteCheckbox* box = page->checkboxes[i];
        if (box != item)
            continue;
        const bool ticked = box->IsTicked();
        Options& o = GetSettings().options;
        if (i == ControlsMenuFrame::INPUT_ONLINE_CHAT)
            o.disableOnlineChat = !ticked;
        else if (i == ControlsMenuFrame::INPUT_CONTROL_FLAG)
        {
            // Only bit 0 changes and the other bits are kept: with flags 5, ticking the box gives
            // 4, and unticking it again gives 5.
            o.controlFlags = ticked ? (o.controlFlags & ~1) : (o.controlFlags | 1);
            ControlsMenuFrame::ApplyControlFlagsToMatch();
        }
        else
            OptionFlag(i) = ticked;
    }
}

// The value is the one given to the radio when it was built: 0 for the keyboard, 1 for the
// controller. FollowOptions uses the same two numbers to show the stored choice.
void OnDeviceChosen(void* frame, int value)
{
    ControlsMenuFrame* page = Page(frame);
    GetSettings().options.desktopInputType = value;
    if (page->keyboardRadio)
        page->keyboardRadio->SetTicked(value == 0);
    if (page->controllerRadio)
        page->controllerRadio->SetTicked(value == 1);
}

void OnEffectsVolume(void*, float value)
{
    GetSettings().options.sfxVolume = value;
    GetSoundServices().SetMasterVolume(value);
}
void OnMusicVolume(void*, float value)
{
    GetSettings().options.mfxVolume = value;
    GetSoundServices().SetMusicVolume(value);
}
// The option keeps the slider's value as it came; only what goes to the sound system is clamped to
// 0..1.
void OnVoiceVolume(void*, float value)
{
    GetSettings().options.voiceVolume = value;
    GetSoundServices().SetVoiceVolume(std::clamp(value, 0.0f, 1.0f));
}
// The slider's position is converted before it is stored: the middle, 0.5, gives 0.5 * 1.8 + 0.1 =
// 1.0. FollowOptions converts back the other way.
void OnSensitivity(void*, float value)
{
    GetSettings().options.mouseSensitivity = ControlsMenuFrame::SensitivityOfSlider(value);
}

void OnCustomize(void*) { MenuManager::GetInstance()->ShowFrame(CustomizeUIMenuFrame::GetInstance(), true); }

// The button's tag is its language index. A null item becomes -1, which SelectLanguage ignores.
void OnLanguage(void* frame, MenuItem* item) { Page(frame)->SelectLanguage(item ? item->tag : -1); }
} // namespace controls_frame_detail

bool ControlsMenuFrame::s_graphicsChanged = false;

// A live in-match page is deleted first, so pointers to it are dead after this call. The release
// also nulls g_page, which leads straight into the creation below.
ControlsMenuFrame* ControlsMenuFrame::GetInstance()
{
    using namespace controls_frame_detail;
    if (g_page && g_pageInMatch)
        g_page->ReleaseInstance();
    if (!g_page)
    {
        // g_page is still null while the constructor runs, so nothing called from there may use
        // GetInstance: it would start building another page, without end.
        g_page = new ControlsMenuFrame();
        g_pageInMatch = false;
    }
    return g_page;
}

// May return null, and may return the in-match page as well as the plain one.
ControlsMenuFrame* ControlsMenuFrame::GetInstanceIfAny() { return controls_frame_detail::g_page; }

void ControlsMenuFrame::ReleaseInstance()
{
    using namespace controls_frame_detail;
    // One deletion whichever page is alive; both getters then start afresh.
    ControlsMenuFrame* page = g_page;
    // The globals are cleared before the delete, so that GetInstanceIfAny returns null during the
    // destructor instead of a half-destroyed page. The caller must not touch the page after this
    // method.
    g_page = nullptr;
    g_pageInMatch = false;
    delete page;
}

// The mirror of the plain getter: a live plain page is deleted first. After that g_page is either
// null or an in-match page, which is what makes the downcast at the end valid.
IngameControlsMenuFrame* IngameControlsMenuFrame::GetInstance()
{
    using namespace controls_frame_detail;
    if (g_page && !g_pageInMatch)
        g_page->ReleaseInstance();
    if (!g_page)
    {
        g_page = new IngameControlsMenuFrame();
        g_pageInMatch = true;
    }
    return static_cast<IngameControlsMenuFrame*>(g_page);
}

ControlsMenuFrame::ControlsMenuFrame() : SettingsMenuFrame("Controls", kFrameType)
{
    using namespace controls_frame_detail;
    if (title)
        title->SetTextId(kTextInputHeading);
    // The three columns are equally high.
    const int columnH = std::max(1, height - (topBar ? topBar->height : 0) - 2 * MenuScaled(kRowTopGap));
    // The column height is what remains under the top bar less two scaled gaps, and at least 1.
    // With a height of 720, a bar of 60 and gaps of 50 it is 560.
    inputColumn = MakeColumn(MenuScaled(kInputColumnWidth), columnH, kColumnInnerMargin);
    soundColumn = MakeColumn(MenuScaled(kSoundColumnWidth), columnH, kColumnInnerMargin);
    languageColumn = MakeColumn(MenuScaled(kLanguageListWidth) + 2 * kLanguageInnerMargin, columnH, kLanguageInnerMargin);
    BuildInputColumn();
    BuildSoundColumn();
    BuildLanguageColumn();
    // The row is as wide as its columns plus its own padding and the columns' margins. If scaling
    // changed nothing, that would be 250 + 400 + 220 + 20 + 40 = 930.
    columnsRow = new MenuPanel(nullptr, MENU_LAYOUT_ROW,
                               inputColumn->width + soundColumn->width + languageColumn->width + 2 * kRowMargin +
                                   4 * kColumnOuterMargin,
                               columnH + 2 * kRowMargin);
    columnsRow->padX = columnsRow->padY = kRowMargin;
    columnsRow->sizeMode = MENU_SIZE_FIXED;
    columnsRow->pressImmediately = 1;
    columnsRow->anchorMode = MENU_ANCHOR_OFFSET;
    columnsRow->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    // The row is aligned by its horizontal centre, so baseX is the middle of the page and not the
    // row's left edge.
    columnsRow->baseX = width / 2;
    columnsRow->baseY = (topBar ? topBar->height : 0) + kRowTopGap;
    for (MenuPanel* column : {inputColumn, soundColumn, languageColumn})
        columnsRow->AddItem(column);
    AddItem(columnsRow);
    // The second target lies just off the right side. For a page 1280 wide and a row 930 wide, the
    // centre goes to 465 + 1280 = 1745, which puts the row's left edge at 1280.
    columnsRow->SetSlideTargetsEx(float(columnsRow->baseX), float(columnsRow->baseY),
                                  float(columnsRow->width / 2 + width), float(columnsRow->baseY));
    // The decorations stand either side of the sound column, a third of their height above the middle.
    for (SpriteButton** decoration : {&leftDecoration, &rightDecoration})
    {
        SpriteButton* button = new SpriteButton(14, kDecorationFrame, 0, static_cast<const char16_t*>(nullptr),
                                                nullptr, 0);
        button->spriteScale = kDecorationScale;
        button->showsFocus = 0;
        button->focusable = 0;
        button->anchorMode = MENU_ANCHOR_OFFSET;
        button->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
        AddItem(button);
        // Decoration only: whatever it overlaps takes the pointer first.
        DeprioritizeChildInput(button);
        *decoration = button;
    }
    // The lines below read the sound column's x and the decorations' height, so the layout is run
    // here first. It runs again at the end, once the decorations have their base coordinates.
    SetPosition(0, 0);
    const int columnX = soundColumn->x + soundColumn->width / 2;
    // The gap is measured to the decoration's centre, not its edge. For a sound column at x 300
    // and 400 wide, the centre is 500 and the decorations stand at 285 and 715.
    leftDecoration->baseX = columnX - soundColumn->width / 2 - kDecorationGap;
    rightDecoration->baseX = columnX + soundColumn->width / 2 + kDecorationGap;
    for (SpriteButton* button : {leftDecoration, rightDecoration})
        button->baseY = int(float(ScreenHeight / 2) - 1.5f * float(button->height));
    if (dimOverlay)
    {
        // Under everything, for the eye and for the pointer.
        SendChildToBack(dimOverlay);
        DeprioritizeChildInput(dimOverlay);
    }
    MarkTabSelected(TAB_CONTROLS);
    SetPosition(0, 0);
    frameType = kFrameType;
}

// The widgets are given inputColumn as their parent, so the order of creation is the order on the
// page; the device choice sits between the third and the fourth checkbox.
void ControlsMenuFrame::BuildInputColumn()
{
    using namespace controls_frame_detail;
    new SpriteLabel(1, kTextInputHeading, inputColumn, 0);
    // The boxes start unticked whatever the options say; FollowOptions sets the real state when
    // the page is entered.
    auto addCheckbox = [&](int item) {
        SpriteCheckbox* box = new SpriteCheckbox(kCheckboxTexts[item], inputColumn, false);
        box->userData = this;
        box->onToggled = &OnCheckbox;
        checkboxes[item] = box;
    };
    addCheckbox(INPUT_AUTO_AIM);
    addCheckbox(INPUT_ONLINE_CHAT);
    addCheckbox(INPUT_INVERT_PITCH);
    new SpriteLabel(1, kTextDeviceHeading, inputColumn, 0);
    // The group is reached by its number through static calls and does not belong to the page. It
    // is emptied before the new radios join it, so that none of an earlier page's radios stay in
    // it.
    SpriteRadio::ClearGroup(kRadioGroup);
    keyboardRadio = new SpriteRadio(kTextKeyboard, inputColumn, kRadioGroup, 0, false);
    controllerRadio = new SpriteRadio(kTextController, inputColumn, kRadioGroup, 1, false);
    // Set anew for every page, because the group would otherwise hand the callback the pointer of
    // a page that may be deleted.
    SpriteRadio::SetGroupUserData(kRadioGroup, this);
    SpriteRadio::SetGroupCallback(kRadioGroup, &OnDeviceChosen);
    addCheckbox(INPUT_NATURAL_REVERSE);
    addCheckbox(INPUT_CONTROL_FLAG);
}

void ControlsMenuFrame::BuildSoundColumn()
{
    using namespace controls_frame_detail;
    new SpriteLabel(1, kTextSoundHeading, soundColumn, 0);
    const int innerW = soundColumn->width - 2 * kColumnInnerMargin;
    const int rowH = MenuScaled(kVolumeRowHeight);
    // The 16 in the height is the padding of 8 above and below: with rows of 40 the panel is 3 *
    // 40 + 16 = 136 high. The rows are narrower than innerW by the same 16.
    MenuPanel* volumes = new MenuPanel(soundColumn, MENU_LAYOUT_COLUMN, innerW, VOLUME_COUNT * rowH + 16);
    volumes->padX = volumes->padY = 8;
    volumes->sizeMode = MENU_SIZE_FIXED;
    volumes->pressImmediately = 1;
    // In the order of the Volume enum, like kVolumeIcons; a swapped entry would make a slider
    // change another volume than its icon shows.
    const SliderCallback callbacks[VOLUME_COUNT] = {&OnEffectsVolume, &OnMusicVolume, &OnVoiceVolume};
    for (int i = 0; i < VOLUME_COUNT; ++i)
    {
        MenuPanel* row = new MenuPanel(volumes, MENU_LAYOUT_ROW, innerW - 16, rowH);
        row->sizeMode = MENU_SIZE_FIXED;
        row->pressImmediately = 1;
        SpriteButton* icon = new SpriteButton(14, kVolumeIcons[i], 0, static_cast<const char16_t*>(nullptr), row, 0);
        icon->showsFocus = 0;
        SpriteSlider* slider = new SpriteSlider(row);
        slider->userData = this;
        slider->callback = callbacks[i];
        volumeSliders[i] = slider;
    }
    SpriteLabel* sensitivity = new SpriteLabel(1, kTextSensitivity, soundColumn, 0);
    sensitivity->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    sensitivitySlider = new SpriteSlider(soundColumn);
    sensitivitySlider->userData = this;
    sensitivitySlider->callback = &OnSensitivity;
    new MenuSpacer(10, 20, soundColumn);
    ResizableButton* customize = new ResizableButton(kTextCustomize);
    customize->SetFont(2);
    customize->userData = this;
    customize->onClick = &OnCustomize;
    soundColumn->AddItem(customize);
    customizeButton = customize;
}

void ControlsMenuFrame::BuildLanguageColumn()
{
    using namespace controls_frame_detail;
    new SpriteLabel(1, kTextLanguageHeading, languageColumn, 0);
    // The list takes the smaller of two heights, and at least 1: the screen less the scaled inset,
    // or the column less its padding and a further 40. With a screen of 720, an inset of 280 and a
    // column of 560 that is min(440, 480) = 440.
    languageList = new MenuPanel(languageColumn, MENU_LAYOUT_COLUMN, MenuScaled(kLanguageListWidth),
                                 std::max(1, std::min(ScreenHeight - MenuScaled(kLanguageListInset),
                                                      languageColumn->height - 2 * kLanguageInnerMargin - 40)));
    languageList->padX = languageList->padY = kColumnInnerMargin;
    languageList->sizeMode = MENU_SIZE_SCROLLABLE;
    languageList->SetScrollBar(kScrollBarFrame, 2.0f);
    // A tap chooses at once; a drag that moved the list chooses nothing (SpriteButtonR).
    languageList->pressImmediately = 1;
    new MenuSpacer(10, 20, languageList);
    for (int i = 0; i < kLanguageCount; ++i)
    {
        SpriteButtonR* button = new SpriteButtonR(kLanguageSprite, 2 * i, 1, static_cast<const char16_t*>(nullptr),
                                                  languageList, 0);
        // The tag goes to SelectLanguage as the new langIdx, so the buttons must keep the order of
        // the language numbers.
        button->tag = i;
        button->userData = this;
        button->clickCallback = &OnLanguage;
        languageButtons[i] = button;
    }
    new MenuSpacer(10, 20, languageList);
    MarkLanguageButtons();
}

// Each language has two frames, 2i normal and 2i + 1 pressed. With language 3 current, its button
// shows frame 7, while button 4 shows 8 and goes to 9 when pressed. A langIdx outside the list
// marks no button.
void ControlsMenuFrame::MarkLanguageButtons()
{
    const int current = GetSettings().options.langIdx;
    for (int i = 0; i < kLanguageCount; ++i)
    {
        SpriteButtonR* button = languageButtons[i];
        if (!button)
            continue;
        // The current language shows its pressed picture in both states.
        button->SetFrame(i == current ? 2 * i + 1 : 2 * i);
        // The current button is already on its pressed frame, so an offset of 1 would show the
        // next language's normal picture.
        button->pressedFrameOffset = i == current ? 0 : 1;
    }
}

// Works from the options to the widgets. A sensitivity of 1.0, for example, puts its slider at
// (1.0 - 0.1) / 1.8 = 0.5.
void ControlsMenuFrame::FollowOptions()
{
    const Options& o = GetSettings().options;
    const float volumes[VOLUME_COUNT] = {o.sfxVolume, o.mfxVolume, o.voiceVolume};
    for (int i = 0; i < VOLUME_COUNT; ++i)
        if (volumeSliders[i])
            volumeSliders[i]->SetValue(VolumeInRange(volumes[i]));
    if (sensitivitySlider)
        sensitivitySlider->SetValue(SliderOfSensitivity(o.mouseSensitivity));
    if (keyboardRadio)
        keyboardRadio->SetTicked(o.desktopInputType == 0);
    if (controllerRadio)
        controllerRadio->SetTicked(o.desktopInputType == 1);
    for (int i = 0; i < INPUT_CHECKBOX_COUNT; ++i)
        if (SpriteCheckbox* box = checkboxes[i])
        {
            // The scale goes back to full size before the layout is updated, so that the text is
            // not measured with a scale left from before.
            box->textScale = 1.0f;
            box->UpdateLayout();
            box->SetTicked(controls_frame_detail::TickedByOptions(i));
        }
    MarkLanguageButtons();
}

void ControlsMenuFrame::OnEnter()
{
    SettingsMenuFrame::OnEnter();
    FollowOptions();
    // The stored index is checked against the list before it is used on the array; with a value
    // outside it the list is simply not scrolled.
    const int current = GetSettings().options.langIdx;
    if (languageList && current >= 0 && current < kLanguageCount && languageButtons[current])
        languageList->ScrollToCenterItem(languageButtons[current], false);
    if (tabs[TAB_CONTROLS])
        SetFocus(tabs[TAB_CONTROLS], nullptr);
    // The language cannot change under a running match.
    if (languageColumn)
    {
        // The test is whether a match is running, not which class the page is, so a plain page
        // entered during a match loses the column too. The other branch undoes all three changes.
        if (InMatch())
        {
            languageColumn->Disable();
            languageColumn->alpha = 0.5f;
            languageColumn->Hide();
        }
        else
        {
            languageColumn->Enable();
            languageColumn->alpha = 1.0f;
            languageColumn->Show();
        }
    }
    SetPosition(0, 0);
}

void ControlsMenuFrame::OnLeave()
{
    if (s_graphicsChanged)
    {
        // Cleared as it is reported, so the restart notice appears once per change and not on
        // every later leave.
        s_graphicsChanged = false;
        MenuManager::GetInstance()->ShowAlertById(kTextGraphicsRestart);
        if (MenuAlert* alert = MenuManager::GetInstance()->GetAlert())
            alert->tapOutsideCloses = 1;
    }
    // The boxes, radios and sliders change the options in memory only; this is where their changes
    // reach the settings file. SelectLanguage saves its own change at once.
    GetSettings().Save();
}

// The index is stored and saved first, then the texts and fonts are switched, and only then is
// this page marked and laid out again with them.
void ControlsMenuFrame::SelectLanguage(int index)
{
    Options& o = GetSettings().options;
    // Only the ten languages of the list exist.
    if (index < 0 || index >= kLanguageCount || index == o.langIdx)
        return;
    o.langIdx = index;
    GetSettings().Save();
    StrMgr::SetLanguage(index);
    ReloadFonts();
    MarkLanguageButtons();
    SetPosition(0, 0);
    // Only a request: this runs inside the click callback of a language button, and rebuilding
    // here would delete that button and the page while both are still in use.
    languageChanged = true;
}

void ControlsMenuFrame::Update()
{
    SettingsMenuFrame::Update();
    // A frame that goes during a transition would be touched again by it: the rebuild waits for its end.
    if (!languageChanged || MenuManager::GetInstance()->IsTransitionRunning())
        return;
    // Has to be cleared before the rebuild, as there is no page left to write to afterwards.
    languageChanged = false;
    // This page is deleted here: nothing of it is touched afterwards.
    RebuildAllFrames();
}

bool ControlsMenuFrame::InMatch()
{
    // The cast brings both sides to the same interface type, so that the comparison is between
    // like pointers.
    return GetCurrentScreen() == static_cast<IGameScreen*>(GameScreen::GetInstance());
}

void ControlsMenuFrame::RebuildAllFrames()
{
    MenuManager* manager = MenuManager::GetInstance();
    // Read before the teardown, so that the choice of frames below rests on the state the player
    // was in.
    const bool inMatch = InMatch();
    // The manager's stack is emptied before the frames are destroyed, so that it does not keep
    // pointers to deleted frames.
    manager->ClearStack(true);
    DestroyAllMenuFrames();
    if (inMatch)
    {
        if (MenuFrame* pause = GetPauseFrame())
            manager->ShowFrame(pause, true);
    }
    else
    {
        // The main menu is shown first so that the controls page comes on top of it. The getter
        // builds a new page here, since the old one has just been destroyed.
        manager->ShowFrame(MainMenuFrame::GetInstance(), true);
        manager->ShowFrame(ControlsMenuFrame::GetInstance(), true);
    }
}

void ControlsMenuFrame::ApplyControlFlagsToMatch()
{
    // In the front end only the option changes; a match hands it to the player's tank (and a guest to its host).
    if (!InMatch())
        return;
    // With no current mode, or a mode of another class, the cast gives null and nothing is
    // applied. The whole set of flags is passed on, not just the bit that changed.
    if (auto* mode = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode()))
        mode->ApplyControlSettings(static_cast<uint32_t>(GetSettings().options.controlFlags));
}

// The base constructor has already built the full page. The parts not wanted are hidden rather
// than deleted, so the base's methods can go on using their pointers, for instance when marking
// the language buttons.
IngameControlsMenuFrame::IngameControlsMenuFrame()
{
    for (TopBarButton* tab : tabs)
        if (tab)
            tab->Hide();
    HideTopBarParts();
    if (languageColumn)
        languageColumn->Hide();
    if (leftDecoration)
        leftDecoration->Hide();
    // The one decoration left moves to the horizontal middle of the screen; its baseX is its
    // centre. The SetPosition below puts this into effect.
    if (rightDecoration)
        rightDecoration->baseX = ScreenWidth / 2;
    if (backButton)
        backButton->SetTextId(kTextBack);
    SetPosition(0, 0);
}

// The match is updated first, and the base then saves the settings whether or not a match is
// running. The HUD is refreshed on every leave, without checking whether an option changed, but
// the lock is cleared only when auto-aim is on.
void IngameControlsMenuFrame::OnLeave()
{
    // Back in the match: the HUD shows what the options now say, and an auto-aim lock taken before lets go.
    if (InMatch())
        if (GameMode* mode = GetCurrentGameMode())
        {
            if (GameHUD* hud = mode->GetHud())
                hud->RefreshElements();
            if (GetSettings().options.autoAimEnabled)
                AutoAimer::GetInstance()->ClearLock();
        }
    ControlsMenuFrame::OnLeave();
}
