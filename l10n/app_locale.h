#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace l10n {

// A locale as the catalogue sees it. Parsed by our own rules rather than QLocale, which would turn
// "zh-TW" into Traditional Chinese before the catalogue's own region rule could decide.
struct AppLocale {
    QString languageCode;
    QString scriptCode; // empty: none
    QString countryCode; // empty: none

    // Parts joined by "-", e.g. "en", "zh-Hant".
    QString toLanguageTag() const;
    bool operator==(const AppLocale &) const = default;
};

// ar, de, en, es, fr, it, ja, ko, pt, ru, zh, zh-Hans, zh-Hant, in this order.
const QList<AppLocale> &appSupportedLocales();

// The localeCode setting: none for "system" or an empty text (follow the operating system).
std::optional<AppLocale> parseLocaleCode(QStringView code);

// Picks one member of `supported` for the preferred locales (first match wins; a Chinese entry decides
// by itself); en when nothing matches.
AppLocale resolveAppLocale(
    const QList<AppLocale> &preferred, const QList<AppLocale> &supported = appSupportedLocales());

// The resolved locale for a localeCode setting and the system's preferred locales.
AppLocale resolveLocaleSetting(QStringView localeCode, const QList<AppLocale> &systemPreferred);

// Language codes whose catalogue exists (script and region are ignored).
bool isSupportedLocale(const AppLocale &locale);

bool isTraditionalChineseLocale(const AppLocale &locale);

// The locale's own font (if any), then the ten fixed fallbacks.
QStringList localeFontFallbacks(const AppLocale &locale);

// A BCP 47 tag as the operating system reports it ("zh-Hant-TW", "de_AT", "en-US").
AppLocale localeFromLanguageTag(QStringView tag);

// The operating system's preferred locales, most preferred first.
QList<AppLocale> systemPreferredLocales();

} // namespace l10n
