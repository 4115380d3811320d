#include "platform/serial/ClientSocket.h"
#include "platform/serial/DataPacket.h"
#include "tests/support/SignalWait.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <QTest>

#include <gtest/gtest.h>

using serial::ClientSocket;

namespace {

using testsupport::kWaitMs;
using testsupport::waitForCount;

// A local server and a client connected to it.
class Connected : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No port is given, so the system picks a free one and the client reads it back below.
        ASSERT_TRUE(m_server.listen(QHostAddress::LocalHost));
        m_client.setHost(QStringLiteral("127.0.0.1"));
        m_client.setPort(m_server.serverPort());
        QSignalSpy connected(&m_client, &ClientSocket::connected);
        m_client.open();
        EXPECT_TRUE(m_client.isOpen());
        ASSERT_TRUE(waitForCount(connected, 1));
        // The server may already have taken the connection while the client's signal was awaited;
        // waiting then would be for another one.
        ASSERT_TRUE(m_server.hasPendingConnections() || m_server.waitForNewConnection(kWaitMs));
        m_peer = m_server.nextPendingConnection();
        ASSERT_NE(m_peer, nullptr);
        EXPECT_TRUE(m_client.isActive());
    }

    QTcpServer m_server;
    ClientSocket m_client;
    // Owned by the server, as its child object, so the tests never delete it.
    QTcpSocket *m_peer = nullptr;
};

TEST_F(Connected, DataFlowsBothWaysAndFramesThroughThePacketComponent)
{
    serial::DataPacket packet;
    packet.setSocket(&m_client);
    packet.setStopString("]");
    packet.setStartString("[");
    packet.setIncludeStrings(true);
    QSignalSpy packets(&packet, &serial::DataPacket::textPacket);
    // The first packet is split across two writes and the second shares a write with its end, so
    // framing must rely on the delimiters and not on how the bytes arrive.
    m_peer->write("[U60.2");
    m_peer->write("00][131.400]");
    ASSERT_TRUE(waitForCount(packets, 2));
    EXPECT_EQ(packets.at(0).at(0).toString(), QStringLiteral("[U60.200]"));
    EXPECT_EQ(packets.at(1).at(0).toString(), QStringLiteral("[131.400]"));

    EXPECT_EQ(m_client.write("\x05"), 1);
    QSignalSpy readable(m_peer, &QTcpSocket::readyRead);
    // The byte may have arrived before the spy existed, so the buffer is checked before waiting.
    ASSERT_TRUE(m_peer->bytesAvailable() > 0 || readable.wait(kWaitMs));
    const QByteArray got = m_peer->readAll();
    EXPECT_EQ(got, QByteArray("\x05"));
}

TEST_F(Connected, APeerThatDropsTheConnectionIsReported)
{
    QSignalSpy errors(&m_client, &ClientSocket::errorOccurred);
    QSignalSpy disconnected(&m_client, &ClientSocket::disconnected);
    // abort() drops the connection at once, without the orderly shutdown of a close.
    m_peer->abort();
    ASSERT_TRUE(waitForCount(disconnected, 1));
    EXPECT_GE(errors.count(), 1);
    EXPECT_FALSE(m_client.isActive());
    // Once the connection is lost, a write reports -1 rather than queuing the byte.
    EXPECT_EQ(m_client.write("x"), -1);
}

TEST_F(Connected, ClosingByTheCallerIsQuiet)
{
    QSignalSpy errors(&m_client, &ClientSocket::errorOccurred);
    QSignalSpy disconnected(&m_client, &ClientSocket::disconnected);
    m_client.close();
    EXPECT_FALSE(m_client.isOpen());
    QSignalSpy peerGone(m_peer, &QTcpSocket::disconnected);
    // Waiting also runs the event loop, so a late error or disconnect signal from the client would
    // show in the counts below.
    ASSERT_TRUE(peerGone.wait(kWaitMs) || m_peer->state() == QAbstractSocket::UnconnectedState);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(disconnected.count(), 0);
}

// A scale restarted on its port: the connection it dropped is reported once, made again by the
// client itself (nobody calls open), and readings flow on the new connection.
TEST_F(Connected, AServerRestartedOnTheSamePortIsReachedAgainByItself)
{
    QSignalSpy errors(&m_client, &ClientSocket::errorOccurred);
    QSignalSpy disconnected(&m_client, &ClientSocket::disconnected);
    QSignalSpy connected(&m_client, &ClientSocket::connected);
    QSignalSpy data(&m_client, &ClientSocket::dataReceived);
    const quint16 port = m_server.serverPort();
    m_server.close();
    m_peer->abort();
    ASSERT_TRUE(waitForCount(disconnected, 1));
    EXPECT_FALSE(m_client.isActive());

    ASSERT_TRUE(m_server.listen(QHostAddress::LocalHost, port)) << m_server.errorString().toStdString();
    // The return takes one interval between attempts; the deadline is generous.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_client.isActive(); }, 3 * kWaitMs));
    ASSERT_TRUE(m_server.hasPendingConnections() || m_server.waitForNewConnection(kWaitMs));
    QTcpSocket *peer = m_server.nextPendingConnection();
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(connected.count(), 1);
    EXPECT_EQ(disconnected.count(), 1);
    EXPECT_EQ(errors.count(), 1); // the loss, told once
    peer->write("[131.400]");
    ASSERT_TRUE(waitForCount(data, 1));
    EXPECT_EQ(data.at(0).at(0).toByteArray(), QByteArray("[131.400]"));
}

// A scale that takes each connection and drops it at once (or a port that refuses) must not make
// the client hammer it: each attempt waits one interval after the last one ended, the failed
// attempts stay quiet, and closing by the caller ends the attempts.
TEST(ClientSocketReconnect, AttemptsWaitTheIntervalAndStopWhenClosed)
{
    constexpr int interval = 100;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int accepts = 0;
    QElapsedTimer sinceFirst;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket *peer = server.nextPendingConnection()) {
            if (accepts++ == 0)
                sinceFirst.start();
            peer->abort();
            peer->deleteLater();
        }
    });
    ClientSocket client;
    client.setHost(QStringLiteral("127.0.0.1"));
    client.setPort(server.serverPort());
    client.setReconnectInterval(interval);
    QSignalSpy errors(&client, &ClientSocket::errorOccurred);
    client.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return accepts >= 5; }, 4 * kWaitMs));
    // Four waits of one interval at least lie between the first and the fifth connection (the
    // timer may fire a little early: coarse timers are allowed 5%).
    EXPECT_GE(sinceFirst.elapsed(), 4 * interval * 9 / 10);

    // Nobody listens any more: the refused attempts are not reported one by one (a connection
    // already in the server's queue may still be taken and dropped once).
    const quint16 port = server.serverPort();
    server.close();
    const int errorsBefore = int(errors.count());
    QTest::qWait(5 * interval);
    EXPECT_TRUE(client.isReconnecting());
    EXPECT_LE(errors.count(), errorsBefore + 1);

    client.close();
    EXPECT_FALSE(client.isReconnecting());
    EXPECT_FALSE(client.isOpen());
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port));
    const int acceptsClosed = accepts;
    QTest::qWait(5 * interval);
    EXPECT_EQ(accepts, acceptsClosed);
}

TEST(ClientSocketConnect, ARefusedConnectionIsAnErrorWithoutConnected)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // Read before close(), because a server that is not listening reports port 0.
    const quint16 port = server.serverPort();
    server.close(); // nobody listens there now

    ClientSocket client;
    client.setHost(QStringLiteral("127.0.0.1"));
    client.setPort(port);
    QSignalSpy errors(&client, &ClientSocket::errorOccurred);
    QSignalSpy connected(&client, &ClientSocket::connected);
    client.open();
    ASSERT_TRUE(waitForCount(errors, 1));
    EXPECT_EQ(connected.count(), 0);
    EXPECT_FALSE(client.isOpen());
    EXPECT_FALSE(client.errorString().isEmpty());
}

TEST(ClientSocketConnect, AnAddressThatNeverAnswersTimesOut)
{
    // A documentation-only address (TEST-NET-1): nothing answers, so only the timeout ends it.
    ClientSocket client;
    client.setHost(QStringLiteral("192.0.2.1"));
    client.setPort(4001);
    client.setConnectTimeout(300);
    QSignalSpy errors(&client, &ClientSocket::errorOccurred);
    client.open();
    ASSERT_TRUE(waitForCount(errors, 1));
    // A timeout leaves the client closed, just as a refusal does.
    EXPECT_FALSE(client.isActive());
    EXPECT_FALSE(client.isOpen());
}

} // namespace
