// SIGTERM, SIGHUP, SIGINT and SIGQUIT come to the program as a call on its event loop, so
// that it ends through its normal exit; afterwards they are as they were.
#include "platform/endsignals.h"

#include <QtTest>

#include <csignal>

class TestEndSignals : public QObject {
    Q_OBJECT

private slots:
    void signalsComeThroughTheEventLoop_data();
    void signalsComeThroughTheEventLoop();
};

void TestEndSignals::signalsComeThroughTheEventLoop_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGQUIT") << int(SIGQUIT);
}

void TestEndSignals::signalsComeThroughTheEventLoop() {
    QFETCH(int, signal);
    struct sigaction before {};
    QCOMPARE(::sigaction(signal, nullptr, &before), 0);
    QList<int> got;
    {
        rd::sys::EndRequests ends([&got](int s) { got << s; });
        QVERIFY(ends.active());
        // Without it, this would end the test program.
        QCOMPARE(::raise(signal), 0);
        // Not inside the handler: only once the event loop turns.
        QVERIFY(got.isEmpty());
        QTRY_COMPARE(got, QList<int>{signal});
    }
    struct sigaction after {};
    QCOMPARE(::sigaction(signal, nullptr, &after), 0);
    QVERIFY(after.sa_handler == before.sa_handler);
}

QTEST_GUILESS_MAIN(TestEndSignals)
#include "tst_end_signals.moc"
