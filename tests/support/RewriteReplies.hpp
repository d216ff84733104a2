// tests/support/RewriteReplies.hpp
//
// The AI service's answer to a metadata rewrite request, as the advisor reads it, for fakes to play.
#pragma once

#include <string>
#include <vector>

#include "Core/ASO/ASOAdvisorRecords.hpp"
#include "Core/Foundation/JSON.hpp"

namespace vantrel::testing {

inline std::string rewriteVariantsReply(const std::vector<MetadataRewrite>& variants) {
    JSON list = JSON::array();
    for (const auto& v : variants)
        list.push_back({{"title", v.title},
                        {"subtitle", v.subtitle},
                        {"keywords_field", v.keywordsField},
                        {"rationale", v.rationale}});
    return JSON{{"variants", list}}.dump();
}

}  // namespace vantrel::testing
