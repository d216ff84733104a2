// Vantrel/Design/Charts/ChartScale.hpp
//
// A linear scale from a domain of values onto a range of pixels. Either end may be the larger one, so
// a rank axis runs from its largest value at the bottom to 1 at the top by giving the domain as
// (largest, 1) and the range as (bottom, top). A time axis is the same scale over seconds since the
// epoch. A domain of one value maps everything to the middle of the range.
//
// Thread-safety: a plain value.
#pragma once

namespace vantrel::app::charts {

struct LinearScale {
    double domainFrom = 0;
    double domainTo = 1;
    double rangeFrom = 0;
    double rangeTo = 1;

    double map(double value) const;
    double invert(double pixel) const;
    bool isSinglePoint() const { return domainFrom == domainTo; }
};

}  // namespace vantrel::app::charts
