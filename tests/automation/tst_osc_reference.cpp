/*
 * Checks the HTML page that documents the OSC addresses, and the service that writes it to the
 * user folder and opens it. The page is compared with the command map the server uses, so the two
 * cannot drift apart unnoticed. Opening goes through a recording UrlOpener, which keeps a browser
 * from starting and lets a test play the system's refusal. The failure cases read the reason from
 * the captured console messages.
 */
#include "automation/osc_command_map.h"
#include "automation/osc_reference.h"
#include "platform/url_opener.h"
#include "tests/support/message_capture.h"
#include "tests/support/temporary_folders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the system's URL opener: it notes each URL in order of the calls and answers with
// `result`, which a test sets to false to play a refusal.
class RecordingOpener final : public platform::UrlOpener {
public:
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return result;
    }
    QList<QUrl> opened;
    bool result = true;
};

// An unreadable file gives an empty string, which cannot pass for the page, since that begins with
// its doctype.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestOscReference : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pageListsExactlyTheCommandPathsBySection()
    {
        const QString page = automation::oscReferenceHtml();
        QStringList listed;
        // Matches a table row whose first cell holds nothing but a code element and captures the
        // path in it.
        static const QRegularExpression cell(u"<tr><td><code>([^<]*)</code></td>"_s);
        for (auto it = cell.globalMatch(page); it.hasNext();)
            listed << it.next().captured(1);

        // By section; within a section in the map's order; the fades under the shutter.
        QStringList expected;
        // Walks the families by their numeric value, with quadPixel as the last. A family added
        // behind it would be missing from the expected list, so this bound has to move with the
        // enum.
        for (int family = 0; family <= int(automation::OscCommandFamily::quadPixel); ++family) {
            for (const automation::OscCommand &entry : automation::oscCommandMap()) {
                if (int(entry.family) == family)
                    expected << entry.path;
            }
        }
        // The status addresses are not in the command map. They close the page and are written in
        // full, where commands appear as the path behind the target.
        expected << u"/brixo/status/online"_s << u"/brixo/status/offline"_s << u"/brixo/status/warning"_s;
        QCOMPARE(listed, expected);
        // With the zero fade directly behind the shutter's last path, the fades are shown to
        // belong to the shutter's section.
        QCOMPARE(listed.indexOf(u"shutter-fade-in/0"_s), listed.indexOf(u"shutter/close"_s) + 1);
    }

    void pageIsSelfContained()
    {
        const QString page = automation::oscReferenceHtml();
        QVERIFY(page.startsWith(u"<!DOCTYPE html>"));
        QVERIFY(page.contains(u"<html lang=\"en\">"));
        QVERIFY(page.contains(u"<title>OSC Reference — kestrava</title>"));
        QVERIFY(!page.contains(u"<script"));
        QVERIFY(!page.contains(u"<img"));
        QVERIFY(!page.contains(u"<link"));
        // Rules out https too, and any web address in the plain text, so the page needs no
        // network.
        QVERIFY(!page.contains(u"http"));
        // Every link of the contents points at a section of the page.
        static const QRegularExpression link(u"href=\"#([^\"]+)\""_s);
        // The count guards the loop: if the expression matched nothing, the loop would pass
        // without having checked a single link.
        int links = 0;
        for (auto it = link.globalMatch(page); it.hasNext(); ++links)
            QVERIFY(page.contains(u"id=\""_s + it.next().captured(1) + u'"'));
        QCOMPARE(links, 16);
    }

    void openWritesThePageAndOpensItTwice()
    {
        testing::TemporaryFolders root;
        // A user folder with spaces in its name, as a user name with spaces gives.
        platform::Folders folders = root.folders();
        // Nothing in this test creates this nested folder, so the service has to make it before it
        // can write.
        folders.user = QDir(root.root()).filePath(u"Ada Lovelace/kestrava"_s);
        RecordingOpener opener;
        automation::DocsService docs(folders, opener);

        QVERIFY(docs.openOscReference().opened);
        // The second call finds the file in place and has to overwrite it without complaint.
        QVERIFY(docs.openOscReference().opened);
        const QString path = QDir(folders.user).filePath(u"osc_reference.html"_s);
        QCOMPARE(automation::oscReferenceFilePath(folders), path);
        // fromLocalFile takes care of the spaces in the path, which a URL put together from plain
        // text would not.
        QCOMPARE(opener.opened, (QList<QUrl> { QUrl::fromLocalFile(path), QUrl::fromLocalFile(path) }));
        QCOMPARE(readFile(path), automation::oscReferenceHtml());
    }

    void failuresGoToTheConsole()
    {
        testing::TemporaryFolders root;
        platform::Folders folders = root.folders();
        // The user folder's place is taken by a file.
        folders.user = QDir(root.root()).filePath(u"blocked"_s);
        // Opening for writing and closing again leaves an empty file, under which no folder can be
        // made.
        QFile blocker(folders.user);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        RecordingOpener opener;
        testing::MessageCapture capture;
        // Writing fails first, so the opener must not be reached: it would show a page that is not
        // there.
        const automation::OscReferenceOpening unwritten = automation::DocsService(folders, opener).openOscReference();
        QVERIFY(!unwritten.written);
        QVERIFY(!unwritten.error.isEmpty());
        QCOMPARE(capture.lines().size(), 1);
        QVERIFY(capture.lines().first().startsWith(u"DocsService: error opening OSC reference — "_s));
        QVERIFY(opener.opened.isEmpty());

        // The system refuses to open it.
        capture.clear();
        // The same opener now refuses, this time with a usable folder, so the page is written and
        // the opening alone fails. The result keeps the path, which lets the user be told where
        // the page lies.
        opener.result = false;
        const automation::OscReferenceOpening unopened
            = automation::DocsService(root.folders(), opener).openOscReference();
        QVERIFY(unopened.written && !unopened.opened);
        QCOMPARE(unopened.path, automation::oscReferenceFilePath(root.folders()));
        QCOMPARE(capture.lines(),
            QStringList { u"DocsService: error opening OSC reference — the system could not open "_s
                + QDir::toNativeSeparators(automation::oscReferenceFilePath(root.folders())) });
    }
};

QTEST_GUILESS_MAIN(TestOscReference)
#include "tst_osc_reference.moc"
