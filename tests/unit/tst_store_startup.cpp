// Start-up of the store: the data folder, seeding and loading of the phrase
// files, and the backup library's load.
#include "store/store.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace rd::store;
using rd::test::readFile;
using rd::test::TempDataDir;
using rd::test::writeFile;

namespace {

// A slot with nothing in it reads as 100 blanks, so expected empty slots are built with this.
QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

// The reason the store gives. Windows has no words of its own for a folder
// where a file belongs (the file layer says what it found), and names a path
// below a plain file one way for a folder to make (ERROR_DIRECTORY) and
// another for a file to open (ERROR_PATH_NOT_FOUND).
QString reasonFor(int errnum, bool makingFolder = false) {
#ifdef Q_OS_WIN
    if (errnum == EISDIR) return QStringLiteral("it is a folder");
    if (errnum == ENOTDIR) return rd::test::systemReason(errnum, makingFolder ? 267 : 3);
#else
    // Off Windows the reason is always the C library's text for the code, so makingFolder has no
    // effect.
    Q_UNUSED(makingFolder)
#endif
    return QString::fromLocal8Bit(std::strerror(errnum));
}

// Hidden and system entries are listed so that leftover temporary files show up. Sorting by name
// lets the result compare directly with AllStartFiles.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Enough to tell whether a file was rewritten: its bytes, its modification
// time (set far into the past first) and its inode (a rename changes it).
struct Snapshot {
    QByteArray bytes;
    qint64 mtimeNs = 0;
    qint64 inode = 0;
    // Two snapshots are equal only if bytes, modification time and inode all match, so a rewrite
    // with identical bytes still counts as a change.
    bool operator==(const Snapshot&) const = default;
};

#ifdef Q_OS_WIN
// The handle asks only for attribute access and shares read, write and delete, so it does not
// block the store opening the same file.
HANDLE openForTimes(const QString& path) {
    return CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                       FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The file index stands for the inode.
Snapshot snapshot(const QString& path) {
    Snapshot s{readFile(path), 0, 0};
    const HANDLE h = openForTimes(path);
    // If the file cannot be opened, only its bytes are compared; time and index stay zero.
    if (h == INVALID_HANDLE_VALUE) return s;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(h, &info)) {
        // FILETIME counts 100-nanosecond ticks, so multiplying by 100 gives nanoseconds, the unit
        // the POSIX branch uses.
        s.mtimeNs = (qint64(info.ftLastWriteTime.dwHighDateTime) << 32 |
                     info.ftLastWriteTime.dwLowDateTime) *
                    100;
        s.inode = qint64(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    }
    CloseHandle(h);
    return s;
}

bool age(const QString& path) {
    const HANDLE h = openForTimes(path);
    if (h == INVALID_HANDLE_VALUE) return false;
    // 2001-09-09, as on POSIX.
    const qint64 ticks = (qint64(1000000000) + 11644473600) * 10000000;
    const FILETIME old{DWORD(ticks & 0xffffffff), DWORD(ticks >> 32)};
    const bool ok = SetFileTime(h, nullptr, &old, &old);
    CloseHandle(h);
    return ok;
}
#else
Snapshot snapshot(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // The stat result is not checked; if stat fails, time and inode stay zero.
    return {readFile(path), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ino)};
}

bool age(const QString& path) {
    // Access and modification times go back to 1e9 seconds. A rewrite during the test then changes
    // the modification time, even within the same second.
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}
#endif

// n runs from 1 to 5 and picks procedure n - 1 of s1Xs to s5Xs. The table that procedure leaves in
// a fresh store is the reference for that set's defaults.
PhraseTable defaultsOf(int n) {
    Store fresh(QStringLiteral("/nonexistent/"));
    void (Store::*const procedures[])() = {&Store::s1Xs, &Store::s2Xs, &Store::s3Xs, &Store::s4Xs,
                                           &Store::s5Xs};
    (fresh.*procedures[n - 1])();
    return fresh.table(n);
}

// Slots are 1-based; slots 1 through count are compared and no others.
bool sameSlots(const PhraseTable& a, const PhraseTable& b, int count) {
    for (int k = 1; k <= count; ++k)
        if (a[k] != b[k]) return false;
    return true;
}

#ifndef Q_OS_WIN
// Lowers only the soft file-size limit of the process, and restores the saved limits when it
// leaves scope so later writes are not capped.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

// Whether permission bits stop this process (they do not for root).
bool permissionsEnforced() {
    TempDataDir probe;
    QDir(probe.path()).mkdir("locked");
    const QString locked = probe.file("locked");
    ::chmod(QFile::encodeName(locked).constData(), 0555);
    // Tries to create a file inside a folder with no write bit; if that succeeds, permissions are
    // not enforced.
    const bool enforced = !QFile(locked + "/probe").open(QIODevice::WriteOnly);
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    return enforced;
}
#endif

// What a start in an empty folder leaves, in name order; Top.dat is not among them.
const QStringList AllStartFiles{"Data1.dat", "Data2.dat", "Data3.dat",
                                "Data4.dat", "Data5.dat", "Mouse.dat"};

} // namespace

class TestStoreStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
#ifndef Q_OS_WIN
        // By default, writing past RLIMIT_FSIZE kills the process with SIGXFSZ. With the signal
        // ignored, the write fails with EFBIG instead, which the size-limit rows expect.
        std::signal(SIGXFSZ, SIG_IGN);
#endif
    }

    void firstStart_data();
    void firstStart();
    void onlyData3Missing();
    void damagedSetFile_data();
    void damagedSetFile();
    void failure_data();
    void failure();
    void readOnlyFolder();

    void backupSeeded();
    void backupPresentNotRewritten();
    void backupFailuresReported_data();
    void backupFailuresReported();
    void refusedEntries_data();
    void refusedEntries();
    void linkToFileIsFollowed();
    void leftoversOfDeadProcessesRemoved();
};

void TestStoreStartup::firstStart_data() {
    QTest::addColumn<QString>("sub");
    QTest::newRow("empty folder") << "";
    // Missing folders, parents included, are made before seeding.
    QTest::newRow("missing folder") << "Replydeck/";
    QTest::newRow("missing parents") << "a/b/c/Replydeck/";
}

void TestStoreStartup::firstStart() {
    QFETCH(QString, sub);
    TempDataDir dir;
    Store store(dir.path() + sub);
    store.ShuTop();

    QCOMPARE(entries(dir.path() + sub), AllStartFiles);
    for (int n = 1; n <= 5; ++n) {
        // Each set file is a 199-byte header and 30 slots of 200 bytes, 6199 bytes in all.
        QCOMPARE(QFileInfo(dir.path() + sub + Store::fileName(n)).size(), 199 + 30 * 200);
        QVERIFY2(sameSlots(store.table(n), defaultsOf(n), 30), qPrintable(Store::fileName(n)));
    }
    // Mouse.dat is the last file ShuTop works on, so DataFile names it.
    QCOMPARE(store.DataFile, dir.path() + sub + "Mouse.dat");
}

void TestStoreStartup::onlyData3Missing() {
    TempDataDir dir;
    {
        Store first(dir.path());
        first.ShuTop();
        for (int n = 1; n <= 5; ++n)
            QVERIFY(first.saveSlot(n, 1, QStringLiteral("改过 %1").arg(n)));
    }
    // On the second start only Data3.dat is missing.
    QVERIFY(QFile::remove(dir.file("Data3.dat")));
    QMap<QString, Snapshot> before;
    for (const QString& name : AllStartFiles) {
        if (name == "Data3.dat") continue;
        // Aging each file first means that a rewrite of any file already present would change its
        // modification time.
        QVERIFY(age(dir.file(name)));
        before[name] = snapshot(dir.file(name));
    }

    Store store(dir.path());
    store.ShuTop();

    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(snapshot(dir.file(it.key())) == it.value(), qPrintable(it.key()));
    QVERIFY(sameSlots(store.PhraseSet3, defaultsOf(3), 30));
    for (const int n : {1, 2, 4, 5}) {
        // The edited slot 1 of each other set is read back from disk, and slot 2 still holds the
        // default.
        QCOMPARE(store.table(n)[1], field(QStringLiteral("改过 %1").arg(n)));
        QCOMPARE(store.table(n)[2], defaultsOf(n)[2]);
    }
    QCOMPARE(entries(dir.path()), AllStartFiles);
}

void TestStoreStartup::damagedSetFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("field");

    // The header is 199 bytes, and slot k begins at 199 + (k - 1) × 200.
    const QByteArray head(199, '\0');
    QByteArray one = "one";
    one.append(197, ' ');
    // A file shorter than its header is read as it is, with every slot blank.
    QTest::newRow("empty file") << QByteArray() << 1 << blanks(100);
    QTest::newRow("10 bytes") << QByteArray("0123456789") << 1 << blanks(100);
    // Slot 1 is a full 200 bytes, and only two bytes of slot 2 exist; slot 2 holds what those
    // bytes give, blank-filled.
    QTest::newRow("ends inside slot 2, slot 2")
        << head + one + QByteArray::fromHex("b6fe") << 2 << field(QStringLiteral("二"));
    // Slot 3 lies wholly past the end of the file and reads as blanks.
    QTest::newRow("ends inside slot 2, slot 3")
        << head + one + QByteArray::fromHex("b6fe") << 3 << blanks(100);
    QTest::newRow("invalid bytes")
        << head + QByteArray::fromHex("8120812041") << 1
        << field(QString(QChar(0xFFFD)) + QStringLiteral(" ") + QChar(0xFFFD) + " A");
    // Zeros read as blanks: such a slot is empty, never 100 missing glyphs.
    QTest::newRow("zeros inside the file") << head + QByteArray(400, '\0') << 2 << blanks(100);
    // Slot 30 starts at 199 + 29 × 200 = 5999; bytes beyond the thirtieth slot are ignored.
    QTest::newRow("longer than 30 slots, slot 30")
        << head + QByteArray(29 * 200, ' ') + QByteArray("x") + QByteArray(1000, 'y') << 30
        << field(QStringLiteral("x") + QString(99, QLatin1Char('y')));
}

void TestStoreStartup::damagedSetFile() {
    QFETCH(QByteArray, content);
    QFETCH(int, slot);
    QFETCH(QString, field);

    TempDataDir dir;
    {
        Store first(dir.path());
        first.ShuTop();
    }
    QVERIFY(writeFile(dir.file("Data2.dat"), content));
    QVERIFY(age(dir.file("Data2.dat")));
    // The snapshot is taken after aging, so the comparison below catches any rewrite.
    const Snapshot before = snapshot(dir.file("Data2.dat"));

    Store store(dir.path());
    store.ShuTop();
    QCOMPARE(store.PhraseSet2[slot], field);
    // A damaged file is only read; it is neither repaired nor seeded again.
    QVERIFY(snapshot(dir.file("Data2.dat")) == before);
}

void TestStoreStartup::failure_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("failingPath"); // relative to the temporary folder
    QTest::addColumn<int>("errnum");
    QTest::addColumn<QStringList>("after"); // entries of the data folder afterwards

    // The data folder cannot be made under a plain file, so nothing is written and the plain file
    // keeps its content.
    QTest::newRow("data folder below a plain file") << "below file"
                                                    << "plain/" << ENOTDIR << QStringList{"plain"};
    // Seeding goes in file order and stops at the first failure, after Data1.dat and Data2.dat
    // were already written.
    QTest::newRow("set file is a folder")
        << "Data3 folder"
        << "Data3.dat" << EISDIR << QStringList{"Data1.dat", "Data2.dat", "Data3.dat"};
    // 1000 bytes is less than one set file's 6199, so the first write fails and no partial file
    // remains.
    QTest::newRow("no room for the first file") << "size limit"
                                                << "Data1.dat" << EFBIG << QStringList{};
    // All five set files are seeded before Mouse.dat fails.
    QTest::newRow("Mouse.dat is a folder")
        << "Mouse folder"
        << "Mouse.dat" << EISDIR << QStringList{"Data1.dat", "Data2.dat", "Data3.dat",
                                                "Data4.dat", "Data5.dat", "Mouse.dat"};
}

void TestStoreStartup::failure() {
    QFETCH(QString, setup);
    QFETCH(QString, failingPath);
    QFETCH(int, errnum);
    QFETCH(QStringList, after);
#ifdef Q_OS_WIN
    if (setup == "size limit")
        QSKIP("Windows has no limit on the size of the files a process writes");
#endif

    TempDataDir dir;
    QString dataDir = dir.path();
    if (setup == "below file") {
        QVERIFY(writeFile(dir.file("plain"), "plain"));
        dataDir = dir.file("plain/sub/");
    } else if (setup == "Data3 folder") {
        QVERIFY(QDir(dir.path()).mkdir("Data3.dat"));
    } else if (setup == "Mouse folder") {
        QVERIFY(QDir(dir.path()).mkdir("Mouse.dat"));
    }

    Store store(dataDir);
    for (int n = 1; n <= 5; ++n)
        store.table(n)[1] = QStringLiteral("unchanged");
    std::optional<Error> error;
    {
#ifndef Q_OS_WIN
        std::optional<FileSizeLimit> limit;
        // The limit holds only while ShuTop runs; its scope ends before the checks, so they can
        // read files freely.
        if (setup == "size limit") limit.emplace(1000);
#endif
        try {
            store.ShuTop();
        } catch (const Failure& f) {
            error = f.error;
        }
    }
    QVERIFY(error);
    // A folder that cannot be made is named the system's way (backslashes on
    // Windows); a file as the store was given it.
    QCOMPARE(QDir::fromNativeSeparators(error->path), dir.path() + failingPath);
    // A failing path that ends in '/' is a folder, and that picks the Windows code for a folder
    // that cannot be made.
    QCOMPARE(error->reason, reasonFor(errnum, failingPath.endsWith('/')));
    // The message text also names the failing path.
    QVERIFY(QDir::fromNativeSeparators(error->text()).contains(dir.path() + failingPath));
    QCOMPARE(entries(dir.path()), after);
    if (setup == "below file") QCOMPARE(readFile(dir.file("plain")), QByteArray("plain"));
    for (int n = 1; n <= 5; ++n)
        QCOMPARE(store.table(n)[1], QStringLiteral("unchanged"));
    // Mouse.dat was not loaded either, so Point1X is still 0.
    QCOMPARE(store.Point1X, 0);
}

void TestStoreStartup::readOnlyFolder() {
#ifdef Q_OS_WIN
    QSKIP("not on Windows: a folder's read-only flag there does not stop what is written in it");
#else
    if (!permissionsEnforced()) {
        // Root writes anywhere, and CI runs as root: run this test again as
        // the unprivileged user, from a copy of this program that user can
        // reach, in a temporary folder that user may write.
        if (::geteuid() != 0) QSKIP("permission bits are not enforced for this user");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        QVERIFY2(!setpriv.isEmpty(), "setpriv (util-linux) is needed to drop root");
        QTemporaryDir shared;
        QVERIFY(shared.isValid());
        // Mode 0777 lets the unprivileged user write in the shared folder and run the copy placed
        // there.
        QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 0777) == 0);
        const QString copy = shared.filePath(QStringLiteral("tst_store_startup"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // TMPDIR sends the child's temporary folders into shared, which that user may write.
        env.insert(QStringLiteral("TMPDIR"), shared.path());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(setpriv,
                {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                 QStringLiteral("--clear-groups"), copy, QStringLiteral("readOnlyFolder")});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(p.readAll());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(out));
        // A skipped test also exits with 0, so only the PASS line proves the test really ran.
        QVERIFY2(out.contains(QStringLiteral("PASS   : TestStoreStartup::readOnlyFolder()")),
                 qPrintable(out));
        return;
    }
    TempDataDir dir;
    QVERIFY(QDir(dir.path()).mkdir("ro"));
    const QString ro = dir.file("ro");
    QVERIFY(::chmod(QFile::encodeName(ro).constData(), 0555) == 0);

    std::optional<Error> seedError, folderError;
    try {
        // In a folder without write permission, seeding fails at Data1.dat, the first file.
        Store(ro + "/").ShuTop();
    } catch (const Failure& f) {
        seedError = f.error;
    }
    try {
        // The inner folder cannot be made, and the error names it with its trailing slash.
        Store(ro + "/inner/").ShuTop();
    } catch (const Failure& f) {
        folderError = f.error;
    }
    ::chmod(QFile::encodeName(ro).constData(), 0755);

    QVERIFY(seedError && folderError);
    QCOMPARE(seedError->path, ro + "/Data1.dat");
    QCOMPARE(seedError->reason, reasonFor(EACCES));
    QCOMPARE(folderError->path, ro + "/inner/");
    QCOMPARE(folderError->reason, reasonFor(EACCES));
    // Neither attempt left anything in the read-only folder.
    QCOMPARE(entries(ro), QStringList{});
#endif
}

void TestStoreStartup::backupSeeded() {
    TempDataDir dir;
    Store store(dir.path());
    // With no Data6.dat, loadBackup seeds it.
    store.loadBackup();

    const QByteArray file = readFile(dir.file("Data6.dat"));
    // The backup is a 199-byte header and 100 slots of 200 bytes, 20199 bytes in all.
    QCOMPARE(file.size(), 199 + 100 * 200);
    QCOMPARE(file.left(199), QByteArray(199, '\0'));
    QByteArray first = QByteArray::fromHex("ccedbcd3d3efbee42d31");
    first.append(190, ' ');
    QCOMPARE(file.mid(199, 200).toHex(' '), first.toHex(' '));
    // Offset 599 = 199 + 2 × 200 is where slot 3 begins; it holds the third seeded phrase, and the
    // other 97 slots are blank.
    QCOMPARE(file.mid(599), QByteArray::fromHex("ccedbcd3d3efbee42d33") + QByteArray(190, ' ') +
                                QByteArray(97 * 200, ' '));
    for (int k = 1; k <= 3; ++k)
        QCOMPARE(store.PhraseBackup[k], field(QStringLiteral("添加语句-%1").arg(k)));
    for (int k = 4; k <= 100; ++k)
        QCOMPARE(store.PhraseBackup[k], blanks(100));
    QCOMPARE(entries(dir.path()), QStringList{"Data6.dat"});
}

void TestStoreStartup::backupPresentNotRewritten() {
    TempDataDir dir;
    QByteArray content(199, '\0');
    content += QByteArray(200 * 100, ' '); // every slot blank
    // Slot 42 begins at 199 + 41 × 200 = 8399.
    content.replace(199 + 41 * 200, 2, QByteArray::fromHex("d0c2"));
    QVERIFY(writeFile(dir.file("Data6.dat"), content));
    QVERIFY(age(dir.file("Data6.dat")));
    const Snapshot before = snapshot(dir.file("Data6.dat"));

    Store store(dir.path());
    store.PhraseBackup[1] = QStringLiteral("earlier");
    store.loadBackup();
    // An existing backup is read and never rewritten, and what it holds replaces what memory held
    // before.
    QVERIFY(snapshot(dir.file("Data6.dat")) == before);
    QCOMPARE(store.PhraseBackup[1], blanks(100));
    QCOMPARE(store.PhraseBackup[42], field(QStringLiteral("新")));
}

void TestStoreStartup::backupFailuresReported_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("errnum");

    QTest::newRow("Data6.dat is a folder") << "folder" << EISDIR;
    QTest::newRow("data folder below a plain file") << "below file" << ENOTDIR;
    QTest::newRow("no room for the file") << "size limit" << EFBIG;
}

void TestStoreStartup::backupFailuresReported() {
    QFETCH(QString, setup);
    QFETCH(int, errnum);
#ifdef Q_OS_WIN
    if (setup == "size limit")
        QSKIP("Windows has no limit on the size of the files a process writes");
#endif

    TempDataDir dir;
    QString dataDir = dir.path();
    QStringList expected;
    if (setup == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("Data6.dat"));
        expected << "Data6.dat";
    } else if (setup == "below file") {
        QVERIFY(writeFile(dir.file("plain"), "plain"));
        dataDir = dir.file("plain/");
        expected << "plain";
    }

    Store store(dataDir);
    for (int k = 1; k <= 100; ++k)
        store.PhraseBackup[k] = QStringLiteral("kept %1").arg(k);
    Error err;
    bool loaded;
    {
#ifndef Q_OS_WIN
        std::optional<FileSizeLimit> limit;
        if (setup == "size limit") limit.emplace(1000);
#endif
        // Given an Error to fill, loadBackup reports a failure through its return value.
        loaded = store.loadBackup(&err); // must not throw
    }
    // Reported, never shown as an empty library; nothing left behind.
    QVERIFY(!loaded);
    // In the below-file row dataDir is "plain/", so the path is plain/Data6.dat and the reason is
    // ENOTDIR.
    QCOMPARE(err.path, dataDir + "Data6.dat");
    QCOMPARE(err.reason, reasonFor(errnum));
    // 20199 bytes is over the 1000-byte limit, and the size-limit row leaves an empty folder with
    // no partial file.
    QCOMPARE(entries(dir.path()), expected);
    for (int k = 1; k <= 100; ++k)
        QCOMPARE(store.PhraseBackup[k], QStringLiteral("kept %1").arg(k));
}

void TestStoreStartup::refusedEntries_data() {
    // Data files that are not regular files, met at start-up: refused at
    // once (a FIFO used to block the open for ever), with the path and the
    // reason; a dangling link names its target and nothing at all is written.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // part of the reason
    QTest::addColumn<QStringList>("after");

    const QStringList sets{"Data1.dat", "Data2.dat", "Data3.dat", "Data4.dat", "Data5.dat"};
    // A FIFO in place of Data1.dat stops start-up before anything else is seeded.
    QTest::newRow("Data1.dat is a FIFO") << "Data1.dat"
                                         << "fifo"
                                         << "not a regular file" << QStringList{"Data1.dat"};
    QTest::newRow("Mouse.dat is a FIFO") << "Mouse.dat"
                                         << "fifo"
                                         << "not a regular file" << sets + QStringList{"Mouse.dat"};
    QTest::newRow("Data4.dat links to /dev/null")
        << "Data4.dat"
        << "device"
        << "not a regular file" << QStringList{"Data1.dat", "Data2.dat", "Data3.dat", "Data4.dat"};
    QTest::newRow("Data1.dat links into a folder not mounted")
        << "Data1.dat"
        << "dangling"
        << "unmounted/Data1.dat" << QStringList{"Data1.dat"};
    // Unlike the other kinds, a dangling link is found before any seeding, so Data1.dat and
    // Data2.dat are never written.
    QTest::newRow("Data3.dat links into a folder not mounted: nothing seeded before")
        << "Data3.dat"
        << "dangling"
        << "unmounted/Data3.dat" << QStringList{"Data3.dat"};
    // Top.dat is not one of ShuTop's files, yet nothing else exists afterwards. So ShuTop itself
    // refused the dangling Top.dat before writing anything, and JiYiKs was never reached.
    QTest::newRow("Top.dat links into a folder not mounted")
        << "Top.dat"
        << "dangling"
        << "unmounted/Top.dat" << QStringList{"Top.dat"};
}

void TestStoreStartup::refusedEntries() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QFETCH(QStringList, after);
#ifdef Q_OS_WIN
    QSKIP("FIFOs and symbolic links: Windows has no named pipes in the file system, and making "
          "a symbolic link needs a privilege there");
#else
    TempDataDir dir;
    const QByteArray path = QFile::encodeName(dir.file(name));
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (kind == "device") {
        QCOMPARE(::symlink("/dev/null", path.constData()), 0);
    } else {
        const QString target = dir.file("unmounted/" + name);
        QCOMPARE(::symlink(QFile::encodeName(target).constData(), path.constData()), 0);
    }

    Store store(dir.path());
    std::optional<Error> error;
    try {
        store.ShuTop();
        store.JiYiKs(9000, 1500, [](QPoint) { return true; });
    } catch (const Failure& f) {
        error = f.error;
    }
    QVERIFY(error);
    QCOMPARE(error->path, dir.file(name));
    QVERIFY2(error->reason.contains(reason), qPrintable(error->reason));
    QVERIFY(error->text().contains(dir.file(name)));
    QCOMPARE(entries(dir.path()), after);
    // The entry itself is what it was.
    struct stat st {};
    // lstat examines the entry itself rather than a link's target, which shows that the store did
    // not replace the FIFO or the link.
    QCOMPARE(::lstat(path.constData(), &st), 0);
    QCOMPARE(S_ISFIFO(st.st_mode), kind == "fifo");
    QCOMPARE(S_ISLNK(st.st_mode), kind != "fifo");
#endif
}

void TestStoreStartup::linkToFileIsFollowed() {
    // A synced folder elsewhere, linked in: reads and writes go to the target
    // and the link stays a link.
#ifdef Q_OS_WIN
    QSKIP("no symbolic links on Windows here: making one needs a privilege, and QFile::link "
          "makes a shortcut");
#else
    TempDataDir dir;
    TempDataDir synced;
    // This seeds every file in the other folder, and only its Data2.dat is linked in below.
    Store seeding(synced.path());
    seeding.ShuTop();
    const QByteArray link = QFile::encodeName(dir.file("Data2.dat"));
    QCOMPARE(::symlink(QFile::encodeName(synced.file("Data2.dat")).constData(), link.constData()),
             0);

    Store store(dir.path());
    store.ShuTop();
    QCOMPARE(store.PhraseSet2[1], seeding.PhraseSet2[1]);
    // The save goes through the link to the target file.
    QVERIFY(store.saveSlot(2, 4, QStringLiteral("同步的")));
    struct stat st {};
    QCOMPARE(::lstat(link.constData(), &st), 0);
    // The save did not replace the link with a regular file.
    QVERIFY(S_ISLNK(st.st_mode));
    // Slot 4 begins at 199 + 3 × 200 = 799 in the target file.
    QVERIFY(readFile(synced.file("Data2.dat")).mid(4 * 200 - 1).startsWith(toGbk("同步的")));
#endif
}

void TestStoreStartup::leftoversOfDeadProcessesRemoved() {
    TempDataDir dir;
    // A process that is gone for certain: a child that has ended and been
    // waited for.
#ifdef Q_OS_WIN
    QProcess ended;
    ended.start(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), QStringLiteral("exit")});
    QVERIFY(ended.waitForStarted());
    const qint64 child = ended.processId();
    QVERIFY(child > 0);
    QVERIFY(ended.waitForFinished());
#else
    const pid_t child = ::fork();
    // The child exits at once, and waitpid reaps it, so its pid belongs to no live process.
    if (child == 0) ::_exit(0);
    QVERIFY(child > 0);
    QCOMPARE(::waitpid(child, nullptr, 0), child);
#endif
    const QString dead = QStringLiteral(".Data1.dat.%1-3.tmp").arg(child);
    const QString live =
        QStringLiteral(".Data2.dat.%1-0.tmp").arg(QCoreApplication::applicationPid());
    QVERIFY(writeFile(dir.file(dead), "half"));
    QVERIFY(writeFile(dir.file(live), "busy"));
    // A .tmp name that does not follow the pattern is not the store's to remove.
    QVERIFY(writeFile(dir.file("notes.tmp"), "mine"));

    Store store(dir.path());
    store.ShuTop();
    const QStringList left = entries(dir.path());
    // Only the dead process's leftover is removed.
    QVERIFY(!left.contains(dead));
    QVERIFY(left.contains(live));
    QVERIFY(left.contains("notes.tmp"));
    // Seeding itself leaves no temporary file.
    for (const QString& e : left)
        QVERIFY2(e == live || e == "notes.tmp" || !e.endsWith(".tmp"), qPrintable(e));
}

QTEST_GUILESS_MAIN(TestStoreStartup)
#include "tst_store_startup.moc"
