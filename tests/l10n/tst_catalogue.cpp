/*
 * Checks the message catalogue from three sides: the texts compiled into the program, the
 * formatting that puts values into them, and the generator that turns a schema and locale files
 * into a header. The text checks go through storedText(), which passes each placeholder's own name
 * as its value, so the result can be compared with the catalogue's wording. The scope test
 * switches the language at run time and counts the notifications. The generator test runs the
 * executable on a temporary copy of the locale files, with one thing changed per row.
 */
#include "l10n/app_localizations.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using l10n::AppLocalizations;
using l10n::CatalogueLocale;
using l10n::MessageId;

namespace {

// Thirteen entries against twelve names in localeFileNames: plain zh is a locale of its own but
// has no file in that list. A new language has to go into both lists, or the completeness test
// passes it by and the generator test runs without its file.
const QList<CatalogueLocale> allLocales = {
    CatalogueLocale::ar,
    CatalogueLocale::de,
    CatalogueLocale::en,
    CatalogueLocale::es,
    CatalogueLocale::fr,
    CatalogueLocale::it,
    CatalogueLocale::ja,
    CatalogueLocale::ko,
    CatalogueLocale::pt,
    CatalogueLocale::ru,
    CatalogueLocale::zh,
    CatalogueLocale::zhHans,
    CatalogueLocale::zhHant,
};

const QStringList localeFileNames = { u"ar"_s, u"de"_s, u"en"_s, u"es"_s, u"fr"_s, u"it"_s, u"ja"_s, u"ko"_s, u"pt"_s,
    u"ru"_s, u"zh_Hans"_s, u"zh_Hant"_s };

// Renders a message with each value replaced by its own placeholder, which gives back the stored text
// (less the isolates a right-to-left language puts around text values).
QString storedText(const AppLocalizations &catalogue, MessageId id)
{
    // A value named count becomes the text {count}. The list must be complete before the views are
    // taken and must live until formatMessage() returns, because a QStringView only points into
    // these strings.
    QStringList markers;
    for (const l10n::MessageValue &value : l10n::messageValues(id))
        markers << u"{%1}"_s.arg(value.name);
    QList<QStringView> views(markers.begin(), markers.end());
    return catalogue.formatMessage(id, views).remove(QChar(0x2068)).remove(QChar(0x2069));
}

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void givenTextsOfAllLanguages_data();
    void givenTextsOfAllLanguages();
    void valuesGoWhereTheLanguagePutsThem();
    void valueTextIsInsertedUnchanged();
    void rightToLeftSentencesIsolateTextValues_data();
    void rightToLeftSentencesIsolateTextValues();
    void everyLocaleIsComplete();
    void constantTextsShareStorage();
    void scopeSwitchesLanguage();
    void generatorRejectsInconsistentCatalogue_data();
    void generatorRejectsInconsistentCatalogue();
};

// Four messages in 13 locales give 52 rows: eleven entries of the table serve one locale each, and
// the zhHans entry also serves plain zh. Line breaks, quotation marks and spacing are compared
// too, so changing them in a locale file means changing them here.
void TestCatalogue::givenTextsOfAllLanguages_data()
{
    QTest::addColumn<CatalogueLocale>("locale");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    struct Row {
        CatalogueLocale locale;
        QString deleteGroupConfirm, scanFinishedDevicesFound, logComputersRemoved, logRefreshDone;
    };
    const QList<Row> rows = {
        { CatalogueLocale::ar, u"حذف \"{name}\"؟\nسيتم إلغاء تعيين {count} جهاز عرض."_s,
            u"اكتمل {scan}: تم العثور على {count} جهاز"_s, u"تمت إزالة أجهزة كمبيوتر: {count}"_s,
            u"اكتمل التحديث: {online} متصل، {booting} قيد التشغيل، {offline} غير متصل"_s },
        { CatalogueLocale::de, u"„{name}“ löschen?\n{count} Projektor(en) werden freigegeben."_s,
            u"{scan} abgeschlossen: {count} Gerät(e) gefunden"_s, u"Computer entfernt: {count}"_s,
            u"Statusaktualisierung abgeschlossen: {online} online, {booting} startend, {offline} offline"_s },
        { CatalogueLocale::en, u"Delete \"{name}\"?\n{count} projector(s) will be unassigned."_s,
            u"{scan} finished: {count} device(s) found"_s, u"Computers removed: {count}"_s,
            u"Refresh complete: {online} online, {booting} starting, {offline} offline"_s },
        { CatalogueLocale::es, u"¿Eliminar «{name}»?\n{count} proyector(es) quedarán sin asignar."_s,
            u"{scan} finalizado: {count} dispositivo(s) encontrado(s)"_s, u"Equipos eliminados: {count}"_s,
            u"Actualización completada: {online} en línea, {booting} iniciando, {offline} sin conexión"_s },
        { CatalogueLocale::fr, u"Supprimer « {name} » ?\n{count} projecteur(s) seront désassignés."_s,
            u"{scan} terminé : {count} appareil(s) trouvé(s)"_s, u"Ordinateurs supprimés : {count}"_s,
            u"Actualisation terminée : {online} en ligne, {booting} en démarrage, {offline} hors ligne"_s },
        { CatalogueLocale::it, u"Eliminare \"{name}\"?\n{count} proiettori verranno rimossi dal gruppo."_s,
            u"{scan} completata: {count} dispositivi trovati"_s, u"Computer rimossi: {count}"_s,
            u"Aggiornamento completato: {online} online, {booting} in avvio, {offline} offline"_s },
        { CatalogueLocale::ja, u"「{name}」を削除しますか？\n{count} 台のプロジェクターの割り当てが解除されます。"_s,
            u"{scan} が完了しました：{count} 台のデバイスが見つかりました"_s,
            u"コンピューターを削除しました：{count}"_s,
            u"更新完了：オンライン {online}、起動中 {booting}、オフライン {offline}"_s },
        { CatalogueLocale::ko, u"\"{name}\"을(를) 삭제하시겠습니까?\n프로젝터 {count}대의 그룹 지정이 해제됩니다."_s,
            u"{scan} 완료: 기기 {count}대 발견"_s, u"컴퓨터 제거됨: {count}"_s,
            u"새로 고침 완료: 온라인 {online}, 시작 중 {booting}, 오프라인 {offline}"_s },
        { CatalogueLocale::pt, u"Excluir \"{name}\"?\n{count} projetor(es) ficará(ão) sem atribuição."_s,
            u"{scan} concluída: {count} dispositivo(s) encontrado(s)"_s, u"Computadores removidos: {count}"_s,
            u"Atualização concluída: {online} online, {booting} iniciando, {offline} offline"_s },
        { CatalogueLocale::ru, u"Удалить «{name}»?\n{count} проектор(ов) останется без группы."_s,
            u"{scan} завершено: найдено устройств — {count}"_s, u"Компьютеры удалены: {count}"_s,
            u"Обновление завершено: {online} в сети, {booting} запускается, {offline} не в сети"_s },
        { CatalogueLocale::zhHant, u"確定要刪除 \"{name}\" 嗎？\n將有 {count} 台投影機被取消指派。"_s,
            u"{scan}完成：發現 {count} 台設備"_s, u"刪除電腦：{count} 台"_s,
            u"重新整理狀態完成：線上 {online} 台，啟動中 {booting} 台，離線 {offline} 台"_s },
        { CatalogueLocale::zhHans, u"确定要删除 \"{name}\" 吗？\n将有 {count} 台投影机被取消分配。"_s,
            u"{scan}完成：发现 {count} 台设备"_s, u"删除电脑：{count} 台"_s,
            u"刷新状态完成：在线 {online} 台，启动中 {booting} 台，离线 {offline} 台"_s },
    };
    for (const Row &row : rows) {
        const QList<CatalogueLocale> locales = row.locale == CatalogueLocale::zhHans
            ? QList<CatalogueLocale> { CatalogueLocale::zhHans, CatalogueLocale::zh }
            : QList<CatalogueLocale> { row.locale };
        for (CatalogueLocale locale : locales) {
            const int n = int(locale);
            QTest::addRow("%d deleteGroupConfirm", n) << locale << u"deleteGroupConfirm"_s << row.deleteGroupConfirm;
            QTest::addRow("%d scanFinishedDevicesFound", n)
                << locale << u"scanFinishedDevicesFound"_s << row.scanFinishedDevicesFound;
            QTest::addRow("%d logComputersRemoved", n) << locale << u"logComputersRemoved"_s << row.logComputersRemoved;
            QTest::addRow("%d logRefreshDone", n) << locale << u"logRefreshDone"_s << row.logRefreshDone;
        }
    }
}

void TestCatalogue::givenTextsOfAllLanguages()
{
    QFETCH(CatalogueLocale, locale);
    QFETCH(QString, key);
    QFETCH(QString, text);
    // The id is dereferenced directly, so the table may hold only keys that the catalogue knows.
    QCOMPARE(storedText(AppLocalizations(locale), *l10n::messageIdForKey(key)), text);
}

void TestCatalogue::valuesGoWhereTheLanguagePutsThem()
{
    // German puts the name first; Chinese writes the counter word after the number.
    QCOMPARE(AppLocalizations(CatalogueLocale::de).deleteConfirmAlt(u"Bühne links"), u"„Bühne links“ löschen?"_s);
    QCOMPARE(AppLocalizations(CatalogueLocale::zhHans).logComputersRemoved(3), u"删除电脑：3 台"_s);
    QCOMPARE(AppLocalizations(CatalogueLocale::en).logComputersRemoved(-2), u"Computers removed: -2"_s);

    // A language that writes the values in the opposite order of the accessor's parameters.
    const char16_t text[] = u"-- ← ";
    // Each piece gives an offset into text, a length and the index of a value, with -1 for no
    // value. {0, 0, 1} adds no text and value 1, "second"; {2, 3, -1} adds the three characters
    // from offset 2, " ← "; {0, 0, 0} adds value 0, "first". The two hyphens before offset 2
    // belong to no piece and must not appear.
    const l10n::detail::Piece pieces[] = { { 0, 0, 1 }, { 2, 3, -1 }, { 0, 0, 0 } };
    const l10n::detail::Entry entries[] = { { 0, 0, 0, 3 } };
    const l10n::detail::LocaleTexts reversed { text, entries, pieces };
    const QStringView values[] = { u"first", u"second" };
    QCOMPARE(l10n::detail::formatPieces(reversed, MessageId(0), values), u"second ← first"_s);
}

// Values are data even when they look like placeholders. Replacing one name after another would
// break this: in scanRange, inserting "{end}" as the start and then replacing {end} would give "%1
// - %1" instead of "{end} - %1".
void TestCatalogue::valueTextIsInsertedUnchanged()
{
    const AppLocalizations en(CatalogueLocale::en);
    QCOMPARE(en.deleteGroupConfirm(u"%1 {count} {name} %2", 4),
        u"Delete \"%1 {count} {name} %2\"?\n4 projector(s) will be unassigned."_s);
    QCOMPARE(en.scanRange(u"{end}", u"%1"), u"Scan range: {end} - %1"_s);
}

void TestCatalogue::rightToLeftSentencesIsolateTextValues_data()
{
    QTest::addColumn<CatalogueLocale>("locale");
    QTest::addColumn<bool>("isolated");
    QTest::newRow("ar") << CatalogueLocale::ar << true;
    QTest::newRow("en") << CatalogueLocale::en << false;
    QTest::newRow("ja") << CatalogueLocale::ja << false;
}

// In Arabic a text value (a path, an address, a name) stands between a first-strong isolate and
// its end, so that it keeps its own direction inside the sentence; a number needs none. Left-to-right
// languages keep their values as they are.
void TestCatalogue::rightToLeftSentencesIsolateTextValues()
{
    QFETCH(CatalogueLocale, locale);
    QFETCH(bool, isolated);
    const AppLocalizations catalogue(locale);
    const QString path = u"/home/operator/evening.brixo"_s;
    const QString saved = catalogue.logFileNotSaved(path, u"disk full"_s);
    const QString isolatedPath = QChar(0x2068) + path + QChar(0x2069);
    QCOMPARE(saved.contains(isolatedPath), isolated);
    QVERIFY(saved.contains(path));
    // The message takes two text values, the path and the reason, so Arabic needs two isolates.
    // Start marks (U+2068) and end marks (U+2069) are counted separately, which also catches an
    // isolate left open.
    QCOMPARE(saved.count(QChar(0x2068)), isolated ? 2 : 0);
    QCOMPARE(saved.count(QChar(0x2069)), isolated ? 2 : 0);
    QVERIFY(!catalogue.logComputersRemoved(3).contains(QChar(0x2068)));
}

// Renders each message in each locale to find empty texts and lost placeholders, then compares the
// aliases with the messages they stand for.
void TestCatalogue::everyLocaleIsComplete()
{
    const AppLocalizations english(CatalogueLocale::en);
    for (CatalogueLocale locale : allLocales) {
        const AppLocalizations catalogue(locale);
        for (int i = 0; i < l10n::messageCount; ++i) {
            // Relies on the ids running from 0 to messageCount - 1 without gaps.
            const auto id = MessageId(i);
            const QString text = storedText(catalogue, id);
            QVERIFY2(!text.isEmpty(), qPrintable(l10n::messageKey(id).toString()));
            for (const l10n::MessageValue &value : l10n::messageValues(id))
                QVERIFY2(text.contains(u"{%1}"_s.arg(value.name)), qPrintable(l10n::messageKey(id).toString()));
        }
        // Aliases show the texts of the message they stand for.
        QCOMPARE(catalogue.editLabel(), catalogue.edit());
        QCOMPARE(catalogue.close(), catalogue.closeLabel());
        QCOMPARE(catalogue.delete_(), catalogue.deleteLabel());
        QCOMPARE(catalogue.cmdLabelBackColor(), catalogue.backColor());
        // One differing word is enough, since a language may share one of them with English; if
        // both were equal, the locale would most likely be showing English texts.
        if (locale != CatalogueLocale::en)
            QVERIFY(catalogue.cancel() != english.cancel() || catalogue.save() != english.save());
    }
    QCOMPARE(english.computerManagement(), u"Computer Management"_s);
    QCOMPARE(english.selectAllLabel(), u"Select All"_s);
}

// Compares the addresses of the characters, not the characters. Both temporary strings live until
// the comparison ends, so two separate copies would have to show two different addresses.
void TestCatalogue::constantTextsShareStorage()
{
    const AppLocalizations fr(CatalogueLocale::fr);
    QCOMPARE(fr.saveAs(), u"Enregistrer sous…"_s);
    // Both reads point at the compiled-in text: nothing was copied.
    QCOMPARE(fr.saveAs().constData(), fr.saveAs().constData());
}

void TestCatalogue::scopeSwitchesLanguage()
{
    QObject host;
    QObject child(&host);
    l10n::LocalizationScope scope({ u"en"_s, {}, {} }, &host);
    QCOMPARE(AppLocalizations::of(&child).cancel(), u"Cancel"_s);

    // The spy and the event filter come after the scope is built, so its first locale is not
    // counted.
    QSignalSpy changed(&scope, &l10n::LocalizationScope::changed);
    int languageChanges = 0;
    // Counts LanguageChange events whichever object they are sent to; returning false lets each
    // event go on to its receiver.
    struct Counter : QObject {
        int *count;
        explicit Counter(int *c)
            : count(c)
        {
        }
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::LanguageChange)
                ++*count;
            return false;
        }
    } counter(&languageChanges);
    QCoreApplication::instance()->installEventFilter(&counter);

    scope.setLocale({ u"de"_s, {}, {} });
    QCOMPARE(AppLocalizations::of(&child).cancel(), u"Abbrechen"_s);
    // No event loop is run between setLocale() and these checks, so the signal and the event must
    // have been delivered by the time it returns.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(languageChanges, 1);

    // Setting the current locale again must leave both counts at 1, so that nothing is told to
    // retranslate without a change.
    scope.setLocale({ u"de"_s, {}, {} });
    QCOMPARE(changed.count(), 1);
    QCOMPARE(languageChanges, 1);
    QCoreApplication::instance()->removeEventFilter(&counter);
}

// Each row changes one key of one locale file and names the part of the error output to look for.
// An empty report means the generator must succeed, and an empty key removes the whole file.
void TestCatalogue::generatorRejectsInconsistentCatalogue_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("text"); // undefined: remove the key
    QTest::addColumn<QString>("reported");

    // The control row: its file is parsed and written back as in the rows that change a key, so
    // the rewriting itself is shown to do no harm.
    QTest::newRow("consistent") << u"de"_s << u"cancel"_s << QJsonValue(u"Abbrechen"_s) << QString();
    QTest::newRow("missing key") << u"ja"_s << u"scan"_s << QJsonValue(QJsonValue::Undefined)
                                 << u"ja: 1 of %1 keys missing: scan"_s.arg(l10n::messageCount);
    // The report lists the names sorted, {count, nom}, although nom comes first in the text.
    QTest::newRow("placeholder renamed") << u"fr"_s << u"deleteGroupConfirm"_s << QJsonValue(u"{nom} {count}"_s)
                                         << u"fr: \"deleteGroupConfirm\" uses placeholders {count, nom}"_s;
    QTest::newRow("placeholder dropped") << u"en"_s << u"scanRange"_s << QJsonValue(u"Scan range: {start}"_s)
                                         << u"the schema declares {end, start}"_s;
    // An alias shows the text of another message, so a text of its own under its key is an error.
    QTest::newRow("alias with text") << u"ko"_s << u"saveLabel"_s << QJsonValue(u"저장"_s)
                                     << u"ko: \"saveLabel\" is an alias of \"save\" and must have no text"_s;
    QTest::newRow("locale file missing") << u"ru"_s << QString() << QJsonValue(QJsonValue::Undefined)
                                         << u"ru: locale file"_s;
}

// Works on a copy in a temporary folder, which is deleted with its content when the test returns,
// so the source tree is only read.
void TestCatalogue::generatorRejectsInconsistentCatalogue()
{
    QFETCH(QString, file);
    QFETCH(QString, key);
    QFETCH(QJsonValue, text);
    QFETCH(QString, reported);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir source(QStringLiteral(KESTRAVA_SOURCE_DIR "/l10n"));
    QDir(dir.path()).mkpath(u"locales"_s);
    for (const QString &name : localeFileNames)
        QVERIFY(
            QFile::copy(source.filePath(u"locales/%1.json"_s.arg(name)), dir.filePath(u"locales/%1.json"_s.arg(name))));
    const QString path = dir.filePath(u"locales/%1.json"_s.arg(file));
    if (key.isEmpty()) {
        QVERIFY(QFile::remove(path));
    } else {
        // The file object lives in this block only. Leaving the block closes it and writes out
        // what is still buffered, before the generator starts reading.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QJsonObject object = QJsonDocument::fromJson(f.readAll()).object();
        f.close();
        if (text.isUndefined())
            object.remove(key);
        else
            object.insert(key, text);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(object).toJson());
    }

    QProcess generator;
    // The arguments are the schema, the locale folder and the output folder. The schema comes
    // straight from the source tree; only the locale files carry the row's change.
    generator.start(QStringLiteral(KESTRAVA_L10N_GENERATOR),
        { source.filePath(u"schema.json"_s), dir.filePath(u"locales"_s), dir.filePath(u"out"_s) });
    QVERIFY(generator.waitForFinished(60000));
    const QString errors = QString::fromUtf8(generator.readAllStandardError());
    if (reported.isEmpty()) {
        QCOMPARE(generator.exitCode(), 0);
        QVERIFY(QFile::exists(dir.filePath(u"out/generated_messages.h"_s)));
    } else {
        QCOMPARE(generator.exitCode(), 1);
        QVERIFY2(errors.contains(reported), qPrintable(errors));
        // A rejected catalogue must leave no header behind for a build to pick up.
        QVERIFY(!QFile::exists(dir.filePath(u"out/generated_messages.h"_s)));
    }
}

// No windows are needed, so a QCoreApplication is enough. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
