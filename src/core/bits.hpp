#pragma once
// Powers of two as the stage sizes and switch masks use them.
#include <cstdint>

// k when v is 2 to the k (k from 1 to 31); 0 for 1 and for anything that is
// not a power of two.
int BitIndex(std::uint32_t v);
// 2 to the n for n from 1 to 31; 2048 for n of 0 or less; 0 above 31.
std::uint32_t PowerOfTwo(int n);
// 1 shifted left by n modulo 32 (so -1 gives bit 31).
std::uint32_t BitMask(int n);
