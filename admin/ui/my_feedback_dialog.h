#pragma once

#include "admin/feedback/feedback_tickets.h"
#include "admin/ui/feedback_screens.h"

#include <QCborMap>
#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QSet>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QAbstractScrollArea;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace widgets {
class CompactIconButton;
}

namespace admin {

class BusyButton;

// How much of a service text a card shows: the whole of anything the operator could have typed;
// the rest of a longer one is a click away, in a view that scrolls.
inline constexpr int shownServiceChars = 2000;
// Short texts (ticket number, time) are cut much earlier.
inline constexpr int shownShortChars = 80;

// Opens the whole of a text that a card shows cut: a title and the text.
using ShowFullText = std::function<void(const QString &title, const QString &text)>;

// The whole of one service text, plain, read-only and scrolling. It is filled a part per turn of
// the event loop and lays out only what is in view, so no text holds the window up.
class FeedbackTextDialog : public QDialog {
    Q_OBJECT
public:
    // Lines longer than this are shown broken into paragraphs of at most this many characters.
    static constexpr int paragraphChars = 4000;

    FeedbackTextDialog(const QString &title, const QString &text, QWidget *parent = nullptr);
    // Opens the text over `parent`; the dialog deletes itself when closed.
    static void showText(QWidget *parent, const QString &title, const QString &text);

    QPlainTextEdit *view() const { return m_view; }
    bool isFilled() const { return m_next >= m_paragraphs.size(); }

private:
    void fillSome();

    QPlainTextEdit *m_view;
    QStringList m_paragraphs;
    qsizetype m_next = 0;
};

// One staff or operator reply. Its texts come from the service and are shown as plain text.
class FeedbackReplyBubble : public QFrame {
    Q_OBJECT
public:
    static constexpr QRgb userColor = 0xFFF59E0B;

    explicit FeedbackReplyBubble(const QCborMap &reply, const ShowFullText &showFull = {}, QWidget *parent = nullptr);
};

// One ticket: its number and state, its text, the replies and the action its state allows.
class FeedbackTicketCard : public QFrame {
    Q_OBJECT
public:
    static constexpr QRgb approvedColor = 0xFF34D399;
    // A card shows the latest replies; the whole conversation is a click away.
    static constexpr int shownReplies = 20;

    FeedbackTicketCard(const QCborMap &ticket, std::function<void()> replyAction, std::function<void()> deleteAction,
        const ShowFullText &showFull = {}, QWidget *parent = nullptr);

    QPushButton *replyButton() const { return m_reply; }
    QPushButton *deleteButton() const { return m_delete; }
    QLabel *mutedLabel() const { return m_muted; }
    QString badgeText() const;
    // The buttons that open a text shown cut, in the order of the card.
    QList<QPushButton *> fullTextButtons() const;

private:
    QPushButton *m_reply = nullptr;
    QPushButton *m_delete = nullptr;
    QLabel *m_muted = nullptr;
    class StatusBadge *m_badge = nullptr;
};

// The operator's answer to an approved ticket.
class FeedbackReplyDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int fieldWidth = 420;

    FeedbackReplyDialog(QWidget *parent = nullptr);

    QPlainTextEdit *field() const { return m_field; }
    QPushButton *closeButton() const { return m_close; }
    BusyButton *sendButton() const { return m_send; }
    void setSending(bool sending);

Q_SIGNALS:
    // The trimmed text, at least two characters long.
    void sendRequested(const QString &text);

private:
    QPlainTextEdit *m_field;
    QPushButton *m_close;
    BusyButton *m_send;
};

// The ticket cards one under another, however many: only the cards in and near the view are
// widgets. Every other ticket is a height, measured once for the cards' width (its card is
// built, measured and dropped, a few per turn of the event loop) and kept while the ticket
// stays the same; scrolling builds the cards that come into view and drops those far from it.
// So memory and each turn's work stay those of a screenful, not of the list. The cards keep
// one width whether or not the scroll bar shows, so no height is measured twice.
class FeedbackCardColumn : public QWidget {
    Q_OBJECT
public:
    using MakeCard = std::function<FeedbackTicketCard *(qsizetype row, QWidget *parent)>;

    FeedbackCardColumn(int margin, int gap, MakeCard makeCard, QWidget *parent = nullptr);

    // The rows, each named by its ticket as it came. A card whose ticket is among the new rows
    // stays, with its height; `anew` drops every card and height (the texts changed).
    void setRows(const QList<QByteArray> &keys, bool anew = false);
    qsizetype rowCount() const { return m_rows.size(); }
    // A widget shown after the last row, centred at its own size, unless hidden on purpose.
    void setFooter(QWidget *footer);
    // Every row has its height; a row still to measure is left out for now.
    bool isMeasured() const { return m_toMeasure.isEmpty(); }

    // The cards that are widgets now, top to bottom.
    QList<FeedbackTicketCard *> cards() const;
    FeedbackTicketCard *card(qsizetype row) const;
    // Where the row stands in the column; empty while it is not measured.
    QRect rowRect(qsizetype row) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 0, 0 }; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    struct Row {
        QByteArray key;
        int height = -1; // not measured yet
        FeedbackTicketCard *card = nullptr; // a widget only in and near the view
    };

    const QAbstractScrollArea *area() const;
    int cardWidth() const;
    void measureSome();
    void updateTops() const;
    // The rows from the view's top less a screenful to its bottom plus one.
    std::pair<qsizetype, qsizetype> rowsNearView() const;
    // A card dropped now, or on a later turn (it may be inside one of its own handlers).
    enum class Drop { later, now };
    void place(Drop drop = Drop::later);
    void release(qsizetype row, Drop drop = Drop::later);

    int m_margin;
    int m_gap;
    MakeCard m_makeCard;
    QList<Row> m_rows;
    QWidget *m_footer = nullptr;
    int m_measuredWidth = -1;
    // Rows still to measure, in order.
    QList<qsizetype> m_toMeasure;
    QTimer m_measureTimer;
    // Rows that have a card now.
    QSet<qsizetype> m_withCard;
    // Each row's top, from the measured heights; a row not measured has none.
    mutable QList<int> m_tops;
    mutable bool m_topsStale = true;
    mutable int m_contentHeight = 0;
};

// The operator's own tickets with the staff's replies, reloaded every 30 s while open. Loading
// the list marks every reply in it as seen. A reload changes only the cards whose ticket changed;
// the list grows a page at a time and its cards are measured a few per turn of the event loop,
// so that no answer of the service holds the window up, however many tickets it lists.
class MyFeedbackDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int dialogWidth = 660;
    static constexpr int dialogHeight = 700;
    // On a shorter screen the dialog takes this share of its height, leaving room for the title
    // bar; the list scrolls.
    static constexpr qreal maxScreenShare = 0.9;
    static constexpr int ticketsPerPage = 100;

    MyFeedbackDialog(FeedbackScreens screens, QWidget *parent = nullptr);
    ~MyFeedbackDialog() override;

    // Opens the dialog over `parent`; it deletes itself when closed.
    static void openMyFeedback(QWidget *parent, const FeedbackScreens &screens);

    QCoro::Task<void> reloadMyFeedback(bool silent = false);
    QCoro::Task<void> confirmDeleteFeedback(QCborMap ticket);
    QCoro::Task<void> showReplyDialog(QCborMap ticket);

    bool isLoading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    const FeedbackTicketList &tickets() const { return m_tickets; }
    QList<FeedbackTicketCard *> cards() const;
    widgets::CompactIconButton *closeButton() const { return m_close; }
    widgets::CompactIconButton *refreshButton() const { return m_refresh; }
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *showMoreButton() const { return m_showMore; }
    // Every ticket of the page has its place in the list.
    bool isBuilt() const;
    // How many tickets the list holds now (the pages shown so far).
    qsizetype listedTickets() const;
    // Brings the row into view and gives its card.
    FeedbackTicketCard *showCard(qsizetype row);
    QLabel *emptyLabel() const { return m_empty; }
    const QTimer &reloadTimer() const { return m_reloadTimer; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void reload(bool silent);
    QCoro::Task<void> sendReply(QPointer<FeedbackReplyDialog> reply, qint64 ticketId, QString text);
    void retranslate();
    // Shows the page; `anew` drops every card (the language changed).
    void rebuild(bool anew = false);
    void syncCards(bool anew);
    FeedbackTicketCard *makeCard(const QCborMap &ticket, QWidget *parent);

    FeedbackScreens m_screens;
    bool m_loading = true;
    bool m_loadFailed = false;
    FeedbackTicketList m_tickets;
    qsizetype m_shownTickets = ticketsPerPage;
    // The listed tickets as they came, which name their cards.
    QList<QByteArray> m_keys;
    QTimer m_reloadTimer;

    QLabel *m_title = nullptr;
    widgets::CompactIconButton *m_refresh = nullptr;
    widgets::CompactIconButton *m_close = nullptr;
    QStackedWidget *m_views = nullptr;
    QLabel *m_failed = nullptr;
    QPushButton *m_retry = nullptr;
    QScrollArea *m_scroll = nullptr;
    FeedbackCardColumn *m_list = nullptr;
    QPushButton *m_showMore = nullptr;
    QLabel *m_empty = nullptr;
};

} // namespace admin
