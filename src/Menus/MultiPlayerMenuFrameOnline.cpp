/*
 * Runs the online lobby: it lists rooms, shows the details of a picked one, asks to join it and
 * starts the match once the host is joined. Update drives it, first counting down to a connection
 * attempt in ConnectStep and afterwards running ConnectedStep. Room traffic goes through s_link, a
 * table of function pointers, and incoming room events write straight into widgets that the
 * constructor has built. Clicks and typed names do not join at once; they set joinCountdown, which
 * ConnectedStep works off. Events, timers and popups share state such as selectedRoom, joined and
 * waitSeconds, so the order in which these are reset matters.
 */
#include "Menus/MultiPlayerMenuFrameOnline.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/Configs/PlaneCfg.h"
#include "Game/Network/NetworkGameHandler.h"
#include "Game/Network/NetworkRunJoin.h"
#include "Game/Configs/StackCfg.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/CustomControls/LobbyButtons.h"
#include "Menus/MenuNavigation.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Network/NetTransmitter.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/StoreGlue.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
using namespace room_data;

// Layout numbers are unscaled units and reach the screen through RoomUX or RoomUY; sprite frame
// numbers and the two float factors are used as they are.
constexpr int kRoomEntryFirstLine = 175;
constexpr int kRoomEntryFooter = 18;
// Share of an entry's width that a caption may take: an entry 300 pixels wide cuts its lines at
// 270.
constexpr float kRoomCaptionFit = 0.9f;
constexpr int kRoomDetailsW = 250, kRoomDetailsH = 370, kRoomPlayersW = 400;
constexpr int kRoomPlayersListTop = 40;
constexpr int kRoomRowW = 10, kRoomRowH = 25, kRoomRowNameX = 30;
// Longer names are cut to 20 characters and then get "...", so a row receives at most 23.
constexpr int kRoomUsersNameChars = 20;
constexpr int kRoomStatsPanelW = 300;
constexpr int kRoomMapSprite = 16;
constexpr float kRoomMapPictureScale = 0.8f;
constexpr int kRoomInfoFrame = 109, kRoomEntryFrame = 110, kRoomWaitFrame = 435;

// The cast drops the fraction: 25 units at a scale of 1.5 give 37 pixels, not 38.
int RoomUX(int units) { return static_cast<int>(units * UIScaleX); }
int RoomUY(int units) { return static_cast<int>(units * UIScaleY); }

// Puts the bytes together lowest first, so neither the machine's byte order nor the alignment of
// the packet matters: 1, 2, 0, 0 gives 513. The caller must make sure that four bytes can be read.
uint32_t RoomLittle32(const uint8_t* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24; }
uint16_t RoomLittle16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
float RoomLittleFloat(const uint8_t* at)
{
    // The bits are copied with memcpy because reading them through a float pointer would break the
    // aliasing rules.
    const uint32_t bits = RoomLittle32(at);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Single-byte text within its field to UTF-16 (up to the first zero or the field's end).
std::u16string RoomFieldText(const uint8_t* field, int bytes)
{
    // Each byte becomes one UTF-16 unit with no UTF-8 decoding: byte 0xE9 turns into U+00E9. The
    // bound is tested before the byte, so a field without a zero is not read past its end.
    std::u16string out;
    for (int i = 0; i < bytes && field[i]; ++i)
        out += static_cast<char16_t>(field[i]);
    return out;
}

std::u16string RoomNarrow(const char* text)
{
    // A null text gives an empty string. The step through uint8_t prevents sign extension where
    // char is signed: byte 0xE9 would otherwise become 0xFFE9.
    std::u16string out;
    for (const char* c = text; c && *c; ++c)
        out += static_cast<char16_t>(static_cast<uint8_t>(*c));
    return out;
}

std::u16string RoomCounts(int a, int b)
{
    // Two ints of up to 11 characters, the slash and the final zero need 24 bytes, so nothing is
    // cut.
    char text[32];
    std::snprintf(text, sizeof(text), "%d/%d", a, b);
    return RoomNarrow(text);
}

std::u16string RoomNumber(int value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return RoomNarrow(text);
}

// Fits a line to a width with the font: characters go from its end, then "..." shows the cut.
std::u16string RoomFitLine(std::u16string line, int limit)
{
    CFont* font = GetFont(0);
    // Without a font there is no way to measure, so the line comes back uncut.
    if (!font)
        return line;
    int w = 0, h = 0;
    font->MeasureString(line.c_str(), &w, &h, true);
    bool cut = false;
    // The width is measured again after each dropped character. The dots are added after the fit
    // and are not part of the measured width, so limit should leave some room for them.
    while (!line.empty() && w > limit)
    {
        line.pop_back();
        cut = true;
        font->MeasureString(line.c_str(), &w, &h, true);
    }
    if (cut)
        line += u"...";
    return line;
}

// A localized text formatted with whole numbers; the text is the string table's, never the server's.
std::u16string RoomFormatText(int textId, const char* kinds, int a, int b = 0)
{
    // The length of kinds decides how many numbers are passed: "dd" passes a and b, while a
    // one-letter kinds passes only a. It must match the placeholders in the localized text.
    char16_t out[256] = {};
    if (std::strlen(kinds) == 2)
        WStringFormatChecked(out, 256, MenuManager::TextOfId(textId), kinds, a, b);
    else
        WStringFormatChecked(out, 256, MenuManager::TextOfId(textId), kinds, a);
    return out;
}

// A false result makes ConnectStep set the join state to JOIN_FAILED, which leads to the
// no-connection alert.
bool RoomNoConnect(bool, const uint8_t*)
{
    DebugLog("\nNo room server is configured: the online lobby cannot connect");
    return false;
}
bool RoomNotConnected() { return false; }
// ConnectedStep takes 0 as success, so -1 counts as a failed join.
int RoomNoJoin(int) { return -1; }
int RoomNoJoinByName(const char*) { return -1; }
void RoomNothing() {}
void RoomUpdateCoordinator(float frameTime)
{
    // Shared by both link tables, so a connection to a host is still served when there is no room
    // server. The transmitter may be absent and is then skipped.
    NetworkGameHandler::GetInstance().Update(frameTime);
    if (NetTransmitter* transmitter = GetNetTransmitter())
        transmitter->Update();
}
// The room server through the coordinator and its room connection.
bool RoomServerConnect(bool autoJoin, const uint8_t* createParams)
{
    // ConnectRoomServer reports success as 0, which is turned into true here for ConnectStep.
    return NetworkGameHandler::GetInstance().ConnectRoomServer(autoJoin, createParams) == 0;
}
bool RoomServerIsConnected() { return NetworkGameHandler::GetInstance().GetRoomConnection().IsConnected(); }
int RoomServerJoin(int roomId) { return NetworkGameHandler::GetInstance().JoinRoom(roomId); }
int RoomServerJoinByName(const char* name) { return NetworkGameHandler::GetInstance().JoinRoomByName(name); }
void RoomServerLeave() { NetworkGameHandler::GetInstance().GetRoomConnection().LeaveRoom(); }
void RoomServerRefresh() { NetworkGameHandler::GetInstance().GetRoomConnection().RefreshRooms(); }
void RoomServerDisconnect() { NetworkGameHandler::GetInstance().GetRoomConnection().Disconnect(); }

bool RoomJoinedHost()
{
    // Both are needed: a live transmitter and a client that has joined. The null test comes first
    // because there may be no transmitter.
    NetTransmitter* transmitter = GetNetTransmitter();
    return transmitter && transmitter->IsConnected() && NetworkGameHandler::GetInstance().GetClient().IsJoined();
}

SpriteLabel* RoomAddLabel(MenuContainer* parent, int textId, const char16_t* text, int x, int y, uint32_t flags)
{
    // A given text wins over textId; callers with a literal text pass 0 as the id. The returned
    // pointer lets the frame change the text later.
    SpriteLabel* label = text ? new SpriteLabel(0, text, nullptr, 0) : new SpriteLabel(0, textId, nullptr, 0);
    label->anchorMode = MENU_ANCHOR_OFFSET;
    label->flags = flags;
    label->baseX = x;
    label->baseY = y;
    parent->AddItem(label);
    return label;
}

ResizableSpriteButton* RoomAddBarButton(MenuContainer* parent, int textId, int x, int y, uint32_t flags, void* frame,
                                    MenuCallback action)
{
    ResizableSpriteButton* button = new ResizableSpriteButton(-1, textId);
    button->SetStyle(14, 3, 4, 5, 0);
    button->anchorMode = MENU_ANCHOR_OFFSET;
    button->flags = flags;
    button->baseX = x;
    button->baseY = y;
    // The click callback gets this pointer back as void* and casts it to
    // MultiPlayerMenuFrameOnline, so callers must pass the lobby frame and nothing else.
    button->userData = frame;
    button->onClick = action;
    parent->AddItem(button);
    return button;
}
} // namespace

// The entries are positional and must keep the order of RoomLink's fields. With this table
// connecting fails at once, yet the update, joined-host and match-start entries are the same as in
// kRoomServer.
const MultiPlayerMenuFrameOnline::RoomLink MultiPlayerMenuFrameOnline::kNoRoomServer = {
    &RoomNoConnect, &RoomNotConnected,      &RoomNoJoin,     &RoomNoJoinByName,
    &RoomNothing,   &RoomNothing,           &RoomNothing,    &RoomUpdateCoordinator,
    &RoomJoinedHost, &StartJoinedNetworkMatch,
};
const MultiPlayerMenuFrameOnline::RoomLink MultiPlayerMenuFrameOnline::kRoomServer = {
    &RoomServerConnect, &RoomServerIsConnected, &RoomServerJoin,       &RoomServerJoinByName,
    &RoomServerLeave,   &RoomServerRefresh,     &RoomServerDisconnect, &RoomUpdateCoordinator,
    &RoomJoinedHost,    &StartJoinedNetworkMatch,
};
// The frame makes its room calls through this copy, so replacing it changes the behaviour of the
// whole lobby without touching the frame.
MultiPlayerMenuFrameOnline::RoomLink MultiPlayerMenuFrameOnline::s_link = MultiPlayerMenuFrameOnline::kRoomServer;

// --- the room entries and player rows ----------------------------------------------------------------------------

MultiPlayerMenuFrameOnline::MPServerMenuEntry::MPServerMenuEntry(MultiPlayerMenuFrameOnline* frame) : owner(frame)
{
    std::snprintf(name, sizeof(name), "MPServerMenuEntry");
    // The size must be set before SetRoom runs, because the captions are cut to a share of the
    // width.
    width = RoomUX(kWidth);
    height = RoomUY(kHeight);
    interactive = 1;
}

// The getters decode the stored record on each call, so a change written into it, such as the
// player count from OnUsersList, shows at the next Draw.
int MultiPlayerMenuFrameOnline::MPServerMenuEntry::RoomId() const { return RoomLittle16(record + kRecordRoomId); }
uint32_t MultiPlayerMenuFrameOnline::MPServerMenuEntry::Order() const { return RoomLittle32(record + kRecordOrder); }
int32_t MultiPlayerMenuFrameOnline::MPServerMenuEntry::AgeSeconds() const
{
    // The signed cast turns an all-ones field into -1, which DurationText shows as "<1 min".
    return static_cast<int32_t>(RoomLittle32(record + kRecordAge));
}
int32_t MultiPlayerMenuFrameOnline::MPServerMenuEntry::FilterType() const
{
    return static_cast<int32_t>(RoomLittle32(Block() + ROOM_BLOCK_FILTER_TYPE));
}
int MultiPlayerMenuFrameOnline::MPServerMenuEntry::LineStep() const
{
    return FilterType() != 0 && !restriction.empty() ? 28 : 45;
}

void MultiPlayerMenuFrameOnline::MPServerMenuEntry::SetRoom(const uint8_t* roomRecord)
{
    // Copies a whole fixed-size record, so the caller must have checked the length first, as
    // UpdateListItems does.
    std::memcpy(record, roomRecord, sizeof(record));
    const int limit = static_cast<int>(width * kRoomCaptionFit);
    // The texts are cut once per record rather than on each Draw, since cutting measures the line
    // repeatedly. Writing to record directly therefore does not renew the captions or the
    // restriction.
    captionLine1 = RoomFitLine(MenuManager::TextOfId(kTextRoomCaption), limit);
    captionLine2 = RoomFitLine(RoomFieldText(record + kRecordName, kRecordNameBytes), limit);
    restriction = RestrictionText(Block());
}

void MultiPlayerMenuFrameOnline::MPServerMenuEntry::Draw()
{
    CSprite* menu = GetSprite(14, false, false);
    if (menu)
        menu->DrawFrameStretched(kRoomEntryFrame, x, y, width, height);
    if (CFont* font = GetFont(0))
    {
        static const uint8_t kWhite[4] = {255, 255, 255, 255};
        // The scale and colour are set on the font object that GetFont returns, so they are set
        // anew before drawing instead of relying on what was used last.
        font->scaleX = font->scaleY = 1.0f;
        font->SetColor(kWhite);
        const float cx = float(x + width / 2);
        const int step = LineStep();
        // The room's name, kept in captionLine2, is drawn on top; the fixed caption in
        // captionLine1 follows one step lower.
        font->DrawString(captionLine2.c_str(), cx, float(y + RoomUY(kRoomEntryFirstLine)), TEXT_CENTER_X);
        font->DrawString(captionLine1.c_str(), cx, float(y + RoomUY(kRoomEntryFirstLine + step)), TEXT_CENTER_X);
        font->DrawString(RoomCounts(Players(), MaxPlayers()).c_str(), cx, float(y + RoomUY(kRoomEntryFirstLine + 2 * step)),
                         TEXT_CENTER_X);
        if (FilterType() != 0 && !restriction.empty())
            font->DrawString(restriction.c_str(), cx, float(y + RoomUY(kRoomEntryFirstLine + 3 * step)), TEXT_CENTER_X);
    }
    if (menu)
        menu->DrawFrame(float(x + width / 2), float(y + height - RoomUY(kRoomEntryFooter)), 0, 0.0f, 0, true, true, true);
}

// A press only claims the pointer. The room opens on release, and only if that is still inside, so
// sliding off the entry cancels the click.
bool MultiPlayerMenuFrameOnline::MPServerMenuEntry::OnPointerDown(int px, int py) { return Contains(px, py, 0, 0); }

bool MultiPlayerMenuFrameOnline::MPServerMenuEntry::OnPointerUp(int px, int py)
{
    if (!Contains(px, py, 0, 0))
        return false;
    Activate();
    return true;
}

void MultiPlayerMenuFrameOnline::MPServerMenuEntry::Activate()
{
    if (owner)
        owner->ShowRoomInfo(this);
}

MultiPlayerMenuFrameOnline::RoomPlayer::RoomPlayer()
{
    width = RoomUX(kRoomRowW);
    height = RoomUY(kRoomRowH);
    // Dashes stand in until SetName supplies a player's name.
    name = u"-------";
}

void MultiPlayerMenuFrameOnline::RoomPlayer::SetName(const std::u16string& text)
{
    // Cuts the text to kNameChars; substr copes with shorter and empty texts.
    name = text.substr(0, kNameChars);
}

void MultiPlayerMenuFrameOnline::RoomPlayer::Draw()
{
    if (CFont* font = GetFont(0))
    {
        static const uint8_t kWhite[4] = {255, 255, 255, 255};
        font->scaleX = font->scaleY = 1.0f;
        font->SetColor(kWhite);
        // The name starts 30 units right of the row's x, beyond the row's own width of 10 units,
        // so that width does not limit the text.
        font->DrawString(name.c_str(), float(x + RoomUX(kRoomRowNameX)), float(y + height / 2), TEXT_CENTER_Y);
    }
}

// --- the frame -----------------------------------------------------------------------------------------------------

MultiPlayerMenuFrameOnline::MultiPlayerMenuFrameOnline() : MultiPlayerMenuFrameOnline("MultiPlayerMenuFrameOnline") {}

MultiPlayerMenuFrameOnline::MultiPlayerMenuFrameOnline(const char* frameName) : MenuFrame(frameName)
{
    frameType = kFrameType;
    // The screen size is read once here, and the widgets below are placed with pixel values worked
    // out from it.
    const int W = ScreenWidth, H = ScreenHeight;
    width = W;
    height = H;
    roomList = new MenuPanel(14, -1, 0, MENU_LAYOUT_ROW, W, H - RoomUY(100));
    roomList->anchorMode = MENU_ANCHOR_FIXED;
    roomList->baseX = 0;
    roomList->baseY = H / 2 - RoomUY(230);
    roomList->marginX = roomList->marginY = RoomUX(60);
    // Entries are spaced only on screens at least 768 pixels high: a height of 720 gives a gap of
    // 0.
    roomList->spacingX = H > 767 ? RoomUX(40) : 0;
    AddItem(roomList);
    MenuSpacer* spacer = new MenuSpacer(RoomUX(10), RoomUY(300), nullptr);
    spacer->anchorMode = MENU_ANCHOR_FIXED;
    AddItem(spacer);
    emptyListLabel = new SpriteLabel(0, kTextEmptyList, nullptr, 0);
    emptyListLabel->anchorMode = MENU_ANCHOR_FIXED;
    emptyListLabel->baseX = RoomUX(100);
    emptyListLabel->baseY = H - RoomUY(80);
    // Stays hidden until ClearRoomList empties the list; UpdateListItems hides it again as soon as
    // a room is added.
    emptyListLabel->Hide();
    AddItem(emptyListLabel);
    BuildWaitPopup();
    BuildRoomInfo();
    // A button the size of the screen without text. While room details are open it takes clicks
    // beside them and closes them through OnInfoBack.
    backCatcher = new SpriteButton(static_cast<const char16_t*>(nullptr), nullptr);
    backCatcher->anchorMode = MENU_ANCHOR_FIXED;
    backCatcher->fixedWidth = backCatcher->width = W;
    backCatcher->fixedHeight = backCatcher->height = H;
    backCatcher->userData = this;
    backCatcher->onClick = &OnInfoBackClicked;
    backCatcher->Hide();
    AddItem(backCatcher);
    // As it covers the whole screen, it must come last for input; otherwise it would take the
    // clicks meant for the other controls.
    DeprioritizeChildInput(backCatcher);
    // Runs after the last AddItem so that the children added above are placed too.
    SetPosition(0, 0);
}

void MultiPlayerMenuFrameOnline::BuildWaitPopup()
{
    const int W = ScreenWidth, H = ScreenHeight;
    waitPopup = new MenuPanel(15, -1, 0, MENU_LAYOUT_STACKED, W, H);
    std::snprintf(waitPopup->name, sizeof(waitPopup->name), "backPanel");
    waitPopup->anchorMode = MENU_ANCHOR_FIXED;
    waitPopup->colorFill = 1;
    waitPopup->fillColor[3] = 160;
    waitPopup->blocksInput = 1;
    AddItem(waitPopup);
    // The box is 200 units smaller than the screen each way and centred, which leaves 100 units on
    // every side. The widgets inside are placed from bw and bh, not from the screen size.
    const int bw = W - RoomUX(200), bh = H - RoomUY(200);
    waitBox = new MenuPanel(14, kRoomWaitFrame, 0, MENU_LAYOUT_STACKED, bw, bh);
    std::snprintf(waitBox->name, sizeof(waitBox->name), "backPanel");
    waitBox->anchorMode = MENU_ANCHOR_OFFSET;
    waitBox->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    waitBox->baseX = W / 2;
    waitBox->baseY = H / 2;
    waitBox->SetStretchedFrame(kRoomWaitFrame);
    waitPopup->AddItem(waitBox);
    // Only the first title: ShowWaitPopup, ShowJoinWait, RoomEvent10 and OnEnter replace it
    // according to what is being waited for.
    waitTitle = RoomAddLabel(waitBox, kTextConnecting, nullptr, bw / 2, RoomUY(20), MENU_ALIGN_HCENTER | MENU_ALIGN_TOP);
    waitStatus = RoomAddLabel(waitBox, 0, u" ", bw / 2, RoomUY(155), MENU_ALIGN_HCENTER | MENU_ALIGN_TOP);
    cancelButton = RoomAddBarButton(waitBox, kTextCancel, bw - RoomUX(20), bh - RoomUY(20), MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM,
                                this, &OnCancelClicked);
    statsPanel = new MenuPanel(nullptr, MENU_LAYOUT_COLUMN, RoomUX(kRoomStatsPanelW), bh - RoomUY(250));
    statsPanel->anchorMode = MENU_ANCHOR_OFFSET;
    statsPanel->baseX = bw / 4;
    statsPanel->baseY = RoomUY(200);
    waitBox->AddItem(statsPanel);
    // Captions are aligned left at captionX and values right at valueX, so longer numbers grow
    // toward the captions. The rows are 30 units apart: 200, 230 and 260 in the loop, then 290,
    // 320 and 350.
    const int captionX = bw / 2 + RoomUX(40), valueX = bw - RoomUX(60);
    const int captions[3] = {kTextStatsFirst, kTextStatsSecond, kTextStatsThird};
    for (int i = 0; i < 3; ++i)
    {
        RoomAddLabel(waitBox, captions[i], nullptr, captionX, RoomUY(200 + 30 * i), MENU_ALIGN_LEFT | MENU_ALIGN_TOP);
        statsValues[i] = RoomAddLabel(waitBox, 0, u"0", valueX, RoomUY(200 + 30 * i), MENU_ALIGN_RIGHT | MENU_ALIGN_TOP);
    }
    RoomAddLabel(waitBox, kTextWaitTime, nullptr, captionX, RoomUY(290), MENU_ALIGN_LEFT | MENU_ALIGN_TOP);
    secondsLabel = RoomAddLabel(waitBox, 0, u"0", valueX, RoomUY(290), MENU_ALIGN_RIGHT | MENU_ALIGN_TOP);
    // This text and the player count below are placeholders until RoomEvent22 brings real numbers.
    levelRangeLabel = RoomAddLabel(waitBox, 0, u"Level range: 5-10", captionX, RoomUY(320), MENU_ALIGN_LEFT | MENU_ALIGN_TOP);
    statsPlayersLabel = RoomAddLabel(waitBox, 0, u"3 players", captionX, RoomUY(350), MENU_ALIGN_LEFT | MENU_ALIGN_TOP);
    waitPopup->Hide();
}

void MultiPlayerMenuFrameOnline::BuildRoomInfo()
{
    const int W = ScreenWidth, H = ScreenHeight;
    const int infoW = RoomUX(kRoomDetailsW), infoH = RoomUY(kRoomDetailsH), playersW = RoomUX(kRoomPlayersW);
    // Both inner panels and the gap between them need 250 + 20 + 400 = 670 units of width. The
    // extra 80 units of height hold the buttons, which start 40 units below the inner panels.
    roomInfo = new MenuPanel(14, kRoomInfoFrame, 0, MENU_LAYOUT_STACKED, infoW + playersW + RoomUX(20), infoH + RoomUY(80));
    std::snprintf(roomInfo->name, sizeof(roomInfo->name), "roominfopanel");
    roomInfo->anchorMode = MENU_ANCHOR_FIXED;
    roomInfo->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    roomInfo->baseX = W / 2;
    roomInfo->baseY = H / 2;
    AddItem(roomInfo);
    MenuPanel* info = new MenuPanel(14, kRoomInfoFrame, 0, MENU_LAYOUT_STACKED, infoW, infoH);
    info->anchorMode = MENU_ANCHOR_OFFSET;
    info->SetStretchedFrame(kRoomInfoFrame);
    roomInfo->AddItem(info);
    modeTitle = RoomAddLabel(info, kTextGameMode, nullptr, infoW / 2, RoomUY(10), MENU_ALIGN_HCENTER | MENU_ALIGN_TOP);
    // Starts without a map picture; ShowRoomInfo sets the frame for the room that was picked.
    mapPicture =
        new SpriteButton(kRoomMapSprite, kMapPictureNone, 0, static_cast<const char16_t*>(nullptr), nullptr, 0);
    mapPicture->scale = kRoomMapPictureScale;
    mapPicture->anchorMode = MENU_ANCHOR_OFFSET;
    mapPicture->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    mapPicture->baseX = infoW / 2;
    mapPicture->baseY = RoomUY(120);
    mapPicture->userData = this;
    mapPicture->onClick = &OnJoinClicked; // the picture joins like the Join button
    info->AddItem(mapPicture);
    RoomAddLabel(info, kTextPlayers, nullptr, RoomUX(40), RoomUY(250), MENU_ALIGN_LEFT | MENU_ALIGN_TOP);
    // The sample count and the sample duration below are overwritten by ShowRoomInfo before the
    // panel is shown.
    playersLabel = RoomAddLabel(info, 0, u"7/8", infoW - RoomUX(20), RoomUY(250), MENU_ALIGN_RIGHT | MENU_ALIGN_TOP);
    RoomAddLabel(info, kTextDuration, nullptr, RoomUX(40), RoomUY(290), MENU_ALIGN_LEFT | MENU_ALIGN_TOP);
    durationLabel = RoomAddLabel(info, 0, u"~12 min", infoW - RoomUX(20), RoomUY(290), MENU_ALIGN_RIGHT | MENU_ALIGN_TOP);
    MenuPanel* players = new MenuPanel(14, kRoomInfoFrame, 0, MENU_LAYOUT_STACKED, playersW, infoH);
    std::snprintf(players->name, sizeof(players->name), "roominfoplayerspanel");
    players->anchorMode = MENU_ANCHOR_OFFSET;
    players->baseX = infoW + RoomUX(20);
    players->SetStretchedFrame(kRoomInfoFrame);
    roomInfo->AddItem(players);
    RoomAddLabel(players, kTextPlayers, nullptr, playersW / 2, RoomUY(10), MENU_ALIGN_HCENTER | MENU_ALIGN_TOP);
    playersList = new MenuPanel(nullptr, MENU_LAYOUT_COLUMN, playersW, infoH - RoomUY(kRoomPlayersListTop));
    std::snprintf(playersList->name, sizeof(playersList->name), "roominfoplayerslist");
    playersList->anchorMode = MENU_ANCHOR_OFFSET;
    playersList->baseY = RoomUY(kRoomPlayersListTop);
    players->AddItem(playersList);
    // The rows are created once and reused for each room: ShowRoomInfo hides them and OnUsersList
    // fills them from the first on. The loop variable is a reference to the pointer, so the new
    // row lands in the array.
    for (RoomPlayer*& row : playerRows)
    {
        row = new RoomPlayer();
        playersList->AddItem(row);
    }
    playersList->AddItem(new MenuSpacer(RoomUX(10), RoomUY(10), nullptr));
    // Shown while the player names are still on their way; OnUsersList hides it.
    playersPlaceholder = RoomAddLabel(players, kTextPlayersWait, nullptr, playersW / 2, infoH / 2,
                                  MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER);
    // The button starts at 250 + 400 - 200 = 450 units and is 200 wide, so its right edge lines up
    // with 650, the sum of both panel widths.
    joinButton = RoomAddBarButton(roomInfo, kTextJoin, infoW + playersW - RoomUX(200), infoH + RoomUY(40),
                              MENU_ALIGN_LEFT | MENU_ALIGN_TOP, this, &OnJoinClicked);
    joinButton->fixedWidth = RoomUX(200);
    infoBackButton = RoomAddBarButton(roomInfo, kTextCancel, 0, infoH + RoomUY(40), MENU_ALIGN_LEFT | MENU_ALIGN_TOP, this,
                                  &OnInfoBackClicked);
    roomInfo->Hide();
}

void MultiPlayerMenuFrameOnline::ReleaseInstance()
{
    // There may be no lobby yet, hence the null test below. The handler's pointer is cleared only
    // if it refers to this frame, so another registered lobby stays in place.
    MultiPlayerMenuFrameOnline* frame = MenuFrameSingleton<MultiPlayerMenuFrameOnline>::GetIfAny();
    // The coordinator must not forward room events to a deleted lobby.
    NetworkGameHandler& handler = NetworkGameHandler::GetInstance();
    if (frame && handler.GetLobbyFrame() == frame)
        handler.SetLobbyFrame(nullptr);
    MenuFrameSingleton<MultiPlayerMenuFrameOnline>::Release();
}

void MultiPlayerMenuFrameOnline::SetRoomCreateParams(const uint8_t* params, uint32_t extra)
{
    // params must point to at least sizeof(roomCreateParams) bytes; they are copied, so the caller
    // need not keep them. Null clears the stored request. The flag makes ConnectStep send the
    // parameters instead of the auto-join wish.
    if (params)
    {
        memcpy(roomCreateParams, params, sizeof(roomCreateParams));
        roomCreateExtra = extra;
        hasRoomCreateParams = 1;
    }
    else
    {
        memset(roomCreateParams, 0, sizeof(roomCreateParams));
        roomCreateExtra = 0;
        hasRoomCreateParams = 0;
    }
}

int MultiPlayerMenuFrameOnline::RoomCount() const { return roomList->children.Length(); }

MultiPlayerMenuFrameOnline::MPServerMenuEntry* MultiPlayerMenuFrameOnline::RoomAt(int index) const
{
    // Gives null for a child that is not a room entry, so callers test the result.
    return dynamic_cast<MPServerMenuEntry*>(roomList->GetChild(index));
}

int MultiPlayerMenuFrameOnline::MapPictureFrame(const MapInfoCfg* map, int frameCount)
{
    // No map or a negative region gives kMapPictureNone. Otherwise the region is an offset from
    // kMapPictureRegionBase, and the frame must also lie below frameCount; ShowRoomInfo passes 0
    // when the sheet is not loaded.
    if (!map || map->region < 0)
        return kMapPictureNone;
    const int frame = map->region + kMapPictureRegionBase;
    return frame < frameCount ? frame : kMapPictureNone;
}

std::u16string MultiPlayerMenuFrameOnline::DurationText(int32_t ageSeconds)
{
    // Zero and negative ages give "<1 min"; other ages are divided with the rest dropped, so 725
    // seconds give "12 min".
    if (ageSeconds < 1)
        return u"<1 min";
    char text[32];
    std::snprintf(text, sizeof(text), "%d min", ageSeconds / 60);
    return RoomNarrow(text);
}

std::u16string MultiPlayerMenuFrameOnline::RestrictionText(const uint8_t* block)
{
    const int32_t type = static_cast<int32_t>(RoomLittle32(block + ROOM_BLOCK_FILTER_TYPE));
    const int32_t value = static_cast<int32_t>(RoomLittle32(block + ROOM_BLOCK_FILTER_VALUE));
    PlanesMgr& planes = PlanesMgr::GetInstance();
    // Type 1 names a single plane, type 2 a tier, and type 3 the same tier with "NO " in front.
    // Other types, and values outside the known range, give an empty text, which LineStep and Draw
    // take as no restriction line.
    switch (type)
    {
    case 1:
    {
        if (value < 0 || value >= planes.GetCount())
            return u"";
        // The lookup can yield nothing or a plane without a short name; both end as an empty text.
        const PlaneCfg* plane = dynamic_cast<const PlaneCfg*>(planes.FindById(value));
        return plane && plane->shortname ? RoomNarrow(plane->shortname) : u"";
    }
    case 2:
    case 3:
    {
        if (value < 0 || value >= planes.GetTierCount())
            return u"";
        std::u16string text = type == 3 ? u"NO " : u"";
        // The tier names have consecutive text ids, so tier 2 uses kTextClassFirst + 2.
        return text + MenuManager::TextOfId(kTextClassFirst + value);
    }
    default: return u"";
    }
}

// --- the room events ---------------------------------------------------------------------------------------------

void MultiPlayerMenuFrameOnline::UpdateListItems(const uint8_t* record, int length)
{
    // A short record is dropped here because the reads below and SetRoom's copy need all of it.
    if (!record || length < kRecordBytes)
        return;
    // The room id is the key: a known room is refreshed in place, so it never appears twice and
    // keeps its position, as an update does not ask for sorting.
    const int id = RoomLittle16(record + kRecordRoomId);
    for (int i = 0; i < RoomCount(); ++i)
        if (MPServerMenuEntry* entry = RoomAt(i); entry && entry->RoomId() == id)
        {
            entry->SetRoom(record);
            return;
        }
    // A new room is listed only if its block length is exactly kListedBlockLength.
    if (RoomLittle16(record + kRecordBlockLength) != kListedBlockLength)
        return;
    MPServerMenuEntry* entry = new MPServerMenuEntry(this);
    entry->SetRoom(record);
    roomList->AddItem(entry);
    emptyListLabel->Hide();
    SetPosition(0, 0);
    // The sort waits for the next Update, so several rooms arriving between two updates cost one
    // sort.
    sortPending = 1;
}

void MultiPlayerMenuFrameOnline::SortRooms()
{
    // A bubble sort over the list's children by the rooms' ordering values, ascending.
    Array<MenuItem*>& items = roomList->children;
    // Each pass moves the largest remaining value to the end, so the inner range shrinks: orders
    // 3, 1, 2 become 1, 3, 2 and then 1, 2, 3 in the first pass. Equal values are not swapped and
    // keep their order of arrival. A child that is not a room entry is never moved.
    for (int pass = 0; pass < items.Length(); ++pass)
        for (int i = 0; i + 1 < items.Length() - pass; ++i)
        {
            MPServerMenuEntry* a = dynamic_cast<MPServerMenuEntry*>(items[i]);
            MPServerMenuEntry* b = dynamic_cast<MPServerMenuEntry*>(items[i + 1]);
            if (a && b && a->Order() > b->Order())
            {
                items[i] = b;
                items[i + 1] = a;
            }
        }
    // Setting the list to its own position makes the children take places that match their new
    // order.
    roomList->SetPosition(roomList->x, roomList->y);
}

void MultiPlayerMenuFrameOnline::OnUsersListBegin()
{
    // Closes the room details, or leaves the lobby if the list is showing, and then raises the
    // kTextFull alert.
    Back();
    MenuManager::GetInstance()->ShowAlertById(kTextFull);
}

void MultiPlayerMenuFrameOnline::OnServerBusy(const char16_t* text)
{
    const std::u16string shown = text ? text : u"";
    MenuManager* manager = MenuManager::GetInstance();
    // The phrase is looked for anywhere in the text. A match leaves the current view and shows the
    // localized alert in place of the received words; a null text counts as empty and does not
    // match.
    if (shown.find(u"Server busy") != std::u16string::npos)
    {
        Back();
        manager->ShowAlertById(kTextServerBusy);
        return;
    }
    // Shown as it came: the alert takes the text as text, not as a format.
    manager->ShowAlertText(shown.c_str());
}

void MultiPlayerMenuFrameOnline::OnUsersList(const uint8_t* data, int length)
{
    // The placeholder goes even if the packet turns out too short, since an answer has arrived.
    // The test below makes sure the count byte can be read.
    playersPlaceholder->Hide();
    if (!data || length <= kUsersCount)
        return;
    int listed = data[kUsersCount];
    if (listed > kMaxListed)
        listed = kMaxListed;
    int shown = 0;
    for (int i = 0; i < listed; ++i)
    {
        // Names lie in fields of fixed size, so the position follows from the index alone.
        const int at = kUsersNames + kNameBytes * i;
        if (at >= length)
        {
            listed = i; // the packet ends here: what it does not hold is not counted
            break;
        }
        if (shown >= kPlayerRows)
            continue; // the rows are full; the player still counts
        // The last name may be cut off by the end of the packet: with 5 bytes left, only those 5
        // are read.
        const int bytes = length - at < kNameBytes ? length - at : kNameBytes;
        std::u16string text = RoomFieldText(data + at, bytes);
        if (text.size() > kRoomUsersNameChars)
            text = text.substr(0, kRoomUsersNameChars) + u"...";
        playerRows[shown]->SetName(text);
        playerRows[shown]->Show();
        ++shown;
    }
    playersList->ResetScroll(false);
    if (selectedRoom)
    {
        // The count also goes into the stored record, so the list entry shows the same number as
        // the details. It came from a single byte and can only have become smaller, so the cast
        // loses nothing.
        selectedRoom->record[kRecordPlayers] = static_cast<uint8_t>(listed);
        playersLabel->SetText(RoomCounts(listed, selectedRoom->MaxPlayers()).c_str());
    }
    SetPosition(0, 0);
}

void MultiPlayerMenuFrameOnline::RoomEvent22(const uint8_t* data, int length)
{
    // The old buttons go before the packet is checked, so the panel never mixes players from two
    // packets.
    statsPanel->RemoveAllChildren(true);
    if (!data || length <= kStatsCount)
        return;
    statsValues[0]->SetText(RoomNumber(RoomLittle16(data + kStatsFirst)).c_str());
    statsValues[1]->SetText(RoomNumber(RoomLittle16(data + kStatsSecond)).c_str());
    statsValues[2]->SetText(RoomNumber(RoomLittle16(data + kStatsThird)).c_str());
    levelRangeLabel->SetText(RoomFormatText(kTextLevelRange, "dd", data[kStatsLevelLow], data[kStatsLevelHigh]).c_str());
    int count = data[kStatsCount];
    if (count > kMaxListed)
        count = kMaxListed;
    statsPlayersLabel->SetText(RoomFormatText(kTextPlayerCount, "d", count).c_str());
    // Without the flag the packet counts as totals only: the numbers above are updated and the
    // player list stays empty.
    if (!data[kStatsListFlag])
        return;
    for (int i = 0; i < count; ++i)
    {
        // Each player is spread over three parallel tables, for numbers, names and ids, and the
        // same index belongs to the same player in each.
        const int recordAt = kStatsRecords + kStatsRecordBytes * i, nameAt = kStatsNames + kNameBytes * i,
                  idAt = kStatsUserIds + 8 * i;
        // Testing the end of the id covers the other two reads only while the id table lies behind
        // both of them in the packet.
        if (idAt + 8 > length)
            break;
        // The extra byte stays zero, so a name that fills its whole field is still terminated.
        char playerName[kNameBytes + 1] = {};
        std::memcpy(playerName, data + nameAt, kNameBytes);
        uint64_t userId = 0;
        // The id is stored lowest byte first, so the loop starts at the highest: bytes 1, 2 and
        // six zeros give 513.
        for (int b = 7; b >= 0; --b)
            userId = (userId << 8) | data[idAt + b];
        LobbyPlayerButton* button = new LobbyPlayerButton(playerName, static_cast<int64_t>(userId));
        const float numberValue = RoomLittleFloat(data + recordAt), iconValue = RoomLittleFloat(data + recordAt + 4),
                    levelValue = RoomLittleFloat(data + recordAt + 8);
        // Rounded toward zero; values that are no number or out of range give none.
        auto whole = [](float v) { return std::isfinite(v) && std::fabs(v) < 1e6f ? static_cast<int>(v) : -1; };
        // Converting a float outside the range of int is undefined, so whole returns -1 for such
        // values. The level turns that into 0, while SetValue and SetIcon receive the -1. For
        // example, 7.9 gives level 7 and NaN gives level 0.
        button->level = whole(levelValue) < 0 ? 0 : whole(levelValue);
        button->SetValue(whole(numberValue));
        button->SetIcon(whole(iconValue));
        button->roomValue = 0;
        statsPanel->AddItem(button);
    }
}

void MultiPlayerMenuFrameOnline::OnLobbyEvent(int id)
{
    NetworkGameHandler& handler = NetworkGameHandler::GetInstance();
    // Event 193 only hides the popup, leaving the pending flag alone. Event 194 sets the flag
    // without a popup, 195 does both, and 196 undoes both. Other ids are ignored.
    switch (id)
    {
    case 193: ShowWaitPopup(false); break;
    case 194: handler.SetRoomRequestPending(true); break;
    case 195:
        handler.SetRoomRequestPending(true);
        ShowWaitPopup(true);
        break;
    case 196:
        handler.SetRoomRequestPending(false);
        ShowWaitPopup(false);
        break;
    default: break;
    }
}

void MultiPlayerMenuFrameOnline::OpenInGameOnline()
{
    if (SpriteKeyboard* keyboard = MenuManager::GetInstance()->GetKeyboardIfAny())
        keyboard->Hide();
    // The status belongs to a signed-in session: a player without one (a test client) has none to set.
    if (GetServerCommand()->IsOnline())
        PlayerRequests::SetStatus("ingameOnline");
    // From here ConnectedStep counts joinWaitTimer and gives up on the join after kJoinWaitLimit.
    // It also keeps a failing join result from being reported.
    joined = 1;
}

void MultiPlayerMenuFrameOnline::TraceBack() { DebugLog("\nback MultiPlayerMenuFrameOnline"); }

void MultiPlayerMenuFrameOnline::OnServerFailure()
{
    connecting = 0;
    roomInfo->Hide();
    MenuManager* manager = MenuManager::GetInstance();
    manager->CloseOverlayFrame();
    manager->ShowAlertById(kTextConnectionLost);
    // Goes back only if the lobby is the current frame; otherwise some other frame would be
    // closed.
    if (manager->GetCurrentFrame() == this)
        manager->GoBack();
    ApplyLoadingScreenRule();
    // Stops ConnectedStep from counting failTimer, so a failure already reported does not lead to
    // a second alert through GiveUp on that timer.
    failed = 1;
    hasRoomCreateParams = 0;
}

void MultiPlayerMenuFrameOnline::RoomEvent10()
{
    connecting = 0;
    ShowWaitPopup(false);
    // Quick join and room creation do not need the list: the popup comes back to wait for players.
    // Any other entry falls through to asking for the rooms.
    if (autoJoin || hasRoomCreateParams)
    {
        HideRoomInfo();
        roomNameToJoin[0] = 0;
        ShowWaitPopup(true);
        // ShowWaitPopup has just put the popup first for input, so the back button is put in front
        // again.
        PrioritizeChildInput(backButton);
        // Must follow ShowWaitPopup, which writes its own title.
        waitTitle->SetTextId(kTextQuickJoin);
        // Both wishes hold for one connection only; a later event takes the path that refreshes
        // the list.
        autoJoin = 0;
        hasRoomCreateParams = 0;
        return;
    }
    if (s_link.isConnected())
    {
        s_link.leaveRoom();
        s_link.refreshRooms();
    }
}

// --- showing and hiding ------------------------------------------------------------------------------------------

void MultiPlayerMenuFrameOnline::ShowWaitPopup(bool show)
{
    if (show)
    {
        // A default title; callers that want another one set it after this call.
        waitTitle->SetTextId(kTextSearching);
        waitPopup->Show();
        BringChildToFront(waitPopup);
        PrioritizeChildInput(waitPopup);
        // Each showing starts the count again. GiveUp reads the same value to choose its message,
        // so 0 there means that nothing was waited for.
        waitSeconds = 0.0f;
        SetFocus(cancelButton, nullptr);
        return;
    }
    waitPopup->Hide();
    SetFocus(backButton, nullptr);
}

void MultiPlayerMenuFrameOnline::ShowJoinWait()
{
    // Unlike ShowWaitPopup, this neither restarts waitSeconds nor moves the focus.
    waitTitle->SetTextId(kTextJoining);
    waitPopup->Show();
    BringChildToFront(waitPopup);
    PrioritizeChildInput(waitPopup);
    waitTitle->SetTextId(kTextJoiningRoom);
}

void MultiPlayerMenuFrameOnline::ShowRoomInfo(MPServerMenuEntry* entry)
{
    if (!entry)
        return;
    // A plain pointer to an entry of roomList, so it must be cleared before the entries are
    // removed, as ClearRoomList does.
    selectedRoom = entry;
    const uint8_t gameType = entry->Block()[ROOM_BLOCK_GAME_TYPE];
    // Type 4 uses text 99, type 5 uses text 93, and every other type uses text 95.
    modeTitle->SetTextId(gameType == 4 ? 99 : gameType == 5 ? 93 : 95);
    durationLabel->SetText(DurationText(entry->AgeSeconds()).c_str());
    playersLabel->SetText(RoomCounts(entry->Players(), entry->MaxPlayers()).c_str());
    // The rows may still hold names from another room, so they are hidden and the placeholder
    // stands in until OnUsersList fills them.
    for (RoomPlayer* row : playerRows)
        row->Hide();
    SetPosition(0, 0);
    playersPlaceholder->Show();
    roomInfo->Show();
    infoBackButton->Show();
    joinButton->Show();
    // A full room offers no Join button; the focus rule at the end depends on this.
    if (entry->Players() >= entry->MaxPlayers())
        joinButton->Hide();
    PrioritizeChildInput(roomInfo);
    // Hiding the list does more than clear the view: Back reads its visibility to tell whether to
    // close the details or leave the lobby.
    roomList->Hide();
    // The block's map is a missions-list entry; the sheet of map pictures may not be loaded.
    const MapInfoCfg* map = MissionList::GetInstance().Get(entry->Block()[ROOM_BLOCK_MAP_ID]);
    CSprite* maps = GetSprite(kRoomMapSprite, false, false);
    mapPicture->SetFrame(MapPictureFrame(map, maps ? maps->GetFrameCount() : 0));
    backCatcher->Show();
    // The focus must not land on a hidden button, so in a full room it goes to the back button.
    SetFocus(joinButton->visible ? static_cast<MenuItem*>(joinButton) : infoBackButton, nullptr);
}

void MultiPlayerMenuFrameOnline::HideRoomInfo()
{
    roomInfo->Hide();
    // With the list visible again, the next Back leaves the lobby.
    roomList->Show();
    SetFocus(backButton, nullptr);
}

void MultiPlayerMenuFrameOnline::ReshowRoomInfo()
{
    SetPosition(0, 0);
    // Shows the panel with the contents it already has; nothing is refilled, and without a
    // selected room it stays hidden.
    if (selectedRoom)
    {
        roomInfo->Show();
        backCatcher->Show();
    }
}

void MultiPlayerMenuFrameOnline::OnJoinPressed()
{
    HideRoomInfo();
    // An empty name makes ConnectedStep join by the id of selectedRoom.
    roomNameToJoin[0] = 0;
    // The first ConnectedStep lowers 2 to 1 and the second sends the request, so the popup is up
    // for a frame before joining starts.
    joinCountdown = 2;
    ShowJoinWait();
}

void MultiPlayerMenuFrameOnline::OnInfoBack()
{
    // selectedRoom is kept, so ReshowRoomInfo can bring the same room back.
    HideRoomInfo();
    backCatcher->Hide();
    SetFocus(backButton, nullptr);
}

void MultiPlayerMenuFrameOnline::ClearRoomList()
{
    // The server is asked only while connected; the local list is emptied in either case.
    if (s_link.isConnected())
    {
        s_link.leaveRoom();
        s_link.refreshRooms();
    }
    // Cleared before the entries go, so that it never points to a removed one.
    selectedRoom = nullptr;
    roomList->RemoveAllChildren(true);
    roomList->ResetScroll(false);
    emptyListLabel->Show();
}

void MultiPlayerMenuFrameOnline::OnTextEntered(const char16_t* text)
{
    if (!text || !text[0])
        return;
    // Cut to the name's 35 bytes; characters beyond one byte become '?'.
    int n = 0;
    for (; text[n] && n < kRoomNameToJoin - 1; ++n)
        roomNameToJoin[n] = text[n] < 0x100 ? static_cast<char>(text[n]) : '?';
    // The loop stops one short of the buffer, which leaves room for this zero. A non-empty name
    // makes ConnectedStep join by name and ignore selectedRoom.
    roomNameToJoin[n] = 0;
    ShowJoinWait();
    joinCountdown = 2;
}

// --- the life of the lobby -----------------------------------------------------------------------------------------

void MultiPlayerMenuFrameOnline::OnEnter()
{
    MenuFrame::OnEnter();
    selectedRoom = nullptr;
    roomInfo->Hide();
    waitSeconds = totalTime = 0.0f;
    // The first Update lowers 2 to 1 and the second connects, so the connecting popup can appear
    // before the attempt.
    connectCountdown = 2;
    connecting = 1;
    leaveRequest = 0;
    failed = 0;
    failTimer = 0.0f;
    waitTitle->SetTextId(kTextConnecting);
    waitPopup->Show();
    BringChildToFront(waitPopup);
    PrioritizeChildInput(waitPopup);
    PrioritizeChildInput(backButton);
    // Drops entries left from an earlier visit; it also clears selectedRoom and shows the
    // empty-list text.
    ClearRoomList();
    waitStatus->SetText(u" ");
    secondsLabel->SetText(u" ");
    statsPanel->RemoveAllChildren(true);
    joined = 0;
    joinWaitTimer = 0.0f;
    lobbyTimer = 0.0f;
    NetworkGameHandler& handler = NetworkGameHandler::GetInstance();
    // The reset comes first, and the lobby, the auto-join flag and the greeting are then set for
    // the new connection. All of it must be ready before ConnectStep runs.
    handler.Reset();
    handler.SetLobbyFrame(this);
    handler.SetRoomAutoJoin(true);
    FillHello(handler.GetRoomConnection().GetHello());
    SetPosition(0, 0);
    MenuScreen::GetInstance()->sceneRenderFlag = true;
}

void MultiPlayerMenuFrameOnline::FillHello(RoomHelloFields& hello) const
{
    Settings& settings = GetSettings();
    // Starts from default values so that nothing from an earlier greeting remains. Without a
    // selected stack, or with an empty one, the first two statistics keep those defaults.
    hello = RoomHelloFields{};
    if (StackCfg* build = settings.GetSelectedStack(); build && !build->IsEmpty())
    {
        hello.statistics[0] = build->GetAverageLevel();
        hello.statistics[1] = static_cast<float>(build->GetTankClass());
    }
    hello.statistics[2] = static_cast<float>(settings.statistics.GetPlayerLevel(nullptr));
    hello.statistics[3] = static_cast<float>(settings.statistics.GetPlayerMMR(nullptr));
    const char16_t* name = settings.options.GetPlayerDisplayName();
    // Stops one short of the field's size, so its last byte keeps the value from the reset above.
    // Characters beyond one byte become '?'.
    for (int i = 0; name && name[i] && i < static_cast<int>(sizeof(hello.playerName)) - 1; ++i)
        hello.playerName[i] = name[i] < 0x100 ? static_cast<char>(name[i]) : '?';
    // The low word, then the high word: a test client's number sign-extended, the account's 0.
    const int64_t account = LocalAccountNumber();
    // An account number of -2 gives -2 here and -1 in accountSign; 5 gives 5 and 0.
    hello.accountNumber = static_cast<int32_t>(static_cast<uint32_t>(account & 0xFFFFFFFF));
    hello.accountSign = static_cast<int32_t>(account >> 32);
    hello.brigadeId = 0;
    hello.lobbyFlag = 1;
    // Narrowed to eight bits first and then widened with its sign, so 255 is sent as -1.
    hello.gameType = static_cast<int16_t>(static_cast<int8_t>(requestedGameType));
}

void MultiPlayerMenuFrameOnline::OnLeave()
{
    waitPopup->Hide();
    // Puts the list back so that Back leaves the lobby at once on the next visit.
    roomList->Show();
    hasRoomCreateParams = 0;
    s_link.disconnect();
}

void MultiPlayerMenuFrameOnline::Back()
{
    // Back has two stages: with the list hidden it only closes the popup and the details, and with
    // the list visible it leaves the lobby.
    if (roomList->visible)
    {
        MenuManager::GetInstance()->GoBack();
        return;
    }
    waitPopup->Hide();
    SetFocus(backButton, nullptr);
    HideRoomInfo();
    roomList->Show();
}

void MultiPlayerMenuFrameOnline::ApplyLoadingScreenRule()
{
    MenuLoadingScreen* loading = MenuLoadingScreen::GetInstance();
    // Applies only when the failure happens behind the loading screen. The menu stack is then
    // rebuilt from the main menu with the alert on top, and loading is started again with the menu
    // screen.
    if (GetCurrentScreen() != loading)
        return;
    MenuManager* manager = MenuManager::GetInstance();
    manager->ClearStack(true);
    if (MenuFrame* mainMenu = CreateMenuFrame(FRAME_TYPE_MAIN_MENU))
        manager->ShowFrame(mainMenu, true);
    manager->ShowAlertById(kTextConnectionLost);
    loading->Init(MenuScreen::GetInstance());
    SwitchScreen(loading);
}

void MultiPlayerMenuFrameOnline::GiveUp()
{
    // Both timers are cleared because either one could otherwise make ConnectedStep give up again
    // on its next run.
    failTimer = lobbyTimer = 0.0f;
    roomInfo->Hide();
    // Leaving JOIN_FAILED here would start failTimer counting again.
    NetworkGameHandler::GetInstance().SetRoomJoinState(NetworkGameHandler::JOIN_IDLE);
    MenuManager* manager = MenuManager::GetInstance();
    manager->ClearStack(true);
    if (MenuFrame* mainMenu = CreateMenuFrame(FRAME_TYPE_MAIN_MENU))
        manager->ShowFrame(mainMenu, true);
    manager->CloseOverlayFrame();
    // A wait of 0 means that no connection came about; any time spent waiting, such as 12.5
    // seconds, means that nobody came.
    manager->ShowAlertById(waitSeconds == 0.0f ? kTextNoConnection : kTextNobodyCame);
    ApplyLoadingScreenRule();
    waitPopup->Hide();
}

void MultiPlayerMenuFrameOnline::ConnectStep()
{
    DebugLog("\nCONNECTING!");
    // Once this reaches 0, Update calls ConnectedStep instead, so the code below runs once per
    // countdown.
    if (--connectCountdown > 0)
        return;
    failTimer = 0.0f;
    NetworkGameHandler& handler = NetworkGameHandler::GetInstance();
    // Parameters for creating a room take precedence and switch auto-join off for this attempt.
    const bool started = hasRoomCreateParams ? s_link.connect(false, roomCreateParams) : s_link.connect(autoJoin != 0, nullptr);
    if (!started)
        handler.SetRoomJoinState(NetworkGameHandler::JOIN_FAILED);
    DebugLog("\nSTARTED CONNECTION!");
    lobbyTimer = totalTime = 0.0f;
    connecting = 1;
    // Catches both a refused start and a failure state that was already set in the handler.
    // ConnectedStep then counts failTimer, and GiveUp follows after kFailLimit.
    if (handler.GetRoomJoinState() == NetworkGameHandler::JOIN_FAILED)
    {
        connecting = 0;
        roomInfo->Hide();
        // Nothing is waited for any more: the popup goes, so the give-up that follows says that no
        // connection could be made (298), not that nobody came after a wait (1676).
        waitPopup->Hide();
        MenuManager* manager = MenuManager::GetInstance();
        manager->CloseOverlayFrame();
        manager->ShowAlertById(kTextNoConnection);
        ApplyLoadingScreenRule();
    }
}

void MultiPlayerMenuFrameOnline::ConnectedStep()
{
    MenuManager* manager = MenuManager::GetInstance();
    if (joinCountdown > 0)
    {
        DebugLog("\nJOINING ROOM!");
        if (joinCountdown == 1)
        {
            // A typed name wins over the picked room; with neither, -1 is passed as the id.
            const int result = roomNameToJoin[0] ? s_link.joinRoomByName(roomNameToJoin)
                                                 : s_link.joinRoom(selectedRoom ? selectedRoom->RoomId() : -1);
            joinCountdown = 0;
            joinWaitTimer = 0.0f;
            // joined may already have been set by OpenInGameOnline; the result then no longer
            // matters.
            if (result == 0 || joined)
                joined = 1;
            else
            {
                ShowWaitPopup(false);
                manager->CloseOverlayFrame();
                manager->ShowAlertById(kTextJoinFailed);
                // With the link gone as well, the failed join is treated as the loss of the
                // server, which also leaves the lobby.
                if (!s_link.isConnected() && !joined)
                    OnServerFailure();
            }
        }
        else
            --joinCountdown;
    }
    if (joined)
    {
        joinWaitTimer += FrameTime;
        // Being in a room is not enough: if the match has not started within the limit, the join
        // counts as failed.
        if (joinWaitTimer > kJoinWaitLimit)
        {
            joined = 0;
            joinWaitTimer = 0.0f;
            manager->CloseOverlayFrame();
            manager->ShowAlertById(kTextJoinFailed);
            if (!s_link.isConnected())
                OnServerFailure();
        }
    }
    // Runs even when the room link is down, because the coordinator and the transmitter to a host
    // are updated through it.
    s_link.update(FrameTime);
    NetworkGameHandler& handler = NetworkGameHandler::GetInstance();
    if (handler.GetRoomJoinState() == NetworkGameHandler::JOIN_FAILED && !failed)
        failTimer += FrameTime;
    totalTime += FrameTime;
    if (waitPopup->visible)
    {
        // Time counts only while the popup is visible, and the label drops the fraction, so 12.9
        // shows as 12.
        waitSeconds += FrameTime;
        secondsLabel->SetText(RoomNumber(static_cast<int>(waitSeconds)).c_str());
    }
    if (lobbyLimited)
        lobbyTimer += FrameTime;
    // Returns after GiveUp so that no match is started once the menu stack has been cleared.
    if (failTimer > kFailLimit || lobbyTimer >= kLobbyLimit)
    {
        GiveUp();
        return;
    }
    if (s_link.hasJoinedHost())
    {
        manager->CloseOverlayFrame();
        // The match starts first and the room link is closed afterwards; hasJoinedHost has already
        // confirmed the separate connection to the host.
        s_link.startMatch();
        s_link.disconnect();
    }
}

void MultiPlayerMenuFrameOnline::Update()
{
    // Done before the children are updated, so they are handled in their new order and the list
    // does not change during their update.
    if (sortPending)
    {
        sortPending = 0;
        SortRooms();
    }
    MenuContainer::Update();
    // Checked after the children's update. The handler is reset and the rest of the step skipped,
    // so no connect or join follows in the same frame.
    if (leaveRequest)
    {
        NetworkGameHandler::GetInstance().Reset();
        leaveRequest = 0;
        MenuManager::GetInstance()->CloseOverlayFrame();
        return;
    }
    if (connectCountdown > 0)
        ConnectStep();
    else
        ConnectedStep();
}

void MultiPlayerMenuFrameOnline::Draw()
{
    // Darkens the whole screen before the menu is drawn over it.
    if (CLib2D* lib = CLib2D::GetInstance())
        lib->FillRect(0.0f, 0.0f, float(ScreenWidth), float(ScreenHeight), 0, 0, 0, 200, true);
    MenuFrame::Draw();
    // The offsets are passed relative to the screen's centre: with a scale of 1 and a width of
    // 1280, px is 50 and the call gets -590.
    const float px = float(RoomUX(50)), py = float(waitBox->height / 2 - RoomUY(50));
    DrawMenuBackground(false, px - ScreenWidth / 2.0f, py - ScreenHeight / 2.0f, 0.5f);
}

// The buttons stored the frame as userData, which is why the cast back from void* fits here and in
// the two callbacks below.
void MultiPlayerMenuFrameOnline::OnCancelClicked(void* frame) { static_cast<MultiPlayerMenuFrameOnline*>(frame)->RequestLeave(); }
void MultiPlayerMenuFrameOnline::OnJoinClicked(void* frame) { static_cast<MultiPlayerMenuFrameOnline*>(frame)->OnJoinPressed(); }
void MultiPlayerMenuFrameOnline::OnInfoBackClicked(void* frame) { static_cast<MultiPlayerMenuFrameOnline*>(frame)->OnInfoBack(); }

MultiPlayerMenuFrameOnline* GetMultiPlayerMenuFrameOnline() { return MenuFrameSingleton<MultiPlayerMenuFrameOnline>::Get(); }

void OpenMultiPlayerMenuFrameOnline(const uint8_t* roomParams, uint32_t extra)
{
    MultiPlayerMenuFrameOnline* frame = GetMultiPlayerMenuFrameOnline();
    // Set before the frame is shown, so the request is in place when the lobby connects. Passing
    // null also clears a request left from an earlier opening.
    frame->SetRoomCreateParams(roomParams, extra);
    MenuManager::GetInstance()->ShowFrame(frame, true);
}
