// The one rounding rule of the tree's integer arithmetic: to nearest, a tie
// to the even neighbour, as IEEE 754 rounds by default and the x87 unit does
// under the program's control word.
#pragma once

#include <cstdint>

namespace valutrix {

// Whether a quantity of `kept` whole units and a remainder `rest` below them,
// counted in units of which `half` makes half a whole one, rounds up to kept
// + 1: above the half it does, below it it does not, and at the half exactly
// it goes to whichever of kept and kept + 1 is even. `rest` lies below 2 x
// `half`. A caller that has cut nonzero bits off below `rest` keeps them as
// a 1 in a bit of their own below the half (a "sticky" bit): the remainder is
// then above the half, or below it, but never on it by mistake.
//   RoundsUpToEven(3, 4, 6) -> false  (6 + 3/8 goes to 6)
//   RoundsUpToEven(4, 4, 6) -> false  (6 + 1/2 goes to the even 6)
//   RoundsUpToEven(4, 4, 7) -> true   (7 + 1/2 goes to the even 8)
//   RoundsUpToEven(5, 4, 6) -> true   (6 + 5/8 goes to 7)
// Written with && and || rather than as bit operations: where the remainder
// is mostly zero, as when the software model narrows integral values, the
// branch that the compiler makes of them is nearly always right and cheaper
// than computing every term (bench/README.md).
template <class Rest>
constexpr bool RoundsUpToEven(Rest rest, Rest half, std::uint64_t kept) {
    return rest > half || (rest == half && (kept & 1) != 0);
}

}  // namespace valutrix
