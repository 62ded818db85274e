#include "core/rate.h"

namespace valutrix {

Extended PowerOfTen(std::int32_t exponent) {
    std::uint32_t e = exponent < 0 ? 0u - static_cast<std::uint32_t>(exponent)
                                   : static_cast<std::uint32_t>(exponent);
    if (e == 0) return Extended(1);
    Extended r = 1;
    Extended x = 10;
    for (;;) {
        const bool bit = e & 1u;
        e >>= 1;
        if (bit) {
            r *= x;
            if (e == 0) break;
        }
        x *= x;
    }
    return exponent < 0 ? Extended(1) / r : r;
}

double RoundAmount(double value, std::int8_t digit) {
    // Whole units: the factor is 1, so the quotient is the value itself and
    // the product the integer, both exact.
    if (digit == 0)
        return NarrowToDouble(static_cast<Extended>(RoundToInt64(static_cast<Extended>(value))));
    // Cents: NarrowToDouble(PowerOfTen(-2)) is the double 0.01 (a test pins it).
    const double factor = digit == -2 ? 0.01 : NarrowToDouble(PowerOfTen(digit));
    const Extended quotient = static_cast<Extended>(value) / static_cast<Extended>(factor);
    const std::int64_t n = RoundToInt64(quotient);
    return NarrowToDouble(static_cast<Extended>(n) * static_cast<Extended>(factor));
}

double LireToEuro(Extended lire) {
    const Extended product = lire * EuroPerLira;
    return RoundAmount(NarrowToDouble(product), -2);
}

double EuroProductToLire(double product) { return RoundAmount(product, 0); }

}  // namespace valutrix
