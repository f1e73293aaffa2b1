// Error-free transformations for the trig evaluations, in the two floating
// types they use: Extended for the fast path, __float128 for the
// double-quad last resort. Each gives a + b or a b exactly as hi + lo.
#pragma once

#include <type_traits>

#include "text/extended.h"

namespace trig_detail {

using Quad = __float128;

template <class T>
struct Pair {
    T hi, lo;
};

template <class T>
inline Pair<T> TwoSum(T a, T b) {
    const T s = a + b;
    const T bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// |a| >= |b| or a == 0.
template <class T>
inline Pair<T> FastTwoSum(T a, T b) {
    const T s = a + b;
    return {s, b - (s - a)};
}

// 2^ceil(p/2) + 1 for a p-bit significand: Veltkamp's split into halves.
template <class T>
constexpr T Splitter() {
    static_assert(std::is_same_v<T, Extended> || std::is_same_v<T, Quad>);
    if constexpr (std::is_same_v<T, Extended>)
        return 4294967297.0L;  // 2^32 + 1
    else
        return static_cast<Quad>(0x1p57) + 1;
}

// Dekker's product, exact with the split above.
template <class T>
inline Pair<T> TwoProd(T a, T b) {
    constexpr T kSplit = Splitter<T>();
    const T ca = kSplit * a, cb = kSplit * b;
    const T ah = ca - (ca - a), al = a - ah;
    const T bh = cb - (cb - b), bl = b - bh;
    const T p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

}  // namespace trig_detail
