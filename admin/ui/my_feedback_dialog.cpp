#include "admin/ui/my_feedback_dialog.h"

#include "admin/feedback/feedback_form.h"
#include "admin/feedback/feedback_tickets.h"
#include "admin/feedback/site_api_client.h"
#include "admin/ui/feedback_parts.h"
#include "core/app_settings_notifier.h"
#include "core/detached_task.h"
#include "l10n/app_localizations.h"
#include "widgets/compact_icon_button.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_kit.h"
#include "widgets/dialog_wait.h"
#include "widgets/icons.h"
#include "widgets/message_bar.h"
#include "widgets/theme_roles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace admin {

namespace {
constexpr int listMargin = 18;
constexpr int cardGap = 12;
constexpr int replyLines = 4;

enum Page { loadingPage, failedPage, listPage, emptyPage };

// Texts from the service: plain, never rich text, and links in them are not followed.
QLabel *serviceText(const QString &text, QWidget *parent, int pixelSize = 13)
{
    QLabel *label = widgets::makePlainLabel(text, parent, pixelSize);
    label->setWordWrap(true);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}
} // namespace

FeedbackReplyBubble::FeedbackReplyBubble(const QCborMap &reply, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"replyBubble"_s);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    const auto &messages = l10n::AppLocalizations::of(this);
    const bool fromUser = feedbackReplyFromUser(reply);
    const QColor color = fromUser ? QColor(userColor) : roles.primary;
    setStyleSheet(u"#replyBubble { background: %1; border: 1px solid %2; border-radius: 8px; }"_s.arg(
        widgets::withOpacity(color, 0.07).name(QColor::HexArgb), widgets::withOpacity(color, 0.30).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    QLabel *sender = widgets::makePlainLabel(fromUser ? messages.me() : messages.officialReply(), this, 11, QFont::Bold);
    sender->setObjectName(u"sender"_s);
    sender->setStyleSheet(u"color: %1;"_s.arg(color.name()));
    column->addWidget(sender);
    QLabel *content = serviceText(feedbackText(reply.value(u"content"_s)), this);
    content->setObjectName(u"content"_s);
    column->addWidget(content);
    QLabel *time = widgets::makePlainLabel(formatReplyTime(reply.value(u"created_at"_s)), this, 11);
    time->setObjectName(u"time"_s);
    time->setStyleSheet(u"color: %1;"_s.arg(roles.secondaryText.name()));
    column->addWidget(time);
}

FeedbackTicketCard::FeedbackTicketCard(
    const QCborMap &ticket, std::function<void()> replyAction, std::function<void()> deleteAction, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"ticketCard"_s);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    const auto &messages = l10n::AppLocalizations::of(this);
    setStyleSheet(u"#ticketCard { border: 1px solid %1; border-radius: 10px; }"_s.arg(roles.outline.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    QLabel *number = widgets::makePlainLabel(feedbackText(ticket.value(u"ticket_no"_s)), this, 12);
    number->setObjectName(u"ticketNo"_s);
    QFont mono = number->font();
    mono.setFamilies({ u"Consolas"_s, u"DejaVu Sans Mono"_s, u"monospace"_s });
    mono.setStyleHint(QFont::Monospace);
    number->setFont(mono);
    number->setStyleSheet(u"color: %1;"_s.arg(roles.secondaryText.name()));
    top->addWidget(number, 1);
    m_badge = new StatusBadge(this);
    const FeedbackTicketStatus status = feedbackTicketStatus(ticket);
    switch (status) {
    case FeedbackTicketStatus::approved:
        m_badge->set(messages.approved(), QColor(approvedColor));
        break;
    case FeedbackTicketStatus::rejected:
        m_badge->set(messages.rejected(), roles.error);
        break;
    case FeedbackTicketStatus::waiting:
        m_badge->set(messages.waitingForReply(), roles.primary);
        break;
    }
    top->addWidget(m_badge);
    column->addLayout(top);

    QLabel *content = serviceText(feedbackText(ticket.value(u"content"_s)), this, 14);
    content->setObjectName(u"content"_s);
    column->addWidget(content);

    const QList<QCborMap> replies = feedbackReplies(ticket);
    if (replies.isEmpty()) {
        QLabel *none = widgets::makePlainLabel(messages.noRepliesYet(), this, 12);
        none->setObjectName(u"noReplies"_s);
        none->setStyleSheet(u"color: %1;"_s.arg(roles.secondaryText.name()));
        column->addWidget(none);
    } else {
        column->addWidget(widgets::makePlainLabel(messages.replies(), this, 12, QFont::DemiBold));
        for (const QCborMap &reply : replies)
            column->addWidget(new FeedbackReplyBubble(reply, this));
    }

    if (status == FeedbackTicketStatus::approved || status == FeedbackTicketStatus::rejected) {
        auto *actions = new QHBoxLayout;
        actions->addStretch(1);
        if (status == FeedbackTicketStatus::approved) {
            const bool muted = ticket.value(u"muted"_s).isTrue();
            if (muted) {
                m_muted = widgets::makePlainLabel(messages.youHaveBeenMuted(), this, 12);
                m_muted->setObjectName(u"muted"_s);
                m_muted->setStyleSheet(u"color: %1;"_s.arg(roles.error.name()));
                actions->addWidget(m_muted);
            }
            m_reply = widgets::makeButton(messages.reply(), widgets::ButtonVariant::text, this);
            m_reply->setObjectName(u"reply"_s);
            m_reply->setIcon(widgets::tintedIcon(u"pencil"_s, roles.primary, 14));
            m_reply->setEnabled(!muted);
            connect(m_reply, &QPushButton::clicked, this, [replyAction = std::move(replyAction)] { replyAction(); });
            actions->addWidget(m_reply);
        } else {
            m_delete = widgets::makeButton(messages.deleteLabel(), widgets::ButtonVariant::text, this);
            m_delete->setObjectName(u"delete"_s);
            m_delete->setIcon(widgets::tintedIcon(u"bin"_s, roles.error, 14));
            m_delete->setStyleSheet(u"color: %1;"_s.arg(roles.error.name()));
            connect(m_delete, &QPushButton::clicked, this, [deleteAction = std::move(deleteAction)] { deleteAction(); });
            actions->addWidget(m_delete);
        }
        column->addLayout(actions);
    }
}

QString FeedbackTicketCard::badgeText() const
{
    return m_badge->text();
}

FeedbackReplyDialog::FeedbackReplyDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"FeedbackReplyDialog"_s);
    setModal(true);
    const auto &messages = l10n::AppLocalizations::of(this);
    setWindowTitle(messages.reply());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(widgets::makeHeading(messages.reply(), this));
    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(u"replyField"_s);
    m_field->setTabChangesFocus(true);
    m_field->setPlaceholderText(messages.addMoreDetails());
    m_field->setFixedWidth(fieldWidth);
    setHeightInLines(m_field, replyLines);
    limitPlainText(m_field, maxReplyLength);
    column->addWidget(m_field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_close = widgets::makeButton(messages.closeLabel(), widgets::ButtonVariant::text, this);
    m_close->setObjectName(u"close"_s);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    m_send = new BusyButton(this);
    m_send->setObjectName(u"send"_s);
    widgets::setButtonVariant(m_send, widgets::ButtonVariant::filled);
    widgets::setButtonText(m_send, messages.send());
    m_send->setAutoDefault(false);
    m_send->setMinimumWidth(80);
    connect(m_send, &QPushButton::clicked, this, [this] {
        const QString text = m_field->toPlainText().trimmed();
        if (text.size() < minReplyLength)
            return;
        Q_EMIT sendRequested(text);
    });
    buttons->addWidget(m_close);
    buttons->addWidget(m_send);
    column->addLayout(buttons);
    m_field->setFocus();
}

void FeedbackReplyDialog::setSending(bool sending)
{
    m_send->setBusy(sending);
    m_close->setEnabled(!sending);
}

MyFeedbackDialog::MyFeedbackDialog(FeedbackScreens screens, QWidget *parent)
    : QDialog(parent)
    , m_screens(std::move(screens))
{
    setObjectName(u"MyFeedbackDialog"_s);
    setModal(true);
    resize(dialogWidth, dialogHeight);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);
    m_refresh = new widgets::CompactIconButton(
        u"refresh"_s, l10n::AppLocalizations::of(this).refresh(), [this] { reload(false); }, this);
    m_refresh->setObjectName(u"refresh"_s);
    const DialogHeader header = addDialogHeader(column, this, { m_refresh });
    m_title = header.title;
    m_close = header.close;

    m_views = new QStackedWidget(this);
    auto *loading = new QWidget(m_views);
    auto *loadingColumn = new QVBoxLayout(loading);
    auto *spinner = new QProgressBar(loading);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(160, 6);
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    m_views->addWidget(loading);

    auto *failed = new QWidget(m_views);
    auto *failedColumn = new QVBoxLayout(failed);
    failedColumn->addStretch(1);
    m_failed = widgets::makePlainLabel({}, failed, 13);
    m_failed->setObjectName(u"failed"_s);
    m_failed->setWordWrap(true);
    m_failed->setAlignment(Qt::AlignCenter);
    m_failed->setStyleSheet(u"color: %1;"_s.arg(roles.error.name()));
    failedColumn->addWidget(m_failed);
    m_retry = widgets::makeButton({}, widgets::ButtonVariant::outlined, failed);
    m_retry->setObjectName(u"retry"_s);
    connect(m_retry, &QPushButton::clicked, this, [this] { reload(false); });
    failedColumn->addWidget(m_retry, 0, Qt::AlignCenter);
    failedColumn->addStretch(1);
    m_views->addWidget(failed);

    QScrollArea *scroll = makeBodyScroll(m_views);
    m_list = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(listMargin, listMargin, listMargin, listMargin);
    m_listLayout->setSpacing(cardGap);
    scroll->setWidget(m_list);
    m_views->addWidget(scroll);

    m_empty = widgets::makePlainLabel({}, m_views, 13);
    m_empty->setObjectName(u"empty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(u"color: %1;"_s.arg(roles.secondaryText.name()));
    m_views->addWidget(m_empty);
    column->addWidget(m_views, 1);

    // Stops with the dialog, whose child it is.
    connect(&m_reloadTimer, &QTimer::timeout, this, [this] { reload(true); });
    m_reloadTimer.start(m_screens.client->timings().listReload);
    retranslate();
    rebuild();
    reload(false);
}

void MyFeedbackDialog::reload(bool silent)
{
    core::startDetached([this, silent] { return reloadMyFeedback(silent); }, u"feedback list"_s);
}

void MyFeedbackDialog::openMyFeedback(QWidget *parent, const FeedbackScreens &screens)
{
    auto *dialog = new MyFeedbackDialog(screens, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

QList<FeedbackTicketCard *> MyFeedbackDialog::cards() const
{
    return m_list->findChildren<FeedbackTicketCard *>(Qt::FindDirectChildrenOnly);
}

QCoro::Task<void> MyFeedbackDialog::reloadMyFeedback(bool silent)
{
    QPointer self = this;
    const std::shared_ptr<const SiteApiClient> client = m_screens.client;
    const QString machineCode = client->installationId();
    const std::optional<QCborMap> answer = co_await client->fetchMyFeedback(machineCode);
    if (!self)
        co_return;
    if (feedbackAnswerOk(answer)) {
        const QList<QCborMap> tickets = feedbackTickets(*answer);
        const qint64 highest = highestFeedbackReplyId(tickets);
        if (highest > 0)
            m_screens.settings.setFeedbackLastSeenReplyId(highest);
        m_tickets = tickets;
        m_loading = false;
        m_loadFailed = false;
    } else if (!silent) {
        m_loading = false;
        m_loadFailed = true;
    } else {
        co_return; // a failed timed load keeps the list on screen
    }
    rebuild();
}

QCoro::Task<void> MyFeedbackDialog::confirmDeleteFeedback(QCborMap ticket)
{
    const auto &messages = l10n::AppLocalizations::of(this);
    QPointer self = this;
    auto *question = new widgets::ConfirmDialog(
        messages.deleteLabel(), messages.deleteFeedbackConfirm(), messages.cancel(), messages.deleteLabel(), this);
    bool confirmed = false;
    connect(question, &QDialog::finished, this, [&confirmed](int result) { confirmed = result == QDialog::Accepted; });
    co_await widgets::openAndWait(question);
    if (!self || !confirmed)
        co_return;
    const std::shared_ptr<const SiteApiClient> client = m_screens.client;
    const QString machineCode = client->installationId();
    const std::optional<QCborMap> answer = co_await client->deleteFeedback(feedbackTicketId(ticket), machineCode);
    if (!self)
        co_return;
    if (feedbackAnswerOk(answer))
        co_await reloadMyFeedback();
    else
        widgets::showMessageBar(this, l10n::AppLocalizations::of(this).submissionFailedTryAgainLater());
}

QCoro::Task<void> MyFeedbackDialog::showReplyDialog(QCborMap ticket)
{
    auto *reply = new FeedbackReplyDialog(this);
    const qint64 ticketId = feedbackTicketId(ticket);
    connect(reply, &FeedbackReplyDialog::sendRequested, this, [this, reply, ticketId](const QString &text) {
        core::startDetached([this, reply = QPointer(reply), ticketId, text] { return sendReply(reply, ticketId, text); },
            u"feedback reply"_s);
    });
    co_await widgets::openAndWait(reply);
}

QCoro::Task<void> MyFeedbackDialog::sendReply(QPointer<FeedbackReplyDialog> reply, qint64 ticketId, QString text)
{
    if (!reply)
        co_return;
    QPointer self = this;
    reply->setSending(true);
    const std::shared_ptr<const SiteApiClient> client = m_screens.client;
    const QString machineCode = client->installationId();
    const std::optional<QCborMap> answer = co_await client->replyToFeedback(text, ticketId, machineCode);
    if (!self || !reply)
        co_return;
    if (feedbackAnswerOk(answer)) {
        reply->close();
        co_await reloadMyFeedback();
        co_return;
    }
    reply->setSending(false);
    widgets::showMessageBar(
        this, feedbackAnswerMessage(answer, l10n::AppLocalizations::of(this).submissionFailedTryAgainLater()));
}

void MyFeedbackDialog::retranslate()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    setWindowTitle(messages.myFeedback());
    m_title->setText(messages.myFeedback());
    m_failed->setText(messages.submissionFailedTryAgainLater());
    widgets::setButtonText(m_retry, messages.refresh());
    m_empty->setText(messages.noFeedbackYet());
}

void MyFeedbackDialog::rebuild()
{
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *card = item->widget())
            card->deleteLater();
        delete item;
    }
    if (m_loading) {
        m_views->setCurrentIndex(loadingPage);
        return;
    }
    if (m_loadFailed) {
        m_views->setCurrentIndex(failedPage);
        return;
    }
    if (m_tickets.isEmpty()) {
        m_views->setCurrentIndex(emptyPage);
        return;
    }
    for (const QCborMap &ticket : m_tickets) {
        auto *card = new FeedbackTicketCard(
            ticket,
            [this, ticket] { core::startDetached([this, ticket] { return showReplyDialog(ticket); }, u"feedback reply"_s); },
            [this, ticket] {
                core::startDetached([this, ticket] { return confirmDeleteFeedback(ticket); }, u"feedback delete"_s);
            },
            m_list);
        m_listLayout->addWidget(card);
    }
    m_listLayout->addStretch(1);
    m_views->setCurrentIndex(listPage);
}

void MyFeedbackDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_title) {
        retranslate();
        rebuild();
    }
    QDialog::changeEvent(event);
}

} // namespace admin
