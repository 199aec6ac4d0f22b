#pragma once

#include "admin/ui/feedback_screens.h"

#include <QCborMap>
#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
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

// The cards one under another, without a layout: each card's height is worked out once for a
// width and kept, so that adding a card, or scrolling, lays out nothing but that card (a layout
// asks its items for more than one width and would lay out every text of every card again).
class FeedbackCardColumn : public QWidget {
    Q_OBJECT
public:
    FeedbackCardColumn(int margin, int gap, QWidget *parent = nullptr);

    // The widgets shown top to bottom (children of this column); one without a height for a
    // width, a button, is centred at its own size.
    void setItems(QList<QWidget *> items);
    const QList<QWidget *> &items() const { return m_items; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 0, 0 }; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int itemHeight(QWidget *item, int width) const;
    void place();

    int m_margin;
    int m_gap;
    QList<QWidget *> m_items;
    // Heights by width, for the last two widths asked (with and without the scroll bar).
    mutable QList<std::pair<int, QHash<const QWidget *, int>>> m_heights;
};

// The operator's own tickets with the staff's replies, reloaded every 30 s while open. Loading
// the list marks every reply in it as seen. A reload changes only the cards whose ticket changed;
// cards are built a few at a time between turns of the event loop, and a page at a time, so that
// no answer of the service holds the window up.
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

    // Opens the dialog over `parent`; it deletes itself when closed.
    static void openMyFeedback(QWidget *parent, const FeedbackScreens &screens);

    QCoro::Task<void> reloadMyFeedback(bool silent = false);
    QCoro::Task<void> confirmDeleteFeedback(QCborMap ticket);
    QCoro::Task<void> showReplyDialog(QCborMap ticket);

    bool isLoading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    const QList<QCborMap> &tickets() const { return m_tickets; }
    QList<FeedbackTicketCard *> cards() const;
    widgets::CompactIconButton *closeButton() const { return m_close; }
    widgets::CompactIconButton *refreshButton() const { return m_refresh; }
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *showMoreButton() const { return m_showMore; }
    // Every card of the page is built.
    bool isBuilt() const { return m_building.isEmpty(); }
    QLabel *emptyLabel() const { return m_empty; }
    const QTimer &reloadTimer() const { return m_reloadTimer; }

protected:
    void changeEvent(QEvent *event) override;

private:
    struct ShownCard {
        QByteArray key; // the ticket as it came, which the card shows
        FeedbackTicketCard *card = nullptr; // none while it waits to be built
    };

    void reload(bool silent);
    QCoro::Task<void> sendReply(QPointer<FeedbackReplyDialog> reply, qint64 ticketId, QString text);
    void retranslate();
    // Shows the page; `anew` drops every card (the language changed).
    void rebuild(bool anew = false);
    void syncCards(bool anew);
    void buildSome();
    void showBuiltCards();
    FeedbackTicketCard *makeCard(const QCborMap &ticket);

    FeedbackScreens m_screens;
    bool m_loading = true;
    bool m_loadFailed = false;
    QList<QCborMap> m_tickets;
    qsizetype m_shownTickets = ticketsPerPage;
    QList<ShownCard> m_shown;
    // Positions in m_shown still to build, in order.
    QList<qsizetype> m_building;
    QTimer m_buildTimer;
    QTimer m_reloadTimer;

    QLabel *m_title = nullptr;
    widgets::CompactIconButton *m_refresh = nullptr;
    widgets::CompactIconButton *m_close = nullptr;
    QStackedWidget *m_views = nullptr;
    QLabel *m_failed = nullptr;
    QPushButton *m_retry = nullptr;
    FeedbackCardColumn *m_list = nullptr;
    QPushButton *m_showMore = nullptr;
    QLabel *m_empty = nullptr;
};

} // namespace admin
