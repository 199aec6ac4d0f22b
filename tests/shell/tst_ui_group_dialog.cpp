/*
 * Exercises the dialog that creates or edits a projector group and the manager that lists the
 * groups, both on a real WorkspaceNotifier with a fixed clock. A test fills m_store, opens a
 * dialog on it, types or clicks through widgets found by object name, and then compares the
 * dialog's own accessors with what the store holds. Store changes reach the manager's rows at
 * flushChanges, while the editor's result can be read as soon as the click returns. Widgets are
 * looked up by names such as groupName, save and group:g1, so renaming one in a dialog makes the
 * lookup here return null.
 */
#include "core/workspace_notifier.h"
#include "l10n/app_localizations.h"
#include "shell/ui/dialog_parts.h"
#include "shell/ui/group_dialog.h"
#include "tests/shell/applied_theme.h"
#include "tests/support/fake_clock.h"
#include "widgets/elided_label.h"

#include <QLabel>
#include <QScopeGuard>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using core::ProjectorGroup;
using shell::FormField;
using shell::GroupDialog;
using shell::GroupsManagerDialog;

namespace {

// The colour comes last among the parameters so that a test can leave it out, whereas the
// aggregate is filled in the order id, name, colour, address. Keep the two orders apart when
// adding a field.
ProjectorGroup group(const QString &id, const QString &name, const QString &address, quint32 color = 0xFF2196F3)
{
    return ProjectorGroup { id, name, color, address };
}

// Nothing is cached: the texts are asked for again at each call, so an expectation is built from
// what is current when its line runs, also inside the data functions.
const l10n::AppLocalizations &texts()
{
    return l10n::AppLocalizations::of(qApp);
}

} // namespace

class TestGroupDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();

    void saveNewGroup_data();
    void saveNewGroup();
    void nameRules_data();
    void nameRules();
    void editedGroupAddress_data();
    void editedGroupAddress();
    void colourOutsideThePalette();
    void previewFollowsTyping();
    void wrappedErrorGetsItsRoom_data();
    void wrappedErrorGetsItsRoom();
    void cancelAddsNothing();

    void managerRows();
    void managerDelete_data();
    void managerDelete();
    void germanTextsStayInside();

private:
    // setText replaces the whole text at once. A QLineEdit then emits textChanged but not
    // textEdited, so validation and preview have to hang on the former to be seen by these tests.
    void type(GroupDialog &dialog, const QString &name)
    {
        dialog.findChild<FormField *>(u"groupName"_s)->edit()->setText(name);
    }
    // click() runs the connected handlers before it returns, so callers can compare results on the
    // next line. It does nothing on a disabled button, so the rows with an empty name also need
    // Save to stay enabled.
    void save(GroupDialog &dialog) { dialog.findChild<QPushButton *>(u"save"_s)->click(); }

    // Part of the test object, so English is in force before a data function builds its expected
    // error texts. wrappedErrorGetsItsRoom changes the locale and has to put it back for the tests
    // after it.
    l10n::LocalizationScope m_scope { l10n::AppLocale { u"en"_s, {}, {} } };
    // Fixed so that the id of a new group can be predicted: 1,700,000,000,000 ms become the prefix
    // 1700000000000000, the same moment in microseconds.
    testing::FakeClock m_clock { QDateTime::fromMSecsSinceEpoch(1'700'000'000'000) };
    // The dialogs keep working on this object while they are open, so they are locals of the test
    // functions and are gone before init replaces it.
    std::unique_ptr<core::WorkspaceNotifier> m_store;
};

// Qt Test calls this before each data row, not just once for a test function, so neither groups
// nor undo steps carry over from one row to the next.
void TestGroupDialog::init()
{
    m_store = std::make_unique<core::WorkspaceNotifier>();
}

void TestGroupDialog::saveNewGroup_data()
{
    QTest::addColumn<QList<ProjectorGroup>>("existing");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::newRow("trimmed, slug") << QList<ProjectorGroup>() << u"  Stage Left "_s << u"Stage Left"_s
                                   << u"/group/stage-left"_s;
    // No character of "!!!" can go into an address, so the last part falls back to "group", while
    // the name keeps what was typed.
    QTest::newRow("no letter or digit") << QList<ProjectorGroup>() << u"!!!"_s << u"!!!"_s << u"/group/group"_s;
    // The names differ and only the fallback address is taken, so the name is accepted and the
    // address gets a number, counted from 2.
    QTest::newRow("no letter, taken") << QList<ProjectorGroup> { group(u"g1"_s, u"Other"_s, u"/group/group"_s) }
                                      << u"!!!"_s << u"!!!"_s << u"/group/group-2"_s;
}

void TestGroupDialog::saveNewGroup()
{
    QFETCH(QList<ProjectorGroup>, existing);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, address);
    m_store->setGroups(existing);

    // No group given means a new one is made; that also turns the Save button's text into the one
    // for creating.
    GroupDialog dialog(*m_store, m_clock, std::nullopt);
    dialog.show();
    QCOMPARE(dialog.findChild<QPushButton *>(u"save"_s)->text(), texts().create());
    type(dialog, typed);
    // The address is settled while typing, and the comparison with the stored group further down
    // shows that saving takes this same one.
    QCOMPARE(dialog.oscAddressPreview(), address);
    save(dialog);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(m_store->groups().size(), existing.size() + 1);
    const ProjectorGroup stored = m_store->groups().constLast();
    // New groups are appended, hence constLast. Comparing whole values shows that the dialog hands
    // its caller the group as stored, including the id made on saving.
    QCOMPARE(dialog.savedGroup(), std::optional(stored));
    QCOMPARE(stored.name, name);
    QCOMPARE(stored.oscAddress, address);
    QCOMPARE(stored.color, shell::groupColorPalette.front());
    // Only the part made from the clock is compared; what follows the underscore is left open.
    QVERIFY(stored.id.startsWith(u"1700000000000000_"_s));
    QVERIFY(m_store->canUndo());
}

void TestGroupDialog::nameRules_data()
{
    QTest::addColumn<bool>("editFirst");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    // Three blanks are trimmed to nothing, so they count as an empty name rather than as a name of
    // blanks.
    QTest::newRow("empty") << false << u"   "_s << texts().groupNameCannotEmpty();
    QTest::newRow("other group's name, other case") << false << u"stage left"_s << texts().groupNameAlreadyExists();
    // The edited group is left out of the comparison; otherwise changing just the case of a name
    // would be refused as a duplicate of itself.
    QTest::newRow("own name, other case") << true << u"STAGE LEFT"_s << QString();
    QTest::newRow("renamed onto the other") << true << u" balcony "_s << texts().groupNameAlreadyExists();
}

void TestGroupDialog::nameRules()
{
    QFETCH(bool, editFirst);
    QFETCH(QString, typed);
    QFETCH(QString, error);
    // The second name is stored with a trailing blank. The typed " balcony " matches it only if
    // blanks and case are disregarded on both sides, not just in the typed text.
    const QList<ProjectorGroup> groups { group(u"g1"_s, u"Stage Left"_s, u"/group/stage-left"_s),
        group(u"g2"_s, u"Balcony "_s, u"/group/balcony"_s) };
    m_store->setGroups(groups);

    GroupDialog dialog(*m_store, m_clock, editFirst ? std::optional(groups.first()) : std::nullopt);
    dialog.show();
    type(dialog, typed);
    save(dialog);
    QCOMPARE(dialog.nameError(), error);
    // One comparison covers both outcomes: a refused name leaves the dialog open, an accepted one
    // closes it.
    QCOMPARE(dialog.isVisible(), !error.isEmpty());
    if (!error.isEmpty()) {
        // A refusal must leave the stored groups as they were, down to the trailing blank in the
        // second name.
        QCOMPARE(m_store->groups(), groups);
        // Typing again clears the message.
        type(dialog, typed + u"x"_s);
        QCOMPARE(dialog.nameError(), QString());
    } else {
        QCOMPARE(m_store->groups().first().name, typed.trimmed());
    }
}

void TestGroupDialog::editedGroupAddress_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // Renaming does not move a usable address, since other equipment may already send to it. Only
    // an address that cannot be used is made anew, and then from the new name, not the old one.
    QTest::newRow("valid address is kept") << u"/group/stage-left"_s << u"/group/stage-left"_s;
    // The leading slash is missing, which makes the address invalid although its letters would do.
    QTest::newRow("invalid address replaced") << u"stage-left"_s << u"/group/balcony"_s;
    QTest::newRow("empty address replaced") << QString() << u"/group/balcony"_s;
}

void TestGroupDialog::editedGroupAddress()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    const ProjectorGroup edited = group(u"g1"_s, u"Stage Left"_s, stored);
    m_store->setGroups({ edited });
    // The dialog gets the local copy and not the store's group. Setting groups fills in an empty
    // address, as managerRows shows, so the row with the empty address depends on this copy still
    // being without one.
    GroupDialog dialog(*m_store, m_clock, edited);
    dialog.show();
    type(dialog, u"Balcony"_s);
    // The preview shows the address before saving.
    QCOMPARE(dialog.findChild<QLabel *>(u"oscPreview"_s)->text(), expected);
    save(dialog);
    // Comparing the whole list shows that id and colour came through the edit unchanged.
    QCOMPARE(m_store->groups(), (QList<ProjectorGroup> { edited.withName(u"Balcony"_s).withOscAddress(expected) }));
}

void TestGroupDialog::colourOutsideThePalette()
{
    const ProjectorGroup edited = group(u"g1"_s, u"Odd"_s, u"/group/odd"_s, 0xFF123456);
    m_store->setGroups({ edited });
    {
        // The inner scope ends the first dialog before the second opens, so the second starts from
        // what the first one saved.
        GroupDialog dialog(*m_store, m_clock, edited);
        dialog.show();
        const auto swatches = dialog.findChildren<shell::ColorSwatch *>();
        // Counted before the check below it, because none_of is also true for an empty list and
        // would pass if no swatch were found.
        QCOMPARE(swatches.size(), 16);
        QVERIFY(std::none_of(swatches.cbegin(), swatches.cend(), [](auto *s) { return s->isChecked(); }));
        save(dialog);
        // With no swatch chosen, saving keeps the group's own colour instead of falling back to
        // one from the palette.
        QCOMPARE(m_store->groups().first().color, 0xFF123456u);
    }
    GroupDialog dialog(*m_store, m_clock, m_store->groups().first());
    dialog.show();
    // A swatch is named after its colour as eight lower-case hex digits with the alpha first, so
    // 0xFF009688 is found as swatch:ff009688.
    dialog.findChild<shell::ColorSwatch *>(u"swatch:ff009688"_s)->click();
    QCOMPARE(dialog.selectedColor(), 0xFF009688u);
    const auto checked = dialog.findChildren<shell::ColorSwatch *>();
    // Exactly one is checked: the swatches exclude each other, also when none was checked before
    // the click.
    QCOMPARE(std::count_if(checked.cbegin(), checked.cend(), [](auto *s) { return s->isChecked(); }), 1);
    save(dialog);
    QCOMPARE(m_store->groups().first().color, 0xFF009688u);
}

void TestGroupDialog::previewFollowsTyping()
{
    m_store->setGroups({ group(u"g1"_s, u"Front"_s, u"/group/front"_s) });
    GroupDialog dialog(*m_store, m_clock, std::nullopt);
    dialog.show();
    auto *preview = dialog.findChild<QLabel *>(u"oscPreview"_s);
    type(dialog, u"Front"_s);
    // The name is taken as well, which would stop a save, but the preview still shows the next
    // free address. Checking the name and finding an address are separate steps.
    QCOMPARE(preview->text(), u"/group/front-2"_s);
    type(dialog, u"Front Truss"_s);
    QCOMPARE(preview->text(), u"/group/front-truss"_s);

    // A long address is shown whole, on as many lines as it needs, inside the dialog's width.
    type(dialog, u"Balcony Left Stage Projectors Main Hall Upper Level West"_s);
    // Typing only marks the layout as outdated. Activating it sets the geometry at once, so the
    // sizes measured below belong to the long text and not to the one before it.
    dialog.layout()->activate();
    QCOMPARE(preview->text(), u"/group/balcony-left-stage-projectors-main-hall-upper-level-west"_s);
    QVERIFY(dialog.rect().contains(QRect(preview->mapTo(&dialog, QPoint()), preview->size())));
    // A wrapped label is whole when it is as high as its text needs at the present width; one on a
    // single line is whole when the text's advance fits its width.
    const bool whole = preview->wordWrap()
        ? preview->height() >= preview->heightForWidth(preview->width())
        : preview->contentsRect().width() >= preview->fontMetrics().horizontalAdvance(preview->text());
    QVERIFY(whole);
}

void TestGroupDialog::cancelAddsNothing()
{
    GroupDialog dialog(*m_store, m_clock, std::nullopt);
    dialog.show();
    type(dialog, u"Stage"_s);
    dialog.findChild<QPushButton *>(u"cancel"_s)->click();
    QVERIFY(!dialog.savedGroup());
    QVERIFY(m_store->groups().isEmpty());
    // Cancelling leaves no undo step behind either, so the dialog may not take a snapshot merely
    // because it was opened.
    QVERIFY(!m_store->canUndo());
}

void TestGroupDialog::managerRows()
{
    // The second callback answers the delete question, as managerDelete shows. No delete button is
    // pressed here, so its answer plays no part.
    GroupsManagerDialog manager(
        *m_store, [](auto) {}, [](auto &, auto &) { return false; });
    manager.show();
    QVERIFY(manager.findChild<QLabel *>(u"noGroups"_s)->isVisible());

    m_store->setGroups({ group(u"g1"_s, u"Stage"_s, u"/group/stage"_s), group(u"g2"_s, u"Loose"_s, QString()) });
    m_store->setProjectors({ core::ProjectorNode {}.withId(u"p1"_s).withGroupId(u"g1"_s),
        core::ProjectorNode {}.withId(u"p2"_s).withGroupId(u"g1"_s) });
    // The manager follows the changes told at the end of the turn.
    QVERIFY(manager.findChild<QLabel *>(u"noGroups"_s)->isVisible());
    // Delivers at once the change notice that would otherwise wait for the end of the event loop's
    // turn, which keeps the test from having to spin the loop.
    m_store->flushChanges();
    QVERIFY(!manager.findChild<QLabel *>(u"noGroups"_s)->isVisible());
    // Looks the row up at each call, so a row rebuilt between two comparisons is not read through
    // an old pointer.
    const auto detail = [&](const QString &id) {
        return manager.findChild<QWidget *>(u"group:"_s + id)->findChild<QLabel *>(u"detail"_s)->text();
    };
    // The address is kept left to right in a right-to-left line.
    const auto line = [&](int count, const QString &address) {
        // U+2066 opens a left-to-right isolate and U+2069 closes it. Without the pair, the slashes
        // of an address could change places inside Arabic text.
        return texts().projectorCount(count) + u"  ·  "_s + QChar(0x2066) + address + QChar(0x2069);
    };
    QCOMPARE(detail(u"g1"_s), line(2, u"/group/stage"_s));
    // A group stored without an address gets one when it is set, so its row shows it too.
    QCOMPARE(detail(u"g2"_s), line(0, u"/group/loose"_s));

    // A status read leaves the rows standing; a member that moves shows in both counts.
    QWidget *row = manager.findChild<QWidget *>(u"group:g1"_s);
    m_store->updateProjector(u"p1"_s, [](const core::ProjectorNode &n) { return n.withIntakeTemp(u"31"_s); });
    m_store->flushChanges();
    // The same pointer means that the row was kept and not rebuilt, so a reading that arrives
    // often does not disturb the list under the operator's hand.
    QCOMPARE(manager.findChild<QWidget *>(u"group:g1"_s), row);
    // Moves one member from g1 to g2, so the counts go from 2 and 0 to 1 and 1.
    m_store->updateProjector(u"p2"_s, [](const core::ProjectorNode &n) { return n.withGroupId(u"g2"_s); });
    m_store->flushChanges();
    QCOMPARE(detail(u"g1"_s), line(1, u"/group/stage"_s));
    QCOMPARE(detail(u"g2"_s), line(1, u"/group/loose"_s));
}

void TestGroupDialog::managerDelete_data()
{
    QTest::addColumn<int>("members");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("no member") << 0 << true;
    QTest::newRow("three members") << 3 << true;
    QTest::newRow("declined") << 3 << false;
}

void TestGroupDialog::managerDelete()
{
    QFETCH(int, members);
    QFETCH(bool, confirm);
    m_store->setGroups({ group(u"g1"_s, u"Stage"_s, u"/group/stage"_s) });
    QList<core::ProjectorNode> nodes;
    for (int i = 0; i < members; ++i)
        nodes.append(core::ProjectorNode {}.withId(u"p%1"_s.arg(i)).withGroupId(u"g1"_s));
    m_store->setProjectors(nodes);

    QStringList asked;
    GroupsManagerDialog manager(
        *m_store, [](auto) {},
        [&](const QString &title, const QString &text) {
            asked << title << text;
            return confirm;
        });
    manager.show();
    // A QPointer turns null when its widget is destroyed, which is what makes an early deletion of
    // the row visible after the click.
    QPointer pressed
        = manager.findChild<QWidget *>(u"group:g1"_s)->findChild<QWidget *>(u"delete"_s)->findChild<QToolButton *>();
    pressed->click();
    QVERIFY(pressed); // the row it sits in goes only after its own handler has returned

    const QString text
        = members == 0 ? texts().deleteQuotedConfirmAlt(u"Stage"_s) : texts().deleteGroupConfirm(u"Stage"_s, members);
    // Exactly one title and one text are expected, so the list also shows that the question was
    // asked once.
    QCOMPARE(asked, (QStringList { texts().deleteGroup(), text }));
    QCOMPARE(m_store->groups().isEmpty(), confirm);
    const bool anyGrouped = std::any_of(
        m_store->state().cbegin(), m_store->state().cend(), [](const auto &n) { return n.groupId.has_value(); });
    // Deleting a group releases its members: with three members, confirmed gives no grouped
    // projector left and declined keeps them grouped. Without members it is false either way.
    QCOMPARE(anyGrouped, !confirm && members > 0);
    // The pressed button is still alive at this point, yet after a confirmed delete its row can no
    // longer be found by name under the manager: taking the row out and destroying it are two
    // steps.
    QCOMPARE(manager.findChild<QWidget *>(u"group:g1"_s) == nullptr, confirm);
}

// German words are long: a long group name must not push a row's buttons out of the manager,
// and the editor's texts must show whole.
void TestGroupDialog::germanTextsStayInside()
{
    // Made before the dialogs, so that they are built with German texts from the start.
    l10n::LocalizationScope german(l10n::AppLocale { u"de"_s, {}, {} });
    const QString longName = u"Bühnenprojektoren Hauptsaal links oben Empore und Seitenbühne"_s;
    m_store->setGroups({ group(u"g1"_s, longName, u"/group/buehnenprojektoren-hauptsaal-links-oben-empore"_s) });

    GroupsManagerDialog manager(
        *m_store, [](auto) {}, [](auto &, auto &) { return false; });
    manager.show();
    QVERIFY(QTest::qWaitForWindowExposed(&manager));
    QWidget *row = manager.findChild<QWidget *>(u"group:g1"_s);
    for (const QString &button : { u"edit"_s, u"delete"_s }) {
        QWidget *widget = row->findChild<QWidget *>(button);
        QVERIFY2(manager.rect().contains(QRect(widget->mapTo(&manager, QPoint()), widget->size())), qPrintable(button));
    }
    auto *name = row->findChild<widgets::ElidedLabel *>(u"name"_s);
    QCOMPARE(name->text(), longName);
    // Shows that the name really is too long for its place; if it fitted, the button checks above
    // would prove nothing.
    QVERIFY(name->isElided());
    QCOMPARE(name->toolTip(), longName); // the whole name is still there for the pointer

    GroupDialog editor(*m_store, m_clock, std::nullopt);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    for (QLabel *label : editor.findChildren<QLabel *>()) {
        // QLabel's default format is AutoText, so just the labels set to plain text are measured;
        // a new label has to be given that format to be covered here.
        if (!label->isVisible() || label->text().isEmpty() || label->textFormat() != Qt::PlainText)
            continue;
        const bool whole = label->wordWrap()
            ? label->height() >= label->heightForWidth(label->width())
            : label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(whole, qPrintable(label->text()));
    }
}

void TestGroupDialog::wrappedErrorGetsItsRoom_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("longer");
    // Two rows for a supported locale, one for each message. An empty last column leaves the
    // dialog's own message in place.
    for (const l10n::AppLocale &locale : l10n::appSupportedLocales()) {
        const QString tag = locale.toLanguageTag();
        QTest::newRow(qPrintable(tag + u" empty"_s)) << tag << false << QString();
        QTest::newRow(qPrintable(tag + u" taken"_s)) << tag << true << QString();
    }
    // A message of two and of three lines.
    QTest::newRow("two lines") << u"de"_s << false << u"Bitte einen Gruppennamen eingeben, der noch frei ist"_s;
    QTest::newRow("three lines") << u"de"_s << true
                                 << u"Dieser Gruppenname ist bereits vergeben; bitte einen anderen Namen wählen, "
                                    "der noch von keiner Gruppe verwendet wird"_s;
}

// The message under the name, on one line or two, lies below the field and above what follows,
// and the dialog grows by what it takes.
void TestGroupDialog::wrappedErrorGetsItsRoom()
{
    QFETCH(QString, tag);
    QFETCH(bool, taken);
    QFETCH(QString, longer);
    m_scope.setLocale(*l10n::parseLocaleCode(tag));
    // QVERIFY and QCOMPARE return from the function when they fail, so the guard is what brings
    // English back on that path too.
    const auto english = qScopeGuard([this] { m_scope.setLocale(l10n::AppLocale { u"en"_s, {}, {} }); });
    const testing::AppliedTheme theme(0);
    m_store->setGroups({ group(u"g1"_s, u"Stage Left"_s, u"/group/stage-left"_s) });
    GroupDialog dialog(*m_store, m_clock, std::nullopt);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Taken once the window is exposed and before a message exists, so the later height differs by
    // what the message added.
    const int before = dialog.height();
    type(dialog, taken ? u"stage left"_s : QString());
    save(dialog);
    auto *field = dialog.findChild<FormField *>(u"groupName"_s);
    auto *error = field->findChild<QLabel *>(u"fieldError"_s);
    QVERIFY(error && !error->text().isEmpty());
    // The built-in messages may fit on one line, so the longer text is set directly on the field
    // to force two or three.
    if (!longer.isEmpty())
        field->setError(longer);
    QTRY_VERIFY(error->isVisible());
    // The label can be visible before the layout and the window have taken their new sizes; the
    // pending events bring those.
    QCoreApplication::processEvents();
    const QRect edit(field->edit()->mapTo(&dialog, QPoint(0, 0)), field->edit()->size());
    const QRect message(error->mapTo(&dialog, QPoint(0, 0)), error->size());
    const QString where = u"%1: field %2..%3, message %4..%5 (needs %6), dialog %7 -> %8"_s.arg(error->text())
                              .arg(edit.top())
                              .arg(edit.bottom())
                              .arg(message.top())
                              .arg(message.bottom())
                              .arg(error->heightForWidth(error->width()))
                              .arg(before)
                              .arg(dialog.height());
    // QRect's bottom is the last row inside it. A field with top 40 and height 30 ends at 69, so
    // the message has to start at 70 or below.
    QVERIFY2(message.top() > edit.bottom(), qPrintable(where));
    QVERIFY2(message.height() >= error->heightForWidth(error->width()), qPrintable(where));
    // Both geometries are relative to the parent widget, so this comparison means something only
    // while the field and the preview share one parent.
    QVERIFY2(field->geometry().bottom() < dialog.findChild<QLabel *>(u"oscPreview"_s)->geometry().top(),
        qPrintable(where));
    // The window has to grow rather than squeeze its content: from 400 px, a message 36 px high
    // needs at least 436.
    QVERIFY2(dialog.height() >= before + message.height(), qPrintable(where));
}

// Creates the QApplication before the test object, which matters because the members and the texts
// rely on the application. The moc output is included below since the class is declared in this
// source file.
QTEST_MAIN(TestGroupDialog)
#include "tst_ui_group_dialog.moc"
