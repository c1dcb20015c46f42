// Phrase fields, code page 936 and the slot layout of the phrase files.
#include "store/gbk.h"
#include "store/store.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <optional>

#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

using namespace rd::store;
using rd::test::readFile;
using rd::test::TempDataDir;
using rd::test::writeFile;

namespace {

// Slot k's 200 bytes start at offset k * 200 - 1. Slot 1 covers 199..398 and slot 3 starts at 599,
// so the file's first 199 bytes belong to no slot. mid returns fewer bytes when the file ends
// inside the region.
QByteArray regionOf(const QByteArray& file, int k) {
    return file.mid(k * 200 - 1, 200);
}

// Gives n U+0020 characters; blanks(100) is the field of an empty text.
QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

// Gives the reason text a failed save should carry for errnum. Outside Windows that is the C
// library's strerror text in the local 8-bit encoding; on Windows, EISDIR has a fixed text and
// ENOTDIR the system's own text.
QString reasonFor(int errnum) {
#ifdef Q_OS_WIN
    // Windows has no words of its own for a folder where a file belongs: the
    // file layer says what it found.
    if (errnum == EISDIR) return QStringLiteral("it is a folder");
    if (errnum == ENOTDIR) return rd::test::systemReason(errnum, 3); // ERROR_PATH_NOT_FOUND
#endif
    return QString::fromLocal8Bit(std::strerror(errnum));
}

#ifndef Q_OS_WIN
// Lowers the largest file size this process may write, so that a write
// fails part way even for root; restored on destruction.
class FileSizeLimit {
public:
    // Only the soft limit rlim_cur is lowered and the hard limit stays as saved, so the destructor
    // can raise the soft limit back.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    // Holds the limits in force before construction, which the destructor puts back.
    rlimit saved_{};
};
#endif

} // namespace

// The first group of slots checks functions that use no files. From seededLayout on, each test
// makes its own TempDataDir, so files never carry over between tests or rows.
class TestStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void fieldRule_data();
    void fieldRule();
    void tables();
    void errorText_data();
    void errorText();
    void roundEven_data();
    void roundEven();
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void defaultDataDir();

    void seededLayout_data();
    void seededLayout();
    void readingStopsAfterHundredCharacters_data();
    void readingStopsAfterHundredCharacters();
    void staleBytesNeverReadBack();
    void gapOfShortFileReadsBlank();
    void fieldLoss_data();
    void fieldLoss();
    void saveSlotWritesOnlyItsRegion_data();
    void saveSlotWritesOnlyItsRegion();
    void saveSlotIntoMissingFile();
    void saveSlotFailure_data();
    void saveSlotFailure();
};

// Runs once before any test slot, so the setting covers saveSlotFailure's size-limit row.
void TestStore::initTestCase() {
#ifndef Q_OS_WIN
    // Writes past RLIMIT_FSIZE must fail with EFBIG instead of ending the test.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

// field pads a text with U+0020 to 100 characters or keeps only its first 100, and shown trims
// U+0020 from both ends. For example, "abc" gets 97 blanks, and "  a b  " (7 characters) gets 93
// and shows as "a b".
void TestStore::fieldRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");

    const QString hundred = QStringLiteral("一二三四五六七八九十").repeated(10);
    const QString digits = QStringLiteral("0123456789").repeated(15);
    QTest::newRow("shorter") << "abc"
                             << "abc" + blanks(97) << "abc";
    QTest::newRow("exactly 100") << hundred << hundred << hundred;
    QTest::newRow("longer keeps first 100") << digits << digits.left(100) << digits.left(100);
    // This text is 102 characters; the blank and the x after the 100th are both dropped.
    QTest::newRow("blank after the 100th is cut") << hundred + " x" << hundred << hundred;
    QTest::newRow("surrounding blanks") << "  a b  "
                                        << "  a b  " + blanks(93) << "a b";
    QTest::newRow("all blanks") << blanks(7) << blanks(100) << "";
    QTest::newRow("empty") << "" << blanks(100) << "";
    // U+3000 and the tab are not U+0020, so shown keeps them; the field adds 96 blanks to the 4
    // characters.
    QTest::newRow("only U+0020 is trimmed")
        << QStringLiteral("\u3000你好\t") << QStringLiteral("\u3000你好\t") + blanks(96)
        << QStringLiteral("\u3000你好\t");
}

void TestStore::fieldRule() {
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    QCOMPARE(rd::store::field(text), field);
    QCOMPARE(rd::store::shown(rd::store::field(text)), shown);
}

// Only the in-memory tables are used, so the folder given need not exist. Tables 1 to 5 end at
// index 60 and the backup at 110, and fileName(n) is DataN.dat.
void TestStore::tables() {
    Store store(QStringLiteral("/nonexistent/"));
    PhraseTable* const expected[] = {&store.PhraseSet1, &store.PhraseSet2, &store.PhraseSet3,
                                     &store.PhraseSet4, &store.PhraseSet5, &store.PhraseBackup};
    for (int n = 1; n <= 6; ++n) {
        QCOMPARE(&store.table(n), expected[n - 1]);
        QCOMPARE(store.table(n).last(), n == 6 ? 110 : 60);
        QCOMPARE(Store::fileName(n), QStringLiteral("Data%1.dat").arg(n));
    }
    // Every element, unused ones included, is a field from the start.
    QCOMPARE(store.PhraseBackup[110], blanks(100));
    QCOMPARE(store.PhraseSet5[0], blanks(100));
}

// Rows give a path, a reason, an action and the full message. A full stop ends the text exactly
// once, whether or not the reason brings its own, and a %1 in the path appears literally.
void TestStore::errorText_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");

    QTest::newRow("write") << "/path/Data1.dat"
                           << "Permission denied"
                           << "write"
                           << "Replydeck cannot write \"/path/Data1.dat\": Permission denied.";
    QTest::newRow("reason with its own full stop")
        << "/d/Top.dat"
        << "Disk full."
        << "create"
        << "Replydeck cannot create \"/d/Top.dat\": Disk full.";
    QTest::newRow("percent signs in the path")
        << "/a%1b/"
        << "Not a directory"
        << "create the folder"
        << "Replydeck cannot create the folder \"/a%1b/\": Not a directory.";
}

void TestStore::errorText() {
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QFETCH(QString, action);
    QFETCH(QString, text);
    Error e;
    e.path = path;
    e.reason = reason;
    e.action = action;
    QCOMPARE(e.text(), text);
    // A Failure built from the Error gives the same text through what() and keeps the Error
    // itself.
    const Failure failure(e);
    QCOMPARE(QString::fromStdString(failure.what()), text);
    QCOMPARE(failure.error.path, path);
}

// Halves go to the even neighbour in both signs, and other values go to the nearest integer: 7212
// / 15 = 480.8 gives 481 and -100 / 15 = -6.67 gives -7. NaN gives 0, and values beyond int's
// range clamp to its ends.
void TestStore::roundEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");

    QTest::newRow("0.5 to even 0") << 0.5 << 0;
    QTest::newRow("1.5 to even 2") << 1.5 << 2;
    QTest::newRow("2.5 to even 2") << 2.5 << 2;
    QTest::newRow("-0.5 to even 0") << -0.5 << 0;
    QTest::newRow("-1.5 to even -2") << -1.5 << -2;
    QTest::newRow("-2.5 to even -2") << -2.5 << -2;
    QTest::newRow("480.8 up") << 7212 / 15.0 << 481;
    QTest::newRow("just below a half") << 600.4999 << 600;
    QTest::newRow("negative fraction") << -100 / 15.0 << -7;
    QTest::newRow("whole") << 601.0 << 601;
    QTest::newRow("not a number") << qQNaN() << 0;
    QTest::newRow("too large") << 1e12 << std::numeric_limits<int>::max();
    QTest::newRow("too small") << -1e12 << std::numeric_limits<int>::min();
}

void TestStore::roundEven() {
    QFETCH(double, value);
    QFETCH(int, rounded);
    QCOMPARE(rd::store::roundEven(value), rounded);
}

// Builds each row once per backend that gbk::available reports, with names like "qt: chinese"; a
// backend the machine lacks adds no rows. A character, surrogate pair or lone surrogate with no
// GBK form becomes the single byte 3f, the same byte as a typed question mark. So "a", U+1F600,
// "b" gives three bytes.
void TestStore::encode_data() {
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    struct Row {
        const char* name;
        QString text;
        const char* hex;
    };
    const Row rows[] = {
        {"chinese", QStringLiteral("你好！"), "c4e3bac3a3a1"},
        {"ascii", QStringLiteral("Abc 123"), "41626320313233"},
        {"mixed", QStringLiteral("A你1号"), "41c4e331bac5"},
        {"euro sign", QStringLiteral("€"), "80"},
        {"outside the BMP", QString::fromUcs4(U"a\U0001F600b"), "613f62"},
        {"several unmappable", QString::fromUcs4(U"\U0001F600\U00020000한"), "3f3f3f"},
        {"hangul", QStringLiteral("한"), "3f"},
        {"bullet", QStringLiteral("x•y"), "783f79"},
        {"lone high surrogate at the end", QStringLiteral("x") + QChar(0xD83D), "783f"},
        {"lone high surrogate inside", QString(QChar(0xD83D)) + QStringLiteral("x"), "3f78"},
        {"lone low surrogate", QString(QChar(0xDE00)) + QStringLiteral("x"), "3f78"},
        {"replacement character", QString(QChar(0xFFFD)), "3f"},
        {"question mark itself", QStringLiteral("?"), "3f"},
        {"nul", QString(QChar(0)), "00"},
    };
    for (const auto backend : {gbk::Backend::Qt, gbk::Backend::System}) {
        if (!gbk::available(backend)) continue;
        const char* name = backend == gbk::Backend::Qt ? "qt" : "system";
        for (const Row& row : rows)
            QTest::addRow("%s: %s", name, row.name)
                << int(backend) << row.text << QByteArray::fromHex(row.hex);
    }
}

// Hex with spaces makes a mismatch show byte by byte. toGbk is compared only when the row's
// backend is gbk::active(), because rows for the other backend need not match it.
void TestStore::encode() {
    QFETCH(int, backend);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const auto which = gbk::Backend(backend);
    QCOMPARE(gbk::encode(text, which).toHex(' '), bytes.toHex(' '));
    if (which == gbk::active()) QCOMPARE(toGbk(text).toHex(' '), bytes.toHex(' '));
}

// A lead byte followed by a byte that isn't a valid trail byte, or by the end of the data, decodes
// to one U+FFFD. The next byte is then read afresh, so 81 30 gives U+FFFD and "0".
void TestStore::decode_data() {
    QTest::addColumn<int>("backend");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    const QChar bad(0xFFFD);
    struct Row {
        const char* name;
        const char* hex;
        QString text;
    };
    const Row rows[] = {
        {"chinese", "c4e3bac3a3a1", QStringLiteral("你好！")},
        {"mixed", "41c4e331bac5", QStringLiteral("A你1号")},
        {"invalid trail byte", "812042", QString(bad) + QStringLiteral(" B")},
        {"lead byte before a digit", "8130", QString(bad) + QStringLiteral("0")},
        {"lead byte cut off at the end", "41c4", QStringLiteral("A") + bad},
        {"lone lead byte", "c4", QString(bad)},
        {"euro sign", "80", QStringLiteral("€")},
        {"nul", "00", QString(QChar(0))},
    };
    for (const auto backend : {gbk::Backend::Qt, gbk::Backend::System}) {
        if (!gbk::available(backend)) continue;
        const char* name = backend == gbk::Backend::Qt ? "qt" : "system";
        for (const Row& row : rows)
            QTest::addRow("%s: %s", name, row.name)
                << int(backend) << QByteArray::fromHex(row.hex) << row.text;
    }
}

void TestStore::decode() {
    QFETCH(int, backend);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const auto which = gbk::Backend(backend);
    QCOMPARE(gbk::decode(bytes, which), text);
    if (which == gbk::active()) QCOMPARE(fromGbk(bytes), text);
}

// Makes three lookups: XDG_DATA_HOME set to an absolute path, XDG_DATA_HOME unset with HOME set,
// and a relative XDG_DATA_HOME. The variables are put back before any QCOMPARE, since a failed
// comparison returns from the slot and would leave them changed for later tests.
void TestStore::defaultDataDir() {
#ifdef Q_OS_WIN
    QSKIP("the XDG rule: Windows keeps the data in d:\\Replydeck\\ or %APPDATA%\\Replydeck\\, "
          "which tests/windows/run.sh checks");
#endif
    TempDataDir home;
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    // path() ends with a separator, like every folder path passed to Store here, so chopped(1)
    // gives the bare folder.
    const QString root = home.path().chopped(1);

    qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/xdg"));
    const QString fromXdg = Store::defaultDataDir();
    qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(root));
    const QString fromHome = Store::defaultDataDir();

    qputenv("HOME", savedHome);
    // qgetenv returns a null array for an unset variable, so an unset variable and one set to
    // empty are restored differently.
    if (savedData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedData);

    qputenv("HOME", QFile::encodeName(root));
    qputenv("XDG_DATA_HOME", "relative/share");
    const QString fromRelative = Store::defaultDataDir();
    qputenv("HOME", savedHome);
    if (savedData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedData);

    QCOMPARE(fromXdg, root + "/xdg/Replydeck/");
    QCOMPARE(fromHome, root + "/.local/share/Replydeck/");
    // The XDG rule: a relative path is ignored, whatever the working folder.
    QCOMPARE(fromRelative, root + "/.local/share/Replydeck/");
}

// Rows give set n, slot k and the bytes that must begin and end that slot's region after seeding
// an empty folder. An empty tail skips the end check, since right(0) is empty.
void TestStore::seededLayout_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("k");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("tail");

    const auto hex = [](const char* h) { return QByteArray::fromHex(h); };
    QTest::newRow("empty slot 1") << 1 << 1 << QByteArray(200, ' ') << QByteArray();
    QTest::newRow("set 1 slot 2") << 1 << 2 << hex("c4e3bac3a3a1") + QByteArray(194, ' ')
                                  << QByteArray();
    QTest::newRow("ascii inside chinese")
        << 2 << 1 << hex("c4fabac3a3acced2cac731bac5bfcdb7fea1a3") << QByteArray(143, ' ');
    QTest::newRow("ascii double quote at the end")
        << 4 << 26 << hex("c6b7d6cab1a3d6a4a3a1a3a1")
        << hex("7e7e7ed0bbd0bbc5b622") + QByteArray(144, ' ');
    // 100 double-byte characters fill the region; the cut-off U+3000 (a1a1)
    // must not spill into slot 18.
    QTest::newRow("full region") << 5 << 17 << hex("cec2dcb0cce1d0d1") << hex("a3acd0bbd0bb");
    QTest::newRow("last slot of a set") << 3 << 30 << QByteArray(200, ' ') << QByteArray();
}

// ShuTop on an empty folder writes set files of 199 zero bytes plus 30 regions, 6199 bytes in all.
// Each region, decoded from GBK, must hold the same first 100 characters as the table entry.
void TestStore::seededLayout() {
    QFETCH(int, n);
    QFETCH(int, k);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, tail);

    TempDataDir dir;
    Store store(dir.path());
    store.ShuTop();
    const QByteArray file = readFile(dir.file(Store::fileName(n)));
    QCOMPARE(file.size(), 199 + 30 * 200);
    QCOMPARE(file.left(199), QByteArray(199, '\0'));
    const QByteArray region = regionOf(file, k);
    QCOMPARE(region.left(head.size()).toHex(' '), head.toHex(' '));
    QCOMPARE(region.right(tail.size()).toHex(' '), tail.toHex(' '));
    QCOMPARE(fromGbk(region).left(100), store.table(n)[k]);
}

// Each region holds the stored field followed by leftover bytes, and only the first 100 decoded
// characters count. For example, "短" plus 99 blanks is 101 bytes, and 99 leftover bytes complete
// the 200.
void TestStore::readingStopsAfterHundredCharacters_data() {
    QTest::addColumn<QByteArray>("region");
    QTest::addColumn<QString>("field");

    const QByteArray old = toGbk(QStringLiteral("旧").repeated(50));
    // Regions as an older writer left them: the field's own bytes, then what
    // a longer earlier text left behind.
    QTest::newRow("chinese field, leftovers")
        << toGbk(field(QStringLiteral("短"))) + old.left(99) << field(QStringLiteral("短"));
    QTest::newRow("ascii field, chinese leftovers")
        << toGbk(field(QStringLiteral("ab"))) + old.left(100) << field(QStringLiteral("ab"));
    QTest::newRow("field ending in a double-byte character")
        << toGbk(QString(99, QLatin1Char('a')) + QStringLiteral("中")) + QByteArray(99, 'Z')
        << QString(99, QLatin1Char('a')) + QStringLiteral("中");
    // This region is 100 + 98 + 1 = 199 bytes and ends in a lone lead byte that falls after the
    // first 100 characters.
    QTest::newRow("leftovers end in a lead byte")
        << toGbk(field(QStringLiteral("x"))) + old.left(98) + QByteArray(1, '\xc4')
        << field(QStringLiteral("x"));
    // Regions the end of the file cuts short read as blanks from there on.
    QTest::newRow("file ends inside the region")
        << toGbk(QStringLiteral("你A")) << field(QStringLiteral("你A"));
    QTest::newRow("file ends inside a character")
        << QByteArray::fromHex("c4e3c4") << field(QStringLiteral("你") + QChar(0xFFFD));
    // The region is 4 + 196 = 200 bytes; the invalid pair becomes U+FFFD and the space after it is
    // kept, as in decode.
    QTest::newRow("invalid bytes")
        << QByteArray::fromHex("41812042") + QByteArray(196, ' ')
        << field(QStringLiteral("A") + QChar(0xFFFD) + QStringLiteral(" B"));
    // Zero bytes (the gap a positioned write past the end leaves) read as
    // blanks, never as characters to show or paste.
    QTest::newRow("all zeros") << QByteArray(200, '\0') << blanks(100);
    QTest::newRow("zeros after a text")
        << toGbk(QStringLiteral("你好")) + QByteArray(196, '\0') << field(QStringLiteral("你好"));
    QTest::newRow("zero inside a text")
        << QByteArray("a\0b", 3) + QByteArray(197, ' ') << field(QStringLiteral("a b"));
}

// The file is 199 zero bytes, then slots 1 and 2 as 400 blanks, then the region as slot 3 at
// offset 599. Slot 4 is preset to show that loadBackup blanks a slot the file doesn't reach
// instead of keeping what the table held.
void TestStore::readingStopsAfterHundredCharacters() {
    QFETCH(QByteArray, region);
    QFETCH(QString, field);

    TempDataDir dir;
    const QByteArray content =
        QByteArray(199, '\0') + QByteArray(400, ' ') + region; // region is slot 3
    QVERIFY(writeFile(dir.file("Data6.dat"), content));
    Store store(dir.path());
    store.PhraseBackup[4] = QStringLiteral("earlier content");
    store.loadBackup();
    QCOMPARE(store.PhraseBackup[3], field);
    QCOMPARE(store.PhraseBackup[2], blanks(100));
    QCOMPARE(store.PhraseBackup[4], blanks(100));       // past the end of the file
    QCOMPARE(readFile(dir.file("Data6.dat")), content); // nothing written back
}

// The first save keeps 100 of the 120 characters, 200 bytes that fill slot 5. The second save must
// overwrite all of them, so the region becomes "ok" and 198 blanks, and a fresh Store reading the
// file gets the field "ok".
void TestStore::staleBytesNeverReadBack() {
    TempDataDir dir;
    Store store(dir.path());
    store.ShuTop();
    QVERIFY(store.saveSlot(1, 5, QStringLiteral("很长的旧句子").repeated(20)));
    QVERIFY(store.saveSlot(1, 5, QStringLiteral("ok")));
    QCOMPARE(store.PhraseSet1[5], field(QStringLiteral("ok")));
    QCOMPARE(regionOf(readFile(dir.file("Data1.dat")), 5), "ok" + QByteArray(198, ' '));

    Store later(dir.path());
    later.ShuTop();
    QCOMPARE(later.PhraseSet1[5], field(QStringLiteral("ok")));
}

void TestStore::gapOfShortFileReadsBlank() {
    // A set file that ends after slot 1; a save into slot 5 leaves zeros in
    // slots 2..4.
    TempDataDir dir;
    // The file is 199 + 101 = 300 bytes, since "一" takes 2 bytes and each of the field's 99 blanks
    // takes one. Saving slot 5 at offset 999 leaves zeros from 300 to 998, covering the end of
    // slot 1 and all of slots 2 to 4.
    QVERIFY(writeFile(dir.file("Data1.dat"),
                      QByteArray(199, '\0') + toGbk(field(QStringLiteral("一")))));
    Store store(dir.path());
    QVERIFY(store.saveSlot(1, 5, QStringLiteral("五")));
    QCOMPARE(regionOf(readFile(dir.file("Data1.dat")), 3), QByteArray(200, '\0'));

    Store later(dir.path());
    later.ShuTop();
    QCOMPARE(later.PhraseSet1[1], field(QStringLiteral("一")));
    for (int k = 2; k <= 4; ++k)
        QCOMPARE(later.PhraseSet1[k], blanks(100));
    QCOMPARE(later.PhraseSet1[5], field(QStringLiteral("五")));
    // A zero-filled slot shows as empty.
    QCOMPARE(shown(later.PhraseSet1[3]), QString());
    // The file stays as it is.
    QCOMPARE(regionOf(readFile(dir.file("Data1.dat")), 3), QByteArray(200, '\0'));
}

// cut counts the characters past the 100th other than U+0020. replaced lists each character GBK
// lacks once, in order of first appearance, among the first 100 only. In the last row, ß and 99 b
// fill 100, then U+1F600 and x count as 2 cut although they are 3 UTF-16 units, and only ß is
// replaced.
void TestStore::fieldLoss_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cut");
    QTest::addColumn<QString>("replaced");

    QTest::newRow("fits") << QStringLiteral("亲，您好！€") << 0 << QString();
    QTest::newRow("exactly 100") << QString(100, QLatin1Char('a')) << 0 << QString();
    QTest::newRow("130 typed: 30 cut") << QString(130, QLatin1Char('a')) << 30 << QString();
    QTest::newRow("only blanks past 100 lose nothing")
        << QString(100, QLatin1Char('a')) + blanks(20) << 0 << QString();
    QTest::newRow("a line break past 100 is cut off")
        << QString(99, QLatin1Char('a')) + QStringLiteral("\r\n") << 1 << QString();
    QTest::newRow("a wide space past 100 is cut off")
        << QString(100, QLatin1Char('a')) + QStringLiteral("\u3000") << 1 << QString();
    QTest::newRow("characters GBK lacks, each once")
        << QStringLiteral("naïve ß ï 😀 ok") << 0 << QStringLiteral("ïß😀");
    QTest::newRow("a question mark typed is no loss") << QStringLiteral("好吗?") << 0 << QString();
    QTest::newRow("both; a lacking character past 100 only counts as cut")
        << QStringLiteral("ß") + QString(99, QLatin1Char('b')) + QStringLiteral("😀x") << 2
        << QStringLiteral("ß");
}

void TestStore::fieldLoss() {
    QFETCH(QString, text);
    QFETCH(int, cut);
    QFETCH(QString, replaced);
    const FieldLoss loss = rd::store::fieldLoss(text);
    QCOMPARE(loss.cut, cut);
    QCOMPARE(loss.replaced, replaced);
    QCOMPARE(loss.any(), cut > 0 || !replaced.isEmpty());
    // What the report promises is what a save stores.
    TempDataDir dir;
    Store store(dir.path());
    QVERIFY(store.saveSlot(1, 1, text));
    // A save keeps the text's shown form exactly when fieldLoss reports no loss.
    QCOMPARE(shown(store.PhraseSet1[1]) == shown(text), !loss.any());
}

// Rows give set n, slot k, the text saved and the table entry it must become. The library row
// writes slot 100 at offset 19999. In the last row, 99 x and a surrogate pair make 101 UTF-16
// units; the field keeps 100, ending in the lone high surrogate, which is stored as ?.
void TestStore::saveSlotWritesOnlyItsRegion_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");

    const QString long150 = QStringLiteral("长句").repeated(75);
    QTest::newRow("first slot") << 1 << 1 << QStringLiteral("首个")
                                << field(QStringLiteral("首个"));
    QTest::newRow("last slot of a set")
        << 3 << 30 << QStringLiteral("末 last") << field(QStringLiteral("末 last"));
    QTest::newRow("library, last slot")
        << 6 << 100 << QStringLiteral("最后") << field(QStringLiteral("最后"));
    QTest::newRow("cut to 100") << 6 << 50 << long150 << long150.left(100);
    QTest::newRow("empties a slot") << 2 << 1 << QString() << blanks(100);
    QTest::newRow("unmappable becomes ?")
        << 2 << 7 << QString::fromUcs4(U"a\U0001F600b") << field(QStringLiteral("a?b"));
    QTest::newRow("surrogate pair cut in half")
        << 4 << 9 << QString(99, QLatin1Char('x')) + QString::fromUcs4(U"\U0001F600")
        << QString(99, QLatin1Char('x')) + QStringLiteral("?");
}

// The file exists before the save, so its size must not change. Every byte outside the 200 at k *
// 200 - 1 must stay the same, and the region must be the GBK field padded with blanks to 200.
// DataFile holds the path last saved.
void TestStore::saveSlotWritesOnlyItsRegion() {
    QFETCH(int, n);
    QFETCH(int, k);
    QFETCH(QString, text);
    QFETCH(QString, stored);

    TempDataDir dir;
    Store store(dir.path());
    store.ShuTop();
    store.loadBackup();
    const QString path = dir.file(Store::fileName(n));
    const QByteArray before = readFile(path);

    Error err;
    QVERIFY(store.saveSlot(n, k, text, &err));
    QCOMPARE(store.table(n)[k], stored);
    QCOMPARE(store.DataFile, path);

    const QByteArray after = readFile(path);
    QCOMPARE(after.size(), before.size());
    const qsizetype at = k * 200 - 1;
    QCOMPARE(after.left(at), before.left(at));
    QCOMPARE(after.mid(at + 200), before.mid(at + 200));
    QByteArray region = toGbk(field(text));
    region.append(200 - region.size(), ' ');
    QCOMPARE(after.mid(at, 200).toHex(' '), region.toHex(' '));
}

// Saving into a missing file creates it just long enough for slot 3: 599 zero bytes, then the
// 200-byte region, 799 bytes in all. Only Data6.dat may appear in the folder.
void TestStore::saveSlotIntoMissingFile() {
    TempDataDir dir;
    Store store(dir.path());
    QVERIFY(store.saveSlot(6, 3, QStringLiteral("新")));
    const QByteArray file = readFile(dir.file("Data6.dat"));
    QCOMPARE(file.size(), 3 * 200 + 199);
    QCOMPARE(file.left(599), QByteArray(599, '\0'));
    QCOMPARE(file.mid(599), QByteArray::fromHex("d0c2") + QByteArray(198, ' '));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Data6.dat"});
}

// Each setup names how the folder is spoiled and gives the errno whose text the error must carry.
void TestStore::saveSlotFailure_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("errnum");

    QTest::newRow("file replaced by a folder") << "folder" << EISDIR;
    QTest::newRow("data folder below a plain file") << "below file" << ENOTDIR;
    QTest::newRow("write stopped part way") << "size limit" << EFBIG;
}

// A failed save returns false, leaves both the table entry and the file's bytes as they were, and
// fills err with the file's path and the reason. For the size limit, the file must come back to
// 6100 bytes even though the write grew it toward the 6150 limit, with no other file left in the
// folder.
void TestStore::saveSlotFailure() {
    QFETCH(QString, setup);
    QFETCH(int, errnum);
#ifdef Q_OS_WIN
    if (setup == "size limit")
        QSKIP("Windows has no limit on the size of the files a process writes");
#endif

    TempDataDir dir;
    QString dataDir = dir.path();
    QString path = dir.file("Data2.dat");
    if (setup == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("Data2.dat"));
    } else if (setup == "below file") {
        QVERIFY(writeFile(dir.file("plain"), "x"));
        dataDir = dir.file("plain/sub/");
        path = dataDir + "Data2.dat";
    } else {
        // The file ends inside slot 30 (offsets 5999..6198): the write
        // overwrites 101 bytes and grows the file before the limit stops it.
        QVERIFY(writeFile(path, QByteArray(6100, 'q')));
    }
    const QByteArray before = readFile(path);

    Store store(dataDir);
    store.PhraseSet2[30] = field(QStringLiteral("before"));
    Error err;
    bool saved;
    {
#ifndef Q_OS_WIN
        // The limit lasts only for the save call; leaving the block restores it before any check
        // runs.
        std::optional<FileSizeLimit> limit;
        if (setup == "size limit") limit.emplace(6150);
#endif
        saved = store.saveSlot(2, 30, QStringLiteral("after"), &err);
    }
    QVERIFY(!saved);
    QCOMPARE(store.PhraseSet2[30], field(QStringLiteral("before")));
    QCOMPARE(err.path, path);
    QCOMPARE(err.reason, reasonFor(errnum));
    QVERIFY(err.text().contains(path));
    QCOMPARE(readFile(path), before);
    if (setup == "size limit") {
        QCOMPARE(QFileInfo(path).size(), 6100);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Data2.dat"});
    }
}

// Runs without a GUI application object, since no test here makes a window.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
