#include "shell/app_root.h"

#include "core/app_settings_notifier.h"
#include "core/providers.h"
#include "l10n/app_localizations.h"
#include "shell/app_style.h"
#include "shell/main_shell.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

// The locale whose fonts come first: the fixed one, or the system's first preferred locale
// as it is, not resolved against the catalogue.
l10n::AppLocale fontLocale(const QString &localeCode)
{
    if (const auto fixed = l10n::parseLocaleCode(localeCode))
        return *fixed;
    const QList<l10n::AppLocale> preferred = l10n::systemPreferredLocales();
    return preferred.isEmpty() ? l10n::AppLocale { u"en"_s, {}, {} } : preferred.first();
}

l10n::AppLocale resolvedLocale(const QString &localeCode)
{
    return l10n::resolveLocaleSetting(localeCode, l10n::systemPreferredLocales());
}

// Qt's "qtbase" translation for the locale (qtbase_zh_TW for Traditional Chinese, qtbase_pt_BR
// for Portuguese): from Qt's translations folder, else from the one beside the program.
bool loadQtTranslation(QTranslator &translator, const QLocale &locale)
{
    for (const QString &folder : { QLibraryInfo::path(QLibraryInfo::TranslationsPath),
             QCoreApplication::applicationDirPath() + u"/translations"_s }) {
        if (translator.load(locale, u"qtbase"_s, u"_"_s, folder))
            return true;
    }
    return false;
}

} // namespace

AppRoot::AppRoot(core::Providers &providers, ProjectStore &project, ShellScreens screens, const WorkspaceViews &views,
    QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
{
    setObjectName(u"AppRoot"_s);
    const core::AppSettings &settings = providers.appSettingsProvider().state();
    // One scope for the whole application, so dialogs opened above the window find it too.
    m_localization = std::make_unique<l10n::LocalizationScope>(resolvedLocale(settings.localeCode));
    QApplication::setApplicationDisplayName(QString());
    QApplication::setStyle(new AppStyle);
    applyLocale();
    applyTheme();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const auto lockGate = screens.lockGate;
    const auto makeShell = [&](QWidget *parent) {
        m_shell = new MainShell(
            providers, project, providers.windowActiveProvider(), std::move(screens), views, {}, parent);
        return m_shell;
    };
    // Every page and dialog of the application lies behind the lock's gate.
    column->addWidget(lockGate ? lockGate(this, makeShell) : makeShell(this));

    connect(&providers.appSettingsProvider(), &core::AppSettingsNotifier::themeVariantChanged, this, [this] {
        fadeFromCurrentLook();
        applyTheme();
    });
    connect(&providers.appSettingsProvider(), &core::AppSettingsNotifier::localeCodeChanged, this, [this] {
        applyLocale();
        applyTheme();
    });
    // The system's own language list counts while the setting follows the system.
    m_systemLocale = platform::subscribeAppEvents({ QEvent::LocaleChange }, [this](QObject *watched, QEvent *) {
        if (watched == qApp) {
            applyLocale();
            applyTheme();
        }
        return false;
    });
}

AppRoot::~AppRoot()
{
    m_systemLocale.reset();
    // The shell watches the window, which may be this widget: closing it in QWidget's destructor
    // would reach the shell after the activity notifier it writes to is gone.
    delete std::exchange(m_shell, nullptr);
}

void AppRoot::applyTheme()
{
    const core::AppSettings &settings = m_providers.appSettingsProvider().state();
    m_theme = buildAppTheme(int(settings.themeVariant), l10n::localeFontFallbacks(fontLocale(settings.localeCode)));
    QApplication::setPalette(m_theme.palette);
    // Fusion frames a check box a shade darker than the window colour, which vanishes on a dark
    // theme: check boxes get a window colour from which that shade is the theme's outline.
    QPalette checkBoxes = m_theme.palette;
    checkBoxes.setColor(QPalette::Window, m_theme.scheme.outline.lighter(140));
    QApplication::setPalette(checkBoxes, "QCheckBox");
    QApplication::setFont(m_theme.font);
    // Qt hands a new application font and palette to the windows only from the event loop: until
    // then a widget made now takes the old ones from its window, and is measured and styled again
    // when they come. The windows take them now.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        QEvent font(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(top, &font);
        QEvent palette(QEvent::ApplicationPaletteChange);
        QCoreApplication::sendEvent(top, &palette);
    }
    qApp->setStyleSheet(m_theme.styleSheet);
}

void AppRoot::applyLocale()
{
    const l10n::AppLocale locale = resolvedLocale(m_providers.appSettingsProvider().state().localeCode);
    // Month and day names (the calendar) and Qt's own texts follow the chosen language, not the
    // system's.
    const QLocale qtLocale(locale.toLanguageTag());
    QLocale::setDefault(qtLocale);
    QApplication::removeTranslator(&m_qtTranslator);
    // Qt's own dialogs, buttons and context menus follow when their translation is installed.
    if (loadQtTranslation(m_qtTranslator, qtLocale))
        QApplication::installTranslator(&m_qtTranslator);
    // A widget takes the default locale when it is made: the open windows take the new one now.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->testAttribute(Qt::WA_SetLocale))
            top->unsetLocale();
    }
    m_localization->setLocale(locale);
    QApplication::setLayoutDirection(
        m_localization->localizations().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
}

void AppRoot::fadeFromCurrentLook()
{
    QWidget *top = window();
    if (!top->isVisible())
        return;
    // The old look lies over the new one and fades away.
    auto *overlay = new QLabel(top);
    overlay->setPixmap(top->grab());
    overlay->setGeometry(top->rect());
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *opacity = new QGraphicsOpacityEffect(overlay);
    overlay->setGraphicsEffect(opacity);
    overlay->show();
    overlay->raise();
    auto *fade = new QPropertyAnimation(opacity, "opacity", overlay);
    fade->setDuration(themeFadeMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, overlay, &QObject::deleteLater);
    fade->start();
}

} // namespace shell
