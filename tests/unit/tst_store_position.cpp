// "Mouse.dat" (target points, send mode) and "Top.dat" (panel position).
#include "store/store.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

using namespace rd::store;
using rd::test::readFile;
using rd::test::TempDataDir;
using rd::test::writeFile;

namespace {

// The reason the file layer gives: the system's words for errnum on POSIX and
// for windowsError on Windows, which has no words of its own for a folder
// where a file belongs.
QString reasonFor(int errnum, unsigned long windowsError) {
#ifdef Q_OS_WIN
    // On Windows an EISDIR failure is given as fixed text rather than a system message; every
    // other code goes to the shared helper with both numbers.
    if (errnum == EISDIR) return QStringLiteral("it is a folder");
#endif
    return rd::test::systemReason(errnum, windowsError);
}

// Windows' codes for the failures here.
const unsigned long WinAccessDenied = 5; // ERROR_ACCESS_DENIED
const unsigned long WinPathNotFound = 3; // ERROR_PATH_NOT_FOUND

// Four bytes, least significant first: the byte order both files use for each 32-bit number.
QByteArray le32(qint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// The order here is what the variable column of writeMouseField_data indexes into.
QList<qint32> mouseVariables(const Store& s) {
    return {s.Point1X, s.Point1Y, s.Point2X, s.Point2Y, s.SendMode};
}

} // namespace

class TestStorePosition : public QObject {
    Q_OBJECT

private slots:
    void mouseCreated();
    void mouseLoaded_data();
    void mouseLoaded();
    void writeMouseField_data();
    void writeMouseField();
    void writeMouseFieldFailure();

    void topCreated();
    void screenTest_data();
    void screenTest();
    void jiYiClose_data();
    void jiYiClose();
    void closeAndReopenOnCoarserScreen();
    void positionFailures();
};

// With no Mouse.dat, loading seeds a 33-byte file of nine zero bytes followed by the five fields.
// Each field is four little-endian bytes at offsets 9, 14, 19, 24 and 29, with one zero byte
// between fields. For example, f4 01 00 00 is 500 and 58 02 00 00 is 600.
void TestStorePosition::mouseCreated() {
    TempDataDir dir;
    Store store(dir.path());
    store.loadMouse();
    QCOMPARE(readFile(dir.file("Mouse.dat")).toHex(' '),
             QByteArray("00 00 00 00 00 00 00 00 00 f4 01 00 00 00 58 02 00 00 00 58 02 00 00 00 "
                        "58 02 00 00 00 01 00 00 00"));
    QCOMPARE(mouseVariables(store), (QList<qint32>{500, 600, 600, 600, 1}));
    // After loading, DataFile names the file the store last worked on.
    QCOMPARE(store.DataFile, dir.file("Mouse.dat"));
}

void TestStorePosition::mouseLoaded_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<qint32>>("values");

    QByteArray stored(33, '\x55'); // the bytes between the fields are never read
    // Each offset is one less than the 1-based position (10, 15, 20, 25, 30) that writeMouseField
    // takes.
    stored.replace(9, 4, le32(-5));
    stored.replace(14, 4, le32(70000));
    stored.replace(19, 4, le32(0));
    stored.replace(24, 4, le32(std::numeric_limits<qint32>::min()));
    stored.replace(29, 4, le32(2));
    QTest::newRow("stored values")
        << stored << QList<qint32>{-5, 70000, 0, std::numeric_limits<qint32>::min(), 2};
    // An existing empty file is read as it is, so every field is zero and nothing is written back.
    QTest::newRow("empty file, not seeded again") << QByteArray() << QList<qint32>{0, 0, 0, 0, 0};
    // Missing bytes of a number read as zero.
    QTest::newRow("ends inside Point1X")
        << QByteArray::fromHex("000000000000000000ffff") << QList<qint32>{0xffff, 0, 0, 0, 0};
    // left(30) keeps only offset 29, the low byte of SendMode, and that byte alone holds 2, so
    // SendMode is unchanged.
    QTest::newRow("ends inside SendMode")
        << stored.left(30) << QList<qint32>{-5, 70000, 0, std::numeric_limits<qint32>::min(), 2};
    QTest::newRow("longer file") << stored + QByteArray(10, '\x7f')
                                 << QList<qint32>{-5, 70000, 0, std::numeric_limits<qint32>::min(),
                                                  2};
}

void TestStorePosition::mouseLoaded() {
    QFETCH(QByteArray, content);
    QFETCH(QList<qint32>, values);
    TempDataDir dir;
    QVERIFY(writeFile(dir.file("Mouse.dat"), content));
    Store store(dir.path());
    store.loadMouse();
    QCOMPARE(mouseVariables(store), values);
    // Loading never rewrites an existing file, whatever its length or content.
    QCOMPARE(readFile(dir.file("Mouse.dat")), content);
}

void TestStorePosition::writeMouseField_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<qint32>("value");
    QTest::addColumn<int>("variable"); // index into mouseVariables()

    QTest::newRow("Point1X") << 10 << qint32(-1) << 0;
    QTest::newRow("Point1Y") << 15 << qint32(123456) << 1;
    QTest::newRow("Point2X") << 20 << std::numeric_limits<qint32>::max() << 2;
    QTest::newRow("Point2Y") << 25 << std::numeric_limits<qint32>::min() << 3;
    QTest::newRow("SendMode") << 30 << qint32(2) << 4;
}

void TestStorePosition::writeMouseField() {
    QFETCH(int, position);
    QFETCH(qint32, value);
    QFETCH(int, variable);

    TempDataDir dir;
    // Every byte is distinct, so a write that touched any byte outside its four would show in the
    // hex comparison.
    QByteArray before(33, '\0');
    for (int i = 0; i < before.size(); ++i)
        before[i] = char(0xA0 + i); // a distinct byte everywhere
    QVERIFY(writeFile(dir.file("Mouse.dat"), before));
    Store store(dir.path());
    store.loadMouse();
    const QList<qint32> loaded = mouseVariables(store);

    Error err;
    // MouseField(position) relies on each enumerator's value being its field's 1-based position;
    // for example, 30 is SendMode, written at offset 29.
    QVERIFY(store.writeMouseField(MouseField(position), value, &err));
    QByteArray expected = before;
    expected.replace(position - 1, 4, le32(value));
    QCOMPARE(readFile(dir.file("Mouse.dat")).toHex(' '), expected.toHex(' '));
    QList<qint32> variables = loaded;
    variables[variable] = value;
    // Only the written field changes in memory; the other four keep what loadMouse read.
    QCOMPARE(mouseVariables(store), variables);
}

void TestStorePosition::writeMouseFieldFailure() {
    TempDataDir dir;
    // A folder named Mouse.dat makes the write fail, which writeMouseField reports by returning
    // false, not by throwing.
    QVERIFY(QDir(dir.path()).mkdir("Mouse.dat"));
    Store store(dir.path());
    store.Point2X = 42;
    Error err;
    QVERIFY(!store.writeMouseField(MouseField::Point2X, 7, &err));
    // The in-memory value changes only when the file write succeeds.
    QCOMPARE(store.Point2X, 42);
    QCOMPARE(err.path, dir.file("Mouse.dat"));
    QCOMPARE(err.reason, reasonFor(EISDIR, WinAccessDenied));
}

void TestStorePosition::topCreated() {
    TempDataDir dir;
    Store store(dir.path());
    // With no Top.dat, the given 9000, 1500 twips are stored as 600, 100 pixels (divided by 15),
    // and the given position is returned unchanged.
    const Store::Position p =
        store.JiYiKs(9000, 1500, [](QPoint p) { return p == QPoint(600, 100); });
    QCOMPARE(readFile(dir.file("Top.dat")).toHex(' '), QByteArray("58 02 00 00 64 00 00 00"));
    QCOMPARE(p.left, 9000);
    QCOMPARE(p.top, 1500);
    // Only Top.dat is created; no temporary file is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Top.dat"});
}

void TestStorePosition::screenTest_data() {
    QTest::addColumn<qint32>("x");
    QTest::addColumn<qint32>("y");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");

    // The panel's given position is 9000, 1500 twips; whether a stored place
    // fits the monitors is the caller's rule.
    QTest::newRow("accepted") << 100 << 50 << true << 1500 << 750;
    QTest::newRow("origin") << 0 << 0 << true << 0 << 0;
    // When the caller refuses, the given 9000, 1500 is returned instead.
    QTest::newRow("refused") << 100 << 50 << false << 9000 << 1500;
    QTest::newRow("negative, on a monitor left of the primary")
        << -1500 << 40 << true << -22500 << 600;
    QTest::newRow("always 15 twips to the pixel") << 481 << 0 << true << 7215 << 0;
    // qint32 max times 15 does not fit in an int; the result stops at int max instead of wrapping.
    QTest::newRow("beyond what twips can hold")
        << std::numeric_limits<qint32>::max() << 0 << true << std::numeric_limits<int>::max() << 0;
}

void TestStorePosition::screenTest() {
    QFETCH(qint32, x);
    QFETCH(qint32, y);
    QFETCH(bool, accepted);
    QFETCH(int, left);
    QFETCH(int, top);

    TempDataDir dir;
    const QByteArray content = le32(x) + le32(y);
    QVERIFY(writeFile(dir.file("Top.dat"), content));
    Store store(dir.path());
    QPoint asked(-1, -1);
    const Store::Position p = store.JiYiKs(9000, 1500, [&](QPoint stored) {
        asked = stored;
        return accepted;
    });
    // The predicate receives the stored pixels exactly as read, before conversion to twips.
    QCOMPARE(asked, QPoint(x, y));
    QCOMPARE(p.left, left);
    QCOMPARE(p.top, top);
    QCOMPARE(readFile(dir.file("Top.dat")), content); // kept, even when refused
}

void TestStorePosition::jiYiClose_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<qint32>("x");
    QTest::addColumn<qint32>("y");

    // Twips are divided by 15 and rounded to the nearest pixel: 9015 gives 601 and 1500 gives 100.
    QTest::newRow("9015 twips") << 9015 << 1500 << 601 << 100;
    // 7212 / 15 = 480.8 rounds to 481, and 7 / 15 ≈ 0.47 rounds to 0.
    QTest::newRow("480.8 pixels") << 7212 << 7 << 481 << 0;
    // 8 / 15 ≈ 0.53 and 22 / 15 ≈ 1.47 both round to 1.
    QTest::newRow("just over a half") << 8 << 22 << 1 << 1;
    // Negative values round to nearest too: -100 / 15 ≈ -6.67 gives -7, and -7 / 15 ≈ -0.47 gives
    // 0.
    QTest::newRow("negative") << -100 << -7 << -7 << 0;
}

void TestStorePosition::jiYiClose() {
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(qint32, x);
    QFETCH(qint32, y);

    TempDataDir dir;
    // A longer file keeps its other bytes.
    QVERIFY(writeFile(dir.file("Top.dat"), QByteArray::fromHex("0102030405060708090a")));
    Store store(dir.path());
    QVERIFY(store.JiYiClose(left, top));
    // Only the first eight bytes are rewritten; the trailing 09 0a stay.
    QCOMPARE(readFile(dir.file("Top.dat")).toHex(' '), (le32(x) + le32(y) + "\x09\x0a").toHex(' '));
    QCOMPARE(store.DataFile, dir.file("Top.dat"));
}

void TestStorePosition::closeAndReopenOnCoarserScreen() {
    TempDataDir dir;
    Store store(dir.path());
    // 7212 twips is saved as 481 pixels, by the same rounding as in jiYiClose.
    QVERIFY(store.JiYiClose(7212, 1500)); // creates the file
    QCOMPARE(readFile(dir.file("Top.dat")), le32(481) + le32(100));
    const Store::Position p = store.JiYiKs(9000, 1500, [](QPoint) { return true; });
    // Reopening gives 481 × 15 = 7215, three twips away from the closed position, because whole
    // pixels cannot hold 7212. 1500 goes through 100 and comes back exactly.
    QCOMPARE(p.left, 7215);
    QCOMPARE(p.top, 1500);
}

void TestStorePosition::positionFailures() {
    TempDataDir dir;
    QVERIFY(writeFile(dir.file("plain"), "plain"));
    // A data folder below a plain file cannot exist, so every open there fails.
    Store below(dir.file("plain/sub/"));
    std::optional<Error> error;
    try {
        // JiYiKs reports such a failure by throwing Failure, not through its return value.
        below.JiYiKs(9000, 1500, [](QPoint) { return true; });
    } catch (const Failure& f) {
        error = f.error;
    }
    QVERIFY(error);
    QCOMPARE(error->path, dir.file("plain/sub/Top.dat"));
    QCOMPARE(error->reason, reasonFor(ENOTDIR, WinPathNotFound));

    error.reset();
    try {
        // loadMouse throws the same way, naming Mouse.dat.
        below.loadMouse();
    } catch (const Failure& f) {
        error = f.error;
    }
    QVERIFY(error);
    QCOMPARE(error->path, dir.file("plain/sub/Mouse.dat"));

    QVERIFY(QDir(dir.path()).mkdir("Top.dat"));
    Store store(dir.path());
    Error err;
    // Given an Error to fill, JiYiClose returns false instead of throwing.
    QVERIFY(!store.JiYiClose(9000, 1500, &err));
    QCOMPARE(err.path, dir.file("Top.dat"));
    QCOMPARE(err.reason, reasonFor(EISDIR, WinAccessDenied));
    // The failed save leaves nothing else behind, such as a temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"plain", "Top.dat"}));
}

QTEST_GUILESS_MAIN(TestStorePosition)
#include "tst_store_position.moc"
