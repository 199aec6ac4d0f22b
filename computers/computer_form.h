#pragma once

#include <QSet>
#include <QString>

// The checks of the computer form, apart from the dialog that shows their messages.
namespace computers {

struct ComputerFormValues {
    QString name;
    QString ipAddress;
    QString macAddress;
    QString notes;

    bool operator==(const ComputerFormValues &) const = default;
};

enum class NameCheck { ok, empty };
enum class IpCheck { ok, empty, invalid, duplicate };
enum class MacCheck { ok, empty, invalid };

struct ComputerFormCheck {
    NameCheck name = NameCheck::ok;
    IpCheck ip = IpCheck::ok;
    MacCheck mac = MacCheck::ok;
    // What is saved when every check passes: trimmed, the address in canonical form, the MAC
    // normalised.
    ComputerFormValues values;

    bool ok() const { return name == NameCheck::ok && ip == IpCheck::ok && mac == MacCheck::ok; }
};

// `existingIps` are the addresses already listed; only a form that adds a computer checks
// against them (an edited computer may take any address).
ComputerFormCheck checkComputerForm(const ComputerFormValues &typed, bool adding, const QSet<QString> &existingIps);

} // namespace computers
