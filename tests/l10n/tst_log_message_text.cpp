/*
 * Checks that an event-log entry, stored as a message key with named values, is turned into a
 * sentence when it is shown. The table passes stored messages and a locale to
 * translateLogMessage() and compares the whole text, including entries with unknown keys or absent
 * values. The last test renders one stored entry before and after a change of language.
 */
#include "l10n/log_message_text.h"

#include <QTest>

using namespace Qt::StringLiterals;
using core::LogMessage;
using l10n::AppLocalizations;
using l10n::CatalogueLocale;

class TestLogMessageText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rendersStoredMessage_data();
    void rendersStoredMessage();
    void rendersInTheCurrentLanguage();
};

void TestLogMessageText::rendersStoredMessage_data()
{
    QTest::addColumn<CatalogueLocale>("locale");
    QTest::addColumn<LogMessage>("message");
    QTest::addColumn<QString>("text");

    // A value can itself be a message. It is rendered in the same language as the outer one:
    // "Input HDMI 1" in English, "Eingang HDMI 1" in German.
    const LogMessage hdmi { u"cmdLabelInput"_s, { { u"name"_s, u"HDMI 1"_s } } };
    QTest::newRow("nested command label")
        << CatalogueLocale::en << LogMessage { u"logCommandSent"_s, { { u"label"_s, hdmi } } }
        << u"Sent: Input HDMI 1"_s;
    QTest::newRow("nested label in German")
        << CatalogueLocale::de << LogMessage { u"logCommandFailed"_s, { { u"label"_s, hdmi } } }
        << u"Fehlgeschlagen: Eingang HDMI 1"_s;
    // The key raw shows its text value as it stands, so the %1 in the command must survive being
    // inserted twice.
    QTest::newRow("raw label keeps the command")
        << CatalogueLocale::fr
        << LogMessage { u"logOscSent"_s,
               { { u"target"_s, u"group"_s },
                   { u"label"_s, LogMessage { u"raw"_s, { { u"text"_s, u"VXX:ABC=%1"_s } } } } } }
        << u"OSC → VXX:ABC=%1 (group)"_s;
    // Values are matched by name: offline is stored first here but comes last in the sentence.
    QTest::newRow("integers as digits") << CatalogueLocale::en
                                        << LogMessage { u"logRefreshDone"_s,
                                               { { u"offline"_s, 0 }, { u"online"_s, 12 }, { u"booting"_s, -1 } } }
                                        << u"Refresh complete: 12 online, -1 starting, 0 offline"_s;
    QTest::newRow("counter word after the number")
        << CatalogueLocale::zhHant << LogMessage { u"logComputersRemoved"_s, { { u"count"_s, 3 } } }
        << u"刪除電腦：3 台"_s;
    QTest::newRow("alias key") << CatalogueLocale::de << LogMessage { u"cmdLabelBackColor"_s, {} }
                               << u"Hintergrundfarbe"_s;
    QTest::newRow("value holding a placeholder")
        << CatalogueLocale::en << LogMessage { u"logSchedulerRan"_s, { { u"name"_s, u"{name} %1"_s } } }
        << u"[Scheduler] \"{name} %1\""_s;
    QTest::newRow("unknown key shows itself")
        << CatalogueLocale::de << LogMessage { u"logFromANewerWriter"_s, { { u"name"_s, u"x"_s } } }
        << u"logFromANewerWriter"_s;
    // The catalogue does have a text for cancel, but the key is not one of the log's, so it is
    // shown untranslated like an unknown key.
    QTest::newRow("screen message is not an event-log key")
        << CatalogueLocale::de << LogMessage { u"cancel"_s, {} } << u"cancel"_s;
    QTest::newRow("missing value renders empty")
        << CatalogueLocale::en << LogMessage { u"logHardwareError"_s, {} } << u"Hardware error: "_s;
}

void TestLogMessageText::rendersStoredMessage()
{
    QFETCH(CatalogueLocale, locale);
    QFETCH(LogMessage, message);
    QFETCH(QString, text);
    QCOMPARE(l10n::translateLogMessage(AppLocalizations(locale), message), text);
}

// The entry holds no finished sentence, so the same object reads in French once the scope has
// changed; the name inside it stays as stored.
void TestLogMessageText::rendersInTheCurrentLanguage()
{
    QObject host;
    l10n::LocalizationScope scope({ u"en"_s, {}, {} }, &host);
    const LogMessage stored { u"logWakeTimeout"_s, { { u"name"_s, u"Media server"_s } } };
    QCOMPARE(l10n::translateLogMessage(scope.localizations(), stored),
        u"Media server did not come online within the time limit"_s);
    scope.setLocale({ u"fr"_s, {}, {} });
    QCOMPARE(l10n::translateLogMessage(scope.localizations(), stored),
        u"Media server n'est pas passé en ligne dans le délai imparti"_s);
}

QTEST_GUILESS_MAIN(TestLogMessageText)
#include "tst_log_message_text.moc"
