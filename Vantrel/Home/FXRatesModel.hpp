// Vantrel/Home/FXRatesModel.hpp
//
// The exchange rates as the GUI thread sees them: the table of Core's FXRateStore, and
// `ratesChanged` signalled on the model's thread after the store's table changed (the store reports
// from its worker; the report is queued here and dropped once the model is gone).
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <optional>

#include <QObject>

#include "Core/Revenue/FXRateStore.hpp"

namespace vantrel::app {

class FXRatesModel : public QObject {
    Q_OBJECT
public:
    explicit FXRatesModel(std::shared_ptr<FXRateStore> store, QObject* parent = nullptr);
    ~FXRatesModel() override;

    std::optional<FXRates> rates() const { return store_->rates(); }
    void refreshIfStale() { store_->refreshIfStale(); }

signals:
    void ratesChanged();

private:
    std::shared_ptr<FXRateStore> store_;
    int observer_ = 0;
};

}  // namespace vantrel::app
