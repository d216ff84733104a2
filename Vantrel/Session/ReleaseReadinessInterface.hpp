// Vantrel/Session/ReleaseReadinessInterface.hpp
//
// What the app screen and the review sheet read of an app's release readiness and ask of it: whether
// the selected version has a processed build, whether that build's export compliance is answered and
// the version's App Review information (each absent while not known), why the last build check failed
// (absent unless it did), whether the version may be submitted for review now (only once the build
// check has an answer) and why not, and a refresh whose completion runs on the GUI thread whatever its
// outcome (never when `context` was destroyed first). changed() is emitted after the build state reads
// differently, and only then; the guards also follow the metadata session's changed(). The
// release readiness implements it; tests use a fake.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "Core/Records/ReviewRecords.hpp"

namespace vantrel::app {

class ReleaseReadinessInterface : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ReleaseReadinessInterface() override = default;

    virtual std::optional<bool> editableBuildIsReady() const = 0;
    virtual std::optional<bool> editableBuildComplianceAnswered() const = 0;
    virtual const std::optional<ReviewInfoReadiness>& reviewInfo() const = 0;
    virtual const std::optional<std::string>& buildCheckFailure() const = 0;
    virtual bool canSubmitForReview() const = 0;
    // Absent when there is none to show.
    virtual std::optional<QString> submitDisabledReason() const = 0;
    virtual void refreshEditableBuildStatus(QObject* context, std::function<void()> done) = 0;
    // Asks the running refresh to end and starts none afterwards; `ended` runs from the event loop once
    // none runs.
    virtual void stop(std::function<void()> ended) = 0;

signals:
    void changed();
};

}  // namespace vantrel::app
