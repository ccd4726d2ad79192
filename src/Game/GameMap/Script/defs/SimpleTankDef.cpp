/*
 * Turns a build of cards into a tree of tank parts and draws it. SetStack copies the cards into an
 * own stack and calls RebuildModel, which fetches or generates the assembly record and passes it
 * to BuildFromTankAsm. Update and RenderEditor work on the resulting root part and do nothing
 * while there is none. Setting the build-model flag builds nothing by itself, so it has to be set
 * before SetStack. DeathTankDef differs here in the object it makes.
 */
#include "Game/GameMap/Script/defs/SimpleTankDef.h"

#include "Game/Configs/StackCfg.h"
#include "Game/Configs/TankAsmConfig.h"
#include "Game/GameMap/Script/defs/DeathTankDef.h"
#include "Game/GameObjects/DeathTankObject.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmTexBuilder.h"
#include "Game/GameObjects/ObjectModels/TankAsm/CreateTankAsmPart.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/SimpleTankObject.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/Graphics/Graphics.h"

KV_RCLASS_IMPLEMENT(SimpleTankDef, ActorDef)
KV_RCLASS_IMPLEMENT(DeathTankDef, SimpleTankDef)

namespace
{
const char* const kSimpleTankIndexActions[] = {"Edit components", "Edit tank", nullptr};

// Puts the texture-filter switch back to false on every way out of a model build.
struct TankAsmFilterScope
{
    explicit TankAsmFilterScope(bool on) { SetTankAsmTextureFilter(on); }
    ~TankAsmFilterScope() { SetTankAsmTextureFilter(false); }
    TankAsmFilterScope(const TankAsmFilterScope&) = delete;
    TankAsmFilterScope& operator=(const TankAsmFilterScope&) = delete;
};

// Adds the part before its children and never empties the list, so the caller clears it first; the
// part must not be null.
void CollectSimpleTankParts(TankAsmPart* part, Array<TankAsmPart*>& out)
{
    TankAsmPart* parent = part->GetParent();
    // The root has no parent, so it is drawn whatever its category; tracks under a part other than
    // a body are drawn too.
    const bool parentBody = parent && parent->GetCategory() == FAMILY_BODY;
    // A skirt hides the tracks under the body, so neither they nor what hangs on them is drawn.
    if (part->GetCategory() == FAMILY_TRACK && parentBody && parent->HasSkirtMesh())
        return;
    out.Add(part);
    for (TankAsmPart* child : part->GetChildren())
        CollectSimpleTankParts(child, out);
}
} // namespace

SimpleTankDef::SimpleTankDef()
{
    m_textureBuilder = new AsmTexBuilder();
    SimpleTankDef::Clear();
}

SimpleTankDef::~SimpleTankDef()
{
    // The part tree goes before the builder it was created with. The assembly record belongs to
    // the stack and is not deleted here.
    delete m_rootPart;
    delete m_textureBuilder;
    delete m_stack;
}

void SimpleTankDef::Clear()
{
    ActorDef::Clear();
    model = nullptr;
    ground = false;
    showOnHud = false;
    showOnMap = false;
    showOnMapFar = false;
    rotateOnMap = true;
    index = 1;
}

void SimpleTankDef::DeclareProperties()
{
    ActorDef::DeclareProperties();
    if (ScriptValue* v = FindProperty("model"))
        v->SetShown(false);
    if (ScriptValue* v = AddProperty(SVT_INT32, &index, "index"))
        v->SetRange(1, 100000)->SetActions(kSimpleTankIndexActions);
}

void SimpleTankDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    SimpleTankDef* to = target ? RCast<SimpleTankDef>(target) : nullptr;
    // A source without a stack leaves the target's cards and model as they were.
    if (to && to != this && m_stack)
        to->SetStack(m_stack);
}

void SimpleTankDef::OnPropertiesLoaded(ScriptValue* /*edited*/, bool /*reload*/) { UpdateTransform(); }

void SimpleTankDef::Update()
{
    if (!m_rootPart)
        return;
    m_rootPart->SetMatrix(1, GetMatrix());
    m_rootPart->UpdateRecursive();
}

void SimpleTankDef::RenderEditor(int pass)
{
    if (!m_rootPart)
        return;
    Graphics* graphics = Graphics::GetInstance();
    if (graphics)
        graphics->shadingMode = 2;
    Array<TankAsmPart*> parts;
    CollectDrawnParts(parts);
    for (TankAsmPart* part : parts)
        part->Render(pass);
    if (graphics)
        graphics->shadingMode = 0;
}

void SimpleTankDef::CollectDrawnParts(Array<TankAsmPart*>& out) const
{
    out.Clear();
    if (m_rootPart)
        CollectSimpleTankParts(m_rootPart, out);
}

GameObject* SimpleTankDef::NewGameObject() { return new SimpleTankObject(this); }

void SimpleTankDef::SetStack(const StackCfg* stack)
{
    // Passing the own stack must stop here: the clear below would empty it before it could be
    // copied. It also means that this call doesn't rebuild the model.
    if (!stack || stack == m_stack)
        return;
    if (!m_stack)
        m_stack = new StackCfg();
    else
        m_stack->Clear();
    m_stack->Assign(stack);
    RebuildModel();
}

void SimpleTankDef::RebuildModel()
{
    if (!buildModel || !m_stack)
        return;
    TankAsmConfig* record = m_stack->GetTankAsm();
    if (!record)
        record = m_stack->GenerateTankAsm();
    BuildFromTankAsm(record);
}

void SimpleTankDef::BuildFromTankAsm(TankAsmConfig* record)
{
    // The record is kept even when no model is built, so GetTankAsm returns it with the flag off.
    m_tankAsm = record;
    if (!buildModel || !record)
        return;
    delete m_rootPart;
    // Reset at once, so no deleted tree stays reachable while the new one is made; if creation
    // gives none, drawing and updating simply skip.
    m_rootPart = nullptr;
    TankAsmFilterScope filter(textureFilter);
    // Emptied before the parts are created, because they receive this builder and must not meet
    // the previous build's contents.
    m_textureBuilder->Clear();
    m_rootPart = CreateTankAsmPart(&record->m_root, nullptr, m_textureBuilder);
    if (!m_rootPart)
        return;
    // The paint has to be in the builder before Build runs, and the part models are prepared only
    // after that.
    m_textureBuilder->GetPaint().CopyFrom(record->m_paint);
    m_textureBuilder->Build(false);
    m_rootPart->PrepareModel(true);
    m_rootPart->RefreshModel(true);
}

GameObject* DeathTankDef::NewGameObject() { return new DeathTankObject(this); }
