/*
 * Converts between values and pixels by linear proportion, with either end allowed to be larger;
 * each direction first rules out a division by its own zero-length interval.
 */
#include "Vantrel/Design/Charts/ChartScale.hpp"

namespace vantrel::app::charts {

double LinearScale::map(double value) const {
    if (isSinglePoint())
        return (rangeFrom + rangeTo) / 2;
    return rangeFrom + (value - domainFrom) / (domainTo - domainFrom) * (rangeTo - rangeFrom);
}

double LinearScale::invert(double pixel) const {
    if (rangeFrom == rangeTo)
        return domainFrom;
    return domainFrom + (pixel - rangeFrom) / (rangeTo - rangeFrom) * (domainTo - domainFrom);
}

}  // namespace vantrel::app::charts
