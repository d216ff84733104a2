// Core/Records/JSONAPIDocuments.hpp
//
// The JSON:API documents every App Store Connect answer arrives in: one resource, a document with
// primary data, a document that also carries "included" resources, and the document's links and
// paging. Decode-only; the client hands back `data` (and what it needs of `included`) and drops
// `links` and `meta`, so no list read ever goes past its first page.
//
// Decoding (through JSONReader::as<T>()): keys match exactly and unknown keys are ignored at every
// level. A required member that is missing, null or of the wrong type, or an optional member of the
// wrong type, throws JSONDecodeError naming its path; nothing of a failed document survives. Of
// "included", only the resources whose "type" is the one asked for decode as I; a resource of any
// other type (App Store Connect may add one the request did not name) is skipped unread, though each
// element must still be an object with a "type" text.
//
// Thread-safety: plain values.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Foundation/JSON.hpp"

namespace vantrel {

// One resource object; its "relationships" and own "links" are ignored and `type` is not checked.
template <class A>
struct ASCResource {
    std::string id{};
    std::string type{};
    A attributes{};
};

struct ASCLinks {
    std::optional<std::string> self{};
    std::optional<std::string> next{};
    std::optional<std::string> first{};
};

struct ASCPaging {
    std::optional<std::int64_t> total{};
    std::optional<std::int64_t> limit{};
};

struct ASCMeta {
    std::optional<ASCPaging> paging{};
};

// T is one ASCResource, a std::vector of them, or a std::optional of one (a missing or null "data"
// then reads as absent instead of failing).
template <class T>
struct ASCResponse {
    T data{};
    std::optional<ASCLinks> links{};
    std::optional<ASCMeta> meta{};
};

// The name of a resource type as a template argument: ASCResponseWithIncluded<T, I, "preReleaseVersions">.
template <std::size_t N>
struct ResourceTypeName {
    constexpr ResourceTypeName(const char (&name)[N]) { std::copy_n(name, N, value); }
    constexpr std::string_view view() const { return std::string_view(value, N - 1); }
    char value[N]{};
};

// `included` holds the included resources of type IncludedType, in their order.
template <class T, class I, ResourceTypeName IncludedType>
struct ASCResponseWithIncluded {
    T data{};
    std::optional<std::vector<I>> included{};
    std::optional<ASCLinks> links{};
    std::optional<ASCMeta> meta{};
};

void from_json(const JSONReader& reader, ASCLinks& out);
void from_json(const JSONReader& reader, ASCPaging& out);
void from_json(const JSONReader& reader, ASCMeta& out);

template <class A>
void from_json(const JSONReader& reader, ASCResource<A>& out) {
    out.id = reader.get<std::string>("id");
    out.type = reader.get<std::string>("type");
    out.attributes = reader.get<A>("attributes");
}

template <class T>
void from_json(const JSONReader& reader, ASCResponse<T>& out) {
    if constexpr (detail::IsOptional<T>::value) {
        out.data = reader.getOptional<typename T::value_type>("data");
    } else {
        out.data = reader.get<T>("data");
    }
    out.links = reader.getOptional<ASCLinks>("links");
    out.meta = reader.getOptional<ASCMeta>("meta");
}

template <class T, class I, ResourceTypeName IncludedType>
void from_json(const JSONReader& reader, ASCResponseWithIncluded<T, I, IncludedType>& out) {
    out.data = reader.get<T>("data");
    if (const auto included = reader.optional("included")) {
        std::vector<I> wanted;
        for (const auto& element : included->elements())
            if (element.get<std::string>("type") == IncludedType.view())
                wanted.push_back(element.as<I>());
        out.included = std::move(wanted);
    }
    out.links = reader.getOptional<ASCLinks>("links");
    out.meta = reader.getOptional<ASCMeta>("meta");
}

}  // namespace vantrel
