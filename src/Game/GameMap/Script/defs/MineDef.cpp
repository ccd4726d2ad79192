/*
 * Implements single mines and mine fields, and draws both in the editor as translucent shapes. The
 * constructors load the shape models once and then call Clear, which resets the values but keeps
 * those models. A mine draws its sphere from its radius, while a field uses its shape model as its
 * own model and draws it through the definition's matrix. Both own their effect text and go
 * through ReplaceText whenever they reset or copy it.
 */
#include "Game/GameMap/Script/defs/MineDef.h"

#include "Game/GameObjects/MineObjects.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderStatePresets.h"

#include <cstring>

KV_RCLASS_IMPLEMENT(MineDef, ObjectDef)
KV_RCLASS_IMPLEMENT(MineFieldDef, ObjectDef)

namespace
{
const ScriptEnumName kMineFieldShapes[] = {
    {MineFieldDef::SHAPE_SPHERE, "SPHERE"}, {MineFieldDef::SHAPE_BOX, "BOX"}, {0, nullptr}};

// Object keys a mine field keeps out of the editor and its text.
const char* const kFieldHiddenKeys[] = {
    "model", "startLife", "maxLife", "Parent", "navMapID", "showOnHud", "showOnMap", "showOnMapFar",
    "mapRenderPriority", "rotateOnMap", "weapon_shoot_distance", "sighting_sphere_radius",
    "sighting_cone_height", "sighting_cone_angle"};

// Buffers are created only when a graphics device exists, so a definition can also be constructed
// without one. A failed load returns null, which the drawing methods check for.
Model* LoadEditorModel(const char* file)
{
    Model* model = LoadModel(file);
    if (model && Graphics::GetInstance())
        model->CreateBuffers();
    return model;
}

// Flat translucent red, the editor colour of mines.
void DrawMineShape(Graphics* device, Model* shape, const Matrix& world)
{
    // Colour and blend state belong to the shared device, so they are saved here and put back
    // after the draw; otherwise later draws would inherit the red.
    const DeviceStateSnapshot saved = device->CaptureStates();
    device->color[0] = 1.0f;
    device->color[1] = 0.0f;
    device->color[2] = 0.0f;
    device->color[3] = 0.25f;
    device->blendState = BlendAlpha;
    shape->DrawFlat(world);
    device->RestoreStates(saved);
}

void ReplaceText(char*& slot, const char* text)
{
    // The copy is made before the old text is freed, so the text passed in may be the slot's own
    // string.
    char* copy = DupScriptText(text);
    delete[] slot;
    slot = copy;
}
} // namespace

// --- MineDef ------------------------------------------------------------------------------------------------------

MineDef::MineDef()
{
    editorSphere = LoadEditorModel("data/models/others/sphere.glm");
    MineDef::Clear();
}

MineDef::~MineDef() { delete[] effect; }

void MineDef::Clear()
{
    ObjectDef::Clear();
    ground = true;
    water = true;
    radius = 5.0f;
    ReplaceText(effect, nullptr);
}

void MineDef::CopyTo(ScriptDef* target)
{
    ObjectDef::CopyTo(target);
    MineDef* to = target ? RCast<MineDef>(target) : nullptr;
    if (!to || to == this)
        return;
    to->water = water;
    to->radius = radius;
    // Each definition deletes its own effect text, so the copy needs a string of its own; sharing
    // the pointer would free it twice.
    ReplaceText(to->effect, effect);
}

void MineDef::DeclareProperties()
{
    ObjectDef::DeclareProperties();
    if (!AddProperty(SVT_BOOL, &water, "water") || !AddProperty(SVT_FLOAT, &radius, "radius"))
        return;
    AddProperty(SVT_STRING, &effect, "effect");
}

void MineDef::RenderEditor(int pass)
{
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return;
    if (pass == 1 && model)
        model->Render(m_matrix);
    if (pass != 0 || !editorSphere)
        return;
    // Only the radius and the position enter this matrix, so the definition's rotation and scale
    // leave the sphere unchanged: a radius of 5 scales the sphere model by 5 on each axis.
    Matrix sphere = Matrix::MakeUniformScale(radius);
    sphere.SetTranslation(pos);
    DrawMineShape(device, editorSphere, sphere);
}

GameObject* MineDef::NewGameObject() { return new MineObject(this); }

// --- MineFieldDef -------------------------------------------------------------------------------------------------

MineFieldDef::MineFieldDef()
{
    // Both models must be loaded before Clear, which takes the sphere as the field's model; the
    // other way round the model would start as null.
    sphereModel = LoadEditorModel("data/models/others/sphere.glm");
    boxModel = LoadEditorModel("data/models/others/box.glm");
    MineFieldDef::Clear();
}

MineFieldDef::~MineFieldDef() { delete[] effect; }

void MineFieldDef::Clear()
{
    ObjectDef::Clear();
    shape = SHAPE_SPHERE;
    model = sphereModel;
    scl = Vector3(5.0f, 5.0f, 5.0f);
    ReplaceText(effect, nullptr);
    ground = true;
    UpdateTransform();
}

void MineFieldDef::CopyTo(ScriptDef* target)
{
    ObjectDef::CopyTo(target);
    MineFieldDef* to = target ? RCast<MineFieldDef>(target) : nullptr;
    if (!to || to == this)
        return;
    to->shape = shape;
    ReplaceText(to->effect, effect);
}

void MineFieldDef::DeclareProperties()
{
    ObjectDef::DeclareProperties();
    // The base call above has to come first, since it declares the keys looked up here; a key that
    // isn't found is skipped.
    for (const char* key : kFieldHiddenKeys)
        if (ScriptValue* hidden = FindProperty(key))
            hidden->SetShown(false)->SetSaved(false);
    ScriptValue* v = AddProperty(SVT_INT32, &shape, "shape");
    if (!v)
        return;
    v->SetEnum(kMineFieldShapes);
    AddProperty(SVT_STRING, &effect, "effect");
}

void MineFieldDef::OnPropertiesLoaded(ScriptValue* /*edited*/, bool /*reload*/)
{
    UpdateTransform();
    model = IsBox() ? boxModel : sphereModel;
    // The "scl" key follows the shape as well: after a change from sphere to box its three axes
    // are no longer tied together.
    if (ScriptValue* scale = FindProperty("scl"))
        scale->SetUniform(!IsBox());
    UpdateTransform();
}

void MineFieldDef::RenderEditor(int pass)
{
    Graphics* device = Graphics::GetInstance();
    // The field's size comes from the scale in the matrix, so there is no radius to apply here.
    if (pass == 0 && device && model)
        DrawMineShape(device, model, m_matrix);
}

GameObject* MineFieldDef::NewGameObject() { return new MineFieldObject(this); }
