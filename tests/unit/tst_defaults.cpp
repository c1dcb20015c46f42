// The default phrases that seed a missing set file.
#include "store/store.h"
#include "support/testsupport.h"

#include <QRegularExpression>
#include <QtTest>

using namespace rd::store;

namespace {

using Procedure = void (Store::*)();
// Indexed by set number minus one: Procedures[n - 1] fills the defaults of set n.
const Procedure Procedures[] = {&Store::s1Xs, &Store::s2Xs, &Store::s3Xs, &Store::s4Xs,
                                &Store::s5Xs};

// Runs set n's procedure on a store whose folder does not exist and returns a copy of table n. The
// argument n must be from 1 to 5.
PhraseTable defaultsOf(int n) {
    Store s(QStringLiteral("/nonexistent/"));
    (s.*Procedures[n - 1])();
    return s.table(n);
}

// Slots 1 to 30 whose shown text is empty, in ascending order, so the result compares directly
// with a listed row.
QList<int> emptyOf(const PhraseTable& t) {
    QList<int> empty;
    for (int k = 1; k <= 30; ++k)
        if (shown(t[k]).isEmpty()) empty << k;
    return empty;
}

} // namespace

class TestDefaults : public QObject {
    Q_OBJECT

private slots:
    void emptySlots_data();
    void emptySlots();
    void texts_data();
    void texts();
    void bankNotices();
    void independentOfEarlierContent_data();
    void independentOfEarlierContent();
    void surviveTheFile();
};

void TestDefaults::emptySlots_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<int>>("empty");

    // Each row lists the slots left empty, and the count in its name is 30 minus their number. Set
    // 1 has 11 empty slots, so 19 hold phrases.
    QTest::newRow("set 1, 19 phrases")
        << 1 << QList<int>{1, 10, 11, 16, 17, 18, 19, 20, 22, 29, 30};
    QTest::newRow("set 2, 17 phrases")
        << 2 << QList<int>{6, 7, 8, 13, 17, 18, 19, 20, 26, 27, 28, 29, 30};
    QTest::newRow("set 3, 13 phrases")
        << 3 << QList<int>{1, 7, 8, 12, 13, 14, 15, 16, 17, 20, 21, 22, 23, 24, 25, 29, 30};
    QTest::newRow("set 4, 12 phrases")
        << 4 << QList<int>{1, 6, 7, 10, 11, 12, 16, 17, 18, 19, 20, 21, 24, 25, 27, 28, 29, 30};
    QTest::newRow("set 5, 11 phrases")
        << 5 << QList<int>{1, 2, 3, 4, 8, 11, 12, 13, 14, 19, 20, 21, 22, 23, 24, 25, 26, 27, 30};
}

void TestDefaults::emptySlots() {
    QFETCH(int, n);
    QFETCH(QList<int>, empty);
    const PhraseTable t = defaultsOf(n);
    QCOMPARE(emptyOf(t), empty);
    // An empty slot must be exactly 100 blanks, the full field width, and not a shorter or empty
    // string.
    for (const int k : empty)
        QCOMPARE(t[k], QString(100, QLatin1Char(' ')));
}

void TestDefaults::texts_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("tail"); // of the shown text
    QTest::addColumn<int>("length");   // of the shown text

    // The head, the tail and the length are of the shown text, while the raw slot is always 100
    // characters.
    QTest::newRow("set 1 slot 2") << 1 << 2 << "你好！"
                                  << "你好！" << 3;
    QTest::newRow("set 1 slot 28") << 1 << 28 << "不客气，"
                                   << "祝您晚安好心情。" << 22;
    QTest::newRow("set 2 slot 11") << 2 << 11 << "我愿意"
                                   << "需要．．．．．．" << 19;
    QTest::newRow("set 2 slot 25") << 2 << 25 << "如果您拍"
                                   << "小礼品赠送的哦。" << 21;
    QTest::newRow("set 3 slot 4 loses its trailing blank") << 3 << 4 << "我们家宝贝"
                                                           << "有很大感官差别。" << 93;
    QTest::newRow("set 3 slot 5 ends with the question mark") << 3 << 5 << "我最大的折扣"
                                                              << "谢谢您的理解?" << 43;
    QTest::newRow("set 3 slot 28") << 3 << 28 << "亲爱的买家"
                                   << "希望我下次能帮到您。" << 27;
    // A longer default is cut to the 100-character field. The tail is whatever stands at position
    // 100, and the length is 100.
    QTest::newRow("set 4 slot 13, first 100 of 114") << 4 << 13 << "请您放心"
                                                     << "可以将手机拍摄" << 100;
    QTest::newRow("set 4 slot 14, first 100 of 196") << 4 << 14 << "我们会征求您的意见"
                                                     << "您认为下次不可以接受" << 100;
    QTest::newRow("set 4 slot 15, first 100 of 162") << 4 << 15 << "亲爱的买家，我是"
                                                     << "请您在您评价前与我们" << 100;
    QTest::newRow("set 4 slot 26 ends with a double quote") << 4 << 26 << "品质保证！！"
                                                            << "恳请谅解~~~谢谢哦\"" << 30;
    QTest::newRow("set 5 slot 5") << 5 << 5 << "由于需求很高"
                                  << "暂时没货了。" << 15;
    QTest::newRow("set 5 slot 16, first 100 of 125") << 5 << 16 << "温馨提醒：邮局包裹"
                                                     << "希望可以尽快完成交" << 100;
    QTest::newRow("set 5 slot 17 loses only its U+3000") << 5 << 17 << "温馨提醒：由于各地"
                                                         << "配合查询工作的，谢谢" << 100;
    QTest::newRow("set 5 slot 18, first 100 of 153") << 5 << 18 << "我是***号客服。"
                                                     << "或者直接拨打电" << 100;
}

void TestDefaults::texts() {
    QFETCH(int, n);
    QFETCH(int, k);
    QFETCH(QString, head);
    QFETCH(QString, tail);
    QFETCH(int, length);
    const QString slot = defaultsOf(n)[k];
    QCOMPARE(slot.size(), 100);
    const QString text = shown(slot);
    QVERIFY2(text.startsWith(head), qPrintable(text));
    QVERIFY2(text.endsWith(tail), qPrintable(text));
    QCOMPARE(text.size(), length);
}

// The two bank notices in set 5, slots 28 and 29.
void TestDefaults::bankNotices() {
    const PhraseTable t = defaultsOf(5);
    // The first notice is 59 characters ending in a blank, which the field's
    // padding takes in; the second is 59 without it.
    QCOMPARE(shown(t[28]).size(), 58);
    QCOMPARE(shown(t[29]).size(), 59);
    // The bank name, then the account number as digit groups separated by single spaces, then the
    // account name. The two notices name different banks and numbers but the same account holder.
    const QRegularExpression form(
        QStringLiteral("^开户银行: (\\S+)  银行帐号: (\\d+(?: \\d+)+) 帐 户 名: (\\S+)$"));
    const QRegularExpressionMatch first = form.match(shown(t[28]));
    const QRegularExpressionMatch second = form.match(shown(t[29]));
    QVERIFY2(first.hasMatch(), qPrintable(t[28]));
    QVERIFY2(second.hasMatch(), qPrintable(t[29]));
    QVERIFY(first.captured(1) != second.captured(1));
    QVERIFY(first.captured(2) != second.captured(2));
    QCOMPARE(first.captured(3), second.captured(3));
    // Both survive code page 936 unchanged.
    QCOMPARE(fromGbk(toGbk(t[28])), t[28]);
    QCOMPARE(fromGbk(toGbk(t[29])), t[29]);
}

void TestDefaults::independentOfEarlierContent_data() {
    QTest::addColumn<int>("n");
    for (int n = 1; n <= 5; ++n)
        QTest::addRow("set %d", n) << n;
}

// Fills every table at indices 0 to 60 with "junk m/k", then runs set n's procedure twice. Slots 1
// to 30 must equal the defaults after each round, and everything else, such as table(2)[45]
// holding "junk 2/45", must stay as written.
void TestDefaults::independentOfEarlierContent() {
    QFETCH(int, n);
    const PhraseTable expected = defaultsOf(n);
    Store s(QStringLiteral("/nonexistent/"));
    for (int m = 1; m <= 5; ++m)
        for (int k = 0; k <= 60; ++k)
            s.table(m)[k] = QStringLiteral("junk %1/%2").arg(m).arg(k);

    for (int round = 0; round < 2; ++round) {
        (s.*Procedures[n - 1])();
        for (int k = 1; k <= 30; ++k)
            QCOMPARE(s.table(n)[k], expected[k]);
    }
    // Index 0, the slots past 30 and the other sets are left alone.
    for (int m = 1; m <= 5; ++m)
        for (int k = 0; k <= 60; ++k)
            if (m != n || k == 0 || k > 30)
                QCOMPARE(s.table(m)[k], QStringLiteral("junk %1/%2").arg(m).arg(k));
}

// After ShuTop on a fresh temporary data folder, slots 1 to 30 of all five tables hold exactly the
// defaults.
void TestDefaults::surviveTheFile() {
    rd::test::TempDataDir dir;
    Store store(dir.path());
    store.ShuTop();
    for (int n = 1; n <= 5; ++n) {
        const PhraseTable expected = defaultsOf(n);
        for (int k = 1; k <= 30; ++k)
            QCOMPARE(store.table(n)[k], expected[k]);
    }
}

// QCoreApplication-based main, since these tests use no display.
QTEST_GUILESS_MAIN(TestDefaults)
#include "tst_defaults.moc"
