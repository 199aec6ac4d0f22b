/*
 * Checks how a language is chosen, from the operator's setting and the system's preferred locales
 * down to the catalogue and the fonts. The main table turns system tags into locales with tags(),
 * resolves them together with a setting, and loads the catalogue for the result. The other tests
 * cover single steps: recognising Traditional Chinese, ordering the fallback fonts, refusing an
 * unsupported language and parsing tags. Settings and system tags are read by different rules,
 * which shows most clearly for Chinese.
 */
#include "l10n/app_localizations.h"

#include <QTest>

using namespace Qt::StringLiterals;
using l10n::AppLocale;

namespace {

QList<AppLocale> tags(const QStringList &list)
{
    QList<AppLocale> locales;
    for (const QString &tag : list)
        locales << l10n::localeFromLanguageTag(tag);
    return locales;
}

} // namespace

class TestLocaleResolution : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resolvesSettingAndSystem_data();
    void resolvesSettingAndSystem();
    void traditionalChinese_data();
    void traditionalChinese();
    void fontFallbacks();
    void lookupRejectsUnsupportedLanguage();
    void parsesSystemTags();
};

// One row per situation: the localeCode setting, the system's preferred locales, the locale chosen.
void TestLocaleResolution::resolvesSettingAndSystem_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("system");
    QTest::addColumn<QString>("resolved");

    QTest::newRow("system, none preferred") << u"system"_s << QStringList() << u"en"_s;
    QTest::newRow("empty setting follows system") << QString() << QStringList { u"de-DE"_s } << u"de"_s;
    QTest::newRow("unsupported first entry skipped")
        << u"system"_s << QStringList { u"nl-NL"_s, u"de-AT"_s } << u"de"_s;
    QTest::newRow("only unsupported") << u"system"_s << QStringList { u"nl-NL"_s } << u"en"_s;
    QTest::newRow("zh-TW then en") << u"system"_s << QStringList { u"zh-TW"_s, u"en-US"_s } << u"zh-Hant"_s;
    QTest::newRow("zh-HK") << u"system"_s << QStringList { u"zh-HK"_s } << u"zh-Hant"_s;
    QTest::newRow("zh-MO") << u"system"_s << QStringList { u"zh-MO"_s } << u"zh-Hant"_s;
    // A region that is not Traditional leads to the plain zh entry, not to zh-Hans; the latter is
    // chosen when the tag names the script, as in the zh-Hans-HK row below.
    QTest::newRow("zh-CN") << u"system"_s << QStringList { u"zh-CN"_s } << u"zh"_s;
    QTest::newRow("plain zh") << u"system"_s << QStringList { u"zh"_s } << u"zh"_s;
    QTest::newRow("script decides before region") << u"system"_s << QStringList { u"zh-Hans-HK"_s } << u"zh-Hans"_s;
    // A system tag may write the script in any case. A locale built by hand is taken literally:
    // with the script "hant" it is not Traditional, and its lookup loads plain zh.
    QTest::newRow("lower-case script") << u"system"_s << QStringList { u"zh-hant"_s } << u"zh-Hant"_s;
    QTest::newRow("first supported wins over later zh")
        << u"system"_s << QStringList { u"en-GB"_s, u"zh-TW"_s } << u"en"_s;
    QTest::newRow("upper-case language") << u"system"_s << QStringList { u"FR-CA"_s } << u"fr"_s;
    QTest::newRow("setting overrides system") << u"de"_s << QStringList { u"zh-TW"_s } << u"de"_s;
    QTest::newRow("setting zh") << u"zh"_s << QStringList { u"en-US"_s } << u"zh"_s;
    QTest::newRow("setting zh-Hant") << u"zh-Hant"_s << QStringList() << u"zh-Hant"_s;
    // In a setting the second part is read as a script. TW is not Hant, so the result is plain zh,
    // while the same tag from the system gives zh-Hant.
    QTest::newRow("setting zh-TW is a script, not a region") << u"zh-TW"_s << QStringList() << u"zh"_s;
    QTest::newRow("setting zh-Hant-TW ignores the third part") << u"zh-Hant-TW"_s << QStringList() << u"zh-Hant"_s;
    // An unsupported setting goes straight to English; the system's German is not consulted.
    QTest::newRow("setting unsupported") << u"xx"_s << QStringList { u"de-DE"_s } << u"en"_s;
}

void TestLocaleResolution::resolvesSettingAndSystem()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, system);
    QFETCH(QString, resolved);

    const AppLocale locale = l10n::resolveLocaleSetting(setting, tags(system));
    QCOMPARE(locale.toLanguageTag(), resolved);
    QVERIFY(l10n::appSupportedLocales().contains(locale));
    // Plain zh and zh-Hans are separate entries with the same (Simplified) texts.
    const l10n::AppLocalizations catalogue = l10n::lookupAppLocalizations(locale);
    const QString simplified = l10n::AppLocalizations(l10n::CatalogueLocale::zhHans).save();
    // Compares in both directions: zh and zh-Hans must show the Simplified text, and the other
    // results must not. A new row therefore needs a language whose text for save differs from the
    // Simplified one.
    QCOMPARE(catalogue.save() == simplified, resolved == u"zh"_s || resolved == u"zh-Hans"_s);
}

// The script decides first, and the region counts only when there is no script: zh-Hans-TW is not
// Traditional, zh-TW is. The language must be zh in either case.
void TestLocaleResolution::traditionalChinese_data()
{
    QTest::addColumn<AppLocale>("locale");
    QTest::addColumn<bool>("traditional");
    QTest::newRow("zh-Hant") << AppLocale { u"zh"_s, u"Hant"_s, {} } << true;
    QTest::newRow("zh-Hans-TW") << AppLocale { u"zh"_s, u"Hans"_s, u"TW"_s } << false;
    QTest::newRow("zh-TW") << AppLocale { u"zh"_s, {}, u"TW"_s } << true;
    QTest::newRow("zh-CN") << AppLocale { u"zh"_s, {}, u"CN"_s } << false;
    QTest::newRow("lower-case script is not Hant") << AppLocale { u"zh"_s, u"hant"_s, {} } << false;
    QTest::newRow("ja-Hant is not Chinese") << AppLocale { u"ja"_s, u"Hant"_s, {} } << false;
}

void TestLocaleResolution::traditionalChinese()
{
    QFETCH(AppLocale, locale);
    QFETCH(bool, traditional);
    QCOMPARE(l10n::isTraditionalChineseLocale(locale), traditional);
}

// A language with a font of its own gets it in front of the ten common ones, without removing it
// from its later place. Korean thus has 11 entries with Noto Sans KR twice, and Arabic has 11 as
// well.
void TestLocaleResolution::fontFallbacks()
{
    const QStringList common
        = { u"Noto Sans SC"_s, u"Noto Sans TC"_s, u"Noto Sans JP"_s, u"Noto Sans KR"_s, u"Noto Sans Arabic"_s,
              u"Microsoft YaHei UI"_s, u"Microsoft YaHei"_s, u"Yu Gothic UI"_s, u"Malgun Gothic"_s, u"Segoe UI"_s };
    QCOMPARE(l10n::localeFontFallbacks({ u"de"_s, {}, {} }), common);
    QCOMPARE(l10n::localeFontFallbacks({ u"ko"_s, {}, {} }), QStringList { u"Noto Sans KR"_s } + common);
    QCOMPARE(l10n::localeFontFallbacks(*l10n::parseLocaleCode(u"zh")).first(), u"Noto Sans SC"_s);
    QCOMPARE(l10n::localeFontFallbacks(*l10n::parseLocaleCode(u"zh-Hant")).first(), u"Noto Sans TC"_s);
    // The font follows the system's own locale, unresolved: zh-TW is Traditional here.
    QCOMPARE(l10n::localeFontFallbacks(l10n::localeFromLanguageTag(u"zh-TW")).first(), u"Noto Sans TC"_s);
    QCOMPARE(l10n::localeFontFallbacks({ u"ar"_s, {}, {} }).size(), 11);
}

void TestLocaleResolution::lookupRejectsUnsupportedLanguage()
{
    // QFAIL is reached only when nothing was thrown. The message is compared by its beginning, so
    // more text may follow it.
    try {
        l10n::lookupAppLocalizations({ u"nl"_s, {}, u"NL"_s });
        QFAIL("no error for an unsupported language");
    } catch (const l10n::UnsupportedLocaleError &error) {
        QVERIFY(QString::fromStdString(error.what())
                    .startsWith(u"AppLocalizations.delegate failed to load unsupported locale \"nl-NL\"."_s));
    }
    QVERIFY(!l10n::isSupportedLocale({ u"nl"_s, {}, {} }));
    // Support depends on the language alone: an unlisted script and region do not make zh
    // unsupported.
    QVERIFY(l10n::isSupportedLocale({ u"zh"_s, u"Latn"_s, u"SG"_s }));
    // Any other script of zh still loads the plain Chinese entry.
    QCOMPARE(l10n::lookupAppLocalizations({ u"zh"_s, u"hant"_s, {} }).catalogueLocale(), l10n::CatalogueLocale::zh);
}

void TestLocaleResolution::parsesSystemTags()
{
    // Hyphen and underscore both separate the parts, and a region may be two letters or three
    // digits. The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(l10n::localeFromLanguageTag(u"zh-Hant-TW"), (AppLocale { u"zh"_s, u"Hant"_s, u"TW"_s }));
    QCOMPARE(l10n::localeFromLanguageTag(u"de_AT"), (AppLocale { u"de"_s, {}, u"AT"_s }));
    QCOMPARE(l10n::localeFromLanguageTag(u"es-419"), (AppLocale { u"es"_s, {}, u"419"_s }));
    QCOMPARE(l10n::localeFromLanguageTag(u"en"), (AppLocale { u"en"_s, {}, {} }));
}

QTEST_GUILESS_MAIN(TestLocaleResolution)
#include "tst_locale_resolution.moc"
