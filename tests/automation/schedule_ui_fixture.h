#pragma once

#include "automation/ui/automation_screens.h"
#include "core/providers.h"
#include "l10n/app_localizations.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temporary_folders.h"
#include "tests/support/workspace_harness.h"
#include "widgets/confirm_dialog.h"

#include <QComboBox>
#include <QTest>

#include <memory>

namespace testing {

// The application's stores on a temporary folder, a clock standing at 1 March 2026 12:00 and
// the English catalogue.
struct ScheduleUiFixture {
    TemporaryFolders folders;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    core::Providers providers;
    l10n::LocalizationScope localization;

    ScheduleUiFixture()
        : providers(core::Environment { folders.folders(), clock, quickLinkTimeouts(), quickWorkspaceTimings() })
        , localization(l10n::AppLocale { QStringLiteral("en"), {}, {} })
    {
    }

    automation::ScheduleScreens schedule() { return automation::scheduleScreens(providers); }
    automation::CustomCommandScreens customCommands() { return automation::customCommandScreens(providers); }
};

// Chooses the entry whose value (or, failing that, text) is `value`, as a click in the list does.
inline bool chooseEntry(QComboBox *picker, const QString &value, int role)
{
    int index = picker->findData(value, role);
    if (index < 0)
        index = picker->findText(value);
    if (index < 0)
        return false;
    Q_EMIT picker->activated(index);
    return true;
}

// The confirmation that stands open over `owner`, if any.
inline widgets::ConfirmDialog *openQuestion(QWidget &owner)
{
    for (auto *question : owner.findChildren<widgets::ConfirmDialog *>())
        if (question->isVisible())
            return question;
    return nullptr;
}

} // namespace testing
