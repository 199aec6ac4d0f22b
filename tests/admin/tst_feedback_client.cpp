/*
 * These tests drive the feedback client against a simulated service and check what it sends, what
 * it accepts as an answer and which addresses it is willing to call. Address rules are tested
 * directly on the admin functions; the network tests each build their own FeedbackRig, set the
 * behaviour of its routes, await a client call and then inspect the requests and tickets the
 * routes recorded. Since no rig is shared, counts such as the number of requests start afresh in
 * each test and table row. The last test needs no service: it follows the installation id through
 * its file, across simulated restarts and storage failures.
 */
#include "admin/feedback/feedback_form.h"
#include "admin/feedback/installation_id.h"
#include "admin/feedback/service_call.h"
#include "admin/feedback/site_api_client.h"
#include "admin/feedback/feedback_tickets.h"
#include "core/event_log_notifier.h"
#include "core/user_file.h"
#include "tests/admin/feedback_rig.h"
#include "tests/support/fake_clock.h"

#include <QCborArray>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Qt::StringLiterals;
using Mode = servicesim::FeedbackRoutes::Mode;
using testing::FeedbackRig;

namespace {

// Creates or overwrites a file and returns its full path. A failed or short write aborts the whole
// run through qFatal, because a test that went on with a missing or partial file would fail for a
// misleading reason.
QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Only the leading signature is genuine and the rest is filler, giving 48 bytes here and 44 for
// the JPEG. That is enough because the tests compare bytes and never decode a picture.
const QByteArray pngBytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'p');
const QByteArray jpegBytes = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(40, 'j');

} // namespace

class TestFeedbackClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void baseAddressFallsBackWhenUnusable_data();
    void baseAddressFallsBackWhenUnusable();
    void endpointLosesOneTrailingSlash_data();
    void endpointLosesOneTrailingSlash();
    void onlyHttpsOrLoopbackHttpIsCalled_data();
    void onlyHttpsOrLoopbackHttpIsCalled();
    void loopbackIsReadAsAnAddress_data();
    void loopbackIsReadAsAnAddress();

    void ticketCallsSendTheirPathAndBody();
    void answersCountOnlyAsJsonObjects_data();
    void answersCountOnlyAsJsonObjects();
    void answersAreBoundedWhileTheyStream_data();
    void answersAreBoundedWhileTheyStream();
    void answerCapHoldsToTheByte_data();
    void answerCapHoldsToTheByte();
    void redirectsKeepToTheAddressRule_data();
    void redirectsKeepToTheAddressRule();
    void pingIsTrueOnlyFor200InTime_data();
    void pingIsTrueOnlyFor200InTime();

    void submitSendsFieldsAndImagesInOrder();
    void submitWithoutOptionalFieldsSendsOnlyTheThree();
    void unreadableImageSendsNothing();

    void installationIdIsKeptAcrossRuns();
};

void TestFeedbackClient::baseAddressFallsBackWhenUnusable_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("expected");
    const QString builtIn = u"https://feedback.built.in"_s;
    QTest::newRow("empty") << QString() << builtIn;
    QTest::newRow("blanks") << u"   "_s << builtIn;
    QTest::newRow("no scheme or host") << u"feedback.example"_s << builtIn;
    QTest::newRow("relative path") << u"/api"_s << builtIn;
    // A scheme alone is not enough: without a host there is nothing to call, so the built-in
    // address is used.
    QTest::newRow("scheme without host") << u"https://"_s << builtIn;
    QTest::newRow("malformed") << u"https://exa mple.com"_s << builtIn;
    // Outer blanks go, but the trailing slash stays. Removing it is left to
    // feedbackEndpointAddress, tested next.
    QTest::newRow("trimmed") << u"  https://fb.example/site/ "_s << u"https://fb.example/site/"_s;
    QTest::newRow("loopback http") << u"http://127.0.0.1:8080"_s << u"http://127.0.0.1:8080"_s;
    // A well-formed address still falls back when it breaks the rule for plain http; the user's
    // setting cannot override that rule.
    QTest::newRow("plain http elsewhere") << u"http://fb.example"_s << builtIn;
    QTest::newRow("another scheme") << u"ftp://fb.example"_s << builtIn;
}

void TestFeedbackClient::baseAddressFallsBackWhenUnusable()
{
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    QCOMPARE(admin::feedbackBaseAddress(setting, u"https://feedback.built.in"_s), expected);
}

void TestFeedbackClient::endpointLosesOneTrailingSlash_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << u"https://fb.example"_s << u"https://fb.example/api/feedback/mine"_s;
    QTest::newRow("one") << u"https://fb.example/"_s << u"https://fb.example/api/feedback/mine"_s;
    // Exactly one slash is removed before the path is joined on, so the second survives and yields
    // //api.
    QTest::newRow("two") << u"https://fb.example//"_s << u"https://fb.example//api/feedback/mine"_s;
    // Blanks have to be trimmed before the slash is looked for, since this text ends in a blank
    // and not in a slash.
    QTest::newRow("blanks around") << u" https://fb.example/x/ "_s << u"https://fb.example/x/api/feedback/mine"_s;
}

void TestFeedbackClient::endpointLosesOneTrailingSlash()
{
    QFETCH(QString, base);
    QFETCH(QString, expected);
    QCOMPARE(admin::feedbackEndpointAddress(base, u"/api/feedback/mine"), expected);
}

void TestFeedbackClient::onlyHttpsOrLoopbackHttpIsCalled_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << u"https://fb.example/api"_s << true;
    QTest::newRow("http loopback v4") << u"http://127.0.0.1:9/api"_s << true;
    QTest::newRow("http loopback v6") << u"http://[::1]:9/api"_s << true;
    QTest::newRow("http remote") << u"http://fb.example/api"_s << false;
    // The name localhost is refused although it usually means this machine, because a name has to
    // be resolved and only a literal address settles where the call goes.
    QTest::newRow("http by name") << u"http://localhost/api"_s << false;
    QTest::newRow("other scheme") << u"ftp://fb.example/api"_s << false;
    QTest::newRow("no host") << u"https:///api"_s << false;
}

void TestFeedbackClient::onlyHttpsOrLoopbackHttpIsCalled()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    // An empty result means that the address is accepted; anything else is a refusal.
    QCOMPARE(admin::refuseUnsafeServiceAddress(QUrl(url)).isEmpty(), accepted);
}

void TestFeedbackClient::loopbackIsReadAsAnAddress_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("loopback");
    QTest::newRow("127.0.0.1") << u"127.0.0.1"_s << true;
    QTest::newRow("top of 127/8") << u"127.255.255.254"_s << true;
    // In the short forms the last number fills all remaining bytes, so 127.1 and 127.0.1 both mean
    // 127.0.0.1.
    QTest::newRow("127.1") << u"127.1"_s << true;
    QTest::newRow("127.0.1") << u"127.0.1"_s << true;
    // The whole address as one number: 127 * 16777216 + 1 = 2130706433, which is 127.0.0.1.
    QTest::newRow("one number") << u"2130706433"_s << true;
    QTest::newRow("hexadecimal") << u"0x7f.0.0.1"_s << true;
    // A leading zero marks octal, and 0177 is 127.
    QTest::newRow("octal") << u"0177.0.0.1"_s << true;
    QTest::newRow("below") << u"126.255.255.255"_s << false;
    QTest::newRow("above") << u"128.0.0.1"_s << false;
    QTest::newRow("any") << u"0.0.0.0"_s << false;
    // 256 does not fit in one byte, so this is no IPv4 address and counts as a name.
    QTest::newRow("part too large") << u"127.256.0.1"_s << false;
    QTest::newRow("five parts") << u"127.0.0.0.1"_s << false;
    QTest::newRow("a name") << u"localhost"_s << false;
    QTest::newRow("a name like an address") << u"127.0.0.1.example"_s << false;
    QTest::newRow("::1") << u"[::1]"_s << true;
    QTest::newRow("::1 in full") << u"[0:0:0:0:0:0:0:1]"_s << true;
    QTest::newRow("mapped") << u"[::ffff:127.0.0.1]"_s << true;
    QTest::newRow("mapped in hex") << u"[::ffff:7f00:2]"_s << true;
    QTest::newRow("mapped other") << u"[::ffff:10.0.0.1]"_s << false;
    QTest::newRow("compatible") << u"[::127.0.0.1]"_s << false;
    QTest::newRow("::2") << u"[::2]"_s << false;
    QTest::newRow("::") << u"[::]"_s << false;
    QTest::newRow("1::1") << u"[1::1]"_s << false;
    QTest::newRow("link local") << u"[fe80::1]"_s << false;
}

// Plain http goes to this machine only: to a literal loopback address, exactly those that the
// address class of the network library counts as loopback.
void TestFeedbackClient::loopbackIsReadAsAnAddress()
{
    QFETCH(QString, host);
    QFETCH(bool, loopback);
    const QUrl url(u"http://%1:9/api"_s.arg(host));
    // An invalid URL could be refused for being malformed, and the rows that expect a refusal
    // would then pass without testing the loopback rule.
    QVERIFY(url.isValid());
    // The table is first checked against Qt's own verdict and then against the admin function, so
    // a row with a wrong expectation fails here rather than blaming the client.
    QCOMPARE(QHostAddress(url.host()).isLoopback(), loopback);
    QCOMPARE(admin::refuseUnsafeServiceAddress(url).isEmpty(), loopback);
}

void TestFeedbackClient::ticketCallsSendTheirPathAndBody()
{
    FeedbackRig rig;
    const auto client = rig.client();
    // The tickets must be filed under the client's own id, since the service is asked for the
    // feedback of exactly this code.
    const QString code = client->installationId();
    const qint64 approved = rig.routes().addTicket(code, u"Lens shift stops halfway"_s, u"approved"_s);
    const qint64 rejected = rig.routes().addTicket(code, u"Not a bug"_s, u"rejected"_s);

    const auto mine = FeedbackRig::await(client->fetchMyFeedback(code));
    QVERIFY(admin::feedbackAnswerOk(mine));
    QCOMPARE(mine->value(u"items"_s).toArray().size(), 2);
    // Each call is awaited before the next begins, which fixes the order of the recorded requests
    // that the comparison below relies on.
    QVERIFY(admin::feedbackAnswerOk(FeedbackRig::await(client->replyToFeedback(u"Still there in 1.5"_s, approved, code))));
    QVERIFY(admin::feedbackAnswerOk(FeedbackRig::await(client->deleteFeedback(rejected, code))));

    const auto &requests = rig.routes().requests();
    QCOMPARE(requests.size(), 3);
    // Bodies are compared byte for byte, so the order of the keys, the absence of blanks and the
    // id written as a bare number are all part of the expectation.
    const QList<std::pair<QString, QByteArray>> expected {
        { u"/feedback/api/feedback/mine"_s, R"({"machine_code":")" + code.toLatin1() + R"("})" },
        { u"/feedback/api/feedback/reply"_s,
            R"({"machine_code":")" + code.toLatin1() + R"(","feedback_id":)" + QByteArray::number(approved)
                + R"(,"content":"Still there in 1.5"})" },
        { u"/feedback/api/feedback/delete"_s,
            R"({"machine_code":")" + code.toLatin1() + R"(","feedback_id":)" + QByteArray::number(rejected) + "}" },
    };
    for (int i = 0; i < requests.size(); ++i) {
        QCOMPARE(requests[i].method, u"POST"_s);
        QCOMPARE(requests[i].path, expected[i].first);
        QCOMPARE(requests[i].contentType, "application/json; charset=utf-8");
        QCOMPARE(requests[i].body, expected[i].second);
    }
    // The rejected ticket is gone and the approved one remains, with the reply as its latest
    // entry. This shows that the calls took effect, beyond being well formed.
    QCOMPARE(rig.routes().tickets().size(), 1);
    QCOMPARE(rig.routes().tickets().first().replies.last().content, u"Still there in 1.5"_s);
}

void TestFeedbackClient::answersCountOnlyAsJsonObjects_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("message");
    // An error status with a JSON object is an answer: the caller decides by "ok".
    QTest::newRow("500 with JSON") << Mode::refusing << true << u"The feedback service is closed for maintenance."_s;
    // The status is the same 500 as above, but a body that is not JSON leaves no answer at all.
    QTest::newRow("500 with HTML") << Mode::html << false << QString();
    QTest::newRow("JSON array") << Mode::wrongShape << false << QString();
    QTest::newRow("unreachable") << Mode::unreachable << false << QString();
}

void TestFeedbackClient::answersCountOnlyAsJsonObjects()
{
    QFETCH(Mode, mode);
    QFETCH(bool, answered);
    QFETCH(QString, message);
    FeedbackRig rig;
    rig.routes().setMode(mode);
    const auto client = rig.client();
    const auto answer = FeedbackRig::await(client->fetchMyFeedback(client->installationId()));
    QCOMPARE(answer.has_value(), answered);
    // No row counts as a success, not even the one with an answer: having an answer and that
    // answer being ok are separate questions.
    QVERIFY(!admin::feedbackAnswerOk(answer));
    // The service's own message wins when there is one; without an answer the caller's fallback
    // text is returned.
    QCOMPARE(admin::feedbackAnswerMessage(answer, u"fallback"_s), answered ? message : u"fallback"_s);
}

void TestFeedbackClient::answersAreBoundedWhileTheyStream_data()
{
    QTest::addColumn<Mode>("mode");
    // The rows give this in units of 1048576 bytes, and the test shifts it left by 20: 1 becomes
    // 1048576 and 9 becomes 9437184. For the modes without a long reply it has no bearing on the
    // outcome.
    QTest::addColumn<qint64>("replyBytes"); // of the long staff reply
    QTest::addColumn<bool>("answered");
    QTest::newRow("a reply of 1 MB") << Mode::longReply << qint64(1) << true;
    QTest::newRow("an answer past the cap") << Mode::longReply << qint64(9) << false;
    QTest::newRow("an answer without end") << Mode::endless << qint64(0) << false;
    QTest::newRow("a trickling answer") << Mode::trickle << qint64(0) << false;
}

void TestFeedbackClient::answersAreBoundedWhileTheyStream()
{
    QFETCH(Mode, mode);
    QFETCH(qint64, replyBytes);
    QFETCH(bool, answered);
    FeedbackRig rig;
    rig.routes().setMode(mode);
    rig.routes().setLongReplyBytes(replyBytes << 20);
    rig.routes().setTrickleDelayMs(100);
    admin::FeedbackTimings timings = FeedbackRig::shortTimings();
    // The time for the body is set to one second, well above the 100 ms trickle delay. An answer
    // that keeps trickling must therefore be ended by a limit on the body as a whole, not by
    // waiting for a silent gap. The timings are passed in when the client is made, so they have to
    // be set before that.
    timings.call.body = std::chrono::milliseconds(1000);
    const auto client = rig.client(timings);
    const auto answer = FeedbackRig::await(client->fetchMyFeedback(client->installationId()));
    QCOMPARE(admin::feedbackAnswerOk(answer), answered);
    if (answered) {
        const QCborMap ticket = admin::feedbackTickets(*answer).first();
        // Checking the full length shows that a long reply arrives whole and is not cut to fit.
        QCOMPARE(admin::feedbackText(admin::feedbackReplies(ticket).first().value(u"content"_s)).size(), replyBytes << 20);
    }
    // The ping reads its answer to the end too, within its own bound.
    QCOMPARE(FeedbackRig::await(client->pingFeedbackService()), mode == Mode::longReply);
}

void TestFeedbackClient::answerCapHoldsToTheByte_data()
{
    QTest::addColumn<qint64>("over"); // bytes by which the answer passes the cap
    QTest::addColumn<bool>("answered");
    QTest::newRow("at the cap") << qint64(0) << true;
    QTest::newRow("one byte over") << qint64(1) << false;
}

void TestFeedbackClient::answerCapHoldsToTheByte()
{
    QFETCH(qint64, over);
    QFETCH(bool, answered);
    FeedbackRig rig;
    const auto client = rig.client();
    rig.routes().addTicket(client->installationId(), u"Shutter stays closed after PON"_s);
    const QByteArray body = R"({"machine_code":")" + client->installationId().toLatin1() + R"("})";
    // Calls the service function directly, because the client offers no way here to choose the
    // cap. Method, path and body copy what fetchMyFeedback sends.
    const auto call = [&](qint64 cap) {
        admin::ServiceCall mine { "POST", QUrl(rig.baseUrl() + u"/api/feedback/mine"_s), "application/json", body, cap };
        return FeedbackRig::await(admin::callService(mine, rig.trust(), FeedbackRig::shortTimings().call));
    };
    // The first call runs under the regular cap and only measures the answer. The second asks for
    // the same answer with a cap derived from that size: for N bytes and over = 1 the cap is N - 1
    // and the call must fail, while over = 0 makes the cap exactly N and it must succeed. No
    // ticket may change in between, or the sizes would differ.
    const auto whole = call(admin::maxServiceAnswerBytes);
    QVERIFY(whole);
    const auto capped = call(whole->body.size() - over);
    QCOMPARE(capped.has_value(), answered);
    // At the cap the answer must be complete, not merely present.
    if (answered)
        QCOMPARE(capped->body, whole->body);
}

void TestFeedbackClient::redirectsKeepToTheAddressRule_data()
{
    QTest::addColumn<bool>("plainBase"); // http on this machine, else https
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("plainHost"); // where redirectPlain points
    QTest::addColumn<bool>("answered");
    const QString v4 = u"127.0.0.1"_s;
    // Redirects as such are allowed, as long as each hop keeps to the address rule.
    QTest::newRow("https, three hops on the service") << false << Mode::redirectChain << v4 << true;
    QTest::newRow("http on this machine, three hops there") << true << Mode::redirectChain << v4 << true;
    QTest::newRow("http on this machine, to a host by name") << true << Mode::redirectElsewhere << v4 << false;
    QTest::newRow("https, to plain http by name") << false << Mode::redirectElsewhere << v4 << false;
    // Plain http on this machine may be called, but a call that began on https never leaves it.
    QTest::newRow("https, to plain http on 127.0.0.1") << false << Mode::redirectPlain << v4 << false;
    QTest::newRow("https, to plain http on [::1]") << false << Mode::redirectPlain << u"::1"_s << false;
    // Moving from one loopback address to another over plain http is fine, because this call never
    // had https to lose.
    QTest::newRow("http on this machine, to [::1]") << true << Mode::redirectPlain << u"::1"_s << true;
    QTest::newRow("without end") << false << Mode::redirectLoop << v4 << false;
}

void TestFeedbackClient::redirectsKeepToTheAddressRule()
{
    QFETCH(bool, plainBase);
    QFETCH(Mode, mode);
    QFETCH(QString, plainHost);
    QFETCH(bool, answered);
    FeedbackRig rig;
    rig.routes().setMode(mode);
    rig.routes().setPlainRedirectHost(plainHost);
    // Without an IPv6 loopback the rows for ::1 could not reach their target, so they are skipped
    // instead of failing. Only the running service knows whether it could listen there.
    if (plainHost == u"::1" && !rig.service.plainOnIpv6())
        QSKIP("this system has no IPv6 loopback");
    const QString base = plainBase ? rig.routes().plainBaseUrl().toString() : rig.baseUrl();
    // Built by hand because the base address varies between https and plain http; trust,
    // installation and timings still come from the rig.
    const auto client = std::make_shared<const admin::SiteApiClient>(
        base, rig.installation, rig.trust(), FeedbackRig::shortTimings());
    const auto answer = FeedbackRig::await(client->fetchMyFeedback(client->installationId()));
    QCOMPARE(admin::feedbackAnswerOk(answer), answered);
    // Nothing, the machine code least of all, went where the rule does not allow.
    QCOMPARE(rig.routes().followedAway(), mode == Mode::redirectPlain && answered ? 1 : 0);
    // The loop must end after the permitted number of hops: the original request plus maxRedirects
    // followed ones.
    if (mode == Mode::redirectLoop)
        QCOMPARE(rig.routes().requests().size(), 1 + admin::maxRedirects);
}

void TestFeedbackClient::pingIsTrueOnlyFor200InTime_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<bool>("available");
    QTest::newRow("200") << 200 << 0 << Mode::good << true;
    // Success statuses other than 200 do not count as available either.
    QTest::newRow("204") << 204 << 0 << Mode::good << false;
    QTest::newRow("404") << 404 << 0 << Mode::good << false;
    // This row relies on the rig's short ping limit staying below 1500 ms; with a longer limit the
    // late answer would count.
    QTest::newRow("200 too late") << 200 << 1500 << Mode::good << false;
    QTest::newRow("unreachable") << 200 << 0 << Mode::unreachable << false;
}

void TestFeedbackClient::pingIsTrueOnlyFor200InTime()
{
    QFETCH(int, status);
    QFETCH(int, delayMs);
    QFETCH(Mode, mode);
    QFETCH(bool, available);
    FeedbackRig rig;
    rig.routes().setPingStatus(status);
    rig.routes().setPingDelayMs(delayMs);
    rig.routes().setMode(mode);
    QCOMPARE(FeedbackRig::await(rig.client()->pingFeedbackService()), available);
    // A dropped connection may be tried again by the network layer: every try is the ping.
    QVERIFY(!rig.routes().requests().isEmpty());
    // The method and path are checked on every recorded request, since the number of tries is not
    // fixed. The leading /feedback comes from the rig's base address, which shows that a base with
    // a path is kept.
    for (const auto &request : rig.routes().requests()) {
        QCOMPARE(request.method, u"GET"_s);
        QCOMPARE(request.path, u"/feedback/api/feedback/ping"_s);
    }
}

void TestFeedbackClient::submitSendsFieldsAndImagesInOrder()
{
    FeedbackRig rig;
    const QString root = rig.folders.root();
    // Four files, one more than is sent, with an upper-case ending and a .bmp among them to
    // exercise the limit and the choice of type.
    const QStringList files { writeFile(root, u"Shot.PNG"_s, pngBytes), writeFile(root, u"photo.jpeg"_s, jpegBytes),
        writeFile(root, u"screen.bmp"_s, "BM" + QByteArray(30, 'b')), writeFile(root, u"fourth.png"_s, pngBytes) };
    const auto client = rig.client();
    const admin::FeedbackSender sender { u"1.5.29"_s, u"Windows 11"_s, u"zh-Hant"_s, client->installationId() };
    const auto answer = FeedbackRig::await(
        client->postFeedbackMultipart(admin::makeFeedbackSubmission(sender, u"feature"_s, u"Dark mode please"_s, files)));
    QVERIFY(admin::feedbackAnswerOk(answer));
    QCOMPARE(answer->value(u"ticket_no"_s).toString(), u"FB-0001"_s);

    QCOMPARE(rig.routes().requests().size(), 1);
    // Only the start of the boundary is checked; the remainder is left open.
    QVERIFY(rig.routes().requests().first().contentType.startsWith("multipart/form-data; boundary=----kest"));
    const servicesim::FeedbackRoutes::Ticket &ticket = rig.routes().tickets().first();
    // A list of pairs rather than a map, so the order in which the fields are sent is tested as
    // well. The diagnostics field repeats version, system and locale as one JSON text.
    const QList<std::pair<QString, QString>> fields {
        { u"machine_code"_s, sender.machineCode },
        { u"type"_s, u"feature"_s },
        { u"content"_s, u"Dark mode please"_s },
        { u"client_version"_s, u"1.5.29"_s },
        { u"os"_s, u"Windows 11"_s },
        { u"locale"_s, u"zh-Hant"_s },
        { u"diagnostics"_s, uR"({"client_version":"1.5.29","os":"Windows 11","locale":"zh-Hant"})"_s },
    };
    QCOMPARE(ticket.fields, fields);
    // The fourth file is not sent; the type follows the name alone.
    QCOMPARE(ticket.images.size(), 3);
    const QStringList names { u"Shot.PNG"_s, u"photo.jpeg"_s, u"screen.bmp"_s };
    // The ending is read without regard to case, so Shot.PNG is image/png, while screen.bmp goes
    // out as image/jpeg.
    const QStringList types { u"image/png"_s, u"image/jpeg"_s, u"image/jpeg"_s };
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(ticket.images[i].fileName, names[i]);
        QCOMPARE(ticket.images[i].contentType, types[i]);
    }
    // The image bytes must arrive unaltered, including the line breaks inside the PNG signature,
    // which a careless multipart writer or reader could mistake for part of the framing.
    QCOMPARE(ticket.images[0].bytes, pngBytes);
    QCOMPARE(ticket.images[1].bytes, jpegBytes);
}

void TestFeedbackClient::submitWithoutOptionalFieldsSendsOnlyTheThree()
{
    FeedbackRig rig;
    const auto client = rig.client();
    // Filled in by hand instead of through makeFeedbackSubmission, so that version, system, locale
    // and diagnostics stay empty.
    admin::FeedbackSubmission submission;
    submission.machineCode = client->installationId();
    submission.type = u"usage"_s;
    submission.content = u"Only the three fields"_s;
    submission.imageFiles = { writeFile(rig.folders.root(), u"a.webp"_s, "RIFF\x10\0\0\0WEBPVP8 " + QByteArray(20, 'w')) };
    QVERIFY(admin::feedbackAnswerOk(FeedbackRig::await(client->postFeedbackMultipart(submission))));
    const servicesim::FeedbackRoutes::Ticket &ticket = rig.routes().tickets().first();
    // Empty optional fields are left out altogether, not sent as empty parts.
    QCOMPARE(ticket.fields.size(), 3);
    QCOMPARE(ticket.fields[2].first, u"content"_s);
    QCOMPARE(ticket.images.size(), 1);
    QCOMPARE(ticket.images[0].contentType, u"image/webp"_s);
}

void TestFeedbackClient::unreadableImageSendsNothing()
{
    FeedbackRig rig;
    const auto client = rig.client();
    const admin::FeedbackSender sender { u"1.5.29"_s, u"Linux"_s, u"en"_s, client->installationId() };
    // The readable file comes first, so the missing one is met only after a good image. Even then
    // the submission must fail as a whole rather than go out with one picture.
    const QStringList files { writeFile(rig.folders.root(), u"ok.png"_s, pngBytes), rig.folders.root() + u"/gone.png"_s };
    const auto answer = FeedbackRig::await(
        client->postFeedbackMultipart(admin::makeFeedbackSubmission(sender, u"usage"_s, u"Something broke"_s, files)));
    QVERIFY(!answer);
    // No request at all may have been made; a missing answer alone would also fit a request that
    // was sent and then failed.
    QVERIFY(rig.routes().requests().isEmpty());
}

void TestFeedbackClient::installationIdIsKeptAcrossRuns()
{
    testing::TemporaryFolders temp;
    const QString folder = temp.folders().user;
    admin::InstallationId first(folder);
    const QString id = first.value();
    QVERIFY2(admin::isInstallationId(id), qPrintable(id));
    // Reading the id again in the same run must not create another one.
    QCOMPARE(first.value(), id);
    // User files are written in the background. Without this wait the next instance could look
    // before the file exists and make an id of its own.
    QVERIFY(core::waitForUserFileWrites(std::chrono::seconds(5)));
    QCOMPARE(admin::InstallationId(folder).value(), id); // the next run
    QVERIFY(admin::makeInstallationId() != id);

    // A damaged file gives way to a new id, which is kept from then on; what it held is kept aside.
    testing::FakeClock clock;
    // The log stands in for what the operator sees: file problems reported through reports end up
    // as entries in it. It has to outlive reports, which is given its address.
    core::EventLogNotifier log(clock);
    core::UserFileReports reports(&log);
    // Overwrites the stored id in place, using the name taken from the first instance so that the
    // next one reads exactly this file.
    writeFile(folder, QFileInfo(first.filePath()).fileName(), "not an id");
    const QString replaced = admin::InstallationId(folder, &reports).value();
    QVERIFY(admin::isInstallationId(replaced));
    QVERIFY(replaced != id);
    QVERIFY(core::waitForUserFileWrites(std::chrono::seconds(5)));
    QCOMPARE(admin::InstallationId(folder).value(), replaced);
    // One entry only: the damaged file was reported once, and reading the replacement afterwards
    // raised nothing new.
    QCOMPARE(log.state().size(), 1);
    QCOMPARE(log.state().first().message.key, u"logFileSetAside"_s);
    // The path is worked out from both the original path and the damaged content, so the same
    // content has to be given here as was written above.
    QVERIFY(QFile::exists(core::UserFile::asidePath(first.filePath(), "not an id")));

    // An id that cannot be stored serves this run, and the operator is told it will not last.
    QVERIFY(QDir(folder).removeRecursively());
    // A plain file now occupies the folder's path, so the folder cannot be created again and
    // storing the id is bound to fail.
    writeFile(QFileInfo(folder).absolutePath(), QFileInfo(folder).fileName(), "in the way");
    admin::InstallationId unstored(folder, &reports);
    QVERIFY(admin::isInstallationId(unstored.value()));
    // The id lives in memory here, so two reads must still agree even though nothing was stored.
    QCOMPARE(unstored.value(), unstored.value());
    // The failed write is reported later, so the check is repeated while events are processed. The
    // earlier entry about the damaged file is still in this log's history, which means new entries
    // appear at the front.
    QTRY_COMPARE(log.state().first().message.key, u"logFileNotSaved"_s);
}

QTEST_GUILESS_MAIN(TestFeedbackClient)
#include "tst_feedback_client.moc"
