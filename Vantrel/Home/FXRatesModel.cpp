#include "Vantrel/Home/FXRatesModel.hpp"

#include <QPointer>

namespace vantrel::app {

FXRatesModel::FXRatesModel(std::shared_ptr<FXRateStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store)) {
    const QPointer<FXRatesModel> self(this);
    observer_ = store_->addObserver([self](FXRateStore::Property property) {
        if (property != FXRateStore::Property::rates)
            return;
        // The application object outlives every model; the pointer tells whether this one still lives.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self)
                    Q_EMIT self->ratesChanged();
            },
            Qt::QueuedConnection);
    });
}

FXRatesModel::~FXRatesModel() {
    store_->removeObserver(observer_);
}

}  // namespace vantrel::app
