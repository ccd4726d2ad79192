/*
 * Runs group animations over a row of cards as a small state machine. The methods in the header
 * only set state, index and timer; each Update then advances the machine by one step and steps the
 * cards, and Render draws them under the row's own camera. Layout has to follow the adding of
 * cards, since it places them and builds that camera. Update and Render do nothing until enabled
 * is set.
 */
#include "Game/GameObjects/ObjectModels/CardAnim/CardAnimRow.h"

#include "Game/GameObjects/ObjectModels/CardAnim/CardAnim.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/RenderStates.h"

#include <cmath>

void CardAnimRow::AddCard()
{
    if (CardAnim* card = CardAnim::Load())
        cards.Add(card);
}

void CardAnimRow::Clear()
{
    for (CardAnim* card : cards)
        delete card;
    cards.Free();
}

void CardAnimRow::Layout()
{
    // Three cards stand at x = -15, 0 and 15.
    const int n = cards.Length();
    for (int i = 0; i < n; ++i)
        cards[i]->SetTransform(MakeTranslationMatrix(Vector3(CardX(i, n), 0.0f, 0.0f)));
    float w = float(ScreenWidth), h = float(ScreenHeight);
    if (Graphics* device = Graphics::GetInstance())
    {
        // An empty viewport falls back to the screen size.
        const RenderRect& v = device->GetViewport();
        if (v.width > 0 && v.height > 0)
            w = float(v.width), h = float(v.height);
    }
    // The matrix holds projection and view together, which is why Render sets it as the view and
    // leaves the projection at identity.
    camera = Matrix::MakePerspective(float(M_PI) / 4.0f, h > 0.0f ? w / h : 1.0f, 0.01f, 1000.0f);
    camera.RotateX(1.0f);
    camera.Translate(0.0f, -60.0f, -40.0f);
}

void CardAnimRow::Play(int card, int clip)
{
    // An index outside the row is ignored here and counts as not busy in Busy, so RevealOne with a
    // bad index goes idle in its first step.
    if (card >= 0 && card < cards.Length())
        cards[card]->PlayClip(clip, 1.0f);
}

bool CardAnimRow::Busy(int card) const
{
    return card >= 0 && card < cards.Length() && cards[card]->IsPlaying();
}

void CardAnimRow::StepState(float dt)
{
    const int n = cards.Length();
    switch (state)
    {
    case STATE_RESET:
        for (int i = 0; i < n; ++i)
            Play(i, CardAnim::IDLE_UP);
        state = STATE_IDLE;
        break;
    case STATE_FLIP_IN_TURN:
        // A timer of exactly zero marks the first step of a card, so its clip is started once. A
        // step with dt = 0 would leave the mark and start the clip again.
        if (timer == 0.0f)
            Play(index, CardAnim::FLIP_DOWN);
        timer += dt;
        if (Busy(index))
            break;
        if (index < n - 1)
        {
            timer = 0.0f;
            ++index;
        }
        else
            state = STATE_IDLE;
        break;
    case STATE_GATHER:
    case STATE_SPREAD:
    {
        // b runs from 0 to 1 within a phase. Halfway, at 0.125 seconds, a card whose place is x =
        // -15 is at -7.5. The timer is reset once it passes the phase length, so b does not exceed
        // 1.
        const float b = timer / kShufflePhase;
        for (int i = 0; i < n; ++i)
        {
            const float x = CardX(i, n) * (state == STATE_GATHER ? 1.0f - b : b);
            cards[i]->SetTransform(MakeTranslationMatrix(Vector3(x, 0.0f, 0.0f)));
        }
        timer += dt;
        if (timer > kShufflePhase)
        {
            timer = 0.0f;
            // A round is one gather and one spread. repeats starts at 0, and a spread ending with
            // 0 or 1 begins another gather; with 2 it ends the shuffle after three rounds.
            if (state == STATE_GATHER)
                state = STATE_SPREAD;
            else if (repeats < kShuffleRounds - 1)
            {
                state = STATE_GATHER;
                ++repeats;
            }
            else
                state = STATE_IDLE;
        }
        break;
    }
    case STATE_REVEAL_ONE:
    case STATE_REVEAL_IN_TURN:
        if (timer == 0.0f)
            Play(index, CardAnim::REVEAL_UP);
        timer += dt;
        if (Busy(index))
            break;
        // Both reveal states share the steps above; only the one in turn moves on to the next
        // card.
        if (state == STATE_REVEAL_IN_TURN && index < n - 1)
        {
            timer = 0.0f;
            ++index;
        }
        else
            state = STATE_IDLE;
        break;
    case STATE_FLIP_EXCEPT:
        if (timer == 0.0f)
        {
            if (n <= 1)
            {
                state = STATE_IDLE;
                break;
            }
            // These flips all start in the same step, so watching a single card tells when they
            // are done: card 0, or card 1 when card 0 is the one left out.
            for (int i = 0; i < n; ++i)
                if (i != index)
                    Play(i, CardAnim::FLIP_UP);
        }
        timer += dt;
        // The card left face down is never the one watched.
        if (!Busy(index == 0 ? 1 : 0))
            state = STATE_IDLE;
        break;
    default:
        break;
    }
}

void CardAnimRow::Update()
{
    if (!enabled)
        return;
    // The state goes first, so a clip started here already advances in the same update, and Busy
    // sees the cards as their last update left them.
    StepState(FrameTime);
    for (CardAnim* card : cards)
        card->Update();
}

void CardAnimRow::Render()
{
    Graphics* device = Graphics::GetInstance();
    if (!enabled || !device)
        return;
    const Matrix oldView = device->GetViewMatrix(), oldProjection = device->GetProjectionMatrix();
    const DeviceStateSnapshot saved = device->CaptureStates();
    device->SetViewMatrix(camera);
    device->SetProjectionMatrix(Matrix::Identity);
    device->CommitCameraMatrices();
    // The row stands in front of whatever was drawn before it.
    if (device->renderer)
        device->renderer->DrawQuadWithoutColor();
    device->depthState = DepthState::TestWriteLessEqual;
    device->rasterizerState = RasterizerState::CullNone;
    device->blendState = BlendState::Opaque;
    CardAnim::RenderParams p;
    p.matrix = Matrix::Identity;
    p.picture = nullptr;
    p.quality = 0;
    // The opaque pass of all cards comes before the alpha pass, so blended parts are drawn over
    // finished opaque ones.
    for (int pass : {1, 0})
    {
        p.pass = pass;
        for (CardAnim* card : cards)
            card->Render(p);
    }
    device->SetViewMatrix(oldView);
    device->SetProjectionMatrix(oldProjection);
    device->CommitCameraMatrices();
    device->RestoreStates(saved);
}
