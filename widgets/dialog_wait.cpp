/*
 * Merges the two ways a dialog can end, finished and destroyed, into one signal that the coroutine
 * awaits.
 */
#include "widgets/dialog_wait.h"

#include <QCoroSignal>
#include <QDialog>

namespace widgets {

namespace {

class Settled : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void settled();
};

} // namespace

QCoro::Task<void> openAndWait(QDialog *dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    Settled outcome;
    QObject::connect(dialog, &QDialog::finished, &outcome, &Settled::settled);
    // The dialog may be half destroyed when this resumes the coroutine, so nothing after the wait
    // touches it.
    QObject::connect(dialog, &QObject::destroyed, &outcome, &Settled::settled);
    dialog->open();
    co_await qCoro(&outcome, &Settled::settled);
}

} // namespace widgets

#include "dialog_wait.moc"
