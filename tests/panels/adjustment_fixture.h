#pragma once

// What the tests of the three adjustment dialogs share: a projector that answers like the real
// thing, the settings it was sent, and slider gestures.
#include "core/detached_task.h"
#include "core/projector_node.h"
#include "l10n/app_localizations.h"
#include "panels/ui/adjustment_kit.h"
#include "sim/held_port.h"
#include "sim/projector/fake_projector.h"
#include "sim/projector/simulated_projector.h"
#include "tests/support/workspace_harness.h"

#include <QCoro/QCoroTask>
#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTcpSocket>
#include <QTest>

#include <cmath>
#include <memory>

namespace testing {

// How a test's projector behaves besides answering like a simulated one.
// `refusedBefore`: a wrong password that the program's memory of logins already holds refused in
// both letter cases (the status poll met it).
enum class ProjectorMood { simulated, silent, wrongPassword, absent, refusedBefore };

class AdjustmentProjector {
public:
    explicit AdjustmentProjector(int index = 0, ProjectorMood mood = ProjectorMood::simulated)
        : m_simulated(std::make_shared<SimulatedProjector>(index))
        , m_mood(mood)
    {
        if (mood != ProjectorMood::absent)
            m_fake.listen();
        m_fake.setResponder([simulated = m_simulated](const QString &command) { return simulated->reply(command); });
        m_node = projectorNodeFor(m_fake, QStringLiteral("p1"), core::ConnectionStatus::connected);
        switch (mood) {
        case ProjectorMood::simulated:
            break;
        case ProjectorMood::silent:
            m_fake.setSilent(true);
            break;
        case ProjectorMood::wrongPassword:
        case ProjectorMood::refusedBefore:
            m_fake.setProtected(QStringLiteral("admin"), QStringLiteral("right"));
            m_node.login = QStringLiteral("admin");
            m_node.password = QStringLiteral("wrong");
            break;
        case ProjectorMood::absent:
            // A port nobody listens on, held so that nobody comes to listen there.
            if (sim::holdPort(m_absent, QStringLiteral("127.0.0.1"))) {
                m_node.ipAddress = QStringLiteral("127.0.0.1");
                m_node.port = m_absent.localPort();
            }
            break;
        }
        if (mood == ProjectorMood::refusedBefore) {
            QCoro::waitFor(link().queryValue(m_node.ipAddress, m_node.port, m_node.login, m_node.password,
                QStringLiteral("QID")));
            m_connectionsBefore = m_fake.connectionCount();
        }
    }

    // A link as the program's: every link to a projector shares one memory of its logins. It
    // gives up soon on a silent projector, and waits for one that answers as long as it takes.
    core::ProjectorLink link() const
    {
        return core::ProjectorLink(
            m_mood == ProjectorMood::silent ? quickLinkTimeouts() : patientLinkTimeouts(), m_logins);
    }
    // The connections since the projector was set up.
    int connectionsSince() const { return m_fake.connectionCount() - m_connectionsBefore; }

    FakeProjector &fake() { return m_fake; }
    const core::ProjectorNode &node() const { return m_node; }

    // The settings the projector received, in the order they arrived; the reads left out.
    QStringList settings() const
    {
        QStringList sent;
        for (const QString &command : m_fake.commands()) {
            if (!command.startsWith(u'Q'))
                sent << command;
        }
        return sent;
    }

private:
    std::shared_ptr<SimulatedProjector> m_simulated;
    ProjectorMood m_mood;
    std::shared_ptr<core::ntcontrol::DigestCaseMemory> m_logins = std::make_shared<core::ntcontrol::DigestCaseMemory>();
    FakeProjector m_fake;
    QTcpSocket m_absent;
    core::ProjectorNode m_node;
    int m_connectionsBefore = 0;
};

// How long a test waits for a state that comes as soon as the machine gets round to it.
inline constexpr int patienceMs = 60000;

// One dialog at a time in English, opened on a test projector and gone at the end of the test.
template<typename Dialog>
class DialogUnderTest {
public:
    void start() { m_scope = std::make_unique<l10n::LocalizationScope>(l10n::AppLocale { QStringLiteral("en"), {}, {} }); }
    // A change the dialog sent may still be on its way when the dialog goes: it is waited for, so that
    // no exchange outlives the test (the projector of the test is gone, so it ends within its limits).
    void stop()
    {
        delete m_dialog;
        if (!QTest::qWaitFor([] { return core::detachedTasksRunning() == 0; }, 10000))
            qWarning("a change the dialog sent did not end");
        m_scope.reset();
    }
    // Waits until the first read has been shown, however long a busy machine takes (the
    // projector answers from this thread too); null when it never is.
    Dialog *open(AdjustmentProjector &projector, QSize size = {})
    {
        delete m_dialog;
        m_dialog = new Dialog(projector.node(), projector.link());
        if (size.isValid())
            m_dialog->resize(size);
        m_dialog->show();
        if (!QTest::qWaitFor([this] { return !m_dialog->session().state().isLoading; }, patienceMs)) {
            qWarning("the dialog kept loading");
            return nullptr;
        }
        return m_dialog;
    }
    Dialog *operator->() const { return m_dialog; }
    Dialog *get() const { return m_dialog; }
    template<typename T>
    T *child(const QString &name) const
    {
        return m_dialog->template findChild<T *>(name);
    }
    // The one on screen: each layout of a page has controls of its own.
    template<typename T>
    T *visibleChild(const QString &name) const
    {
        for (T *candidate : m_dialog->template findChildren<T *>(name)) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

private:
    std::unique_ptr<l10n::LocalizationScope> m_scope;
    QPointer<Dialog> m_dialog;
};

// Replies that replace the simulated ones, as "query=reply line".
inline void setReplies(AdjustmentProjector &projector, const QStringList &lines)
{
    for (const QString &line : lines)
        projector.fake().setReply(line.section(u'=', 0, 0), line.section(u'=', 1).toLatin1());
}

// A drag that ends at `value`, passing through `via` when given.
inline void dragSlider(panels::ValueSlider *slider, double value, std::optional<double> via = std::nullopt)
{
    const auto position = [slider](double v) {
        const double span = slider->maximumValue() - slider->minimumValue();
        return int(std::lround((v - slider->minimumValue()) / span * slider->divisions()));
    };
    slider->setSliderDown(true);
    if (via)
        slider->setValue(position(*via));
    slider->setValue(position(value));
    slider->setSliderDown(false);
}

// The middle of a slider's handle, where a press takes the handle without moving it.
inline QPoint handleCentre(const QSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.upsideDown = slider->invertedAppearance() != (slider->layoutDirection() == Qt::RightToLeft);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

// A text typed into a spinner field and confirmed with Enter.
template<typename Field>
void typeInto(Field *field, const QString &text)
{
    field->editor()->setFocus();
    field->editor()->selectAll();
    QTest::keyClicks(field->editor(), text);
    QTest::keyClick(field->editor(), Qt::Key_Return);
}

// From `field`, round the whole dialog with Tab and back with Backtab, through every field,
// typing nothing.
template<typename Field>
void roundTheDialog(QWidget *dialog, Field *field)
{
    field->editor()->setFocus();
    QTRY_VERIFY(field->editor()->hasFocus());
    const int fields = int(dialog->findChildren<Field *>().size());
    for (const Qt::Key key : { Qt::Key_Tab, Qt::Key_Backtab }) {
        for (int i = 0; i < 3 * fields + 10; ++i)
            QTest::keyClick(QApplication::focusWidget(), key);
    }
}

// A typo in `field` dropped with Esc, then Tab.
template<typename Field>
void dropTypo(Field *field)
{
    field->editor()->setFocus();
    QTRY_VERIFY(field->editor()->hasFocus());
    QTest::keyClicks(field->editor(), QStringLiteral("9"));
    QTest::keyClick(field->editor(), Qt::Key_Escape);
    QTest::keyClick(field->editor(), Qt::Key_Tab);
}

// `text` typed into `field` and confirmed with Enter; then the field is left, visited again and left.
template<typename Field>
void typeEnterAndLeave(Field *field, const QString &text)
{
    field->editor()->setFocus();
    QTRY_VERIFY(field->editor()->hasFocus());
    field->editor()->selectAll();
    QTest::keyClicks(field->editor(), text);
    QTest::keyClick(field->editor(), Qt::Key_Return);
    QTest::keyClick(field->editor(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

inline QString noticeKind(const std::optional<panels::LinkProblem> &problem)
{
    if (!problem)
        return QStringLiteral("none");
    static const QStringList kinds { QStringLiteral("noAnswer"), QStringLiteral("wrongLogin"),
        QStringLiteral("readRefused"), QStringLiteral("changeRefused"), QStringLiteral("outOfRange") };
    const QString kind = kinds.at(int(problem->kind));
    return problem->code.isEmpty() ? kind : kind + u' ' + problem->code;
}

} // namespace testing
