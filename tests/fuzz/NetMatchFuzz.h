#pragma once
// What the match-packet targets share: a small match of three participants built afresh for every input (the
// local one, the other human, a computer tank; each an object with its actor, score and network player, the
// second with a gun), and the input cut into packets.
//
// Input layout: records of one cid byte, a uint16 length (little-endian) and that many packet bytes, until the
// input ends (a record cut short takes what is left).
#include "FuzzSupport.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/Network/NetworkGame.h"
#include "Game/Network/NetworkPlayer.h"
#include "Game/Network/PlayerStats.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz
{
// A gun that may always fire and only counts its shots (a real one needs the match's scene for its effects).
struct CountingGun : ProjectileGun
{
    int fired = 0;
    bool IsReady() override { return true; }
    bool FireAt(const Vector3&, const Vector3&) override
    {
        ++fired;
        return true;
    }
};

class NetMatchFixture
{
public:
    static constexpr int kParticipants = 3;
    // Target ids and cids of the three participants.
    static constexpr int kTargets[kParticipants] = {5, 6, 7};

    // cids: the first participant's, the second's (the third is a computer tank, 255).
    void Build(uint8_t firstCid, uint8_t secondCid)
    {
        if (!m_mode)
        {
            m_mode = new GameMode();
            SetCurrentGameMode(m_mode);
        }
        const uint8_t cids[kParticipants] = {firstCid, secondCid, NET_CID_NONE};
        for (int i = 0; i < kParticipants; ++i)
        {
            GameObject* object = new GameObject();
            object->SetId(kTargets[i]);
            GameActor* actor = new GameActor();
            m_scores[i] = new GameScore();
            actor->SetScore(m_scores[i]);
            actor->SetObject(object);
            object->SetActor(actor);
            actor->SetReady(true);
            m_mode->AddActor(actor);
            m_mode->AddObject(object);
            NetworkPlayer* player = new NetworkPlayer(cids[i]);
            player->Link(actor);
            if (i == 1)
                object->AddWeaponEntry(new CountingGun());
        }
    }

    // Takes every object and actor left (messages may have removed some) out of the match and deletes them.
    void TearDown()
    {
        DeleteAllNetworkPlayers();
        ResetPlayerStats();
        std::vector<GameObject*> objects;
        for (GameObject* object : m_mode->GetObjects())
            objects.push_back(object);
        for (GameObject* object : objects)
        {
            if (GameActor* actor = object->GetActor())
            {
                object->SetActor(nullptr);
                actor->SetObject(nullptr);
                if (m_mode->GetPlayerActor() == actor)
                    m_mode->SetPlayerActor(nullptr);
                m_mode->RemoveActor(actor);
                delete actor;
            }
            std::vector<Weapon*> weapons;
            for (Weapon* weapon : object->GetWeapons())
                weapons.push_back(weapon);
            for (Weapon* weapon : weapons)
                object->RemoveWeapon(weapon);
            m_mode->RemoveObject(object);
            delete object;
        }
        std::vector<GameActor*> actors;
        for (GameActor* actor : m_mode->GetActors())
            actors.push_back(actor);
        for (GameActor* actor : actors)
        {
            m_mode->RemoveActor(actor);
            delete actor;
        }
        // Last: an actor deleted by a message or above has let go of its score.
        for (GameScore*& score : m_scores)
        {
            delete score;
            score = nullptr;
        }
    }

    GameMode* Mode() const { return m_mode; }

private:
    GameMode* m_mode = nullptr;
    GameScore* m_scores[kParticipants] = {};
};

// Calls handle(cid, bytes, length) for every record of the input.
template <class Handle> void ForEachPacket(const uint8_t* data, size_t size, Handle&& handle)
{
    size_t at = 0;
    while (at + 3 <= size)
    {
        const uint8_t cid = data[at];
        size_t length = data[at + 1] | (size_t(data[at + 2]) << 8);
        at += 3;
        if (length > size - at)
            length = size - at;
        // Each packet in a buffer of its own, so that a read past its end is seen.
        std::vector<uint8_t> packet(data + at, data + at + length);
        handle(cid, packet.data(), static_cast<int>(packet.size()));
        at += length;
    }
}
} // namespace fuzz
