#pragma once
// TankDescriptionPanel: the statistics table of one build. Nineteen fixed rows, each an icon, a localized name,
// the value and a comparison label that shows how the value would change against the values last committed:
// green for an improvement, red otherwise (swapped on rows where lower is better: reload, accuracy, mass).
// The usual protocol: ShowStack, HideComparison(true), CommitValues shows a build; ShowStack alone previews a
// change against it. The names column opens and closes for every panel at once (NamesExpanded); the compact
// form (the comparison columns) has no names column and shows "N/A" for turret rows that do not apply.
// MyLabel is the label of row 0: a text label that draws its icon instead of its text while it has one.
// Main thread only.
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"

#include <string>

class CardButtonHolder;
class CardCfg;
class CSprite;
class SpriteButton;
class StackCfg;
template <typename T> class Array;

class MyLabel : public SpriteLabel
{
public:
    explicit MyLabel(const char16_t* text);
    void Draw() override;

    int32_t iconFrame = -1; // menu-sheet frame drawn instead of the text; -1 none
    CSprite* iconSprite = nullptr;
};

// Shared by every panel: the names column is open.
extern bool NamesExpanded;

class TankDescriptionPanel : public MenuPanel
{
public:
    static constexpr int kRowCount = 19;
    static constexpr int kTextRow = 0;
    static constexpr int kMagazineRow = 2;
    static constexpr int kSplashRow = 6;
    static constexpr int kTurretRows[2] = {14, 15};
    static constexpr int kMagSizeRow = 18;
    static constexpr int kTextFirstName = 1253;
    static constexpr int kTextNoSet = 1752;
    static constexpr int kToggleClosedFrame = 287, kToggleOpenFrame = 288;
    static constexpr float kSlideTime = 0.5f;
    static constexpr int kCutLength = 127; // label texts are cut to this many units
    static const uint8_t kGreen[4], kRed[4], kWhite[4];

    // Styles 0-2 give the background frames 360-362; a height of 0 fits the rows.
    TankDescriptionPanel(int height, int width, int style);
    ~TankDescriptionPanel() override;
    void Update() override;

    // The build's rows into the comparison column against the baseline (the value column stays); null clears.
    void ShowStack(const StackCfg* stack);
    // The values shown last become the baseline and are written into the value column.
    void CommitValues();
    // Every comparison label hidden and the column closing; with commit the values become the baseline too.
    void HideComparison(bool commit);
    // Everything zero: the value column reads "0.00" and row 0 the no-set text.
    void Reset();
    // Everything zero and the value column empty.
    void Clear();
    // The build made of the holders' cards (nothing while exactly one card is fitted).
    void ShowCardHolders(const Array<CardButtonHolder*>& holders);
    void ShowCardList(const Array<CardCfg*>& cards);
    // The comparison columns' form: no names column, the given width (0: fitted).
    void SetCompactWidth(float width);
    void HideRow(int row);
    void ShowRow(int row);
    void SetValue(int row, float value);
    void StartComparisonSlide();
    void OnToggleNames();
    void ExpandNames(bool instant);
    void CollapseNames(bool instant);

    static int GetRowIcon(int row);
    // "DMG" 123, "ARM" 122, "SPD" 121, "ATY" 403 (whole text, any case); -1 otherwise.
    static int GetSetIcon(const char* text);

    // Row access for the owners and tests.
    SpriteLabel* ValueLabel(int row) const { return valueLabels[row]; }
    SpriteLabel* ComparisonLabel(int row) const { return comparisonLabels[row]; }
    SpriteLabel* NameLabel(int row) const { return nameLabels[row]; }
    bool IsRowShown(int row) const;

    SpriteButton* toggleButton = nullptr;
    SpriteButton* icons[kRowCount] = {};
    SpriteLabel* nameLabels[kRowCount] = {};
    SpriteLabel* valueLabels[kRowCount] = {};
    SpriteLabel* comparisonLabels[kRowCount] = {};
    MenuPanel* iconColumn = nullptr;
    MenuPanel* namesColumn = nullptr;
    MenuPanel* valueColumn = nullptr;
    MenuPanel* comparisonColumn = nullptr;
    bool compact = false;
    bool fixedWidth = false;
    bool turretRowsNotApplicable = false;
    int32_t namesFullWidth = 0;
    float namesTime = kSlideTime;
    bool comparisonShown = false;
    float comparisonTime = 1.0f;
    int32_t comparisonFullWidth = 0;
    bool hiddenRows[kRowCount] = {};
    float values[kRowCount] = {};
    float baseline[kRowCount] = {};
    bool lowerIsBetter[kRowCount] = {};
    int32_t magazineSize = 0;
    int32_t previousMagazineSize = 0;
    std::string setText;
    std::string baselineSetText;
    int32_t style = 1;

private:
    void HideComparisonLabels();
    void RelayoutColumns();
    void LayoutRows();
    void PlaceValueColumn();
    void PlaceComparisonColumn();
    void AnimateColumn(MenuPanel* column, int fullWidth, bool opening, float progress);
    void ApplyHiddenRows();
    void WriteValueColumn();
    void WriteTurretNotApplicable();
    static void OnToggle(void* panel);
};
