/*
 * Builds the panels that explain why the revenue window has no figures to show and what can be
 * done about it. Each public method reads its input once and returns a finished widget tree,
 * without following later changes. The wording comes from RevenuePanelTexts; the helpers supply
 * header, lists, counters and cards. The two detailed panels share a layout: a column of limited
 * width, centred in a scroll area. Clicks on the action buttons leave through the callbacks in
 * Actions.
 */
#include "Vantrel/Revenue/Views/RevenuePanels.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/UnavailableView.hpp"
#include "Vantrel/Revenue/RevenueController.hpp"
#include "Vantrel/Revenue/RevenuePanelTexts.hpp"
#include "Vantrel/Revenue/Views/RevenueCards.hpp"
#include "Vantrel/Revenue/Views/RevenueWidgets.hpp"

namespace vantrel::app {

using Texts = RevenuePanelTexts;

namespace {

// An empty `run` is allowed and makes the button do nothing.
QPushButton* actionButton(const QString& symbol, const QString& text, bool prominent,
                          const std::function<void()>& run, QWidget* parent) {
    auto* button = new QPushButton(symbolIcon(symbol), text, parent);
    // The name follows from the visible text: exactly "Refresh" gives panelRefresh, while "Open
    // Settings" and "Open ASC settings" both give panelSettings. Rewording the refresh button
    // would change its name too.
    button->setObjectName(text == QLatin1String("Refresh") ? QStringLiteral("panelRefresh")
                                                           : QStringLiteral("panelSettings"));
    if (prominent)
        setButtonStyle(*button, ButtonStyleKind::ship);
    // The callback is copied into the handler, so the caller's Actions may go away once the panel
    // is built. The test is needed because calling an empty std::function throws.
    QObject::connect(button, &QPushButton::clicked, button, [run] {
        if (run)
            run();
    });
    return button;
}

// Refresh is the prominent button of the pair. With `trailingSpace` a stretch takes the spare
// width and keeps both buttons at the left edge.
QWidget* buttonRow(const RevenuePanels::Actions& actions, const QString& settingsText, QWidget* parent,
                   bool trailingSpace) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(actionButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh"), true,
                                   actions.refresh, row));
    layout->addWidget(actionButton(QStringLiteral("gear"), settingsText, false, actions.openSettings, row));
    if (trailingSpace)
        layout->addStretch(1);
    return row;
}

// The column centred in a scroll area that fills the band.
QWidget* scrolledCentre(QWidget* content, QWidget* parent) {
    // Has no parent yet; setWidget below hands it to the scroll area.
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addStretch(1);
    // The stretches share the width 1:10:1 until the content reaches its maximum, then the sides
    // take the rest. In a viewport 1200 wide a column limited to 700 leaves 500, so 250 on each
    // side. Without a maximum width the column would take ten twelfths.
    centre->addWidget(content, 10);
    centre->addStretch(1);
    auto* scroll = new QScrollArea(parent);
    // Lets the holder follow the viewport's size. The side stretches and the stretch at the end of
    // the column only have room to work with because of this.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Keeping the bar shown means the text does not wrap anew when the content starts or stops
    // overflowing.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(holder);
    return scroll;
}

// Returns a layout, not a widget. The labels are already children of `parent`, so the caller has
// to add the row to a layout of that same widget, as both callers do with their content column.
QHBoxLayout* headerRow(const QString& symbol, RevenueTint tint, const QString& headline, const QString& body,
                       QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Aligned to the top so the symbol stays beside the headline when the explanation wraps over
    // several lines.
    row->addWidget(new TintSymbol(symbol, title2Points + 2, tint, parent), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(6);
    auto* title =
        wrappingLabel(headline, title3Points, &DesignTokens::Palette::text, parent, QFont::DemiBold);
    title->setObjectName(QStringLiteral("panelHeadline"));
    text->addWidget(title);
    auto* explanation = wrappingLabel(body, calloutPoints, &DesignTokens::Palette::textDim, parent);
    explanation->setObjectName(QStringLiteral("panelExplanation"));
    text->addWidget(explanation);
    row->addLayout(text, 1);
    return row;
}

// The identifier can be selected for copying and is not cut; the title beside it is the part that
// gives way, with an ellipsis. An empty title adds no label, leaving the identifier alone in its
// row.
QWidget* identifierRow(const QString& identifier, const QString& title, QWidget* parent) {
    auto* row = new TintSurface({std::nullopt, 0.5, std::nullopt, 0, 6}, parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(8);
    layout->addWidget(new TintSymbol(QStringLiteral("tag"), 10, RevenueTint::accent, row));
    auto* id = selectableLabel(identifier, calloutPoints, &DesignTokens::Palette::text, row, true);
    layout->addWidget(id);
    if (!title.isEmpty()) {
        auto* name = textLabel(title, captionPoints, QFont::Normal, &DesignTokens::Palette::textDim, row);
        name->setElideMode(Qt::ElideRight);
        layout->addWidget(name);
    }
    layout->addStretch(1);
    return row;
}

// Each pair is an identifier and its title, and an empty title is allowed. The rows appear in the
// order given, without sorting or removal of duplicates.
QWidget* identifierList(const QString& title, const QString& footnote,
                        const std::vector<std::pair<std::string, std::string>>& rows, QWidget* parent) {
    auto* list = new QWidget(parent);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(textLabel(title, calloutPoints, QFont::DemiBold, &DesignTokens::Palette::text, list));
    column->addWidget(wrappingLabel(footnote, captionPoints, &DesignTokens::Palette::textDim, list));
    auto* entries = new QVBoxLayout;
    entries->setSpacing(4);
    for (const auto& [identifier, name] : rows)
        entries->addWidget(identifierRow(qtext(identifier), qtext(name), list));
    column->addLayout(entries);
    return list;
}

// Shows a count against the total, both as passed in, with no check that one fits the other. The
// object name keeps the label's own case, as in "counter-Not yet".
QWidget* counter(std::int64_t count, std::int64_t total, const QString& label, RevenueTint tint,
                 QWidget* parent) {
    auto* pill = new TintSurface({tint, 0.1, tint, 0.3, 0}, parent);
    pill->setObjectName(QStringLiteral("counter-") + label);
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    row->addWidget(
        textLabel(QString::number(count), calloutPoints, QFont::DemiBold, tintRole(tint), pill, true));
    row->addWidget(textLabel(qtext(Texts::counterTotal(total)), calloutPoints, QFont::Normal,
                             &DesignTokens::Palette::textDim, pill, true));
    row->addWidget(textLabel(label.toUpper(), captionPoints, QFont::DemiBold, &DesignTokens::Palette::textDim,
                             pill, true));
    return pill;
}

QWidget* causesCard(const QString& symbol, RevenueTint tint, const QString& header,
                    const std::vector<RevenuePanelTexts::Cause>& causes, QWidget* parent) {
    // Made without a parent because panelCard receives it as its content; the same holds for the
    // card built in whatAppleSaid.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new TintSymbol(symbol, 13, tint, content));
    head->addWidget(textLabel(header, calloutPoints, QFont::DemiBold, &DesignTokens::Palette::text, content));
    head->addStretch(1);
    column->addLayout(head);
    for (const auto& cause : causes)
        column->addWidget(causeRow(QString::fromUtf8(cause.symbol), QString::fromUtf8(cause.title),
                                   QString::fromUtf8(cause.body), content));
    auto* card = panelCard(content, parent);
    // The header doubles as the object name, so the cards for "Common causes" and "If this looks
    // wrong" can be told apart. Changing a header changes the name.
    card->setObjectName(header);
    return card;
}

// Call it only when `dominantFailureReason` has a value: it is dereferenced below without a test.
// pullDiagnostics makes that check before calling.
QWidget* whatAppleSaid(const PullDiagnostic& diagnostic, QWidget* parent) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new TintSymbol(QStringLiteral("text.bubble.fill"), 13, RevenueTint::danger, content));
    head->addWidget(textLabel(QStringLiteral("What Apple said"), calloutPoints, QFont::DemiBold,
                              &DesignTokens::Palette::text, content));
    head->addStretch(1);
    column->addLayout(head);
    auto* quote = new TintSurface({RevenueTint::danger, 0.06, std::nullopt, 0, 8}, content);
    auto* quoteLayout = new QVBoxLayout(quote);
    quoteLayout->setContentsMargins(10, 10, 10, 10);
    auto* reason = selectableLabel(qtext(*diagnostic.dominantFailureReason), calloutPoints,
                                   &DesignTokens::Palette::text, quote, true);
    reason->setObjectName(QStringLiteral("dominantReason"));
    quoteLayout->addWidget(reason);
    column->addWidget(quote);
    const auto others = Texts::otherFailureReasons(diagnostic);
    // With a single reason there is nothing to unfold, so neither the button nor the list is
    // created.
    if (!others.empty()) {
        auto* disclosure = new QToolButton(content);
        disclosure->setObjectName(QStringLiteral("otherReasons"));
        disclosure->setText(qtext(Texts::otherFailureLabel(diagnostic)));
        disclosure->setCheckable(true);
        disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        disclosure->setArrowType(Qt::RightArrow);
        disclosure->setAutoRaise(true);
        disclosure->setFont(designFont(captionPoints));
        auto* list = new QWidget(content);
        auto* lines = new QVBoxLayout(list);
        lines->setContentsMargins(0, 6, 0, 0);
        lines->setSpacing(4);
        for (const auto& line : others)
            lines->addWidget(
                selectableLabel(qtext(line), captionPoints, &DesignTokens::Palette::text, list, true));
        // Matches the button's starting state, unchecked with the arrow to the right. A list left
        // visible would stay out of step until the first click.
        list->hide();
        // `toggled` fires in both directions, so arrow and list change together. Both captured
        // widgets belong to the same content, and the connection ends with the list.
        QObject::connect(disclosure, &QToolButton::toggled, list, [disclosure, list](bool open) {
            disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
            list->setVisible(open);
        });
        column->addWidget(disclosure, 0, Qt::AlignLeft);
        column->addWidget(list);
    }
    auto* card = panelCard(content, parent);
    card->setObjectName(QStringLiteral("What Apple said"));
    return card;
}

}  // namespace

// Offers the settings button alone, as the prominent one; `actions.refresh` is not used here.
QWidget* RevenuePanels::vendorSetup(const Actions& actions, QWidget* parent) {
    auto* view = new UnavailableView(QStringLiteral("creditcard"), QString::fromUtf8(Texts::vendorSetupTitle),
                                     QString::fromUtf8(Texts::vendorSetupBody), parent);
    view->setObjectName(QStringLiteral("vendorSetupPanel"));
    auto* open = actionButton(QStringLiteral("gear"), QStringLiteral("Open Settings"), true,
                              actions.openSettings, view);
    view->addBelow(open);
    return view;
}

// Covers two situations with one view. With a failure, the symbol and title change, the failure's
// own message becomes the body and a hint about the usual cause is added. Without one, the fixed
// texts for an empty window are used. Both offer refresh and settings.
QWidget* RevenuePanels::noData(const std::optional<std::string>& failure, const Actions& actions,
                               QWidget* parent) {
    auto* view = new UnavailableView(
        failure ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("tray"),
        QString::fromUtf8(failure ? Texts::fetchFailedTitle : Texts::noDataTitle),
        failure ? qtext(*failure) : QString::fromUtf8(Texts::noDataBody), parent);
    view->setObjectName(QStringLiteral("noDataPanel"));
    if (failure) {
        auto* cause = wrappingLabel(QString::fromUtf8(Texts::mostCommonCause), calloutPoints,
                                    &DesignTokens::Palette::textDim, view);
        // A wrapping label needs a definite width to work out its height; this one wraps at 420
        // whatever the panel's size.
        cause->setFixedWidth(420);
        view->addBelow(cause);
    }
    view->addBelow(buttonRow(actions, QStringLiteral("Open Settings"), view, false));
    return view;
}

// The body sets the number of published days against the number of days in the results, and the
// panel has no buttons. The cast turns the container's unsigned size into the signed type used for
// counts here.
QWidget* RevenuePanels::noSales(const RevenueController& controller, QWidget* parent) {
    auto* view = new UnavailableView(
        QStringLiteral("chart.line.downtrend.xyaxis"), QString::fromUtf8(Texts::noSalesTitle),
        qtext(Texts::noSalesBody(controller.publishedDayCount(),
                                 std::int64_t(controller.dayResults().days.size()))),
        parent);
    view->setObjectName(QStringLiteral("noSalesPanel"));
    return view;
}

// Lists what the vendor's reports did contain, so the identifiers can be compared with those of
// the app. Identifiers and SKUs get separate cards, each left out when it has no entries; with
// both empty only the header remains.
QWidget* RevenuePanels::unmatchedRows(const RevenueController& controller, QWidget* parent) {
    const auto summary = controller.vendorRowSummary();
    const auto& app = controller.app();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("unmatchedRowsPanel"));
    // This limit is what lets scrolledCentre centre the column in a wide window.
    content->setMaximumWidth(700);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addLayout(headerRow(
        QStringLiteral("magnifyingglass.circle.fill"), RevenueTint::warning,
        QString::fromUtf8(Texts::unmatchedTitle),
        qtext(Texts::unmatchedBody(summary.rowCount, controller.publishedDayCount(), app)), content));
    if (!summary.appleIdentifiers.empty()) {
        std::vector<std::pair<std::string, std::string>> rows;
        // No titles go with these identifiers. The empty second string makes identifierRow leave
        // the title label out.
        for (const auto& id : summary.appleIdentifiers)
            rows.emplace_back(id, std::string());
        column->addWidget(
            panelCard(identifierList(QString::fromUtf8(Texts::appleIdentifiersTitle),
                                     qtext(Texts::appleIdentifiersFootnote(app)), rows, nullptr),
                      content));
    }
    if (!summary.skus.empty()) {
        std::vector<std::pair<std::string, std::string>> rows;
        for (const auto& sku : summary.skus) {
            // A SKU may lack a title, so the lookup tests for a miss instead of assuming a hit.
            // With a title the row shows both; without one it shows the SKU alone.
            const auto title = summary.titlesBySKU.find(sku);
            rows.emplace_back(sku, title == summary.titlesBySKU.end() ? std::string() : title->second);
        }
        column->addWidget(panelCard(identifierList(QString::fromUtf8(Texts::skusTitle),
                                                   qtext(Texts::skusFootnote(app)), rows, nullptr),
                                    content));
    }
    // Takes up the spare height, so the cards stay together at the top when the panel is taller
    // than its content.
    column->addStretch(1);
    return scrolledCentre(content, parent);
}

// Puts the header and the counters first, then cards that depend on the two flags, then the
// buttons. When neither flag holds, the panel keeps the warning look and shows no cards between
// counters and buttons.
QWidget* RevenuePanels::pullDiagnostics(const RevenueController& controller, const Actions& actions,
                                        QWidget* parent) {
    const auto diagnostic = controller.pullDiagnostic();
    const bool failed = Texts::everyDayFailed(diagnostic);
    const bool unpublished = Texts::everyDayUnpublished(diagnostic);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pullDiagnosticsPanel"));
    content->setMaximumWidth(760);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    // The failed flag alone picks symbol and colour; the headline and explanation are worked out
    // from the diagnostic itself.
    column->addLayout(headerRow(
        failed ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("clock.badge.questionmark"),
        failed ? RevenueTint::danger : RevenueTint::warning, qtext(Texts::diagnosticHeadline(diagnostic)),
        qtext(Texts::diagnosticExplanation(diagnostic)), content));
    auto* counters = new QHBoxLayout;
    counters->setSpacing(8);
    // All three pills use the same total. With 20 days OK, 3 not yet published and 7 failed out of
    // 30, they show 20, 3 and 7, each against 30.
    counters->addWidget(counter(diagnostic.okDays, diagnostic.totalDays, QStringLiteral("OK"),
                                RevenueTint::success, content));
    counters->addWidget(counter(diagnostic.notYetPublishedDays, diagnostic.totalDays,
                                QStringLiteral("Not yet"), RevenueTint::warning, content));
    counters->addWidget(counter(diagnostic.failedDays, diagnostic.totalDays, QStringLiteral("Failed"),
                                RevenueTint::danger, content));
    counters->addStretch(1);
    column->addLayout(counters);
    // The reason is optional even when the failed flag is set. Without it this card is skipped,
    // and the common causes below still appear.
    if (failed && diagnostic.dominantFailureReason)
        column->addWidget(whatAppleSaid(diagnostic, content));
    if (failed)
        column->addWidget(causesCard(QStringLiteral("wrench.and.screwdriver.fill"), RevenueTint::accent,
                                     QStringLiteral("Common causes"), Texts::commonCauses(), content));
    // Tested on its own rather than as an alternative to the failed case, so each flag decides
    // only about its own cards.
    if (unpublished)
        column->addWidget(causesCard(QStringLiteral("lightbulb.fill"), RevenueTint::warning,
                                     QStringLiteral("If this looks wrong"), Texts::lookingWrongCauses(),
                                     content));
    // Here the row ends in a stretch, which keeps the buttons in line with the left edge of the
    // cards above.
    column->addWidget(buttonRow(actions, QStringLiteral("Open ASC settings"), content, true));
    column->addStretch(1);
    return scrolledCentre(content, parent);
}

}  // namespace vantrel::app
