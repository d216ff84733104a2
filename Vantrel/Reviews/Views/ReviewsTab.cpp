/*
 * Turns the cached reviews of one app and the log of its sent replies into widgets. reload() reads
 * the cache, sets the header and hands the list to rebuildBody(), which swaps in a new summary and
 * lets syncRows() reuse or make the row cards. Store and reply-log signals go through
 * scheduleReload(), which folds them into one queued reload guarded by `reloadPending_`; a change
 * of the pull's state touches only the header and the pull buttons. Cards stay in `rowsByID_`
 * beside the data they were made from. The constructor must make the fixed widgets before its
 * closing reload(), which uses them unchecked.
 */
#include "Vantrel/Reviews/Views/ReviewsTab.hpp"

#include <tuple>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "Core/Tracking/CachedReview.hpp"
#include "Vantrel/Design/BlockColumn.hpp"
#include "Vantrel/Design/FlowLayout.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Foundation/MinuteRefresh.hpp"
#include "Vantrel/Reviews/ReviewSummaries.hpp"
#include "Vantrel/Reviews/ReviewsController.hpp"
#include "Vantrel/Reviews/Views/ReviewReplySheet.hpp"

namespace vantrel::app {

namespace {

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// Texts from outside (reviews, replies, errors): a word longer than the line wraps inside itself.
TokenLabel* plainLabel(const QString& text, QWidget* parent) {
    return TokenLabel::paragraph(text, parent->font(), &DesignTokens::Palette::text, parent);
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QFrame* card(QWidget* parent, const QString& name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

// Everything a row shows of its review (CachedReview's == follows identity only).
bool sameShown(const CachedReview& a, const CachedReview& b) {
    // std::tie makes tuples of references into each review, so the comparison copies no text; the
    // lambda takes its argument by reference because a by-value one would leave those references
    // dangling. A field that makeRow() draws has to be in this list, or a change to it would leave
    // the old card on screen.
    const auto shown = [](const CachedReview& r) {
        return std::tie(r.id, r.rating, r.title, r.body, r.reviewerNickname, r.territory, r.createdAtRaw,
                        r.createdAt, r.sentiment, r.themes, r.sentimentClassifiedAt);
    };
    return shown(a) == shown(b);
}

// A theme with its count; a long theme is cut with "…" and its count stays shown.
QWidget* themeChip(const std::string& theme, std::int64_t count, QWidget* parent) {
    // Set on the name label alone and not on the chip, so the count beside it is not part of what
    // gets cut; the tooltip keeps the whole theme.
    constexpr int widestTheme = 240;
    auto* chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("themeChip"));
    chip->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(6, 2, 6, 2);
    auto* name = new TokenLabel(qt(theme), chip->font(), &DesignTokens::Palette::text, chip);
    name->setObjectName(QStringLiteral("themeName"));
    name->setElideMode(Qt::ElideRight);
    name->setMaximumWidth(widestTheme);
    name->setToolTip(qt(theme));
    layout->addWidget(name);
    auto* number = new QLabel(QString::number(count), chip);
    number->setObjectName(QStringLiteral("themeCount"));
    layout->addWidget(number);
    return chip;
}

QString stars(std::int64_t rating) {
    QString text;
    // The result has five characters whatever the rating: 3 gives ★★★☆☆, 0 or less gives five
    // hollow stars, and anything above 5 gives five full ones.
    for (int i = 1; i <= 5; ++i)
        text += i <= rating ? QStringLiteral("★") : QStringLiteral("☆");
    return text;
}

}  // namespace

// `kept_` shares ownership and `controller_` is a plain reference to the same object, bound
// through `kept_` because the parameter has been moved from by then. This relies on `kept_` being
// declared before `controller_`, as members are initialised in declaration order, and on the
// pointer not being null.
ReviewsTab::ReviewsTab(std::shared_ptr<CoreStore> store, StoreChanges& changes,
                       std::shared_ptr<ReviewsController> controller, QWidget* parent, Scheduler* scheduler)
    : QWidget(parent), store_(std::move(store)), kept_(std::move(controller)), controller_(*kept_) {
    setObjectName(QStringLiteral("reviewsTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Customer reviews"), content);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    titles->addWidget(title);
    subtitle_ = new QLabel(content);
    subtitle_->setObjectName(QStringLiteral("reviewsSubtitle"));
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    // A failure's text may be long: it wraps beside the title instead of running off the edge.
    status_ = plainLabel({}, content);
    status_->setObjectName(QStringLiteral("reviewsStatus"));
    status_->setAlignment(Qt::AlignRight);
    header->addWidget(status_, 1);
    refresh_ = new QPushButton(QStringLiteral("Refresh"), content);
    refresh_->setObjectName(QStringLiteral("reviewsRefresh"));
    connect(refresh_, &QPushButton::clicked, this, [this] { controller_.pull(); });
    header->addWidget(refresh_);
    column->addLayout(header);

    body_ = new QWidget(content);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(16);
    // Has to exist before the first refreshStatus(), which also switches the pull button this call
    // stores in `emptyPull_`.
    empty_ = makeEmptyCard();
    bodyLayout_->addWidget(empty_);
    // A blank widget that holds the summary's place: rebuildBody() puts each new summary where the
    // previous one sits in the layout, so there must be one to replace from the start.
    summary_ = new QWidget(body_);
    bodyLayout_->addWidget(summary_);
    recent_ = caption(QStringLiteral("RECENT REVIEWS"), body_);
    bodyLayout_->addWidget(recent_);
    rows_ = new BlockColumn(16, body_);
    bodyLayout_->addWidget(rows_);
    column->addWidget(body_);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // Redraws the header at once without a reload, since changed reviews are announced by the
    // store's signal below. Naming `this` as the receiver ends the connections with the tab, which
    // matters because the shared controller may outlive it.
    connect(&controller_, &ReviewsController::refreshStateChanged, this, &ReviewsTab::refreshStatus);
    connect(&controller_, &ReviewsController::replyLogChanged, this, &ReviewsTab::scheduleReload);
    connect(&changes, &StoreChanges::reviewsChanged, this, [this](const ChangedApps& apps) {
        if (apps.touches(controller_.appID()))
            scheduleReload();
    });
    new MinuteRefresh(
        *this, [this] { showTimes(); }, scheduler);
    reload();
}

void ReviewsTab::reload() {
    // Cleared first, so a direct call also cancels a queued reload: the timer then finds the flag
    // down and does nothing.
    reloadPending_ = false;
    const auto app = store_->app(controller_.appID());
    // An app that is no longer in the store counts as having no reviews, which empties the rows;
    // rebuildBody() tells this case from an app with an empty cache.
    const auto reviews =
        app ? reviews::newestFirst(CachedReview::forApp(*store_, app->id)) : std::vector<CachedReview>{};
    subtitle_->setText(qt(reviews::cachedSubtitle(reviews.size())));
    // Needed here too, because the buttons depend on the App Store ID read from the store, not
    // only on the controller's state.
    refreshStatus();
    rebuildBody(reviews);
}

void ReviewsTab::scheduleReload() {
    // The first signal queues the reload and later ones return here until it has run, so three
    // notices arriving together cost one reload.
    if (reloadPending_)
        return;
    reloadPending_ = true;
    // A zero delay runs the lambda once control is back in the event loop, after the signals now
    // being delivered. With `this` as context, the call is dropped if the tab is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (reloadPending_)
            reload();
    });
}

void ReviewsTab::refreshStatus() {
    const auto app = store_->app(controller_.appID());
    const auto& state = controller_.refreshState();
    using Kind = ReviewsController::RefreshState::Kind;
    // An error outranks the pull's state, so its text stays for as long as the controller holds
    // it. Both branches set the colour because the label is reused and would otherwise stay in the
    // danger colour after a recovery.
    if (controller_.lastError()) {
        status_->setText(qt(*controller_.lastError()));
        status_->setColorRole(&DesignTokens::Palette::danger);
    } else {
        status_->setColorRole(&DesignTokens::Palette::text);
        status_->setText(state.kind == Kind::idle       ? QString()
                         : state.kind == Kind::finished ? QStringLiteral("✓ ") + qt(state.message)
                                                        : qt(state.message));
    }
    QStringList errors;
    for (const auto& error : controller_.classificationErrors())
        errors << qt(error);
    status_->setToolTip(errors.join(QLatin1Char('\n')));
    // A missing app counts as having no ID. Both pull buttons share one condition, an ID and no
    // pull under way, while the tooltip looks at the ID alone and so still describes the action
    // during a pull.
    const bool noID = !app || app->appStoreId.empty();
    refresh_->setEnabled(!noID && !controller_.isPulling());
    refresh_->setToolTip(
        noID ? QStringLiteral("Set the App Store ID first.")
             : QStringLiteral("Pull the latest reviews from ASC and classify new ones with Kestrio."));
    emptyPull_->setEnabled(!noID && !controller_.isPulling());
}

void ReviewsTab::showTimes() {
    // One reading of the clock serves all labels, so the rows agree with each other. Cards that
    // syncRows() keeps are not rewritten by a reload; their times advance only here. The label is
    // a QPointer, which turns null when its widget is destroyed, hence the check before use.
    const auto now = controller_.now();
    for (const auto& [id, row] : rowsByID_)
        for (const auto& timed : row.timed)
            if (timed.label)
                timed.label->setText(qt(timed.text(now)));
}

QWidget* ReviewsTab::makeEmptyCard() {
    auto* empty = card(body_, QStringLiteral("reviewsEmpty"));
    auto* layout = new QVBoxLayout(empty);
    layout->addWidget(new QLabel(QStringLiteral("No reviews yet"), empty), 0, Qt::AlignHCenter);
    auto* text =
        plainLabel(QStringLiteral("Reviews are pulled from App Store Connect's customerReviews "
                                  "endpoint. They're free and live — no Search Ads account required."),
                   empty);
    text->setObjectName(QStringLiteral("reviewsEmptyText"));
    text->setMaximumWidth(480);
    text->setAlignment(Qt::AlignHCenter);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    emptyPull_ = new QPushButton(QStringLiteral("Pull reviews"), empty);
    emptyPull_->setObjectName(QStringLiteral("reviewsPull"));
    connect(emptyPull_, &QPushButton::clicked, this, [this] { controller_.pull(); });
    layout->addWidget(emptyPull_, 0, Qt::AlignHCenter);
    return empty;
}

void ReviewsTab::rebuildBody(const std::vector<CachedReview>& reviews) {
    // Without an app nothing in the body shows: the empty card asks for one, and reload() passes
    // no reviews when there is none.
    const bool app = store_->app(controller_.appID()).has_value();
    empty_->setVisible(app && reviews.empty());
    for (QWidget* part : {summary_, recent_, static_cast<QWidget*>(rows_)})
        part->setVisible(!reviews.empty());
    if (reviews.empty()) {
        // Passing no reviews also empties `rowsByID_`, so no card is remembered for a review that
        // is gone. The hidden summary stays as it was until reviews return and it is replaced.
        syncRows({});
        return;
    }
    QWidget* summary = makeSummary(reviews);
    // replaceWidget() returns the old layout item, which the caller owns, and leaves the old
    // widget alive, so each is deleted on its own. Replacing in place keeps the summary above the
    // caption and the rows.
    delete bodyLayout_->replaceWidget(summary_, summary);
    delete summary_;
    summary_ = summary;
    syncRows(reviews);
}

void ReviewsTab::syncRows(const std::vector<CachedReview>& reviews) {
    // Read once for the whole pass, then looked up by review id for each row.
    const auto entries = controller_.replyLog().load();
    std::map<std::string, Row> kept;
    // Carries the order of `reviews`, which `kept` loses because a map sorts by id.
    std::vector<QWidget*> shown;
    shown.reserve(reviews.size());
    for (const auto& review : reviews) {
        const auto logged = entries.find(review.id);
        const auto entry = logged == entries.end() ? std::nullopt : std::optional(logged->second);
        Row row;
        if (auto found = rowsByID_.find(review.id); found != rowsByID_.end()) {
            // A card is reused only if what it shows of the review and its logged response are
            // both unchanged. With 200 cached reviews and one new reply, 199 cards stay and one is
            // made.
            if (sameShown(found->second.review, review) && found->second.entry == entry)
                row = std::move(found->second);
            // Taken out whether reused or not, since the entry is by now either moved from or
            // outdated. In the second case `row` still has no widget, which is what sends the
            // review to makeRow() below.
            rowsByID_.erase(found);
        }
        if (!row.widget)
            row = makeRow(review, entry);
        shown.push_back(row.widget);
        kept.emplace(review.id, std::move(row));
    }
    // The rows left behind, and those made anew, go with this.
    rows_->setRows(shown);
    // Entries still in the old map belong to reviews that left the list; the assignment drops
    // them.
    rowsByID_ = std::move(kept);
}

QWidget* ReviewsTab::makeSummary(const std::vector<CachedReview>& cached) {
    auto* box = new QWidget(body_);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* ratings = card(box, QStringLiteral("ratingCard"));
    auto* ratingLayout = new QVBoxLayout(ratings);
    ratingLayout->addWidget(caption(QStringLiteral("RATING DISTRIBUTION"), ratings));
    const auto summary = reviews::ratingSummary(cached);
    ratingLayout->addWidget(new QLabel(
        qt(reviews::averageText(summary.average) + " ★ " + reviews::ratingLine(summary.total)), ratings));
    // The largest count, but at least 1, so the division below is defined even if all bars are
    // zero. The result of max_element is dereferenced unchecked, so `bars` must not be empty.
    const std::int64_t most = std::max<std::int64_t>(
        1, std::max_element(summary.bars.begin(), summary.bars.end(), [](auto a, auto b) {
               return a.count < b.count;
           })->count);
    for (const auto& bar : summary.bars) {
        // The most frequent rating gets 30 blocks and the others are scaled to it, rounded down:
        // with `most` at 40, a count of 20 gives 15 blocks and a count of 1 gives none. The number
        // after the bar still tells that 1 from a 0.
        const QString fill(static_cast<int>(bar.count * 30 / most), QChar(0x2588));
        ratingLayout->addWidget(
            new QLabel(QStringLiteral("%1★  %2 %3").arg(bar.star).arg(fill).arg(bar.count), ratings));
    }
    layout->addWidget(ratings);

    auto* sentiment = card(box, QStringLiteral("sentimentCard"));
    auto* sentimentLayout = new QVBoxLayout(sentiment);
    sentimentLayout->addWidget(caption(QStringLiteral("SENTIMENT"), sentiment));
    auto* buckets = new QHBoxLayout;
    const auto counts = reviews::sentimentCounts(cached);
    for (const auto& bucket : reviews::sentimentBuckets()) {
        // A sentiment without an entry in `counts` shows 0, so its column does not vanish.
        const auto found = counts.find(bucket.sentiment);
        const auto count = found == counts.end() ? 0 : found->second;
        auto* cell = new QVBoxLayout;
        cell->addWidget(caption(qt(bucket.caption), sentiment));
        cell->addWidget(new QLabel(QString::number(count), sentiment));
        buckets->addLayout(cell);
    }
    sentimentLayout->addLayout(buckets);
    const auto themes = reviews::topThemes(cached);
    if (!themes.empty()) {
        sentimentLayout->addWidget(caption(QStringLiteral("TOP THEMES"), sentiment));
        auto* chips = new QWidget(sentiment);
        auto* flow = new FlowLayout(6, 8, chips);
        for (const auto& theme : themes)
            flow->addWidget(themeChip(theme.theme, theme.count, chips));
        sentimentLayout->addWidget(chips);
    }
    layout->addWidget(sentiment);
    return box;
}

ReviewsTab::Row ReviewsTab::makeRow(const CachedReview& review,
                                    const std::optional<ReviewReplyLog::Entry>& entry) {
    // The widget is filled in at the end; the copies of the review and the entry are what
    // syncRows() compares with on the next reload.
    Row made{nullptr, review, entry, {}};
    auto* row = card(rows_, QStringLiteral("review-") + qt(review.id));
    auto* layout = new QVBoxLayout(row);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(stars(review.rating), row));
    if (!review.sentiment.empty())
        top->addWidget(plainLabel(qt(reviews::sentimentChip(review.sentiment)), row));
    top->addStretch(1);
    const auto now = controller_.now();
    auto* date = plainLabel(qt(reviews::dateLine(review, now)), row);
    date->setObjectName(QStringLiteral("reviewDate"));
    // The function owns a copy of the review, because `review` belongs to the caller's list, which
    // is gone by the next minute's refresh.
    made.timed.push_back({date, [review](TimePoint at) { return reviews::dateLine(review, at); }});
    top->addWidget(date);
    layout->addLayout(top);
    if (!review.title.empty())
        layout->addWidget(plainLabel(qt(review.title), row));
    if (!review.body.empty())
        layout->addWidget(plainLabel(qt(review.body), row));
    auto* footer = new QHBoxLayout;
    if (!review.reviewerNickname.empty())
        footer->addWidget(plainLabel(qt("— " + review.reviewerNickname), row));
    footer->addStretch(1);
    if (!review.themes.empty())
        footer->addWidget(plainLabel(qt(review.themes), row));
    // The label needs no later update: a changed log entry makes syncRows() build a new card.
    auto* reply = new QPushButton(qt(reviews::replyActionLabel(entry.has_value())), row);
    reply->setObjectName(QStringLiteral("replyButton"));
    reply->setToolTip(QStringLiteral("Write a public developer response, with an AI draft to start from"));
    // The click carries only the id, and openReply() looks the review up again, so the sheet
    // starts from the cache as it is then and not as it was when the card was made.
    const std::string id = review.id;
    connect(reply, &QPushButton::clicked, this, [this, id] { openReply(id); });
    footer->addWidget(reply);
    layout->addLayout(footer);
    if (entry) {
        auto* response = card(row, QStringLiteral("developerResponse"));
        auto* responseLayout = new QVBoxLayout(response);
        auto* responseLine = plainLabel(qt(reviews::responseCaption(*entry, now)), response);
        responseLine->setObjectName(QStringLiteral("responseCaption"));
        // Registered like the date above, so showTimes() renews this caption as well.
        made.timed.push_back(
            {responseLine, [entry = *entry](TimePoint at) { return reviews::responseCaption(entry, at); }});
        responseLayout->addWidget(responseLine);
        responseLayout->addWidget(plainLabel(qt(entry->text), response));
        layout->addWidget(response);
    }
    made.widget = row;
    return made;
}

void ReviewsTab::openReply(const std::string& reviewID) {
    const auto app = store_->app(controller_.appID());
    // Either may have left the store since the card was drawn; the click then does nothing.
    const auto review = CachedReview::find(*store_, reviewID);
    if (!app || !review)
        return;
    // open() returns at once, so the sheet lives on the heap and deletes itself on closing. As a
    // child of the tab it also goes when the tab does.
    auto* sheet = new ReviewReplySheet(*app, *review, controller_, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

}  // namespace vantrel::app
