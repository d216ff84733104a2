// Vantrel/ASO/StoredKeyApply.hpp
//
// How an AI sheet's model sends what the advisor proposed straight to App Store Connect: on a worker,
// the client of the app's stored key (its own, else the global one) is made and the metadata applier
// runs over it; back on the GUI thread the model records the state the run ended in. A key that
// cannot be loaded sends nothing and ends in `keyProblem` with the loader's text; else the applier's
// result reaches `applied`, and anything the run throws besides reaches `failed` with its user text.
//
// The run is detached: closing the sheet (destroying the model) does not stop it, and its end is
// dropped once the model is gone.
//
// Thread-safety: GUI thread only; `apply` runs on a worker.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QObject>
#include <QString>

#include "Core/ASO/ASOMetadataApplier.hpp"
#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Stores/KeychainStore.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::app {

template <class Result>
struct StoredKeyApply {
    std::string appId;  // whose stored key
    KeychainStore keychain;
    ASCClientFactory clients;
    std::function<Result(const ASOMetadataApplier&)> apply;
    std::function<void(Result)> applied;
    std::function<void(const QString& problem)> keyProblem;
    std::function<void(const QString& error)> failed;
};

template <class Result>
void applyWithStoredKey(QObject* model, TaskPool& pool, StoredKeyApply<Result> run) {
    // What the worker came to: why no key could be loaded, or the applier's result.
    struct Ran {
        std::optional<std::string> keyProblem;
        Result result{};
    };
    BackgroundOperation::detached<Ran>(
        model,
        [keychain = std::move(run.keychain), clients = std::move(run.clients),
         nameSpace = ASCCredentialsLoader::appNameSpace(run.appId), apply = std::move(run.apply)] {
            Ran ran;
            std::shared_ptr<const ASCClientProtocol> client;
            try {
                client = clientForStoredKey(clients, keychain, nameSpace);
            } catch (const std::exception& error) {
                ran.keyProblem = error.what();
                return ran;
            }
            ran.result = apply(ASOMetadataApplier(*client));
            return ran;
        },
        [applied = std::move(run.applied), keyProblem = std::move(run.keyProblem)](Ran ran) {
            if (ran.keyProblem)
                keyProblem(QString::fromStdString(*ran.keyProblem));
            else
                applied(std::move(ran.result));
        },
        [failed = std::move(run.failed)](std::exception_ptr error) {
            failed(BackgroundOperation::describe(error));
        },
        pool);
}

}  // namespace vantrel::app
