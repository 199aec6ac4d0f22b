/*
 * Shows a user's feedback tickets with their replies in a dialog, where an approved ticket can be
 * answered, a rejected one deleted and a long text opened whole. A successful load replaces the
 * ticket list; rebuilding then picks the page to show and hands the encoded tickets, as keys, to a
 * column of cards. The column measures cards in slices of the event loop and keeps the heights,
 * while the card widgets themselves live just near the visible part and are made again when
 * scrolled to. Requests to the service run as detached coroutines, which check after the answer
 * that the dialog still exists before touching it.
 */
#include "admin/ui/my_feedback_dialog.h"

#include "admin/display_text.h"
#include "admin/feedback/feedback_form.h"
#include "admin/feedback/feedback_tickets.h"
#include "admin/feedback/site_api_client.h"
#include "admin/ui/feedback_parts.h"
#include "core/app_settings_notifier.h"
#include "core/detached_task.h"
#include "l10n/app_localizations.h"
#include "platform/freed_memory.h"
#include "widgets/compact_icon_button.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_kit.h"
#include "widgets/outside_click.h"
#include "widgets/dialog_wait.h"
#include "widgets/icons.h"
#include "widgets/message_bar.h"
#include "widgets/theme_roles.h"

#include <QCborValue>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace admin {

namespace {
constexpr int listMargin = 18;
constexpr int cardGap = 12;
constexpr int replyLines = 4;

// The values are indexes into the stacked widget, so they must follow the order in which the
// MyFeedbackDialog constructor adds its pages.
enum Page { loadingPage, failedPage, listPage, emptyPage };

// How much of the view's text is added per turn of the event loop.
constexpr qsizetype fillChars = 64 * 1024;
// How long the cards built in one turn of the event loop may take, and how many are built in a
// turn whatever they take: a short list appears whole at once, even on a slow machine.
constexpr qint64 buildBudgetMs = 8;
// Both limits must be reached before a turn ends: cards of 3 ms each stop after the sixth, at 18
// ms, and cards of 1 ms each after the eighth.
constexpr int leastPerTurn = 6;

// Texts from the service: plain, never rich text, and links in them are not followed.
QLabel *serviceText(const QString &text, QWidget *parent, int pixelSize = 13)
{
    QLabel *label = widgets::makePlainLabel(text, parent, pixelSize);
    label->setWordWrap(true);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The button keeps its own copies of the title, text and callback, so it still works after the
// ticket it was made from has been replaced by a reload.
QPushButton *fullTextButton(QWidget *parent, const QString &title, const QString &text, const ShowFullText &showFull)
{
    // The label is escaped so that an ampersand in a translation shows as a character and does not
    // become a shortcut.
    auto *button = widgets::makeButton(
        widgets::escapedMnemonic(l10n::AppLocalizations::of(parent).showFullText()), widgets::ButtonVariant::text, parent);
    button->setObjectName(u"fullText"_s);
    QObject::connect(button, &QPushButton::clicked, parent, [title, text, showFull] { showFull(title, text); });
    return button;
}

// A service text cut to what the card shows, and beneath it, when it was cut, the button that
// opens the whole of it.
void addServiceText(QBoxLayout *column, QWidget *parent, const QString &text, int pixelSize, const QString &title,
    const ShowFullText &showFull)
{
    // The cut comes first, so that the work of breaking long runs is spent on the shown part and
    // not on the whole text.
    QLabel *label = serviceText(breakLongRuns(cutForDisplay(text, shownServiceChars)), parent, pixelSize);
    label->setObjectName(u"content"_s);
    column->addWidget(label);
    // The comparison uses the uncut text: one of exactly shownServiceChars is shown whole and gets
    // no button. An empty callback also means no button.
    if (text.size() <= shownServiceChars || !showFull)
        return;
    column->addWidget(fullTextButton(parent, title, withoutDirectionControls(text), showFull), 0, Qt::AlignLeading);
}

// The text of a whole conversation, as the view shows it.
QString conversationText(const QList<QCborMap> &replies, const l10n::AppLocalizations &messages)
{
    QStringList parts;
    for (const QCborMap &reply : replies) {
        // One entry is a line with sender and time, then the content on the lines below it; the
        // join puts a blank line between entries. The content is not cut here, since this is the
        // text behind the full text button.
        parts.append((feedbackReplyFromUser(reply) ? messages.me() : messages.officialReply()) + u" · "_s
            + formatReplyTime(cutForDisplay(feedbackText(reply.value(u"created_at"_s)), shownShortChars)) + u'\n'
            + withoutDirectionControls(feedbackText(reply.value(u"content"_s))));
    }
    return parts.join(u"\n\n"_s);
}

// The text's lines, each longer one broken into paragraphs of at most `limit` characters, at a
// blank where there is one.
QStringList shortParagraphs(const QString &text, qsizetype limit)
{
    // QPlainTextEdit lays out text paragraph by paragraph, so one enormous line would have to be
    // laid out in one go. Empty lines stay as empty paragraphs, and an empty text gives one empty
    // paragraph.
    QStringList paragraphs;
    for (QStringView line : QStringView(text).split(u'\n')) {
        while (line.size() > limit) {
            // The blank stays at the end of the left part, so no character is lost. With a limit
            // of 10, "aaaaaa bbbbbb" has its blank at index 6, so the cut is 7 and the parts are
            // "aaaaaa " and "bbbbbb".
            qsizetype cut = line.first(limit).lastIndexOf(u' ') + 1;
            // A blank in the first half, or none at all (the cut is then 0), would leave a very
            // short paragraph or no progress, so the cut falls at the limit. With a limit of 10,
            // "aaaa bbbbbbbbb" would cut at 5 and is cut at 10.
            if (cut <= limit / 2)
                cut = limit;
            // A character outside the basic plane takes two code units; cutting between them would
            // show two broken characters.
            if (line.at(cut - 1).isHighSurrogate())
                --cut;
            paragraphs.append(line.first(cut).toString());
            line = line.sliced(cut);
        }
        paragraphs.append(line.toString());
    }
    return paragraphs;
}
} // namespace

FeedbackTextDialog::FeedbackTextDialog(const QString &title, const QString &text, QWidget *parent)
    : QDialog(parent)
    , m_paragraphs(shortParagraphs(text, paragraphChars))
{
    setObjectName(u"FeedbackTextDialog"_s);
    setModal(true);
    setWindowTitle(title);
    resize(MyFeedbackDialog::dialogWidth - 60, MyFeedbackDialog::dialogHeight - 100);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(8);
    const DialogHeader header = addDialogHeader(column, this);
    header.title->setText(title);
    m_view = new QPlainTextEdit(this);
    m_view->setObjectName(u"fullTextView"_s);
    m_view->setReadOnly(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(18, 0, 18, 0);
    body->addWidget(m_view);
    column->addLayout(body, 1);
    // The first slice goes in before the dialog is opened, so it does not come up blank;
    // fillSome() then schedules the rest itself.
    fillSome();
}

// Returns at once. Nobody keeps the pointer: the dialog deletes itself when it is closed.
void FeedbackTextDialog::showText(QWidget *parent, const QString &title, const QString &text)
{
    auto *dialog = new FeedbackTextDialog(title, text, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Adds one slice of paragraphs and queues itself until all are in, so a huge text does not freeze
// the window. m_next is the index of the first paragraph not yet added.
void FeedbackTextDialog::fillSome()
{
    qsizetype added = 0;
    QStringList part;
    // The size is checked before a paragraph is taken, so a slice can exceed fillChars by part of
    // one paragraph but always moves forward. The extra 1 counts the line break.
    while (m_next < m_paragraphs.size() && added < fillChars) {
        added += m_paragraphs.at(m_next).size() + 1;
        part.append(m_paragraphs.at(m_next++));
    }
    if (!part.isEmpty()) {
        // A cursor of its own is used for the insertion, so a selection made while the text is
        // still arriving is not replaced.
        QTextCursor end(m_view->document());
        end.movePosition(QTextCursor::End);
        // The difference is the number of paragraphs added in earlier turns. From the second slice
        // on, a line break must come first, or its first paragraph would run on from the last one
        // in the view.
        end.insertText((m_next - qsizetype(part.size()) > 0 ? u"\n"_s : QString()) + part.join(u'\n'));
    }
    // True after the first slice alone. Inserting into the empty document pushed the view's own
    // cursor to the end; it goes back to the start once, and later slices leave the reader's
    // position as it is.
    if (m_next == part.size())
        m_view->moveCursor(QTextCursor::Start);
    // The dialog is the timer's context, so closing it halfway through also ends the filling.
    if (!isFilled())
        QTimer::singleShot(0, this, &FeedbackTextDialog::fillSome);
}

FeedbackReplyBubble::FeedbackReplyBubble(const QCborMap &reply, const ShowFullText &showFull, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"replyBubble"_s);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    const auto &messages = l10n::AppLocalizations::of(this);
    const bool fromUser = feedbackReplyFromUser(reply);
    const QColor color = fromUser ? QColor(userColor) : roles.primary;
    // The selector by object name keeps the frame and background off the child labels. HexArgb is
    // needed because the default colour name drops the alpha, which would turn the light tint into
    // a solid colour.
    setStyleSheet(u"#replyBubble { background: %1; border: 1px solid %2; border-radius: 8px; }"_s.arg(
        widgets::withOpacity(color, 0.07).name(QColor::HexArgb), widgets::withOpacity(color, 0.30).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    QLabel *sender = widgets::makePlainLabel(fromUser ? messages.me() : messages.officialReply(), this, 11, QFont::Bold);
    sender->setObjectName(u"sender"_s);
    sender->setStyleSheet(u"color: %1;"_s.arg(color.name()));
    column->addWidget(sender);
    // The sender's name doubles as the title of the full text window.
    addServiceText(column, this, feedbackText(reply.value(u"content"_s)), 13, sender->text(), showFull);
    QLabel *time = widgets::makePlainLabel(
        formatReplyTime(cutForDisplay(feedbackText(reply.value(u"created_at"_s)), shownShortChars)), this, 11);
    time->setObjectName(u"time"_s);
    time->setStyleSheet(u"color: %1;"_s.arg(roles.secondaryText.name()));
    column->addWidget(time);
}

// Builds the card once from the ticket and has no way to update it: a changed ticket has another
// key and so gets a new card. The status decides the badge and which of the two actions is used; a
// waiting ticket has neither.
FeedbackTicketCard::FeedbackTicketCard(const QCborMap &ticket, std::function<void()> replyAction,
    std::function<void()> deleteAction, const ShowFullText &showFull, QWidget *parent)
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
    // The number is also the title for the full text windows opened from this card, both for the
    // ticket's content and for its conversation.
    const QString ticketNo = cutForDisplay(feedbackText(ticket.value(u"ticket_no"_s)), shownShortChars);
    QLabel *number = widgets::makePlainLabel(ticketNo, this, 12);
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

    addServiceText(column, this, feedbackText(ticket.value(u"content"_s)), 14, ticketNo, showFull);

    const QList<QCborMap> replies = feedbackReplies(ticket);
    if (replies.isEmpty()) {
        QLabel *none = widgets::makePlainLabel(messages.noRepliesYet(), this, 12);
        none->setObjectName(u"noReplies"_s);
        none->setStyleSheet(u"color: %1;"_s.arg(roles.secondaryText.name()));
        column->addWidget(none);
    } else {
        auto *heading = new QHBoxLayout;
        heading->addWidget(widgets::makePlainLabel(messages.replies(), this, 12, QFont::DemiBold), 1);
        // A long conversation shows its latest replies; the whole of it is a click away.
        if (replies.size() > shownReplies && showFull)
            heading->addWidget(fullTextButton(this, ticketNo, conversationText(replies, messages), showFull));
        column->addLayout(heading);
        // The loop starts at the first of the latest shownReplies replies: with two more than
        // that, at index 2. The lower bound of 0 keeps a short conversation from starting at a
        // negative index.
        for (qsizetype i = std::max<qsizetype>(0, replies.size() - shownReplies); i < replies.size(); ++i)
            column->addWidget(new FeedbackReplyBubble(replies.at(i), showFull, this));
    }

    // m_reply, m_muted and m_delete are set in these branches alone, so code that uses them must
    // expect null for the other statuses.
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
            // A muted user still sees the button, disabled, beside the label that gives the
            // reason.
            m_reply->setEnabled(!muted);
            // The action moves into the connection and lives as long as the card. Moving is fine
            // because one branch at most runs and uses one of the two actions.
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

// The search goes through all descendants, so the buttons inside the reply bubbles are found along
// with the card's own; the object name set in fullTextButton() is what it matches.
QList<QPushButton *> FeedbackTicketCard::fullTextButtons() const
{
    return findChildren<QPushButton *>(u"fullText"_s);
}

// Collects the text and asks for it to be sent, but neither sends nor closes on success:
// MyFeedbackDialog does both and reports the state through setSending(). The typed text therefore
// stays in place when sending fails.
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
    // Tab leaves the field for the buttons; otherwise it would type a tab character and trap
    // keyboard users.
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
        // The length is judged after trimming, so blanks alone do not count as a reply. A text
        // that is too short is ignored without a message.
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

// Called with true before the request and with false after a failed one. Close is off in between,
// so that the button does not abandon a reply already on its way.
void FeedbackReplyDialog::setSending(bool sending)
{
    m_send->setBusy(sending);
    m_close->setEnabled(!sending);
}

// A list that keeps a height for each row but card widgets just near the view. Keys come in
// through setRows(), measureSome() finds the heights, updateTops() turns them into positions, and
// place() makes, moves and drops cards to match the scroll position.
FeedbackCardColumn::FeedbackCardColumn(int margin, int gap, MakeCard makeCard, QWidget *parent)
    : QWidget(parent)
    , m_margin(margin)
    , m_gap(gap)
    , m_makeCard(std::move(makeCard))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets the surrounding view ask heightForWidth() for the column's height, which grows as rows
    // are measured.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // One shot with no delay gives one slice per turn of the event loop, so input and painting get
    // their turn in between.
    m_measureTimer.setSingleShot(true);
    m_measureTimer.setInterval(0);
    connect(&m_measureTimer, &QTimer::timeout, this, &FeedbackCardColumn::measureSome);
}

namespace {
// Hidden on purpose, as the "Show more" button when everything is shown.
bool leftOut(const QWidget *item)
{
    // A child widget that has not been shown yet also counts as hidden. The attribute tells the
    // two apart: it is set once someone has called hide() or show().
    return item->isHidden() && item->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// Later, not now: the card may be inside one of its own handlers.
void dropCard(QWidget *card)
{
    // Hidden at once, because until the deferred deletion runs the card would still be painted
    // over its replacement.
    card->hide();
    card->deleteLater();
}
} // namespace

// The scroll area puts its widget inside a viewport, so the area is the grandparent. Null when the
// column stands elsewhere, and callers then fall back to the column's own size.
const QAbstractScrollArea *FeedbackCardColumn::area() const
{
    return parentWidget() ? qobject_cast<const QAbstractScrollArea *>(parentWidget()->parentWidget()) : nullptr;
}

int FeedbackCardColumn::cardWidth() const
{
    // The width the view leaves beside its scroll bar, shown or not.
    const QAbstractScrollArea *view = area();
    // Were the bar's width counted only while it is shown, its appearing would change the card
    // width and force all rows to be measured again. A view 500 wide without a frame, with a bar
    // of 14 and margins of 18, gives 500 - 14 - 36 = 450.
    const int inner = view ? view->width() - 2 * view->frameWidth() - view->verticalScrollBar()->sizeHint().width()
                           : width();
    return std::max(0, inner - 2 * m_margin);
}

// Replaces the rows but carries over the height and card of each row whose key is unchanged. From
// A, B, C to D, A, B, just D is measured, A and B move down with their cards, and C's card is
// dropped. With `anew` nothing is carried over, which is needed when the same tickets must be
// drawn with other texts.
void FeedbackCardColumn::setRows(const QList<QByteArray> &keys, bool anew)
{
    // A multi-hash, as two rows may have equal keys. Each match is erased once used, so two new
    // rows cannot take the same card.
    QMultiHash<QByteArray, qsizetype> before;
    if (!anew) {
        before.reserve(m_rows.size());
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            before.insert(m_rows.at(i).key, i);
    }
    QList<Row> rows;
    rows.reserve(keys.size());
    QSet<qsizetype> withCard;
    m_toMeasure.clear();
    for (const QByteArray &key : keys) {
        Row row { key, -1, nullptr };
        if (auto found = before.find(key); found != before.end()) {
            Row &old = m_rows[found.value()];
            row.height = old.height;
            // Taking the card out of the old row marks it as kept; the loop below drops the cards
            // still left in old rows.
            row.card = std::exchange(old.card, nullptr);
            before.erase(found);
        }
        if (row.card)
            withCard.insert(rows.size());
        // This also catches a carried row that had not been measured yet when the list was
        // replaced.
        if (row.height < 0)
            m_toMeasure.append(rows.size());
        rows.append(std::move(row));
    }
    // m_withCard still holds indexes into the old rows here, so this must run before m_rows is
    // replaced.
    for (qsizetype i : std::as_const(m_withCard)) {
        if (i < m_rows.size() && m_rows.at(i).card)
            dropCard(m_rows.at(i).card);
    }
    m_rows = std::move(rows);
    m_withCard = std::move(withCard);
    m_topsStale = true;
    // The first slice runs now and not on the timer, so a short list is complete when this
    // returns.
    measureSome();
}

void FeedbackCardColumn::setFooter(QWidget *footer)
{
    m_footer = footer;
    if (footer->parentWidget() != this)
        footer->setParent(this);
    m_topsStale = true;
    place();
}

// Lists the cards that exist at this moment, not one per row. The set has no order, so the indexes
// are sorted to give the cards from top to bottom. Rows waiting to be measured again are left out
// even if they have a card.
QList<FeedbackTicketCard *> FeedbackCardColumn::cards() const
{
    QList<qsizetype> rows(m_withCard.cbegin(), m_withCard.cend());
    std::sort(rows.begin(), rows.end());
    QList<FeedbackTicketCard *> cards;
    for (qsizetype row : std::as_const(rows)) {
        if (m_rows.at(row).height >= 0)
            cards.append(m_rows.at(row).card);
    }
    return cards;
}

FeedbackTicketCard *FeedbackCardColumn::card(qsizetype row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).card : nullptr;
}

// Works out all positions again, but only after something marked them stale, so callers may call
// it freely. With margin 18, gap 12 and heights 100, unmeasured, 50, the tops are 18, 118 and 130,
// and the content height without a footer is 180 + 18 = 198.
void FeedbackCardColumn::updateTops() const
{
    if (!m_topsStale)
        return;
    m_topsStale = false;
    m_tops.resize(m_rows.size());
    int y = m_margin;
    bool first = true;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const int height = m_rows.at(i).height;
        if (height < 0) {
            // An unmeasured row takes neither height nor gap, yet gets a top, so the tops never
            // decrease; the binary searches in rowsNearView() depend on that.
            m_tops[i] = y;
            continue;
        }
        if (!first)
            y += m_gap;
        first = false;
        m_tops[i] = y;
        y += height;
    }
    // A footer hidden on purpose takes no room, so a change of its visibility must be followed by
    // setRows() or setFooter(), which mark the tops stale.
    if (m_footer && !leftOut(m_footer))
        y += (first ? 0 : m_gap) + m_footer->sizeHint().height();
    m_contentHeight = y + m_margin;
}

// Empty for an index out of range and for a row not measured yet. The rectangle is in the column's
// own coordinates, whether or not the row has a card.
QRect FeedbackCardColumn::rowRect(qsizetype row) const
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).height < 0)
        return {};
    updateTops();
    const int inner = cardWidth();
    return { (width() - inner) / 2, m_tops.at(row), inner, m_rows.at(row).height };
}

// The width is ignored, because the row heights hold for cardWidth(), which comes from the view
// and not from a width a layout tries out.
int FeedbackCardColumn::heightForWidth(int) const
{
    updateTops();
    return m_contentHeight;
}

QSize FeedbackCardColumn::sizeHint() const
{
    return { width(), heightForWidth(width()) };
}

void FeedbackCardColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The column also gets resize events as its height grows with each slice. Those leave the card
    // width unchanged, so they lead just to place() and not to another round of measuring.
    if (cardWidth() != m_measuredWidth && m_measuredWidth >= 0) {
        // Another width: every height is measured again (only when the dialog first takes its size).
        m_toMeasure.clear();
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            m_rows[i].height = -1;
            m_toMeasure.append(i);
        }
        m_topsStale = true;
        m_measureTimer.start();
    }
    place();
}

// A scroll area scrolls by moving its widget, so each scroll step arrives here.
void FeedbackCardColumn::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Scrolled: the cards left behind go now. A burst of scroll steps (a wheel spun, a key held
    // on a busy machine) comes in one turn, and cards left to a later turn would pile up, a
    // screenful for each step.
    place(Drop::now);
}

// Gives a half-open range of rows that reaches one view height beyond the visible part on both
// sides. With a view 600 high scrolled to 1000, visible are 1000 to 1600 and the range covers 400
// to 2200.
std::pair<qsizetype, qsizetype> FeedbackCardColumn::rowsNearView() const
{
    updateTops();
    const QAbstractScrollArea *view = area();
    const int viewHeight = view ? view->height() - 2 * view->frameWidth() : height();
    const int top = -y() - viewHeight;
    const int bottom = -y() + 2 * viewHeight;
    // Tops and bottoms only grow down the list: two binary searches.
    const auto firstWhere = [this](qsizetype from, const auto &holds) {
        // Finds the first index from `from` on for which the test holds, or the row count if there
        // is none. It needs a test that stays true once it has become true.
        qsizetype low = from;
        qsizetype high = m_rows.size();
        while (low < high) {
            const qsizetype middle = low + (high - low) / 2;
            if (holds(middle))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    const qsizetype first
        = firstWhere(0, [&](qsizetype i) { return m_tops.at(i) + std::max(0, m_rows.at(i).height) >= top; });
    const qsizetype end = firstWhere(first, [&](qsizetype i) { return m_tops.at(i) > bottom; });
    return { first, end };
}

void FeedbackCardColumn::release(qsizetype row, Drop drop)
{
    // The row's pointer is cleared before the card goes, so nothing that runs during the deletion
    // can find it in the row.
    if (FeedbackTicketCard *card = std::exchange(m_rows[row].card, nullptr)) {
        if (drop == Drop::now)
            delete card;
        else
            dropCard(card);
    }
    m_withCard.remove(row);
}

// Makes the widgets match the current scroll position and heights. It may be called at any time:
// rows without a height are passed over, and measureSome() calls it again once they have one.
void FeedbackCardColumn::place(Drop drop)
{
    updateTops();
    const int inner = cardWidth();
    const int left = (width() - inner) / 2;
    const auto [first, end] = rowsNearView();
    // The loop runs over a copy, since release() removes entries from the set.
    for (const qsizetype row : QList<qsizetype>(m_withCard.cbegin(), m_withCard.cend())) {
        if (row < first || row >= end)
            release(row, drop);
    }
    for (qsizetype row = first; row < end; ++row) {
        Row &entry = m_rows[row];
        if (entry.height < 0)
            continue;
        if (!entry.card) {
            entry.card = m_makeCard(row, this);
            m_withCard.insert(row);
        }
        // The height is the measured one and not the card's own hint, so cards stay in step with
        // the tops of the rows below them.
        entry.card->setGeometry(left, m_tops.at(row), inner, entry.height);
        entry.card->show();
    }
    if (m_footer && !leftOut(m_footer)) {
        const QSize hint = m_footer->sizeHint();
        const int footerWidth = std::min(inner, hint.width());
        m_footer->setGeometry((width() - footerWidth) / 2, m_contentHeight - m_margin - hint.height(), footerWidth,
            hint.height());
        m_footer->show();
    }
    // This just asks for a new size; the view applies it later, on a posted layout request.
    // showCard() sends that request early because it cannot wait.
    if (height() != m_contentHeight)
        updateGeometry();
}

// Measures rows from the front of m_toMeasure until the budget is spent, then places what is known
// and queues the next slice. Measuring needs a real card, so one is built for each row that has
// none and dropped again if it stands far from the view.
void FeedbackCardColumn::measureSome()
{
    QElapsedTimer spent;
    spent.start();
    const int inner = cardWidth();
    // Remembered so that resizeEvent() can tell a real change of width from a mere change of
    // height.
    m_measuredWidth = inner;
    int measured = 0;
    while (!m_toMeasure.isEmpty()) {
        const qsizetype row = m_toMeasure.takeFirst();
        Row &entry = m_rows[row];
        FeedbackTicketCard *card = entry.card ? entry.card : m_makeCard(row, this);
        // Styled now, within the budget, rather than all at once when shown.
        card->ensurePolished();
        entry.height = card->heightForWidth(inner);
        m_topsStale = true;
        if (!entry.card) {
            // Kept only when it stands near the view; place() decides.
            entry.card = card;
            m_withCard.insert(row);
        }
        if (++measured >= leastPerTurn && spent.elapsed() >= buildBudgetMs)
            break;
    }
    // Drop the cards just measured far from the view now, before the next slice makes more.
    updateTops();
    const auto [first, end] = rowsNearView();
    for (const qsizetype row : QList<qsizetype>(m_withCard.cbegin(), m_withCard.cend())) {
        // A row can have moved out of range while its card is on screen; such visible cards are
        // left to place().
        if ((row < first || row >= end) && !m_rows.at(row).card->isVisible()) {
            delete std::exchange(m_rows[row].card, nullptr); // never shown: no handler of its own runs
            m_withCard.remove(row);
        }
    }
    place();
    if (!m_toMeasure.isEmpty())
        m_measureTimer.start();
}

// Builds the pages, then shows the current state and starts the first load. That load is not
// silent, so its failure is shown, while the timed ones that follow fail quietly.
MyFeedbackDialog::MyFeedbackDialog(FeedbackScreens screens, QWidget *parent)
    : QDialog(parent)
    , m_screens(std::move(screens))
{
    setObjectName(u"MyFeedbackDialog"_s);
    setModal(true);
    // Every card's height holds for one width: the width stays.
    setFixedWidth(dialogWidth);
    int height = dialogHeight;
    if (const QScreen *screen = this->screen())
        height = qMin(height, int(screen->availableGeometry().height() * maxScreenShare));
    resize(dialogWidth, height);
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

    m_scroll = makeBodyScroll(m_views);
    m_list = new FeedbackCardColumn(
        listMargin, cardGap,
        [this](qsizetype row, QWidget *parent) { return makeCard(m_tickets.at(row), parent); }, m_scroll);
    m_showMore = widgets::makeButton({}, widgets::ButtonVariant::outlined, m_list);
    m_showMore->setObjectName(u"showMore"_s);
    // The explicit hide makes the column leave the button out of its height until syncCards()
    // finds more tickets than are shown.
    m_showMore->hide();
    connect(m_showMore, &QPushButton::clicked, this, [this] {
        // The larger count is kept across reloads, so a timed reload does not fold the list back
        // to its first page.
        m_shownTickets += ticketsPerPage;
        rebuild();
    });
    m_list->setFooter(m_showMore);
    m_scroll->setWidget(m_list);
    m_views->addWidget(m_scroll);

    m_empty = widgets::makePlainLabel({}, m_views, 13);
    m_empty->setObjectName(u"empty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(u"color: %1;"_s.arg(roles.secondaryText.name()));
    m_views->addWidget(m_empty);
    column->addWidget(m_views, 1);

    // Stops with the dialog, whose child it is.
    connect(&m_reloadTimer, &QTimer::timeout, this, [this] { reload(true); });
    m_reloadTimer.start(m_screens.client->timings().listReload);
    // The widgets above were made without text, so this must run after the last of them exists.
    retranslate();
    rebuild();
    reload(false);
}

// The application is the timer's context, because a timer bound to the dialog would be cancelled
// along with it.
MyFeedbackDialog::~MyFeedbackDialog()
{
    // A long list leaves tens of MB free behind it; they go back to the system once the cards
    // are gone too, on the next turn.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { platform::returnFreedMemory(); });
}

// Starts the load without waiting, so that button handlers and the timer can call it.
void MyFeedbackDialog::reload(bool silent)
{
    core::startDetached([this, silent] { return reloadMyFeedback(silent); }, u"feedback list"_s);
}

void MyFeedbackDialog::openMyFeedback(QWidget *parent, const FeedbackScreens &screens)
{
    auto *dialog = new MyFeedbackDialog(screens, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    widgets::closeOnOutsideClick(dialog);
    dialog->open();
}

QList<FeedbackTicketCard *> MyFeedbackDialog::cards() const
{
    return m_list->cards();
}

bool MyFeedbackDialog::isBuilt() const
{
    return m_list->isMeasured();
}

qsizetype MyFeedbackDialog::listedTickets() const
{
    return m_list->rowCount();
}

// Scrolls to a row and returns its card, or null while the row has no height. Scrolling moves the
// column, whose moveEvent() makes the card at once, so the lookup at the end finds it.
FeedbackTicketCard *MyFeedbackDialog::showCard(qsizetype row)
{
    const QRect at = m_list->rowRect(row);
    if (at.isEmpty())
        return nullptr;
    // The column's new height reaches the view first, so that it can scroll that far.
    QCoreApplication::sendPostedEvents(m_scroll->viewport(), QEvent::LayoutRequest);
    // The centre with half the height as margin asks for the whole card to be visible: a row at
    // 1000 with height 200 gives about 1100, plus and minus 100.
    m_scroll->ensureVisible(at.center().x(), at.center().y(), 0, at.height() / 2);
    return m_list->card(row);
}

// Loads the list and shows it. On a failure that is not silent the failed page replaces the list;
// the next successful load, timed ones included, brings it back.
QCoro::Task<void> MyFeedbackDialog::reloadMyFeedback(bool silent)
{
    // The dialog may be closed and deleted during the wait. The pointer tells so afterwards, and
    // the local copy of the client keeps that object alive for the request.
    QPointer self = this;
    const std::shared_ptr<const SiteApiClient> client = m_screens.client;
    const QString machineCode = client->installationId();
    std::optional<MyFeedbackList> answer = co_await client->fetchMyFeedbackList(machineCode);
    if (!self)
        co_return;
    if (answer && answer->ok) {
        // Read before the tickets are moved out of the answer below. With no reply in the list the
        // stored id stays as it is.
        const qint64 highest = answer->tickets.highestReplyId();
        if (highest > 0)
            m_screens.settings.setFeedbackLastSeenReplyId(highest);
        m_tickets = std::move(answer->tickets);
        // The keys belong to the old tickets by position, so they must go together with them.
        m_keys.clear();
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

// The ticket is taken by value: the card that started this, and the list behind it, can be
// replaced while the question is open.
QCoro::Task<void> MyFeedbackDialog::confirmDeleteFeedback(QCborMap ticket)
{
    const auto &messages = l10n::AppLocalizations::of(this);
    QPointer self = this;
    auto *question = new widgets::ConfirmDialog(
        messages.deleteLabel(), messages.deleteFeedbackConfirm(), messages.cancel(), messages.deleteLabel(), this);
    // Stays false unless the question finishes as accepted, so closing it in another way deletes
    // nothing.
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
    // The card is not removed by hand; the reloaded list no longer has its key, and the column
    // then drops it.
    if (feedbackAnswerOk(answer))
        co_await reloadMyFeedback();
    else
        widgets::showMessageBar(this, l10n::AppLocalizations::of(this).submissionFailedTryAgainLater());
}

// Each click on Send starts its own sendReply(), while this coroutine keeps waiting for the dialog
// to close. That way a failed attempt leaves the dialog open for another.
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

// Both windows can go away during the request, so each is held by a guarded pointer. If the reply
// window has gone, nothing more is done here, and a reply that did arrive appears with a later
// reload.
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
    // Gives the buttons back with the text still in the field; the message bar shows the service's
    // own message or the general one.
    reply->setSending(false);
    widgets::showMessageBar(
        this, feedbackAnswerMessage(answer, l10n::AppLocalizations::of(this).submissionFailedTryAgainLater()));
}

// Covers the dialog's own widgets. The cards take their texts when they are built, so a language
// change needs rebuild(true) as well.
void MyFeedbackDialog::retranslate()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    setWindowTitle(messages.myFeedback());
    m_title->setText(messages.myFeedback());
    m_failed->setText(messages.submissionFailedTryAgainLater());
    widgets::setButtonText(m_retry, messages.refresh());
    widgets::setButtonText(m_showMore, messages.showMore());
    m_empty->setText(messages.noFeedbackYet());
}

// Shows the page for the current state: loading wins over failed, and failed over the list. In the
// first two cases the cards are left as they are.
void MyFeedbackDialog::rebuild(bool anew)
{
    if (m_loading) {
        m_views->setCurrentIndex(loadingPage);
        return;
    }
    if (m_loadFailed) {
        m_views->setCurrentIndex(failedPage);
        return;
    }
    // An empty list still goes on to syncCards(), so that the cards of the previous list are
    // dropped.
    m_views->setCurrentIndex(m_tickets.isEmpty() ? emptyPage : listPage);
    // The list takes its place at once, so that its cards are measured at their width and the
    // ones in view are made now.
    m_views->layout()->setGeometry(m_views->contentsRect());
    syncCards(anew);
}

// The callbacks hold their own copy of the ticket, not its row: a card whose key is unchanged can
// move to another row on reload and must still act on its own ticket.
FeedbackTicketCard *MyFeedbackDialog::makeCard(const QCborMap &ticket, QWidget *parent)
{
    return new FeedbackTicketCard(
        ticket,
        [this, ticket] { core::startDetached([this, ticket] { return showReplyDialog(ticket); }, u"feedback reply"_s); },
        [this, ticket] {
            core::startDetached([this, ticket] { return confirmDeleteFeedback(ticket); }, u"feedback delete"_s);
        },
        [this](const QString &title, const QString &text) { FeedbackTextDialog::showText(this, title, text); }, parent);
}

// Passes the keys of the shown tickets to the column. The key is the encoded ticket, so any change
// in it gives another key and thereby a new card. If 20 of 45 tickets are shown and 20 more are
// asked for, 20 new keys are made and the button stays, as 45 is more than 40.
void MyFeedbackDialog::syncCards(bool anew)
{
    const qsizetype count = std::min(m_tickets.size(), m_shownTickets);
    // A ticket's key is made once: a further page adds only its own.
    if (count < m_keys.size())
        m_keys.resize(count);
    m_keys.reserve(count);
    for (qsizetype i = m_keys.size(); i < count; ++i)
        m_keys.append(m_tickets.encoded(i));
    // Must come before setRows(), which works out the column's height and leaves room for the
    // button only if it is not hidden.
    m_showMore->setVisible(m_tickets.size() > count);
    m_list->setRows(m_keys, anew);
}

void MyFeedbackDialog::changeEvent(QEvent *event)
{
    // A language event can arrive while the constructor is still at work; the test skips it until
    // the title exists.
    if (event->type() == QEvent::LanguageChange && m_title) {
        retranslate();
        // The tickets and their keys are unchanged, so without `anew` the column would keep the
        // cards in the old language.
        rebuild(true);
    }
    QDialog::changeEvent(event);
}

} // namespace admin
