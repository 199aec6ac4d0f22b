/*
 * Writes, reads and removes named binary values through a store created on temporary folders,
 * which each test function makes for itself. The tests fix what a caller can rely on: bytes come
 * back unchanged, nothing stored and nothing found look alike, and a name that could point outside
 * the store is refused.
 */
#include "platform/registry_store.h"
#include "tests/support/temporary_folders.h"

#include <QtTest>

class TestRegistryStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writeReadRemove();
    void emptyOrMissingValueIsNothing();
    void valueNamesCannotLeaveTheKey_data();
    void valueNamesCannotLeaveTheKey();
};

void TestRegistryStore::writeReadRemove()
{
    testing::TemporaryFolders temp;
    auto store = platform::createRegistryBlobStore(temp.folders());
    // The length is given because the data starts with a zero byte; without it the constructor
    // would stop there and make an empty array.
    const QByteArray blob("\x00\x01\xff binary\r\n", 12);
    QVERIFY(store->writeBinary(QStringLiteral("app_lock"), blob));
    QCOMPARE(store->readBinary(QStringLiteral("app_lock")), std::optional<QByteArray>(blob));
    // A second store on the same folders sees the same value, as a second run would.
    QCOMPARE(platform::createRegistryBlobStore(temp.folders())->readBinary(QStringLiteral("app_lock")),
             std::optional<QByteArray>(blob));
    QVERIFY(store->removeValue(QStringLiteral("app_lock")));
    QVERIFY(!store->readBinary(QStringLiteral("app_lock")));
}

void TestRegistryStore::emptyOrMissingValueIsNothing()
{
    testing::TemporaryFolders temp;
    auto store = platform::createRegistryBlobStore(temp.folders());
    QVERIFY(!store->readBinary(QStringLiteral("never_written")));
    // The write succeeds, yet the read gives no value: a caller cannot tell an empty value from a
    // missing one.
    QVERIFY(store->writeBinary(QStringLiteral("empty"), {}));
    QVERIFY(!store->readBinary(QStringLiteral("empty")));
}

void TestRegistryStore::valueNamesCannotLeaveTheKey_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << QStringLiteral("..");
    QTest::newRow("slash") << QStringLiteral("../../escape");
    QTest::newRow("backslash") << QStringLiteral("a\\b");
    QTest::newRow("control") << QStringLiteral("a\nb");
    QTest::newRow("empty") << QString();
}

void TestRegistryStore::valueNamesCannotLeaveTheKey()
{
    QFETCH(QString, name);
    testing::TemporaryFolders temp;
    auto store = platform::createRegistryBlobStore(temp.folders());
    // Both directions must refuse the name: the write reports failure and the read gives no value.
    QVERIFY(!store->writeBinary(name, "x"));
    QVERIFY(!store->readBinary(name));
}

QTEST_GUILESS_MAIN(TestRegistryStore)
#include "tst_registry_store.moc"
