/*
 * Turns locale settings and the operating system's language tags into one of the locales the
 * catalogue offers, and picks fonts for it. Tags are split into language, script and region, then
 * resolveAppLocale walks them in order of preference and returns the first that fits. Deprecated
 * codes are replaced before codes are compared. Chinese has rules of its own: the script decides
 * first, then the region. The lookup tables are function-local statics, built on first use and not
 * changed afterwards.
 */
#include "l10n/app_locale.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace l10n {
namespace {

using Replacements = QList<std::pair<QString, QString>>;

// An exact, case-sensitive search; a code that is not in the map comes back unchanged. The result
// is not looked up again, so one call makes at most one replacement.
QString replaced(const Replacements &map, const QString &code)
{
    const auto it = std::find_if(map.begin(), map.end(), [&](const auto &e) { return e.first == code; });
    return it == map.end() ? code : it->second;
}

// Deprecated language subtags with their preferred values (IANA language subtag registry).
QString replaceDeprecatedLanguage(const QString &code)
{
    // The keys are lower case, so "iw" becomes "he" while "IW" stays as it is; resolveAppLocale
    // lowers the code before it asks.
    static const Replacements map = {
        { u"in"_s, u"id"_s },
        { u"iw"_s, u"he"_s },
        { u"ji"_s, u"yi"_s },
        { u"jw"_s, u"jv"_s },
        { u"mo"_s, u"ro"_s },
        { u"aam"_s, u"aas"_s },
        { u"adp"_s, u"dz"_s },
        { u"aue"_s, u"ktz"_s },
        { u"ayx"_s, u"nun"_s },
        { u"bgm"_s, u"bcg"_s },
        { u"bjd"_s, u"drl"_s },
        { u"ccq"_s, u"rki"_s },
        { u"cjr"_s, u"mom"_s },
        { u"cka"_s, u"cmr"_s },
        { u"cmk"_s, u"xch"_s },
        { u"coy"_s, u"pij"_s },
        { u"cqu"_s, u"quh"_s },
        { u"drh"_s, u"khk"_s },
        { u"drw"_s, u"prs"_s },
        { u"gav"_s, u"dev"_s },
        { u"gfx"_s, u"vaj"_s },
        { u"ggn"_s, u"gvr"_s },
        { u"gti"_s, u"nyc"_s },
        { u"guv"_s, u"duz"_s },
        { u"hrr"_s, u"jal"_s },
        { u"ibi"_s, u"opa"_s },
        { u"ilw"_s, u"gal"_s },
        { u"jeg"_s, u"oyb"_s },
        { u"kgc"_s, u"tdf"_s },
        { u"kgh"_s, u"kml"_s },
        { u"koj"_s, u"kwv"_s },
        { u"krm"_s, u"bmf"_s },
        { u"ktr"_s, u"dtp"_s },
        { u"kvs"_s, u"gdj"_s },
        { u"kwq"_s, u"yam"_s },
        { u"kxe"_s, u"tvd"_s },
        { u"kzj"_s, u"dtp"_s },
        { u"kzt"_s, u"dtp"_s },
        { u"lii"_s, u"raq"_s },
        { u"lmm"_s, u"rmx"_s },
        { u"meg"_s, u"cir"_s },
        { u"mst"_s, u"mry"_s },
        { u"mwj"_s, u"vaj"_s },
        { u"myt"_s, u"mry"_s },
        { u"nad"_s, u"xny"_s },
        { u"ncp"_s, u"kdz"_s },
        { u"nnx"_s, u"ngv"_s },
        { u"nts"_s, u"pij"_s },
        { u"oun"_s, u"vaj"_s },
        { u"pcr"_s, u"adx"_s },
        { u"pmc"_s, u"huw"_s },
        { u"pmu"_s, u"phr"_s },
        { u"ppa"_s, u"bfy"_s },
        { u"ppr"_s, u"lcq"_s },
        { u"pry"_s, u"prt"_s },
        { u"puz"_s, u"pub"_s },
        { u"sca"_s, u"hle"_s },
        { u"skk"_s, u"oyb"_s },
        { u"tdu"_s, u"dtp"_s },
        { u"thc"_s, u"tpo"_s },
        { u"thx"_s, u"oyb"_s },
        { u"tie"_s, u"ras"_s },
        { u"tkk"_s, u"twm"_s },
        { u"tlw"_s, u"weo"_s },
        { u"tmp"_s, u"tyj"_s },
        { u"tne"_s, u"kak"_s },
        { u"tnf"_s, u"prs"_s },
        { u"tsf"_s, u"taj"_s },
        { u"uok"_s, u"ema"_s },
        { u"xba"_s, u"cax"_s },
        { u"xia"_s, u"acn"_s },
        { u"xkh"_s, u"waw"_s },
        { u"xsj"_s, u"suj"_s },
        { u"ybd"_s, u"rki"_s },
        { u"yma"_s, u"lrr"_s },
        { u"ymt"_s, u"mtm"_s },
        { u"yos"_s, u"zom"_s },
        { u"yuu"_s, u"yug"_s },
    };
    return replaced(map, code);
}

// Keys are upper case here, as region codes are written; resolveAppLocale raises the code first.
QString replaceDeprecatedRegion(const QString &code)
{
    static const Replacements map = {
        { u"BU"_s, u"MM"_s },
        { u"DD"_s, u"DE"_s },
        { u"FX"_s, u"FR"_s },
        { u"TP"_s, u"TL"_s },
        { u"YD"_s, u"YE"_s },
        { u"ZR"_s, u"CD"_s },
    };
    return replaced(map, code);
}

// Regions where Chinese without a stated script is taken as Traditional. Expects an upper-case
// code.
bool isTraditionalRegion(const QString &region)
{
    return region == u"TW"_s || region == u"HK"_s || region == u"MO"_s;
}

const QStringList &commonFallbackFonts()
{
    static const QStringList fonts = {
        u"Noto Sans SC"_s,
        u"Noto Sans TC"_s,
        u"Noto Sans JP"_s,
        u"Noto Sans KR"_s,
        u"Noto Sans Arabic"_s,
        u"Microsoft YaHei UI"_s,
        u"Microsoft YaHei"_s,
        u"Yu Gothic UI"_s,
        u"Malgun Gothic"_s,
        u"Segoe UI"_s,
    };
    return fonts;
}

// isLetter alone accepts letters of every alphabet, hence the ASCII bound. An empty text passes
// too, so callers check the length as well.
bool isAlpha(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isLetter() && c.unicode() < 0x80; });
}

bool isDigits(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit() && c.unicode() < 0x80; });
}

} // namespace

// Empty parts leave no stray hyphen: "zh" with no script and region "TW" gives "zh-TW".
QString AppLocale::toLanguageTag() const
{
    QStringList parts { languageCode };
    if (!scriptCode.isEmpty())
        parts << scriptCode;
    if (!countryCode.isEmpty())
        parts << countryCode;
    return parts.join(u'-');
}

const QList<AppLocale> &appSupportedLocales()
{
    static const QList<AppLocale> locales = {
        { u"ar"_s, {}, {} },
        { u"de"_s, {}, {} },
        { u"en"_s, {}, {} },
        { u"es"_s, {}, {} },
        { u"fr"_s, {}, {} },
        { u"it"_s, {}, {} },
        { u"ja"_s, {}, {} },
        { u"ko"_s, {}, {} },
        { u"pt"_s, {}, {} },
        { u"ru"_s, {}, {} },
        { u"zh"_s, {}, {} },
        { u"zh"_s, u"Hans"_s, {} },
        { u"zh"_s, u"Hant"_s, {} },
    };
    return locales;
}

// Reads the short form of the setting, a language with an optional script: "zh-Hant" gives "zh"
// and "Hant". The second part goes into scriptCode whatever it is, later parts are dropped, and
// countryCode stays empty. Tags that may carry a region go through localeFromLanguageTag instead.
std::optional<AppLocale> parseLocaleCode(QStringView code)
{
    if (code.isEmpty() || code == u"system")
        return std::nullopt;
    const QList<QStringView> parts = code.split(u'-');
    AppLocale locale { parts.at(0).toString(), {}, {} };
    if (parts.size() > 1)
        locale.scriptCode = parts.at(1).toString();
    return locale;
}

// Candidates without a match are passed over: "sv", then "de-AT" gives "de". The Chinese results
// and the final English one are returned without a look into `supported`.
AppLocale resolveAppLocale(const QList<AppLocale> &preferred, const QList<AppLocale> &supported)
{
    for (const AppLocale &candidate : preferred) {
        const QString language = replaceDeprecatedLanguage(candidate.languageCode.toLower());
        if (language == u"zh"_s) {
            const QString script = candidate.scriptCode.toLower();
            // A stated script outranks the region, so zh-Hans-HK stays Simplified. Any other
            // script, or none, falls through to the region: zh-TW gives zh-Hant, zh-CN plain zh.
            if (script == u"hant"_s)
                return { u"zh"_s, u"Hant"_s, {} };
            if (script == u"hans"_s)
                return { u"zh"_s, u"Hans"_s, {} };
            if (isTraditionalRegion(replaceDeprecatedRegion(candidate.countryCode.toUpper())))
                return { u"zh"_s, u"Hant"_s, {} };
            return { u"zh"_s, {}, {} };
        }
        // Only the language is compared, and the entry returned is the supported one, so the
        // candidate's script and region are lost.
        const auto match = std::find_if(supported.begin(), supported.end(),
            [&](const AppLocale &s) { return s.languageCode.toLower() == language; });
        if (match != supported.end())
            return *match;
    }
    return { u"en"_s, {}, {} };
}

// A fixed setting passes through the same rules as a list of one. If its language is not supported
// the result is English; the system's preferences are not tried.
AppLocale resolveLocaleSetting(QStringView localeCode, const QList<AppLocale> &systemPreferred)
{
    const std::optional<AppLocale> fixed = parseLocaleCode(localeCode);
    return fixed ? resolveAppLocale({ *fixed }) : resolveAppLocale(systemPreferred);
}

// The language list must be kept in step with appSupportedLocales and with the table in
// lookupAppLocalizations, which throws for a language it lacks.
bool isSupportedLocale(const AppLocale &locale)
{
    static const QStringList languages
        = { u"ar"_s, u"de"_s, u"en"_s, u"es"_s, u"fr"_s, u"it"_s, u"ja"_s, u"ko"_s, u"pt"_s, u"ru"_s, u"zh"_s };
    return languages.contains(replaceDeprecatedLanguage(locale.languageCode));
}

// The same order as in resolveAppLocale, script before region: zh-Hant is Traditional, zh-Hans-TW
// is not, zh-HK is, and plain zh is not. Codes are compared as they stand, so "hant" in lower case
// does not count as a script here.
bool isTraditionalChineseLocale(const AppLocale &locale)
{
    if (replaceDeprecatedLanguage(locale.languageCode) != u"zh"_s)
        return false;
    if (locale.scriptCode == u"Hant"_s)
        return true;
    if (locale.scriptCode == u"Hans"_s)
        return false;
    return isTraditionalRegion(replaceDeprecatedRegion(locale.countryCode));
}

// The locale's own font has to come first because the common list opens with Noto Sans SC. For
// "ja" the result has eleven entries: Noto Sans JP, then the ten common ones, where it appears
// again.
QStringList localeFontFallbacks(const AppLocale &locale)
{
    QStringList fonts;
    const QString language = replaceDeprecatedLanguage(locale.languageCode);
    if (language == u"zh"_s)
        fonts << (isTraditionalChineseLocale(locale) ? u"Noto Sans TC"_s : u"Noto Sans SC"_s);
    else if (language == u"ja"_s)
        fonts << u"Noto Sans JP"_s;
    else if (language == u"ko"_s)
        fonts << u"Noto Sans KR"_s;
    else if (language == u"ar"_s)
        fonts << u"Noto Sans Arabic"_s;
    return fonts + commonFallbackFonts();
}

AppLocale localeFromLanguageTag(QStringView tag)
{
    // Split at either separator by hand: a regular expression here costs the start a library load.
    QList<QStringView> parts;
    qsizetype from = 0;
    // Runs one step past the end so that the last part is closed like the others; the size test
    // comes first and keeps tag[i] in range. "zh-Hant-TW" is cut at 2, 7 and 10 into "zh", "Hant"
    // and "TW". An empty tag gives one empty part, so parts.at(0) exists.
    for (qsizetype i = 0; i <= tag.size(); ++i) {
        if (i == tag.size() || tag[i] == u'-' || tag[i] == u'_') {
            parts.append(tag.sliced(from, i - from));
            from = i + 1;
        }
    }
    AppLocale locale { parts.at(0).toString(), {}, {} };
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QStringView part = parts.at(i);
        // Four letters count as a script only right after the language. A region is two letters or
        // three digits, as in "es-419", and ends the reading. Letter case is kept as given.
        if (i == 1 && part.size() == 4 && isAlpha(part)) {
            locale.scriptCode = part.toString();
        } else if ((part.size() == 2 && isAlpha(part)) || (part.size() == 3 && isDigits(part))) {
            locale.countryCode = part.toString();
            break;
        } else {
            break; // variants and extensions carry nothing the catalogue uses
        }
    }
    return locale;
}

// The system's order is kept, since resolveAppLocale lets the first match win.
QList<AppLocale> systemPreferredLocales()
{
    QList<AppLocale> locales;
    const QStringList tags = QLocale::system().uiLanguages();
    for (const QString &tag : tags)
        locales << localeFromLanguageTag(tag);
    return locales;
}

} // namespace l10n
