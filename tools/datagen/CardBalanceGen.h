#pragma once
// The sample cards' balance values (CardBalanceGen.cpp): called for each sample card once its own numbers
// are set, it sets the values the card's kind carries and zeroes, on the other cards, the values a build
// would otherwise sum from their neutral 1.
class CardDataCfg;

void SetCardBalanceValues(CardDataCfg& card);
