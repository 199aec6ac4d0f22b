/*
 * Sends real UDP datagrams over the loopback interface to pin down how the socket class binds,
 * sends, receives and reports failure. Sockets bind to port 0, the system picks a free port, and
 * localEndpoint tells the other side where to send. Bind and send answer with a text that is empty
 * on success and otherwise holds the reason. Receiving does not wait, so the tests first let
 * waitForDatagram run the event loop until something is there.
 */
#include "core/datagram_socket.h"

#include <QSocketNotifier>
#include <QTest>

#include <array>
#include <string>

using core::DatagramSocket;
using core::Ipv4Endpoint;

namespace {

constexpr std::uint32_t loopback = 0x7f000001;

// Waits until the socket has a datagram for it.
bool waitForDatagram(DatagramSocket &socket)
{
    // The notifier fires from the event loop, which qWaitFor keeps running. It needs an open
    // socket, and it dies with this function, so the lambda cannot outlive the flag it refers to.
    // After five seconds without a datagram the result is false.
    QSocketNotifier notifier(qintptr(socket.handle()), QSocketNotifier::Read);
    bool ready = false;
    QObject::connect(&notifier, &QSocketNotifier::activated, &notifier, [&ready] { ready = true; });
    return QTest::qWaitFor([&ready] { return ready; }, 5000);
}

} // namespace

// Needed for the holder and second columns of the sharing test.
Q_DECLARE_METATYPE(DatagramSocket::Sharing)

class TestDatagramSocket : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void datagramsArriveWithTheirSender()
    {
        DatagramSocket receiver;
        DatagramSocket sender;
        QCOMPARE(receiver.bind({ loopback, 0 }, DatagramSocket::Sharing::exclusive), std::string());
        QCOMPARE(sender.bind({ loopback, 0 }, DatagramSocket::Sharing::exclusive), std::string());
        QVERIFY(receiver.localEndpoint().port != 0);
        QCOMPARE(receiver.localEndpoint().address, loopback);

        std::array<char, 16> buffer {};
        // An empty queue is an ordinary answer that comes at once, neither a wait nor an error.
        QCOMPARE(receiver.receive(buffer.data(), buffer.size()).status, DatagramSocket::ReceiveStatus::nothing);
        QCOMPARE(sender.send("/ping", 5, receiver.localEndpoint()), std::string());
        // UDP allows a datagram without content. It has to arrive as a datagram of size 0, so
        // callers must tell it from an empty queue by the status, not by the size.
        QCOMPARE(sender.send("", 0, receiver.localEndpoint()), std::string());
        QVERIFY(waitForDatagram(receiver));
        const auto first = receiver.receive(buffer.data(), buffer.size());
        QCOMPARE(first.status, DatagramSocket::ReceiveStatus::datagram);
        QCOMPARE(std::string(buffer.data(), first.size), std::string("/ping"));
        QVERIFY(!first.truncated);
        QVERIFY(first.sender == sender.localEndpoint());
        const auto empty = receiver.receive(buffer.data(), buffer.size());
        QCOMPARE(empty.status, DatagramSocket::ReceiveStatus::datagram);
        QCOMPARE(empty.size, std::size_t(0));
    }

    // The buffer gets the start of a longer datagram; its rest is gone, not read as the next one.
    void aDatagramLongerThanTheBufferIsCut()
    {
        DatagramSocket socket;
        QCOMPARE(socket.bind({ loopback, 0 }, DatagramSocket::Sharing::exclusive), std::string());
        // The socket sends to itself, so both datagrams line up in its own queue.
        QCOMPARE(socket.send("0123456789", 10, socket.localEndpoint()), std::string());
        QCOMPARE(socket.send("ab", 2, socket.localEndpoint()), std::string());
        QVERIFY(waitForDatagram(socket));

        std::array<char, 11> buffer {};
        // The buffer has room for 11 bytes but the call is told 4. Byte 4 must still be zero
        // afterwards, which shows that nothing was written past the given size.
        const auto cut = socket.receive(buffer.data(), 4);
        QCOMPARE(cut.status, DatagramSocket::ReceiveStatus::datagram);
        QCOMPARE(cut.size, std::size_t(4));
        QVERIFY(cut.truncated);
        QCOMPARE(std::string(buffer.data(), 4), std::string("0123"));
        QCOMPARE(buffer[4], '\0');
        // The six bytes "456789" were dropped with the first datagram, so this read starts at
        // "ab".
        const auto next = socket.receive(buffer.data(), buffer.size());
        QCOMPARE(next.status, DatagramSocket::ReceiveStatus::datagram);
        QCOMPARE(std::string(buffer.data(), next.size), std::string("ab"));
        QVERIFY(!next.truncated);
    }

    // The holder binds first and the second socket then asks for the same port. Outside Windows
    // both have to share for that to work.
    void sharingDecidesWhetherATakenPortBinds_data()
    {
        QTest::addColumn<DatagramSocket::Sharing>("holder");
        QTest::addColumn<DatagramSocket::Sharing>("second");
        QTest::addColumn<bool>("binds");
        const auto shared = DatagramSocket::Sharing::shared;
        const auto exclusive = DatagramSocket::Sharing::exclusive;
        QTest::newRow("both shared") << shared << shared << true;
#ifdef Q_OS_WIN
        // Windows lets a socket that shares bind beside one that did not ask for the port alone.
        constexpr bool beside = true;
#else
        constexpr bool beside = false;
#endif
        QTest::newRow("holder exclusive") << exclusive << shared << beside;
        QTest::newRow("second exclusive") << shared << exclusive << false;
        QTest::newRow("neither shared") << exclusive << exclusive << false;
    }

    void sharingDecidesWhetherATakenPortBinds()
    {
        QFETCH(DatagramSocket::Sharing, holder);
        QFETCH(DatagramSocket::Sharing, second);
        QFETCH(bool, binds);
        DatagramSocket first;
        QCOMPARE(first.bind({ loopback, 0 }, holder), std::string());
        DatagramSocket other;
        // The holder asked for port 0, so the port to contest is known only from its endpoint.
        const std::string refused = other.bind(first.localEndpoint(), second);
        QCOMPARE(refused.empty(), binds);
        // A refused bind leaves the socket closed, not half open.
        QCOMPARE(other.isOpen(), binds);
        if (binds)
            QCOMPARE(other.localEndpoint().port, first.localEndpoint().port);
    }

    void failuresComeWithTheSystemsReason()
    {
        DatagramSocket socket;
        // An address of 198.51.100.0/24, which is set aside for documentation: not this machine's.
        const std::string refused = socket.bind({ 0xc6336407, 0 }, DatagramSocket::Sharing::exclusive);
        // The wording comes from the system and differs between platforms, so only its presence is
        // checked.
        QVERIFY(!refused.empty());
        QVERIFY(!socket.isOpen());
        // This text is the class's own, so it can be compared exactly.
        QCOMPARE(socket.send("x", 1, { loopback, 9 }), std::string("the socket is not open"));

        // A failed bind does not spoil the object: the same socket can be bound again.
        QCOMPARE(socket.bind({ loopback, 0 }, DatagramSocket::Sharing::exclusive), std::string());
        // Larger than any UDP datagram over IPv4.
        const std::string tooLong(70000, 'x');
        // The IPv4 limit is 65535 bytes less 20 for the IP header and 8 for the UDP header, so
        // 65507. A longer text is refused as a whole, and the socket still sends afterwards.
        QVERIFY(!socket.send(tooLong.data(), tooLong.size(), socket.localEndpoint()).empty());
        // Broadcasts go out.
        QCOMPARE(socket.send("x", 1, { 0xffffffff, socket.localEndpoint().port }), std::string());
    }
};

QTEST_GUILESS_MAIN(TestDatagramSocket)
#include "tst_datagram_socket.moc"
