#include "Vantrel/Reviews/Views/ReviewsTab.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Core/Tracking/CachedReview.hpp"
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

QString stars(std::int64_t rating) {
    QString text;
    for (int i = 1; i <= 5; ++i)
        text += i <= rating ? QStringLiteral("★") : QStringLiteral("☆");
    return text;
}

}  // namespace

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
    column->addWidget(body_);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    connect(&controller_, &ReviewsController::refreshStateChanged, this, &ReviewsTab::reload);
    connect(&controller_, &ReviewsController::replyLogChanged, this, &ReviewsTab::reload);
    connect(&changes, &StoreChanges::reviewsChanged, this, &ReviewsTab::reload);
    new MinuteRefresh(
        *this, [this] { showTimes(); }, scheduler);
    reload();
}

void ReviewsTab::reload() {
    refreshHeader();
    rebuildBody();
}

void ReviewsTab::refreshHeader() {
    const auto app = store_->app(controller_.appID());
    const auto reviews = CachedReview::forApp(*store_, controller_.appID());
    subtitle_->setText(qt(reviews::cachedSubtitle(reviews.size())));
    const auto& state = controller_.refreshState();
    using Kind = ReviewsController::RefreshState::Kind;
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
    const bool noID = !app || app->appStoreId.empty();
    refresh_->setEnabled(!noID && !controller_.isPulling());
    refresh_->setToolTip(
        noID ? QStringLiteral("Set the App Store ID first.")
             : QStringLiteral("Pull the latest reviews from ASC and classify new ones with Kestrio."));
}

void ReviewsTab::showTimes() {
    const auto now = controller_.now();
    for (const auto& timed : timed_)
        if (timed.label)
            timed.label->setText(qt(timed.text(now)));
}

void ReviewsTab::rebuildBody() {
    timed_.clear();
    while (auto* item = bodyLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto app = store_->app(controller_.appID());
    if (!app)
        return;
    const auto reviews = reviews::newestFirst(CachedReview::forApp(*store_, app->id));
    if (reviews.empty()) {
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
        auto* pull = new QPushButton(QStringLiteral("Pull reviews"), empty);
        pull->setObjectName(QStringLiteral("reviewsPull"));
        pull->setEnabled(!app->appStoreId.empty() && !controller_.isPulling());
        connect(pull, &QPushButton::clicked, this, [this] { controller_.pull(); });
        layout->addWidget(pull, 0, Qt::AlignHCenter);
        bodyLayout_->addWidget(empty);
        return;
    }
    bodyLayout_->addWidget(makeSummary(reviews));
    bodyLayout_->addWidget(caption(QStringLiteral("RECENT REVIEWS"), body_));
    for (const auto& review : reviews)
        bodyLayout_->addWidget(makeRow(review));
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
    const std::int64_t most = std::max<std::int64_t>(
        1, std::max_element(summary.bars.begin(), summary.bars.end(), [](auto a, auto b) {
               return a.count < b.count;
           })->count);
    for (const auto& bar : summary.bars) {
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
        for (const auto& theme : themes) {
            auto* chip =
                new QLabel(qt(theme.theme) + QStringLiteral("  ") + QString::number(theme.count), chips);
            chip->setTextFormat(Qt::PlainText);
            chip->setFrameShape(QFrame::StyledPanel);
            flow->addWidget(chip);
        }
        sentimentLayout->addWidget(chips);
    }
    layout->addWidget(sentiment);
    return box;
}

QWidget* ReviewsTab::makeRow(const CachedReview& review) {
    auto* row = card(body_, QStringLiteral("review-") + qt(review.id));
    auto* layout = new QVBoxLayout(row);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(stars(review.rating), row));
    if (!review.sentiment.empty())
        top->addWidget(plainLabel(qt(reviews::sentimentChip(review.sentiment)), row));
    top->addStretch(1);
    const auto now = controller_.now();
    auto* date = plainLabel(qt(reviews::dateLine(review, now)), row);
    date->setObjectName(QStringLiteral("reviewDate"));
    timed_.push_back({date, [review](TimePoint at) { return reviews::dateLine(review, at); }});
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
    const auto entry = controller_.replyLog().entry(review.id);
    auto* reply = new QPushButton(qt(reviews::replyActionLabel(entry.has_value())), row);
    reply->setObjectName(QStringLiteral("replyButton"));
    reply->setToolTip(QStringLiteral("Write a public developer response, with an AI draft to start from"));
    const std::string id = review.id;
    connect(reply, &QPushButton::clicked, this, [this, id] { openReply(id); });
    footer->addWidget(reply);
    layout->addLayout(footer);
    if (entry) {
        auto* response = card(row, QStringLiteral("developerResponse"));
        auto* responseLayout = new QVBoxLayout(response);
        auto* responseLine = plainLabel(qt(reviews::responseCaption(*entry, now)), response);
        responseLine->setObjectName(QStringLiteral("responseCaption"));
        timed_.push_back(
            {responseLine, [entry = *entry](TimePoint at) { return reviews::responseCaption(entry, at); }});
        responseLayout->addWidget(responseLine);
        responseLayout->addWidget(plainLabel(qt(entry->text), response));
        layout->addWidget(response);
    }
    return row;
}

void ReviewsTab::openReply(const std::string& reviewID) {
    const auto app = store_->app(controller_.appID());
    const auto review = CachedReview::find(*store_, reviewID);
    if (!app || !review)
        return;
    auto* sheet = new ReviewReplySheet(*app, *review, controller_, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

}  // namespace vantrel::app
