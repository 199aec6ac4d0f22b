/*
 * Builds the texts the user sees and decides which language an object gets. A LocalizationScope
 * hangs on a host object through a dynamic property; AppLocalizations::of climbs from an object
 * through its parents to the nearest scope and uses its localisations. Messages are put together
 * by formatPieces from the piece tables of the chosen locale. Changing a scope's locale swaps its
 * localisations in place and then tells its listeners and the application.
 */
#include "l10n/app_localizations.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace l10n {
namespace {

const char scopeProperty[] = "_kestrava_l10n_scope";

constexpr QChar firstStrongIsolate { 0x2068 };
constexpr QChar popDirectionalIsolate { 0x2069 };

// Plain zh and zh-Hans share one set of texts. There is no default label, so a compiler can warn
// when a new locale has no case; the return after the switch serves values outside the
// enumeration.
const detail::LocaleTexts &textsFor(CatalogueLocale locale)
{
    switch (locale) {
    case CatalogueLocale::ar:
        return detail::textsAr;
    case CatalogueLocale::de:
        return detail::textsDe;
    case CatalogueLocale::en:
        return detail::textsEn;
    case CatalogueLocale::es:
        return detail::textsEs;
    case CatalogueLocale::fr:
        return detail::textsFr;
    case CatalogueLocale::it:
        return detail::textsIt;
    case CatalogueLocale::ja:
        return detail::textsJa;
    case CatalogueLocale::ko:
        return detail::textsKo;
    case CatalogueLocale::pt:
        return detail::textsPt;
    case CatalogueLocale::ru:
        return detail::textsRu;
    case CatalogueLocale::zh:
    case CatalogueLocale::zhHans:
        return detail::textsZhHans;
    case CatalogueLocale::zhHant:
        return detail::textsZhHant;
    }
    return detail::textsEn;
}

QObject *hostOf(QObject *host)
{
    return host ? host : QCoreApplication::instance();
}

} // namespace

namespace detail {
// An entry without pieces is a constant text. Otherwise each piece is either a slice of the
// locale's text (value below 0) or the index of a value: "Hi ", value 0 and "!" with "Ann" give
// "Hi Ann!". An index beyond the values given yields nothing rather than reading out of range. The
// id itself is not checked.
QString formatPieces(const LocaleTexts &texts, MessageId id, std::span<const QStringView> values)
{
    const Entry &entry = texts.entries[int(id)];
    if (entry.pieceCount == 0)
        return constantText(texts, id);
    const Piece *first = texts.pieces + entry.firstPiece;
    const Piece *last = first + entry.pieceCount;
    const auto piece = [&](const Piece &p) {
        if (p.value < 0)
            return QStringView(texts.text + p.offset, qsizetype(p.size));
        return std::size_t(p.value) < values.size() ? values[std::size_t(p.value)] : QStringView();
    };
    // In a right-to-left sentence a text value (a path, an address, a Latin name) keeps its own
    // direction between a first-strong isolate and its end: otherwise the leading "/" of a path
    // or the dots of an address are laid out with the Arabic around them and the value breaks apart.
    const bool isolateTexts = &texts == &textsAr;
    const std::span<const MessageValue> kinds = messageValues(id);
    const auto isolated = [&](const Piece &p) {
        return isolateTexts && p.value >= 0 && std::size_t(p.value) < kinds.size()
            && kinds[std::size_t(p.value)].kind == ValueKind::text;
    };
    // Measured first so that the result is allocated once. An isolated value counts two more for
    // its marks: nine characters take eleven. Both loops must ask the same isolated().
    qsizetype size = 0;
    for (const Piece *p = first; p != last; ++p)
        size += piece(*p).size() + (isolated(*p) ? 2 : 0);
    QString result;
    result.reserve(size);
    for (const Piece *p = first; p != last; ++p) {
        if (isolated(*p))
            result.append(firstStrongIsolate).append(piece(*p)).append(popDirectionalIsolate);
        else
            result.append(piece(*p));
    }
    return result;
}
} // namespace detail

QString Messages::formatMessage(MessageId id, std::span<const QStringView> values) const
{
    return detail::formatPieces(*m_texts, id, values);
}

AppLocalizations::AppLocalizations(CatalogueLocale locale)
    : Messages(textsFor(locale))
    , m_locale(locale)
{
}

const AppLocalizations &AppLocalizations::of(const QObject *context)
{
    LocalizationScope *scope = LocalizationScope::find(context);
    // qFatal ends the program, so the scope is not null below.
    if (!scope)
        qFatal("AppLocalizations::of called outside a localisation scope");
    return scope->localizations();
}

UnsupportedLocaleError::UnsupportedLocaleError(const AppLocale &locale)
    : std::invalid_argument(
        u"AppLocalizations.delegate failed to load unsupported locale \"%1\". Please report this problem "
        "together with the catalogue configuration (l10n/schema.json and the locale files) that was used."_s
            .arg(locale.toLanguageTag())
            .toStdString())
{
}

// Expects a resolved locale, such as resolveAppLocale returns: codes are compared exactly and the
// region is ignored, so zh with region TW gives plain zh. The two scripts are tested first because
// the table would match their language and lose the script.
AppLocalizations lookupAppLocalizations(const AppLocale &locale)
{
    if (locale.languageCode == u"zh"_s && locale.scriptCode == u"Hans"_s)
        return AppLocalizations(CatalogueLocale::zhHans);
    if (locale.languageCode == u"zh"_s && locale.scriptCode == u"Hant"_s)
        return AppLocalizations(CatalogueLocale::zhHant);
    static const QList<std::pair<QString, CatalogueLocale>> languages = {
        { u"ar"_s, CatalogueLocale::ar },
        { u"de"_s, CatalogueLocale::de },
        { u"en"_s, CatalogueLocale::en },
        { u"es"_s, CatalogueLocale::es },
        { u"fr"_s, CatalogueLocale::fr },
        { u"it"_s, CatalogueLocale::it },
        { u"ja"_s, CatalogueLocale::ja },
        { u"ko"_s, CatalogueLocale::ko },
        { u"pt"_s, CatalogueLocale::pt },
        { u"ru"_s, CatalogueLocale::ru },
        { u"zh"_s, CatalogueLocale::zh },
    };
    for (const auto &[language, entry] : languages) {
        if (language == locale.languageCode)
            return AppLocalizations(entry);
    }
    throw UnsupportedLocaleError(locale);
}

// The host becomes the parent and so deletes the scope with itself. An unsupported locale throws
// while the members are being built, before the property is set, so no host is left pointing at a
// half-made scope.
LocalizationScope::LocalizationScope(const AppLocale &locale, QObject *host)
    : QObject(hostOf(host))
    , m_host(hostOf(host))
    , m_locale(locale)
    , m_localizations(lookupAppLocalizations(locale))
{
    Q_ASSERT(m_host);
    // Stored as a plain QObject pointer, the type find reads back before casting. A second scope
    // on the same host takes the place of the first.
    m_host->setProperty(scopeProperty, QVariant::fromValue(static_cast<QObject *>(this)));
}

// The property is cleared only while it still names this scope, since a later one on the same host
// may have replaced it. An invalid QVariant removes the property.
LocalizationScope::~LocalizationScope()
{
    // The host is our parent, so it still exists here.
    if (m_host->property(scopeProperty).value<QObject *>() == this)
        m_host->setProperty(scopeProperty, QVariant());
}

void LocalizationScope::setLocale(const AppLocale &locale)
{
    if (locale == m_locale)
        return;
    // The lookup may throw, so it runs before anything is changed. Were m_locale set first, a
    // failed call would leave the new locale beside the old texts, and a repeat would return
    // early.
    m_localizations = lookupAppLocalizations(locale);
    m_locale = locale;
    Q_EMIT changed();
    if (auto *app = QCoreApplication::instance()) {
        // sendEvent delivers before it returns, so the event can live on the stack. Listeners
        // already find the new texts.
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(app, &event);
    }
}

LocalizationScope *LocalizationScope::find(const QObject *context)
{
    for (const QObject *o = context; o; o = o->parent()) {
        if (auto *scope = qobject_cast<LocalizationScope *>(o->property(scopeProperty).value<QObject *>()))
            return scope;
    }
    // For objects whose parent chain does not reach the application, such as a window without a
    // parent, and for a null context.
    if (const QCoreApplication *app = QCoreApplication::instance())
        return qobject_cast<LocalizationScope *>(app->property(scopeProperty).value<QObject *>());
    return nullptr;
}

} // namespace l10n
