#pragma once
// The local-network lobby (frame type 25). On entry it starts the match client's discovery and searches for
// 10 s; every host that answers gets an entry and is joined at once (the first found first); once the match
// client has joined a host the host's match starts here as its guest. A join that does not complete within
// 30 s ends with alert 301 and the lobby lists again. The Host button instead hosts a match of kind 6 on map 0
// for 10 players on this machine and starts it at once. Made on first use; ReleaseInstance deletes it.
#include "Menus/BaseMenuFrame.h"

#include <cstdint>
#include <string>

class MenuPanel;
class SpriteButton;
class SpriteLabel;

class MultiPlayerMenuFrameWIFI : public MenuFrame
{
public:
    static constexpr int kFrameType = 25;
    static constexpr int kTextSearching = 236; // also the Refresh button's caption
    static constexpr int kTextHost = 163;
    static constexpr int kTextJoining = 296;
    static constexpr int kTextJoinFailed = 301;
    static constexpr int kTextSearchDots = 461;
    static constexpr int kTextNoHost = 464;
    static constexpr float kSearchSeconds = 10.0f;
    static constexpr float kJoinSeconds = 30.0f;

    // What Host puts in the room block and the match setup.
    static constexpr const char* kHostedRoomName = "DALUN";
    static constexpr int kHostedGameType = 6;
    static constexpr int kHostedMapId = 0;
    static constexpr int kHostedMaxPlayers = 10;
    static constexpr int kHostedMaxGuests = 9;
    static constexpr int32_t kHostedTeamIds[2] = {456, 789456};

    enum State
    {
        STATE_LISTING = 0,
        STATE_SEARCHING = 1,
        STATE_JOINING = 3,
    };

    // One found host: its index in the match client's host list, the host record (none from discovery: the
    // name and counts stay empty) and one caption line.
    class MPServerMenuEntry : public MenuItem
    {
    public:
        static constexpr int kRecordBytes = 360;
        static constexpr int kRecordTail = 4;
        static constexpr int kFrame = 110;
        static constexpr int kWidth = 220, kHeight = 300; // units
        MPServerMenuEntry(int key, const uint8_t* record, MultiPlayerMenuFrameWIFI* owner);
        void Draw() override;
        bool OnPointerDown(int px, int py) override;
        bool OnPointerUp(int px, int py) override;
        void Activate() override;
        bool IsInteractive() override { return true; }
        // The record's name (single-byte text up to its first zero, within the room name's 32 bytes).
        std::u16string Name() const;
        int key = -1;
        uint8_t record[kRecordBytes + kRecordTail] = {};
        std::u16string caption;
        MultiPlayerMenuFrameWIFI* owner = nullptr;
    };

    static MultiPlayerMenuFrameWIFI* GetInstance();
    static MultiPlayerMenuFrameWIFI* GetInstanceIfAny();
    void ReleaseInstance() override;
    void OnEnter() override;
    void OnLeave() override;
    void Update() override;
    void Back() override;

    // The entry of that key, else a new one (joined at once).
    virtual MPServerMenuEntry* AddHostEntry(const uint8_t* record, int key);
    // Joins the found host of that key: the match client connects, the coordinator's LAN join state 3, the
    // wait shown.
    void JoinHost(int key);
    void StartJoinWait();
    void OnRefresh();
    void HostLanMatch();
    // The search text's run of dots for the whole seconds left: 1, 2, 3, 1, ...
    static int DotCount(float secondsLeft);
    int EntryCount() const;
    MPServerMenuEntry* EntryAt(int index) const;

    // How the lobby acts on the network (tests replace it). The defaults drive the coordinator and its match
    // client and host.
    struct Network
    {
        // The coordinator reset, then the match client's discovery started.
        void (*startDiscovery)();
        // The found hosts forgotten and the discovery pings sent again.
        void (*refresh)();
        // Once a frame: the match client's LAN update (answers merged into its host list, the join's messages).
        void (*update)(float frameTime);
        int (*hostCount)();
        // The guest's join filled, the match client connects to the found host of that index.
        void (*joinHost)(int key);
        // A transport exists, is connected and the match client has been accepted by the host.
        bool (*hasJoined)();
        // The received match starts with the client as its listener; false when it cannot.
        bool (*startMatch)();
        // The host started (at most nine guests) and the match of the filled setup started with the host as
        // its listener; false when the host could not start.
        bool (*hostMatch)();
        // The lobby is left by its back: coordinator reset, transport stopped.
        void (*leave)();
    };
    static Network s_network;
    static const Network kDefaultNetwork;

    int state = STATE_LISTING;
    float timer = 0.0f;
    int firstHostIndex = 0;
    Array<int> joinedKeys; // in the order they were joined
    MenuPanel* hostsList = nullptr;
    SpriteLabel* statusLabel = nullptr;
    SpriteLabel* searchingLabel = nullptr;
    SpriteButton* refreshButton = nullptr;
    SpriteButton* hostButton = nullptr;
    MenuPanel* joinWait = nullptr;
    MenuPanel* joinWaitBox = nullptr;
    SpriteLabel* joinWaitLabel = nullptr;

private:
    MultiPlayerMenuFrameWIFI();
    friend class MenuFrameSingleton<MultiPlayerMenuFrameWIFI>;
    void Relayout();
    void AddNewHosts();
    static void OnRefreshClicked(void* frame);
    static void OnHostClicked(void* frame);
};

// Fills the room block as a LAN host: name "DALUN", the match setup's respawn timer, time limit, team change
// and flags, game type 6 on map 0, 10 players, player count 1, team ids 456 and 789456; the match setup gets
// the name, kind 6, 10 players and no frag limit.
void FillLanRoomBlock(uint8_t* block);
