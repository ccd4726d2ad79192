/*
 * Shows the scores of one team, or of every participant when teamId is -1, as a header bar, a
 * scrolling list of rows and, for a team, a footer with its name and result. Rebuild replaces the
 * rows with one per score, in the order the scoring manager returns them. The header and the rows
 * walk the same column list, so a column added there appears in both. Rows keep raw pointers to
 * scores and tanks, which ForgetScore and ForgetModel clear. A click goes from the row through a
 * static thunk to the panel and on to the owner's callback.
 */
#include "Menus/CustomControls/UIScorePanel.h"

#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeCTF.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/GameObjects/FlagObject.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/TankObject.h"
#include "Menus/CustomControls/TankModelView.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace uiscorepanel_detail
{
constexpr int kTextUnits = 256;
constexpr int kHeaderFont = 0, kRowFont = 0, kFooterFont = 2;
constexpr uint8_t kHeaderColour[4] = {219, 125, 41, 255};
constexpr uint8_t kOwnRowColour[4] = {173, 255, 47, 255};
constexpr uint8_t kFocusColour[4] = {140, 0, 0, 140};
constexpr float kNameX = 15.0f;        // units from the panel's left edge
constexpr float kIconX = 45.0f;        // units
constexpr float kNameClipW = 350.0f;   // units
constexpr float kNameClipH = 100.0f;   // units
constexpr float kLineGap = 4.0f;       // units between the two text lines
constexpr float kMarkerGap = 20.0f;    // units after the tank level
constexpr float kFooterInset = 20.0f;  // units
constexpr float kConfigNameX = 55.0f;  // units from the right edge (header)
constexpr float kConfigNameRowX = 45.0f;
constexpr float kPointsX = 0.8f;       // of the width
bool s_assertOnce = false;

// Never returns null, so callers can hand the result straight to DrawString or use it as a format.
const char16_t* Text(int id)
{
    const char16_t* text = StrMgr::GetTextByIndex(id);
    return text ? text : u"DUMMY";
}

// Loads the font before fetching it. The result can still be null, so the panel's header and
// footer and the row's Draw check it before drawing any text.
CFont* Font(int id)
{
    LoadFont(id);
    return GetFont(id);
}

// Passes null along at each step, so a row whose score was forgotten, or whose actor has no
// object, simply yields null.
GameObject* ObjectOf(GameScore* score)
{
    GameActor* actor = score ? score->GetOwner() : nullptr;
    return actor ? actor->GetObject() : nullptr;
}

// The tank's own stack wins over the one in its definition. The result is null without a tank, or
// when the definition is not a TankDef, so callers must test it.
StackCfg* BuildOf(TankObject* tank)
{
    if (!tank)
        return nullptr;
    if (tank->ownStack)
        return tank->ownStack;
    auto* def = dynamic_cast<TankDef*>(tank->GetDefinition());
    return def ? def->GetStack() : nullptr;
}

int PlayerTeam()
{
    GameMode* mode = GetCurrentGameMode();
    GameActor* player = mode ? mode->GetPlayerActor() : nullptr;
    return player ? player->GetTeamId() : -1;
}

int MatchKind()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetMatchKind() : 0;
}
} // namespace uiscorepanel_detail

// --- the panel -------------------------------------------------------------------------------------------

float UIScorePanel::Units(float u) { return u * SpriteScale; }

UIScorePanel::UIScorePanel(int team, int w, int h) : MenuContainer("UIScorePanel"), teamId(team)
{
    width = w;
    height = h;
    sizeMode = MENU_SIZE_FIXED;
    list = new MenuContainer("UIScoreList");
    list->anchorMode = MENU_ANCHOR_OFFSET;
    list->layoutMode = MENU_LAYOUT_COLUMN;
    list->sizeMode = MENU_SIZE_SCROLLABLE;
    list->hScrollEnabled = 0;
    list->spacingY = 0;
    list->SetScrollBar(kScrollBarFrame, 0.0f);
    AttachChild(list);
    // Measured before Layout, which subtracts the header and footer heights, and before any row
    // exists, since a row copies rowHeight when it is constructed. The frame widths are not used,
    // because the bars are fitted to the panel's width.
    if (CSprite* sheet = GetSprite(kSprite, false, false))
    {
        int fw = 0;
        sheet->GetFrameSize(kHeaderFrame, &fw, &headerHeight);
        sheet->GetFrameSize(kRowFrame, &fw, &rowHeight);
        sheet->GetFrameSize(kFooterFrame, &fw, &footerHeight);
    }
    ResetColumns();
    // No rows are made here: the list stays empty until Rebuild runs.
    scoresDirty = 0;
    Layout();
}

// Sets the default columns, with the mute column only in matches that are not offline. Without a
// game mode the list is left as it was. The config name, mode points and captures columns can be
// drawn but are not part of this set.
void UIScorePanel::ResetColumns()
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
    {
        if (!uiscorepanel_detail::s_assertOnce)
            ReportAssert("ASSERT FAILED", "Expression: GAMEMODE != NULL", "..\\..\\src\\Menus\\CustomControls\\UIScorePanel",
                         __LINE__, &uiscorepanel_detail::s_assertOnce);
        return;
    }
    columns.Clear();
    columns.Add(SCORE_COL_NAME);
    columns.Add(SCORE_COL_FRAGS_DEATHS);
    columns.Add(SCORE_COL_POINTS);
    if (!mode->IsOffline())
        columns.Add(SCORE_COL_MUTE);
}

bool UIScorePanel::HasColumn(EScoreColumnType column) const
{
    for (EScoreColumnType c : columns)
        if (c == column)
            return true;
    return false;
}

void UIScorePanel::Layout()
{
    list->width = width;
    // The list gets what the bars leave. With a panel 600 high, a header of 40 and a footer of 50
    // it is 510 high, or 560 for the table of every participant, which draws no footer.
    list->height = height - headerHeight - (teamId == -1 ? 0 : footerHeight);
    list->baseX = 0;
    list->baseY = headerHeight;
    SetPosition(0, 0);
}

// Keeps the rows and their order; a new ranking needs Rebuild.
void UIScorePanel::RefreshRows()
{
    for (UIScoreItem* row : rows)
        row->Refresh();
}

// Rows are made anew rather than reordered, so pointers to earlier rows must not be kept across
// this call. Without a mode or a scoring manager the list ends up empty.
void UIScorePanel::Rebuild()
{
    list->ResetScroll(false);
    list->RemoveAllChildren(true);
    // These are plain pointers to the items the list has just removed. Left in place, RefreshRows
    // and the Forget methods would go on visiting them.
    rows.Clear();
    GameMode* mode = GetCurrentGameMode();
    if (GameScoringManager* manager = mode ? mode->GetScoringManager() : nullptr)
    {
        Array<GameScore*> sorted;
        manager->GetScores(teamId, sorted, true);
        for (int i = 0; i < sorted.Length(); ++i)
        {
            UIScoreItem* row = new UIScoreItem(this, sorted[i]);
            // Counted from 0 in sorted order; the row prints it plus one.
            row->rowIndex = i;
            row->width = width;
            // The thunk gets this pointer back as its first argument, so context and callback have
            // to be set together.
            row->clickContext = this;
            row->clickCallback = &UIScorePanel::OnRowClickedThunk;
            list->AddItem(row);
            rows.Add(row);
        }
    }
    scoresDirty = 0;
    SetPosition(0, 0);
}

// Does nothing when the actor has no row. Rows whose score was forgotten are passed over.
void UIScorePanel::ScrollToActor(GameActor* actor, bool animate)
{
    for (UIScoreItem* row : rows)
        if (row->score && row->score->GetOwner() == actor)
        {
            list->ScrollItemIntoView(row, animate);
            return;
        }
}

// Call this when the object goes away, so that no row keeps a pointer to it. The row itself stays,
// and its Update looks the tank up again through the score's actor.
void UIScorePanel::ForgetModel(GameObject* object)
{
    for (UIScoreItem* row : rows)
        if (object && static_cast<GameObject*>(row->tank) == object)
            row->tank = nullptr;
}

// The row stays in the list and keeps its number, but its actor and object now read as null, so
// the name column prints just that number. The tank goes too, since it was reached through the
// score.
void UIScorePanel::ForgetScore(GameScore* score)
{
    for (UIScoreItem* row : rows)
        if (row->score == score)
        {
            row->score = nullptr;
            row->tank = nullptr;
        }
}

// The object can be null, when the clicked row's actor is gone or has no object, and it is passed
// on like that. The owner's callback has to handle it.
void UIScorePanel::OnRowClicked(GameObject* object)
{
    if (ownerContext && ownerCallback)
        ownerCallback(ownerContext, object);
}

// A static function fits the row's plain callback pointer; the panel arrives as the context that
// Rebuild stored in the row.
void UIScorePanel::OnRowClickedThunk(void* panel, GameObject* object)
{
    if (panel)
        static_cast<UIScorePanel*>(panel)->OnRowClicked(object);
}

// The share of the width at which deaths begin and frags end. Header and rows both use it, which
// keeps their slashes in line: on a panel 1000 wide it is 450 for the KOH and CTB kinds and 500
// otherwise.
float UIScorePanel::FragsSplit(int matchKind)
{
    return matchKind == KELVO_KIND_KOH || matchKind == KELVO_KIND_CTB ? 0.45f : 0.5f;
}

int UIScorePanel::HoldPercent(float holdRatio)
{
    // The cast cuts the fraction off: 0.979 gives 97 and stays 97, while 0.985 gives 98 and is
    // shown as 100.
    const int p = static_cast<int>(holdRatio * 100.0f);
    // A hill held to the end never quite reads 100 by the shares: 98 and 99 show as the whole hill.
    return p > 97 ? 100 : p;
}

int UIScorePanel::FooterTextId(int matchKind)
{
    switch (matchKind)
    {
    case KELVO_KIND_KOH: return kTextHold;
    case KELVO_KIND_CTB: return kTextCaptures;
    case 7: return kTextFlags;
    default: return kTextKills;
    }
}

// Chooses the number that goes into the text from FooterTextId, so both switches must agree on the
// match kind. A null team score counts as 0.
int UIScorePanel::FooterValue(int matchKind, GameTeamScore* teamScore)
{
    if (!teamScore)
        return 0;
    switch (matchKind)
    {
    case KELVO_KIND_KOH: return HoldPercent(teamScore->GetValue(3));
    case KELVO_KIND_CTB: return static_cast<int>(teamScore->GetValue(5));
    case 7: return 0;
    default: return GetTeamScoreEventCount(teamScore);
    }
}

// The colour is relative to the viewer, not fixed per team: cyan for the player's own team, red
// for any other id, white when there is no player actor.
void UIScorePanel::TeamColour(int team, uint8_t out[4])
{
    GameMode* mode = GetCurrentGameMode();
    GameActor* player = mode ? mode->GetPlayerActor() : nullptr;
    static const uint8_t kCyan[4] = {0, 255, 255, 255}, kRed[4] = {255, 0, 0, 255}, kWhite[4] = {255, 255, 255, 255};
    const uint8_t* c = !player ? kWhite : player->GetTeamId() == team ? kCyan : kRed;
    std::memcpy(out, c, 4);
}

void UIScorePanel::Draw()
{
    if (!visible)
        return;
    GameMode* mode = GetCurrentGameMode();
    // Runs before the rows are drawn, as they read the scores afterwards. The cast gives null
    // without a mode or with another type of manager, and the step is then skipped.
    if (auto* scoring = dynamic_cast<KelvoCustomScoringManager*>(mode ? mode->GetScoringManager() : nullptr))
        scoring->FinalizeScores();
    DrawHeader();
    MenuContainer::Draw();
    if (teamId != -1)
        DrawFooter();
}

void UIScorePanel::DrawHeader()
{
    using namespace uiscorepanel_detail;
    CSprite* sheet = GetSprite(kSprite, false, false);
    if (sheet)
    {
        // Team 0 has its special end piece on the left, any other table on the right. The footer
        // and the rows follow the same pattern, so the two sides mirror each other.
        if (teamId == 0)
            sheet->DrawBarFitted(388, kHeaderFrame, kHeaderFrame, x, y, width);
        else
            sheet->DrawBarFitted(kHeaderFrame, kHeaderFrame, 389, x, y, width);
    }
    CFont* font = Font(kHeaderFont);
    if (!font)
        return;
    font->PushAttributes();
    font->SetColor(kHeaderColour);
    const float glyph = float(font->GetSpaceHeight());
    // Centres the text in the bar. With a header 60 high and a glyph height of 20, the text's
    // bottom is 60 - 20 = 40 below the top, leaving 20 above and 20 below.
    const float baseline = y + headerHeight - (headerHeight - glyph) / 2.0f;
    const float split = x + FragsSplit(MatchKind()) * width;
    for (EScoreColumnType column : columns)
    {
        switch (column)
        {
        case SCORE_COL_NAME: font->DrawString(Text(kTextName), x + Units(kNameX), baseline, TEXT_BOTTOM); break;
        case SCORE_COL_FRAGS_DEATHS:
            // The slash starts at the split and the letter ends there, so the pair stays joined at
            // one x whatever the widths. The rows draw their numbers the same way.
            font->DrawString(u"/D", split, baseline, TEXT_BOTTOM);
            font->DrawString(u"F", split, baseline, TEXT_BOTTOM | TEXT_RIGHT);
            break;
        case SCORE_COL_CONFIG_NAME:
            font->DrawString(Text(kTextConfigName), x + width - Units(kConfigNameX), baseline, TEXT_BOTTOM | TEXT_RIGHT);
            break;
        case SCORE_COL_MODE_POINTS:
            font->DrawString(Text(kTextModePoints), x + kPointsX * width, baseline, TEXT_BOTTOM | TEXT_CENTER_X);
            break;
        case SCORE_COL_CAPTURES:
            font->DrawString(u"/R", x + kPointsX * width, baseline, TEXT_BOTTOM);
            font->DrawString(u"C", x + kPointsX * width, baseline, TEXT_BOTTOM | TEXT_RIGHT);
            break;
        case SCORE_COL_POINTS:
            font->DrawString(Text(kTextPoints), x + kPointsX * width, baseline, TEXT_BOTTOM | TEXT_RIGHT);
            break;
        case SCORE_COL_MUTE: break;
        }
    }
    font->PopAttributes();
}

void UIScorePanel::DrawFooter()
{
    using namespace uiscorepanel_detail;
    const int top = y + height - footerHeight;
    if (CSprite* sheet = GetSprite(kSprite, false, false))
    {
        if (teamId == 0)
            sheet->DrawBarFitted(397, kFooterFrame, kFooterFrame, x, top, width);
        else
            sheet->DrawBarFitted(kFooterFrame, kFooterFrame, 398, x, top, width);
    }
    CFont* font = Font(kFooterFont);
    if (!font)
        return;
    GameMode* mode = GetCurrentGameMode();
    GameTeamList* teams = mode ? mode->GetTeamList() : nullptr;
    // The team can be missing. The footer then leaves out the name but still draws the result,
    // with a value of 0.
    GameTeam* team = teams ? teams->GetTeam(teamId) : nullptr;
    font->PushAttributes();
    uint8_t colour[4];
    TeamColour(teamId, colour);
    font->SetColor(colour);
    const float glyph = float(font->GetSpaceHeight());
    const float baseline = y + height - (footerHeight - glyph) / 2.0f;
    const float left = x + Units(kFooterInset), right = x + width - Units(kFooterInset);
    // Team 0 has its name on the left and its result on the right; the other side is the reverse.
    if (team && team->GetName())
        font->DrawString(team->GetName(), teamId == 0 ? left : right, baseline,
                         TEXT_BOTTOM | (teamId == 0 ? 0 : TEXT_RIGHT));
    const int kind = MatchKind();
    char16_t result[kTextUnits];
    // The localized text is the format of the one value (a translation without it shows as it stands).
    WStringFormatChecked(result, kTextUnits, Text(FooterTextId(kind)), "d",
                         FooterValue(kind, team ? team->GetScore() : nullptr));
    font->DrawString(result, teamId == 0 ? right : left, baseline, TEXT_BOTTOM | (teamId == 0 ? TEXT_RIGHT : 0));
    font->PopAttributes();
}

// --- a row -----------------------------------------------------------------------------------------------

UIScoreItem::UIScoreItem(UIScorePanel* owner, GameScore* rowScore) : MenuItem("UIScoreItem"), score(rowScore), panel(owner)
{
    anchorMode = MENU_ANCHOR_FLOW;
    // Copied once from the panel, so a later change of its row height does not reach existing
    // rows. Without an owner the row has no size, and Draw returns early.
    height = owner ? owner->rowHeight : 0;
    width = owner ? owner->width : 0;
    focusable = 1;
    interactive = 1;
}

GameActor* UIScoreItem::GetActor() const { return score ? score->GetOwner() : nullptr; }
GameObject* UIScoreItem::GetObject() const { return uiscorepanel_detail::ObjectOf(score); }

// Goes from the score to the object and back to its actor. While the player has no object this is
// therefore false, even for the player's own score.
bool UIScoreItem::IsLocalPlayerRow() const
{
    GameObject* object = GetObject();
    GameActor* actor = object ? object->GetActor() : nullptr;
    return actor && actor->GetKind() == ACTOR_KIND_LOCAL_PLAYER;
}

// The box is a square that starts at the row's top edge, its left side set back from the right
// edge by the offset at which Draw places the icon. The left and top borders count as inside, the
// right and bottom ones do not.
bool UIScoreItem::IsInMuteBox(int px, int py) const
{
    const float left = x + width - UIScorePanel::Units(kMuteBoxOffset);
    const float size = UIScorePanel::Units(kMuteBoxSize);
    return px >= left && px < left + size && py >= y && py < y + size;
}

// Returns -1 for no icon: when the panel has no mute column, on the local player's row, and when
// the actor or its object is missing.
int UIScoreItem::GetMuteIconFrame() const
{
    if (!panel || !panel->HasColumn(UIScorePanel::SCORE_COL_MUTE) || IsLocalPlayerRow())
        return -1;
    GameActor* actor = GetActor();
    if (!actor || !GetObject())
        return -1;
    return actor->IsMuted() ? kMutedIcon : kUnmutedIcon;
}

void UIScoreItem::Update()
{
    MenuItem::Update();
    // Looked up until a tank is found and then kept, so it is not searched for on each update.
    // ForgetModel resets it, which starts the search again.
    if (!tank)
        if (GameObject* object = GetObject())
            tank = object->AsTank();
}

bool UIScoreItem::OnPointerUp(int px, int py)
{
    GameActor* actor = GetActor();
    // Tested before the row's own click, so that toggling the mute does not also report the row as
    // clicked.
    if (actor && !IsLocalPlayerRow() && IsInMuteBox(px, py))
    {
        actor->SetMuted(!actor->IsMuted());
        return true;
    }
    if (clickContext && clickCallback)
        clickCallback(clickContext, actor ? actor->GetObject() : nullptr);
    return true;
}

int UIScoreItem::GetIconTeam() const
{
    // A table of every participant has no team of its own to compare with (-1 is nobody's team, so every
    // icon, the player's own too, would read as an enemy's): there the row's own team decides.
    if (panel && panel->teamId != -1)
        return panel->teamId;
    GameObject* object = GetObject();
    return object ? object->GetTeamId() : -1;
}

// Picks at most one marker, and a non-zero object state comes first: a dead tank shows the dead
// marker even if the flag or objective test would also match.
int UIScoreItem::GetMarkerFrame() const
{
    GameObject* object = GetObject();
    if (!object)
        return -1;
    if (object->GetState() != 0)
        return kMarkerDead;
    const int kind = uiscorepanel_detail::MatchKind();
    if (kind == 7)
    {
        // The flag marker needs the whole chain to hold: a CTF mode, an enemy flag for this
        // object's team, that flag's object in the match, and this very object as its carrier. A
        // break anywhere means no marker.
        if (auto* ctf = dynamic_cast<GameModeCTF*>(GetCurrentGameMode()))
            if (FlagDef* enemy = ctf->GetEnemyFlagDef(object->GetTeamId()))
                if (auto* flag = dynamic_cast<FlagObject*>(enemy->GetObject()); flag && flag->GetCarrier() == object)
                    return kMarkerFlag;
        return -1;
    }
    // Bit 0 of the score's flags turns the objective marker on. The static cast is unchecked, so
    // it relies on the custom score being a KelvoScore.
    if ((kind == KELVO_KIND_KOH || kind == KELVO_KIND_CTB) && score && score->AsCustomScore() &&
        (static_cast<KelvoScore*>(score->AsCustomScore())->flags & 1u) != 0)
        return kMarkerObjective;
    return -1;
}

void UIScoreItem::DrawMarker(float cx, float cy)
{
    static bool assertOnce = false;
    if (!GetObject())
    {
        if (!assertOnce)
            ReportAssert("ASSERT FAILED", "Expression: obj != NULL", "..\\..\\src\\Menus\\CustomControls\\UIScorePanel",
                         __LINE__, &assertOnce);
        return;
    }
    const int frame = GetMarkerFrame();
    CSprite* sheet = frame >= 0 ? GetSprite(UIScorePanel::kSprite, false, false) : nullptr;
    if (!sheet)
        return;
    int w = 0, h = 0;
    sheet->GetFrameSize(frame, &w, &h);
    // The caller gives the centre and the sprite wants the corner: a 40 x 20 frame centred at
    // (100, 50) is drawn at (80, 40).
    sheet->DrawFrame(cx - w / 2.0f, cy - h / 2.0f, frame, 0.0f, 0, true, true, true);
}

// Lays out two lines, with `baseline` as the bottom of the lower one. At scale 1 and a glyph
// height of 20, the upper line's bottom is 20 + 4 = 24 pixels higher. The number, class icon and
// name are on the upper line; the tank level and the marker are on the lower.
void UIScoreItem::DrawNameColumn(float left, float baseline, float glyph, bool own)
{
    using namespace uiscorepanel_detail;
    // Not checked here: Draw has already returned if this same font is null.
    CFont* font = Font(kRowFont);
    const float upper = baseline - glyph - UIScorePanel::Units(kLineGap);
    char16_t text[kTextUnits];
    WStringFormatV(text, kTextUnits, "%d.", rowIndex + 1);
    font->DrawString(text, left + UIScorePanel::Units(kNameX), upper, TEXT_BOTTOM);
    GameObject* object = GetObject();
    GameActor* actor = GetActor();
    if (!object || !actor)
        return;
    TankObject* rowTank = object->AsTank();
    StackCfg* build = BuildOf(rowTank);
    if (CSprite* icons = GetSprite(5, false, false))
    {
        uint8_t colour[4];
        UIScorePanel::TeamColour(GetIconTeam(), colour);
        icons->PushAttributes();
        icons->SetColor(colour);
        // A tank without a build gets the icon of class 0.
        const int frame = kClassIconBase + (build ? build->GetTankClass() : 0);
        int w = 0, h = 0;
        icons->GetFrameSize(frame, &w, &h);
        icons->DrawFrame(left + UIScorePanel::Units(kIconX), upper - h, frame, 0.0f, 0, true, true, true);
        icons->PopAttributes();
    }
    // The icon's allowance follows the screen's width, not SpriteScale: 28 pixels at 960 wide, 56
    // at 1920.
    const float nameX = left + UIScorePanel::Units(kIconX) + 28.0f * (float(ScreenWidth) / 960.0f);
    CLib2D* lib = CLib2D::GetInstance();
    if (lib)
    {
        // Cuts off long names before they run into the other columns. Intersecting, rather than
        // setting a new clip, keeps the list's own bounds in force for rows that are partly
        // scrolled out. PopClip below must match this push.
        lib->PushClip();
        lib->IntersectClip(left + UIScorePanel::Units(kNameX), upper - UIScorePanel::Units(50.0f),
                           UIScorePanel::Units(kNameClipW), UIScorePanel::Units(kNameClipH));
    }
    const char16_t* name = object->GetName() ? object->GetName() : u"";
    if (actor->GetKind() == ACTOR_KIND_AI)
        WStringFormatV(text, kTextUnits, "%w[%c*AI%c*] (LVL %d)", name, 7, 1, actor->GetRank());
    else
        WStringFormatV(text, kTextUnits, "%w (LVL %d)", name, actor->GetRank());
    font->DrawString(text, nameX, upper, TEXT_BOTTOM);
    if (lib)
        lib->PopClip();
    const float lower = upper + glyph + UIScorePanel::Units(kLineGap);
    // The marker's place when there is no build and so no level text. With one, it moves past the
    // measured text: a text 60 wide at scale 1 puts it at nameX + 80.
    float markerX = nameX + UIScorePanel::Units(kMarkerGap);
    if (build)
    {
        WStringFormatV(text, kTextUnits, "tLVL %d", int(build->GetAverageLevel()));
        font->DrawString(text, nameX, lower, TEXT_BOTTOM);
        int w = 0, h = 0;
        font->MeasureString(text, &w, &h, true);
        markerX = nameX + w + UIScorePanel::Units(kMarkerGap);
    }
    (void)own;
    // Half a glyph above the line's bottom, so the marker is centred on the lower line's height.
    DrawMarker(markerX, lower - glyph / 2.0f);
}

void UIScoreItem::Draw()
{
    using namespace uiscorepanel_detail;
    if (!visible || !panel)
        return;
    const bool own = IsLocalPlayerRow();
    if (CSprite* sheet = GetSprite(UIScorePanel::kSprite, false, false))
    {
        const int left = own ? kOwnRowLeft : kRowLeft, right = own ? kOwnRowRight : kRowRight;
        const int middle = own ? kOwnRowMiddle : kRowMiddle;
        if (panel->teamId == 0)
            sheet->DrawBarFitted(left, middle, middle, x, y, width);
        else
            sheet->DrawBarFitted(middle, middle, right, x, y, width);
    }
    CLib2D* lib = CLib2D::GetInstance();
    // The model can only be drawn outside 2D mode, so the row leaves the mode and comes back. This
    // happens after the bar and before the texts, which puts the tank over the former and under
    // the latter.
    if (lib && lib->Is2DMode() && tank && panel->drawTankViews)
    {
        // The row's bar is a textured run: it closes as one (a plain run would draw it untextured white).
        lib->Flush(CLib2D::DRAW_COLOR_TEX);
        // Begin2D opens on the whole target: the list's clip comes back for the rest of the row.
        float clipX = 0.0f, clipY = 0.0f, clipW = 0.0f, clipH = 0.0f;
        lib->GetClipRectF(&clipX, &clipY, &clipW, &clipH);
        lib->End2D();
        DrawTankView();
        lib->Begin2D();
        lib->SetClipRect(clipX, clipY, clipW, clipH);
    }
    CFont* font = Font(kRowFont);
    if (!font)
        return;
    const float glyph = float(font->GetSpaceHeight());
    const float baseline = y + height - UIScorePanel::Units(4.0f);
    const int kind = MatchKind();
    const float split = x + UIScorePanel::FragsSplit(kind) * width;
    char16_t text[kTextUnits];
    for (UIScorePanel::EScoreColumnType column : panel->columns)
    {
        // Saved and restored for each column, so the own-row colour or anything a column sets does
        // not carry over to the next one.
        font->PushAttributes();
        if (own)
            font->SetColor(kOwnRowColour);
        switch (column)
        {
        case UIScorePanel::SCORE_COL_NAME: DrawNameColumn(float(x), baseline, glyph, own); break;
        case UIScorePanel::SCORE_COL_FRAGS_DEATHS:
            WStringFormatV(text, kTextUnits, "/%d", GetScoreDeathCount(score));
            font->DrawString(text, split, baseline, TEXT_BOTTOM);
            WStringFormatV(text, kTextUnits, "%d", GetScoreEventCount(score));
            font->DrawString(text, split, baseline, TEXT_BOTTOM | TEXT_RIGHT);
            break;
        case UIScorePanel::SCORE_COL_CONFIG_NAME:
            if (GameObject* object = GetObject())
            {
                font->scaleX = font->scaleY = 0.8f;
                WStringFormatV(text, kTextUnits, "%s", object->GetConfigName());
                font->DrawString(text, x + width - UIScorePanel::Units(kConfigNameRowX), baseline, TEXT_BOTTOM | TEXT_RIGHT);
                font->scaleX = font->scaleY = 1.0f;
            }
            break;
        case UIScorePanel::SCORE_COL_MODE_POINTS:
            WStringFormatV(text, kTextUnits, "%d", ComputeScoreEventPoints(score, kind));
            font->DrawString(text, x + kPointsX * width, baseline, TEXT_BOTTOM | TEXT_CENTER_X);
            break;
        case UIScorePanel::SCORE_COL_CAPTURES:
            font->DrawString(u"/0", x + kPointsX * width, baseline, TEXT_BOTTOM);
            font->DrawString(u"0", x + kPointsX * width, baseline, TEXT_BOTTOM | TEXT_RIGHT);
            break;
        case UIScorePanel::SCORE_COL_POINTS:
        {
            // Shows 0 for a forgotten score or one without custom data. The cast makes the same
            // assumption about the type as GetMarkerFrame does.
            KelvoScore* custom = score ? static_cast<KelvoScore*>(score->AsCustomScore()) : nullptr;
            WStringFormatV(text, kTextUnits, "%d", custom ? custom->summary.total : 0);
            font->DrawString(text, x + kPointsX * width, baseline, TEXT_BOTTOM | TEXT_CENTER_X);
            break;
        }
        case UIScorePanel::SCORE_COL_MUTE:
            // Drawn at the offset that IsInMuteBox tests; move one and the other has to follow.
            if (const int icon = GetMuteIconFrame(); icon >= 0)
                if (CSprite* icons = GetSprite(5, false, false))
                    icons->DrawFrame(x + width - UIScorePanel::Units(kMuteBoxOffset), float(y), icon, 0.0f, 0, true,
                                     true, true);
            break;
        }
        font->PopAttributes();
    }
    // Comes last, so the tint covers the finished row, tank and texts included.
    if (FocusedMenuItem == this && lib)
    {
        // Alone: the row's texts before it close as their own textured run, the tint as an untextured one.
        lib->FillRectAlone(float(x), float(y), float(width), float(height), kFocusColour[0], kFocusColour[1],
                           kFocusColour[2], kFocusColour[3]);
    }
}

// Works out which part of the row's tank view is visible, turns it into a GL viewport and adjusts
// the projection to match, so that scrolling cuts the tank instead of squeezing it.
void UIScoreItem::DrawTankView()
{
    // Fetched afresh through the score; this local hides the cached member of the same name.
    TankObject* tank = GetObject() ? GetObject()->AsTank() : nullptr;
    if (!Graphics::GetInstance() || height <= 0)
        return;
    const RenderRect oldViewport = Graphics::GetInstance()->GetViewport();
    // The view at the row's right end, 2 x row height wide, in target pixels (origin top left), cut to the
    // list's clip: a row scrolled half out of the list shows half its tank, never a tank outside the list.
    const int viewW = 2 * height, viewH = height;
    const int viewX = x + width - viewW, viewY = y;
    int left = viewX, top = viewY, right = viewX + viewW, bottom = viewY + viewH;
    if (CLib2D* lib = CLib2D::GetInstance())
    {
        float cx = 0.0f, cy = 0.0f, cw = 0.0f, ch = 0.0f;
        lib->GetClipRectF(&cx, &cy, &cw, &ch);
        left = std::max(left, int(cx));
        top = std::max(top, int(cy));
        right = std::min(right, int(cx + cw));
        bottom = std::min(bottom, int(cy + ch));
    }
    // Nothing is visible. Returning here also keeps the divisions by the view's size below away
    // from zero.
    if (right <= left || bottom <= top)
        return;
    // GL's origin is the bottom left of the target.
    const int targetBottom = oldViewport.y + oldViewport.height;
    RenderRect view;
    view.x = oldViewport.x + left;
    // Turns the top-left origin into GL's: in a target 720 high with its viewport at 0, a lower
    // edge at 300 gives y = 420.
    view.y = targetBottom - bottom;
    view.width = right - left;
    view.height = bottom - top;
    // The projection of the whole view, then moved and scaled so that the visible part fills the viewport.
    const float fovY = 45.0f * 3.14159265f / 180.0f;
    // Uses the uncut size, an aspect of 2, so the tank keeps its proportions and scale however
    // much of the row is showing.
    const Matrix whole = Matrix::MakePerspective(fovY, float(viewW) / float(viewH), 1.5f, 4500.0f);
    // With the lower half of a 200 x 100 view cut off, the visible height is 50, so sy = 2 and ty
    // = (2 * (50 - 100) + 100) / 50 - 1 = -1. The upper half, 0 to 1 in the whole view, then maps
    // to -1 to 1 and fills the viewport.
    const float sx = float(viewW) / float(view.width), sy = float(viewH) / float(view.height);
    const float tx = (2.0f * float(viewX - left) + float(viewW)) / float(view.width) - 1.0f;
    const float ty = (2.0f * float(bottom - (viewY + viewH)) + float(viewH)) / float(view.height) - 1.0f;
    // Scales and shifts x and y alone; depth keeps the values of the whole projection.
    const Matrix crop = Matrix::MakeScaleTranslation(Vector3(sx, sy, 1.0f), Vector3(tx, ty, 0.0f));
    const Matrix look = Matrix::Multiply(Matrix::MakeRotationX(20.0f * 3.14159265f / 180.0f),
                                         Matrix::MakeRotationY(225.0f * 3.14159265f / 180.0f));
    // The crop multiplies from the left so that it acts on the projected result. `evenIfHidden`
    // stays false, so a tank the match hides is not shown in the table either.
    tank_model_view::Draw(tank, view, look, Matrix::Multiply(crop, whole));
}
