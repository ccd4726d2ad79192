#pragma once
// Random picks without repetition, drawn from the global generator (GlobalRandom): each index is the upper
// 32 bits of one 64-bit draw modulo the number of candidates left. Main thread only.

// Writes n different values from low .. high-1 into out[0..n-1]. When fewer than n values exist, each missing
// one is reported and its output stays unwritten.
void PickUniqueRandom(int low, int high, int n, int* out);

// Writes a random permutation of 0 .. n-1 into out (2n swaps of two different positions).
void ShuffledIndices(int n, int* out);
