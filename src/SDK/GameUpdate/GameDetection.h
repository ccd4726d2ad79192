#pragma once
// Records of the market's products and of the game-detection lists, read from text files. So far only the
// records: the detection list and the market that read them are not built yet.
#include "SDK/DataStructures/SArray.h"
#include "SDK/serializer/Serializable.h"

class MarketProduct : public Serializable
{
public:
    void DescribeFields(SValueList& list) override { (void)list; }
    const char* GetClassName() override { return "MarketProduct"; }
    Serializable* CreateInstance() override { return new MarketProduct(); }
};

// One game whose presence the detection looks for.
class GameDetectionEntry : public Serializable
{
public:
    ~GameDetectionEntry() override;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "GameDetectionEntry"; }
    Serializable* CreateInstance() override { return new GameDetectionEntry(); }

    char* titleStr = nullptr; // owned texts, null until read
    char* fullTitleStr = nullptr;
    char* titleScheme = nullptr;
};

class GameDetectionActionEntry : public Serializable
{
public:
    ~GameDetectionActionEntry() override;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "GameDetectionActionEntry"; }
    Serializable* CreateInstance() override { return new GameDetectionActionEntry(); }

    char* actionString = nullptr;
    char* parameterString = nullptr;
    int parameterInt = 0;
};

// One bundle file: the games to look for and the actions their presence fires.
class GamesDetectionActionBundle : public Serializable
{
public:
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "GamesDetectionActionBundle"; }
    Serializable* CreateInstance() override { return new GamesDetectionActionBundle(); }

    SArray<GameDetectionEntry> games;
    SArray<GameDetectionActionEntry> actions;
};
