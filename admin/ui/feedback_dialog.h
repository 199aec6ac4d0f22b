/*
 * Declares a dialog that keeps the state of one feedback draft (kind, image list, in-flight flag,
 * error, ticket number) in members beside the widgets. The inline getters hand out references to
 * that state or raw widget pointers, so what they return is good only while the dialog lives.
 * Sending and picking are coroutines: other events, closing included, can run between their start
 * and their end.
 */
#pragma once

#include "admin/feedback/feedback_form.h"
#include "admin/ui/feedback_screens.h"

#include <QDialog>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QHBoxLayout;

namespace widgets {
class CompactIconButton;
}

namespace admin {

class BusyButton;

// The operator's feedback ticket: a kind, a text and up to three screenshots, sent to the
// feedback service; on success the ticket number it assigned.
class FeedbackDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int dialogWidth = 620;
    static constexpr QRgb onlineColor = 0xFF22C55E;
    static constexpr qreal maxScreenShare = 0.85;

    FeedbackDialog(FeedbackScreens screens, QWidget *parent = nullptr);

    // Opens the dialog over `parent`'s window; it deletes itself when closed.
    static void openFeedback(QWidget *parent, const FeedbackScreens &screens);

    // The dialog deletes itself when closed, which can happen while a coroutine is suspended, so
    // code after a co_await has to check that the dialog still exists before it touches a member.
    QCoro::Task<void> submitFeedback();
    QCoro::Task<void> pickScreenshots();

    const QString &feedbackKind() const { return m_kind; }
    void selectKind(const QString &kind);
    const QStringList &attachedImages() const { return m_attached; }
    void removeImage(int index);
    bool isSubmitting() const { return m_submitting; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    const std::optional<QString> &ticketNo() const { return m_ticketNo; }

    QPlainTextEdit *messageField() const { return m_message; }
    // Not inline like its neighbours: turning a BusyButton pointer into a QPushButton pointer
    // needs the full class, which is only forward-declared here.
    QPushButton *submitButton() const;
    QPushButton *myFeedbackButton() const { return m_myFeedback; }
    QPushButton *closeSuccessButton() const { return m_closeSuccess; }
    QPushButton *myFeedbackSuccessButton() const { return m_myFeedbackSuccess; }
    QLabel *attachmentNote() const { return m_attachmentNote; }
    QLabel *errorLabel() const { return m_error; }
    QLabel *successTitle() const { return m_successTitle; }
    QList<QPushButton *> kindChips() const { return m_chips; }
    widgets::CompactIconButton *closeButton() const { return m_close; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildForm();
    QWidget *buildSuccess();
    void retranslate();
    void rebuild();
    void rebuildAttachments();
    void fitHeight();
    void showRefusal(ScreenshotRefusal refusal);
    QString refusalText(ScreenshotRefusal refusal) const;
    void openMyFeedback(bool closeThis);

    // Shares ownership of the client but holds the settings by reference, so the settings must
    // outlive the dialog.
    FeedbackScreens m_screens;
    // A kind is chosen from the start, which needs feedbackKinds to have at least one entry.
    QString m_kind = feedbackKinds.first();
    QStringList m_attached;
    bool m_submitting = false;
    std::optional<QString> m_errorText;
    // No value means no ticket yet, which is distinct from an empty string.
    std::optional<QString> m_ticketNo;

    QLabel *m_title = nullptr;
    widgets::CompactIconButton *m_close = nullptr;
    QStackedWidget *m_views = nullptr;
    QLabel *m_intro = nullptr;
    QLabel *m_online = nullptr;
    QLabel *m_typeLabel = nullptr;
    QList<QPushButton *> m_chips;
    QLabel *m_detailsLabel = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QLabel *m_counter = nullptr;
    QPushButton *m_addScreenshots = nullptr;
    QWidget *m_attachmentRow = nullptr;
    QHBoxLayout *m_attachmentLayout = nullptr;
    QLabel *m_attachmentNote = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_myFeedback = nullptr;
    BusyButton *m_submit = nullptr;
    QLabel *m_successIcon = nullptr;
    QLabel *m_successTitle = nullptr;
    QLabel *m_successNote = nullptr;
    QPushButton *m_myFeedbackSuccess = nullptr;
    QPushButton *m_closeSuccess = nullptr;
};

} // namespace admin
