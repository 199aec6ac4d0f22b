/*
 * Builds its four widgets once and then switches between two views of an install: the bar and
 * phase text while it runs, or a heading and the reason once it has failed. show() takes a whole
 * UpdateState, sets the visibility of both views, then fills in only the one on display. The
 * running view gets its words from phaseText(), which is static and so needs no row, just a widget
 * for the language lookup.
 */
#include "admin/ui/update_progress_row.h"

#include "admin/update/update_failure.h"
#include "l10n/app_localizations.h"
#include "l10n/log_message_text.h"
#include "widgets/dialog_kit.h"
#include "widgets/theme_roles.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace admin {

namespace {
// Finer than whole percents: a progress of 0.125 sets the bar to 125 of 1000, while the text
// rounds to 13%.
constexpr int barSteps = 1000;
}

UpdateProgressRow::UpdateProgressRow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"updateProgressRow"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    m_text = widgets::makePlainLabel({}, this, 12);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    m_failed = widgets::makePlainLabel({}, this, 13, QFont::DemiBold);
    m_failed->setStyleSheet(u"color: %1;"_s.arg(roles.error.name()));
    m_failure = widgets::makePlainLabel({}, this, 12);
    m_failure->setObjectName(u"updateError"_s);
    m_failure->setWordWrap(true);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_failure->setStyleSheet(u"color: %1;"_s.arg(roles.secondaryText.name()));
    for (QWidget *w : std::initializer_list<QWidget *> { m_bar, m_text, m_failed, m_failure })
        column->addWidget(w);
}

QString UpdateProgressRow::phaseText(const UpdateState &state, const QWidget *context)
{
    const auto &messages = l10n::AppLocalizations::of(context);
    switch (state.installPhase) {
    case UpdateInstallPhase::downloading:
        // Halves round away from zero: 0.125 reads 13%.
        return messages.downloadingUpdate() + u' ' + QString::number(std::lround(state.progress * 100.0)) + u'%';
    case UpdateInstallPhase::verifying:
        return messages.verifyingPackage();
    case UpdateInstallPhase::launching:
        return messages.startingInstaller();
    case UpdateInstallPhase::installing:
        return messages.installingAppRestartAutomatically();
    case UpdateInstallPhase::idle:
    case UpdateInstallPhase::failed:
        // Neither phase has a text, so both end in the empty string below.
        break;
    }
    return {};
}

// This overload hides QWidget::show(), so a call without a state does not compile on this type.
void UpdateProgressRow::show(const UpdateState &state)
{
    const bool failed = state.installPhase == UpdateInstallPhase::failed;
    m_bar->setVisible(!failed);
    m_text->setVisible(!failed);
    m_failed->setVisible(failed);
    // With no error, or an empty one, the heading stands alone.
    m_failure->setVisible(failed && state.error && !state.error->isEmpty());
    if (failed) {
        m_failed->setText(l10n::AppLocalizations::of(this).updateFailed());
        // The failure in the operator's language, its technical detail as the installer said it.
        const auto &catalogue = l10n::AppLocalizations::of(this);
        m_failure->setText(
            state.error ? l10n::translateLogMessage(catalogue, updateFailureMessage(*state.error)) : QString());
        return;
    }
    if (state.installPhase == UpdateInstallPhase::downloading) {
        // An earlier phase may have left the range at 0 to 0, so it is restored before the value
        // is set; QProgressBar ignores a value outside its range.
        m_bar->setRange(0, barSteps);
        m_bar->setValue(int(std::lround(state.progress * barSteps)));
    } else {
        m_bar->setRange(0, 0); // running without a value
    }
    m_text->setText(phaseText(state, this));
}

} // namespace admin
