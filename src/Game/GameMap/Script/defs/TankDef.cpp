#include "Game/GameMap/Script/defs/TankDef.h"

#include "Game/Configs/StackCfg.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Physics/PhysicsBody.h"

#include <cstring>

KV_RCLASS_IMPLEMENT(TankDef, ActorDef)

const char* StackTextLink::GetText() const
{
    m_text[0] = 0;
    // The full form, so the paint and the assembly seed come back too; a build too long for it writes "".
    if (m_stack)
        m_stack->ToText(m_text, sizeof(m_text), true);
    return m_text;
}

bool StackTextLink::SetFromText(const char* text)
{
    if (!m_stack)
        return false;
    m_stack->FromText(text);
    return true;
}

int TankCampaignLevel(int levelOffset, int averageLevel, bool computerOfTeam1, int grade)
{
    // Summed in 64 bits: a map's offset may be anything a 32-bit key holds.
    int64_t level = int64_t(levelOffset) + averageLevel;
    if (computerOfTeam1)
        level += 5 * int64_t(grade) - 5;
    if (level < 2)
        return 1;
    return level > 100 ? 100 : int(level);
}

TankDef::TankDef()
{
    m_stack = new StackCfg();
    m_stackText = StackTextLink(m_stack);
    TankDef::Clear();
    aiDifficulty = 1.0f;
    tracksLeaveTrails = true;
}

TankDef::~TankDef()
{
    delete m_storedState;
    delete m_stack;
}

void TankDef::Clear()
{
    ActorDef::Clear();
    model = nullptr;
    offset = 0.0f;
    ground = false;
    showOnHud = true;
    showOnMap = true;
    showOnMapFar = false;
    rotateOnMap = true;
    lightOn = false;
    levelOffset = 0;
    spareValue = 0;
    delete m_storedState;
    m_storedState = nullptr;
}

void TankDef::DeclareProperties()
{
    ActorDef::DeclareProperties();
    if (ScriptValue* v = FindProperty("model"))
        v->SetShown(false);
    if (!AddProperty(SVT_INT32, &levelOffset, "level_offset"))
        return;
    AddProperty(SVT_TEXTOBJECT, static_cast<ScriptTextObject*>(&m_stackText), "stack");
}

void TankDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    TankDef* to = target ? RCast<TankDef>(target) : nullptr;
    if (!to || to == this)
        return;
    to->m_stack->Clear();
    to->m_stack->Assign(m_stack);
    to->levelOffset = levelOffset;
    to->spareValue = spareValue;
}

void TankDef::OnPropertiesLoaded(ScriptValue* /*edited*/, bool /*reload*/) { UpdateTransform(); }

void TankDef::OnMatchStart()
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode || !mode->IsCampaign())
        return;
    const StackCfg* selected = GetSettings().GetSelectedStack();
    const int average = selected ? int(selected->GetAverageLevel()) : 0;
    const bool playerSlot = actorId >= 0 && actorId <= 254;
    // The player's slot drives the player's own build. Without one selected (a mission started straight from
    // the command line, before any inventory was read) the map's build stays: an emptied build would make a
    // tank without a model or a body, unseen and unable to move.
    if (playerSlot && selected && !selected->IsEmpty())
    {
        m_stack->Clear();
        m_stack->Assign(selected);
    }
    const bool computerOfTeam1 = !playerSlot && team == 1;
    const int level = TankCampaignLevel(levelOffset, average, computerOfTeam1, GameModeScripted::GetResultGrade());
    m_stack->RandomizeLevels(level, level);
}

void TankDef::ApplyMatchConfig()
{
    ActorDef::ApplyMatchConfig();
    const StackCfg* selected = GetSettings().GetSelectedStack();
    if (!selected)
        return;
    m_stack->Clear();
    m_stack->Assign(selected);
}

GameObject* TankDef::NewGameObject() { return new TankObject(this); }

void TankDef::SetStack(const StackCfg* stack)
{
    if (stack == m_stack)
        return; // clearing first would lose the very build to copy
    m_stack->Clear();
    if (stack)
        m_stack->Assign(stack);
}

void TankDef::SetStoredTransform(const PhysicsBodyState& state)
{
    if (!m_storedState)
        m_storedState = new PhysicsBodyState();
    *m_storedState = state;
}
