#pragma once
// A path the environment's traffic drives, flies or sails along (keyword "trafficPath"); it makes no game
// object. The environment builds every traffic path it finds and groups them by "type".
#include "SDK/GameMap/Script/defs/MapPathDef.h"

// The "type" names: air, road and water traffic.
extern const struct ScriptEnumName kTrafficTypeNames[];

class TrafficPathDef : public MapPathDef
{
    KV_RCLASS_DECLARE(TrafficPathDef, MapPathDef)

    enum Type : int32_t
    {
        TRAFFIC_AIR = 0,
        TRAFFIC_ROAD = 1,
        TRAFFIC_WATER = 2,
    };

    // Whether the traffic is drawn ("render_traffic"); never reset.
    static bool s_renderTraffic;

    TrafficPathDef();
    // The traffic values, not "loop".
    void CopyTo(ScriptDef* target) override;
    void Clear() override;
    void DeclareProperties() override;
    void DeclareClassSettings() override;
    const char* GetKeyword() const override { return "trafficPath"; }

    int32_t type = TRAFFIC_ROAD;  // "type"
    int32_t subtype = 0;          // "subtype"
    float maxSpeed = 125.0f;      // "max_speed", world units per second
    float avgDistance = 400.0f;   // "avg_distance", world units between vehicles
};
