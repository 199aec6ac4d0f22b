/*
 * Drives the feedback form and the ticket list as an operator would, against a simulated service,
 * and compares both what the widgets show and what the service received. A Screens holds the
 * simulator, the settings and a scripted file picker, and the dialogs are opened on it. Tickets
 * and answer modes are set through rig.routes(), mostly before a dialog is shown, because the list
 * starts loading at show. Coroutines called directly are waited for with QCoro::waitFor; whatever
 * a click or a show sets going is polled with the QTRY macros. Texts are compared word for word,
 * so the locale is fixed to English around each test.
 */
#include "admin/feedback/feedback_tickets.h"
#include "admin/ui/feedback_dialog.h"
#include "admin/ui/feedback_parts.h"
#include "admin/ui/my_feedback_dialog.h"
#include "core/app_settings_notifier.h"
#include "l10n/app_localizations.h"
#include "tests/admin/feedback_rig.h"
#include "tests/support/named_pipe.h"
#include "widgets/compact_icon_button.h"
#include "widgets/confirm_dialog.h"
#include "widgets/message_bar.h"

#include <QFile>
#include <QTextDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using Mode = servicesim::FeedbackRoutes::Mode;

namespace {

// The PNG signature, eight bytes. The test images hold this and zero padding, so they pass as
// images by their first bytes and not as pictures that could be decoded.
const QByteArray pngHead = QByteArray("\x89PNG\r\n\x1a\n", 8);

// The dialogs against the simulator, with a file dialog that answers what the test says.
struct Screens {
    // Declared first because settings and screens are built from it; members are destroyed in
    // reverse, so it also outlives them.
    testing::FeedbackRig rig;
    core::AppSettingsNotifier settings { rig.folders.folders() };
    // Read when the dialog asks for files, not when it is built, so a test can change the answer
    // between two picks.
    QStringList picked;
    // The picker captures this, so a Screens has to stay where it was constructed. A copy would
    // still answer from the list of the object it was copied from.
    admin::FeedbackScreens screens { rig.client(), settings, [this](QWidget *) -> QCoro::Task<QStringList> {
                                        co_return picked;
                                    } };

    // Writes the signature and then stretches the file to the wanted size, with zeros behind the
    // signature. A size below 8 would cut the signature off and the file would no longer count as
    // an image.
    QString image(const QString &name, qint64 size = 1024)
    {
        const QString path = rig.folders.root() + u'/' + name;
        QFile file(path);
        // qFatal ends the whole run, since QVERIFY can't be used in a function that returns a
        // path.
        if (!file.open(QIODevice::WriteOnly) || file.write(pngHead) != pngHead.size() || !file.resize(size))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // The id that the simulator files this installation's tickets under. A ticket added under
    // another id doesn't appear in the list.
    QString code() { return screens.client->installationId(); }
};

// Null when no visible window of the type exists, so it can be polled both for a dialog to appear
// and for it to go. Hidden ones are passed over because a closed dialog can stay in Qt's list
// until it is deleted.
template<typename T> T *topLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<T *>(w); found && w->isVisible())
            return found;
    }
    return nullptr;
}

// Drops the folders, as the temporary one differs from run to run. Order and duplicates are kept,
// so a comparison also checks the order of the attachments.
QStringList fileNames(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names.append(QFileInfo(path).fileName());
    return names;
}

} // namespace

class TestFeedbackDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_localization = std::make_unique<l10n::LocalizationScope>(l10n::AppLocale { u"en"_s, {}, {} }); }
    // Runs after each data row, also after a failed one: QCOMPARE and QVERIFY return early, which
    // can leave a dialog open for the next row to find. The localization goes last so that these
    // dialogs don't outlive it.
    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            delete qobject_cast<QDialog *>(w);
        m_localization.reset();
    }

    void shortTextIsRefusedAndTrimmedTextSent_data();
    void shortTextIsRefusedAndTrimmedTextSent();
    void failedSubmissionSaysWhyAndKeepsTheForm_data();
    void failedSubmissionSaysWhyAndKeepsTheForm();
    void screenshotsFollowThePickRules_data();
    void screenshotsFollowThePickRules();
    void removedScreenshotIsNotSent();
    void screenshotThatIsNotAFileIsRefusedAtOnce();

    void screenshotChangedSincePickedIsNotSent_data();
    void screenshotChangedSincePickedIsNotSent();
    void longTextsAreCutWithTheWholeAClickAway();
    void reloadChangesOnlyWhatChanged();
    void manyTicketsComeAPageAtATime();
    void listShowsTicketsAndMarksRepliesSeen();
    void serviceTextsShowWithoutDirectionControls();
    void failedLoadShowsRetryButSilentLoadKeepsList();
    void replySendsOnlyTwoCharactersOrMore();
    void refusedDeleteSaysSoAndKeepsTheList();

private:
    // A pointer because the scope is made anew in init() and has to end in cleanup(), while the
    // test object itself lives through the whole run.
    std::unique_ptr<l10n::LocalizationScope> m_localization;
};

// The two rows sit on either side of the limit of five, counted after trimming: the first text has
// 10 characters but 4 without its blanks, the second has 9 and keeps 5.
void TestFeedbackDialogs::shortTextIsRefusedAndTrimmedTextSent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent"); // empty: refused
    QTest::newRow("four letters in blanks") << u"   abcd  \n"_s << QString();
    QTest::newRow("five letters in blanks") << u"  abcde \n"_s << u"abcde"_s;
}

void TestFeedbackDialogs::shortTextIsRefusedAndTrimmedTextSent()
{
    QFETCH(QString, text);
    QFETCH(QString, sent);
    Screens s;
    admin::FeedbackDialog dialog(s.screens);
    dialog.show();
    dialog.selectKind(u"feature"_s);
    dialog.messageField()->setPlainText(text);
    // Runs an event loop until the submission has ended, so its results can be compared at once
    // without polling.
    QCoro::waitFor(dialog.submitFeedback());
    if (sent.isEmpty()) {
        QCOMPARE(dialog.errorText().value_or(QString()), u"Please enter at least 5 characters."_s);
        QVERIFY(dialog.errorLabel()->isVisible());
        // The refusal is made in the dialog: nothing may have reached the service.
        QVERIFY(s.rig.routes().requests().isEmpty());
        return;
    }
    QCOMPARE(s.rig.routes().tickets().size(), 1);
    QCOMPARE(s.rig.routes().tickets().first().content, sent);
    QCOMPARE(s.rig.routes().tickets().first().type, u"feature"_s);
    // Each Screens starts a fresh simulator, so the first ticket has number 1.
    QCOMPARE(dialog.ticketNo().value_or(QString()), u"FB-0001"_s);
    QCOMPARE(dialog.successTitle()->text(), u"Submitted. Ticket: FB-0001"_s);
    QVERIFY(dialog.closeSuccessButton()->isVisible());
    // The field keeps what the operator typed.
    QCOMPARE(dialog.messageField()->toPlainText(), text);
}

// When the service refuses with a message, its own words are shown. With no answer, or one that
// can't be understood, there are no such words and the general text stands in.
void TestFeedbackDialogs::failedSubmissionSaysWhyAndKeepsTheForm_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("shown");
    QTest::newRow("refused with a message") << Mode::refusing << u"The feedback service is closed for maintenance."_s;
    QTest::newRow("no answer") << Mode::unreachable << u"Submission failed, please try again later."_s;
    QTest::newRow("wrong shape") << Mode::wrongShape << u"Submission failed, please try again later."_s;
}

void TestFeedbackDialogs::failedSubmissionSaysWhyAndKeepsTheForm()
{
    QFETCH(Mode, mode);
    QFETCH(QString, shown);
    Screens s;
    s.rig.routes().setMode(mode);
    // An attachment is part of the form too; it is picked here so that its survival can be checked
    // after the failure.
    s.picked = { s.image(u"a.png"_s) };
    admin::FeedbackDialog dialog(s.screens);
    dialog.show();
    QCoro::waitFor(dialog.pickScreenshots());
    dialog.messageField()->setPlainText(u"Projector 3 never answers"_s);
    QCoro::waitFor(dialog.submitFeedback());
    QCOMPARE(dialog.errorText().value_or(QString()), shown);
    QCOMPARE(dialog.errorLabel()->text(), shown);
    QVERIFY(!dialog.ticketNo());
    // The form has to be ready for another try: no longer submitting, with the button enabled and
    // the text and the screenshot still in place.
    QVERIFY(!dialog.isSubmitting());
    QVERIFY(dialog.submitButton()->isEnabled());
    QCOMPARE(dialog.attachedImages().size(), 1);
    QCOMPARE(dialog.messageField()->toPlainText(), u"Projector 3 never answers"_s);
}

// Two rules meet here, at most 3 files and a size limit for each. Files that pass are kept in the
// order picked, and one that fails doesn't take the others with it.
void TestFeedbackDialogs::screenshotsFollowThePickRules_data()
{
    QTest::addColumn<int>("alreadyAttached");
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<QStringList>("attached");
    QTest::addColumn<QString>("note");
    // Decimal megabytes, a little smaller than the binary ones of the limit: 12 * mb is 12000000
    // bytes, still over the 10485760 that 10 MiB makes.
    const qint64 mb = 1000 * 1000;
    // The first three fill the form; p3 and p4 are dropped and the note says why.
    QTest::newRow("five of 1 MB") << 0 << QList<qint64> { mb, mb, mb, mb, mb }
                                  << QStringList { u"p0.png"_s, u"p1.png"_s, u"p2.png"_s }
                                  << u"You can attach up to 3 screenshots."_s;
    // The oversized p0 is left out, and p1 behind it is still attached.
    QTest::newRow("12 MB and 2 MB") << 0 << QList<qint64> { 12 * mb, 2 * mb } << QStringList { u"p1.png"_s }
                                    << u"Each screenshot must be 10 MB or smaller."_s;
    // The limit is inclusive: 10485760 bytes pass without a note.
    QTest::newRow("exactly 10 MiB") << 0 << QList<qint64> { 10 * 1024 * 1024 } << QStringList { u"p0.png"_s }
                                    << QString();
    // With the form already full, a file that is also too large is reported for its size, not for
    // the count. The next row shows the count note for a file of allowed size.
    QTest::newRow("three then 12 MB") << 3 << QList<qint64> { 12 * mb }
                                      << QStringList { u"e0.png"_s, u"e1.png"_s, u"e2.png"_s }
                                      << u"Each screenshot must be 10 MB or smaller."_s;
    QTest::newRow("three then 1 MB") << 3 << QList<qint64> { mb }
                                     << QStringList { u"e0.png"_s, u"e1.png"_s, u"e2.png"_s }
                                     << u"You can attach up to 3 screenshots."_s;
}

void TestFeedbackDialogs::screenshotsFollowThePickRules()
{
    QFETCH(int, alreadyAttached);
    QFETCH(QList<qint64>, sizes);
    QFETCH(QStringList, attached);
    QFETCH(QString, note);
    Screens s;
    // Declared after s, so it is destroyed first and takes the dialog with it while the stores the
    // dialog uses still exist. The dialog needs this parent because the message bar is looked up
    // on the window.
    QWidget window;
    window.resize(800, 600);
    window.show();
    auto *dialog = new admin::FeedbackDialog(s.screens, &window);
    dialog->show();
    for (int i = 0; i < alreadyAttached; ++i)
        s.picked.append(s.image(u"e%1.png"_s.arg(i)));
    // With nothing attached beforehand the picker answers an empty list, as if the operator had
    // cancelled, and the form stays empty.
    QCoro::waitFor(dialog->pickScreenshots());
    s.picked.clear();
    for (int i = 0; i < sizes.size(); ++i)
        s.picked.append(s.image(u"p%1.png"_s.arg(i), sizes[i]));
    // The pick under test. Attachments from the first pick stay and count towards the three.
    QCoro::waitFor(dialog->pickScreenshots());
    QCOMPARE(fileNames(dialog->attachedImages()), attached);
    QCOMPARE(dialog->attachmentNote()->text(), note);
    // The same words go to the window's message bar as to the note beside the field; for an
    // accepted pick both are empty.
    QCOMPARE(widgets::currentMessageBarText(&window), note);
}

void TestFeedbackDialogs::removedScreenshotIsNotSent()
{
    Screens s;
    s.picked = { s.image(u"first.png"_s), s.image(u"second.png"_s) };
    // Not an image, whatever its name says: refused beside the field, nothing else changes.
    const QString fake = s.rig.folders.root() + u"/notes.png"_s;
    QFile text(fake);
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("just text") == 9);
    text.close();
    // Picked last, after two good files, so the note can be checked together with the files that
    // stay.
    s.picked.append(fake);
    admin::FeedbackDialog dialog(s.screens);
    dialog.show();
    QCoro::waitFor(dialog.pickScreenshots());
    QCOMPARE(dialog.attachmentNote()->text(), u"Only PNG, JPEG, WebP, BMP or GIF images can be attached."_s);
    QCOMPARE(fileNames(dialog.attachedImages()), (QStringList { u"first.png"_s, u"second.png"_s }));

    // Found by object name, one button for each attachment. They come in the order of the
    // attachments, so the first belongs to first.png.
    const auto removers = dialog.findChildren<QToolButton *>(u"removeAttachment"_s);
    QCOMPARE(removers.size(), 2);
    removers.first()->click();
    // Polled, since the list need not have changed yet when click() returns.
    QTRY_COMPARE(fileNames(dialog.attachedImages()), QStringList { u"second.png"_s });
    dialog.messageField()->setPlainText(u"Only the second one"_s);
    QCoro::waitFor(dialog.submitFeedback());
    QVERIFY(dialog.ticketNo());
    const auto &images = s.rig.routes().tickets().first().images;
    // The removal has to reach what is sent, not just what is shown: the service holds one image,
    // and it is the second.
    QCOMPARE(images.size(), 1);
    QCOMPARE(images.first().fileName, u"second.png"_s);
}

void TestFeedbackDialogs::screenshotThatIsNotAFileIsRefusedAtOnce()
{
    Screens s;
    const QString path = s.rig.folders.root() + u"/shot.png"_s;
    // Opening a pipe for reading blocks until something opens it for writing. A dialog that looked
    // into this path for a signature would hang here, so it has to notice first that the path
    // isn't a regular file.
    const testing::NamedPipeInPlace pipe(path);
    // Without a pipe there is nothing to test, so the row is skipped and not failed.
    if (!pipe.made())
        QSKIP("named pipes are a POSIX thing");
    s.picked = { path };
    admin::FeedbackDialog dialog(s.screens);
    dialog.show();
    QCoro::waitFor(dialog.pickScreenshots());
    QCOMPARE(dialog.attachmentNote()->text(), u"Only PNG, JPEG, WebP, BMP or GIF images can be attached."_s);
    QVERIFY(dialog.attachedImages().isEmpty());
    // Refusing is not enough: the pipe must not have been opened for reading on the way.
    QVERIFY(!pipe.heldAReader());
}

// Each row breaks one rule only. The grown file still starts with the PNG signature, so its
// 12582912 bytes alone refuse it; the text file is 9 bytes long, so only its content does.
void TestFeedbackDialogs::screenshotChangedSincePickedIsNotSent_data()
{
    QTest::addColumn<QByteArray>("replacement"); // what the file holds when the form is sent
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("note");
    QTest::newRow("grown past 10 MiB") << pngHead << qint64(12 * 1024 * 1024)
                                       << u"Each screenshot must be 10 MB or smaller."_s;
    QTest::newRow("no longer an image") << QByteArray("just text") << qint64(9)
                                        << u"Only PNG, JPEG, WebP, BMP or GIF images can be attached."_s;
}

// The checks made at the pick have to be made again at the submission, because the form holds
// paths and the files behind them can change in between.
void TestFeedbackDialogs::screenshotChangedSincePickedIsNotSent()
{
    QFETCH(QByteArray, replacement);
    QFETCH(qint64, size);
    QFETCH(QString, note);
    Screens s;
    const QString path = s.image(u"shot.png"_s);
    s.picked = { path };
    admin::FeedbackDialog dialog(s.screens);
    dialog.show();
    QCoro::waitFor(dialog.pickScreenshots());
    QCOMPARE(fileNames(dialog.attachedImages()), QStringList { u"shot.png"_s });
    // The file changes on disk between the pick and the submission.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(replacement), qint64(replacement.size()));
    // Pads the signature with zeros up to 12 MiB in the first row; in the second the file already
    // has 9 bytes and stays as it is.
    QVERIFY(file.resize(size));
    // Closing flushes the new content, so the dialog reads it and not a half-written file.
    file.close();
    dialog.messageField()->setPlainText(u"The lens drifts after an hour"_s);
    QCoro::waitFor(dialog.submitFeedback());
    QCOMPARE(dialog.attachmentNote()->text(), note);
    QVERIFY(!dialog.ticketNo());
    // The whole submission is held back, not sent without the picture: no ticket number and no
    // request.
    QVERIFY(s.rig.routes().requests().isEmpty());
}

// A reply of 1 MiB is cut on the card, and a button there opens a dialog with all of it.
void TestFeedbackDialogs::longTextsAreCutWithTheWholeAClickAway()
{
    Screens s;
    s.rig.routes().setMode(Mode::longReply);
    s.rig.routes().setLongReplyBytes(1024 * 1024);
    QWidget window;
    window.show();
    auto *dialog = new admin::MyFeedbackDialog(s.screens, &window);
    dialog->show();
    QTRY_COMPARE(dialog->cards().size(), 1);
    const admin::FeedbackTicketCard *card = dialog->cards().first();
    // The ticket's own text and the reply are both labels named "content"; the length tells the
    // long reply from the short ticket text.
    QLabel *shown = nullptr;
    for (QLabel *label : card->findChildren<QLabel *>(u"content"_s)) {
        if (label->text().size() > 100)
            shown = label;
    }
    QVERIFY(shown);
    // The ellipsis counts towards the limit: shownServiceChars - 1 characters of the reply and
    // then U+2026.
    QCOMPARE(shown->text().size(), qsizetype(admin::shownServiceChars));
    QVERIFY(shown->text().endsWith(QChar(0x2026)));

    // One button, because a text that fits on the card gets none.
    QCOMPARE(card->fullTextButtons().size(), 1);
    card->fullTextButtons().first()->click();
    admin::FeedbackTextDialog *view = nullptr;
    // The search is repeated at each poll and assigns view again, so the pointer is set once the
    // dialog exists and is visible.
    QTRY_VERIFY((view = dialog->findChild<admin::FeedbackTextDialog *>()) && view->isVisible());
    // Waited for separately, because a visible dialog need not hold its whole text yet.
    QTRY_VERIFY(view->isFilled());
    // The expected text comes from the ticket as the list holds it, through the same feedbackText
    // the other expectations use.
    const QString whole = admin::feedbackText(
        admin::feedbackReplies(dialog->tickets().first()).first().value(u"content"_s));
    // The whole text, broken for the view only into paragraphs of a bounded length.
    QCOMPARE(view->view()->toPlainText().remove(u'\n'), whole);
    // Integer division plus one: if paragraphChars were 1000, a text of 2500 would make 3
    // paragraphs of 1000, 1000 and 500. At an exact multiple the formula counts an empty last one.
    QCOMPARE(view->view()->document()->blockCount(), 1 + whole.size() / admin::FeedbackTextDialog::paragraphChars);
    QVERIFY(view->view()->isReadOnly());
}

void TestFeedbackDialogs::reloadChangesOnlyWhatChanged()
{
    Screens s;
    auto &routes = s.rig.routes();
    // The list is newest first, so the ticket added first is the last card, at index 2.
    const qint64 first = routes.addTicket(s.code(), u"First"_s, u"approved"_s);
    routes.addTicket(s.code(), u"Second"_s);
    routes.addTicket(s.code(), u"Third"_s, u"rejected"_s);
    admin::MyFeedbackDialog dialog(s.screens);
    dialog.show();
    QTRY_COMPARE(dialog.cards().size(), 3);
    // Cards are compared by address below: an equal pointer in the same place means that the
    // widget was kept and not rebuilt.
    const auto before = dialog.cards();

    // The same answer again: every card stays as it is.
    QCoro::waitFor(dialog.reloadMyFeedback(true));
    QCOMPARE(dialog.cards(), before);

    // One ticket gets a reply: only its card is made anew, and stays in its place.
    routes.addStaffReply(first, u"Fixed in 1.6"_s);
    QCoro::waitFor(dialog.reloadMyFeedback(true));
    // The reload has ended by now, but the cards can still be under construction.
    QTRY_VERIFY(dialog.isBuilt());
    const auto after = dialog.cards();
    QCOMPARE(after.size(), 3);
    QCOMPARE(after.at(0), before.at(0));
    QCOMPARE(after.at(1), before.at(1));
    // The old card may be gone already, so just its address is used and it must not be
    // dereferenced.
    QVERIFY(after.at(2) != before.at(2));
    QCOMPARE(after.at(2)->badgeText(), u"Approved"_s);
}

// Thirty more than a page gives two steps: one full page, then the remaining 30 after a click.
void TestFeedbackDialogs::manyTicketsComeAPageAtATime()
{
    Screens s;
    s.rig.routes().setMode(Mode::manyTickets);
    s.rig.routes().setManyTicketCount(admin::MyFeedbackDialog::ticketsPerPage + 30);
    admin::MyFeedbackDialog dialog(s.screens);
    dialog.show();
    QTRY_VERIFY(!dialog.isLoading());
    // The whole answer is held at once; paging applies to what is listed, not to what was loaded.
    QCOMPARE(dialog.tickets().size(), admin::MyFeedbackDialog::ticketsPerPage + 30);
    QTRY_VERIFY(dialog.isBuilt());
    QCOMPARE(dialog.listedTickets(), admin::MyFeedbackDialog::ticketsPerPage);
    QVERIFY(dialog.showMoreButton()->isVisible());
    QCOMPARE(dialog.showMoreButton()->text(), u"Show more"_s);
    dialog.showMoreButton()->click();
    QTRY_VERIFY(dialog.isBuilt());
    QCOMPARE(dialog.listedTickets(), admin::MyFeedbackDialog::ticketsPerPage + 30);
    // With everything listed there is nothing more to show, so the button goes.
    QVERIFY(!dialog.showMoreButton()->isVisible());
    // The cards stand one under another in the service's order, none over another; only those
    // in and near the view are widgets, so each is brought into view in turn.
    int bottom = -1;
    // Row 0 may start at 0, which is why bottom begins at -1. In Qt bottom() is top + height - 1,
    // so a card directly under another starts at bottom + 1 and passes, while an overlap of one
    // pixel fails.
    for (qsizetype row = 0; row < dialog.listedTickets(); ++row) {
        const admin::FeedbackTicketCard *card = dialog.showCard(row);
        QVERIFY(card);
        QVERIFY(card->isVisible());
        QCOMPARE(card->findChild<QLabel *>(u"ticketNo"_s)->text(),
            admin::feedbackText(dialog.tickets().at(row).value(u"ticket_no"_s)));
        QVERIFY(card->geometry().top() > bottom);
        bottom = card->geometry().bottom();
    }
    // Even after each row has been brought into view there are fewer cards than rows, so those
    // left behind were given up again.
    QVERIFY(dialog.cards().size() < dialog.listedTickets());
}

// Covers one ticket for each state the cards tell apart, plus a foreign one that must not be
// listed. Reply ids count up from 1 in the order added, and the seen mark depends on them.
void TestFeedbackDialogs::listShowsTicketsAndMarksRepliesSeen()
{
    Screens s;
    auto &routes = s.rig.routes();
    const qint64 approved = routes.addTicket(s.code(), u"<b>Lens</b> https://evil.example"_s, u"approved"_s);
    // The last argument mutes the operator on this ticket; the card then shows the muted label and
    // a reply button that can't be pressed.
    routes.setTicketStatus(approved, u"approved"_s, true);
    routes.addStaffReply(approved, u"<a href=\"https://evil.example\">click</a>"_s); // id 1
    const qint64 waiting = routes.addTicket(s.code(), u"No status yet"_s, u"unread"_s);
    routes.addStaffReply(waiting, u"Looking into it"_s); // id 2
    const qint64 rejected = routes.addTicket(s.code(), u"Duplicate"_s, u"rejected"_s);
    routes.addTicket(u"0123456789abcdef0123456789abcdef"_s, u"someone else's"_s);
    // Reply 1 counts as seen and reply 2 is new, so a finished load has to move the mark from 1 to
    // 2.
    s.settings.setFeedbackLastSeenReplyId(1);

    admin::MyFeedbackDialog dialog(s.screens);
    dialog.show();
    // Checked before the event loop runs: the load begins with show(), without any further call.
    QVERIFY(dialog.isLoading());
    QTRY_VERIFY(!dialog.isLoading());
    QVERIFY(!dialog.loadFailed());
    QCOMPARE(s.settings.state().feedbackLastSeenReplyId, 2);
    const auto cards = dialog.cards();
    QCOMPARE(cards.size(), 3); // newest first, as the service lists them
    QCOMPARE(cards[0]->badgeText(), u"Rejected"_s);
    // The status decides the buttons: a rejected ticket can be deleted, an approved one answered,
    // and a waiting one offers neither, even though it has a staff reply.
    QVERIFY(cards[0]->deleteButton() && !cards[0]->replyButton());
    QCOMPARE(cards[1]->badgeText(), u"Waiting for reply"_s);
    QVERIFY(!cards[1]->deleteButton() && !cards[1]->replyButton());
    QCOMPARE(cards[2]->badgeText(), u"Approved"_s);
    QVERIFY(cards[2]->replyButton() && !cards[2]->replyButton()->isEnabled());
    QVERIFY(cards[2]->mutedLabel() && cards[2]->mutedLabel()->text() == u"You have been muted!"_s);
    Q_UNUSED(rejected);

    // Service texts are plain: markup and links are shown as they are, never followed.
    for (QLabel *label : cards[2]->findChildren<QLabel *>(u"content"_s)) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(!label->openExternalLinks());
    }
    QCOMPARE(cards[2]->findChild<QLabel *>(u"content"_s)->text(), u"<b>Lens</b> https://evil.example"_s);
}

// A reply or a ticket from the service that carries direction controls (a right-to-left override,
// isolates, marks) shows without them: it reads in its own order and turns nothing around it.
void TestFeedbackDialogs::serviceTextsShowWithoutDirectionControls()
{
    Screens s;
    auto &routes = s.rig.routes();
    const qint64 ticket = routes.addTicket(s.code(), u"Lamp \u2067timer\u2069 resets\u200F"_s, u"approved"_s);
    routes.setTicketStatus(ticket, u"approved"_s, false);
    const QString override = u"\u202EThanks, this is fixed in the next release\u202C"_s;
    // The added run of x is already as long as the limit, so the reply is sure to be cut and to
    // get its button for the whole text.
    routes.addStaffReply(ticket, override + u" "_s + QString(admin::shownServiceChars, u'x'));
    admin::MyFeedbackDialog dialog(s.screens);
    dialog.show();
    QTRY_COMPARE(dialog.cards().size(), 1);
    QStringList shown;
    for (QLabel *label : dialog.cards().first()->findChildren<QLabel *>(u"content"_s))
        shown << label->text();
    // One label for the ticket's text and one for the reply.
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown.contains(u"Lamp timer resets"_s));
    // Counts the embeddings and overrides U+202A to U+202E, the isolates U+2066 to U+2069 and the
    // marks U+200E and U+200F.
    const auto controls = [](const QString &text) {
        return std::count_if(text.cbegin(), text.cend(), [](QChar c) {
            return (c >= QChar(0x202A) && c <= QChar(0x202E)) || (c >= QChar(0x2066) && c <= QChar(0x2069))
                || c == QChar(0x200E) || c == QChar(0x200F);
        });
    };
    for (const QString &text : shown)
        QCOMPARE(controls(text), 0);
    QVERIFY(std::any_of(shown.cbegin(), shown.cend(),
        [](const QString &text) { return text.startsWith(u"Thanks, this is fixed"_s); }));

    // The whole reply, a click away, shows without them too.
    QCOMPARE(dialog.cards().first()->fullTextButtons().size(), 1);
    dialog.cards().first()->fullTextButtons().first()->click();
    admin::FeedbackTextDialog *view = nullptr;
    QTRY_VERIFY((view = dialog.findChild<admin::FeedbackTextDialog *>()) && view->isVisible());
    QTRY_VERIFY(view->isFilled());
    // The override stood before the first letter, so the text can start with "Thanks" only if it
    // was taken out.
    QVERIFY(view->view()->toPlainText().startsWith(u"Thanks, this is fixed"_s));
    QCOMPARE(controls(view->view()->toPlainText()), 0);
}

// A first load that fails has nothing to show and offers a retry; a silent reload that fails
// leaves the list as it was.
void TestFeedbackDialogs::failedLoadShowsRetryButSilentLoadKeepsList()
{
    Screens s;
    s.rig.routes().addTicket(s.code(), u"Kept on screen"_s);
    s.rig.routes().setMode(Mode::html);
    admin::MyFeedbackDialog dialog(s.screens);
    dialog.show();
    QTRY_VERIFY(dialog.loadFailed());
    QVERIFY(dialog.retryButton()->isVisible());
    // A failed load must not move the seen mark, or replies that were never shown would count as
    // read.
    QCOMPARE(s.settings.state().feedbackLastSeenReplyId, 0);

    s.rig.routes().setMode(Mode::good);
    dialog.retryButton()->click();
    QTRY_COMPARE(dialog.cards().size(), 1);
    QVERIFY(!dialog.loadFailed());

    s.rig.routes().setMode(Mode::unreachable);
    // True makes the reload silent, so the failure isn't shown over the list.
    QCoro::waitFor(dialog.reloadMyFeedback(true));
    QVERIFY(!dialog.loadFailed());
    QCOMPARE(dialog.tickets().size(), 1);
    QCOMPARE(dialog.reloadTimer().interval(), int(testing::FeedbackRig::shortTimings().listReload.count()));
    // The failure must not end the regular reloading: the timer is set again to its usual
    // interval.
    QVERIFY(dialog.reloadTimer().isActive());
}

void TestFeedbackDialogs::replySendsOnlyTwoCharactersOrMore()
{
    Screens s;
    const qint64 id = s.rig.routes().addTicket(s.code(), u"Approved one"_s, u"approved"_s);
    QWidget window;
    window.show();
    auto *dialog = new admin::MyFeedbackDialog(s.screens, &window);
    dialog->show();
    QTRY_COMPARE(dialog->cards().size(), 1);
    dialog->cards().first()->replyButton()->click();
    admin::FeedbackReplyDialog *reply = nullptr;
    // The reply dialog is looked for among the visible top-level windows, as the card's button
    // gives no pointer to it.
    QTRY_VERIFY((reply = topLevel<admin::FeedbackReplyDialog>()));
    // One character after trimming, under the minimum of two. The dialog stays open and the button
    // doesn't turn busy.
    reply->field()->setPlainText(u" x "_s);
    reply->sendButton()->click();
    QVERIFY(reply->isVisible());
    QVERIFY(!reply->sendButton()->isBusy());
    const qsizetype callsBefore = s.rig.routes().requests().size();
    // Taken after the refused Send, so a count of one shows that it sent nothing.
    QCOMPARE(callsBefore, 1); // the first load only

    reply->field()->setPlainText(u"  ok, thanks  "_s);
    reply->sendButton()->click();
    QTRY_VERIFY(!topLevel<admin::FeedbackReplyDialog>());
    QCOMPARE(s.rig.routes().tickets().first().replies.last().content, u"ok, thanks"_s);
    QTRY_COMPARE(dialog->tickets().size(), 1);
    // The list loads again after the reply and then holds it; polled because that load ends after
    // the dialog has closed.
    QTRY_COMPARE(admin::feedbackReplies(dialog->tickets().first()).size(), 1);
    // The operator's own reply takes id 1 and is marked as seen, so it isn't taken for news later.
    QCOMPARE(s.settings.state().feedbackLastSeenReplyId, 1);
    Q_UNUSED(id);
}

void TestFeedbackDialogs::refusedDeleteSaysSoAndKeepsTheList()
{
    Screens s;
    s.rig.routes().addTicket(s.code(), u"Rejected one"_s, u"rejected"_s);
    QWidget window;
    window.resize(800, 600);
    window.show();
    auto *dialog = new admin::MyFeedbackDialog(s.screens, &window);
    dialog->show();
    QTRY_COMPARE(dialog->cards().size(), 1);

    // Switched only after the list has loaded, so just the delete is refused.
    s.rig.routes().setMode(Mode::refusing);
    dialog->cards().first()->deleteButton()->click();
    widgets::ConfirmDialog *question = nullptr;
    QTRY_VERIFY((question = topLevel<widgets::ConfirmDialog>()));
    question->confirmButton()->click();
    // The same mode shows the service's own message in the submission form; a refused delete shows
    // the general text.
    QTRY_COMPARE(widgets::currentMessageBarText(&window), u"Submission failed, please try again later."_s);
    QCOMPARE(dialog->cards().size(), 1);
    QCOMPARE(s.rig.routes().tickets().size(), 1);

    s.rig.routes().setMode(Mode::good);
    dialog->cards().first()->deleteButton()->click();
    // topLevel() passes over hidden windows, so this finds the new question and not the one
    // already answered.
    QTRY_VERIFY((question = topLevel<widgets::ConfirmDialog>()));
    question->confirmButton()->click();
    QTRY_VERIFY(dialog->emptyLabel()->isVisible());
    QVERIFY(s.rig.routes().tickets().isEmpty());

    // Its own close button ends it, with nothing left running.
    QPointer<admin::MyFeedbackDialog> closing = dialog;
    // Makes closing destroy the dialog. The deletion happens in the event loop, so it is polled
    // for, and the window then no longer owns a child to delete.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->closeButton()->button()->click();
    QTRY_VERIFY(!closing);
}

QTEST_MAIN(TestFeedbackDialogs)
#include "tst_ui_feedback_dialogs.moc"
