#pragma once

#include "l10n/app_locale.h"
#include "l10n/generated_messages.h"

#include <QObject>

#include <stdexcept>

namespace l10n {

// The 13 catalogue entries: plain zh shows the Simplified texts.
enum class CatalogueLocale : quint8 { ar, de, en, es, fr, it, ja, ko, pt, ru, zh, zhHans, zhHant };

// The texts of one language. Cheap to copy (a pointer to compiled-in tables) and immutable, so any
// thread may read it. Widgets obtain the current one with AppLocalizations::of(this) while rendering
// and keep no text beyond that.
class AppLocalizations : public Messages {
public:
    explicit AppLocalizations(CatalogueLocale locale);

    // The catalogue of the localisation scope that encloses `context` (a widget or any object whose
    // parent chain leads to the scope's host; the application object counts as the outermost host).
    // Having none is a programming error and aborts.
    static const AppLocalizations &of(const QObject *context);

    CatalogueLocale catalogueLocale() const { return m_locale; }
    bool isRightToLeft() const { return m_locale == CatalogueLocale::ar; }

private:
    CatalogueLocale m_locale;
};

class UnsupportedLocaleError : public std::invalid_argument {
public:
    explicit UnsupportedLocaleError(const AppLocale &locale);
};

// The catalogue for a locale; throws UnsupportedLocaleError outside the 11 languages.
AppLocalizations lookupAppLocalizations(const AppLocale &locale);

// Owns the current catalogue for everything below its host. Switching takes effect at once: the
// scope emits changed() and every widget receives QEvent::LanguageChange, on which it re-reads its
// texts in changeEvent().
class LocalizationScope : public QObject {
    Q_OBJECT
public:
    // Serves every object whose parent chain reaches `host`; a null host serves the whole application.
    explicit LocalizationScope(const AppLocale &locale, QObject *host = nullptr);
    ~LocalizationScope() override;

    const AppLocalizations &localizations() const { return m_localizations; }
    // The resolved locale, e.g. "zh-Hant" as a tag.
    const AppLocale &locale() const { return m_locale; }

    // `locale` is a resolved member of appSupportedLocales().
    void setLocale(const AppLocale &locale);

    static LocalizationScope *find(const QObject *context);

Q_SIGNALS:
    void changed();

private:
    QObject *m_host;
    AppLocale m_locale;
    AppLocalizations m_localizations;
};

} // namespace l10n
