// Vantrel/Foundation/UsageSignals.hpp
//
// The application's named usage signals. They stay on this machine: each signal is one JSON line
// (name, parameters, time, the analytics identifier of the build) appended in order to
// appDataFolder()/"usage-signals.jsonl" by a background writer (UsageSignalWriter). Nothing is sent
// anywhere. Sending returns at once and never reports failure; signals sent before configure() are
// dropped.
//
// Thread-safety: any thread.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "Vantrel/Foundation/UsageSignalWriter.hpp"

namespace vantrel::app {

struct UsageSignals {
    // The build's analytics app identifier (a UUID text in upper case).
    static std::string analyticsAppID();
    // Starts the writer over the default file; a second call replaces it (tests pass their own).
    static void configure(std::shared_ptr<UsageSignalWriter> writer = {});
    // Stops and flushes the writer.
    static void shutdown();

    static void send(const std::string& name);
    static void send(const std::string& name, const std::string& parameter, const std::string& value);

    static void appLaunched() { send("App.launched"); }
    static void ascConnected() { send("ASC.connected"); }
    static constexpr const char* metadataPulledName = "Metadata.pulled";
    static void metadataPulled() { send(metadataPulledName); }
    static void onboardingCompleted() { send("Onboarding.completed"); }
    static void appAdded(bool pullOnCreate) {
        send("App.added", "pullOnCreate", pullOnCreate ? "true" : "false");
    }
    static void pushCompleted(int fields) { send("Push.completed", "fields", std::to_string(fields)); }
    // "ios" or "macos".
    static void shipCompleted(const std::string& platform) { send("Ship.completed", "platform", platform); }
};

}  // namespace vantrel::app
