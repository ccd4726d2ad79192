/*
 * Holds a ground vehicle's numbers and texts, and fills them from defaults, from a text file or
 * from another record. DescribeFields ties each file key to the address of a member, which is how
 * the text loader reaches the fields. A load resets the record first, parses over the defaults and
 * then converts limitgun, so the order of those three steps matters. The record owns its texts:
 * Clear frees them and copying duplicates them.
 */
#include "Game/Configs/TankCfg.h"

#include "Game/Configs/NamePools.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/Misc.h"
#include "SDK/utils/FileSystem.h"

namespace
{
constexpr float kLimitGunDegToRad = 0.017453292f;
}

// During construction the virtual call runs TankCfg's own SetDefaults; a derived class has to
// apply its defaults in its own constructor.
TankCfg::TankCfg() { SetDefaults(); }

// The qualified call states what happens in a destructor anyway: only this class's Clear and the
// base's can run, since the derived part is already gone.
TankCfg::~TankCfg() { TankCfg::Clear(); }

void TankCfg::DescribeFields(SValueList& list)
{
    BasicCfg::DescribeFields(list);
    // Pointers to members let one static table serve every record; the address in a particular
    // object is formed when the list is built.
    struct Key
    {
        float TankCfg::*field;
        const char* key;
    };
    static const Key kDrive[] = {
        {&TankCfg::life, "life"},
        {&TankCfg::mass, "mass"},
        {&TankCfg::suspensionStiffness, "suspensionStiffness"},
        {&TankCfg::suspensionDamping, "suspensionDamping"},
        {&TankCfg::suspensionCompression, "suspensionCompression"},
        {&TankCfg::frictionSlip, "frictionSlip"},
        {&TankCfg::maxSuspensionForce, "maxSuspensionForce"},
    };
    // The floats are split into two tables because the integer maxSuspensionTravelCm is listed
    // between them.
    static const Key kSpeeds[] = {
        {&TankCfg::maxFwdSpeed, "maxFwdSpeed"},
        {&TankCfg::minBkwdSpeed, "minBkwdSpeed"},
        {&TankCfg::maxMovePower, "maxMovePower"},
        {&TankCfg::maxRotationPower, "maxRotationPower"},
        {&TankCfg::maxBreakPower, "maxBreakPower"},
        {&TankCfg::powerResponseCoef, "powerResponseCoef"},
        {&TankCfg::frontArmor, "frontArmor"},
        {&TankCfg::sideArmor, "sideArmor"},
        {&TankCfg::rearArmor, "rearArmor"},
        {&TankCfg::bottomArmor, "bottomArmor"},
        {&TankCfg::turretFrontArmor, "turretFrontArmor"},
        {&TankCfg::turretSideArmor, "turretSideArmor"},
        {&TankCfg::turretRearArmor, "turretRearArmor"},
        {&TankCfg::steeringAdjustement, "steeringAdjustement"},
        {&TankCfg::radarDist, "radarDist"},
        {&TankCfg::lockDist, "lockDist"},
        {&TankCfg::stealthVal, "stealthVal"},
        {&TankCfg::detectionVal, "detectionVal"},
    };
    for (const Key& k : kDrive)
        list.Add(TYPE_FLOAT, &(this->*k.field), k.key);
    list.Add(TYPE_INT_S32, &maxSuspensionTravelCm, "maxSuspensionTravelCm");
    for (const Key& k : kSpeeds)
        list.Add(TYPE_FLOAT, &(this->*k.field), k.key);
    list.Add(TYPE_INT_S32, &iconFrameId, "iconFrameId");
    list.Add(TYPE_STRING, &projectileGun, "projectileGun");
    list.Add(TYPE_STRING, &country, "country");
    list.Add(TYPE_FLOAT, &limitgun, "limitgun");
    list.Add(TYPE_STRING, &projectile1, "projectile1");
}

void TankCfg::Clear()
{
    BasicCfg::Clear();
    // Looping over the addresses of the members lets the null reach the members themselves. Clear
    // can then run repeatedly, as it does between SetDefaults and the destructor, without freeing
    // a text twice.
    for (char** text : {&projectileGun, &country, &projectile1})
    {
        delete[] *text;
        *text = nullptr;
    }
}

void TankCfg::SetDefaults()
{
    // Freeing the texts first lets a record be loaded again without leaking those of the previous
    // load.
    Clear();
    // These values repeat the member initializers in the header and override them on construction,
    // so a changed default has to be changed here.
    life = 1.0f;
    mass = 27.0f;
    suspensionStiffness = 20.0f;
    suspensionDamping = 4.3f;
    suspensionCompression = 6.4f;
    frictionSlip = 15.0f;
    maxSuspensionForce = 75.0f;
    maxSuspensionTravelCm = 30;
    maxFwdSpeed = 15.0f;
    minBkwdSpeed = -5.0f;
    maxMovePower = 50.0f;
    maxRotationPower = 75.0f;
    maxBreakPower = 1.0f;
    powerResponseCoef = 10.0f;
    frontArmor = sideArmor = rearArmor = bottomArmor = 0.0f;
    turretFrontArmor = turretSideArmor = turretRearArmor = 0.0f;
    steeringAdjustement = 1.0f;
    radarDist = 600.0f;
    lockDist = 300.0f;
    stealthVal = 1.0f;
    detectionVal = 1.0f;
    iconFrameId = 0;
    limitgun = 0.0f;
    linearDamping = 0.1f;
    angularDamping = 0.5f;
    spareWords[0] = spareWords[1] = 0;
}

bool TankCfg::LoadFrom(File* file)
{
    // The reset comes before the null check, so a null file still leaves a record of defaults,
    // with false returned.
    SetDefaults();
    const bool ok = file && LoadSerializableText(this, file, 1);
    // The conversion also runs after a failed parse, because the degrees may have been stored
    // before the failure. An entry of 90 becomes about 1.5708, and the default 0 stays 0.
    limitgun *= kLimitGunDegToRad;
    return ok;
}

bool TankCfg::LoadFromFile(const char* name)
{
    File* file = name ? FileSystem::Open(name) : nullptr;
    if (!file)
    {
        SetDefaults();
        return false;
    }
    const bool ok = LoadFrom(file);
    // The file opened here is closed here; LoadFrom only reads from the one it is given.
    delete file;
    return ok;
}

namespace tank_cfg
{
void CopyText(char*& to, const char* from)
{
    // When both pointers are the same text, freeing the target would destroy the source before it
    // is duplicated.
    if (to == from)
        return;
    delete[] to;
    to = from ? StrDup(from) : nullptr;
}
} // namespace tank_cfg

void TankCfg::CopyFromCfg(const TankCfg& o)
{
    using tank_cfg::CopyText;
    if (&o == this)
        return;
    // Fields are copied one by one, the inherited ones included, so a new field is not carried
    // over until it is added here.
    id = o.id;
    tier = o.tier;
    faction = o.faction;
    usable = o.usable;
    nSkins = o.nSkins;
    skin = o.skin;
    // Each record gets its own duplicate, since both will free their texts; a null source leaves
    // the target null.
    CopyText(name, o.name);
    CopyText(fullname, o.fullname);
    CopyText(file, o.file);
    CopyText(texture, o.texture);
    life = o.life;
    mass = o.mass;
    suspensionStiffness = o.suspensionStiffness;
    suspensionDamping = o.suspensionDamping;
    suspensionCompression = o.suspensionCompression;
    frictionSlip = o.frictionSlip;
    maxSuspensionForce = o.maxSuspensionForce;
    maxSuspensionTravelCm = o.maxSuspensionTravelCm;
    maxFwdSpeed = o.maxFwdSpeed;
    minBkwdSpeed = o.minBkwdSpeed;
    maxMovePower = o.maxMovePower;
    maxRotationPower = o.maxRotationPower;
    maxBreakPower = o.maxBreakPower;
    powerResponseCoef = o.powerResponseCoef;
    frontArmor = o.frontArmor;
    sideArmor = o.sideArmor;
    rearArmor = o.rearArmor;
    bottomArmor = o.bottomArmor;
    turretFrontArmor = o.turretFrontArmor;
    turretSideArmor = o.turretSideArmor;
    turretRearArmor = o.turretRearArmor;
    steeringAdjustement = o.steeringAdjustement;
    radarDist = o.radarDist;
    lockDist = o.lockDist;
    stealthVal = o.stealthVal;
    detectionVal = o.detectionVal;
    // The source value is already in radians after its load, so it is copied without another
    // conversion.
    limitgun = o.limitgun;
    iconFrameId = o.iconFrameId;
    CopyText(projectileGun, o.projectileGun);
    CopyText(country, o.country);
    CopyText(projectile1, o.projectile1);
    spareWords[0] = o.spareWords[0];
    spareWords[1] = o.spareWords[1];
}

const char16_t* TankCfg::DrawCrewName() const { return NamePools::DrawForCountry(country); }
