/*
 * Builds the player's profile page and keeps it in step with the account. The constructor creates
 * all controls once; ShowSquadView then fills them from the current user and shows one of two
 * right-hand panels, with or without a squad. Saving the squad dialog posts a request and sets
 * busy and squadRequestPending; Update waits for the client to settle, then shows the error or
 * closes the dialog and requests fresh data. That second wait has busy alone set and ends by
 * running OnEnter again. Sign-out clears the login data and cached records and moves on to the
 * login page.
 */
#include "Menus/AccountMenuFrames.h"

#include "Game/Configs/StackCfg.h"
#include "Game/PlayerData/Options.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/BrigadeMenuFrames.h"
#include "Menus/CustomControls/RankXpIndicator.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MenuNavigation.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/SessionRequests.h"
#include "SDK/GameUpdate/SocialSquadrons.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/WString.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace profile_frame_detail
{
// Design lengths in pixels at scale 1.
constexpr int kPanelInset = 20, kPanelShrink = 40;
constexpr int kNoSquadTextY = 80;
constexpr int kSquadNameY = 40, kSquadTagY = 70, kSquadMessageY = 140, kMessageMargin = 40;
constexpr int kMemberCountX = 40, kMemberCountY = 200;
constexpr int kSquadButtonWidth = 400, kSquadButtonsInset = 20, kDetailsAbove = 80;
constexpr int kPlayerNameY = 40, kExperienceBelow = 30;
constexpr int kSmallButtonWidth = 200;
constexpr int kTallScreenPixels = 640; // taller screens keep the name button in the left panel
constexpr int kSignOutHiddenY = -300;
constexpr uint8_t kDialogFill = 150;
constexpr int kDialogWidth = 800, kDialogHeight = 400;
constexpr int kDialogTitleY = 40, kDialogCaptionX = 40, kDialogBoxInset = 40, kDialogMessageBelowTag = 124;
constexpr int kDialogCaptionY[3] = {80, 150, 220};
constexpr int kDialogBoxWidth[3] = {400, 200, 400};
constexpr int kDialogButtonsInset = 40;
constexpr int kTextBytes = 256;
constexpr int kMinNameChars = 3; // characters other than spaces in a valid player name
constexpr uint8_t kProfileAlertColour[4] = {255, 0, 0, 255};

// Makes a panel of a set size with offset anchoring. Alignment and base position are left to the
// caller, who must set them before the panel can stand in its place.
MenuPanel* SidePanel(int w, int h)
{
    MenuPanel* panel = new MenuPanel(14, 110, 0, MENU_LAYOUT_STACKED, w, h);
    panel->SetStretchedFrame(110);
    panel->sizeMode = MENU_SIZE_FIXED;
    panel->anchorMode = MENU_ANCHOR_OFFSET;
    return panel;
}

// A positive id takes the text from the string table; 0 makes an empty label whose text is set
// later. The label is added to the panel here, so callers just keep the pointer and must not add
// it again.
SpriteLabel* PanelLabel(MenuContainer* panel, int font, int textId, uint32_t align, int bx, int by)
{
    SpriteLabel* label = textId > 0 ? new SpriteLabel(font, textId, nullptr, 0) : new SpriteLabel(font, u"", nullptr, 0);
    label->anchorMode = MENU_ANCHOR_OFFSET;
    label->flags = align;
    label->baseX = bx;
    label->baseY = by;
    panel->AddItem(label);
    return label;
}

// The minimum width is set before UpdateSize so that it counts in the size. Callers can read the
// button's height right after the return, as the sign-out and dialog buttons do. Alignment and
// position are still theirs to set.
ResizableButton* PanelButton(MenuContainer* panel, int textId, int minWidth, void* frame, MenuCallback onClick)
{
    ResizableButton* button = new ResizableButton(textId);
    button->minWidth = MenuScaled(minWidth);
    button->UpdateSize();
    button->anchorMode = MENU_ANCHOR_OFFSET;
    button->userData = frame;
    button->onClick = onClick;
    panel->AddItem(button);
    return button;
}

ProfileMenuFrame* Self(void* frame) { return static_cast<ProfileMenuFrame*>(frame); }

// Every character below 256 and at least three that are not spaces.
bool IsValidPlayerName(const char16_t* name)
{
    // Spaces are allowed but not counted: "A B" has two counted characters and fails, "Ab c" has
    // three and passes. A null or empty name counts 0 and fails.
    int counted = 0;
    for (const char16_t* p = name; p && *p; ++p)
    {
        if (*p >= 256)
            return false;
        counted += *p != u' ' ? 1 : 0;
    }
    return counted >= kMinNameChars;
}
// The three units a typographic apostrophe's UTF-8 bytes leave (sign-extended) become one plain apostrophe.
std::u16string NormalizePlayerName(const char16_t* text)
{
    // As a signed char the byte 0xE2 is -30, which becomes 0xFFE2 in 16 bits. This has to run
    // before IsValidPlayerName, which would reject such units for being 256 or more.
    static const char16_t kQuote[3] = {0xFFE2, 0xFF80, 0xFF99};
    std::u16string out;
    for (const char16_t* p = text; p && *p;)
    {
        // The tests stop at the first mismatch, so a terminator in p[1] ends the comparison before
        // p[2] is read.
        if (p[0] == kQuote[0] && p[1] == kQuote[1] && p[2] == kQuote[2])
        {
            out += u'\'';
            p += 3;
            continue;
        }
        out += *p++;
    }
    return out;
}
} // namespace profile_frame_detail

using namespace profile_frame_detail;

ProfileMenuFrame* ProfileMenuFrame::GetInstance() { return MenuFrameSingleton<ProfileMenuFrame>::Get(); }
ProfileMenuFrame* ProfileMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<ProfileMenuFrame>::GetIfAny(); }
void ProfileMenuFrame::ReleaseInstance() { MenuFrameSingleton<ProfileMenuFrame>::Release(this); }

ProfileMenuFrame::ProfileMenuFrame() : BaseMenuFrame("ProfileMenuFrame", kFrameType, true)
{
    coversScene = 1; // a full page over the hangar
    // The profile holds a pointer to this page from here on, so the destructor has to take it out
    // again.
    GetProfile()->AddInvListener(this);
    if (title)
        title->Hide();
    if (menuButton)
        menuButton->Hide();
    const int W = width, H = height;
    const int topH = topBar ? topBar->height : 0, bottomH = bottomBar ? bottomBar->height : 0;
    // At scale 1 on a 1024 x 768 screen with bars 80 high, a panel is 512 - 40 = 472 wide and 768
    // - 160 - 40 = 568 high, centred at y = 80 + 608 / 2 = 384.
    const int panelW = W / 2 - MenuScaled(kPanelShrink), panelH = H - topH - bottomH - MenuScaled(kPanelShrink);
    const int centreY = topH + (H - bottomH - topH) / 2;

    leftPanel = SidePanel(panelW, panelH);
    leftPanel->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    leftPanel->baseX = MenuScaled(kPanelInset);
    leftPanel->baseY = centreY;
    AddItem(leftPanel);
    noSquadPanel = SidePanel(panelW, panelH);
    squadPanel = SidePanel(panelW, panelH);
    // Both right panels take the same place, so no more than one may be visible; ShowSquadView
    // switches between them.
    for (MenuPanel* right : {noSquadPanel, squadPanel})
    {
        right->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER;
        right->baseX = W - MenuScaled(kPanelInset);
        right->baseY = centreY;
        AddItem(right);
    }

    noSquadText = PanelLabel(noSquadPanel, 1, kTextNoSquad, MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER, panelW / 2,
                             MenuScaled(kNoSquadTextY));
    brigadesButton = PanelButton(noSquadPanel, kTextBrigades, 0, this, [](void* f) { Self(f)->OnBrigades(); });
    brigadesButton->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    brigadesButton->baseX = panelW / 2;
    brigadesButton->baseY = panelH / 2;

    squadName = PanelLabel(squadPanel, 1, 0, MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER, panelW / 2, MenuScaled(kSquadNameY));
    squadTag = PanelLabel(squadPanel, 1, 0, MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER, panelW / 2, MenuScaled(kSquadTagY));
    squadMessage =
        PanelLabel(squadPanel, 1, 0, MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER, panelW / 2, MenuScaled(kSquadMessageY));
    memberCount = PanelLabel(squadPanel, 1, 0, MENU_ALIGN_LEFT | MENU_ALIGN_TOP, MenuScaled(kMemberCountX),
                             MenuScaled(kMemberCountY));
    editSquadButton = PanelButton(squadPanel, kTextEditSquad, kSquadButtonWidth, this, [](void* f) { Self(f)->OnEditSquad(); });
    editSquadButton->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM;
    editSquadButton->baseX = panelW / 2;
    editSquadButton->baseY = panelH - MenuScaled(kSquadButtonsInset);
    detailsButton = PanelButton(squadPanel, kTextDetails, kSquadButtonWidth, this, [](void* f) { Self(f)->OnDetails(); });
    detailsButton->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM;
    detailsButton->baseX = panelW / 2;
    // Measured from the edit button's position, not from its visibility, so this button stays
    // where it is when editing is hidden for a low rank.
    detailsButton->baseY = editSquadButton->baseY - MenuScaled(kDetailsAbove);

    levelBadge = new RankXpIndicator(1.0f);
    levelBadge->anchorMode = MENU_ANCHOR_OFFSET;
    levelBadge->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    levelBadge->baseX = panelW / 2;
    levelBadge->baseY = panelH / 2;
    leftPanel->AddItem(levelBadge);
    playerName = PanelLabel(leftPanel, 2, 0, MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER, panelW / 2, MenuScaled(kPlayerNameY));
    // The lower bound of 1 keeps the limit positive on a very narrow panel.
    playerName->SetMaxWidth(std::max(1, panelW - MenuScaled(kPanelShrink)));
    // Placed from the badge's real height, so the badge must exist before this label. The label's
    // bottom edge is 30 scaled units below the badge.
    experienceLabel = PanelLabel(leftPanel, 1, 0, MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM, panelW / 2,
                                 levelBadge->baseY + levelBadge->height / 2 + MenuScaled(kExperienceBelow));
    experienceLabel->SetText(u"21312");

    // Short screens keep the name button in the bottom bar, at a quarter of the width.
    const bool tall = H > kTallScreenPixels || !bottomBar;
    // The parent decides what the coordinates below are relative to: the left panel's size in one
    // case, the bottom bar's in the other. Without a bottom bar the panel is used at any screen
    // height.
    nameButton = PanelButton(tall ? static_cast<MenuContainer*>(leftPanel) : bottomBar, kTextName, kSmallButtonWidth,
                             this, [](void* f) { Self(f)->OnNameButton(); });
    if (tall)
    {
        nameButton->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM;
        nameButton->baseX = panelW / 2;
        nameButton->baseY = panelH - MenuScaled(kSquadButtonsInset);
    }
    else
    {
        nameButton->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
        nameButton->baseX = W / 4;
        nameButton->baseY = bottomH / 2;
    }

    signOutButton = PanelButton(this, kTextSignOut, kSmallButtonWidth, this, [](void* f) { Self(f)->OnSignOut(); });
    signOutButton->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM;
    signOutButton->baseX = W / 2;
    // With bottom alignment this centres the button in the top bar: a 60 high button in an 80 high
    // bar has its bottom at 70 and its top at 10, leaving 10 on either side.
    signOutButton->baseY = signOutButton->height / 2 + topH / 2;
    MenuContainer* statisticsParent = bottomBar ? static_cast<MenuContainer*>(bottomBar) : this;
    statisticsButton =
        PanelButton(statisticsParent, kTextStatistics, kSmallButtonWidth, this, [](void* f) { Self(f)->OnStatistics(); });
    statisticsButton->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    // On short screens the name button holds the first quarter of the bar, so this one moves to
    // the third: on a 960 wide screen they stand at 240 and 720.
    statisticsButton->baseX = H > kTallScreenPixels ? W / 2 : W * 3 / 4;
    statisticsButton->baseY = bottomH / 2;

    BuildSquadDialog();
    SetPosition(0, 0);
    // Slide targets: the right panels leave to the right, the left one to the left, the sign-out button up.
    for (MenuPanel* right : {noSquadPanel, squadPanel})
        right->SetSlideTargetsEx(float(right->baseX), float(right->baseY), float(W + right->width), float(right->baseY));
    leftPanel->SetSlideTargetsEx(float(leftPanel->baseX), float(leftPanel->baseY), float(-leftPanel->width),
                                 float(leftPanel->baseY));
    signOutButton->SetSlideTargetsEx(float(signOutButton->baseX), float(signOutButton->baseY),
                                     float(signOutButton->baseX), float(MenuScaled(kSignOutHiddenY)));
    // The back button stays on top of the panels.
    PrioritizeChildInput(backButton);
    // Must follow the adding of the panels, since it lifts the button over what is already there.
    BringChildToFront(backButton);
}

// Builds the edit dialog as a page-sized, half-transparent panel with a smaller box in its middle.
// The outer panel covers the whole page, and hiding or showing it takes the box and its controls
// along.
void ProfileMenuFrame::BuildSquadDialog()
{
    squadDialog = new MenuPanel(15, -1, 0, MENU_LAYOUT_STACKED, width, height);
    squadDialog->colorFill = 1;
    squadDialog->fillColor[3] = kDialogFill;
    squadDialog->sizeMode = MENU_SIZE_FIXED;
    squadDialog->anchorMode = MENU_ANCHOR_FIXED;
    squadDialog->baseX = squadDialog->baseY = 0;
    AddItem(squadDialog);
    const int dw = MenuScaled(kDialogWidth), dh = MenuScaled(kDialogHeight);
    MenuPanel* box = SidePanel(dw, dh);
    box->SetStretchedFrame(109);
    box->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    box->baseX = width / 2;
    box->baseY = height / 2;
    squadDialog->AddItem(box);
    PanelLabel(box, 1, kTextDialogTitle, MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER, dw / 2, MenuScaled(kDialogTitleY));
    const int captions[3] = {kTextSquadName, kTextSquadTag, kTextSquadMessage};
    // Addresses of the members, so the loop can store each new box in its own field.
    SpriteEditBox** boxes[3] = {&squadNameBox, &squadTagBox, &squadMessageBox};
    for (int i = 0; i < 3; ++i)
    {
        SpriteLabel* caption = PanelLabel(box, 1, captions[i], MENU_ALIGN_LEFT | MENU_ALIGN_TOP, MenuScaled(kDialogCaptionX),
                                          MenuScaled(kDialogCaptionY[i]));
        SpriteEditBox* edit = new SpriteEditBox(nullptr, float(MenuScaled(kDialogBoxWidth[i])));
        edit->anchorMode = MENU_ANCHOR_OFFSET;
        edit->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
        edit->baseX = dw - MenuScaled(kDialogBoxInset);
        // Shares the caption's top, so caption and box form one row, the caption at the left and
        // the box at the right edge.
        edit->baseY = caption->baseY;
        // The tag, at index 1, takes 8 characters; the name and the message take 63.
        edit->SetMaxLength(i == 1 ? 8 : 63);
        box->AddItem(edit);
        *boxes[i] = edit;
    }
    // Done after the loop because all three boxes have to exist before they can be linked.
    SpriteEditBox::LinkEditBoxes(squadNameBox, squadTagBox, squadMessageBox, nullptr);
    // At scale 1 the message lies at 150 + 124 = 274, between the last row at 220 and the buttons
    // near the bottom.
    dialogMessage = PanelLabel(box, 1, 0, MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER, dw / 2,
                               MenuScaled(kDialogCaptionY[1]) + MenuScaled(kDialogMessageBelowTag));
    dialogMessage->SetColor(kProfileAlertColour);
    cancelButton = PanelButton(box, kTextCancel, 0, this, [](void* f) { Self(f)->CloseSquadDialog(); });
    saveButton = PanelButton(box, kTextSave, 0, this, [](void* f) { Self(f)->OnSaveSquad(); });
    for (ResizableButton* button : {cancelButton, saveButton})
    {
        button->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
        // The position is the button's centre, so half the height is taken off as well: a 60 high
        // button in the 400 high box is centred at 330 and its bottom edge is at 360.
        button->baseY = dh - MenuScaled(kDialogButtonsInset) - button->height / 2;
    }
    cancelButton->baseX = dw / 3;
    saveButton->baseX = 2 * (dw / 3);
    // The frame's column layout passes over the fixed dialog: it places its own controls.
    squadDialog->SetPosition(0, 0);
    squadDialog->Hide();
}

// Counterpart of the registration in the constructor; without it the profile would go on calling a
// deleted page.
ProfileMenuFrame::~ProfileMenuFrame() { GetProfile()->RemoveInvListener(this); }

// Clears the page's own pointer to an item, then lets the base class do the same for its controls.
// The null tests throughout this class rely on it, so a new control kept in a member belongs in
// this list too.
void ProfileMenuFrame::ForgetItem(MenuItem* item)
{
    MenuItem** members[] = {
        reinterpret_cast<MenuItem**>(&leftPanel),       reinterpret_cast<MenuItem**>(&noSquadPanel),
        reinterpret_cast<MenuItem**>(&noSquadText),     reinterpret_cast<MenuItem**>(&brigadesButton),
        reinterpret_cast<MenuItem**>(&squadPanel),      reinterpret_cast<MenuItem**>(&squadName),
        reinterpret_cast<MenuItem**>(&squadTag),        reinterpret_cast<MenuItem**>(&memberCount),
        reinterpret_cast<MenuItem**>(&squadMessage),    reinterpret_cast<MenuItem**>(&detailsButton),
        reinterpret_cast<MenuItem**>(&editSquadButton), reinterpret_cast<MenuItem**>(&nameButton),
        reinterpret_cast<MenuItem**>(&levelBadge),      reinterpret_cast<MenuItem**>(&playerName),
        reinterpret_cast<MenuItem**>(&squadDialog),     reinterpret_cast<MenuItem**>(&squadNameBox),
        reinterpret_cast<MenuItem**>(&squadTagBox),     reinterpret_cast<MenuItem**>(&squadMessageBox),
        reinterpret_cast<MenuItem**>(&dialogMessage),   reinterpret_cast<MenuItem**>(&signOutButton),
        reinterpret_cast<MenuItem**>(&statisticsButton), reinterpret_cast<MenuItem**>(&experienceLabel),
        reinterpret_cast<MenuItem**>(&cancelButton),    reinterpret_cast<MenuItem**>(&saveButton),
    };
    for (MenuItem** member : members)
        if (*member == item)
            *member = nullptr;
    BaseMenuFrame::ForgetItem(item);
}

// Asks for the state of the connection, not for a stored account. The handlers that lead to pages
// needing the server test it first.
bool ProfileMenuFrame::IsSignedIn() { return GetServerCommand()->IsOnline(); }

bool ProfileMenuFrame::IsSquadDialogShown() const { return squadDialog && squadDialog->visible; }

// --- the squad view ----------------------------------------------------------------------------------------------

void ProfileMenuFrame::ShowSquadView()
{
    const UserInfo* user = GetProfile()->GetCurrentUser();
    // A missing user counts as having no squad, so everything below that depends on hasSquad may
    // use the user pointer.
    const bool hasSquad = user && user->squad.id != 0;
    if (squadPanel && noSquadPanel)
    {
        if (hasSquad)
        {
            squadPanel->Show();
            noSquadPanel->Hide();
        }
        else
        {
            noSquadPanel->Show();
            squadPanel->Hide();
        }
    }
    if (hasSquad && squadName && squadTag && squadMessage && memberCount && editSquadButton)
    {
        const SquadInfo& squad = user->squad;
        squadName->SetText(squad.name.c_str());
        char16_t text[kTextBytes];
        // Puts the tag in brackets: ABC is shown as [ABC].
        WStringFormatChecked(text, kTextBytes, u"[%W]", "w", squad.tag.c_str());
        squadTag->SetText(text);
        if (!squad.message.empty())
            squadMessage->SetWrappedText(squad.message.c_str(), squadPanel->width - MenuScaled(kMessageMargin));
        else
            squadMessage->SetText(u"");
        // The texts come from the string tables: a translation whose conversions do not match shows as it is.
        if (squad.memberCount > 1)
            WStringFormatChecked(text, kTextBytes, MenuManager::TextOfId(kTextMembers), "d", int(squad.memberCount));
        else
            WStringFormatChecked(text, kTextBytes, MenuManager::TextOfId(kTextOnlyMember), "");
        memberCount->SetText(text);
        // Hidden first and shown again from rank 1 on, so a rank lost since the last call takes
        // the button away.
        editSquadButton->Hide();
        if (user->squad.rank >= 1)
            editSquadButton->Show();
    }
    if (playerName)
        playerName->SetText(GetSettings().options.GetPlayerDisplayName());
    if (signOutButton)
    {
        if (GetServerCommand()->IsOffline())
            signOutButton->Hide();
        else
            signOutButton->Show();
    }
}

void ProfileMenuFrame::Refresh()
{
    // Asks for an existing manager and does not create one. While another page is current nothing
    // is done, because OnEnter fills the view again when the player returns.
    MenuManager* menus = MenuManager::GetInstanceIfAny();
    if (!menus || menus->GetCurrentFrame() != this)
        return;
    ++refreshCount;
    ShowSquadView();
}

void ProfileMenuFrame::RequestSquadRefresh()
{
    // Sets busy but not squadRequestPending. Update tells the two kinds of waiting apart by that:
    // here it just reloads the page when the client has settled.
    busy = 1;
    GetSocialSquadrons();
    RequestUserProfile();
}

// --- life-cycle -------------------------------------------------------------------------------------------------

void ProfileMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    if (Scene* scene = GetScene())
        scene->blendTarget = 1.0f;
    UpdateXpBar();
    Profile* profile = GetProfile();
    profile->RefreshUserProfile();
    profile->RequestPlayerProfile();
    // Shows what is known already, without waiting for the requests above.
    ShowSquadView();
}

void ProfileMenuFrame::UpdateXpBar()
{
    Statistics& stats = GetSettings().statistics;
    const int level = stats.GetPlayerLevel(nullptr);
    int experience = stats.xpPoints;
    // The server's record wins over the local figure and is written back to the statistics, so
    // they agree with it afterwards. Without a record the local figure is used.
    if (const DbPlayerProfile* record = GetProfile()->GetPlayerProfile())
    {
        experience = record->xp;
        stats.xpPoints = experience;
    }
    float progress = 0.0f;
    const int needed = stats.GetNeededXpForLevelUp(nullptr);
    // 64-bit: a hostile profile's numbers must not overflow the sum.
    const int64_t total = int64_t(experience) + needed;
    // The share is experience / (experience + needed): 300 points with 100 to go give 0.75. At the
    // top level, or when the sum is 0 and cannot be divided by, the bar stays empty.
    if (level < kMaxLevel && needed != 0 && total != 0)
        progress = float(double(experience) / double(total));
    // A negative figure can push the share out of range: -50 with 100 needed gives -1, which is
    // shown as 0.
    if (levelBadge)
        levelBadge->SetValues(std::clamp(progress, 0.0f, 1.0f), 0.0f, level, false);
    BaseMenuFrame::UpdateXpBar();
}

void ProfileMenuFrame::OnPlayerProfile()
{
    // The answer may arrive while another page is current; it is ignored then, since OnEnter
    // updates the bar anyway.
    MenuManager* menus = MenuManager::GetInstanceIfAny();
    if (menus && menus->GetCurrentFrame() == this && levelBadge)
        UpdateXpBar();
}

void ProfileMenuFrame::Update()
{
    BaseMenuFrame::Update();
    ServerCommand* client = GetServerCommand();
    // Handles the end of a wait. The branch taken depends on whether a squad save or a plain
    // refresh was under way.
    if (busy && client->IsSettled())
    {
        if (squadRequestPending)
        {
            CommandStatus newest;
            client->GetLastError(&newest);
            // Cleared before the outcome is handled, because RequestSquadRefresh below sets busy
            // again for the next wait and that must not be undone.
            busy = squadRequestPending = 0;
            // A taken name or tag leaves the dialog open with the typed texts, so the player can
            // change them and save again.
            if (newest.errorCode == 11 && dialogMessage)
                dialogMessage->SetTextId(kTextNameTaken);
            else if (newest.errorCode == 12 && dialogMessage)
                dialogMessage->SetTextId(kTextTagTaken);
            else if (newest.errorCode == 0)
            {
                CloseSquadDialog();
                RequestSquadRefresh();
            }
        }
        else
        {
            busy = 0;
            // Runs the whole entry again, which refills the view from the newly loaded user.
            OnEnter();
        }
    }
    if (experienceLabel)
    {
        // The text is put together anew on each update, so it follows a change of experience or
        // level by itself. The number comes first and the translated words after it; with nothing
        // left to earn the label is empty.
        const int needed = GetSettings().statistics.GetNeededXpForLevelUp(nullptr);
        if (needed > 0)
        {
            char16_t number[32];
            WStringFormatV(number, 32, "%d", needed);
            std::u16string text = number;
            text += MenuManager::TextOfId(kTextXpNeeded);
            experienceLabel->SetText(text.c_str());
        }
        else
            experienceLabel->SetText(u"");
    }
}

void ProfileMenuFrame::Draw()
{
    MenuFrame::Draw();
    // Drawn after the page so that it lies over the controls while a request is running.
    if (busy)
        DrawMenuBackground(true, 0.0f, 0.0f, 1.0f);
}

void ProfileMenuFrame::Back()
{
    // The first press closes an open dialog; it takes another one to leave the page.
    if (IsSquadDialogShown())
    {
        CloseSquadDialog();
        return;
    }
    if (openedFromAssembly)
        TankAssembleMenuFrame::ResumeEditingSelectedStack();
    GetProfile()->RefreshUserProfile();
    MenuManager::GetInstance()->GoBack();
}

// --- handlers ---------------------------------------------------------------------------------------------------

void ProfileMenuFrame::OnBrigades()
{
    if (!IsSignedIn())
    {
        MenuManager::GetInstance()->ShowAlertById(kTextNeedsServer);
        return;
    }
    MenuManager::GetInstance()->ShowFrame(BrigadesMenuFrame::GetInstance(), true);
}

void ProfileMenuFrame::OnDetails()
{
    if (!IsSignedIn())
    {
        MenuManager::GetInstance()->ShowAlertById(kTextNeedsServer);
        return;
    }
    MenuManager::GetInstance()->ShowFrame(BrigadeDetailsMenuFrame::GetInstance(), true);
}

void ProfileMenuFrame::OnEditSquad()
{
    const UserInfo* user = GetProfile()->GetCurrentUser();
    // Rank is tested again here, because the user record may have changed since the button was
    // shown.
    if (!user || user->squad.rank < 1 || !squadDialog)
        return;
    // The boxes are filled from the stored squad at each opening, so edits abandoned earlier do
    // not come back.
    squadNameBox->SetText(user->squad.name.c_str());
    squadTagBox->SetText(user->squad.tag.c_str());
    squadMessageBox->SetText(user->squad.message.c_str());
    // Only the owner's rank renames the squad.
    if (user->squad.rank < 2)
        squadNameBox->Disable();
    else
        squadNameBox->Enable();
    // Removes the error left by an earlier attempt.
    dialogMessage->SetText(u"");
    squadDialog->Show();
    // The dialog must be placed by hand because the page's layout skips it. It then goes to the
    // front and gets input first, so the controls behind it do not take the taps.
    squadDialog->SetPosition(0, 0);
    BringChildToFront(squadDialog);
    PrioritizeChildInput(squadDialog);
    SetFocus(cancelButton, squadDialog);
}

void ProfileMenuFrame::OnSaveSquad()
{
    MenuManager* menus = MenuManager::GetInstance();
    // Update judges the save by the client's newest status, so a save is started only when no
    // other command is at work.
    if (!GetServerCommand()->IsWorkerIdle())
    {
        menus->ShowAlertById(kTextBusy);
        return;
    }
    if (squadNameBox->text[0] == 0)
    {
        menus->ShowAlertById(kTextNoSquadName);
        return;
    }
    if (squadTagBox->text[0] == 0)
    {
        menus->ShowAlertById(kTextNoSquadTag);
        return;
    }
    // An empty message is sent as a single space, whereas an empty name or tag stops the save with
    // an alert.
    if (squadMessageBox->text[0] == 0)
        squadMessageBox->SetText(u" ");
    GetSocialSquadrons();
    // Each converted text is copied into its own string, so a later conversion cannot affect an
    // earlier one.
    const std::string name = WideToCharTemp(squadNameBox->GetText());
    const std::string tag = WideToCharTemp(squadTagBox->GetText());
    const std::string message = WideToCharTemp(squadMessageBox->GetText());
    RequestUpdateSquadTag(name.c_str(), tag.c_str(), message.c_str());
    // Both flags are needed: busy makes Update wait for the client, and squadRequestPending makes
    // it read the result as that of a save.
    busy = 1;
    squadRequestPending = 1;
}

// Shared by cancel, Back and a successful save. Focus returns to the back button because it may
// still be on a control of the hidden dialog.
void ProfileMenuFrame::CloseSquadDialog()
{
    if (squadDialog)
        squadDialog->Hide();
    SetFocus(backButton, nullptr);
}

void ProfileMenuFrame::OnNameButton()
{
    MenuManager* menus = MenuManager::GetInstance();
    if (!IsSignedIn())
    {
        menus->ShowAlertById(kTextNeedsServer);
        return;
    }
    // Opens with the current name filled in. The page itself is handed over as the receiver, and
    // the typed text is dealt with in OnTextEntered.
    menus->ShowKeyboard(GetSettings().options.GetPlayerDisplayName(), this, nullptr, 1.0f, 0.0f);
}

void ProfileMenuFrame::OnTextEntered(const char16_t* text)
{
    if (!text)
        return;
    Settings& settings = GetSettings();
    const std::u16string name = NormalizePlayerName(text);
    // Only a valid name is stored, saved and sent to the server. The label below is always set
    // from the stored name, so a rejected entry leaves the old one on show.
    if (IsValidPlayerName(name.c_str()))
    {
        settings.options.SetPlayerName(name.c_str(), OPTIONS_TEXT_CAPACITY);
        settings.Save();
        // The game server keeps the account's name; the request copies the text when it is posted.
        PlayerRequests::ChangeUsername(WideToCharTemp(name.c_str()));
    }
    if (playerName)
        playerName->SetText(settings.options.GetPlayerDisplayName());
}

void ProfileMenuFrame::OnSignOut()
{
    Settings& settings = GetSettings();
    settings.loginType = -1;
    ClearCurrentUser(settings.options);
    // Emptied directly: no listener is told of the keys going.
    {
        ServerCommand* client = GetServerCommand();
        // The inner block limits the lock to the clearing of the keys, so it is released before
        // the login page is shown and the client switches to offline mode.
        CriticalSectionLock lock(client->GetDataLock());
        SessionParams& session = GetSessionParams();
        session.loginKey[0] = session.sessionKey[0] = session.ownerId[0] = 0;
    }
    MenuManager::GetInstance()->ShowFrame(LoginSelection::GetInstance(), true);
    GetServerCommand()->SetOfflineMode(true);
    Profile* profile = GetProfile();
    // Both cached records belong to the account being left. If the player record stayed,
    // UpdateXpBar would copy its experience into the statistics again.
    profile->ForgetCurrentUser();
    profile->ForgetPlayerProfile();
    // Comes last, so the reset login type and the cleared user are both in what is written.
    settings.Save();
}

void ProfileMenuFrame::OnStatistics() { MenuManager::GetInstance()->ShowFrame(StatisticsMenuFrame::GetInstance(), true); }
