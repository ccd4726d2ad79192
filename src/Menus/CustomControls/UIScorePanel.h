#pragma once
// UIScorePanel: the live score table of the in-match frames. A header bar of column captions, a scrolling
// list with one UIScoreItem row per participant score (place, class icon, name and level, tank level, a
// state marker, frags and deaths, points, a small view of the tank, the chat-mute box online) and, for a
// team's panel, a footer bar with the team's name and result. It reads everything from the current game
// mode and its scoring manager and writes back only an actor's mute flag.
//
// The rows belong to the list container; they keep their score, tank and panel as plain references: the
// owner frame rebuilds after the set of scores changes and calls ForgetModel before a tank goes away.
// Lengths are design units times SpriteScale. Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/Menus/MenuContainer.h"

class GameActor;
class GameObject;
class GameScore;
class GameTeamScore;
class TankObject;
class UIScorePanel;

// The owner's row callback: its context and the clicked row's object (null without one).
using UIScoreRowCallback = void (*)(void* context, GameObject* object);

class UIScoreItem : public MenuItem
{
public:
    // Row look, sprite 14: caps and middle of an ordinary and of the local player's row.
    static constexpr int kRowLeft = 391, kRowRight = 392, kRowMiddle = 393;
    static constexpr int kOwnRowLeft = 394, kOwnRowRight = 395, kOwnRowMiddle = 396;
    static constexpr int kMarkerDead = 191, kMarkerFlag = 192, kMarkerObjective = 193;
    static constexpr int kMutedIcon = 170, kUnmutedIcon = 171; // sprite 5
    static constexpr int kClassIconBase = 84;                   // sprite 5, plus the class index
    static constexpr int kMuteBoxOffset = 45;                   // units from the row's right end
    static constexpr int kMuteBoxSize = 50;                     // units

    UIScoreItem(UIScorePanel* panel, GameScore* score);

    void Draw() override;
    // Takes the tank of the score's actor while the row has none.
    void Update() override;
    // The mute box toggles the actor's mute; anywhere else the click callback hears of the row's object.
    // Always handled.
    bool OnPointerUp(int px, int py) override;
    void Activate() override { OnPointerUp(0, 0); }
    // The panel calls it on every row (RefreshRows); empty here.
    virtual void Refresh() {}

    // The score's actor, and its object (null without).
    GameActor* GetActor() const;
    GameObject* GetObject() const;
    // The score's actor drives its object itself (actor kind 0).
    bool IsLocalPlayerRow() const;
    bool IsInMuteBox(int px, int py) const;
    // The team whose colour the class icon takes (UIScorePanel::TeamColour): the panel's, or in a table of
    // every participant the row's own.
    int GetIconTeam() const;
    // Sprite 14's marker frame for the object's state, or -1 for none.
    int GetMarkerFrame() const;
    // Sprite 5's mute frame the row shows (kMutedIcon or kUnmutedIcon), or -1 for none: only with the mute
    // column (an online match), never on the local player's row, and only for an actor with an object.
    int GetMuteIconFrame() const;
    void DrawMarker(float cx, float cy);
    void DrawTankView();

    GameScore* score = nullptr; // not owned
    UIScorePanel* panel = nullptr;
    TankObject* tank = nullptr; // kept for the 3D view; not owned
    int32_t rowIndex = 0;       // the place shown is rowIndex + 1
    void* clickContext = nullptr;
    UIScoreRowCallback clickCallback = nullptr;

private:
    void DrawNameColumn(float x, float baseline, float glyphHeight, bool own);
};

class UIScorePanel : public MenuContainer
{
public:
    enum EScoreColumnType : int32_t
    {
        SCORE_COL_NAME = 0,
        SCORE_COL_FRAGS_DEATHS = 1,
        SCORE_COL_CONFIG_NAME = 2,
        SCORE_COL_MODE_POINTS = 3,
        SCORE_COL_CAPTURES = 4,
        SCORE_COL_POINTS = 5,
        SCORE_COL_MUTE = 6,
    };

    static constexpr int kSprite = 14;
    static constexpr int kScrollBarFrame = 185;
    static constexpr int kHeaderFrame = 390, kRowFrame = 393, kFooterFrame = 399;
    static constexpr int kTextName = 906, kTextModePoints = 907, kTextConfigName = 908;
    static constexpr int kTextCaptures = 909, kTextFlags = 910, kTextHold = 911, kTextKills = 912;
    static constexpr int kTextPoints = 1244;

    UIScorePanel(int teamId, int width, int height);

    void Draw() override;
    // The list fills the panel below the header, above the footer (none for team -1).
    virtual void Layout();
    virtual void RefreshRows();

    // Name, frags/deaths and points, and the mute box unless the match is offline. Without a game mode the
    // columns stay as they were (reported).
    void ResetColumns();
    // The rows again from the scoring manager's sorted scores of the panel's team (every team for -1).
    void Rebuild();
    void ScrollToActor(GameActor* actor, bool animate);
    // Rows that keep this object as their tank drop it.
    void ForgetModel(GameObject* object);
    // A score is going away: rows that show it show nothing until the next rebuild.
    void ForgetScore(GameScore* score);
    // The owner's callback with its context, when both are set.
    void OnRowClicked(GameObject* object);

    // The split x of the frags/deaths pair, as a fraction of the width: 0.45 in hill and base matches.
    static float FragsSplit(int matchKind);
    // The hill percentage of the footer: whole percent, and 98 or 99 shown as 100.
    static int HoldPercent(float holdRatio);
    // The footer's text id and value for a team score in a match kind.
    static int FooterTextId(int matchKind);
    static int FooterValue(int matchKind, GameTeamScore* teamScore);
    // Cyan on the player's team, red on another, white without a player actor: the footer's and the class
    // icons' colour.
    static void TeamColour(int teamId, uint8_t out[4]);
    // Units to pixels.
    static float Units(float u);

    int GetRowCount() const { return rows.Length(); }
    UIScoreItem* GetRow(int index) const { return index >= 0 && index < rows.Length() ? rows[index] : nullptr; }
    bool HasColumn(EScoreColumnType column) const;

    int32_t teamId = -1;
    Array<EScoreColumnType> columns;
    Array<UIScoreItem*> rows; // owned by the list container
    MenuContainer* list = nullptr;
    void* ownerContext = nullptr;
    UIScoreRowCallback ownerCallback = nullptr;
    int32_t headerHeight = 0, rowHeight = 0, footerHeight = 0; // pixels
    uint8_t scoresDirty = 0;
    // The rows' small tank views (off for callers that want the table alone). Each view leaves 2D mode and
    // enters it again inside its row: the row's textured run closes first and the list's clip comes back.
    bool drawTankViews = true;

private:
    static void OnRowClickedThunk(void* panel, GameObject* object);
    void DrawHeader();
    void DrawFooter();
};
