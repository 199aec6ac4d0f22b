#pragma once

#include "admin/ui/feedback_screens.h"

#include <QCborMap>
#include <QDialog>
#include <QFrame>
#include <QList>
#include <QPointer>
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

// One staff or operator reply. Its texts come from the service and are shown as plain text.
class FeedbackReplyBubble : public QFrame {
    Q_OBJECT
public:
    static constexpr QRgb userColor = 0xFFF59E0B;

    explicit FeedbackReplyBubble(const QCborMap &reply, QWidget *parent = nullptr);
};

// One ticket: its number and state, its text, the replies and the action its state allows.
class FeedbackTicketCard : public QFrame {
    Q_OBJECT
public:
    static constexpr QRgb approvedColor = 0xFF34D399;

    FeedbackTicketCard(const QCborMap &ticket, std::function<void()> replyAction, std::function<void()> deleteAction,
        QWidget *parent = nullptr);

    QPushButton *replyButton() const { return m_reply; }
    QPushButton *deleteButton() const { return m_delete; }
    QLabel *mutedLabel() const { return m_muted; }
    QString badgeText() const;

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

// The operator's own tickets with the staff's replies, reloaded every 30 s while open. Loading
// the list marks every reply in it as seen.
class MyFeedbackDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int dialogWidth = 660;
    static constexpr int dialogHeight = 700;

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
    QLabel *emptyLabel() const { return m_empty; }
    const QTimer &reloadTimer() const { return m_reloadTimer; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void reload(bool silent);
    QCoro::Task<void> sendReply(QPointer<FeedbackReplyDialog> reply, qint64 ticketId, QString text);
    void retranslate();
    void rebuild();

    FeedbackScreens m_screens;
    bool m_loading = true;
    bool m_loadFailed = false;
    QList<QCborMap> m_tickets;
    QTimer m_reloadTimer;

    QLabel *m_title = nullptr;
    widgets::CompactIconButton *m_refresh = nullptr;
    widgets::CompactIconButton *m_close = nullptr;
    QStackedWidget *m_views = nullptr;
    QLabel *m_failed = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QLabel *m_empty = nullptr;
};

} // namespace admin
