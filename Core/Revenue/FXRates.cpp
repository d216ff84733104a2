/*
 * Converts money through the table's base currency and moves the table to and from JSON. convert
 * and total each spell out the same division by the source rate and multiplication by the target
 * rate, so the two must change together.
 */
#include "Core/Revenue/FXRates.hpp"

#include <algorithm>

namespace vantrel {

std::vector<std::string> FXRates::currencies() const {
    std::vector<std::string> codes;
    for (const auto& [code, rate] : rates)
        codes.push_back(code);
    return codes;
}

std::optional<double> FXRates::convert(double amount, const std::string& from, const std::string& to) const {
    if (from == to)
        return amount;
    const auto source = rates.find(from);
    const auto target = rates.find(to);
    if (source == rates.end() || target == rates.end())
        return std::nullopt;
    // Written as a negation so that a NaN rate is refused along with zero and negative ones.
    if (!(source->second > 0))
        return std::nullopt;
    // With EUR as the base, USD at 1.25 and JPY at 150, 10 USD become 8 EUR and then 1200 JPY.
    return amount / source->second * target->second;
}

FXRates::Total FXRates::total(const std::map<std::string, double>& amounts, const std::string& in) const {
    Total result;
    for (const auto& [code, amount] : amounts) {
        if (code == in) {
            result.total += amount;
            continue;
        }
        const auto source = rates.find(code);
        const auto target = rates.find(in);
        if (source != rates.end() && target != rates.end() && source->second > 0)
            result.total += amount / source->second * target->second;
        else
            result.unconverted.push_back(code);
    }
    std::sort(result.unconverted.begin(), result.unconverted.end());
    return result;
}

void from_json(const JSONReader& reader, FXRates& out) {
    out.base = reader.get<std::string>("base");
    out.date = reader.get<std::string>("date");
    const JSONReader rates = reader.required("rates");
    if (!rates.isObject())
        rates.fail("expected an object");
    // Drops what `out` held, so that codes absent from the new document do not survive in it.
    out.rates.clear();
    for (const auto& [code, value] : rates.value().items())
        out.rates[code] = JSONReader(value, rates.path() + "." + code).number();
}

JSON toJSON(const FXRates& rates) {
    JSON object = JSON::object();
    object["base"] = rates.base;
    object["date"] = rates.date;
    // Set first so that an empty table is still written as an object.
    object["rates"] = JSON::object();
    for (const auto& [code, rate] : rates.rates)
        object["rates"][code] = rate;
    return object;
}

}  // namespace vantrel
