/*
 * Lays out nineteen statistics rows as four side-by-side columns and shows how a previewed build
 * differs from the committed one. ShowStack reads a build into values, compares them with baseline
 * and fills the comparison labels; CommitValues then makes values the new baseline and writes the
 * value column. Both showing a card list and showing card holders end in ShowStack. Column widths
 * are the shared layout state: Update slides them frame by frame and RelayoutColumns derives each
 * column's x and the panel's width from them, so a width change needs a relayout after it.
 */
#include "Menus/CustomControls/TankDescriptionPanel.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataParams.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/Configs/WeaponParams.h"
#include "Menus/GarageMenuFrames.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Strings/String.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

// A panel whose own button was not pressed follows this flag at its next Update. Its namesTime is
// normally already at kSlideTime, so its names column jumps to the new width in one frame while
// the pressed panel slides.
bool NamesExpanded = false;

const uint8_t TankDescriptionPanel::kGreen[4] = {0, 128, 0, 255};
const uint8_t TankDescriptionPanel::kRed[4] = {255, 0, 0, 255};
const uint8_t TankDescriptionPanel::kWhite[4] = {255, 255, 255, 255};

namespace tankdescription_detail
{
constexpr int tdkMenuSprite = 14;
constexpr int tdkColumnTop = 20;
constexpr int tdkWidestIconFrame = 283;
constexpr int tdkBackgroundFrames[3] = {360, 361, 362};
constexpr int tdkOverscroll = 100;
// Inline colour codes of the font: the code, then one character that is not drawn.
constexpr char16_t tdkWhiteCode = 1, tdkRedCode = 3, tdkGreenCode = 4, tdkYellowCode = 7;

// The -1 of row 18 means no icon: the constructor hides that row, and its value, the magazine
// size, is shown as part of row 2 instead.
const int tdkRowIcons[TankDescriptionPanel::kRowCount] = {285, 270, 274, 281, 272, 275, 273, 284, 271, 267,
                                                       283, 278, 269, 280, 268, 279, 276, 266, -1};

// Truncates toward zero, so at a scale of 1.5 five units become 7 pixels, and separately scaled
// parts may sum to less than their scaled total.
int tdUnits(int n) { return int(float(n) * UIScaleX); }

// A finite value or 0: a broken card must not print "nan" nor compare as a change.
float tdFinite(float v) { return std::isfinite(v) ? v : 0.0f; }

// Turns each byte into one unit without decoding UTF-8. The cast through unsigned char keeps byte
// 0xE9 at 0x00E9 where a signed char would give 0xFFE9. Null gives an empty string.
std::u16string tdWiden(const char* text)
{
    std::u16string out;
    for (const char* p = text; p && *p; ++p)
        out.push_back(char16_t(static_cast<unsigned char>(*p)));
    return out;
}

std::u16string tdFormat(const char* format, double value)
{
    // The largest float printed with "%.2f" takes 43 characters with its sign, so 64 bytes hold
    // any value the panel formats.
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return tdWiden(text);
}

std::u16string tdNumber(int value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%d", value);
    return tdWiden(text);
}

// The semicolon is the undrawn character that has to follow a code; without it the first visible
// character after the code would be swallowed.
std::u16string tdCode(char16_t code) { return std::u16string{code, u';'}; }

// The buffer has one unit more than kCutLength for the terminator, so a text of 200 units ends
// after 127.
void tdSetCutText(SpriteLabel* label, const std::u16string& text)
{
    char16_t cut[TankDescriptionPanel::kCutLength + 1];
    const size_t n = std::min(text.size(), size_t(TankDescriptionPanel::kCutLength));
    std::copy(text.begin(), text.begin() + std::ptrdiff_t(n), cut);
    cut[n] = 0;
    label->SetText(cut);
}

// A missing sheet counts as width 0, which leaves the columns with their padding or text width.
int tdFrameWidth(int frame)
{
    CSprite* sheet = GetSprite(tdkMenuSprite, false, false);
    if (!sheet)
        return 0;
    int w = 0, h = 0;
    sheet->GetFrameSize(frame, &w, &h);
    return w;
}

// The x given here is provisional, since RelayoutColumns places all four columns once their widths
// are known.
MenuPanel* tdNewColumn(int x, int w, int h)
{
    MenuPanel* column = new MenuPanel(nullptr, MENU_LAYOUT_STACKED, w, h);
    column->SetBackgroundSprite(-1);
    column->sizeMode = MENU_SIZE_FIXED;
    column->anchorMode = MENU_ANCHOR_OFFSET;
    column->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    column->baseX = x;
    column->baseY = tdUnits(tdkColumnTop);
    return column;
}

// The align flags decide which point of the item baseX and baseY describe. That is why LayoutRows
// gives icons the top of a row but labels its middle.
void tdAnchor(MenuItem* item, uint32_t align, int bx, int by)
{
    item->anchorMode = MENU_ANCHOR_OFFSET;
    item->flags = align;
    item->baseX = bx;
    item->baseY = by;
}

// The magazine text "<size> x <per shot>" with the "x" yellow and the per-shot value in the given colour; the
// comparison column's ends back in white.
std::u16string tdMagazineText(int size, float value, char16_t shotCode, bool endWhite = true)
{
    // The value is the damage of the whole magazine: 250 over 3 shots reads "3x83". Size must not
    // be 0; the callers come here with at least 2.
    return tdNumber(size) + tdCode(tdkYellowCode) + u"x" + tdCode(shotCode) + tdFormat("%.0f", double(value) / size) +
           (endWhite ? tdCode(tdkWhiteCode) : std::u16string());
}
} // namespace tankdescription_detail

using namespace tankdescription_detail;

// --- MyLabel ----------------------------------------------------------------------------------------------------

MyLabel::MyLabel(const char16_t* text) : SpriteLabel(0, text, nullptr, 0)
{
    iconSprite = GetSprite(tdkMenuSprite, false, false);
}

void MyLabel::Draw()
{
    // The base class handles the hidden and disabled cases too, and a label without a sheet falls
    // back to its text.
    if (iconFrame == -1 || !visible || !enabled || !iconSprite)
    {
        SpriteLabel::Draw();
        return;
    }
    int w = 0, h = 0;
    iconSprite->GetFrameSize(iconFrame, &w, &h);
    // Tinting with the text colour lets the green or red set by ShowStack reach the icon as well.
    iconSprite->SetColor(textColor);
    // Where the text would end, centred on the label's line.
    iconSprite->DrawFrame(float(x + width - w), float(y) + float(height - h) / 2.0f, iconFrame, 0.0f, 0, true, true,
                          true);
    // The tint is kept by the sprite, not by the draw call, so it goes back to white before
    // anything else draws from it.
    iconSprite->SetColor(TankDescriptionPanel::kWhite);
}

// --- construction ---------------------------------------------------------------------------------------------

TankDescriptionPanel::TankDescriptionPanel(int height, int width, int panelStyle)
    : MenuPanel(nullptr, MENU_LAYOUT_STACKED, width, height), style(panelStyle)
{
    // The check also guards the index into the three background frames.
    if (style >= 0 && style <= 2)
    {
        SetBackgroundSprite(tdkMenuSprite);
        SetStretchedFrame(tdkBackgroundFrames[style]);
    }
    else
        SetBackgroundSprite(-1); // no background (the toolkit reports mode 2 as a fault)
    sizeMode = MENU_SIZE_FIXED;

    toggleButton = new SpriteButton(tdkMenuSprite, kToggleClosedFrame, 1, static_cast<const char16_t*>(nullptr),
                                    nullptr, 0);
    tdAnchor(toggleButton, MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER, 0, height / 2);
    toggleButton->hitMarginX = float(tdUnits(20));
    toggleButton->hitMarginY = float(tdUnits(30));
    // The click handler is static, so the panel travels as user data and OnToggle casts it back.
    toggleButton->userData = this;
    toggleButton->onClick = &OnToggle;

    const int w283 = tdFrameWidth(tdkWidestIconFrame);
    // A height of 0 asks for a panel fitted to its rows, so the columns start at 1 and get their
    // real height once the rows exist.
    const int columnH = std::max(height, 1);
    iconColumn = tdNewColumn(tdUnits(5), w283 + tdUnits(10), columnH);
    namesColumn = tdNewColumn(0, w283 + tdUnits(20), columnH);
    // The no-set text is measured up front so that the value column can hold it before any build
    // is shown. Without a font the icon width alone decides.
    int noSetWidth = 0, th = 0;
    if (CFont* f = GetFont(0))
        f->MeasureString(MenuManager::TextOfId(kTextNoSet), &noSetWidth, &th, true);
    const int valueW = std::max(w283, noSetWidth) + tdUnits(20);
    valueColumn = tdNewColumn(0, valueW, columnH);
    comparisonColumn = tdNewColumn(0, valueW, columnH);

    // Hidden rows get their items too, so the other methods can index all the arrays without null
    // checks.
    for (int r = 0; r < kRowCount; ++r)
    {
        int icon = GetRowIcon(r);
        if (tdkRowIcons[r] == -1)
        {
            hiddenRows[r] = true;
            // The row is never shown, but the button still needs a valid frame.
            icon = 270;
        }
        icons[r] = new SpriteButton(tdkMenuSprite, icon, 1, static_cast<const char16_t*>(nullptr), nullptr, 0);
        icons[r]->focusable = 0;
        tdAnchor(icons[r], MENU_ALIGN_LEFT | MENU_ALIGN_TOP, 0, 0);
        iconColumn->AddItem(icons[r]);
        nameLabels[r] = new SpriteLabel(0, kTextFirstName + r, nullptr, 0);
        tdAnchor(nameLabels[r], MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER, 0, 0);
        namesColumn->AddItem(nameLabels[r]);
        // The column grows to the widest name plus padding; namesFullWidth records the result
        // below.
        if (nameLabels[r]->width > namesColumn->width)
            namesColumn->width = nameLabels[r]->width + tdUnits(20);
        // ShowStack, WriteValueColumn and Clear cast the row 0 labels to MyLabel, so both must be
        // created as that type.
        if (r == kTextRow)
        {
            valueLabels[r] = new MyLabel(u" ");
            comparisonLabels[r] = new MyLabel(u" ");
        }
        else
        {
            valueLabels[r] = new SpriteLabel(0, u" ", nullptr, 0);
            comparisonLabels[r] = new SpriteLabel(0, u" ", nullptr, 0);
        }
        tdAnchor(valueLabels[r], MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER, valueColumn->width - tdUnits(10), 0);
        valueColumn->AddItem(valueLabels[r]);
        tdAnchor(comparisonLabels[r], MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER, comparisonColumn->width - tdUnits(5), 0);
        comparisonColumn->AddItem(comparisonLabels[r]);
        comparisonLabels[r]->Hide();
    }
    // The indices follow the order in which ShowStack fills values: 3 is reload, 5 accuracy, 8
    // mass.
    lowerIsBetter[3] = lowerIsBetter[5] = lowerIsBetter[8] = true;
    // Both full widths must be saved before the columns are closed below, because they are what
    // the slides open to.
    namesFullWidth = namesColumn->width;
    comparisonFullWidth = comparisonColumn->width;
    AddItem(toggleButton);
    AddItem(iconColumn);
    AddItem(namesColumn);
    AddItem(valueColumn);
    AddItem(comparisonColumn);
    comparisonColumn->width = 0;
    ApplyHiddenRows();
    if (NamesExpanded)
        ExpandNames(true);
    else
        CollapseNames(true);
    int contentH = 0;
    for (int r = 0; r < kRowCount; ++r)
        if (!hiddenRows[r])
            contentH += icons[r]->height;
    // The rows may be taller than the panel: at scale 1 a height of 400 leaves 360 after the
    // margins, but rows adding up to 500 make the columns 500 high. Here height is the
    // constructor's parameter, which hides the member.
    for (MenuPanel* column : {iconColumn, namesColumn, valueColumn, comparisonColumn})
        column->height = std::max(height - 2 * tdUnits(tdkColumnTop), contentH);
    if (height == 0)
        this->height = contentH + 2 * tdUnits(tdkColumnTop);
    overscrollY = tdUnits(tdkOverscroll);
    RelayoutColumns();
}

TankDescriptionPanel::~TankDescriptionPanel() = default;

// Callers must expect -1 for a row without an icon; an index out of range gives frame 270 instead.
int TankDescriptionPanel::GetRowIcon(int row)
{
    if (row < 0 || row >= kRowCount)
        return 270;
    return tdkRowIcons[row];
}

// A text that joins several codes matches none of them, and the -1 then makes MyLabel draw the
// text.
int TankDescriptionPanel::GetSetIcon(const char* text)
{
    if (!text)
        return -1;
    static const struct
    {
        const char* code;
        int frame;
    } kIcons[] = {{"DMG", 123}, {"ARM", 122}, {"SPD", 121}, {"ATY", 403}};
    for (const auto& icon : kIcons)
        if (strcasecmp(text, icon.code) == 0)
            return icon.frame;
    return -1;
}

// HideRow and ShowRow switch the icon together with the name and value, so the icon speaks for the
// row. The comparison label cannot, as it is also hidden when nothing differs.
bool TankDescriptionPanel::IsRowShown(int row) const
{
    return row >= 0 && row < kRowCount && icons[row]->visible;
}

// --- layout -----------------------------------------------------------------------------------------------------

void TankDescriptionPanel::RelayoutColumns()
{
    // With scale 1, icons 60 wide, values 80 wide and the other two columns closed, the names
    // start at 65, the values at 60, the comparison at 140 and the toggle at 150.
    iconColumn->baseX = tdUnits(5);
    namesColumn->baseX = iconColumn->width + tdUnits(5);
    valueColumn->baseX = iconColumn->width + namesColumn->width;
    comparisonColumn->baseX = valueColumn->baseX + valueColumn->width;
    // The compact form has no toggle: the width ends after the comparison column.
    const int toggleX = comparisonColumn->baseX + comparisonColumn->width + tdUnits(10);
    if (toggleButton)
        toggleButton->baseX = toggleX;
    // A width given to SetCompactWidth must survive the relayout that Update does every frame.
    if (!fixedWidth)
        width = toggleX + (toggleButton ? toggleButton->width : 0);
    dirty = 1;
}

// Stacks the visible rows without gaps for hidden ones. With icons 30 high the first two rows have
// their icons at 0 and 30 and their labels centred on 15 and 45.
void TankDescriptionPanel::LayoutRows()
{
    int y = 0;
    for (int r = 0; r < kRowCount; ++r)
    {
        if (!icons[r]->visible)
            continue;
        icons[r]->baseY = y;
        const int middle = y + icons[r]->height / 2;
        nameLabels[r]->baseY = valueLabels[r]->baseY = comparisonLabels[r]->baseY = middle;
        y += icons[r]->height;
    }
    for (MenuPanel* column : {iconColumn, namesColumn, valueColumn, comparisonColumn})
        column->dirty = 1;
    dirty = 1;
}

// Fits the column to its widest label, hidden ones included. At scale 1 a widest label of 90 gives
// a width of 110 and a right edge for the texts at 105. If all labels are empty the former width
// stays.
void TankDescriptionPanel::PlaceValueColumn()
{
    int widest = 0;
    for (SpriteLabel* label : valueLabels)
        widest = std::max(widest, label->width);
    if (widest > 0)
        valueColumn->width = widest + tdUnits(20);
    for (SpriteLabel* label : valueLabels)
        label->baseX = valueColumn->width - tdUnits(5);
    RelayoutColumns();
}

// Changes the width the column opens to, not its current width, which belongs to the slide in
// Update.
void TankDescriptionPanel::PlaceComparisonColumn()
{
    int widest = 0;
    for (SpriteLabel* label : comparisonLabels)
        widest = std::max(widest, label->width);
    if (widest > 0)
        comparisonFullWidth = widest + tdUnits(20);
    for (SpriteLabel* label : comparisonLabels)
        label->baseX = comparisonFullWidth - tdUnits(5);
    RelayoutColumns();
}

// Brings every row back to hiddenRows, which also undoes a direct HideRow call.
void TankDescriptionPanel::ApplyHiddenRows()
{
    for (int r = 0; r < kRowCount; ++r)
    {
        if (hiddenRows[r])
            HideRow(r);
        else
            ShowRow(r);
    }
}

// Leaves hiddenRows alone, so the row stays hidden only until the next ApplyHiddenRows.
void TankDescriptionPanel::HideRow(int row)
{
    if (row < 0 || row >= kRowCount)
        return;
    icons[row]->Hide();
    nameLabels[row]->Hide();
    valueLabels[row]->Hide();
    comparisonLabels[row]->Hide();
    RelayoutColumns();
    LayoutRows();
}

// The comparison label is left as it is, because ShowStack decides by the difference whether it
// shows.
void TankDescriptionPanel::ShowRow(int row)
{
    if (row < 0 || row >= kRowCount)
        return;
    icons[row]->Show();
    nameLabels[row]->Show();
    valueLabels[row]->Show();
    RelayoutColumns();
    LayoutRows();
}

// --- values -----------------------------------------------------------------------------------------------------

void TankDescriptionPanel::HideComparisonLabels()
{
    // The timer restarts only if the column was open; repeated calls would otherwise keep
    // restarting a closing slide.
    if (comparisonShown)
        comparisonTime = 0.0f;
    comparisonShown = false;
    for (SpriteLabel* label : comparisonLabels)
        label->Hide();
}

// Computes a preview: values and comparison labels change, while baseline and the value column
// stay as committed. No pointer to the stack is kept after the call.
void TankDescriptionPanel::ShowStack(const StackCfg* stack)
{
    HideComparisonLabels();
    if (!stack)
    {
        Clear();
        iconColumn->Hide();
        return;
    }
    iconColumn->Show();
    // Parameters may have to be built, which changes the stack, so the work is done on a copy and
    // the caller's const stack is untouched.
    StackCfg copy;
    copy.Assign(stack);
    VehicleParams* params = copy.GetVehicleParams();
    if (!params)
        params = copy.BuildVehicleParams();
    // Missing parameters, an unknown key and a non-finite number all read as 0.
    const auto param = [params](const char* key) {
        const int index = FindCardParam(key);
        return params && index >= 0 ? tdFinite(params->values[index]) : 0.0f;
    };
    String names;
    copy.GetBonusCodeNames(names);
    setText = names.c_str();
    // Row 0 has no number of its own; the length of the names text stands in so that it can go
    // through the same comparison as the others.
    values[0] = float(setText.size());
    values[1] = param("life_hp");
    values[2] = param("damage_hp");
    values[3] = param("reload_s");
    values[4] = param("penetration_mm");
    values[5] = params ? tdFinite(params->meanAccuracy) : 0.0f;
    values[6] = param("splashDamage_hp");
    float secondarySplash = 0.0f;
    WeaponParams* secondary = copy.GetSecondaryWeaponParams();
    if (!secondary && copy.GetSecondaryWeaponCard())
        secondary = copy.BuildSecondaryWeaponParams();
    if (secondary)
    {
        const int index = FindCardParam("splashDamage_hp");
        secondarySplash = index >= 0 ? tdFinite(secondary->values[index]) : 0.0f;
    }
    values[7] = secondarySplash;
    values[8] = param("mass_t");
    values[9] = param("frontArmor_mm");
    values[10] = param("rammingDamage");
    values[11] = param("rotSpeed_degpersec");
    values[12] = param("power_hp");
    // Metres per second become whole km/h: 12.6 gives 45.36 and is stored as 45, so a change
    // within the same whole number shows no difference.
    values[13] = std::trunc(param("maxSpeed_mpers") * 3.6f);
    values[14] = param("frontArmorTurret_mm");
    values[15] = param("rotSpeedTurret");
    values[16] = param("stealthVal_percent");
    values[17] = param("detectionVal_percent");
    values[18] = param("magSize_int");
    // A build without splash damage hides the row even if the baseline had some. The flag takes
    // effect in ApplyHiddenRows below.
    hiddenRows[kSplashRow] = !(values[kSplashRow] > 0.0f);
    previousMagazineSize = magazineSize;
    // Converting a float beyond the range of int is undefined, so absurd sizes become 0 and the
    // row is shown as a plain number.
    magazineSize = std::abs(values[kMagSizeRow]) < 1.0e6f ? int(values[kMagSizeRow]) : 0;

    for (int r = 0; r < kRowCount; ++r)
    {
        float difference = values[r] - baseline[r];
        if (r == kTextRow)
        {
            // Comparing lengths alone would miss a swap between texts of equal length, such as DMG
            // for ARM; it counts as a gain of 1. A shorter text keeps its negative difference and
            // shows as a loss.
            if (setText.size() > baselineSetText.size())
                difference = 1.0f;
            else if (setText.size() == baselineSetText.size() && !setText.empty() && setText != baselineSetText)
                difference = 1.0f;
        }
        SpriteLabel* label = comparisonLabels[r];
        if (difference != 0.0f)
        {
            comparisonShown = true;
            comparisonTime = 0.0f;
            label->Show();
            std::u16string text = tdFormat("%.2f", double(difference));
            // A magazine shows its new make-up rather than the difference: going from a total of
            // 240 to 300 with 3 shots reads "3x100", the 100 in green.
            if (r == kMagazineRow && magazineSize > 1)
                text = tdMagazineText(magazineSize, values[r], difference > 0.0f ? tdkGreenCode : tdkRedCode);
            if (r == kTextRow)
            {
                const std::string& shown = setText.size() > baselineSetText.size() ? setText : baselineSetText;
                if (!shown.empty())
                    text = tdWiden(shown.c_str());
            }
            tdSetCutText(label, text);
            // The inequality flips the verdict on lower-is-better rows: a reload change of -0.5
            // gives false != true, hence green, and +0.5 gives red.
            const bool better = (difference > 0.0f) != lowerIsBetter[r];
            label->SetColor(better ? kGreen : kRed);
            if (r == kTextRow)
                static_cast<MyLabel*>(label)->iconFrame =
                    GetSetIcon(difference > 0.0f ? setText.c_str() : baselineSetText.c_str());
        }
        else
        {
            label->SetText(u"");
            if (r == kTextRow)
                static_cast<MyLabel*>(label)->iconFrame = -1;
            label->Hide();
            // Equal total damage can still be split differently. From 2x120 to 3x80 the total
            // stays 240, and the lower 80 is red; the other way round the 2 is red and the 120
            // green. Both sizes must be real magazines.
            if (r == kMagazineRow && magazineSize >= 2 && previousMagazineSize >= 2 &&
                magazineSize != previousMagazineSize)
            {
                std::u16string text;
                if (magazineSize > previousMagazineSize)
                    text = tdMagazineText(magazineSize, values[r], tdkRedCode);
                else
                    text = tdCode(tdkRedCode) + tdNumber(magazineSize) + tdCode(tdkYellowCode) + u"x" + tdCode(tdkGreenCode) +
                           tdFormat("%.0f", double(values[r]) / magazineSize) + tdCode(tdkWhiteCode);
                tdSetCutText(label, text);
                label->Show();
            }
        }
    }
    // Has to run before the turret rows are handled, since it would show them again.
    ApplyHiddenRows();
    turretRowsNotApplicable = copy.HasRocketLauncher() || (copy.GetTankClass() >= 5 && copy.GetTankClass() <= 7);
    if (turretRowsNotApplicable)
    {
        // The compact form keeps both rows and marks them, while the full form removes them from
        // the layout.
        if (compact)
            WriteTurretNotApplicable();
        else
        {
            HideRow(kTurretRows[0]);
            HideRow(kTurretRows[1]);
        }
    }
    else
        ShowRow(kTurretRows[0]);
    // Needs the final label texts, because the column is fitted to their widths.
    PlaceComparisonColumn();
    dirty = 1;
}

void TankDescriptionPanel::WriteTurretNotApplicable()
{
    for (int row : kTurretRows)
        valueLabels[row]->SetText(u"N/A");
}

void TankDescriptionPanel::WriteValueColumn()
{
    for (int r = 0; r < kRowCount; ++r)
    {
        SpriteLabel* label = valueLabels[r];
        label->SetColor(kWhite);
        if (r == kMagazineRow && magazineSize > 1)
            tdSetCutText(label, tdMagazineText(magazineSize, values[r], tdkWhiteCode, false));
        else if (r == kTextRow)
        {
            MyLabel* text = static_cast<MyLabel*>(label);
            // Dropping the icon is what lets the no-set text appear, as MyLabel prefers an icon to
            // its text.
            if (setText.empty())
            {
                text->iconFrame = -1;
                tdSetCutText(label, MenuManager::TextOfId(kTextNoSet));
            }
            else
            {
                text->iconFrame = GetSetIcon(setText.c_str());
                tdSetCutText(label, tdWiden(setText.c_str()));
            }
        }
        else
            tdSetCutText(label, tdFormat("%.2f", double(values[r])));
    }
    // The loop has just written numbers into the turret rows, so the mark has to be put back after
    // it.
    if (turretRowsNotApplicable)
        WriteTurretNotApplicable();
    PlaceValueColumn();
}

// Does not touch the comparison labels, which were worked out against the old baseline;
// HideComparison removes them.
void TankDescriptionPanel::CommitValues()
{
    std::copy(values, values + kRowCount, baseline);
    baselineSetText = setText;
    WriteValueColumn();
}

// Without commit the values of the preview stay in place, so a later CommitValues would still
// adopt them. With commit the baseline moves but the value column is not rewritten.
void TankDescriptionPanel::HideComparison(bool commit)
{
    HideComparisonLabels();
    if (commit)
    {
        std::copy(values, values + kRowCount, baseline);
        baselineSetText = setText;
    }
}

void TankDescriptionPanel::Reset()
{
    HideComparisonLabels();
    std::fill(values, values + kRowCount, 0.0f);
    std::fill(baseline, baseline + kRowCount, 0.0f);
    // The magazine sizes and the turret flag must be cleared before WriteValueColumn, or it would
    // write magazine text or "N/A" instead of zeros.
    magazineSize = previousMagazineSize = 0;
    setText.clear();
    baselineSetText.clear();
    turretRowsNotApplicable = false;
    WriteValueColumn();
}

void TankDescriptionPanel::Clear()
{
    HideComparisonLabels();
    std::fill(values, values + kRowCount, 0.0f);
    std::fill(baseline, baseline + kRowCount, 0.0f);
    setText.clear();
    baselineSetText.clear();
    // An icon left here would still be drawn although the text is empty.
    static_cast<MyLabel*>(valueLabels[kTextRow])->iconFrame = -1;
    for (SpriteLabel* label : valueLabels)
    {
        label->SetText(u"");
        label->SetColor(kWhite);
    }
}

// Only stores the number; CommitValues makes it visible, and the next ShowStack with a stack
// overwrites it.
void TankDescriptionPanel::SetValue(int row, float value)
{
    if (row >= 0 && row < kRowCount)
        values[row] = tdFinite(value);
}

void TankDescriptionPanel::StartComparisonSlide()
{
    comparisonShown = true;
    comparisonTime = 0.0f;
}

// Null entries are skipped and the cards are copied, so resolving their data leaves the caller's
// cards alone. An empty list still shows a build, made of the default cards.
void TankDescriptionPanel::ShowCardList(const Array<CardCfg*>& cards)
{
    StackCfg build;
    for (int i = 0; i < cards.Length(); ++i)
        if (cards[i])
        {
            CardCfg* copy = new CardCfg();
            copy->Assign(cards[i]);
            copy->ResolveCardData();
            build.cards.PushItem(copy);
        }
    build.AddDefaultCards();
    ShowStack(&build);
}

void TankDescriptionPanel::ShowCardHolders(const Array<CardButtonHolder*>& holders)
{
    Array<CardCfg*> cards;
    // The const_cast only satisfies the array's element type; ShowCardList copies from the cards
    // and does not change them.
    for (int i = 0; i < holders.Length(); ++i)
        if (holders[i] && holders[i]->HoldsCard())
            cards.Add(const_cast<CardCfg*>(holders[i]->GetCardButton()->GetCard()));
    // With a single card the panel keeps what it showed before, whereas no cards at all go on to
    // the default build.
    if (cards.Length() == 1)
        return;
    ShowCardList(cards);
}

// One-way switch: the toggle is destroyed, and the comparison column opens at once because Update
// no longer animates a compact panel.
void TankDescriptionPanel::SetCompactWidth(float w)
{
    compact = true;
    namesColumn->width = 0;
    comparisonColumn->width = comparisonFullWidth;
    RelayoutColumns();
    if (w > 0.0f)
    {
        fixedWidth = true;
        width = int(w);
    }
    // The button leaves the container before it is deleted so that no child pointer dangles; the
    // null then tells RelayoutColumns, Update and OnToggleNames that it is gone.
    RemoveChild(toggleButton);
    delete toggleButton;
    toggleButton = nullptr;
}

// --- the names column and the animation ---------------------------------------------------------------------

void TankDescriptionPanel::OnToggle(void* panel) { static_cast<TankDescriptionPanel*>(panel)->OnToggleNames(); }

void TankDescriptionPanel::OnToggleNames()
{
    if (NamesExpanded)
    {
        NamesExpanded = false;
        // Restarting the timer is all that begins the slide; Update reads the flag and moves the
        // width.
        if (!compact)
            namesTime = 0.0f;
        if (toggleButton)
            toggleButton->SetFrame(kToggleClosedFrame);
    }
    else
    {
        if (toggleButton)
            toggleButton->SetFrame(kToggleOpenFrame);
        NamesExpanded = true;
        if (!compact)
            namesTime = 0.0f;
    }
    if (toggleButton)
        toggleButton->UpdateSize();
}

// A compact panel returns before touching the shared flag, so it cannot open the names of the
// others. An instant change also finishes the timer so that no slide follows.
void TankDescriptionPanel::ExpandNames(bool instant)
{
    if (compact)
        return;
    NamesExpanded = true;
    if (instant)
    {
        namesTime = kSlideTime;
        namesColumn->width = namesFullWidth;
        RelayoutColumns();
    }
    else
        namesTime = 0.0f;
}

void TankDescriptionPanel::CollapseNames(bool instant)
{
    if (compact)
        return;
    NamesExpanded = false;
    if (instant)
    {
        namesTime = kSlideTime;
        namesColumn->width = 0;
        RelayoutColumns();
    }
    else
        namesTime = 0.0f;
}

// The step grows with progress and adds to the current width, so a slide ends before kSlideTime.
// For a width of 200 and frames of 0.05 s the steps are about 20, 40, 60 and 80, open after four
// frames. At least one pixel is moved, and the clamp stops at both ends.
void TankDescriptionPanel::AnimateColumn(MenuPanel* column, int fullWidth, bool opening, float progress)
{
    const int step = std::max(1, int(float(fullWidth) * progress));
    column->width = std::clamp(column->width + (opening ? step : -step), 0, fullWidth);
}

void TankDescriptionPanel::Update()
{
    MenuContainer::Update();
    // Subtracting the scroll offset keeps the button at half height while the rows scroll.
    if (toggleButton)
        toggleButton->baseY = height / 2 - int(scrollY);
    if (compact)
    {
        namesColumn->width = 0;
        RelayoutColumns();
        return;
    }
    const float dt = FrameTime;
    // The cap keeps progress at 1 or below. A finished slide goes on taking full steps against the
    // clamp, which holds the column at its end and lets it follow a new full width at once.
    namesTime = std::min(namesTime + dt, kSlideTime);
    AnimateColumn(namesColumn, namesFullWidth, NamesExpanded, namesTime / kSlideTime);
    comparisonTime = std::min(comparisonTime + dt, kSlideTime);
    AnimateColumn(comparisonColumn, comparisonFullWidth, comparisonShown, comparisonTime / kSlideTime);
    RelayoutColumns();
}
