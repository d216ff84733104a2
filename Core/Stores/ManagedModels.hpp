// Core/Stores/ManagedModels.hpp
//
// The three persistent models of the data store as plain values: a workspace, an app and one of its
// locales. CoreStore loads and saves them. The six child collections of an app (locales, field rules,
// push history, tracked keywords and competitors, cached reviews) are rows of their own tables that
// point at the app's id; `workspace` is the app's end of the workspace's apps.
//
// Identity: a workspace and an app are identified by `id`, a locale by the row key the store gives it
// (`persistentID`, 0 until inserted, never reused). == and std::hash follow identity only, never
// property values; a locale not yet inserted has no identity and compares by its values.
//
// Thread-safety: values only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/Time.hpp"

namespace vantrel {

using Glossary = std::map<std::string, std::map<std::string, std::string>>;  // locale → source → target

struct ManagedWorkspace {
    std::string id;  // UUID, stored in lower case
    std::string name;
    TimePoint createdAt{};

    // "ws-" + the id in lower case: the prefix of the workspace's credential entries.
    std::string keychainNamespace() const;

    friend bool operator==(const ManagedWorkspace& a, const ManagedWorkspace& b) { return a.id == b.id; }
};

struct ManagedApp {
    std::string id;  // UUID, stored in lower case
    std::string slug;
    std::string displayName;
    std::string bundleId;
    std::string appStoreId;
    std::string metadataFolderBookmark;  // bytes; empty when no folder was chosen
    std::string brandVoice;
    std::vector<std::string> protectedTerms;
    Glossary glossary;
    std::string sourceLocale;
    std::string iconURL;
    std::optional<std::string> workspace;  // the workspace's id
    TimePoint createdAt{};
    TimePoint updatedAt{};

    friend bool operator==(const ManagedApp& a, const ManagedApp& b) { return a.id == b.id; }
};

struct ManagedLocale {
    std::int64_t persistentID = 0;  // the store's row key; 0 before insertion
    std::string code;
    bool enabled = false;
    bool aiSafeMode = false;
    std::optional<std::string> preferredScript;
    std::optional<std::string> app;  // the app's id

    friend bool operator==(const ManagedLocale& a, const ManagedLocale& b) {
        if (a.persistentID != 0 || b.persistentID != 0)
            return a.persistentID == b.persistentID;
        return a.code == b.code && a.enabled == b.enabled && a.aiSafeMode == b.aiSafeMode &&
               a.preferredScript == b.preferredScript && a.app == b.app;
    }
};

}  // namespace vantrel

template <>
struct std::hash<vantrel::ManagedWorkspace> {
    std::size_t operator()(const vantrel::ManagedWorkspace& w) const noexcept {
        return std::hash<std::string>{}(w.id);
    }
};
template <>
struct std::hash<vantrel::ManagedApp> {
    std::size_t operator()(const vantrel::ManagedApp& a) const noexcept {
        return std::hash<std::string>{}(a.id);
    }
};
template <>
struct std::hash<vantrel::ManagedLocale> {
    std::size_t operator()(const vantrel::ManagedLocale& l) const noexcept {
        return std::hash<std::int64_t>{}(l.persistentID);
    }
};
