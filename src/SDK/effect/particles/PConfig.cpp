/*
 * Describes particle configurations to the serializer, reads them from text and repairs what was
 * read so that later code can index it without checks. Load resets the configuration, lets the
 * serializer fill the described fields, then runs FinishLoad, which filters components, derives
 * each group's emission basis and component table, trims key frames to the particle store and cuts
 * bad links. A group's component table only points into its animComponents list, so it has to be
 * rebuilt whenever that list changes.
 */
#include "SDK/effect/particles/PConfig.h"

#include <cmath>
#include <cstring>

#include "SDK/math/FastMath.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileBuffer.h"
#include "SDK/utils/Misc.h"

namespace
{
// The value -1 stands twice: FXS_NONE is a name a file can use, while the entry with the null name
// ends the list.
const SValueEnum kPscSoundNames[] = {
    {0, "FXS_EXPL_AIR_BIG"}, {1, "FXS_EXPL_AIR_SMALL"}, {2, "FXS_EXPL_TERRAIN"}, {3, "FXS_EXPL_WATER_BIG"},
    {4, "FXS_EXPL_WATER_SMALL"}, {5, "FXS_EXPL_SHIP"}, {6, "FXS_SND_1"}, {7, "FXS_SND_2"}, {8, "FXS_SND_3"},
    {9, "FXS_SND_4"}, {-1, "FXS_NONE"}, {-1, nullptr},
};
const SValueEnum kPscBlendNames[] = {{0, "ADDI"}, {1, "ADAL"}, {2, "BLND"}, {3, "NORM"}, {-1, nullptr}};
const SValueEnum kPscTypeNames[] = {{0, "CAM"}, {1, "VER"}, {2, "HRZ"}, {3, "HTR"}, {4, "ARROW"}, {-1, nullptr}};
const SValueEnum kPscAnchorNames[] = {{0, "MIDDLE"}, {1, "TOP"}, {2, "BOTTOM"}, {-1, nullptr}};
const SValueEnum kPscHazeNames[] = {{0, "AUTO"}, {1, "FORCED"}, {2, "DISABLED"}, {-1, nullptr}};

// Slots one particle's tracks of this group take in the store: a float track (keys + 2 guards) per type,
// the colour track's keys counted in 16-byte slots (12-byte keys).
int PscTrackSlots(const PGroup& g)
{
    int floatSlots = 0;
    int colourKeys = 0;
    for (int t = 0; t < TPK_COUNT; ++t)
    {
        const PAnimComponent* c = g.components[t];
        // A missing or empty track still counts as one key, so with the two guards it takes 3
        // slots.
        const int keys = (c && c->keyFrames.Length() > 0 ? c->keyFrames.Length() : 1) + 2;
        if (t == TPK_COLOR)
            colourKeys = keys;
        else
            floatSlots += keys;
    }
    // Colour keys are rounded up to whole slots: 4 keys and 2 guards make 72 bytes, and (72 + 15)
    // / 16 gives 5 slots.
    return floatSlots + (colourKeys * 12 + 15) / 16;
}
} // namespace

void PKeyFrame::DescribeFields(SValueList& list)
{
    list.Add(TYPE_FLOAT, &time, "time");
    list.Add(TYPE_FLOAT, &floatValMin, "floatValMin");
    list.Add(TYPE_FLOAT, &floatValMax, "floatValMax");
    list.Add(TYPE_COLOR, &colorMin, "colorMin");
    list.Add(TYPE_COLOR, &colorMax, "colorMax");
}

PAnimComponent::PAnimComponent()
{
    // Minimum and maximum are both 1, so a component whose file gives no default values has a
    // fixed default of 1 with no random spread.
    defaultVals.floatValMin = 1.0f;
    defaultVals.floatValMax = 1.0f;
}

void PAnimComponent::DescribeFields(SValueList& list)
{
    list.Add(TYPE_INT_S32, &type, "type");
    list.Add(TYPE_OBJECT, &defaultVals, "defaultVals");
    list.Add(TYPE_ARRAY, &keyFrames, "keyFrames");
}

bool PAnimComponent::CopyFrom(const Serializable& other)
{
    // The field walk handles the type and the key frame list; its result is what the caller gets,
    // whatever happens to the default key below.
    const bool ok = Serializable::CopyFrom(other);
    // The embedded default key is not copied by the field walk.
    if (const PAnimComponent* o = dynamic_cast<const PAnimComponent*>(&other))
        defaultVals.CopyFrom(o->defaultVals);
    return ok;
}

void PAnimComponent::RemoveKeyFrame(int index)
{
    keyFrames.RemoveAt(index);
}

void PAnimComponent::SortKeyFrames()
{
    // Insertion sort that swaps pointers only, so the key objects stay where they are. The strict
    // comparison keeps keys of equal time in their given order, which decides which one
    // DropDuplicateTimes keeps.
    for (int i = 1; i < keyFrames.Length(); ++i)
        for (int j = i; j > 0 && keyFrames.items[j - 1]->time > keyFrames.items[j]->time; --j)
        {
            PKeyFrame* t = keyFrames.items[j];
            keyFrames.items[j] = keyFrames.items[j - 1];
            keyFrames.items[j - 1] = t;
        }
}

void PAnimComponent::DropDuplicateTimes()
{
    // Only neighbours are compared, so the keys must be sorted by time first. The index stays put
    // after a removal, which collapses longer runs too. Times 0, 0.5, 0.5, 1 lose the second 0.5,
    // but 0, 1, 1 lose the first 1, because the final key must survive.
    for (int i = 0; i + 1 < keyFrames.Length();)
    {
        if (keyFrames.items[i]->time == keyFrames.items[i + 1]->time && i + 1 < keyFrames.Length() - 1)
            RemoveKeyFrame(i + 1);
        else if (keyFrames.items[i]->time == keyFrames.items[i + 1]->time)
            RemoveKeyFrame(i); // keep the last key frame
        else
            ++i;
    }
}

void PAnimComponent::ThinKeyFrames()
{
    // The first and last keys are never candidates, so a track needs at least three keys to lose
    // one.
    if (keyFrames.Length() < 3)
        return;
    for (int i = 1; i + 1 < keyFrames.Length();)
    {
        const PKeyFrame& p = *keyFrames.items[i - 1];
        const PKeyFrame& q = *keyFrames.items[i];
        const PKeyFrame& r = *keyFrames.items[i + 1];
        // A middle key at the same time as its successor goes whatever its value. This is the one
        // test that applies to colour tracks, whose float values say nothing about the colour.
        bool drop = q.time == r.time;
        // Equal neighbour times would divide by zero: such a middle key only goes for a repeated time.
        if (!drop && type != TPK_COLOR && r.time != p.time)
        {
            // Drops a key that linear interpolation between its neighbours reproduces to within
            // 0.06, for both minimum and maximum. With keys at 0, 0.5 and 1 and values 0, 0.52 and
            // 1, f is 0.5, the interpolated value is 0.5 and the difference of 0.02 removes the
            // middle key. The tolerance is absolute, so tracks with small values are thinned more
            // readily.
            const float f = (q.time - p.time) / (r.time - p.time);
            drop = std::fabs(q.floatValMin - (p.floatValMin + (r.floatValMin - p.floatValMin) * f)) < 0.06f &&
                   std::fabs(q.floatValMax - (p.floatValMax + (r.floatValMax - p.floatValMax) * f)) < 0.06f;
        }
        if (drop)
            RemoveKeyFrame(i);
        else
            ++i;
    }
}

PGroup::PGroup()
{
    Reset();
}

PGroup::~PGroup()
{
    delete[] name;
}

void PGroup::SetName(const char* text)
{
    // The group owns its name as a private copy, so the old one is freed before it is replaced.
    delete[] name;
    name = StrDup(text);
}

void PGroup::Reset()
{
    enabled = true;
    // Files that omit the blend key get alpha blending.
    blend = PBLEND_BLND;
    type = PTYPE_CAM;
    animIdMin = animIdMax = 0;
    animTime = 1.0f;
    animLightMap = maskIndex = 0;
    lifeMax = lifeMin = 1.0f;
    spawnInterval = spawnDelay = 0.0f;
    countMin = countMax = 1;
    rotStartMin = rotStartMax = maskRotStartMin = maskRotStartMax = 0.0f;
    angleMin = 0.0f;
    angleMax = 90.0f;
    distributeUniform = false;
    emitDir = Vector3{0.0f, 1.0f, 0.0f};
    alignToNormal = true;
    posMin = posMax = gravity = Vector3{0.0f, 0.0f, 0.0f};
    gravityInOwnerSpace = false;
    // -1 means no linked group; other values are indices into the configuration's group list.
    pairGrp = childGrp = childGrp2 = -1;
    maxChildCountGrp1 = maxChildCountGrp2 = 0;
    capAlpha = inheritDirection = false;
    inheritFixedParent = true;
    priority = 1.0f;
    SetName(nullptr);
    animComponents.Clear();
    sizeAnchor = PANCHOR_MIDDLE;
    hazeType = PHAZE_AUTO;
    hazeFactor = 1.0f;
    emitBasis = Matrix::Identity;
    // The table would otherwise still point at components of the list cleared above.
    for (PAnimComponent*& c : components)
        c = nullptr;
}

void PGroup::DescribeFields(SValueList& list)
{
    // The emission basis and the component table are not listed, because they are derived from
    // emitDir and animComponents. Whoever fills a group through these fields must rebuild both.
    list.Add(TYPE_BOOL, &enabled, "enabled");
    list.Add(TYPE_INT_S32, &blend, "blend")->SetEnum(kPscBlendNames, false);
    list.Add(TYPE_INT_S32, &type, "type")->SetEnum(kPscTypeNames, false);
    list.Add(TYPE_INT_S32, &animIdMin, "animIdMin");
    list.Add(TYPE_INT_S32, &animIdMax, "animIdMax");
    list.Add(TYPE_FLOAT, &animTime, "animTime");
    list.Add(TYPE_INT_S32, &animLightMap, "animLightMap");
    list.Add(TYPE_INT_S32, &maskIndex, "maskIndex");
    list.Add(TYPE_FLOAT, &lifeMax, "lifeMax");
    list.Add(TYPE_FLOAT, &lifeMin, "lifeMin");
    list.Add(TYPE_FLOAT, &spawnInterval, "spawnInterval");
    list.Add(TYPE_FLOAT, &spawnDelay, "spawnDelay");
    list.Add(TYPE_INT_S32, &countMin, "countMin");
    list.Add(TYPE_INT_S32, &countMax, "countMax");
    list.Add(TYPE_FLOAT, &rotStartMin, "rotStartMin");
    list.Add(TYPE_FLOAT, &rotStartMax, "rotStartMax");
    list.Add(TYPE_FLOAT, &maskRotStartMin, "maskRotStartMin");
    list.Add(TYPE_FLOAT, &maskRotStartMax, "maskRotStartMax");
    list.Add(TYPE_FLOAT, &angleMin, "angleMin");
    list.Add(TYPE_FLOAT, &angleMax, "angleMax");
    list.Add(TYPE_BOOL, &distributeUniform, "distributeUniform");
    list.Add(TYPE_VECTOR3, &emitDir, "emitDir");
    list.Add(TYPE_BOOL, &alignToNormal, "alignToNormal");
    list.Add(TYPE_VECTOR3, &posMin, "posMin");
    list.Add(TYPE_VECTOR3, &posMax, "posMax");
    list.Add(TYPE_VECTOR3, &gravity, "gravity");
    list.Add(TYPE_BOOL, &gravityInOwnerSpace, "gravityInOwnerSpace");
    list.Add(TYPE_INT_S32, &pairGrp, "pairGrp");
    list.Add(TYPE_INT_S32, &childGrp, "childGrp");
    list.Add(TYPE_INT_S32, &childGrp2, "childGrp2");
    list.Add(TYPE_INT_S32, &maxChildCountGrp1, "maxChildCountGrp1");
    list.Add(TYPE_INT_S32, &maxChildCountGrp2, "maxChildCountGrp2");
    list.Add(TYPE_BOOL, &capAlpha, "capAlpha");
    list.Add(TYPE_BOOL, &inheritDirection, "inheritDirection");
    list.Add(TYPE_BOOL, &inheritFixedParent, "inheritFixedParent");
    list.Add(TYPE_FLOAT, &priority, "priority");
    list.Add(TYPE_STRING, &name, "name");
    list.Add(TYPE_ARRAY, &animComponents, "animComponents");
    list.Add(TYPE_INT_S32, &sizeAnchor, "sizeAnchor")->SetEnum(kPscAnchorNames, false);
    list.Add(TYPE_INT_S32, &hazeType, "hazeType")->SetEnum(kPscHazeNames, false);
    list.Add(TYPE_FLOAT, &hazeFactor, "hazeFactor");
}

bool PGroup::CopyFrom(const Serializable& other)
{
    const PGroup* o = dynamic_cast<const PGroup*>(&other);
    // A source of another class has no group state to carry over, so only the general field copy
    // runs and this group is not reset first.
    if (!o)
        return Serializable::CopyFrom(other);
    Reset();
    const bool ok = Serializable::CopyFrom(other);
    // The field walk does not cover the basis, so it is taken over directly instead of being
    // computed again.
    emitBasis = o->emitBasis;
    // The table must point at this group's own copied components, not at those of the source.
    IndexComponents();
    return ok;
}

void PGroup::ComputeEmitBasis()
{
    // A zero direction has no length to normalise and would give a degenerate basis, so it becomes
    // straight up. The replacement is stored in emitDir itself and is therefore also what Write
    // puts out.
    if (emitDir.x == 0.0f && emitDir.y == 0.0f && emitDir.z == 0.0f)
        emitDir = Vector3{0.0f, 1.0f, 0.0f};
    BuildEmitBasis(emitDir, emitBasis);
}

void PGroup::IndexComponents()
{
    for (PAnimComponent*& c : components)
        c = nullptr;
    for (int i = 0; i < animComponents.Length(); ++i)
    {
        PAnimComponent* c = animComponents.items[i];
        if (c->type < 0 || c->type >= TPK_COUNT)
            continue; // dropped by PConfig::FinishLoad; never indexes outside the table
        // When two components share a type, the later one in the list takes the table entry.
        components[c->type] = c;
        c->ThinKeyFrames();
    }
}

PConfig::~PConfig() = default;

void PConfig::DescribeFields(SValueList& list)
{
    // The name is not a file field: the owner sets it, and neither Reset nor loading changes it.
    // The loaded flag and the drop counter are results of loading and stay out of the file too.
    list.Add(TYPE_FLOAT, &sizeScale, "sizeScale");
    list.Add(TYPE_FLOAT, &timeScale, "timeScale");
    list.Add(TYPE_FLOAT, &timeSkip, "timeSkip");
    list.Add(TYPE_INT_S32, &soundID, "soundID")->SetEnum(kPscSoundNames, false);
    list.Add(TYPE_FLOAT, &soundDelay, "soundDelay");
    list.Add(TYPE_BOOL, &soundLoop, "soundLoop");
    list.Add(TYPE_BOOL, &foggy, "foggy");
    list.Add(TYPE_BOOL, &occludeScreen, "occludeScreen");
    list.Add(TYPE_FLOAT, &debrisWater, "debrisWater");
    list.Add(TYPE_FLOAT, &debrisOil, "debrisOil");
    list.Add(TYPE_FLOAT, &debrisDistance, "debrisDistance");
    list.Add(TYPE_ARRAY, &groups, "groups");
    list.Add(TYPE_BOOL, &lightningEnabled, "lightningEnabled");
    list.Add(TYPE_FLOAT, &lightningRange, "lightningRange");
}

void PConfig::Reset()
{
    // These values also stand for every field a file omits, since Load resets before it reads.
    sizeScale = timeScale = 1.0f;
    timeSkip = 0.0f;
    soundID = -1;
    soundDelay = 0.0f;
    soundLoop = false;
    foggy = true;
    occludeScreen = false;
    debrisWater = debrisOil = -1.0f;
    debrisDistance = 25.0f;
    groups.Clear();
    lightningEnabled = false;
    lightningRange = 100.0f;
    loaded = false;
    droppedItems = 0;
}

void PConfig::FinishLoad()
{
    // Counts the components, key frames and links removed below. Groups removed for a zero
    // animTime are not counted.
    droppedItems = 0;
    for (int i = 0; i < groups.Length();)
    {
        PGroup* g = groups.items[i];
        // Component types outside the table would index past the group's component table.
        for (int c = 0; c < g->animComponents.Length();)
        {
            // Runs before IndexComponents, so every component left in the list has a valid place
            // in the table.
            const int32_t t = g->animComponents.items[c]->type;
            if (t >= 0 && t < TPK_COUNT)
            {
                ++c;
                continue;
            }
            DebugLog("%s: group %d: component type %d dropped\n", name.c_str(), i, t);
            ++droppedItems;
            g->animComponents.RemoveAt(c);
        }
        // Thinning inside IndexComponents comes before the store check, so redundant keys go first
        // and fewer real ones have to be cut.
        g->ComputeEmitBasis();
        g->IndexComponents();
        // Tracks beyond the particle's key store: drop trailing key frames of the longest tracks.
        while (PscTrackSlots(*g) > PARTICLE_KEY_SLOTS)
        {
            // Each pass removes one key from the longest indexed track and counts the slots again,
            // so long tracks shrink towards the length of the others. On a tie the lowest
            // component type loses the key. The end of the curve is what gets lost, as keys are
            // taken from the back.
            PAnimComponent* longest = nullptr;
            for (PAnimComponent* c : g->components)
                if (c && (!longest || c->keyFrames.Length() > longest->keyFrames.Length()))
                    longest = c;
            // With no key left to remove the slot count cannot fall any more, so the loop has to
            // end here.
            if (!longest || longest->keyFrames.Length() == 0)
                break;
            DebugLog("%s: group %d: key frames past the particle store dropped\n", name.c_str(), i);
            ++droppedItems;
            longest->RemoveKeyFrame(longest->keyFrames.Length() - 1);
        }
        if (g->animTime == 0.0f)
        {
            // The next group moves into this index, so the loop continues without advancing.
            groups.RemoveAt(i);
            continue;
        }
        ++i;
    }
    // Links to groups that do not exist are cut, so no emission indexes outside the groups.
    for (int i = 0; i < groups.Length(); ++i)
    {
        PGroup* g = groups.items[i];
        // Checked in a second loop because the valid range depends on how many groups survived the
        // first. With 3 groups, -1 to 2 is accepted. A group may name itself as a child but not as
        // its own pair.
        for (int32_t* link : {&g->pairGrp, &g->childGrp, &g->childGrp2})
            if (*link < -1 || *link >= groups.Length() || (link == &g->pairGrp && *link == i))
            {
                DebugLog("%s: group %d: link to group %d dropped\n", name.c_str(), i, *link);
                ++droppedItems;
                *link = -1;
            }
    }
}

bool PConfig::Load(File* file)
{
    // The reader needs the prototypes to create the nested groups, components and key frames, so
    // they are registered before any text is read.
    RegisterParticleConfigClasses();
    Reset();
    // A null file gives plain defaults and false. FinishLoad runs even after a failed read, so the
    // part that was read obeys the same limits as a complete file.
    loaded = file && LoadSerializableText(this, file, 0);
    FinishLoad();
    return loaded;
}

bool PConfig::LoadFromText(const char* text, int length)
{
    // Wrapping the text as a file sends it through the same reset and repair as a real one; the
    // name only labels the buffer.
    FileBuffer buffer(name.c_str(), text, length);
    return Load(&buffer);
}

void BuildEmitBasis(const Vector3& direction, Matrix& out)
{
    const float q = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
    // The direction may have any length. A zero vector is passed on as it is and yields zero for
    // both n and w, which is why ComputeEmitBasis replaces it beforehand.
    const Vector3 n = q > 0.0f ? direction * FastInvSqrt(q) : direction;
    // The helper axis must not run nearly parallel to n, or the cross product would vanish.
    // Directions within 0.75 of vertical in y use up; steeper ones use negative z.
    const Vector3 u = std::fabs(n.y) > 0.75f ? Vector3{0.0f, 0.0f, -1.0f} : Vector3{0.0f, 1.0f, 0.0f};
    // This is u x n, left unnormalised. Direction (0, 1, 0) gives u = (0, 0, -1) and w = (1, 0,
    // 0), a proper set of unit axes. Direction (0.8, 0.6, 0) gives u = (0, 1, 0) and w = (0, 0,
    // -0.8), so the result is not a pure rotation for every direction.
    const Vector3 w{u.y * n.z - u.z * n.y, u.z * n.x - u.x * n.z, u.x * n.y - u.y * n.x};
    out = Matrix::Identity;
    out.m[0] = u.x, out.m[4] = u.y, out.m[8] = u.z;
    out.m[1] = n.x, out.m[5] = n.y, out.m[9] = n.z;
    out.m[2] = w.x, out.m[6] = w.y, out.m[10] = w.z;
}

bool PConfig::Write(DataBuffer* buffer)
{
    // Writes the configuration as it stands after loading, so components and key frames removed by
    // FinishLoad do not come back in the output.
    SerializatorTXT serializer(0);
    return buffer && serializer.Write(this, buffer);
}

void RegisterParticleConfigClasses()
{
    // Being able to create a PConfig shows that registration has already happened. The probe is a
    // new object owned here, so it is deleted at once.
    if (Serializable* probe = CreateSerializable("PConfig"))
    {
        delete probe;
        return;
    }
    // The registry is given the addresses of these prototypes, so they are static and outlive this
    // call.
    static PKeyFrame s_key;
    static PAnimComponent s_component;
    static PGroup s_group;
    static PConfig s_config;
    RegisterSerializablePrototype(&s_key);
    RegisterSerializablePrototype(&s_component);
    RegisterSerializablePrototype(&s_group);
    // Registered last, so that a successful probe for PConfig implies the other three classes are
    // known as well.
    RegisterSerializablePrototype(&s_config);
}
