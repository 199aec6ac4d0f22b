/*
 * Supplies the id that the feedback calls send as the machine code. value() looks in memory, then
 * in the file, and makes a new id only when neither holds a valid one. The result stays cached in
 * the object, so a later change to the file has no effect on it.
 */
#include "admin/feedback/installation_id.h"

#include "core/openssl_functions.h"

#include <QDir>
#include <QRandomGenerator>

#include <array>

using namespace Qt::StringLiterals;

namespace admin {

InstallationId::InstallationId(QString folder, core::UserFileReports *fileReports)
    : m_file(QDir(folder).filePath(u"installation_id"_s), fileReports)
{
}

QString InstallationId::value()
{
    if (m_cached)
        return *m_cached;
    // Trimming lets a file that ends in a line break count as valid. An empty file is treated like
    // a missing one and not reported as damaged.
    if (const auto stored = m_file.readBytes(); stored && !stored->trimmed().isEmpty()) {
        const QString text = QString::fromLatin1(stored->trimmed());
        if (isInstallationId(text)) {
            m_cached = text;
            return text;
        }
        m_file.damaged(u"no installation id"_s, core::UserFile::Used::nothing);
    }
    // Missing or damaged: a new one, kept for this run even when the file cannot be written.
    m_cached = makeInstallationId();
    m_file.writeBytesLater(m_cached->toLatin1());
    return *m_cached;
}

QString makeInstallationId()
{
    std::array<unsigned char, 16> bytes {};
    const core::openssl::Functions *openssl = core::openssl::functions();
    if (!openssl || openssl->randBytes(bytes.data(), int(bytes.size())) != 1) {
        // The system's own cryptographic source, should OpenSSL's fail.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    }
    // Each byte gives two lower-case digits, so 16 bytes make the 32 characters isInstallationId
    // asks for.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes.data()), bytes.size()).toHex());
}

bool isInstallationId(QStringView text)
{
    if (text.size() != 32)
        return false;
    // Upper-case digits are refused, so a file holding them counts as damaged.
    return std::all_of(text.begin(), text.end(),
        [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

} // namespace admin
