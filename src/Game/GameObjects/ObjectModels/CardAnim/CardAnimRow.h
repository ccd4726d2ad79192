#pragma once
// CardAnimRow: a row of face-down 3D cards under a fixed camera, playing group animations: every card face
// up, flip one after another, shuffle (gather and spread three times), reveal one or all in turn, flip all
// but one. A self-contained widget for showing card packs.
#include <cstdint>

#include "SDK/DataStructures/Array.h"
#include "SDK/math/Matrix.h"

class CardAnim;

class CardAnimRow
{
  public:
    enum State : int32_t
    {
        STATE_IDLE = 0,
        STATE_RESET = 1,
        STATE_FLIP_IN_TURN = 2,
        STATE_GATHER = 3,
        STATE_SPREAD = 4,
        STATE_REVEAL_ONE = 5,
        STATE_REVEAL_IN_TURN = 6,
        STATE_FLIP_EXCEPT = 7,
    };
    static constexpr float kCardSpacing = 15.0f;
    static constexpr float kShufflePhase = 0.25f; // seconds of one gather or spread
    static constexpr int kShuffleRounds = 3;

    CardAnimRow() = default;
    ~CardAnimRow() { Clear(); }
    CardAnimRow(const CardAnimRow&) = delete;
    CardAnimRow& operator=(const CardAnimRow&) = delete;

    // Appends the script's card (nothing when it cannot be loaded).
    void AddCard();
    void Clear();
    // The row's x of card i of n: a centred row, kCardSpacing apart.
    static float CardX(int i, int n)
    {
        return (kCardSpacing - kCardSpacing * float(n)) / 2.0f + kCardSpacing * float(i);
    }
    // Places the cards in their row and builds the camera for the device's viewport.
    void Layout();
    void Update();
    void Render();

    void ResetAll() { Enter(STATE_RESET, 0); }
    void FlipAllInTurn() { Enter(STATE_FLIP_IN_TURN, 0); }
    void Shuffle()
    {
        Enter(STATE_GATHER, 0);
        repeats = 0;
    }
    void RevealOne(int i) { Enter(STATE_REVEAL_ONE, i); }
    void RevealAllInTurn() { Enter(STATE_REVEAL_IN_TURN, 0); }
    void FlipAllExcept(int i) { Enter(STATE_FLIP_EXCEPT, i); }

    Array<CardAnim*> cards; // owned
    Matrix camera;
    int32_t state = STATE_IDLE;
    float timer = 0.0f;
    int32_t index = 0;
    int32_t repeats = 0;
    bool enabled = false;

  private:
    void Enter(int32_t s, int32_t i)
    {
        state = s;
        index = i;
        timer = 0.0f;
    }
    void Play(int card, int clip);
    bool Busy(int card) const;
    void StepState(float dt);
};
