/*
 * Implements the two roundings on top of int32 arithmetic: billingTime rounds up to the work unit,
 * then up to the sum step.
 */
#include "billing.h"

#include "int32.h"
#include "taktomaterror.h"

std::int32_t int32::div(std::int32_t a, std::int32_t d)
{
    if (d == 0)
        throw TaktomatError("Division by zero");
    // Widened to 64 bits, INT32_MIN / -1 gives 2147483648, which wrap turns back into INT32_MIN.
    return wrap(static_cast<std::int64_t>(a) / d);
}

std::int32_t up(std::int32_t x, std::int32_t d)
{
    // A step of 0 throws "Division by zero" from int32::div.
    return int32::mul(int32::div(int32::add(x, int32::sub(d, 1)), d), d);
}

std::int32_t billingTime(std::int32_t m, std::int32_t taktRund, std::int32_t sumRund)
{
    return up(up(m, taktRund), sumRund);
}
