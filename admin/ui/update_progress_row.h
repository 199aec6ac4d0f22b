#pragma once

#include "admin/update/update_state.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace admin {

// Where the install stands: a bar and the phase, or "Update failed" with the reason.
class UpdateProgressRow : public QWidget {
    Q_OBJECT
public:
    explicit UpdateProgressRow(QWidget *parent = nullptr);

    void show(const UpdateState &state);
    // The phase text, e.g. "Downloading update… 13%".
    static QString phaseText(const UpdateState &state, const QWidget *context);

    QProgressBar *bar() const { return m_bar; }
    QLabel *text() const { return m_text; }
    QLabel *failure() const { return m_failure; }

private:
    QProgressBar *m_bar = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_failed = nullptr;
    QLabel *m_failure = nullptr;
};

} // namespace admin
