/*
 * Registers classes by name with optional base names and checks ids, lookup, inheritance and
 * creation by name. A class may name a base that is not registered yet; the name stays pending
 * until that base arrives, and the relation must then also reach classes further down the chain.
 * The tests of the manager each build their own, while the last test uses the shared instance that
 * the macros fill at start-up.
 */
#include "SDK/Reflection/RClassManager.h"
#include "SDK/Reflection/RObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(RClassManager, IdsFollowRegistrationOrderAndEachClassIsKindOfItself)
{
    RClassManager mgr;
    const char* names[] = {"Alpha", "Beta", "Gamma", "Delta"};
    for (int i = 0; i < 4; ++i)
    {
        RClassDef* cd = mgr.RegisterClass(names[i], nullptr);
        ASSERT_NE(cd, nullptr);
        // Ids count from 0, which leaves -1 free to mark a base that has not been found.
        EXPECT_EQ(cd->iClassID, i);
        EXPECT_STREQ(cd->name, names[i]);
        EXPECT_EQ(mgr.FindClass(names[i]), cd);
        EXPECT_TRUE(mgr.IsKindOf(cd, cd));
    }
    EXPECT_EQ(mgr.FindClass("alpha"), nullptr); // case-sensitive
    EXPECT_EQ(mgr.FindClass("Epsilon"), nullptr);
    EXPECT_FALSE(mgr.IsKindOf(mgr.FindClass("Alpha"), mgr.FindClass("Beta")));
}

// Every registration order of a three-level chain plus a sibling ends with the same matrix.
TEST(RClassManager, InheritanceIsTransitiveWhateverTheRegistrationOrder)
{
    struct Reg
    {
        const char* name;
        const char* base;
    };
    const Reg regs[] = {{"Base", nullptr}, {"Mid", "Base"}, {"Leaf", "Mid"}, {"Other", "Base"}};
    // Indices into regs. next_permutation stops on wrapping back to sorted order, so only a sorted
    // start visits all 24 orders.
    std::vector<int> order = {0, 1, 2, 3};
    do
    {
        RClassManager mgr;
        // In the order 2, 1, 0, 3 Leaf waits for Mid and Mid waits for Base. Registering Base last
        // must therefore also make Leaf a kind of Base.
        for (int i : order)
            ASSERT_NE(mgr.RegisterClass(regs[i].name, nullptr, regs[i].base), nullptr);
        RClassDef* base = mgr.FindClass("Base");
        RClassDef* mid = mgr.FindClass("Mid");
        RClassDef* leaf = mgr.FindClass("Leaf");
        RClassDef* other = mgr.FindClass("Other");
        // Adds the current order to the message of any check that fails below.
        SCOPED_TRACE(testing::PrintToString(order));
        EXPECT_TRUE(mgr.IsKindOf(leaf, mid));
        EXPECT_TRUE(mgr.IsKindOf(leaf, base));
        EXPECT_TRUE(mgr.IsKindOf(mid, base));
        EXPECT_TRUE(mgr.IsKindOf(other, base));
        EXPECT_FALSE(mgr.IsKindOf(base, mid));
        EXPECT_FALSE(mgr.IsKindOf(leaf, other));
        EXPECT_FALSE(mgr.IsKindOf(other, mid));
        // Whichever class came first, the base's id ends up in slot 0 and the pending name is
        // cleared.
        EXPECT_EQ(leaf->baseIds[0], mid->iClassID);
        EXPECT_EQ(leaf->pendingCount, 0);
        EXPECT_EQ(leaf->pendingNames[0], nullptr);

        Array<RClassDef*> derived;
        mgr.GetDerivedClasses("Base", derived);
        ASSERT_EQ(derived.Length(), 3);
        for (int i = 0; i < derived.Length(); ++i)
        {
            // A class is a kind of itself, but the list of derived classes leaves it out.
            EXPECT_NE(derived[i], base);
            if (i > 0)
            {
                // Strictly rising ids also rule out a class being listed twice, for example once
                // through Mid and once directly.
                EXPECT_LT(derived[i - 1]->iClassID, derived[i]->iClassID);
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(RClassManager, SeveralBasesAndUnresolvedBases)
{
    RClassManager mgr;
    mgr.RegisterClass("A", nullptr);
    mgr.RegisterClass("B", nullptr);
    // The unknown base takes the middle slot: slot 1 stays at -1 while A before it and B after it
    // still resolve.
    RClassDef* c = mgr.RegisterClass("C", nullptr, "A", "Missing", "B");
    EXPECT_EQ(c->pendingCount, 1);
    EXPECT_EQ(c->baseIds[1], -1);
    EXPECT_TRUE(mgr.IsKindOf(c, mgr.FindClass("A")));
    EXPECT_TRUE(mgr.IsKindOf(c, mgr.FindClass("B")));

    // Bases naming each other must not loop.
    RClassDef* x = mgr.RegisterClass("X", nullptr, "Y");
    // X has been waiting for Y, so this call closes the loop and each class becomes a kind of the
    // other.
    RClassDef* y = mgr.RegisterClass("Y", nullptr, "X");
    EXPECT_TRUE(mgr.IsKindOf(x, y));
    EXPECT_TRUE(mgr.IsKindOf(y, x));
}

TEST(RClassManager, EqualNameSumsAreTellApart)
{
    RClassManager mgr;
    RClassDef* ab = mgr.RegisterClass("ab", nullptr);
    RClassDef* ba = mgr.RegisterClass("ba", nullptr);
    // The sum ignores the order of the letters, so these names collide and FindClass must compare
    // the names themselves.
    ASSERT_EQ(ab->nameSum, ba->nameSum);
    EXPECT_EQ(mgr.FindClass("ab"), ab);
    EXPECT_EQ(mgr.FindClass("ba"), ba);
    EXPECT_EQ(mgr.FindClass(nullptr), nullptr);
}

TEST(RClassManager, ClassBeyondTheMatrixIsRefused)
{
    RClassManager mgr;
    for (int i = 0; i < MAX_CLASSES; ++i)
        ASSERT_NE(mgr.RegisterClass(("C" + std::to_string(i)).c_str(), nullptr, i ? "C0" : nullptr), nullptr);
    // A refused class must leave no trace: the count stays the same and the name cannot be found.
    EXPECT_EQ(mgr.RegisterClass("OneTooMany", nullptr, "C0"), nullptr);
    EXPECT_EQ(mgr.GetClassCount(), MAX_CLASSES);
    EXPECT_EQ(mgr.FindClass("OneTooMany"), nullptr);
    // The name is written out, so MAX_CLASSES has to be at least 512 for C511 to exist.
    EXPECT_TRUE(mgr.IsKindOf(mgr.FindClass("C511"), mgr.FindClass("C0")));
    EXPECT_FALSE(mgr.IsKindOf(mgr.FindClass("C0"), mgr.FindClass("C511")));
}

// Reflected classes registered at start-up through the macros.
class ReflTestVehicle : public RObject
{
    KV_RCLASS_DECLARE(ReflTestVehicle, RObject)
};
class ReflTestTank : public ReflTestVehicle
{
    KV_RCLASS_DECLARE(ReflTestTank, ReflTestVehicle)
    int armour = 7;
};
// Has a pure virtual method, so it is implemented with the abstract macro and can be looked up but
// not created.
class ReflTestShape : public RObject
{
    KV_RCLASS_DECLARE(ReflTestShape, RObject)
    virtual int Corners() const = 0;
};
// Start-up initialisers of one source file run from top to bottom, so the tank registers before
// its base and relies on late resolving.
KV_RCLASS_IMPLEMENT(ReflTestTank, ReflTestVehicle)
KV_RCLASS_IMPLEMENT(ReflTestVehicle, RObject)
KV_RCLASS_IMPLEMENT_ABSTRACT(ReflTestShape, RObject)

TEST(RObject, CreateByNameAndTypeTests)
{
    RClassManager* mgr = RClassManager::GetInstance();
    RObject* obj = mgr->CreateInstance("ReflTestTank");
    ASSERT_NE(obj, nullptr);
    EXPECT_STREQ(obj->GetClassName(), "ReflTestTank");
    EXPECT_EQ(obj->GetClassDef(), ReflTestTank::StaticClassDef());
    EXPECT_EQ(obj->GetClassDef(), mgr->FindClass("ReflTestTank"));

    EXPECT_TRUE(obj->IsKindOfName("ReflTestTank"));
    EXPECT_TRUE(obj->IsKindOfName("ReflTestVehicle"));
    EXPECT_TRUE(obj->IsKindOfName("RObject"));
    EXPECT_FALSE(obj->IsKindOfName("reflTestTank"));
    EXPECT_FALSE(obj->IsKindOfName("ReflTestShape"));
    EXPECT_FALSE(obj->IsKindOfName(nullptr));

    EXPECT_TRUE(obj->IsKindOfTypeId(0));
    EXPECT_TRUE(obj->IsKindOfTypeId(ReflTestVehicle::s_typeId));
    EXPECT_FALSE(obj->IsKindOfTypeId(ReflTestShape::s_typeId));
    EXPECT_GE(ReflTestTank::s_typeId, 1);
    EXPECT_NE(ReflTestTank::s_typeId, ReflTestVehicle::s_typeId);
    EXPECT_EQ(obj->GetNameHash(), RClassNameSum("ReflTestTank"));

    EXPECT_EQ(obj->DynamicCast(ReflTestVehicle::StaticClassDef()), obj);
    EXPECT_EQ(obj->DynamicCast(RObject::StaticClassDef()), obj);
    EXPECT_EQ(obj->DynamicCast(ReflTestShape::StaticClassDef()), nullptr);
    // An ASSERT rather than an EXPECT, because the next check follows the pointer.
    ASSERT_NE(RCast<ReflTestTank>(obj), nullptr);
    EXPECT_EQ(RCast<ReflTestTank>(obj)->armour, 7);
    EXPECT_EQ(RCast<ReflTestShape>(obj), nullptr);

    Array<RClassDef*> derived;
    mgr->GetDerivedClasses("ReflTestVehicle", derived);
    ASSERT_EQ(derived.Length(), 1);
    EXPECT_EQ(derived[0], ReflTestTank::StaticClassDef());
    // The caller owns what CreateInstance returns.
    delete obj;

    EXPECT_EQ(mgr->CreateInstance("ReflTestShape"), nullptr); // no factory
    EXPECT_EQ(mgr->CreateInstance("NoSuchClass"), nullptr);
    EXPECT_EQ(RClassDef::CreateInstance(nullptr), nullptr);
}
