#pragma once
// BaseDef: a named, placed definition. Name ("name"), placement ("pos", "rot" Euler angles in radians: x
// pitch, y yaw, z roll, "scl"), the layer mask and the editor flags, with the world matrix, orientation
// and bounds derived by UpdateTransform. Every placement setter stores its value and then updates the
// transform. A plain definition saves only the check word in a saved state.
#include "SDK/GameMap/Script/defs/ScriptDef.h"
#include "SDK/math/BoundingBox.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"

#include <cstdint>
#include <string>

class ActorDef;
class DataBuffer;
class ObjectDef;
class TriggerDef;

class BaseDef : public ScriptDef
{
    KV_RCLASS_DECLARE(BaseDef, ScriptDef)

    BaseDef();
    ~BaseDef() override;

    // True for the class's own id and every ancestor's.
    bool IsA(int classId) const { return IsKindOfTypeId(classId); }
    // The definition as an actor or object definition; none for every other kind.
    virtual ActorDef* AsActorDef() { return nullptr; }
    virtual ObjectDef* AsObjectDef() { return nullptr; }
    virtual TriggerDef* AsTriggerDef() { return nullptr; }

    void CopyTo(ScriptDef* target) override;
    void Clear() override;
    void DeclareProperties() override;
    void OnPropertiesLoaded(ScriptValue* edited, bool reload) override;
    // Action 0 copies the placement value of "pos", "rot" or "scl" to a clipboard shared by all
    // definitions, action 1 pastes it.
    virtual void OnPropertyEdited(ScriptValue* record, int action);
    virtual void ClearGeometry() {}
    // For "name": 1 with the message "Duplicate name" when another definition of the registry has it, else
    // 0. Any other record: 1.
    virtual int ValidateProperty(ScriptValue* record);
    virtual bool IsPropertyEditable(ScriptValue* /*record*/) { return true; }
    // Logs "<name>[]: Duplicate object name" when another definition of the registry has this name.
    virtual void CheckDuplicateName();
    virtual void Describe(char* /*text*/, int /*capacity*/) {}
    virtual void OnMatchStart() {}
    // Moves the lists of links it read into its own storage, once they are resolved.
    virtual void TakeLinks() {}

    virtual float GetScale() const { return scl.x; }
    virtual void GetScaleVector(Vector3& out) const { out = scl; }
    virtual const Vector3& GetPosition() const { return pos; }
    virtual const Vector3& GetRotation() const { return rot; }
    virtual const Matrix& GetMatrix() const { return m_matrix; }
    virtual const Quaternion& GetOrientation() const { return m_orientation; }
    virtual void SetPosition(const Vector3& position);
    // Stores the angles wrapped into (-pi, pi].
    virtual void SetRotation(const Vector3& rotation);
    virtual void SetScaleVector(const Vector3& scale);
    virtual void SetScale(float scale);
    virtual void UpdateTransform();
    virtual bool HasUniformScale() const { return true; }
    virtual void RenderEditor(int /*pass*/) {}
    virtual void Update() {}
    // The check word; false when the buffer refused it.
    virtual bool SaveState(DataBuffer& buffer);
    // Checks the check word; false when it is wrong or the buffer ran out.
    virtual bool LoadState(DataBuffer& buffer);
    virtual bool IsStateReady() { return true; }

    void SetName(const char* text);
    // The narrow form of the wide name (characters above 254 become spaces); none gives "".
    void SetNameWide(const char16_t* text);
    void SetDisplayName(const char16_t* text);
    void SetDisplayName(const char* text);
    const char* GetName() const { return name; }
    const BoundingBox& GetBounds() const { return m_bounds; }

    char* name = nullptr;      // "name", new[] owned
    std::u16string wideName;   // the display name; empty when the definition has none
    Vector3 pos;               // "pos"
    Vector3 rot;               // "rot"
    Vector3 scl{1.0f, 1.0f, 1.0f}; // "scl"
    uint32_t layer = 1;        // "layer"
    bool ground = true;
    bool draw = true;          // "draw"
    bool selectable = true;    // "selectable"

protected:
    Matrix m_matrix;
    Quaternion m_orientation;
    BoundingBox m_bounds;
};

// Each angle reduced into (-pi, pi].
void WrapAngles(Vector3& angles);
