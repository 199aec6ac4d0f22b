/*
 * Opens the unsaved changes prompt and checks what each way of closing it answers, and that its
 * texts follow a change of language. The answers are tested through the asynchronous ask(), where
 * the test has to find the prompt among the open windows, act on it and then wait for the task.
 * The language test builds the prompt directly and sends it the event itself. Both take their
 * texts from one wording helper.
 */
#include "widgets/unsaved_changes_prompt.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using widgets::UnsavedChoice;

Q_DECLARE_METATYPE(std::optional<UnsavedChoice>)

// The one question before unsaved project changes go: only its two answering buttons answer.
class TestUnsavedChangesPrompt : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answers_data();
    void answers();
    void titleInsideFollowsTheLanguage();
};

namespace {

// Stands for the current language. The number goes into the title each time the texts are asked
// for, so a title that was not refreshed shows the old one.
int languageSwitches = 0;

widgets::UnsavedPromptWording wording()
{
    // A function is handed over instead of finished texts, so the prompt can ask again after the
    // language changes.
    return { [](const QWidget *) {
        const QString round = QString::number(languageSwitches);
        return widgets::UnsavedPromptTexts { u"Unsaved "_s + round, u"Save first?"_s, u"Cancel"_s, u"Drop & go"_s,
            u"Save"_s };
    } };
}

widgets::UnsavedChangesPrompt *openPrompt()
{
    // ask() returns only the task, so the prompt is looked up among the top-level windows. Hidden
    // ones are skipped, and null means that none is open yet.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *prompt = qobject_cast<widgets::UnsavedChangesPrompt *>(w); prompt && prompt->isVisible())
            return prompt;
    }
    return nullptr;
}

} // namespace

void TestUnsavedChangesPrompt::answers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<std::optional<UnsavedChoice>>("expected");
    QTest::newRow("save") << u"save"_s << std::optional(UnsavedChoice::save);
    QTest::newRow("discard") << u"discard"_s << std::optional(UnsavedChoice::discard);
    // Cancel and Escape both give an empty optional, which is neither saving nor discarding.
    QTest::newRow("cancel") << u"cancel"_s << std::optional<UnsavedChoice>();
    QTest::newRow("escape") << u"escape"_s << std::optional<UnsavedChoice>();
}

void TestUnsavedChangesPrompt::answers()
{
    QFETCH(QString, how);
    QFETCH(std::optional<UnsavedChoice>, expected);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto asking = widgets::UnsavedChangesPrompt::ask(&window, wording());
    widgets::UnsavedChangesPrompt *prompt = nullptr;
    // The assignment is part of the condition, so each retry looks again while the event loop runs
    // and `prompt` ends up set.
    QTRY_VERIFY((prompt = openPrompt()) != nullptr);
    QCOMPARE(prompt->button(std::nullopt)->text(), u"Cancel"_s);
    // In a button's text a single & marks the shortcut letter, so the one in "Drop & go" has to be
    // doubled to be shown.
    QCOMPARE(prompt->button(UnsavedChoice::discard)->text(), u"Drop && go"_s);
    if (how == u"escape"_s)
        QTest::keyClick(prompt, Qt::Key_Escape);
    else if (how == u"cancel"_s)
        prompt->button(std::nullopt)->click();
    else
        prompt->button(how == u"save"_s ? UnsavedChoice::save : UnsavedChoice::discard)->click();
    // Runs the event loop until the task is done. The task is moved in, so `asking` must not be
    // used afterwards.
    QCOMPARE(QCoro::waitFor(std::move(asking)), expected);
}

void TestUnsavedChangesPrompt::titleInsideFollowsTheLanguage()
{
    // The counter is shared by the whole program, so it is reset before "Unsaved 0" is expected.
    languageSwitches = 0;
    widgets::UnsavedChangesPrompt prompt(wording());
    prompt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    QVERIFY(prompt.titleLabel()->isVisible());
    QCOMPARE(prompt.titleLabel()->text(), u"Unsaved 0"_s);
    QCOMPARE(prompt.windowTitle(), u"Unsaved 0"_s);
    // The title sits above the question.
    const auto *question = prompt.findChildren<QLabel *>().last();
    // last() relies on the question being the last label among the children; this check fails if
    // another label takes that place.
    QCOMPARE(question->text(), u"Save first?"_s);
    QVERIFY(prompt.titleLabel()->geometry().bottom() <= question->geometry().top());

    ++languageSwitches;
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers before it returns, so the new texts can be compared at once, and the
    // event may live on the stack.
    QApplication::sendEvent(&prompt, &change);
    QCOMPARE(prompt.titleLabel()->text(), u"Unsaved 1"_s);
    QCOMPARE(prompt.windowTitle(), u"Unsaved 1"_s);
}

QTEST_MAIN(TestUnsavedChangesPrompt)
#include "tst_ui_unsaved_changes_prompt.moc"
