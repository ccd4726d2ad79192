/*
 * Adds the wheeled-drive keys to the tank record and loads both from one text, with defaults set
 * first. Both overrides call the TankCfg version before handling their own fields, so a key added
 * there reaches cars too.
 */
#include "Game/Configs/CarCfg.h"

#include "SDK/serializer/SValueList.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"

void CarCfg::DescribeFields(SValueList& list)
{
    TankCfg::DescribeFields(list);
    list.Add(TYPE_FLOAT, &dragCoef, "dragCoef");
    list.Add(TYPE_FLOAT, &speedToSteeringCoef, "speedToSteeringCoef");
    list.Add(TYPE_FLOAT, &maxSteering, "maxSteering");
    list.Add(TYPE_INT_S32, &physicsType, "physicsType");
    list.Add(TYPE_FLOAT, &cameraPositionY, "cameraPositionY");
    list.Add(TYPE_FLOAT, &cameraPositionZ, "cameraPositionZ");
}

void CarCfg::SetDefaults()
{
    TankCfg::SetDefaults();
    dragCoef = 0.3f;
    speedToSteeringCoef = 1.0f;
    maxSteering = 0.1f;
    physicsType = 0;
    cameraPositionY = -1000.0f;
    cameraPositionZ = -1000.0f;
}

bool CarCfg::LoadFrom(File* file)
{
    SetDefaults();
    const bool ok = file && LoadSerializableText(this, file, 1);
    // A null file also lands here and is logged as "(pak member)", the same text used for a file
    // without a name.
    if (!ok)
        DebugLog("\nerror deserialize carcfg %s", file && file->GetName() ? file->GetName() : "(pak member)");
    return ok;
}

CarMgr& CarMgr::GetInstance()
{
    static CarMgr s_mgr;
    return s_mgr;
}
