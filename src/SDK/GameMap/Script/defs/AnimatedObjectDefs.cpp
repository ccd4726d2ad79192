#include "SDK/GameMap/Script/defs/AnimatedBuildingDef.h"
#include "SDK/GameMap/Script/defs/AnimatedObjectDef.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/AnimalObject.h"
#include "SDK/GameObjects/AnimatedBuilding.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"
#include "SDK/Graphics/RenderStatePresets.h"

#include <cstring>
#include <string>

KV_RCLASS_IMPLEMENT(AnimatedObjectDef, ActorDef)
KV_RCLASS_IMPLEMENT(AnimalObjectDef, AnimatedObjectDef)
KV_RCLASS_IMPLEMENT(AnimatedBuildingDef, ObjectDef)

namespace
{
// Animated models are authored lying down: the editor stands them up.
void RenderStaticUpright(Model* model, const Matrix& world, int pass)
{
    if (pass != 1 || !model)
        return;
    Matrix upright = world;
    upright.RotateX(-1.5707964f);
    model->Render(upright);
}

bool IsKey(const ScriptValue* record, const char* key) { return record && std::strcmp(record->key, key) == 0; }
} // namespace

// --- AnimatedObjectDef ------------------------------------------------------------------------------------

AnimatedObjectDef::AnimatedObjectDef() { AnimatedObjectDef::Clear(); }

void AnimatedObjectDef::Clear()
{
    ActorDef::Clear();
    model = nullptr;
    path = nullptr;
    speed = 0.0f;
    maxSpeed = 10.0f;
    acceleration = 3.0f;
    ground = true;
}

void AnimatedObjectDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    AnimatedObjectDef* to = target ? RCast<AnimatedObjectDef>(target) : nullptr;
    if (!to || to == this)
        return;
    to->path = path;
    to->speed = speed;
    to->maxSpeed = maxSpeed;
    to->acceleration = acceleration;
}

void AnimatedObjectDef::DeclareProperties()
{
    ActorDef::DeclareProperties();
    ScriptValue* v = AddProperty(SVT_DEFLINK, &path, "path");
    if (!v)
        return;
    v->SetClassFilter(MapPathDef::s_typeId);
    if (!AddProperty(SVT_FLOAT, &speed, "speed") || !AddProperty(SVT_FLOAT, &maxSpeed, "MaxSpeed"))
        return;
    AddProperty(SVT_FLOAT, &acceleration, "acceleration");
}

void AnimatedObjectDef::RenderEditor(int pass) { RenderStaticUpright(model, m_matrix, pass); }

GameObject* AnimatedObjectDef::NewGameObject() { return new AnimatedObject(this); }

// --- AnimalObjectDef ----------------------------------------------------------------------------------------

AnimalObjectDef::AnimalObjectDef() { AnimalObjectDef::Clear(); }

AnimalObjectDef::~AnimalObjectDef() { delete[] configName; }

void AnimalObjectDef::Clear()
{
    ActorDef::Clear();
    SetConfigName(nullptr);
    model = nullptr;
}

void AnimalObjectDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    AnimalObjectDef* to = target ? RCast<AnimalObjectDef>(target) : nullptr;
    if (to && to != this)
        to->SetConfigName(configName);
}

void AnimalObjectDef::DeclareProperties()
{
    AnimatedObjectDef::DeclareProperties();
    AddProperty(SVT_STRING, &configName, "Config");
    for (const char* key : {"speed", "MaxSpeed", "acceleration"})
        if (ScriptValue* v = FindProperty(key))
            v->SetShown(false);
}

void AnimalObjectDef::OnPropertiesLoaded(ScriptValue* edited, bool /*reload*/)
{
    UpdateTransform();
    if (IsKey(edited, "Config"))
        LoadModelFromConfig();
}

GameObject* AnimalObjectDef::NewGameObject() { return new AnimalObject(this); }

void AnimalObjectDef::SetConfigName(const char* text)
{
    char* copy = DupScriptText(text);
    delete[] configName;
    configName = copy;
}

void AnimalObjectDef::LoadModelFromConfig()
{
    if (configName && configName[0])
        LoadModelFromConfig(FindStateAnimationConfig(configName));
}

void AnimalObjectDef::LoadModelFromConfig(const StateAnimationCfg* config)
{
    if (!config || !config->m_model || !config->m_model[0])
        return;
    // The file system refuses names that leave the data folders.
    const std::string file = std::string("data/models/anims/") + config->m_model;
    model = LoadModel(file.c_str());
    if (!model)
        model = LoadModel((file + ".POD").c_str());
    UpdateTransform();
}

// --- AnimatedBuildingDef --------------------------------------------------------------------------------------

AnimatedBuildingDef::AnimatedBuildingDef() { AnimatedBuildingDef::Clear(); }

AnimatedBuildingDef::~AnimatedBuildingDef() { delete m_objectModel; }

void AnimatedBuildingDef::Clear()
{
    ObjectDef::Clear();
    model = nullptr;
    ground = true;
}

void AnimatedBuildingDef::OnPropertiesLoaded(ScriptValue* edited, bool reload)
{
    UpdateTransform();
    if (!IsKey(edited, "model") && !(!edited && reload && model))
        return;
    delete m_objectModel;
    m_objectModel = nullptr;
    if (!model)
        return;
    model->LoadTextures(FilterTrilinear, WrapRepeat);
    m_objectModel = new GameObjectModel();
    m_objectModel->Load(model);
    m_objectModel->SetHighDetail(true);
}

void AnimatedBuildingDef::RenderEditor(int pass)
{
    if (m_objectModel)
        m_objectModel->Render(m_matrix, pass);
    else
        RenderStaticUpright(model, m_matrix, pass);
}

GameObject* AnimatedBuildingDef::NewGameObject() { return new AnimatedBuilding(this); }
