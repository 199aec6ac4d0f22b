#pragma once

#include "widgets/unsaved_choice.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace widgets {

struct UnsavedPromptTexts {
    QString title;
    QString question;
    QString cancel;
    QString discard;
    QString save;
};

// What one use of the prompt says: `texts` is read again, in the prompt's language, whenever the
// language changes.
struct UnsavedPromptWording {
    std::function<UnsavedPromptTexts(const QWidget *prompt)> texts;
    // When dropping the changes cannot be taken back within the question (an update restarts the
    // program), the discard button wears the error colour.
    bool destructiveDiscard = false;
};

// The modal question before unsaved project changes are dropped: Cancel, discard, save. A title
// inside it like every other confirmation; only the two answering buttons give an answer.
class UnsavedChangesPrompt : public QDialog {
    Q_OBJECT
public:
    explicit UnsavedChangesPrompt(const UnsavedPromptWording &wording, QWidget *parent = nullptr);

    std::optional<UnsavedChoice> choice() const { return m_choice; }
    // The button that gives `choice`; none = Cancel.
    QPushButton *button(std::optional<UnsavedChoice> choice) const;
    QLabel *titleLabel() const { return m_title; }

    // Shows the question window-modal over `parent` and waits for the answer; none when it was
    // cancelled or closed another way (or went away with its parent).
    static QCoro::Task<std::optional<UnsavedChoice>> ask(QWidget *parent, UnsavedPromptWording wording);

protected:
    void changeEvent(QEvent *event) override;

private:
    void choose(UnsavedChoice choice);
    void retranslate();

    UnsavedPromptWording m_wording;
    std::optional<UnsavedChoice> m_choice;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_discard = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace widgets
