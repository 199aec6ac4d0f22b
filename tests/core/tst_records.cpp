/*
 * Checks the plain record types and their text rules: copying with one field changed, equality and
 * hashes, printed forms, enum names, OSC addresses and date texts. The test cases share no state,
 * so they can run alone or in any order. Cases fed by a table get their rows from the slot of the
 * same name ending in _data, which Qt Test calls first. The address cases build on one another: a
 * slug is made from a name, a unique address from a slug, and a normalized group list from unique
 * addresses.
 */
#include "core/custom_command.h"
#include "core/date_time_text.h"
#include "core/enums.h"
#include "core/log_entry.h"
#include "core/projector_group.h"
#include "core/projector_node.h"
#include "core/scheduled_task.h"
#include "tests/support/core_printers.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace core;

// Qt Test finds the cases through the private slots, so a case moved out of that section silently
// stops running.
class TestRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void projectorStartsWithRunTimeDefaults();
    void projectorCopyChangesOneFieldAndCanClearGroup();
    void projectorEqualityCoversEveryField();
    void projectorTextFormHidesPassword();
    void taskCopyClearsOptionalFields();
    void taskEqualityComparesWeekdaysInOrder();
    void logMessagesCompareNestedValues();
    void enumNamesRoundTripAndFallBack();
    void enumTextForm();

    void slug_data();
    void slug();
    void validity_data();
    void validity();
    void uniqueAddressSkipsTakenOnes();
    void normalizeKeepsFirstAndRenamesLater_data();
    void normalizeKeepsFirstAndRenamesLater();

    void parseDateTime_data();
    void parseDateTime();
    void dateTimeTextWritesLocalMilliseconds();
};

void TestRecords::projectorStartsWithRunTimeDefaults()
{
    const ProjectorNode node;
    QCOMPARE(node.port, 1024);
    QCOMPARE(node.powerStatus, PowerStatus::standby);
    QCOMPARE(node.shutterStatus, ShutterStatus::closed);
    QCOMPARE(node.connectionStatus, ConnectionStatus::offline);
    QVERIFY(!node.isSelected);
    // Readings that have not arrived yet hold a dash, not an empty string, so a comparison with an
    // empty string does not detect them.
    for (const QString &text : { node.serialNumber, node.runtime, node.intakeTemp, node.exhaustTemp, node.acVoltage,
             node.errors, node.input, node.signal })
        QCOMPARE(text, u"-"_s);
    QVERIFY(!node.groupId);
}

void TestRecords::projectorCopyChangesOneFieldAndCanClearGroup()
{
    // The with calls return changed copies, which is why a chain can start from a temporary and
    // end in a const record.
    const ProjectorNode original = ProjectorNode().withId(u"p1"_s).withName(u"Left"_s).withGroupId(u"g1"_s);
    const ProjectorNode renamed = original.withName(u"Right"_s);
    QCOMPARE(original.name, u"Left"_s); // the source stays as it was
    QCOMPARE(renamed.name, u"Right"_s);
    // Putting the old name back must give the original again; that proves withName touched no
    // other field.
    QCOMPARE(renamed.withName(u"Left"_s), original);

    // Clearing needs a method of its own, because withGroupId with an empty text still leaves a
    // group id present.
    const ProjectorNode ungrouped = original.withoutGroupId();
    QCOMPARE(ungrouped.groupId, std::nullopt);
    QCOMPARE(original.groupId, std::optional(u"g1"_s));
    QCOMPARE(ungrouped.withGroupId(u"g1"_s), original);
}

void TestRecords::projectorEqualityCoversEveryField()
{
    const ProjectorNode a = ProjectorNode().withId(u"p1"_s).withX(120.0);
    // Both records are built separately, so the equal hashes come from equal contents. QHash and
    // QSet depend on this rule.
    QCOMPARE(qHash(a), qHash(ProjectorNode().withId(u"p1"_s).withX(120.0)));
    QVERIFY(a != a.withIsSelected(true));
    QVERIFY(a != a.withSignal(u"NO SIGNAL"_s));
    QVERIFY(a != a.withGroupId(u""_s)); // an empty group id is still a group id
    QVERIFY(a != a.withY(0.5));
    // Unequal records may share a hash in general. This pair must not, which shows that the
    // selection flag feeds the hash.
    QVERIFY(qHash(a) != qHash(a.withIsSelected(true)));
}

void TestRecords::projectorTextFormHidesPassword()
{
    const ProjectorNode node = ProjectorNode().withId(u"p1"_s).withLogin(u"admin1"_s).withPassword(u"s3cret!"_s);
    const QString text = node.toString();
    // The expected prefix stops right after the password label, so what is printed in its place
    // stays open. The next check only demands that it is not the password itself.
    QVERIFY(text.startsWith(u"ProjectorNode(id: p1, name: , ipAddress: , port: 1024, login: admin1, password: "_s));
    QVERIFY(!text.contains(u"s3cret!"_s));
    QVERIFY(text.contains(u"x: 0.0, y: 0.0"_s));
    QVERIFY(text.contains(u"powerStatus: PowerStatus.standby"_s));
    QVERIFY(text.endsWith(u"groupId: null)"_s));

    // Debug output is a second way for a record to reach a log, so it has to hide the password as
    // well as toString does.
    QString debugText;
    QDebug(&debugText) << node;
    QVERIFY(!debugText.contains(u"s3cret!"_s));

    // The color is printed as a decimal number: 4280391411 is 0xFF2196F3.
    QCOMPARE(ProjectorGroup({ u"g1"_s, u"Stage"_s, 4280391411u, u"/group/stage"_s }).toString(),
        u"ProjectorGroup(id: g1, name: Stage, color: 4280391411, oscAddress: /group/stage)"_s);
}

void TestRecords::taskCopyClearsOptionalFields()
{
    const QDateTime at(QDate(2026, 3, 1), QTime(18, 30));
    // Sets the five optional fields that are cleared below, plus an id and a target that must
    // survive the clearing.
    const ScheduledTask task = ScheduledTask()
                                   .withId(u"t1"_s)
                                   .withTarget(ScheduleTarget::group)
                                   .withTargetGroupId(u"g1"_s)
                                   .withOneTimeAt(at)
                                   .withTimeOfDay(u"18:30"_s)
                                   .withWeekdays({ 1, 5 })
                                   .withLastRunAt(at);
    const ScheduledTask cleared
        = task.withoutTargetGroupId().withoutOneTimeAt().withoutTimeOfDay().withoutWeekdays().withoutLastRunAt();
    // The target stays group although its group id is gone: clearing one field does not reset a
    // related one.
    QCOMPARE(cleared, ScheduledTask().withId(u"t1"_s).withTarget(ScheduleTarget::group));
    QCOMPARE(task.weekdays, std::optional(QList<int> { 1, 5 }));
    QVERIFY(task.enabled);
    // Setting a one-time date and weekdays did not switch the schedule type; it keeps its default
    // until it is set itself.
    QCOMPARE(task.scheduleType, ScheduleType::daily);
}

void TestRecords::taskEqualityComparesWeekdaysInOrder()
{
    const ScheduledTask task = ScheduledTask().withId(u"t1"_s).withWeekdays({ 1, 2 });
    // Weekdays are compared as a list, not as a set, so the same two days in another order make
    // another task.
    QVERIFY(task != task.withWeekdays({ 2, 1 }));
    QVERIFY(task.withoutWeekdays() != task.withWeekdays({})); // absent is not empty
    QCOMPARE(task.withoutWeekdays(), ScheduledTask().withId(u"t1"_s));
    QCOMPARE(qHash(task), qHash(ScheduledTask().withId(u"t1"_s).withWeekdays({ 1, 2 })));
    // The order reaches the hash too, in step with the comparison above.
    QVERIFY(qHash(task) != qHash(task.withWeekdays({ 2, 1 })));
}

void TestRecords::logMessagesCompareNestedValues()
{
    const LogMessage label { u"cmdLabelPower"_s, { { u"state"_s, u"on"_s } } };
    // A parameter can be a text, a number or a whole message; here the label is itself a message
    // with a parameter of its own.
    const LogMessage sent { u"logCommandSent"_s, { { u"label"_s, label }, { u"count"_s, 3 } } };
    QVERIFY(sent.params.value(u"label"_s).isMessage());
    QCOMPARE(sent.params.value(u"label"_s).message(), label);
    QCOMPARE(sent.params.value(u"count"_s).number(), 3);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(sent, (LogMessage { u"logCommandSent"_s, { { u"label"_s, label }, { u"count"_s, 3 } } }));
    // Key and count match those of the sent message and only the nested label differs, so the
    // comparison has to go down into the parameters.
    const LogMessage other { u"logCommandSent"_s, { { u"label"_s, LogMessage { u"raw"_s, {} } }, { u"count"_s, 3 } } };
    QVERIFY(sent != other);
    // The kind of a value counts as well as its content: the number 3 is not the text 3.
    QVERIFY(LogValue(3) != LogValue(u"3"_s));
}

void TestRecords::enumNamesRoundTripAndFallBack()
{
    // With one argument enumFromName returns an optional; with a second argument it returns that
    // fallback for an unknown name.
    for (const WorkspaceView view : enumValues<WorkspaceView>())
        QCOMPARE(enumFromName<WorkspaceView>(enumName(view)), std::optional(view));
    QCOMPARE(enumName(WorkspaceView::computerManager), u"computerManager"_s);
    QCOMPARE(enumFromName(u"purple", AppThemeVariant::blue), AppThemeVariant::blue);
    QCOMPARE(enumFromName(u"Teal", AppThemeVariant::blue), AppThemeVariant::blue); // names match exactly
    // The fallback differs from the expected value, so this passes only if the name was really
    // found.
    QCOMPARE(enumFromName(u"teal", AppThemeVariant::blue), AppThemeVariant::teal);
    QCOMPARE(enumFromName<ProbeResult>(u"unprotected"), std::optional(ProbeResult::unprotected));
    const auto themes = enumValues<AppThemeVariant>();
    // A theme added, removed or put after black has to be reflected here.
    QCOMPARE(themes.size(), 5u);
    QCOMPARE(themes.back(), AppThemeVariant::black);
}

void TestRecords::enumTextForm()
{
    // The namespace must be written out, since the test slot of the same name hides the free
    // function inside this class.
    QCOMPARE(core::enumTextForm(PowerStatus::standby), u"PowerStatus.standby"_s);
    QCOMPARE(core::enumTextForm(LogEventType::osc), u"LogEventType.osc"_s);
}

void TestRecords::slug_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("slug");
    // The umlaut is not turned into a plain letter. It becomes a hyphen like the blank, so the
    // name gives b-hne-1.
    QTest::newRow("umlaut") << u"Bühne 1"_s << u"b-hne-1"_s;
    QTest::newRow("blanks and marks") << u"  Left Wing!!  "_s << u"left-wing"_s;
    // Nothing usable is left, and the slug is empty rather than a lone hyphen.
    // uniqueGroupOscAddress has to cope with that.
    QTest::newRow("only symbols") << u"***"_s << u""_s;
    // A mixed run such as blank, two hyphens, blank shrinks to one hyphen, as do the two
    // underscores.
    QTest::newRow("runs collapse") << u"A -- B__C"_s << u"a-b-c"_s;
    QTest::newRow("digits kept") << u"Zone 12"_s << u"zone-12"_s;
}

void TestRecords::slug()
{
    QFETCH(QString, name);
    QFETCH(QString, slug);
    QCOMPARE(oscSlug(name), slug);
}

void TestRecords::validity_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << u"/group/stage"_s << true;
    QTest::newRow("blanks and capitals") << u"  /GROUP/Stage "_s << true;
    QTest::newRow("trailing hyphen") << u"/group/stage-"_s << true;
    // The check is looser than the slug rules: an inner blank passes although oscSlug would never
    // produce one.
    QTest::newRow("inner blank") << u"/group/a b"_s << true;
    QTest::newRow("prefix alone") << u"/group/"_s << false;
    // A hyphen right after the prefix fails, while the one at the end of stage- above passes.
    QTest::newRow("leading hyphen") << u"/group/-stage"_s << false;
    QTest::newRow("hyphens only") << u"/group/---"_s << false;
    QTest::newRow("wrong prefix") << u"/groups/stage"_s << false;
    QTest::newRow("empty") << u""_s << false;
}

void TestRecords::validity()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QCOMPARE(isValidGroupOscAddress(address), valid);
}

void TestRecords::uniqueAddressSkipsTakenOnes()
{
    // An empty slug is replaced by the word group, which gives /group/group.
    QCOMPARE(uniqueGroupOscAddress(u"***", {}), u"/group/group"_s);
    // Taken addresses are compared without regard to case. The plain address and number 2 are in
    // use, so the count, which starts at 2, ends at 3.
    QCOMPARE(uniqueGroupOscAddress(u"Stage", { u"/GROUP/STAGE"_s, u"/group/stage-2"_s }), u"/group/stage-3"_s);
    // A taken number does not matter as long as the plain address is free.
    QCOMPARE(uniqueGroupOscAddress(u"Stage", { u"/group/stage-2"_s }), u"/group/stage"_s);
}

void TestRecords::normalizeKeepsFirstAndRenamesLater_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QStringList>("expected");
    // The three names give the same slug, so the list order decides who gets the plain address and
    // who a number.
    QTest::newRow("same name thrice") << QStringList { u"Stage"_s, u"stage"_s, u"STAGE"_s }
                                      << QStringList { u""_s, u""_s, u""_s }
                                      << QStringList { u"/group/stage"_s, u"/group/stage-2"_s, u"/group/stage-3"_s };
    // The second group's new address comes from its own name, Two, and not from a number added to
    // the address it lost.
    QTest::newRow("duplicate ignoring case")
        << QStringList { u"One"_s, u"Two"_s } << QStringList { u"/group/x"_s, u"/GROUP/X"_s }
        << QStringList { u"/group/x"_s, u"/group/two"_s };
    // Blanks and capitals are ignored when an address is judged, but a valid one is not rewritten.
    QTest::newRow("own address kept as written")
        << QStringList { u"One"_s } << QStringList { u" /Group/Main "_s } << QStringList { u" /Group/Main "_s };
    QTest::newRow("invalid replaced") << QStringList { u"Front Row"_s } << QStringList { u"/group/-x"_s }
                                      << QStringList { u"/group/front-row"_s };
    // B holds an address that does not match its name and still keeps it, so Stage has to move on
    // to number 2.
    QTest::newRow("fresh address avoids a later kept one")
        << QStringList { u"B"_s, u"Stage"_s } << QStringList { u"/group/stage"_s, u""_s }
        << QStringList { u"/group/stage"_s, u"/group/stage-2"_s };
}

void TestRecords::normalizeKeepsFirstAndRenamesLater()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, expected);
    QList<ProjectorGroup> groups;
    for (qsizetype i = 0; i < names.size(); ++i)
        groups.append({ u"g%1"_s.arg(i), names[i], 0xFF2196F3u, addresses[i] });
    const QList<ProjectorGroup> normalized = normalizeGroupOscAddresses(groups);
    QCOMPARE(normalized.size(), groups.size());
    for (qsizetype i = 0; i < groups.size(); ++i) {
        QCOMPARE(normalized[i].oscAddress, expected[i]);
        // With the input address put back, the group must equal its input; id, name and color are
        // covered by this one comparison.
        QCOMPARE(normalized[i].withOscAddress(addresses[i]), groups[i]); // nothing else changed
    }
}

void TestRecords::parseDateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid = none
    const QDateTime evening(QDate(2026, 3, 1), QTime(18, 30));
    QTest::newRow("as written") << u"2026-03-01T18:30:00.000"_s << evening;
    QTest::newRow("microseconds") << u"2026-03-01T18:30:00.123456"_s << evening.addMSecs(123);
    // 59.9999 seconds are cut to 59999 ms. Rounding would give 18:31:00 and move the time into the
    // next minute.
    QTest::newRow("digits past ms never round up") << u"2026-03-01T18:30:59.9999"_s << evening.addMSecs(59999);
    QTest::newRow("no seconds, blank") << u"2026-03-01 18:30"_s << evening;
    QTest::newRow("date only") << u"2026-03-01"_s << QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    // The expected time is built in UTC and then converted, so the row holds in whatever time zone
    // the test runs.
    QTest::newRow("utc") << u"2026-03-01T18:30:00Z"_s
                         << QDateTime(QDate(2026, 3, 1), QTime(18, 30), QTimeZone::utc()).toLocalTime();
    // 18:30 at two hours ahead of UTC is 16:30 UTC.
    QTest::newRow("offset") << u"2026-03-01T18:30:00+02:00"_s
                            << QDateTime(QDate(2026, 3, 1), QTime(16, 30), QTimeZone::utc()).toLocalTime();
    QTest::newRow("word") << u"yesterday"_s << QDateTime();
    QTest::newRow("empty") << u""_s << QDateTime();
    // An impossible day is refused, not carried over into March.
    QTest::newRow("no such day") << u"2026-02-30T10:00:00"_s << QDateTime();
    QTest::newRow("bad hour") << u"2026-03-01T25:00:00"_s << QDateTime();
    QTest::newRow("trailing text") << u"2026-03-01T18:30:00.000 later"_s << QDateTime();
}

void TestRecords::parseDateTime()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const std::optional<QDateTime> parsed = tryParseDateTime(text);
    // An invalid expected time stands for no result, so presence is compared first and the value
    // is read only when there is one.
    QCOMPARE(parsed.has_value(), expected.isValid());
    if (parsed)
        QCOMPARE(*parsed, expected);
}

void TestRecords::dateTimeTextWritesLocalMilliseconds()
{
    // Seven milliseconds show that the fraction is padded to three digits, .007 and not .7.
    const QDateTime at(QDate(2026, 3, 1), QTime(18, 30, 5, 7));
    QCOMPARE(dateTimeText(at), u"2026-03-01T18:30:05.007"_s);
    QCOMPARE(tryParseDateTime(dateTimeText(at)), std::optional(at));
}

// Runs with a QCoreApplication only, so no display is needed.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
