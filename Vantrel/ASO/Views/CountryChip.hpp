// Vantrel/ASO/Views/CountryChip.hpp
//
// A storefront chip of the add-keyword sheet: a capsule with a tick (or an empty circle) and the
// code in capitals, in the accent colour while checked. Checkable; pressing it toggles.
//
// Thread-safety: GUI thread only.
#pragma once

#include <string>

#include <QAbstractButton>

namespace vantrel::app {

class CountryChip : public QAbstractButton {
    Q_OBJECT
public:
    CountryChip(const std::string& code, QWidget* parent = nullptr);

    const std::string& code() const { return code_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string code_;
};

}  // namespace vantrel::app
