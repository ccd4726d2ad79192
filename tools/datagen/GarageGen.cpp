// The garage's sample art and texts: the tank card on the card sheet (sprite 13) with its named boxes, the
// active card and its label overlay, the quality dot and the class icons; the menu-sheet frames of the new-tank
// entry, the statistics panel's icons, toggle and set icons, the vehicle page's, the test garage's and the
// painting frame's pieces; the garage's, the statistics rows' and those frames' texts.
#include "Datagen.h"

namespace
{
// Card sheet: the card (9), the active card (12), the label overlay (13, a border), the quality dot (15, a
// white disc the draw tints) and the class icons 16..22 (15 + the class subtype 1..7).
const DatagenSizedFrame kGarageCardFrames[] = {
    {9, 150, 100, 0, 0},  {12, 150, 100, 0, 0}, {13, 150, 100, 0, 0}, {15, 8, 8, 0, 0},   {16, 20, 20, 0, 0},
    {17, 20, 20, 0, 0},   {18, 20, 20, 0, 0},   {19, 20, 20, 0, 0},   {20, 20, 20, 0, 0}, {21, 20, 20, 0, 0},
    {22, 20, 20, 0, 0},
    // The accessory slot's card frame (11) with the slot name under "LEVEL", and its selection frame (14).
    {11, 150, 120, 0, 0}, {14, 150, 120, 0, 0},
};

// The boxes the card draws into, in card pixels: the level at the top left, one set row under it per set card,
// the class icon at the top right, the model in the middle, the dots along the bottom.
// The accessory slot: its name along the top.
const DatagenNamedBox kSlotCardBoxes[] = {
    {"LEVEL", 6, 4, 100, 16},
};

const DatagenNamedBox kGarageCardBoxes[] = {
    {"LEVEL", 4, 2, 40, 16}, {"SETS", 4, 22, 20, 16},     {"CLASS", 126, 4, 20, 20},
    {"VIEWPORT", 28, 8, 94, 72}, {"DOTS", 6, 86, 138, 8},
};

// The anchors of a card tile's face texts on the five quality faces (frames 1..5, 72 x 96): the level top left,
// the maker top middle, the price over the bottom left and the code name at the bottom right; the part model
// fills the middle between them.
const DatagenNamedBox kCardFaceAnchors[] = {
    {"POS_LVL_N", 9, 7, 1, 1}, {"POS_CNM", 42, 7, 1, 1}, {"POS_CAT", 4, 76, 1, 1}, {"POS_MAN", 68, 89, 1, 1},
};

// Menu sheet: the new-tank entry's picture (378) on its card-sized background (33), the statistics icons
// that this page alone sizes (283..286; 266..282 are the inventory's), the names toggle (287, 288) and the
// set icons (122, 123, 403; 121 is sized elsewhere).
const DatagenSizedFrame kGarageMenuFrames[] = {
    {33, 150, 100, 0, 0}, {378, 48, 48, 0, 0},  {283, 24, 24, 0, 0}, {284, 24, 24, 0, 0}, {285, 24, 24, 0, 0},
    {286, 24, 24, 0, 0},  {287, 16, 40, 0, 0},  {288, 16, 40, 0, 0}, {122, 24, 24, 0, 0}, {123, 24, 24, 0, 0},
    {403, 24, 24, 0, 0},
    // The vehicle page and the test garage: the arrows (31, 32, each with its pressed frame after it), the
    // test strip (34), the compare action (84), the class icons (236..242: 235 + the class subtype), the six
    // actions (248 modify, 249 paint, 250 accessories, 251 sell or remove, 252 try).
    {31, 40, 60, 0, 0},   {32, 40, 60, 0, 0},   {34, 200, 111, 0, 0}, {84, 64, 64, 0, 0},
    {235, 24, 24, 0, 0},  {236, 24, 24, 0, 0},  {237, 24, 24, 0, 0},  {238, 24, 24, 0, 0}, {239, 24, 24, 0, 0},
    {240, 24, 24, 0, 0},  {241, 24, 24, 0, 0},  {242, 24, 24, 0, 0},  {248, 64, 64, 0, 0}, {249, 64, 64, 0, 0},
    {250, 64, 64, 0, 0},  {251, 64, 64, 0, 0},  {252, 64, 64, 0, 0},
    // The painting frame: the hue and bump tracks (292, 318) with their fills (293, 319) and thumb (305); the
    // vertical tracks (301 light, 294 reflection, 296 saturation and metalness), their fills (302, 295, 297,
    // 308) and the saturation's second end (299); the knobs (303, 304); the material slot (309), the compare
    // icon (310), the colour slot's base and colour (311, 312) and the pattern arrows (313, 314).
    {292, 400, 24, 0, 0}, {293, 400, 24, 0, 0}, {305, 24, 40, 0, 0},  {318, 400, 24, 0, 0}, {319, 400, 24, 0, 0},
    {301, 24, 300, 0, 0}, {294, 24, 300, 0, 0}, {296, 24, 300, 0, 0}, {302, 24, 300, 0, 0}, {295, 24, 300, 0, 0},
    {297, 24, 300, 0, 0}, {299, 24, 300, 0, 0}, {308, 24, 300, 0, 0}, {303, 40, 24, 0, 0},  {304, 40, 24, 0, 0},
    {309, 64, 64, 0, 0},  {310, 48, 48, 0, 0},  {311, 64, 64, 0, 0},  {312, 56, 56, 0, 0},  {313, 40, 40, 0, 0},
    {314, 40, 40, 0, 0},
    // The card list's background (left end 225, right end 226, middle 227): the middle's height is the list's,
    // so it holds a row of card tiles (frame 1 of the card sheet, 96 high) 22 below its top, and as much under.
    {225, 16, 140, 0, 0}, {226, 16, 140, 0, 0}, {227, 24, 140, 0, 0},
    // The accessories frame: the slot strip's background (114) and the slot kinds' icons (radar 289, visor
    // 290, ram 291, the upgrades 423..426, antenna 436, secondary weapon 437).
    {114, 960, 120, 0, 0}, {289, 32, 32, 0, 0}, {290, 32, 32, 0, 0}, {291, 32, 32, 0, 0}, {423, 32, 32, 0, 0},
    {424, 32, 32, 0, 0},   {425, 32, 32, 0, 0}, {426, 32, 32, 0, 0}, {436, 32, 32, 0, 0}, {437, 32, 32, 0, 0},
};

const DatagenPageText kGarageTexts[] = {
    {1253, u"Set", u"Ensemble"},
    {1254, u"Armour points", u"Points de blindage"},
    {1255, u"Damage", u"D\u00E9g\u00E2ts"},
    {1256, u"Reload (s)", u"Rechargement (s)"},
    {1257, u"Penetration (mm)", u"P\u00E9n\u00E9tration (mm)"},
    {1258, u"Dispersion", u"Dispersion"},
    {1259, u"Splash damage", u"D\u00E9g\u00E2ts de zone"},
    {1260, u"Second weapon splash", u"Zone de l'arme secondaire"},
    {1261, u"Mass (t)", u"Masse (t)"},
    {1262, u"Front armour (mm)", u"Blindage avant (mm)"},
    {1263, u"Ramming", u"\u00C9peronnage"},
    {1264, u"Turn speed", u"Vitesse de rotation"},
    {1265, u"Engine power (hp)", u"Puissance (ch)"},
    {1266, u"Top speed (km/h)", u"Vitesse max. (km/h)"},
    {1267, u"Turret armour (mm)", u"Blindage tourelle (mm)"},
    {1268, u"Turret turn speed", u"Rotation tourelle"},
    {1269, u"Stealth", u"Discr\u00E9tion"},
    {1270, u"Detection", u"D\u00E9tection"},
    {1271, u"Magazine", u"Chargeur"},
    {1371, u"New tank", u"Nouveau char"},
    {1373, u"Compare", u"Comparer"},
    {1375, u"Sell", u"Vendre"},
    {1498, u"Details", u"D\u00E9tails"},
    {1506, u"You have no test tank yet.", u"Vous n'avez pas encore de char d'essai."},
    {1507, u"You cannot sell your last tank.", u"Vous ne pouvez pas vendre votre dernier char."},
    {1508, u"Sell this tank for", u"Vendre ce char pour"},
    {1625, u"Empty slot", u"Emplacement vide"},
    {1751, u"New tank\n%d test tanks", u"Nouveau char\n%d chars d'essai"},
    {1752, u"No set", u"Aucun ensemble"},
    // The tank assembly: slot titles, list titles, the strip's label and the money alert.
    {1385, u"Choose the body", u"Choisissez la caisse"},
    {1386, u"Choose the turret", u"Choisissez la tourelle"},
    {1387, u"Choose the tracks", u"Choisissez les chenilles"},
    {1388, u"Choose the engine", u"Choisissez le moteur"},
    {1389, u"Choose the gun", u"Choisissez le canon"},
    {1390, u"Choose the class", u"Choisissez la classe"},
    {1538, u"You do not have enough money.", u"Vous n'avez pas assez d'argent."},
    {1615, u"Tank parts", u"Pi\u00E8ces du char"},
    {1641, u"Accessories", u"Accessoires"},
    {1642, u"Bodies", u"Caisses"},
    {1643, u"Guns", u"Canons"},
    {1644, u"Secondary weapons", u"Armes secondaires"},
    {1645, u"Turrets", u"Tourelles"},
    {1646, u"Classes", u"Classes"},
    {1647, u"Consumables", u"Consommables"},
    {1648, u"Engines", u"Moteurs"},
    {1649, u"Tracks", u"Chenilles"},
    {1650, u"a tank class", u"une classe de char"},
    {1651, u"an accessory", u"un accessoire"},
    {1652, u"a body", u"une caisse"},
    {1653, u"a consumable", u"un consommable"},
    {1654, u"a secondary weapon", u"une arme secondaire"},
    {1655, u"a turret", u"une tourelle"},
    {1753, u"No card to offer.", u"Aucune carte \u00E0 proposer."},
    // The test garage, the vehicle page and the painting frame.
    {1381, u"Test garage", u"Garage d'essai"},
    {1383, u"Remove", u"Retirer"},
    {1534, u"Vehicle", u"V\u00E9hicule"},
    {1620, u"Pattern", u"Motif"},
    {1621, u"Apply", u"Appliquer"},
    {1622, u"Colour", u"Couleur"},
    {1623, u"Material", u"Mat\u00E9riau"},
    {1624, u"You are offline: the paint is kept on this device only.",
     u"Vous \u00EAtes hors ligne : la peinture est gard\u00E9e sur cet appareil seulement."},
    {1750, u"Remove this test tank?", u"Retirer ce char d'essai ?"},
    // The accessories frame: slot names, alerts, the confirm button and the slot hints.
    {1278, u"Radar", u"Radar"},
    {1279, u"Visor", u"Viseur"},
    {1280, u"Antenna", u"Antenne"},
    {1283, u"Ram", u"\u00C9peron"},
    {1349, u"Gun upgrade", u"Am\u00E9lioration du canon"},
    {1350, u"Body upgrade", u"Am\u00E9lioration de la caisse"},
    {1351, u"Turret upgrade", u"Am\u00E9lioration de la tourelle"},
    {1352, u"Tracks upgrade", u"Am\u00E9lioration des chenilles"},
    {1353, u"Secondary weapon", u"Arme secondaire"},
    {1535, u"This slot opens at level %d.", u"Cet emplacement s'ouvre au niveau %d."},
    {1536, u"No accessory can go into this slot now.", u"Aucun accessoire ne peut aller dans cet emplacement."},
    {1537, u"Confirm", u"Confirmer"},
    {1539, u"You are offline: the accessories were exchanged on this device only.",
     u"Vous \u00EAtes hors ligne : les accessoires ont \u00E9t\u00E9 \u00E9chang\u00E9s sur cet appareil seulement."},
    {1705, u"A secondary weapon fires with its own key.", u"Une arme secondaire tire avec sa propre touche."},
    {1706, u"An antenna widens the view of the team's radar.", u"Une antenne \u00E9largit la vue du radar."},
    {1707, u"A ram hurts the tanks you drive into.", u"Un \u00E9peron blesse les chars que vous percutez."},
    {1708, u"A visor steadies your aim.", u"Un viseur stabilise votre vis\u00E9e."},
    {1709, u"A radar shows the enemies near you.", u"Un radar montre les ennemis proches."},
    {1710, u"A gun upgrade strengthens the gun.", u"Une am\u00E9lioration renforce le canon."},
    {1711, u"A body upgrade strengthens the body.", u"Une am\u00E9lioration renforce la caisse."},
    {1712, u"A turret upgrade strengthens the turret.", u"Une am\u00E9lioration renforce la tourelle."},
    {1713, u"A tracks upgrade strengthens the tracks.", u"Une am\u00E9lioration renforce les chenilles."},
};
} // namespace

const DatagenSizedFrame* DatagenGarageCardFrameSizes(int* count)
{
    *count = int(sizeof(kGarageCardFrames) / sizeof(kGarageCardFrames[0]));
    return kGarageCardFrames;
}

const DatagenNamedBox* DatagenGarageCardBoxes(int frame, int* count)
{
    *count = 0;
    if (frame >= 1 && frame <= 5)
    {
        *count = int(sizeof(kCardFaceAnchors) / sizeof(kCardFaceAnchors[0]));
        return kCardFaceAnchors;
    }
    if (frame == 11)
    {
        *count = int(sizeof(kSlotCardBoxes) / sizeof(kSlotCardBoxes[0]));
        return kSlotCardBoxes;
    }
    if (frame != 9 && frame != 12)
        return nullptr;
    *count = int(sizeof(kGarageCardBoxes) / sizeof(kGarageCardBoxes[0]));
    return kGarageCardBoxes;
}

const DatagenSizedFrame* DatagenGarageFrameSizes(int* count)
{
    *count = int(sizeof(kGarageMenuFrames) / sizeof(kGarageMenuFrames[0]));
    return kGarageMenuFrames;
}

void DatagenGarageTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr)
{
    DatagenWordPlaceholders(kGarageTexts, sizeof(kGarageTexts) / sizeof(kGarageTexts[0]), en, fr);
}
