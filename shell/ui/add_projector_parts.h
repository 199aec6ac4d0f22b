#pragma once

#include "core/projector_scan.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class QHBoxLayout;
class QWidget;

namespace l10n {
class AppLocalizations;
}

// What the two tabs of the add-projector dialog share.
namespace widgets {
class FormField;
}

namespace shell {

using FormField = widgets::FormField;

using EntriesCallback = std::function<void(const QList<core::ProjectorEntry> &)>;

// Empty when the text is four decimal octets, else the message to show under the field.
QString validateProjectorIp(const QString &text, const l10n::AppLocalizations &texts);
// The same for one projector's address, which may also be an IPv6 literal.
QString validateProjectorAddress(const QString &text, const l10n::AppLocalizations &texts);
QString validateProjectorPort(const QString &text, const l10n::AppLocalizations &texts);

namespace addprojector {

inline constexpr int fieldGap = 16;

// The addresses in the form they are compared in.
QSet<QString> comparableAddresses(const QSet<QString> &addresses);
// The port typed, or the default port when the field does not hold a number.
int portOrDefault(const QString &text);
// A row that keeps its buttons at the trailing end.
QHBoxLayout *buttonRow();
// Two fields side by side, top-aligned.
QHBoxLayout *pairRow(QWidget *left, QWidget *right, int leftStretch = 1, int rightStretch = 1);
// The port field, holding the default port.
FormField *makePortField(const l10n::AppLocalizations &texts, QWidget *parent);

} // namespace addprojector

} // namespace shell
