#pragma once

#include "admin/ui/update_screens.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QScrollArea;

namespace widgets {
struct UnsavedPromptWording;
}

namespace admin {

class UpdateProgressRow;

// The question before an update restarts the program over unsaved project changes.
widgets::UnsavedPromptWording updateUnsavedWording();

// The offered release with its notes, and its installation: download, check and start, with the
// progress or the failure. A download may be cancelled at any time (Escape, closing, Cancel);
// while the installer is checked and started the dialog cannot be closed.
class UpdateDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 440;
    static constexpr int notesMaxHeight = 140;
    // What is shown of a release's notes: enough for any real one.
    static constexpr int shownNoteChars = 300;
    static constexpr int shownNotes = 50;

    // "• " and the note, cut to its length and kept in its own writing direction.
    static QString noteLine(const QString &note);

    explicit UpdateDialog(UpdateScreens screens, QWidget *parent = nullptr);

    // Opens the dialog modally over `parent`'s window.
    static void openUpdate(QWidget *parent, const UpdateScreens &screens);

    QPushButton *laterButton() const { return m_later; }
    QPushButton *mainButton() const { return m_main; }
    UpdateProgressRow *progressRow() const { return m_progress; }
    // One label per note shown.
    QList<QLabel *> noteLabels() const;
    QScrollArea *notesBox() const { return m_notesBox; }
    QWidget *content() const { return m_content; }

public Q_SLOTS:
    void reject() override;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void rebuild();
    void showNotes(const QStringList &notes);
    void start();

    UpdateScreens m_screens;
    QWidget *m_content = nullptr;
    QLabel *m_title = nullptr;
    QScrollArea *m_notesBox = nullptr;
    QWidget *m_notes = nullptr;
    UpdateProgressRow *m_progress = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_later = nullptr;
    QPushButton *m_main = nullptr;
};

} // namespace admin
