#pragma once
// SimpleTankDef: a tank that is only shown (keyword "SimpleTank"): the garage, painting, accessory and card
// menus and the menu hangar use it. It carries a build and, when its build-model flag is set, assembles the
// build's part model itself and draws it; it makes a SimpleTankObject. Menus set the build-model flag (and the
// card display the texture-filter flag) before they call SetStack.
#include "SDK/GameMap/Script/defs/ActorDef.h"

class AsmTexBuilder;
class StackCfg;
class TankAsmConfig;
class TankAsmPart;

class SimpleTankDef : public ActorDef
{
    KV_RCLASS_DECLARE(SimpleTankDef, ActorDef)

    SimpleTankDef();
    ~SimpleTankDef() override;

    const char* GetKeyword() const override { return "SimpleTank"; }
    // The actor clear, then: no model, not on the ground, not shown on the HUD or the map, turned on the map,
    // "index" 1. Stack, part tree and texture builder stay.
    void Clear() override;
    void DeclareProperties() override;
    // The actor copy, then SetStack on the copy with this stack when there is one. The copy's build-model
    // flag is its own (false when fresh), so it builds no model.
    void CopyTo(ScriptDef* target) override;
    // Only the transform update. Edits go to the placement handling of BaseDef, so the two editor actions
    // of "index" do nothing.
    void OnPropertiesLoaded(ScriptValue* edited, bool reload) override;
    // With a part tree: the root at the definition's matrix, then the whole tree updated.
    void Update() override;
    // With a part tree: the tree drawn for the pass with the renderer's shading mode 2, then 0 again.
    void RenderEditor(int pass) override;
    GameObject* NewGameObject() override;

    // The own stack made on first use (or cleared), given the stack's cards, then RebuildModel. None is
    // refused.
    void SetStack(const StackCfg* stack);
    // With the build-model flag and a stack: the stack's assembly record (generated when it has none), then
    // BuildFromTankAsm with it.
    virtual void RebuildModel();
    // Remembers the record; with the build-model flag and a record, replaces the part tree by the one built
    // from the record's root part under its paint. The texture-filter switch holds this definition's flag
    // during the build and is false again afterwards, whatever happened.
    void BuildFromTankAsm(TankAsmConfig* record);
    // The parts drawn for a pass, in drawing order: the tree depth first, children in order, leaving out a
    // tracks part (with its children) that hangs under a body part carrying a skirt.
    void CollectDrawnParts(Array<TankAsmPart*>& out) const;

    StackCfg* GetStack() const { return m_stack; }
    TankAsmPart* GetRootPart() const { return m_rootPart; }
    AsmTexBuilder* GetTextureBuilder() const { return m_textureBuilder; }
    TankAsmConfig* GetTankAsm() const { return m_tankAsm; }

    int32_t index = 1;          // "index", 1 to 100000
    bool buildModel = false;    // only then is a model built and drawn
    bool textureFilter = false; // the texture-filter switch during the build

protected:
    AsmTexBuilder* m_textureBuilder = nullptr; // owned
    TankAsmPart* m_rootPart = nullptr;         // owned tree
    StackCfg* m_stack = nullptr;               // owned, none until the first SetStack
    TankAsmConfig* m_tankAsm = nullptr;        // the stack's, not owned
};
