#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace l10n {
class AppLocalizations;
}

namespace panels {

// One menu entry: the complete command it stands for and the name shown for it.
struct CommandOption {
    QString command;
    QString name;

    bool operator==(const CommandOption &) const = default;
};

// An ordered table of options; the order is the menu's order.
using OptionTable = QList<CommandOption>;

// Tables whose names are the same in every language.
const OptionTable &lensTypeOptions();
const OptionTable &shutterFadeInOptions();
const OptionTable &shutterFadeOutOptions();
// Label and command of the quick input buttons.
const OptionTable &inputQuickButtons();

// Tables named from the catalogue, built in its language.
OptionTable pictureModeOptions(const l10n::AppLocalizations &messages);
OptionTable backColorOptions(const l10n::AppLocalizations &messages);
OptionTable startupLogoOptions(const l10n::AppLocalizations &messages);
OptionTable projectionMethodOptions(const l10n::AppLocalizations &messages);
OptionTable testPatternOptions(const l10n::AppLocalizations &messages);

// Test-pattern code -> icon asset path below the repository root, in menu order. Its keys are
// also the test patterns the application knows.
struct TestPatternIcon {
    QString code;
    QString asset;
};
const QList<TestPatternIcon> &testPatternIcons();
std::optional<QString> testPatternIconAsset(const QString &code);
bool isKnownTestPattern(const QString &code);

// The shown name of `command` in `table`, exact comparison of the whole text.
std::optional<QString> optionName(const OptionTable &table, const QString &command);

} // namespace panels
