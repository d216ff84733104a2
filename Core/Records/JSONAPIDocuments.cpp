/*
 * Decodes the links and paging that accompany a document's data; every member is optional.
 */
#include "Core/Records/JSONAPIDocuments.hpp"

#include "Core/Records/RecordSupport.hpp"

namespace vantrel {

void from_json(const JSONReader& reader, ASCLinks& out) {
    out.self = reader.getOptional<std::string>("self");
    out.next = reader.getOptional<std::string>("next");
    out.first = reader.getOptional<std::string>("first");
}

void from_json(const JSONReader& reader, ASCPaging& out) {
    out.total = reader.getOptional<std::int64_t>("total");
    out.limit = reader.getOptional<std::int64_t>("limit");
}

// Reading "paging" as ASCPaging runs the overload above, so a wrong type inside it fails the whole
// document.
void from_json(const JSONReader& reader, ASCMeta& out) {
    out.paging = reader.getOptional<ASCPaging>("paging");
}

}  // namespace vantrel
