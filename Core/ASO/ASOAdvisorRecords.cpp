#include "ASO/ASOAdvisorRecords.hpp"

#include "Foundation/Text.hpp"

namespace vantrel {

std::size_t MetadataRewrite::titleLength() const {
    return text::graphemeCount(title);
}

std::size_t MetadataRewrite::subtitleLength() const {
    return text::graphemeCount(subtitle);
}

std::size_t MetadataRewrite::keywordsFieldLength() const {
    return text::graphemeCount(keywordsField);
}

bool MetadataRewrite::fitsAppleLimits() const {
    return titleLength() <= 30 && subtitleLength() <= 30 && keywordsFieldLength() <= 100;
}

void to_json(JSON& json, const MetadataRewrite& rewrite) {
    json = JSON{{"title", rewrite.title},
                {"subtitle", rewrite.subtitle},
                {"keywordsField", rewrite.keywordsField},
                {"rationale", rewrite.rationale}};
}

void from_json(const JSONReader& reader, MetadataRewrite& out) {
    out.title = reader.get<std::string>("title");
    out.subtitle = reader.get<std::string>("subtitle");
    out.keywordsField = reader.get<std::string>("keywordsField");
    out.rationale = reader.get<std::string>("rationale");
}

void to_json(JSON& json, const LocalizedKeywords::Entry& entry) {
    json = JSON{{"locale", entry.locale}, {"keywordsField", entry.keywordsField}};
}

void from_json(const JSONReader& reader, LocalizedKeywords::Entry& out) {
    out.locale = reader.get<std::string>("locale");
    out.keywordsField = reader.get<std::string>("keywordsField");
}

void to_json(JSON& json, const LocalizedKeywords& keywords) {
    JSON entries = JSON::array();
    for (const auto& entry : keywords.entries)
        entries.push_back(entry);
    json = JSON{{"entries", std::move(entries)}, {"rationale", keywords.rationale}};
}

void from_json(const JSONReader& reader, LocalizedKeywords& out) {
    out.entries = reader.get<std::vector<LocalizedKeywords::Entry>>("entries");
    out.rationale = reader.get<std::string>("rationale");
}

}  // namespace vantrel
