/*
 * Parses, formats and computes euro amounts in whole cents. Amounts and tax are a product divided
 * once with half-up rounding, done in 128 bits so the product of two 64-bit values fits before
 * dividing. The texts take their sign and digits from numbertext's magnitudeOf and twoDigits.
 */
#include "money.h"

#include "numbertext.h"

namespace
{

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Half up, for a numerator of either sign: the nearest whole, a half away
// from zero.
std::int64_t roundedQuotient(__int128 numerator, std::int64_t denominator)
{
    // For 7 min at 8500: 59500 + 30 = 59530, / 60 = 992; for -59500 the same steps on the
    // magnitude give -992, so halves round away from zero on both sides.
    const __int128 half = denominator / 2;
    const __int128 q =
        numerator < 0 ? -((-numerator + half) / denominator) : (numerator + half) / denominator;
    return static_cast<std::int64_t>(q);
}

} // namespace

const char *const smallBusinessSentence =
    "Gem\xC3\xA4\xC3\x9F \xC2\xA7 19 UStG wird keine Umsatzsteuer berechnet.";

std::optional<std::int64_t> parseCents(const std::string &text)
{
    constexpr std::size_t maxWholeDigits = 9;
    // Blanks and tabs are trimmed from both ends; an empty or all-blank text gives nothing.
    std::size_t from = text.find_first_not_of(" \t");
    if (from == std::string::npos)
        return std::nullopt;
    const std::size_t to = text.find_last_not_of(" \t") + 1;
    std::int64_t whole = 0;
    std::size_t i = from;
    while (i < to && isDigit(text[i]))
        whole = whole * 10 + (text[i++] - '0');
    // Nine digits at most keep the result at or below 99,999,999,999 cents.
    const std::size_t wholeDigits = i - from;
    if (wholeDigits == 0 || wholeDigits > maxWholeDigits)
        return std::nullopt;
    std::int64_t cents = 0;
    // Anything after the digits must be one separator followed by one or two digits up to the
    // trimmed end; "85 €" fails at the blank.
    if (i < to) {
        if (text[i] != ',' && text[i] != '.')
            return std::nullopt;
        // The characters after the separator: "85," has 0 and gives nothing.
        const std::size_t decimals = to - i - 1;
        if (decimals < 1 || decimals > 2 || !isDigit(text[i + 1]) ||
            (decimals == 2 && !isDigit(text[i + 2])))
            return std::nullopt;
        // One decimal counts as tenths: "85,5" gives 5 × 10 = 50 cents.
        cents = (text[i + 1] - '0') * 10 + (decimals == 2 ? text[i + 2] - '0' : 0);
    }
    return whole * 100 + cents;
}

std::string centsText(std::int64_t cents)
{
    return hundredthsWithComma(cents);
}

std::string euroText(std::int64_t cents)
{
    const std::uint64_t m = magnitudeOf(cents);
    std::string whole = std::to_string(m / 100);
    // Thousands separated by points: 1234567 → 1.234.567.
    for (std::size_t at = whole.size(); at > 3; at -= 3)
        whole.insert(at - 3, ".");
    // The sign is written apart from the unsigned magnitude: -5 gives "-" + "0" + "," + "05".
    return (cents < 0 ? "-" : "") + whole + "," + twoDigits(static_cast<std::int64_t>(m % 100)) +
           " \xE2\x82\xAC";
}

std::int64_t amountCents(std::int64_t billingMinutes, std::int64_t rateCents)
{
    // 3 min at 10 cents: 30 + 30 = 60, / 60 = 1 cent, the half rounded up.
    return roundedQuotient(static_cast<__int128>(billingMinutes) * rateCents, 60);
}

std::int64_t taxCents(std::int64_t netCents, std::int64_t percent)
{
    // Hundredths of a percent, hence / 10000: 123450 × 1900 = 234555000, + 5000, / 10000 = 23456.
    return roundedQuotient(static_cast<__int128>(netCents) * percent, 10000);
}

std::string percentText(std::int64_t percent)
{
    // The whole part, then the rest as two digits with one trailing zero dropped: 750 gives "7,5
    // %", 1905 keeps "19,05 %".
    std::string out = std::to_string(percent / 100);
    if (const std::int64_t rest = percent % 100) {
        out += "," + twoDigits(rest);
        if (out.back() == '0')
            out.pop_back();
    }
    return out + " %";
}

InvoiceTotals invoiceTotals(std::int64_t netCents, std::int64_t percent, bool smallBusiness)
{
    InvoiceTotals totals;
    totals.net = netCents;
    // With no tax for a small business the gross equals the net.
    totals.tax = smallBusiness ? 0 : taxCents(netCents, percent);
    totals.gross = totals.net + totals.tax;
    return totals;
}
