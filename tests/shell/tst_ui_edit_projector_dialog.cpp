/*
 * Drives the edit dialog through its named fields and buttons and checks what reaches the callback
 * that receives the saved connection. A data row gives the stored address, the text typed over it,
 * the error expected at the field and the address expected in the saved connection. One test body
 * runs all the rows: an empty expected error means the dialog must accept and hand over one
 * connection, any other text means it must stay open and hand over nothing. A separate test covers
 * cancelling.
 */
#include "l10n/app_localizations.h"
#include "shell/ui/dialog_parts.h"
#include "shell/ui/edit_projector_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using shell::EditProjectorDialog;
using shell::FormField;
using shell::ProjectorConnection;

class TestEditProjectorDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addressCheck_data();
    void addressCheck();
    void cancelSavesNothing();

private:
    // Held as a member so that it is in place before the data function looks up messages through
    // qApp, and stays there while the dialogs are built and checked.
    l10n::LocalizationScope m_scope { l10n::AppLocale { u"en"_s, {}, {} } };
};

void TestEditProjectorDialog::addressCheck_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("saved");
    // Expected messages are looked up, not spelled out, so rewording a message does not break the
    // rows.
    const auto &t = l10n::AppLocalizations::of(qApp);
    // Addresses a project file may hold, which the link dials: left as they are, they save.
    for (const QString &held : { u"10.0.0.5"_s, u"::1"_s, u"localhost"_s, u"projector-3.venue.example"_s })
        QTest::addRow("unchanged %s", qPrintable(held)) << held << held << QString() << held;
    QTest::newRow("IPv6 typed") << u"localhost"_s << u"::1"_s << QString() << u"::1"_s;
    QTest::newRow("IPv6 with a zone") << u"10.0.0.5"_s << u"fe80::1%1"_s << QString() << u"fe80::1%1"_s;
    // The same name passes in the unchanged rows only because it was already stored; typed over
    // another address, a host name is a format error.
    QTest::newRow("host name typed") << u"10.0.0.5"_s << u"localhost"_s << t.invalidIpAddressFormat() << QString();
    // One trailing space makes the text differ from the stored name, so it no longer counts as
    // unchanged and is checked like any new input.
    QTest::newRow("stored name with a space") << u"localhost"_s << u"localhost "_s << t.invalidIpAddressFormat()
                                              << QString();
    QTest::newRow("IPv6 with a space") << u"10.0.0.5"_s << u"::1 "_s << t.invalidIpAddressFormat() << QString();
    // A dotted tail of an IPv6 address is no IPv4 address of its own.
    QTest::newRow("IPv6 ending in octets") << u"10.0.0.5"_s << u"::ffff:1.2.3.4"_s << QString() << u"::ffff:1.2.3.4"_s;
    QTest::newRow("another projector's IPv6") << u"10.0.0.5"_s << u"::2"_s << t.ipAddressAlreadyUse() << QString();
    // Read as Qt reads them, saved in that form, compared as addresses.
    QTest::newRow("0::1") << u"10.0.0.5"_s << u"0::1"_s << QString() << u"::1"_s;
    QTest::newRow("documentation prefix") << u"10.0.0.5"_s << u"2001:db8::1"_s << QString() << u"2001:db8::1"_s;
    QTest::newRow("::1 in full") << u"10.0.0.5"_s << u"0:0:0:0:0:0:0:1"_s << QString() << u"::1"_s;
    // Another spelling of ::2, which the test body lists as taken, so comparing the texts alone
    // would miss the clash.
    QTest::newRow("another projector's IPv6, written long") << u"10.0.0.5"_s << u"0:0::0:2"_s
                                                            << t.ipAddressAlreadyUse() << QString();
    QTest::newRow("another projector's, as IPv6") << u"10.0.0.5"_s << u"::ffff:a00:6"_s << t.ipAddressAlreadyUse()
                                                  << QString();
    // Without the carriage return this would be ::5, valid and free, so the row shows that the
    // character is refused and not silently dropped.
    QTest::newRow("IPv6 with a carriage return") << u"10.0.0.5"_s << u"::\r5"_s << t.invalidIpAddressFormat()
                                                 << QString();
    QTest::newRow("free address") << u"10.0.0.5"_s << u"10.0.0.9"_s << QString() << u"10.0.0.9"_s;
    // Octets with leading zeros are read as decimal: 010 is 10, not octal 8.
    QTest::newRow("leading zeros stored canonical") << u"10.0.0.5"_s << u"010.000.000.009"_s << QString() << u"10.0.0.9"_s;
    QTest::newRow("another projector's") << u"10.0.0.5"_s << u"10.0.0.6"_s << t.ipAddressAlreadyUse() << QString();
    QTest::newRow("another projector's, zeros") << u"10.0.0.5"_s << u"10.0.0.006"_s << t.ipAddressAlreadyUse() << QString();
    QTest::newRow("stored with zeros elsewhere") << u"10.0.0.5"_s << u"10.0.0.7"_s << t.ipAddressAlreadyUse() << QString();
    QTest::newRow("trailing space") << u"10.0.0.5"_s << u"10.0.0.9 "_s << t.invalidIpAddressFormat() << QString();
    QTest::newRow("empty") << u"10.0.0.5"_s << QString() << t.ipAddressIsRequired() << QString();
}

void TestEditProjectorDialog::addressCheck()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, error);
    QFETCH(QString, saved);

    const auto node = core::ProjectorNode {}.withIpAddress(stored).withLogin(u"admin"_s).withPassword(u"pw"_s);
    QList<ProjectorConnection> handed;
    // The "already in use" rows rely on this set of other projectors' addresses. The projector's
    // own address is not in it.
    EditProjectorDialog dialog(
        node, { u"10.0.0.6"_s, u"10.0.0.007"_s, u"::2"_s }, [&](const ProjectorConnection &c) { handed.append(c); });
    dialog.show();
    auto *address = dialog.findChild<FormField *>(u"ipAddress"_s);
    QCOMPARE(address->text(), stored);
    address->edit()->setText(typed);
    // Empty credentials are fine and go as typed.
    dialog.findChild<FormField *>(u"username"_s)->edit()->clear();
    // The spaces must survive: the comparison below expects the password untrimmed, unlike an
    // address, where a space is an error.
    dialog.findChild<FormField *>(u"password"_s)->edit()->setText(u" x "_s);
    dialog.findChild<QPushButton *>(u"save"_s)->click();

    QCOMPARE(address->error(), error);
    if (error.isEmpty()) {
        // Comparing the whole list also proves that the callback ran exactly once.
        QCOMPARE(handed, (QList<ProjectorConnection> { { saved, QString(), u" x "_s } }));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    } else {
        QVERIFY(handed.isEmpty());
        QVERIFY(dialog.isVisible());
    }
}

void TestEditProjectorDialog::cancelSavesNothing()
{
    bool saved = false;
    EditProjectorDialog dialog(core::ProjectorNode {}.withIpAddress(u"10.0.0.5"_s), {}, [&](auto &) { saved = true; });
    dialog.show();
    dialog.findChild<QPushButton *>(u"cancel"_s)->click();
    QVERIFY(!saved);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

QTEST_MAIN(TestEditProjectorDialog)
#include "tst_ui_edit_projector_dialog.moc"
