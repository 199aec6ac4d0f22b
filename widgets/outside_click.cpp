#include "widgets/outside_click.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include <cstring>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

using namespace Qt::StringLiterals;

namespace widgets {

namespace {

constexpr char outsideClickWatch[] = "kestravaOutsideClick";

// Whether `widget` is `owner` or belongs to it, across windows (isAncestorOf() stops at a window).
bool ownedBy(const QWidget *widget, const QWidget *owner)
{
    for (; widget; widget = widget->parentWidget())
        if (widget == owner)
            return true;
    return false;
}

// What the operator can change in a form, by widget, as it stands now.
QHash<const QObject *, QString> fieldValues(const QDialog *dialog)
{
    QHash<const QObject *, QString> values;
    for (const QWidget *w : dialog->findChildren<QWidget *>()) {
        if (const auto *line = qobject_cast<const QLineEdit *>(w))
            values.insert(w, line->text());
        else if (const auto *text = qobject_cast<const QTextEdit *>(w))
            values.insert(w, text->toPlainText());
        else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
            values.insert(w, plain->toPlainText());
        else if (const auto *combo = qobject_cast<const QComboBox *>(w))
            values.insert(w, QString::number(combo->currentIndex()) + u'|' + combo->currentText());
        else if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
            values.insert(w, spin->text());
        else if (const auto *slider = qobject_cast<const QAbstractSlider *>(w))
            values.insert(w, QString::number(slider->value()));
        else if (const auto *button = qobject_cast<const QAbstractButton *>(w); button && button->isCheckable())
            values.insert(w, button->isChecked() ? u"1"_s : u"0"_s);
    }
    return values;
}

// Follows one dialog: notes its fields when it is shown, and answers whether they changed.
class OutsideClickWatch : public QObject {
public:
    OutsideClickWatch(QDialog *dialog, OutsideClick kind)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_kind(kind)
    {
        dialog->installEventFilter(this);
        if (dialog->isVisible())
            m_shown = fieldValues(dialog);
    }

    bool keepsOpen() const
    {
        if (m_kind != OutsideClick::keepsEdits)
            return false;
        const auto now = fieldValues(m_dialog);
        for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
            const auto found = now.constFind(it.key());
            if (found != now.cend() && *found != *it)
                return true;
        }
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show && !event->spontaneous())
            m_shown = fieldValues(m_dialog);
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog *m_dialog;
    OutsideClick m_kind;
    QHash<const QObject *, QString> m_shown;
};

// A modal dialog blocks the windows below it, and Qt hands their mouse events to no one: the
// press is seen here, where the window system reports it, before Qt drops it.
class OutsidePressFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (isNativeButtonPress(eventType, message))
            pressed(QCursor::pos());
        return false;
    }

private:
    static void pressed(const QPoint &global)
    {
        // The press closes a list or menu of the dialog first, as it does anywhere.
        if (QApplication::activePopupWidget())
            return;
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        auto *watch = static_cast<OutsideClickWatch *>(dialog->property(outsideClickWatch).value<QObject *>());
        if (!watch)
            return;
        QWidget *under = QApplication::topLevelAt(global);
        // Outside every window of ours (the desktop, another program) is not a click on the page.
        if (!under || ownedBy(under, dialog) || dialog->frameGeometry().contains(global))
            return;
        if (watch->keepsOpen())
            return;
        // Queued: the dialog's own cancel path may ask a question, which must not run inside
        // the window system's event.
        QTimer::singleShot(0, dialog, [dialog = QPointer<QDialog>(dialog)] {
            if (dialog && dialog->isVisible() && QApplication::activeModalWidget() == dialog)
                dialog->reject();
        });
    }
};

void installPressFilter()
{
    static OutsidePressFilter *filter = nullptr;
    if (filter)
        return;
    filter = new OutsidePressFilter;
    qApp->installNativeEventFilter(filter);
}

} // namespace

void closeOnOutsideClick(QDialog *dialog, OutsideClick kind)
{
    if (!dialog || dialog->property(outsideClickWatch).value<QObject *>())
        return;
    dialog->setProperty(outsideClickWatch, QVariant::fromValue<QObject *>(new OutsideClickWatch(dialog, kind)));
    installPressFilter();
}

bool isNativeButtonPress(const QByteArray &eventType, const void *message)
{
    if (!message)
        return false;
    if (eventType == "xcb_generic_event_t") {
        // Buttons 1 to 3; 4 to 7 are the wheel.
        const auto *bytes = static_cast<const unsigned char *>(message);
        constexpr unsigned char corePress = 4;
        constexpr unsigned char genericEvent = 35;
        constexpr quint16 inputPress = 4;
        const unsigned char type = bytes[0] & 0x7f;
        if (type == corePress)
            return bytes[1] >= 1 && bytes[1] <= 3;
        if (type == genericEvent) {
            quint16 kind = 0;
            quint32 button = 0;
            std::memcpy(&kind, bytes + 8, sizeof kind);
            std::memcpy(&button, bytes + 16, sizeof button);
            return kind == inputPress && button >= 1 && button <= 3;
        }
        return false;
    }
#ifdef Q_OS_WIN
    if (eventType == "windows_generic_MSG") {
        switch (static_cast<const MSG *>(message)->message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
            return true;
        default:
            return false;
        }
    }
#endif
    return false;
}

} // namespace widgets
