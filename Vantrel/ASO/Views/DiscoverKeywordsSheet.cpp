#include "Vantrel/ASO/Views/DiscoverKeywordsSheet.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Vantrel/ASO/ASOWorkspaceModel.hpp"
#include "Vantrel/ASO/DiscoverRules.hpp"
#include "Vantrel/ASO/DiscoverSweepModel.hpp"
#include "Vantrel/ASO/Views/ASOTabLook.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace {

enum Panel { tipsPanel, sweepingPanel, readyPanel, failedPanel };

TokenLabel* label(const QString& text, const QFont& font, DesignTokens::ColorRole role, QWidget* parent) {
    auto* made = new TokenLabel(text, font, role, parent);
    made->setTextFormat(Qt::PlainText);
    return made;
}

// A small capsule with one word on it.
class Capsule final : public QWidget {
public:
    Capsule(const QString& text, DesignTokens::ColorRole fill, double opacity, DesignTokens::ColorRole ink,
            QWidget* parent)
        : QWidget(parent), text_(text), fill_(fill), opacity_(opacity), ink_(ink) {
        const QFontMetrics metrics(font9());
        setFixedSize(metrics.horizontalAdvance(text_) + 12, metrics.height() + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& colors = paletteFor(*this);
        painter.setPen(Qt::NoPen);
        painter.setBrush((colors.*fill_).withOpacity(opacity_).qcolor());
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setFont(font9());
        painter.setPen((colors.*ink_).qcolor());
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    static QFont font9() { return designFont(9.5, QFont::DemiBold, FontDesign::monospaced); }
    QString text_;
    DesignTokens::ColorRole fill_;
    double opacity_;
    DesignTokens::ColorRole ink_;
};

}  // namespace

DiscoverKeywordsSheet::DiscoverKeywordsSheet(ASOWorkspaceModel& workspace, const std::string& defaultCountry,
                                             std::shared_ptr<const Sleeper> sleeper, QWidget* parent)
    : QDialog(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("discoverSheet"));
    setWindowTitle(QStringLiteral("Discover popular terms"));
    setMinimumSize(700, 560);
    const auto& services = workspace_.services();
    sweep_ = sleeper ? new DiscoverSweepModel(services.http, *services.pool, std::move(sleeper), this)
                     : new DiscoverSweepModel(services.http, *services.pool, std::make_shared<RealSleeper>(),
                                              this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap::fromImage(
        renderSymbol("magnifyingglass.circle", QSize(20, 20), paletteFor(*this).ship.qcolor())));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(QStringLiteral("Discover popular terms"), designFont(15, QFont::DemiBold),
                            &DesignTokens::Palette::text, this));
    auto* explanation =
        label(QStringLiteral("Sweeps Apple's autocomplete for each prefix and surfaces every "
                             "suggestion. The terms that surface are by definition what real users "
                             "search."),
              designFont(10.5), &DesignTokens::Palette::textDim, this);
    explanation->setWordWrap(true);
    titles->addWidget(explanation);
    header->addLayout(titles, 1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setAutoDefault(false);
    setButtonStyle(*close, ButtonStyleKind::primaryGradient);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);
    layout->addWidget(horizontalDivider(this));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(12);
    auto* input = new QVBoxLayout;
    input->setSpacing(6);
    auto* labelRow = new QHBoxLayout;
    labelRow->addWidget(label(QStringLiteral("PREFIXES (COMMA-SEPARATED, ≥ 2 CHARS)"),
                              designFont(9.5, QFont::DemiBold), &DesignTokens::Palette::textDim, this));
    labelRow->addStretch(1);
    country_ = new QComboBox(this);
    country_->setObjectName(QStringLiteral("discoverCountry"));
    country_->setFixedWidth(90);
    country_->setToolTip(QStringLiteral("Storefront to query — autocomplete results vary by country"));
    for (const char* code : aso::discoverCountries)
        country_->addItem(QString::fromLatin1(code).toUpper(), QString::fromLatin1(code));
    const int start = country_->findData(QString::fromStdString(defaultCountry));
    country_->setCurrentIndex(start >= 0 ? start : 0);
    connect(country_, &QComboBox::currentIndexChanged, this, [this] { rebuildResults(); });
    labelRow->addWidget(country_);
    input->addLayout(labelRow);
    prefixes_ = new QPlainTextEdit(this);
    prefixes_->setObjectName(QStringLiteral("discoverPrefixes"));
    prefixes_->setPlaceholderText(QStringLiteral("e.g. study, flash, ai, quiz, pdf, note, exam"));
    prefixes_->setTabChangesFocus(true);
    const int line = prefixes_->fontMetrics().lineSpacing();
    prefixes_->setMinimumHeight(line * 2 + 14);
    prefixes_->setMaximumHeight(line * 4 + 14);
    prefixes_->setPlainText(QString::fromStdString(aso::seedPrefixes(workspace_.app().displayName)));
    prefixes_->installEventFilter(this);
    connect(prefixes_, &QPlainTextEdit::textChanged, this, &DiscoverKeywordsSheet::refresh);
    input->addWidget(prefixes_);
    auto* sweepRow = new QHBoxLayout;
    sweepRow->setSpacing(8);
    sweepButton_ =
        new QPushButton(symbolIcon(QStringLiteral("arrow.clockwise.circle")), QStringLiteral("Sweep"), this);
    sweepButton_->setObjectName(QStringLiteral("discoverSweep"));
    sweepButton_->setAutoDefault(false);
    sweepButton_->setToolTip(QStringLiteral("Sweep (Ctrl+Return)"));
    setButtonStyle(*sweepButton_, ButtonStyleKind::primaryGradient);
    connect(sweepButton_, &QPushButton::clicked, this, &DiscoverKeywordsSheet::startSweep);
    sweepRow->addWidget(sweepButton_);
    prefixLine_ = label(QString(), designFont(10.5), &DesignTokens::Palette::textDim, this);
    sweepRow->addWidget(prefixLine_);
    sweepRow->addStretch(1);
    input->addLayout(sweepRow);
    body->addLayout(input);

    panels_ = new QStackedWidget(this);
    panels_->setObjectName(QStringLiteral("discoverPanels"));
    // Tips.
    auto* tips = new RoundedPanel(&DesignTokens::Palette::textDim, 0.06, std::nullopt, 8, panels_);
    auto* tipsLayout = new QVBoxLayout(tips);
    tipsLayout->setContentsMargins(12, 12, 12, 12);
    tipsLayout->setSpacing(6);
    tipsLayout->addWidget(
        label(QStringLiteral("Tips"), designFont(10.5, QFont::DemiBold), &DesignTokens::Palette::text, tips));
    for (const char* tip :
         {"• 2-char prefixes (\"st\", \"ai\") return broadest demand but miss your niche.",
          "• 4-6 char prefixes (\"study\", \"flashcard\") balance breadth and relevance.",
          "• A term that surfaces under multiple prefixes is a stronger signal than one that "
          "surfaces under just one."}) {
        auto* text = label(QString::fromUtf8(tip), designFont(10.5), &DesignTokens::Palette::textDim, tips);
        text->setWordWrap(true);
        tipsLayout->addWidget(text);
    }
    tipsLayout->addStretch(1);
    panels_->addWidget(tips);
    // Sweeping.
    auto* sweeping = new QWidget(panels_);
    auto* sweepingLayout = new QVBoxLayout(sweeping);
    sweepingLayout->setSpacing(8);
    progress_ = new QProgressBar(sweeping);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(6);
    sweepingLayout->addWidget(progress_);
    progressText_ = label(QString(), designFont(10.5, QFont::Normal, FontDesign::monospaced),
                          &DesignTokens::Palette::textDim, sweeping);
    progressText_->setObjectName(QStringLiteral("discoverProgress"));
    sweepingLayout->addWidget(progressText_);
    sweepingLayout->addStretch(1);
    panels_->addWidget(sweeping);
    // Ready.
    auto* ready = new QWidget(panels_);
    auto* readyLayout = new QVBoxLayout(ready);
    readyLayout->setContentsMargins(0, 0, 0, 0);
    readyLayout->setSpacing(8);
    auto* foundRow = new QHBoxLayout;
    found_ = label(QString(), designFont(10.5, QFont::DemiBold), &DesignTokens::Palette::text, ready);
    found_->setObjectName(QStringLiteral("discoverFound"));
    foundRow->addWidget(found_);
    foundRow->addStretch(1);
    selectAll_ = new QPushButton(QStringLiteral("Select all"), ready);
    selectNone_ = new QPushButton(QStringLiteral("Select none"), ready);
    for (auto* button : {selectAll_, selectNone_}) {
        button->setAutoDefault(false);
        setButtonStyle(*button, ButtonStyleKind::ghost);
        setControlSize(*button, ControlSize::small);
        foundRow->addWidget(button);
    }
    connect(selectAll_, &QPushButton::clicked, this, [this] {
        std::set<std::string> tracked;
        const auto keywords = workspace_.trackedKeywords();
        for (const auto& result : sweep_->results())
            if (aso::isTracked(keywords, result.term, currentCountry()))
                tracked.insert(result.term);
        sweep_->selectAll(tracked);
    });
    connect(selectNone_, &QPushButton::clicked, sweep_, &DiscoverSweepModel::selectNone);
    readyLayout->addLayout(foundRow);
    auto* list = new RoundedPanel(&DesignTokens::Palette::textDim, 0.04, std::nullopt, 8, ready);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rows = new QWidget(scroll);
    resultRows_ = new QVBoxLayout(rows);
    resultRows_->setContentsMargins(0, 0, 0, 0);
    resultRows_->setSpacing(0);
    resultRows_->addStretch(1);
    scroll->setWidget(rows);
    listLayout->addWidget(scroll);
    readyLayout->addWidget(list, 1);
    panels_->addWidget(ready);
    // Failed.
    auto* failed = new RoundedPanel(&DesignTokens::Palette::warning, 0.08, std::nullopt, 8, panels_);
    auto* failedLayout = new QVBoxLayout(failed);
    failedLayout->setContentsMargins(12, 12, 12, 12);
    failedLayout->setSpacing(8);
    failedLayout->addWidget(label(QStringLiteral("⚠ Sweep failed"), designFont(12, QFont::DemiBold),
                                  &DesignTokens::Palette::warning, failed));
    failure_ = label(QString(), designFont(10.5), &DesignTokens::Palette::textDim, failed);
    failure_->setObjectName(QStringLiteral("discoverFailure"));
    failure_->setWordWrap(true);
    failedLayout->addWidget(failure_);
    failedLayout->addStretch(1);
    panels_->addWidget(failed);
    body->addWidget(panels_, 1);
    error_ = label(QString(), designFont(10.5), &DesignTokens::Palette::danger, this);
    error_->setObjectName(QStringLiteral("discoverError"));
    error_->setWordWrap(true);
    error_->hide();
    body->addWidget(error_);
    layout->addLayout(body, 1);
    layout->addWidget(horizontalDivider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    footer->setSpacing(10);
    selectedLine_ = label(QString(), designFont(10.5), &DesignTokens::Palette::textDim, this);
    footer->addWidget(selectedLine_);
    footer->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setAutoDefault(false);
    setButtonStyle(*cancel_, ButtonStyleKind::primaryGradient);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel_);
    add_ = new QPushButton(this);
    add_->setObjectName(QStringLiteral("discoverAdd"));
    add_->setDefault(true);
    setButtonStyle(*add_, ButtonStyleKind::ship);
    connect(add_, &QPushButton::clicked, this, &DiscoverKeywordsSheet::addSelected);
    footer->addWidget(add_);
    layout->addLayout(footer);

    connect(sweep_, &DiscoverSweepModel::changed, this, &DiscoverKeywordsSheet::refresh);
    refresh();
}

std::string DiscoverKeywordsSheet::currentCountry() const {
    return country_->currentData().toString().toStdString();
}

void DiscoverKeywordsSheet::startSweep() {
    if (!sweepButton_->isEnabled())
        return;
    error_->hide();
    sweep_->sweep(aso::parsedPrefixes(prefixes_->toPlainText().toStdString()), currentCountry());
}

void DiscoverKeywordsSheet::addSelected() {
    const auto& selected = sweep_->selected();
    if (selected.empty())
        return;
    const auto failure = workspace_.addDiscovered(std::vector<std::string>(selected.begin(), selected.end()),
                                                  currentCountry());
    if (failure) {
        error_->setText(QStringLiteral("Could not save the keywords: ") + *failure);
        error_->show();
        return;
    }
    accept();
}

void DiscoverKeywordsSheet::refresh() {
    using Phase = DiscoverSweepModel::Phase;
    const auto phase = sweep_->phase();
    const auto normalized =
        AutocompleteSweep::normalizedPrefixes(aso::parsedPrefixes(prefixes_->toPlainText().toStdString()));
    prefixLine_->setText(aso::prefixCountLine(normalized.size()));
    prefixes_->setReadOnly(phase == Phase::sweeping);
    sweepButton_->setEnabled(phase != Phase::sweeping && !normalized.empty());
    const auto& progress = sweep_->progress();
    switch (phase) {
        case Phase::idle:
            panels_->setCurrentIndex(tipsPanel);
            break;
        case Phase::sweeping:
            panels_->setCurrentIndex(sweepingPanel);
            progress_->setRange(0, std::max(1, progress.total));
            progress_->setValue(progress.done);
            progressText_->setText(
                QStringLiteral("%1/%2").arg(progress.done).arg(progress.total) +
                (progress.current.empty()
                     ? QString()
                     : QStringLiteral(" · probing \"%1\"").arg(QString::fromStdString(progress.current))));
            break;
        case Phase::ready:
            panels_->setCurrentIndex(readyPanel);
            break;
        case Phase::failed:
            panels_->setCurrentIndex(failedPanel);
            failure_->setText(sweep_->failure());
            break;
    }
    if ((phase == Phase::ready) != resultsShown_ || phase == Phase::ready)
        rebuildResults();
    const auto count = sweep_->selected().size();
    selectedLine_->setText(count ? QStringLiteral("%1 selected").arg(count) : QString());
    add_->setText(QStringLiteral("Add %1 to tracker").arg(count));
    add_->setEnabled(count > 0);
}

void DiscoverKeywordsSheet::rebuildResults() {
    resultsShown_ = sweep_->phase() == DiscoverSweepModel::Phase::ready;
    while (resultRows_->count() > 1) {
        auto* item = resultRows_->takeAt(0);
        delete item->widget();
        delete item;
    }
    boxes_.clear();
    const auto& results = sweep_->results();
    const auto n = results.size();
    found_->setText(
        QStringLiteral("%1 unique term%2 found").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")));
    const auto keywords = workspace_.trackedKeywords();
    const std::string country = currentCountry();
    auto* container = resultRows_->parentWidget();
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto& result = results[i];
        const bool tracked = aso::isTracked(keywords, result.term, country);
        const bool on = sweep_->selected().count(result.term) > 0;
        auto* row = new RoundedPanel(&DesignTokens::Palette::ship, on ? 0.1 : 0, std::nullopt, 0, container);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(8, 6, 8, 6);
        rowLayout->setSpacing(10);
        auto* box = new QCheckBox(row);
        box->setChecked(on);
        box->setEnabled(!tracked);
        const std::string term = result.term;
        connect(box, &QCheckBox::toggled, this,
                [this, term](bool checked) { sweep_->setSelected(term, checked); });
        boxes_.push_back(box);
        rowLayout->addWidget(box);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* termLine = new QHBoxLayout;
        termLine->setSpacing(6);
        termLine->addWidget(label(QString::fromStdString(result.term), designFont(13, QFont::Medium),
                                  &DesignTokens::Palette::text, row));
        if (tracked)
            termLine->addWidget(new Capsule(QStringLiteral("tracked"), &DesignTokens::Palette::textDim, 0.18,
                                            &DesignTokens::Palette::textDim, row));
        termLine->addStretch(1);
        texts->addLayout(termLine);
        auto* chips = new QHBoxLayout;
        chips->setSpacing(4);
        for (const auto& prefix : result.prefixesMatched)
            chips->addWidget(new Capsule(QString::fromStdString(prefix), &DesignTokens::Palette::ship, 0.15,
                                         &DesignTokens::Palette::text, row));
        chips->addStretch(1);
        texts->addLayout(chips);
        rowLayout->addLayout(texts, 1);
        auto* ranks = new QVBoxLayout;
        ranks->setSpacing(1);
        auto* rank = label(QStringLiteral("rank #%1").arg(result.bestRank + 1),
                           designFont(10.5, QFont::Normal, FontDesign::monospaced),
                           &DesignTokens::Palette::textDim, row);
        rank->setAlignment(Qt::AlignRight);
        ranks->addWidget(rank);
        if (result.probeCount() >= 2) {
            auto* matches = label(QStringLiteral("%1× match").arg(result.probeCount()),
                                  designFont(9.5, QFont::DemiBold), &DesignTokens::Palette::success, row);
            matches->setAlignment(Qt::AlignRight);
            ranks->addWidget(matches);
        }
        rowLayout->addLayout(ranks);
        resultRows_->insertWidget(resultRows_->count() - 1, row);
        resultRows_->insertWidget(resultRows_->count() - 1, horizontalDivider(container));
    }
}

bool DiscoverKeywordsSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == prefixes_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers().testFlag(Qt::ControlModifier)) {
            startSweep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vantrel::app
