/*
 * Keeps a small state machine for each part image and a list of timed hits, and draws both around
 * the widget's position. Init fills in the parts' frames and offsets from the layout frame;
 * outside calls then change part states and add hits, Update advances fades and timers by the
 * frame time, and Draw shows the outcome. The angles are set from outside and applied only when
 * drawing. A hit holds a bare pointer to its source, so ForgetObject must be called before that
 * object goes away.
 */
#include "Game/GameHUD/TankStatusHudDial.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/ColorHelpers.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/utils/Debug.h"

#include <cmath>

namespace
{
constexpr float kDialHalfPi = 1.5707964f;
// Names of each part's normal and damage image in the layout frame (no damage image for the background).
constexpr const char* kDialPartNames[TankStatusHudDial::PART_COUNT][2] = {
    {"bg", nullptr},          {"body", "body_dmg"},     {"leftT", "leftT_dmg"},     {"rightT", "rightT_dmg"},
    {"engine", "engine_dmg"}, {"ram", "ram_dmg"},       {"turret", "turret_dmg"},   {"antenna", "antenna_dmg"},
    {"radar", "radar_dmg"},   {"scope", "scope_dmg"},   {"mortar", "mortar_dmg"},
};
static_assert(sizeof(kDialPartNames) / sizeof(kDialPartNames[0]) == TankStatusHudDial::PART_COUNT);
// The accessory cards: card type, subtype, part. The mortar's subtype is the sum of the character codes of
// "MortarGun".
constexpr int kCardAcc = 6, kCardSecondaryWeapon = 5, kMortarGunSubtype = 927;
// RefreshAccessories looks up one row at a time: the first two numbers select the cards, the third
// the part they show or hide.
constexpr int kDialAccessoryRows[5][3] = {
    {kCardAcc, 13, TankStatusHudDial::PART_RADAR},
    {kCardAcc, 12, TankStatusHudDial::PART_SCOPE},
    {kCardSecondaryWeapon, kMortarGunSubtype, TankStatusHudDial::PART_MORTAR},
    {kCardAcc, 11, TankStatusHudDial::PART_RAM},
    {kCardAcc, 10, TankStatusHudDial::PART_ANTENNA},
};
const Color kDialWhite(255, 255, 255, 255);
const Color kDialRed(255, 0, 0, 255);
const Color kDialClearWhite(255, 255, 255, 0);
// Indexed by a hit's kind: red for 0, yellow for 1, orange for 2. DrawHit uses the first entry for
// a kind outside the table.
const uint8_t kDialMarkColours[3][4] = {{255, 0, 0, 255}, {255, 255, 0, 255}, {255, 165, 0, 255}};

// The hull's own part, or failing that its parent.
bool IsDialHullPart(TankAsmPart* part)
{
    if (!part)
        return false;
    if (part->GetCategory() == FAMILY_BODY)
        return true;
    return part->GetParent() && part->GetParent()->GetCategory() == FAMILY_BODY;
}
} // namespace

TankStatusHudDial::TankStatusHudDial(CSprite* sprite_, CFont* font_) : HudButton(sprite_, font_)
{
    pressedScale = 1.0f;
    blinking = false;
    enabled = false;
    debugPanel = false;
}

// A value other than 1 or 2, such as 3, also gets frame 76.
int TankStatusHudDial::LayoutFrameOfMode(int value) { return value == 1 ? 78 : (value == 2 ? 77 : 76); }

void TankStatusHudDial::SetMode(int value)
{
    if (value == mode)
        return;
    mode = value;
    Init();
}

// Looks the element up in currentFrame, so Init has to set that first. A name the layout lacks
// leaves both outputs alone; on a first read the frame stays -1 and DrawPart skips that image. An
// element that is not a nested frame also gives -1, but its offset is still taken.
void TankStatusHudDial::ReadElement(const char* name, Vector2* offset, int* frame)
{
    const int layout = currentFrame;
    const int k = sprite->FindFrameModuleByName(layout, name);
    if (k < 0)
        return;
    *offset = Vector2(float(sprite->GetFrameModuleX(layout, k)), float(sprite->GetFrameModuleY(layout, k)));
    *frame = (sprite->GetFrameModuleFlags(layout, k) & HUD_PLACEMENT_NESTED_FRAME) != 0
                 ? sprite->GetFrameModuleIndex(layout, k)
                 : -1;
}

void TankStatusHudDial::Init()
{
    currentFrame = LayoutFrameOfMode(mode);
    // A sheet with too few frames stops the read here, and Draw makes the same test before it
    // draws.
    if (!sprite || sprite->GetFrameCount() <= currentFrame)
        return;
    for (int i = 0; i < PART_COUNT; ++i)
    {
        // The rows of the name table stand in the order of the Part values, so i selects both the
        // names and the part they fill.
        ReadElement(kDialPartNames[i][0], &parts[i].offset, &parts[i].frame);
        if (kDialPartNames[i][1])
            ReadElement(kDialPartNames[i][1], &parts[i].damageOffset, &parts[i].damageFrame);
    }
}

// Touches state, phase and colour only: accessories keep their visibility and the recorded hits
// stay.
void TankStatusHudDial::ResetIcons()
{
    for (DialPart& part : parts)
    {
        part.state = STATE_INTACT;
        part.phase = 0.0f;
        part.colour = kDialWhite;
    }
}

void TankStatusHudDial::Update()
{
    // Only the base update depends on visibility. Fades and hit timers run on while the dial is
    // hidden, so a hit does not wait for the dial to come back.
    if (visible)
        HudObject::Update();
    const float dt = FrameTime;
    for (DialPart& part : parts)
    {
        const bool hasDamageImage = part.damageFrame >= 0;
        // With a damage image the fade is in its opacity, from clear to full white; without one
        // the normal image itself goes from white to red.
        const Color& from = hasDamageImage ? kDialClearWhite : kDialWhite;
        const Color& to = hasDamageImage ? kDialWhite : kDialRed;
        float& t = part.phase;
        switch (part.state)
        {
        case STATE_STARTING:
            // The phase carries on from its present value, so damage that starts again during an
            // ending fade does not jump. From 0, with steps of 0.1 s, it runs 0.3, 0.6, 0.9 and is
            // then held at 1.
            t += FADE_RATE * dt;
            if (t >= 1.0f)
            {
                t = 1.0f;
                part.state = STATE_DAMAGED;
                // STARTING is the one way into DAMAGED, so the pulse begins at full strength with
                // a falling direction; the field's initial 0 would leave it standing still.
                part.direction = -1.0f;
            }
            part.colour = LerpColorBytes(from, t, to);
            break;
        case STATE_DAMAGED:
            // With steps of 0.1 s the phase goes 1.0, 0.8, 0.6, 0.4 and then rises again, as the
            // direction turns at the first value below half.
            t += PULSE_RATE * dt * part.direction;
            if (t < 0.5f)
                part.direction = 1.0f;
            else if (t > 1.0f)
            {
                t = 1.0f;
                part.direction = -1.0f;
            }
            part.colour = LerpColorBytes(from, t, to);
            break;
        case STATE_ENDING:
            // Fades out from wherever the pulse stood: a phase of 0.6 takes 0.2 s.
            t -= FADE_RATE * dt;
            if (t <= 0.0f)
            {
                t = 0.0f;
                part.state = STATE_INTACT;
            }
            part.colour = LerpColorBytes(from, t, to);
            break;
        case STATE_DESTROYED: part.colour = kDialRed; break;
        default: part.colour = kDialWhite; break;
        }
    }
    // Walked from the end so that RemoveAt does not make the loop pass over a hit.
    for (int i = hits.Length() - 1; i >= 0; --i)
    {
        hits[i].timer -= dt;
        if (hits[i].timer <= 0.0f)
            hits.RemoveAt(i);
    }
}

void TankStatusHudDial::RefreshAccessories()
{
    GameObject* owner = owningHud ? owningHud->GetOwner() : nullptr;
    StackCfg* stack = owner ? owner->GetStackCfg() : nullptr;
    // Without an owner or its build the accessories keep what they last showed.
    if (!stack)
        return;
    Array<CardCfg*> cards;
    for (const auto& row : kDialAccessoryRows)
    {
        cards.Clear();
        stack->GetCardsOfType(cards, row[0], row[1], STACK_CARDS_SAVED, STACK_ALL_CARDS);
        DialPart& part = parts[row[2]];
        // A part without a card is hidden and its state is left as it was, since DrawPart returns
        // before looking at it.
        part.visible = cards.Length() > 0;
        if (part.visible)
            part.state = cards[0] && cards[0]->enabled ? STATE_INTACT : STATE_DESTROYED;
    }
}

// Scales a point in the part's frame to image pixels. With lx 1, fw 40 and hw 2 the result is 1 *
// 40 / 4 = 10; at the part's edge, lx 2, it is 20, half the image. A result that is not finite
// becomes 0.
Vector2 TankStatusHudDial::MarkPlace(float lx, float lz, float fw, float fh, float hw, float hl)
{
    // A part without a size gives no scale: its hits sit on the centre line.
    const float x = hw > 0.0f ? lx * fw / (2.0f * hw) : 0.0f;
    const float y = hl > 0.0f ? lz * fh / (2.0f * hl) : 0.0f;
    return Vector2(std::isfinite(x) ? x : 0.0f, std::isfinite(y) ? y : 0.0f);
}

// Both directions are measured from +z, so a source straight ahead gives just the hull angle and
// one to the +x side of a +z heading adds a quarter turn. The result is not wrapped to one turn.
float TankStatusHudDial::IndicatorAngle(const Vector2& toSource, const Vector2& forward, float hull)
{
    return std::atan2(toSource.x, toSource.y) - std::atan2(forward.x, forward.y) + hull;
}

void TankStatusHudDial::AddHit(Weapon* weapon)
{
    if (!weapon)
        return;
    GameObject* source = weapon->GetOwner();
    DebugLog("\nADDING DAMAGE ON HUD FROM WEAPON %p src %p", static_cast<void*>(weapon),
                    static_cast<void*>(source));
    const WeaponHitResult& result = weapon->hitResult;
    TDmgInfo hit;
    hit.source = source;
    hit.timer = HIT_TIME;
    // Kind 1 is tested first and wins even when there is splash damage: no direct damage, a struck
    // part and the flag set. Otherwise any splash makes it 2 and none makes it 0.
    hit.kind = result.damage == 0.0f && result.part && result.flag ? 1 : (result.splashDamage == 0.0f ? 0 : 2);
    // Without a struck part the mark keeps x and y at 0 and so sits at the centre of the dial.
    if (TankAsmPart* part = result.part)
    {
        hit.onHull = IsDialHullPart(part);
        Matrix inverse;
        Vector3 local;
        // The world hit point is brought into the struck part's own frame, so the mark stays in
        // place on the image when the tank turns later.
        if (Matrix::GetInverse(*part->GetWorldMatrix(), inverse))
            local = inverse.TransformPoint(weapon->GetImpactRecord().GetHitPoint());
        const DialPart& image = parts[hit.onHull ? PART_BODY : PART_TURRET];
        int fw = 0, fh = 0;
        // A missing image leaves the size at 0, which MarkPlace turns into the centre.
        if (sprite && image.frame >= 0)
            sprite->GetFrameSize(image.frame, &fw, &fh);
        const TankAsmPart::Bounds bounds = part->GetLocalBounds();
        const Vector2 at = MarkPlace(local.x, local.z, float(fw), float(fh), bounds.halfExtents.x, bounds.halfExtents.z);
        hit.x = at.x;
        hit.y = at.y;
    }
    hits.Add(hit);
}

void TankStatusHudDial::ForgetObject(GameObject* object)
{
    DebugLog("\nSTATUS DIAL REMOVE REFS %p", static_cast<void*>(object));
    // Backwards for the same reason as in Update. One object may be the source of several hits, so
    // the loop does not stop at the first match.
    for (int i = hits.Length() - 1; i >= 0; --i)
    {
        DebugLog("\nCOMPARE %p vs %p", static_cast<void*>(hits[i].source), static_cast<void*>(object));
        if (hits[i].source == object)
            hits.RemoveAt(i);
    }
}

void TankStatusHudDial::DrawPart(const DialPart& part, float angle, bool turnOffset, float c, float s)
{
    if (!part.visible)
        return;
    const float k = PART_SCALE;
    sprite->scaleX = sprite->scaleY = k;
    // The damage image is drawn first in the fading colour and the normal image over it in plain
    // white. A part without a damage image takes the other branch, where its own colour shows the
    // state.
    if (part.state != STATE_INTACT && part.damageFrame >= 0)
    {
        const uint8_t rgba[4] = {part.colour.r, part.colour.g, part.colour.b, part.colour.a};
        sprite->SetColor(rgba);
        sprite->DrawFrame(absX + part.damageOffset.x * k, absY + part.damageOffset.y * k, part.damageFrame, angle, 0,
                          true, true, true);
        if (part.frame >= 0)
        {
            const uint8_t white[4] = {255, 255, 255, 255};
            sprite->SetColor(white);
            sprite->DrawFrame(absX + part.offset.x * k, absY + part.offset.y * k, part.frame, angle, 0, true, true,
                              true);
        }
    }
    else if (part.frame >= 0)
    {
        if (!turnOffset)
            c = 1.0f, s = 0.0f;
        const uint8_t rgba[4] = {part.colour.r, part.colour.g, part.colour.b, part.colour.a};
        sprite->SetColor(rgba);
        // The offset is turned by the c and s given, while the image turns by angle. The two
        // differ for the turret, whose place follows the hull while it points its own way.
        sprite->DrawFrame(absX + (part.offset.x * c - part.offset.y * s) * k,
                          absY + (part.offset.x * s + part.offset.y * c) * k, part.frame, angle, 0, true, true, true);
    }
    sprite->scaleX = sprite->scaleY = 1.0f;
}

void TankStatusHudDial::DrawHit(const TDmgInfo& hit)
{
    GameObject* owner = owningHud ? owningHud->GetOwner() : nullptr;
    // A hit without a source is not drawn at all, neither indicator nor mark, but it stays listed
    // until its time is up.
    if (!owner || !hit.source)
        return;
    const Vector3 d3 = hit.source->GetPosition() - owner->GetPosition();
    const Matrix& t = owner->GetTransform();
    // Elements 8 and 10 serve as the x and z of the owner's forward direction.
    Vector2 d(d3.x, d3.z), f(t.m[8], t.m[10]);
    const float angle = IndicatorAngle(d, f, hullAngle);
    const int pieces = sprite->GetFrameCount() > INDICATOR_FRAME ? sprite->GetFrameModuleCount(INDICATOR_FRAME) : 0;
    if (hit.kind >= 0 && hit.kind < pieces)
    {
        // The distance from the centre comes from the piece's y in the indicator frame. With angle
        // 0 the quarter turn added below gives the offset (0, r), so the piece keeps to its own
        // axis in the layout.
        const float r = float(sprite->GetFrameModuleY(INDICATOR_FRAME, hit.kind)) * 0.75f;
        sprite->scaleX = sprite->scaleY = 0.75f;
        sprite->DrawModuleCentered(sprite->GetFrameModuleIndex(INDICATOR_FRAME, hit.kind),
                                   absX + std::cos(angle + kDialHalfPi) * r * PART_SCALE,
                                   absY + std::sin(angle + kDialHalfPi) * r * PART_SCALE, angle);
        sprite->scaleX = sprite->scaleY = 1.0f;
    }
    // The mark turns with the part that was struck, as its place was stored in that part's frame.
    const float a = hit.onHull ? hullAngle : turretAngle;
    const float c = std::cos(a), s = std::sin(a);
    const float x = hit.x * c - hit.y * s, y = hit.x * s + hit.y * c;
    sprite->SetColor(kDialMarkColours[hit.kind >= 0 && hit.kind < 3 ? hit.kind : 0]);
    sprite->DrawFrame(absX + x * PART_SCALE, absY + y * PART_SCALE, MARK_FRAME, 0.0f, 0, true, true, true);
    const uint8_t white[4] = {255, 255, 255, 255};
    // The next hit's indicator is drawn without setting a colour, so white has to be restored
    // here.
    sprite->SetColor(white);
}

void TankStatusHudDial::Draw()
{
    // DrawPart and DrawHit use the sprite without a test of their own and rely on this one.
    if (!sprite || currentFrame <= 0 || !visible || !shown || sprite->GetFrameCount() <= currentFrame)
        return;
    const float c = std::cos(hullAngle), s = std::sin(hullAngle);
    // Drawing order is depth: background and hull parts first, then the turret over them, then the
    // accessories, which keep upright at fixed places in the layout.
    for (int i = PART_BG; i <= PART_RAM; ++i)
        DrawPart(parts[i], hullAngle, true, c, s);
    DrawPart(parts[PART_TURRET], turretAngle, true, c, s);
    for (int i = PART_ANTENNA; i < PART_COUNT; ++i)
        DrawPart(parts[i], 0.0f, false, c, s);
    const uint8_t white[4] = {255, 255, 255, 255};
    sprite->SetColor(white);
    for (const TDmgInfo& hit : hits)
        DrawHit(hit);
    if (debugPanel)
        DrawPanel();
}
