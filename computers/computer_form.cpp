/*
 * Trims what was typed into the computer form and judges each field independently, so that one
 * pass can report a problem in several of them. The cleaned values are filled in even when a check
 * fails.
 */
#include "computers/computer_form.h"

#include "computers/wake_on_lan_service.h"
#include "core/ipv4_address.h"

namespace computers {

ComputerFormCheck checkComputerForm(const ComputerFormValues &typed, bool adding, const QSet<QString> &existingIps)
{
    ComputerFormCheck check;
    check.values.name = typed.name.trimmed();
    check.values.notes = typed.notes.trimmed();
    // A name of blanks only would be an empty row in the table.
    if (check.values.name.isEmpty())
        check.name = NameCheck::empty;

    const QString ip = typed.ipAddress.trimmed();
    const auto canonical = core::canonicalIpv4(ip);
    // Blank input is tested before the parse result, so that it is told as empty and not as
    // invalid.
    if (ip.isEmpty()) {
        check.ip = IpCheck::empty;
    } else if (!canonical) {
        check.ip = IpCheck::invalid;
    } else if (adding) {
        // "192.168.001.010" is the computer listed as 192.168.1.10.
        for (const QString &existing : existingIps) {
            if (core::comparableIpv4(existing.trimmed()) == *canonical) {
                check.ip = IpCheck::duplicate;
                break;
            }
        }
    }
    // An address that has no canonical form is kept as typed, only trimmed.
    check.values.ipAddress = canonical.value_or(ip);

    const QString mac = typed.macAddress.trimmed();
    const auto normalized = computers::normalizeMac(mac);
    if (mac.isEmpty())
        check.mac = MacCheck::empty;
    else if (!normalized)
        check.mac = MacCheck::invalid;
    check.values.macAddress = normalized.value_or(mac);
    return check;
}

} // namespace computers
