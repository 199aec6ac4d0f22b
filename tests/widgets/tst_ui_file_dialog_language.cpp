// Qt's own file dialog in the chosen language: the listing's sizes, dates and folder type follow
// the default locale and the catalogue, not the system's language, and the path box reads a path
// left to right.
#include "widgets/file_dialog_language.h"

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestFileDialogLanguage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listingFollowsTheChosenLanguage_data();
    void listingFollowsTheChosenLanguage();
};

// Each row pairs a locale with the word the listing must show for a folder. The test hands that
// word to followProgramLanguage itself, so a match shows that it reaches the type column.
void TestFileDialogLanguage::listingFollowsTheChosenLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("folderType");
    QTest::newRow("de") << u"de"_s << u"Ordner"_s;
    QTest::newRow("ar") << u"ar"_s << u"\u0645\u062c\u0644\u062f"_s;
    QTest::newRow("ja") << u"ja"_s << u"\u30d5\u30a9\u30eb\u30c0\u30fc"_s;
}

void TestFileDialogLanguage::listingFollowsTheChosenLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, folderType);
    const QLocale language(locale);
    QLocale::setDefault(language);
    // The default locale belongs to the whole process, so the guard puts the C locale back even
    // when a failed check returns early.
    const auto back = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(u"shows"_s));
    QFile project(folder.filePath(u"evening.brixo"_s));
    QVERIFY(project.open(QIODevice::WriteOnly));
    // 3000 / 1024 is about 2.93, so the size text needs a decimal separator, which German writes
    // as a comma and Japanese as a point.
    QVERIFY(project.write(QByteArray(3000, 'x')) == 3000);
    project.close();

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    widgets::followProgramLanguage(dialog, folderType);
    dialog.setDirectory(folder.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // A file dialog has no proxy model until one is set, so a non-null one here was installed by
    // followProgramLanguage.
    QAbstractProxyModel *listing = dialog.proxyModel();
    QVERIFY(listing);
    auto *files = qobject_cast<QFileSystemModel *>(listing->sourceModel());
    QVERIFY(files);
    const QModelIndex root = listing->mapFromSource(files->index(folder.path()));
    // The file system model reads a folder in a background thread, so the two rows may arrive
    // after the window is up.
    QTRY_COMPARE(listing->rowCount(root), 2);
    // Finds the entry by path in the source model, moves to the column (1 size, 2 type, 3 date)
    // and maps back, so that data() is read through the proxy.
    const auto cell = [&](const QString &name, int column) {
        const QModelIndex source = files->index(QDir(folder.path()).filePath(name));
        return listing->mapFromSource(source.siblingAtColumn(column));
    };
    const QModelIndex shows = cell(u"shows"_s, 0);
    const QModelIndex file = cell(u"evening.brixo"_s, 0);
    QCOMPARE(listing->data(cell(u"shows"_s, 2)).toString(), folderType);
    QCOMPARE(listing->data(cell(u"evening.brixo"_s, 1)).toString(), language.formattedDataSize(3000));
    // The time itself comes from the model, so this checks only how it is written.
    QCOMPARE(listing->data(cell(u"evening.brixo"_s, 3)).toString(),
        language.toString(files->lastModified(listing->mapToSource(file)), QLocale::ShortFormat));
    QCOMPARE(listing->data(cell(u"shows"_s, 3)).toString(),
        language.toString(files->lastModified(listing->mapToSource(shows)), QLocale::ShortFormat));

    // The path box: the folder's path, whole and left to right, in any window direction.
    auto *path = dialog.findChild<QComboBox *>(u"lookInCombo"_s);
    QVERIFY(path);
    const QString shown = path->currentText();
    // U+2066 opens a left-to-right isolate and U+2069 closes it, which keeps the separators in
    // order inside right-to-left text.
    QCOMPARE(shown, QChar(0x2066) + QDir::toNativeSeparators(folder.path()) + QChar(0x2069));
}

QTEST_MAIN(TestFileDialogLanguage)
#include "tst_ui_file_dialog_language.moc"
