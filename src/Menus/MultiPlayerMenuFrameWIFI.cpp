/*
 * Runs the local-network lobby: it finds hosts, joins them as a guest, or hosts a match on this
 * machine. The frame reaches the network through the s_network table, whose default functions
 * drive the shared NetworkGameHandler. OnEnter starts discovery and OnRefresh opens a search; from
 * then on Update pumps the network each frame and steps the state, with one timer serving both the
 * search and the join wait. New host indices become list entries through AddNewHosts and
 * AddHostEntry, which leads to JoinHost and the wait panel. Hosting skips those states: the room
 * block is filled, the server started, then the match.
 */
#include "Menus/MultiPlayerMenuFrameWIFI.h"

#include "Game/Network/NetworkGameHandler.h"
#include "Game/Network/NetworkRunJoin.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/MultiPlayerMenuFrames.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Network/NetTransmitter.h"
#include "SDK/Network/NetworkRunSettings.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"

#include <cstdio>
#include <cstring>

namespace
{
// Positions and sizes here are in layout units, which LanUX and LanUY turn into pixels. The two
// kLanRecord values for players are byte offsets into a host record, and the alphas are out of
// 255.
constexpr int kLanListMargin = 60;
constexpr int kLanListSpacing = 40;
constexpr int kLanSearchingX = 100, kLanSearchingFromBottom = 80;
constexpr int kLanButtonsInset = 20, kLanButtonsFromBottom = 100;
constexpr int kLanEntryNameY = 175, kLanEntryCaptionY = 220, kLanEntryCountY = 265;
constexpr float kLanCaptionFit = 0.9f;
constexpr int kLanRoomNameBytes = 32;
constexpr int kLanRecordMaxPlayers = 34;
constexpr int kLanRecordPlayerCount = 37;
constexpr int kLanWaitFillAlpha = 160;
constexpr int kLanWaitBoxAlpha = 220;

// Each axis has its own scale, and the cast drops the fraction: 20 units at a scale of 1.33 give
// 26 pixels.
int LanUX(int units) { return static_cast<int>(units * UIScaleX); }
int LanUY(int units) { return static_cast<int>(units * UIScaleY); }

// Writes the low byte first whatever the machine's own byte order. The value 456 (0x1C8) becomes
// C8 01 00 00, and 789456 (0xC0BD0) becomes D0 0B 0C 00.
void LanPutLittle32(uint8_t* at, int32_t value)
{
    // Shifting an unsigned copy keeps negative values well defined; their two's complement bits
    // are written.
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// The discovery port and the host's port: the run's setting when one is given, else the game's.
int LanMatchPort() { return GetNetworkRunSettings().port; }

// --- the default network actions ------------------------------------------------------------------------------

void LanStartDiscovery()
{
    NetworkGameHandler& handler = NetworkGameHandler::GetInstance();
    handler.Reset();
    const int port = LanMatchPort();
    // A port of zero or below counts as not given and falls back to the transmitter's default.
    handler.GetClient().StartLanDiscovery(port > 0 ? port : NetTransmitter::DEFAULT_PORT);
}

void LanRefresh() { NetworkGameHandler::GetInstance().RefreshLan(); }

void LanUpdateNetwork(float frameTime)
{
    NetworkGameHandler& handler = NetworkGameHandler::GetInstance();
    // The coordinator's update reads the host's messages itself once connected; before, the client's pass
    // drains the transport (discovery answers, the connection's news).
    if (handler.GetLanJoinState() != NetworkGameHandler::JOIN_CONNECTED)
        handler.GetClient().ProcessMessage();
    handler.Update(frameTime);
}

int LanHostCount() { return static_cast<int>(NetworkGameHandler::GetInstance().GetClient().GetFoundHosts().size()); }

void LanJoinFoundHost(int key)
{
    PrepareGuestJoin();
    NetworkGameHandler& handler = NetworkGameHandler::GetInstance();
    handler.GetClient().JoinLanHost(key);
    // While the state is not JOIN_CONNECTED, LanUpdateNetwork keeps running the client's
    // ProcessMessage, which is how the answer to this connection attempt gets read.
    handler.SetLanJoinState(NetworkGameHandler::JOIN_CONNECTING);
}

bool LanHasJoined()
{
    NetTransmitter* transmitter = GetNetTransmitter();
    // The null test has to come first because there may be no transmitter. A live connection alone
    // is not enough: the client must also report that it has joined.
    return transmitter && transmitter->IsConnected() && NetworkGameHandler::GetInstance().GetClient().IsJoined();
}

bool LanHostMatch()
{
    NetworkGameHandler& handler = NetworkGameHandler::GetInstance();
    // The block belongs to the handler and is filled in place, before the server starts.
    // FillLanRoomBlock also updates the match setup in the settings.
    uint8_t* block = handler.GetRoomBlock();
    FillLanRoomBlock(block);
    NetworkGameServer& server = handler.GetServer();
    // Nine guests plus the player on this machine make up the ten players written to the room
    // block. Any nonzero result counts as failure and resets the handler.
    if (server.StartLan(MultiPlayerMenuFrameWIFI::kHostedMaxGuests, 0, LanMatchPort()) != 0)
    {
        DebugLog("\nThe LAN match could not be hosted: its port is taken");
        handler.Reset();
        return false;
    }
    DebugLog("\nlistening on port %d", GetNetTransmitter()->GetBoundPort());
    GameScreen* screen = GameScreen::GetInstance();
    // The map is read back from the room block, so the match started here uses the same map the
    // block names.
    screen->mapIndex = block[ROOM_BLOCK_MAP_ID];
    if (!screen->StartGame(MultiPlayerMenuFrameWIFI::kHostedGameType, true, nullptr))
    {
        handler.Reset();
        return false;
    }
    // The mode is looked up only after StartGame has succeeded, and it may still be null. The
    // server becomes its listener.
    if (GameMode* mode = GetCurrentGameMode())
        mode->SetGameListener(&server);
    return true;
}

void LanLeave()
{
    NetworkGameHandler::GetInstance().Reset();
    StopNetTransport();
    StopNetTransport();
}
} // namespace

// The entries are matched to Network's fields by position. Several share a signature, such as
// startDiscovery, refresh and leave, so swapping them would still compile but call the wrong
// action.
const MultiPlayerMenuFrameWIFI::Network MultiPlayerMenuFrameWIFI::kDefaultNetwork = {
    &LanStartDiscovery, &LanRefresh, &LanUpdateNetwork, &LanHostCount, &LanJoinFoundHost,
    &LanHasJoined,      &StartJoinedNetworkMatch, &LanHostMatch, &LanLeave,
};
// This is a writable copy: single actions can be replaced while kDefaultNetwork keeps the
// originals to restore from.
MultiPlayerMenuFrameWIFI::Network MultiPlayerMenuFrameWIFI::s_network = MultiPlayerMenuFrameWIFI::kDefaultNetwork;

void FillLanRoomBlock(uint8_t* block)
{
    // Clearing first gives the name its terminator and leaves zero in every byte not written
    // below.
    memset(block, 0, ROOM_BLOCK_BYTES);
    GameSetupSettings& setup = GetSettings().gameSetup;
    snprintf(setup.roomName, sizeof(setup.roomName), "%s", MultiPlayerMenuFrameWIFI::kHostedRoomName);
    // The block's name keeps 31 bytes and its terminator.
    for (int i = 0; i < kLanRoomNameBytes - 1 && setup.roomName[i]; ++i)
        block[i] = static_cast<uint8_t>(setup.roomName[i]);
    block[ROOM_BLOCK_RESPAWN_TIMER] = static_cast<uint8_t>(setup.respawnTimer);
    LanPutLittle32(block + ROOM_BLOCK_TIME_LIMIT, setup.timeLimit);
    block[ROOM_BLOCK_ALLOW_TEAM_CHANGE] = setup.allowTeamChange ? 1 : 0;
    LanPutLittle32(block + ROOM_BLOCK_FLAGS, setup.flags);
    // The setup receives the same type and player limit as the block, so the local match and the
    // room description agree.
    setup.gameType = MultiPlayerMenuFrameWIFI::kHostedGameType;
    setup.maxPlayers = MultiPlayerMenuFrameWIFI::kHostedMaxPlayers;
    setup.maxFrags = 0;
    block[ROOM_BLOCK_GAME_TYPE] = MultiPlayerMenuFrameWIFI::kHostedGameType;
    block[ROOM_BLOCK_MAP_ID] = MultiPlayerMenuFrameWIFI::kHostedMapId;
    block[ROOM_BLOCK_MAX_PLAYERS] = MultiPlayerMenuFrameWIFI::kHostedMaxPlayers;
    // The one player counted is the host.
    block[ROOM_BLOCK_PLAYER_COUNT] = 1;
    LanPutLittle32(block + ROOM_BLOCK_TEAM1_ID, MultiPlayerMenuFrameWIFI::kHostedTeamIds[0]);
    LanPutLittle32(block + ROOM_BLOCK_TEAM2_ID, MultiPlayerMenuFrameWIFI::kHostedTeamIds[1]);
}

// --- the host entries ------------------------------------------------------------------------------------------

MultiPlayerMenuFrameWIFI::MPServerMenuEntry::MPServerMenuEntry(int entryKey, const uint8_t* hostRecord,
                                                               MultiPlayerMenuFrameWIFI* frame)
    : key(entryKey), owner(frame)
{
    std::snprintf(name, sizeof(name), "MPServerMenuEntry");
    // A given record must hold at least 364 bytes (kRecordBytes plus kRecordTail), as that many
    // are copied. Without one the array stays zeroed, so the name is empty and the counts read
    // 0/0.
    if (hostRecord)
        memcpy(record, hostRecord, sizeof(record));
    width = LanUX(kWidth);
    height = LanUY(kHeight);
    interactive = 1;
    // The caption line fitted to 90 % of the entry: characters go from its end, then "..." shows the cut.
    caption = MenuManager::TextOfId(0);
    CFont* font = GetFont(0);
    if (font)
    {
        // With a width of 220 pixels the text may take about 198.
        const int limit = static_cast<int>(width * kLanCaptionFit);
        bool cut = false;
        int w = 0, h = 0;
        font->MeasureString(caption.c_str(), &w, &h, true);
        // One character is dropped and the rest measured again until it fits; the empty test ends
        // the loop even if nothing fits. The dots are added after the last measurement, so their
        // width is not part of the fit.
        while (!caption.empty() && w > limit)
        {
            caption.pop_back();
            cut = true;
            font->MeasureString(caption.c_str(), &w, &h, true);
        }
        if (cut)
            caption += u"...";
    }
}

// Each byte is widened to one character unchanged. The index bound stops the loop at 32 bytes when
// the record's name has no terminating zero.
std::u16string MultiPlayerMenuFrameWIFI::MPServerMenuEntry::Name() const
{
    std::u16string out;
    for (int i = 0; i < kLanRoomNameBytes && record[i]; ++i)
        out += static_cast<char16_t>(record[i]);
    return out;
}

void MultiPlayerMenuFrameWIFI::MPServerMenuEntry::Draw()
{
    // A missing sprite only drops the background; the texts are still drawn.
    if (CSprite* menu = GetSprite(14, false, false))
        menu->DrawFrameStretched(kFrame, x, y, width, height);
    CFont* font = GetFont(0);
    if (!font)
        return;
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    // Scale and colour are stored in the font object, so they are set here instead of relying on
    // what an earlier draw left.
    font->scaleX = font->scaleY = 1.0f;
    font->SetColor(kWhite);
    const float cx = float(x + width / 2);
    font->DrawString(Name().c_str(), cx, float(y + LanUY(kLanEntryNameY)), TEXT_CENTER_X);
    font->DrawString(caption.c_str(), cx, float(y + LanUY(kLanEntryCaptionY)), TEXT_CENTER_X);
    char counts[32];
    // The player count at byte 37 comes first, then the maximum at byte 34: 3 and 10 print as
    // "3/10".
    std::snprintf(counts, sizeof(counts), "%d/%d", record[kLanRecordPlayerCount], record[kLanRecordMaxPlayers]);
    // The zeroed array and the limit of 31 copied characters keep the wide text terminated.
    char16_t wide[32] = {};
    for (int i = 0; counts[i] && i < 31; ++i)
        wide[i] = static_cast<char16_t>(counts[i]);
    font->DrawString(wide, cx, float(y + LanUY(kLanEntryCountY)), TEXT_CENTER_X);
}

bool MultiPlayerMenuFrameWIFI::MPServerMenuEntry::OnPointerDown(int px, int py)
{
    return Contains(px, py, 0, 0);
}

bool MultiPlayerMenuFrameWIFI::MPServerMenuEntry::OnPointerUp(int px, int py)
{
    // The join happens on release, and only if the release point is still within the entry; a
    // finger that slid off cancels it.
    if (!Contains(px, py, 0, 0))
        return false;
    Activate();
    return true;
}

// Goes straight to JoinHost, bypassing the duplicate check in AddHostEntry. Pressing a listed host
// can therefore try again after a join has timed out.
void MultiPlayerMenuFrameWIFI::MPServerMenuEntry::Activate()
{
    if (owner)
        owner->JoinHost(key);
}

// --- the lobby -------------------------------------------------------------------------------------------------

MultiPlayerMenuFrameWIFI* MultiPlayerMenuFrameWIFI::GetInstance() { return MenuFrameSingleton<MultiPlayerMenuFrameWIFI>::Get(); }
MultiPlayerMenuFrameWIFI* MultiPlayerMenuFrameWIFI::GetInstanceIfAny()
{
    return MenuFrameSingleton<MultiPlayerMenuFrameWIFI>::GetIfAny();
}
void MultiPlayerMenuFrameWIFI::ReleaseInstance() { MenuFrameSingleton<MultiPlayerMenuFrameWIFI>::Release(this); }

MultiPlayerMenuFrameWIFI::MultiPlayerMenuFrameWIFI() : MenuFrame("MultiPlayerMenuFrameWIFI")
{
    frameType = kFrameType;
    const int W = ScreenWidth, H = ScreenHeight;
    width = W;
    height = H;

    hostsList = new MenuPanel(nullptr, MENU_LAYOUT_ROW, W, H);
    hostsList->anchorMode = MENU_ANCHOR_FIXED;
    hostsList->baseX = 0;
    hostsList->baseY = 0;
    hostsList->marginX = LanUX(kLanListMargin);
    hostsList->marginY = LanUY(kLanListMargin);
    hostsList->spacingX = LanUX(kLanListSpacing);
    AddItem(hostsList);

    // The blank text is a placeholder; Update writes the search dots or the no-host message into
    // it.
    statusLabel = new SpriteLabel(0, u" ", nullptr, 0);
    statusLabel->anchorMode = MENU_ANCHOR_FIXED;
    statusLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    statusLabel->baseX = W / 2;
    statusLabel->baseY = H / 2;
    AddItem(statusLabel);

    // Besides showing its text, this label's visibility tells Update whether to keep animating the
    // dots.
    searchingLabel = new SpriteLabel(0, kTextSearching, nullptr, 0);
    searchingLabel->anchorMode = MENU_ANCHOR_FIXED;
    searchingLabel->baseX = LanUX(kLanSearchingX);
    searchingLabel->baseY = H - LanUY(kLanSearchingFromBottom);
    AddItem(searchingLabel);

    refreshButton = new SpriteButton(kTextSearching, nullptr);
    refreshButton->SetFont(1);
    refreshButton->anchorMode = MENU_ANCHOR_FIXED;
    refreshButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    refreshButton->baseX = LanUX(kLanButtonsInset);
    refreshButton->baseY = H - LanUY(kLanButtonsFromBottom);
    // The click callbacks are static, so the frame travels as userData and is cast back in them.
    refreshButton->userData = this;
    refreshButton->onClick = &OnRefreshClicked;
    AddItem(refreshButton);

    hostButton = new SpriteButton(kTextHost, nullptr);
    hostButton->SetFont(1);
    hostButton->anchorMode = MENU_ANCHOR_FIXED;
    hostButton->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
    hostButton->baseX = W - LanUX(kLanButtonsInset);
    hostButton->baseY = H - LanUY(kLanButtonsFromBottom);
    hostButton->userData = this;
    hostButton->onClick = &OnHostClicked;
    AddItem(hostButton);

    // Covers the whole screen and blocks input, so the lobby underneath cannot be used during a
    // join. It stays hidden until StartJoinWait.
    joinWait = new MenuPanel(nullptr, MENU_LAYOUT_STACKED, W, H);
    joinWait->anchorMode = MENU_ANCHOR_FIXED;
    joinWait->colorFill = 1;
    joinWait->fillColor[3] = kLanWaitFillAlpha;
    joinWait->blocksInput = 1;
    AddItem(joinWait);
    joinWaitBox = new MenuPanel(nullptr, MENU_LAYOUT_STACKED, W / 2, H / 2);
    joinWaitBox->anchorMode = MENU_ANCHOR_OFFSET;
    joinWaitBox->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    joinWaitBox->baseX = W / 2;
    joinWaitBox->baseY = H / 2;
    joinWaitBox->colorFill = 1;
    joinWaitBox->fillColor[3] = kLanWaitBoxAlpha;
    joinWait->AddItem(joinWaitBox);
    joinWaitLabel = new SpriteLabel(0, kTextJoining, nullptr, 0);
    joinWaitLabel->anchorMode = MENU_ANCHOR_OFFSET;
    joinWaitLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    // The label is placed within the box, which is half the screen in each direction, so a quarter
    // of the screen is the box's centre. At 960 by 640 the box is 480 by 320 and the label sits at
    // 240, 160.
    joinWaitLabel->baseX = W / 4;
    joinWaitLabel->baseY = H / 4;
    joinWaitBox->AddItem(joinWaitLabel);
    joinWait->Hide();
    BringChildToFront(joinWait);
    PrioritizeChildInput(joinWait);
    SetPosition(0, 0);
}

// The frame stays where it is; the call is repeated after the contents change so that the children
// are placed again.
void MultiPlayerMenuFrameWIFI::Relayout() { SetPosition(0, 0); }

int MultiPlayerMenuFrameWIFI::EntryCount() const { return hostsList ? hostsList->children.Length() : 0; }

// Gives null when there is no list or the child is not a host entry, so callers must test the
// result.
MultiPlayerMenuFrameWIFI::MPServerMenuEntry* MultiPlayerMenuFrameWIFI::EntryAt(int index) const
{
    return hostsList ? dynamic_cast<MPServerMenuEntry*>(hostsList->GetChild(index)) : nullptr;
}

void MultiPlayerMenuFrameWIFI::OnEnter()
{
    MenuFrame::OnEnter();
    firstHostIndex = 0;
    joinedKeys.Clear();
    joinWait->Hide();
    // Discovery must start before OnRefresh below, because the default action resets the handler
    // and a later reset would undo the refresh.
    s_network.startDiscovery();
    state = STATE_LISTING;
    Relayout();
    hostButton->UpdateSize();
    hostButton->baseX = ScreenWidth - LanUX(kLanButtonsInset);
    OnRefresh();
}

// The network is not stopped here but in Back, so leaving the lobby another way does not cut the
// connection.
void MultiPlayerMenuFrameWIFI::OnLeave()
{
    joinWait->Hide();
    state = STATE_LISTING;
    MenuScreen::GetInstance()->sceneRenderFlag = true;
}

void MultiPlayerMenuFrameWIFI::Back()
{
    // Going back comes first because the check below asks which frame has become current.
    MenuManager::GetInstance()->GoBack();
    s_network.leave();
    // The entry frame below would hand over to this lobby again at once.
    if (MultiPlayerMenuFrame* entry = GetMultiPlayerMenuFrameIfAny())
        if (MenuManager::GetInstance()->GetCurrentFrame() == entry)
            entry->handOverPending = false;
}

void MultiPlayerMenuFrameWIFI::OnRefresh()
{
    statusLabel->Show();
    // Keys are indices into the client's host list, which the refresh starts anew. An old entry
    // left here could share a key with a new host, and AddHostEntry would then return it without
    // joining.
    hostsList->RemoveAllChildren(true);
    hostsList->ResetScroll(false);
    s_network.refresh();
    timer = kSearchSeconds;
    state = STATE_SEARCHING;
    searchingLabel->Show();
    Relayout();
    firstHostIndex = 0;
}

// A known key returns its entry without joining again. AddNewHosts relies on this, since it offers
// the same indices frame after frame.
MultiPlayerMenuFrameWIFI::MPServerMenuEntry* MultiPlayerMenuFrameWIFI::AddHostEntry(const uint8_t* record, int key)
{
    for (int i = 0; i < EntryCount(); ++i)
        if (MPServerMenuEntry* entry = EntryAt(i); entry && entry->key == key)
            return entry;
    MPServerMenuEntry* entry = new MPServerMenuEntry(key, record, this);
    hostsList->AddItem(entry);
    // Hiding this label also stops Update from writing search dots into the status label.
    searchingLabel->Hide();
    statusLabel->Hide();
    Relayout();
    DebugLog("\nLAN lobby: host %d answered: joining it", key);
    JoinHost(key);
    return entry;
}

void MultiPlayerMenuFrameWIFI::JoinHost(int key)
{
    // Joining the same host again adds its key a second time.
    joinedKeys.Add(key);
    s_network.joinHost(key);
    StartJoinWait();
}

void MultiPlayerMenuFrameWIFI::StartJoinWait()
{
    // Replaces whatever was left of the search time; a failed join goes back to listing, not to
    // the search.
    timer = kJoinSeconds;
    state = STATE_JOINING;
    joinWait->Show();
    joinWaitLabel->SetTextId(kTextJoining);
}

// OnEnter and OnRefresh set firstHostIndex to 0, so known hosts are passed over by key in
// AddHostEntry. This is not called while joining, so hosts that answer during the wait are picked
// up once it has failed.
void MultiPlayerMenuFrameWIFI::AddNewHosts()
{
    const int count = s_network.hostCount();
    // Hosts that answered together are all listed; each new one is joined in turn, the last one asked
    // being the one the wait is for.
    for (int index = firstHostIndex; index < count; ++index)
        AddHostEntry(nullptr, index);
}

int MultiPlayerMenuFrameWIFI::DotCount(float secondsLeft)
{
    const int whole = static_cast<int>(secondsLeft);
    const int step = static_cast<int>(kSearchSeconds) - whole;
    // Adding 3 before the second remainder keeps the result between 1 and 3 even when more than
    // ten seconds are left: 30 gives step -20, then 1, then two dots.
    return ((step % 3) + 3) % 3 + 1;
}

void MultiPlayerMenuFrameWIFI::Update()
{
    MenuContainer::Update();
    // Runs before the state is examined, so a host found or a join accepted in this pass is acted
    // on in the same frame.
    s_network.update(FrameTime);
    switch (state)
    {
    case STATE_LISTING: AddNewHosts(); break;
    case STATE_SEARCHING:
        timer -= FrameTime;
        if (timer <= 0.0f)
        {
            searchingLabel->Hide();
            state = STATE_LISTING;
            // The message stays because the searching label is now hidden and the dots below are
            // skipped. Listing still looks for hosts, so a late answer is joined too.
            statusLabel->SetTextId(kTextNoHost);
        }
        AddNewHosts();
        break;
    case STATE_JOINING:
        timer -= FrameTime;
        // Tested before the timeout, so a join completed in the last frame still counts. Returning
        // at once keeps the failure alert from following it.
        if (s_network.hasJoined())
        {
            s_network.startMatch();
            return;
        }
        if (timer <= 0.0f)
        {
            // The entry stays in the list, so this host is not joined again by itself; pressing
            // the entry or refreshing does that.
            state = STATE_LISTING;
            joinWait->Hide();
            MenuManager::GetInstance()->ShowAlertById(kTextJoinFailed);
        }
        break;
    default: break;
    }
    if (searchingLabel->visible)
    {
        std::u16string text = MenuManager::TextOfId(kTextSearchDots);
        text += u"\n";
        text.append(static_cast<size_t>(DotCount(timer)), u'.');
        statusLabel->SetText(text.c_str());
    }
}

void MultiPlayerMenuFrameWIFI::HostLanMatch() { s_network.hostMatch(); }

// The pointer must be exactly the frame stored in userData by the constructor, as the cast from
// void* checks nothing.
void MultiPlayerMenuFrameWIFI::OnRefreshClicked(void* frame) { static_cast<MultiPlayerMenuFrameWIFI*>(frame)->OnRefresh(); }
void MultiPlayerMenuFrameWIFI::OnHostClicked(void* frame) { static_cast<MultiPlayerMenuFrameWIFI*>(frame)->HostLanMatch(); }
