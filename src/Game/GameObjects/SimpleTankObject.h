#pragma once
// SimpleTankObject: a tank that is only shown (SimpleTankDef): an assembled tank model built from its
// definition's stack, standing on the ground, with no physics body, weapons, sound or damage. The hangar
// shows the player's builds with it; the garage frames swap its stack and repaint it.
#include "SDK/GameObjects/GameObject.h"

class SimpleTankDef;
class TankAsmConfig;
class TankAsmModel;

class SimpleTankObject : public GameObject
{
public:
    explicit SimpleTankObject(SimpleTankDef* def);
    // The model goes, and the definition is forgotten before the object itself goes.
    ~SimpleTankObject() override;

    // Every frame: hidden at detail level 4 (its parts too), else shown at the object's detail index; the
    // root part follows the object's world matrix, turret and gun at rest, tracks still.
    void Update() override;
    void Render(int pass) override;
    // Pass 7 of the model when the object's bounds at its position meet the view.
    void RenderCulled() override;
    // The definition's stack (its assembly record generated when it has none).
    void Init() override;
    // A new model from the assembly record; a stack without a record is reported and gets no model.
    void CreateModel() override;
    // No body: the object stands on the ground under it.
    void CreatePhysics() override;

    // Stack and record again from the definition, a new model, back on the ground.
    void RefreshFromDef();
    // The definition copies the stack (even the one it holds), then as RefreshFromDef, then one Update.
    void SetStack(const StackCfg* stack);
    // The record's paint into the model's textures.
    void ApplyPaint();
    // The mode's ground height under the position less the model's ground offset; the position's own
    // height without a mode or a built model.
    float GroundHeightUnder(const Vector3& position);
    void UpdateGroundHeight();

    SimpleTankDef* GetSimpleTankDef() const { return m_simpleTankDef; }
    TankAsmModel* GetTankModel() const { return m_tankModel; }
    TankAsmConfig* GetAssembly() const { return m_assembly; }
    // Whether the model shown is another object's (see ShowModelOf).
    bool ShowsLentModel() const { return m_tankModel && !m_ownsTankModel; }

protected:
    // Shows a model that another object owns and deletes (a dying tank's): the object's own model goes, the
    // lent one is never deleted, nor its mesh data released, here. Null shows nothing.
    void ShowModelOf(TankAsmModel* lent);
    // No model any more: an own one is deleted, a lent one only let go of.
    void DropTankModel();

private:
    // The definition's stack and its record (generated when missing) into the object.
    void TakeStackFromDef();

    TankAsmModel* m_tankModel = nullptr;    // owned unless lent (m_ownsTankModel false)
    bool m_ownsTankModel = true;
    SimpleTankDef* m_simpleTankDef = nullptr; // not owned
    TankAsmConfig* m_assembly = nullptr;    // the stack's record, not owned
};
