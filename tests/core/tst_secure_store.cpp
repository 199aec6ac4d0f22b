/*
 * Tests an encrypted store that keeps a record twice, as base64 text in a file and as a raw blob
 * in a registry store, and reads back the copies that still decrypt. A typical test writes the
 * lock record through a Fixture, then removes, damages, enlarges or replaces one copy and checks
 * what secureRead still returns. The tests of nonce and key skip the files and call
 * encodeSecureBlob and decodeSecureBlob directly. Fixtures bring their own temporary folders, so
 * tests share no stored data.
 */
#include "core/secure_store.h"
#include "tests/support/named_pipe.h"
#include "tests/support/temporary_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Thirty-two bytes, so index 31 in anotherKeyOpensNothing is the last one.
const QByteArray testKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const QString lockKey = QStringLiteral("app_lock");

// writeThenReadGivesBothCopiesFileFirst searches the stored bytes for part of this email, so the
// two must be changed together.
QJsonObject lockRecord()
{
    return { { QStringLiteral("enabled"), true }, { QStringLiteral("pinHash"), QStringLiteral("ab12") },
        { QStringLiteral("email"), QStringLiteral("tech@venue.example") } };
}

// Members are built in the order declared: temp comes first because registry and store are made
// from its folders. Test and store share one registry object, which lets a test alter the registry
// copy behind the store's back.
struct Fixture {
    testing::TemporaryFolders temp;
    std::shared_ptr<platform::RegistryBlobStore> registry = platform::createRegistryBlobStore(temp.folders());
    core::SecureStore store { temp.folders(), registry, testKey };

    // Gives the file copy in the same raw form as the registry copy by undoing its base64. A file
    // that cannot be opened gives an empty array.
    QByteArray fileBlob() const
    {
        QFile file(store.secureStoreFilePath(lockKey));
        file.open(QIODevice::ReadOnly);
        return QByteArray::fromBase64(file.readAll());
    }
    // Opening with WriteOnly empties the file first, so the text replaces the whole copy. It is
    // written as given; a caller that wants a readable copy must encode it as base64 itself.
    void writeFileText(const QByteArray &text) const
    {
        QFile file(store.secureStoreFilePath(lockKey));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
};

} // namespace

class TestSecureStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writeThenReadGivesBothCopiesFileFirst();
    void eachCopyStandsAlone();
    void writeReportsWhenNoCopyLands();
    void damagedCopiesAreLeftOut_data();
    void damagedCopiesAreLeftOut();
    void fileTextIsTrimmedBeforeDecoding();
    void everyWriteUsesAFreshNonce();
    void anotherKeyOpensNothing();
    void configuredKeyIsUsable();
    void copiesAreReadableByTheUserAlone();
    void oversizedCopyIsRefusedUnread_data();
    void oversizedCopyIsRefusedUnread();
    void namedPipeCopyIsRefusedAtOnce_data();
    void namedPipeCopyIsRefusedAtOnce();
};

void TestSecureStore::writeThenReadGivesBothCopiesFileFirst()
{
    Fixture f;
    QVERIFY(f.store.secureWrite(lockKey, lockRecord()));
    const auto records = f.store.secureRead(lockKey);
    // Two entries mean that both copies decrypted; equal records are not merged into one.
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0), lockRecord());
    QCOMPARE(records.at(1), lockRecord());
    // Nothing of the record is readable on disk.
    QVERIFY(!f.fileBlob().contains("tech@venue"));
    QVERIFY(!f.registry->readBinary(lockKey)->contains("tech@venue"));
}

void TestSecureStore::eachCopyStandsAlone()
{
    Fixture f;
    f.store.secureWrite(lockKey, lockRecord());
    QVERIFY(QFile::remove(f.store.secureStoreFilePath(lockKey)));
    QCOMPARE(f.store.secureRead(lockKey), QList<QJsonObject> { lockRecord() });

    // Writing again brings the file copy back, so this half starts with both copies and loses just
    // the registry one.
    f.store.secureWrite(lockKey, lockRecord());
    QVERIFY(f.registry->removeValue(lockKey));
    QCOMPARE(f.store.secureRead(lockKey), QList<QJsonObject> { lockRecord() });
}

void TestSecureStore::writeReportsWhenNoCopyLands()
{
    testing::TemporaryFolders temp;
    // A file where the folder should be: neither the file copy nor the folder store below it
    // can be written.
    QFile blocker(temp.folders().appSupport);
    // The parent folder must exist before a plain file can be created at the folder's own path.
    QVERIFY(QDir().mkpath(QFileInfo(blocker).absolutePath()));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const core::SecureStore store(temp.folders(), platform::createRegistryBlobStore(temp.folders()), testKey);
    QString error;
    QVERIFY(!store.secureWrite(lockKey, lockRecord(), &error));
    // Why, for each copy.
    QVERIFY2(error.contains(QDir::toNativeSeparators(store.secureStoreFilePath(lockKey)))
            && error.contains(u"registry copy"_s),
        qPrintable(error));
    // With nothing stored, reading gives an empty list.
    QVERIFY(store.secureRead(lockKey).isEmpty());
}

void TestSecureStore::damagedCopiesAreLeftOut_data()
{
    QTest::addColumn<int>("flipAt"); // byte index into the blob; negative: counted from the end
    // Zero or more cuts the blob to that length and flipAt is ignored; a negative value leaves the
    // length alone and flips one bit at flipAt.
    QTest::addColumn<int>("truncateTo");
    QTest::newRow("nonce byte") << 0 << -1;
    // The nonce takes bytes 0 to 11, so index 14 lies behind it, in the ciphertext.
    QTest::newRow("ciphertext byte") << 14 << -1;
    QTest::newRow("tag byte") << -1 << -1;
    QTest::newRow("28 bytes") << 0 << 28;
    QTest::newRow("empty") << 0 << 0;
}

// Damages the registry copy first, while the file copy is still good, then puts the same damaged
// bytes into the file. The first read must fall back to the good copy, the second must find
// nothing.
void TestSecureStore::damagedCopiesAreLeftOut()
{
    QFETCH(int, flipAt);
    QFETCH(int, truncateTo);
    Fixture f;
    f.store.secureWrite(lockKey, lockRecord());
    QByteArray blob = *f.registry->readBinary(lockKey);
    if (truncateTo >= 0) {
        blob.truncate(truncateTo);
    } else {
        // For -1 in a blob of 100 bytes this gives 99, the last byte.
        const int at = flipAt >= 0 ? flipAt : int(blob.size()) + flipAt;
        // XOR with 1 changes the byte whatever its value was; writing a fixed value could leave it
        // as it is.
        blob[at] = char(blob[at] ^ 0x01);
    }
    f.registry->writeBinary(lockKey, blob);
    QCOMPARE(f.store.secureRead(lockKey), QList<QJsonObject> { lockRecord() }); // only the file copy
    // Encoded as base64 like a real file copy, so it is the blob inside that is refused, not the
    // text around it.
    f.writeFileText(blob.toBase64());
    QVERIFY(f.store.secureRead(lockKey).isEmpty());
}

void TestSecureStore::fileTextIsTrimmedBeforeDecoding()
{
    Fixture f;
    f.store.secureWrite(lockKey, lockRecord());
    // Without the registry copy the result depends on the file alone.
    f.registry->removeValue(lockKey);
    f.writeFileText("\r\n\n" + f.fileBlob().toBase64() + "\r\n");
    QCOMPARE(f.store.secureRead(lockKey), QList<QJsonObject> { lockRecord() });
    f.writeFileText("not base64 at all!");
    QVERIFY(f.store.secureRead(lockKey).isEmpty());
}

void TestSecureStore::everyWriteUsesAFreshNonce()
{
    Fixture f;
    const QByteArray first = f.store.encodeSecureBlob(lockRecord());
    const QByteArray second = f.store.encodeSecureBlob(lockRecord());
    QCOMPARE(first.size(), second.size());
    // The blob starts with its 12-byte nonce. Record and key are the same in both calls, so
    // without a fresh nonce the two blobs would come out equal.
    QVERIFY(first.first(12) != second.first(12));
    QVERIFY(first != second);
}

void TestSecureStore::anotherKeyOpensNothing()
{
    Fixture f;
    const QByteArray blob = f.store.encodeSecureBlob(lockRecord());
    QByteArray otherKey = testKey;
    // One changed byte, the last, must be enough to make the blob unreadable, so the whole key has
    // to count.
    otherKey[31] = 'x';
    const core::SecureStore other(f.temp.folders(), f.registry, otherKey);
    QVERIFY(!other.decodeSecureBlob(blob));
    // The right key still opens the same blob, so the failure above comes from the key and not
    // from the blob.
    QVERIFY(f.store.decodeSecureBlob(blob));
    // A key of 16 bytes instead of 32 gives an empty blob, which callers can test for.
    const core::SecureStore wrongLength(f.temp.folders(), f.registry, testKey.first(16));
    QVERIFY(wrongLength.encodeSecureBlob(lockRecord()).isEmpty());
}

void TestSecureStore::configuredKeyIsUsable()
{
    QCOMPARE(core::SecureStore::configuredKey().size(), core::SecureStore::keyLength);
    // The override is hex text, 64 digits for 32 bytes. It is read again at each call, as the
    // changing results here show.
    qputenv("KESTRAVA_SECURE_STORE_KEY", testKey.toHex());
    QCOMPARE(core::SecureStore::configuredKey(), testKey);
    qputenv("KESTRAVA_SECURE_STORE_KEY", "too short"); // an unusable override is ignored
    QCOMPARE(core::SecureStore::configuredKey().size(), core::SecureStore::keyLength);
    // The environment belongs to the whole process; left set, the override would reach the tests
    // that run after this one.
    qunsetenv("KESTRAVA_SECURE_STORE_KEY");
}

void TestSecureStore::copiesAreReadableByTheUserAlone()
{
    Fixture f;
    const QString file = f.store.secureStoreFilePath(lockKey);
    f.store.secureWrite(lockKey, lockRecord());
    // Spelled out in full and not asked of the store, so a change in where the registry store
    // keeps its values fails here.
    const QString registryFile
        = QDir(f.temp.folders().appSupport).filePath(u"registry/SOFTWARE/kestrava/app_lock.bin"_s);
    QVERIFY(QFileInfo::exists(registryFile));
    // A copy that an earlier version left readable by everyone is tightened by the next write.
    QVERIFY(QFile::setPermissions(file, QFile::permissions(file) | QFile::ReadGroup | QFile::ReadOther));
    f.store.secureWrite(lockKey, lockRecord());

    // The owner's bits are left out, because the owner must keep read and write access.
    constexpr auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    for (const QString &path : { file, registryFile }) {
        const QFile::Permissions permissions = QFile::permissions(path);
        QVERIFY2(!(permissions & others) && permissions.testFlags(QFile::ReadOwner | QFile::WriteOwner),
            qPrintable(path + u' ' + QString::number(int(permissions), 16)));
    }
}

void TestSecureStore::oversizedCopyIsRefusedUnread_data()
{
    QTest::addColumn<bool>("registryCopy"); // which copy grew: the registry's or the file's
    QTest::newRow("file copy") << false;
    QTest::newRow("registry copy") << true;
}

// A copy of 300 MB (sparse, so the disk holds nothing of it) is refused by its size: the other
// copy is read, the refusal is said, and the process does not grow by what the file claims.
void TestSecureStore::oversizedCopyIsRefusedUnread()
{
    QFETCH(bool, registryCopy);
    Fixture f;
    QVERIFY(f.store.secureWrite(lockKey, lockRecord()));
    const QString grown = registryCopy ? f.registry->valueFilePath(lockKey) : f.store.secureStoreFilePath(lockKey);
    // Growing the file leaves the good blob at its start, with zeros behind it; the size alone
    // makes this copy bad.
    QVERIFY(QFile::resize(grown, 300 * 1024 * 1024));
#ifdef Q_OS_UNIX
    // ru_maxrss is a peak that does not fall again, so it is taken just before the read and the
    // difference counts what the read added.
    rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
#endif
    QStringList problems;
    QCOMPARE(f.store.secureRead(lockKey, &problems), QList<QJsonObject> { lockRecord() });
    // The healthy copy adds no problem of its own.
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.first().contains(u"larger than 1024 KiB"_s), qPrintable(problems.first()));
#ifdef Q_OS_UNIX
    rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    // In KiB: the peak grows by far less than the file's size.
    QVERIFY2(after.ru_maxrss - before.ru_maxrss < 32 * 1024, qPrintable(QString::number(after.ru_maxrss - before.ru_maxrss)));
#endif
    // The next write replaces it with a copy of the record's own size.
    QVERIFY(f.store.secureWrite(lockKey, lockRecord()));
    QVERIFY(QFileInfo(grown).size() < 4096);
}

void TestSecureStore::namedPipeCopyIsRefusedAtOnce_data()
{
    QTest::addColumn<bool>("registryCopy"); // which copy a named pipe stands for
    QTest::newRow("file copy") << false;
    QTest::newRow("registry copy") << true;
}

// Read at start, before any window: a named pipe in a copy's place must not hold the program
// until something writes to it. The other copy is read, and the refusal is said.
void TestSecureStore::namedPipeCopyIsRefusedAtOnce()
{
    QFETCH(bool, registryCopy);
    Fixture f;
    QVERIFY(f.store.secureWrite(lockKey, lockRecord()));
    const QString path = registryCopy ? f.registry->valueFilePath(lockKey) : f.store.secureStoreFilePath(lockKey);
    // Put in place after the write, so the other copy holds a good record to fall back on.
    testing::NamedPipeInPlace pipe(path);
    if (!pipe.made())
        QSKIP("named pipes are a POSIX thing");
    QStringList problems;
    QCOMPARE(f.store.secureRead(lockKey, &problems), QList<QJsonObject> { lockRecord() });
    QVERIFY(!pipe.heldAReader());
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.first().contains(QDir::toNativeSeparators(path) + u": a named pipe, not a regular file"_s),
        qPrintable(problems.first()));
}

QTEST_GUILESS_MAIN(TestSecureStore)
#include "tst_secure_store.moc"
