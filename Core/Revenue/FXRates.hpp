// Core/Revenue/FXRates.hpp
//
// One day's table of exchange rates against a base currency: rates[C] is how many units of C one
// unit of the base buys. Converts one amount and sums a map of amounts into one currency; an amount
// already in the target currency passes unchanged even when the table lacks that code. A source rate
// that is not positive makes the source unconvertible; the target rate is used as it stands. Codes
// are compared exactly. The JSON form has the keys "base", "date" and "rates", all required.
//
// Thread-safety: immutable value.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/JSON.hpp"

namespace vantrel {

struct FXRates {
    std::string base;
    std::string date;  // as the service sent it; never parsed
    std::map<std::string, double> rates;

    struct Total {
        double total = 0;
        std::vector<std::string> unconverted;  // ascending; their amounts are not in `total`
        friend bool operator==(const Total&, const Total&) = default;
    };

    std::vector<std::string> currencies() const;  // the codes of `rates`, ascending
    bool supports(const std::string& code) const { return rates.contains(code); }
    std::optional<double> convert(double amount, const std::string& from, const std::string& to) const;
    Total total(const std::map<std::string, double>& amounts, const std::string& in) const;

    friend bool operator==(const FXRates&, const FXRates&) = default;
};

void from_json(const JSONReader& reader, FXRates& out);
JSON toJSON(const FXRates& rates);

}  // namespace vantrel
