// The badge editor's art and texts: the menu sheet's frames 414-419 (layer button, badge view, chooser, choice
// button, colour swatch, slider thumb) with the named boxes the editor lays itself out by, and its five button
// texts. The badge sheet's 42 icons are numbered panels of the sprite generator (sprite 25).
#include "Datagen.h"

namespace
{
// Menu sheet frames (art pixels at scale 1).
const DatagenSizedFrame kBadgeFrames[] = {
    {414, 240, 64, 0, 0},  // a layer button
    {415, 256, 320, 0, 0}, // the badge view: the zoomed area above, the actual size and the sliders below
    {416, 480, 320, 0, 0}, // a chooser's background
    {417, 48, 48, 0, 0},   // one choice
    {418, 16, 16, 0, 0},   // the layer's colour swatch
    {419, 24, 24, 0, 0},   // the angle slider's thumb
};

const DatagenNamedBox kLayerButtonBoxes[] = {
    {"ICON", 8, 8, 48, 48},     {"INFO_X", 64, 4, 80, 14},  {"INFO_Y", 64, 18, 80, 14},
    {"INFO_A", 64, 32, 80, 14}, {"INFO_S", 64, 46, 80, 14}, {"COLOR", 200, 24, 16, 16},
};
const DatagenNamedBox kBadgeViewBoxes[] = {
    {"AREA_ZOOM", 0, 0, 256, 256},
    {"AREA", 8, 264, 48, 48},
    {"HSLIDER", 64, 280, 184, 16},
    {"VSLIDER", 236, 0, 20, 256},
};
const DatagenNamedBox kChooserBoxes[] = {{"AREA", 16, 16, 448, 288}};

const DatagenPageText kBadgeTexts[] = {
    {1540, u"Icon", u"Ic\u00F4ne"},
    {1541, u"Colour", u"Couleur"},
    {1542, u"Back", u"Arri\u00E8re"},
    {1543, u"Forward", u"Avant"},
    {1544, u"Delete", u"Supprimer"},
};

template <size_t N> const DatagenNamedBox* Boxes(const DatagenNamedBox (&boxes)[N], int* count)
{
    *count = int(N);
    return boxes;
}
} // namespace

const DatagenSizedFrame* DatagenBadgeFrameSizes(int* count)
{
    *count = int(sizeof(kBadgeFrames) / sizeof(kBadgeFrames[0]));
    return kBadgeFrames;
}

const DatagenNamedBox* DatagenBadgeBoxes(int frame, int* count)
{
    *count = 0;
    switch (frame)
    {
    case 414: return Boxes(kLayerButtonBoxes, count);
    case 415: return Boxes(kBadgeViewBoxes, count);
    case 416: return Boxes(kChooserBoxes, count);
    default: return nullptr;
    }
}

void DatagenBadgeTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr)
{
    DatagenWordPlaceholders(kBadgeTexts, sizeof(kBadgeTexts) / sizeof(kBadgeTexts[0]), en, fr);
}
