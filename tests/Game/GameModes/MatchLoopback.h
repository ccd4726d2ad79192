#pragma once
// A host and a guest match in one process: each side's mode with its own used-id table (Enter makes one
// current), and the loopback listener that collects, after each host step, the full state of every enabled
// tank, boat and airplane for the guest to read.
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/utils/DataBuffer.h"

#include <vector>

// One match of the process: its mode and its own used-id table.
template <class Mode> struct MatchSide
{
    Mode* mode = nullptr;
    uint8_t ids[MAX_GAMEOBJECT_ID] = {};
};

// Makes a side current with its own object ids; the previous side's are put away. `current` tracks it.
template <class Side> void EnterSide(Side*& current, Side& side)
{
    if (current == &side)
        return;
    if (current)
        ExchangeObjectIds(current->ids);
    ExchangeObjectIds(side.ids);
    ExchangeCurrentGameMode(side.mode);
    current = &side;
}

// What the host's listener hands the guest after each step: a replicated object's full state.
struct Movement
{
    int id;
    std::vector<uint8_t> bytes;
};

class LoopbackListener : public IGameListener
{
public:
    void OnObjectStateChanged(GameObject*, int32_t, const HitInfo*, bool) override {}
    void Update(int phase) override
    {
        GameMode* mode = GetCurrentGameMode();
        if (phase != 1 || !mode)
            return;
        for (GameObject* object : mode->GetObjects())
        {
            if (!object->AsTank() && !object->AsBoat() && !object->AsAirplane())
                continue;
            Movement m{object->GetId(), std::vector<uint8_t>(1024)};
            DataBuffer writer(m.bytes.data(), static_cast<int>(m.bytes.size()));
            bool full = false;
            object->WriteFullState(writer, full);
            m.bytes.resize(static_cast<size_t>(writer.GetPos()));
            if (!m.bytes.empty())
                queue.push_back(std::move(m));
        }
    }
    void OnClientObject(GameActor* actor) override { substitutes.push_back(actor); }
    // Hands every collected state to the object of its id in the current (guest's) mode.
    void Deliver(GameMode* guest) { Deliver(guest, queue); }
    // Hands the given states (a delayed batch, say) to the objects of their ids in the guest's mode.
    static void Deliver(GameMode* guest, std::vector<Movement>& states)
    {
        for (const Movement& m : states)
            if (GameObject* object = guest->FindEntryById(static_cast<uint16_t>(m.id)))
            {
                DataBuffer reader(static_cast<const void*>(m.bytes.data()), static_cast<int>(m.bytes.size()));
                object->ReadFullState(reader);
            }
        states.clear();
    }

    std::vector<Movement> queue;
    std::vector<GameActor*> substitutes;
};
