/*
 * Binds the members of the game-detection records to the names they are read under, by handing
 * their addresses to an SValueList. The destructors free the owned texts with delete[], so
 * whatever fills one of them must allocate it with new[].
 */
#include "SDK/GameUpdate/GameDetection.h"

GameDetectionEntry::~GameDetectionEntry()
{
    delete[] titleStr;
    delete[] fullTitleStr;
    delete[] titleScheme;
}

void GameDetectionEntry::DescribeFields(SValueList& list)
{
    list.Add(TYPE_STRING, &titleStr, "titleStr");
    list.Add(TYPE_STRING, &fullTitleStr, "fullTitleStr");
    list.Add(TYPE_STRING, &titleScheme, "titleScheme");
}

GameDetectionActionEntry::~GameDetectionActionEntry()
{
    delete[] actionString;
    delete[] parameterString;
}

void GameDetectionActionEntry::DescribeFields(SValueList& list)
{
    list.Add(TYPE_STRING, &actionString, "actionString");
    list.Add(TYPE_STRING, &parameterString, "parameterString");
    list.Add(TYPE_INT_S32, &parameterInt, "parameterInt");
}

void GamesDetectionActionBundle::DescribeFields(SValueList& list)
{
    list.Add(TYPE_ARRAY, &games, "games");
    list.Add(TYPE_ARRAY, &actions, "actions");
}
