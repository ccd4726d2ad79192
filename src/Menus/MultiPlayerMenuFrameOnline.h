#pragma once
// The online room lobby (frame type 26). On entry it shows the wait popup and, two frames later, connects to
// the room server; then it either lets the coordinator join the first listed room (quick join) or lists the
// rooms: a picked room shows its details and players, Join joins it, the wait popup counts the seconds and
// shows the room's statistics until the host starts, and the match starts here as the host's guest.
//
// The lobby reaches the room server through RoomLink: by default the coordinator and its room connection
// (tests replace it). Room-server data (room records, users lists, statistics) is read only within
// the bytes received. Texts from the server are shown as data, never used as a format. One instance, made on
// first use; ReleaseInstance deletes it.
#include "SDK/DataStructures/Array.h"
#include "SDK/Menus/MenuFrame.h"
#include "SDK/Menus/MenuFrameSingleton.h"
#include "SDK/Menus/menu_controls/SpriteKeyboard.h"
#include "SDK/Network/RoomServerConnection.h"

#include <cstdint>
#include <string>

class LobbyPlayerButton;
class MapInfoCfg;
class MenuPanel;
class ResizableSpriteButton;
class SpriteButton;
class SpriteLabel;

// Bytes of the room-creation parameters an opener may hand over.
constexpr int ROOM_CREATE_PARAMS_SIZE = 200;

// The room-server data the lobby reads (little-endian).
namespace room_data
{
constexpr int kRecordBytes = 566; // a room of the room list; shorter ones are ignored
constexpr int kRecordRoomId = 2;
constexpr int kRecordPlayers = 4;
constexpr int kRecordMaxPlayers = 5;
constexpr int kRecordName = 10;
constexpr int kRecordNameBytes = 34;
constexpr int kRecordBlockLength = 44;
constexpr int kRecordBlock = 46;
constexpr int kRecordOrder = 558;
constexpr int kRecordAge = 562;
constexpr int kListedBlockLength = 362;
constexpr int kMaxListed = 16; // players a users list or statistics packet has room for
constexpr int kNameBytes = 32;
constexpr int kUsersCount = 2;
constexpr int kUsersNames = 515;
constexpr int kStatsFirst = 2, kStatsThird = 4, kStatsSecond = 6, kStatsListFlag = 8;
constexpr int kStatsLevelLow = 72, kStatsLevelHigh = 73, kStatsCount = 78;
constexpr int kStatsRecords = 79, kStatsRecordBytes = 32;
constexpr int kStatsNames = 591, kStatsUserIds = 1103;
} // namespace room_data

class MultiPlayerMenuFrameOnline : public MenuFrame, public IKeyboardListener
{
public:
    static constexpr int kFrameType = 26;
    static constexpr int kPlayerRows = 14;
    static constexpr int kRoomNameToJoin = 36; // with the terminator: at most 35 bytes are kept
    static constexpr float kLobbyLimit = 240.0f;   // seconds in the lobby before it gives up
    static constexpr float kFailLimit = 2.0f;      // seconds of a failed connection before it gives up
    static constexpr float kJoinWaitLimit = 60.0f; // seconds after a join without the match starting
    // Texts.
    static constexpr int kTextRoomCaption = 0;
    static constexpr int kTextCancel = 128;
    static constexpr int kTextPlayersWait = 181;
    static constexpr int kTextJoin = 235;
    static constexpr int kTextEmptyList = 236;
    static constexpr int kTextPlayers = 237;
    static constexpr int kTextConnecting = 294;
    static constexpr int kTextJoiningRoom = 295;
    static constexpr int kTextJoining = 296;
    static constexpr int kTextConnectionLost = 297;
    static constexpr int kTextNoConnection = 298;
    static constexpr int kTextJoinFailed = 299;
    static constexpr int kTextQuickJoin = 304;
    static constexpr int kTextFull = 354;
    static constexpr int kTextSearching = 461;
    static constexpr int kTextGameMode = 463;
    static constexpr int kTextClassFirst = 732;
    static constexpr int kTextDuration = 935;
    static constexpr int kTextNobodyCame = 1676;
    static constexpr int kTextStatsSecond = 1682, kTextStatsFirst = 1683, kTextStatsThird = 1684;
    static constexpr int kTextLevelRange = 1685, kTextPlayerCount = 1686, kTextWaitTime = 1687;
    static constexpr int kTextServerBusy = 1780;

    // The room-server side the lobby drives (tests replace it). The defaults stand for a build without a room
    // server: the connection fails at once and nothing else happens.
    struct RoomLink
    {
        // Starts the connection; false when it failed at once.
        bool (*connect)(bool autoJoin, const uint8_t* createParams);
        bool (*isConnected)();
        // 0 on success.
        int (*joinRoom)(int roomId);
        int (*joinRoomByName)(const char* name);
        void (*leaveRoom)();
        void (*refreshRooms)();
        void (*disconnect)();
        // Once a frame in the connected phase: the coordinator's and the transport's updates.
        void (*update)(float frameTime);
        // A transport exists, is connected and the match client has been accepted by the host.
        bool (*hasJoinedHost)();
        bool (*startMatch)();
    };
    static RoomLink s_link;
    // The room server through the coordinator (the default), and a link that fails at once.
    static const RoomLink kRoomServer;
    static const RoomLink kNoRoomServer;

    // One room of the room list: a copy of its record, two caption lines and the restriction text.
    class MPServerMenuEntry : public MenuItem
    {
    public:
        static constexpr int kWidth = 220, kHeight = 330; // units
        explicit MPServerMenuEntry(MultiPlayerMenuFrameOnline* owner);
        void SetRoom(const uint8_t* record);
        void Draw() override;
        bool OnPointerDown(int px, int py) override;
        bool OnPointerUp(int px, int py) override;
        void Activate() override;
        bool IsInteractive() override { return true; }
        int RoomId() const;
        int Players() const { return record[room_data::kRecordPlayers]; }
        int MaxPlayers() const { return record[room_data::kRecordMaxPlayers]; }
        uint32_t Order() const;
        int32_t AgeSeconds() const;
        const uint8_t* Block() const { return record + room_data::kRecordBlock; }
        int32_t FilterType() const;
        // The line step of the entry's text: 28 units with a restriction shown, else 45.
        int LineStep() const;

        uint8_t record[room_data::kRecordBytes] = {};
        std::u16string captionLine1, captionLine2, restriction;
        MultiPlayerMenuFrameOnline* owner = nullptr;
    };

    // One row of the room's players.
    class RoomPlayer : public MenuItem
    {
    public:
        static constexpr int kNameChars = 63;
        RoomPlayer();
        void Draw() override;
        void SetName(const std::u16string& text);
        std::u16string name;
    };

    void ReleaseInstance() override;
    // Keeps a copy of the parameters (null: none) and whether they were given.
    void SetRoomCreateParams(const uint8_t* params, uint32_t extra);

    void Draw() override;
    void Update() override;
    void OnEnter() override;
    void OnLeave() override;
    void Back() override;
    bool OnBackKey() override { return true; }

    // --- the room events the coordinator forwards ----------------------------------------------------------------
    // A room of the room list (message 148): an entry made or refreshed.
    virtual void UpdateListItems(const uint8_t* record, int length);
    // Challenges (messages 199, 198, 200/201, 202/204): the platoon lobby's.
    virtual void OnChallengeInvitation(const uint8_t*, int) {}
    virtual void OnChallengeStatus(const uint8_t*, int) {}
    virtual void OnChallengeAnswer(const uint8_t*, int) {}
    virtual void OnChallengeEnded(const uint8_t*, int) {}
    virtual void OnUsersListBegin();
    // A server text (messages 163 to 165), shown as it came; "Server busy" gives alert 1780.
    virtual void OnServerBusy(const char16_t* text);
    // The players of the room (message 166).
    virtual void OnUsersList(const uint8_t* data, int length);
    virtual void OnServerFailure();
    // The connection stands.
    virtual void RoomEvent10();
    virtual void RoomEvent11(const uint8_t*, int) {}
    // Failures, platoon members, answers and chat: nothing here (the platoon lobby acts on them).
    virtual void OnRoomFailed(uint16_t) {}
    virtual void OnSquadMemberJoined(const uint8_t*, int) {}
    virtual void OnSquadMemberChanged(const uint8_t*, int) {}
    virtual void OnRequestAnswer(const uint8_t*, int, int) {}
    virtual void OnSquadMemberLeft(const uint8_t*, int) {}
    virtual void RoomEvent17() {}
    virtual void OnChatMessage(const uint8_t*, int, const char*) {}
    virtual void OnPlatoonInvitation(const uint8_t*, int) {}
    virtual void OnPlatoonInvitationRejected(const uint8_t*, int) {}
    virtual void RoomEvent21(uint8_t) {}
    // The statistics of the room being joined (message 192).
    virtual void RoomEvent22(const uint8_t* data, int length);
    // Messages 193 to 196.
    virtual void OnLobbyEvent(int id);
    virtual void OpenInGameOnline();
    virtual void TraceBack();
    virtual void RequestLeave() { leaveRequest = 1; }
    virtual void ReshowRoomInfo();
    virtual void ShowJoinWait();

    void ShowWaitPopup(bool show);
    void ShowRoomInfo(MPServerMenuEntry* entry);
    void HideRoomInfo();
    void OnJoinPressed();
    void OnInfoBack();
    void ClearRoomList();
    int RoomCount() const;
    MPServerMenuEntry* RoomAt(int index) const;
    // "<1 min" below a second, else whole minutes.
    static std::u16string DurationText(int32_t ageSeconds);
    // The room details' map picture (sprite 16) of a missions-list entry: its region's picture, as the play
    // page shows it (region + 10); frame 10 for no entry, no region or a frame the sheet lacks.
    static constexpr int kMapPictureNone = 10;
    static constexpr int kMapPictureRegionBase = 10;
    static int MapPictureFrame(const MapInfoCfg* map, int frameCount);
    // The restriction text of a room block: filter type 1 a plane's short name, 2 a class, 3 "NO " and a class.
    static std::u16string RestrictionText(const uint8_t* block);

    // IKeyboardListener: a typed room name joins that room.
    void OnKey(int, int) override {}
    void OnTextEntered(const char16_t* text) override;
    void OnKeyboardClosed(const char16_t*) override { roomNameToJoin[0] = 0; }

    uint8_t autoJoin = 0;
    uint8_t requestedGameType = 0;
    uint8_t connecting = 0;
    int connectCountdown = 0;
    int joinCountdown = 0;
    int leaveRequest = 0;
    uint8_t joined = 0;
    uint8_t failed = 0;
    uint8_t lobbyLimited = 1;
    uint8_t sortPending = 0;
    float failTimer = 0.0f, lobbyTimer = 0.0f, waitSeconds = 0.0f, joinWaitTimer = 0.0f, totalTime = 0.0f;
    MPServerMenuEntry* selectedRoom = nullptr;
    char roomNameToJoin[kRoomNameToJoin] = {};
    // When present, the connection creates a room with these instead of joining one.
    uint8_t roomCreateParams[ROOM_CREATE_PARAMS_SIZE] = {};
    uint32_t roomCreateExtra = 0;
    uint8_t hasRoomCreateParams = 0;
    // What the online-play actions ask of the lobby: the room mode (OpenOnlinePlay sets 0) and a pending
    // request, raised by the online-play gate, which the lobby clears once it has acted on it.
    int32_t roomMode = 0;
    uint8_t pending = 0;

    MenuPanel* roomList = nullptr;
    SpriteLabel* emptyListLabel = nullptr;
    MenuPanel* waitPopup = nullptr;
    MenuPanel* waitBox = nullptr;
    SpriteLabel* waitTitle = nullptr;
    SpriteLabel* waitStatus = nullptr;
    ResizableSpriteButton* cancelButton = nullptr;
    MenuPanel* statsPanel = nullptr;
    SpriteLabel* statsValues[3] = {};
    SpriteLabel* secondsLabel = nullptr;
    SpriteLabel* levelRangeLabel = nullptr;
    SpriteLabel* statsPlayersLabel = nullptr;
    MenuPanel* roomInfo = nullptr;
    SpriteButton* mapPicture = nullptr;
    SpriteLabel* modeTitle = nullptr;
    SpriteLabel* playersLabel = nullptr;
    SpriteLabel* durationLabel = nullptr;
    MenuPanel* playersList = nullptr;
    RoomPlayer* playerRows[kPlayerRows] = {};
    SpriteLabel* playersPlaceholder = nullptr;
    ResizableSpriteButton* joinButton = nullptr;
    ResizableSpriteButton* infoBackButton = nullptr;
    SpriteButton* backCatcher = nullptr;

protected:
    // The platoon lobby builds the same controls under its own name.
    explicit MultiPlayerMenuFrameOnline(const char* frameName);

private:
    friend class MenuFrameSingleton<MultiPlayerMenuFrameOnline>;
    MultiPlayerMenuFrameOnline();
    void BuildWaitPopup();
    void BuildRoomInfo();
    void SortRooms();
    void GiveUp();
    void FillHello(RoomHelloFields& hello) const;
    void ApplyLoadingScreenRule();
    void ConnectStep();
    void ConnectedStep();
    static void OnCancelClicked(void* frame);
    static void OnJoinClicked(void* frame);
    static void OnInfoBackClicked(void* frame);
};

// The lobby, made on first use.
MultiPlayerMenuFrameOnline* GetMultiPlayerMenuFrameOnline();
// Gets the lobby, stores the room-creation parameters (ROOM_CREATE_PARAMS_SIZE bytes and the word after
// them, or none) and shows it with the current frame kept in the history (making the menu manager when
// there is none yet).
void OpenMultiPlayerMenuFrameOnline(const uint8_t* roomParams, uint32_t extra);
