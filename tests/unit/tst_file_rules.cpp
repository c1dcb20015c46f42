// The rules every rewrite of a file keeps, over every file it covers: a
// symbolic link stays a link and its target gets the new content; a file
// keeps the rights its owner gave it; the data folder and new files are
// private; a folder of another user is refused.
#include "exchange/exchange.h"
#include "find/counts.h"
#include "follow/chatwindow.h"
#include "store/namedfile.h"
#include "store/store.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace rd;

namespace {

#ifndef Q_OS_WIN
// Gives the permission bits, set-id and sticky bits included, of whatever the path leads to. stat
// follows a symbolic link, so for a link this is its target's mode. A failed stat gives 0, which
// never matches the octal strings the tests compare with.
unsigned modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}
#endif

// Maps each writer named in the data rows to the file that writer rewrites in the data folder.
// Every name not listed falls through to Mouse.dat, and "calibration" is the one row that relies
// on this.
QString fileOf(const QString& writer) {
    if (writer == "counts") return QStringLiteral("Counts.txt");
    if (writer == "chat window") return QStringLiteral("ChatWindow.txt");
    if (writer == "export") return QStringLiteral("phrases.csv");
    if (writer == "import") return QStringLiteral("Data1.dat");
    if (writer == "editor save") return QStringLiteral("Data2.dat");
    return QStringLiteral("Mouse.dat"); // calibration
}

// Rewrites the writer's file the way the program does.
bool rewrite(const QString& writer, store::Store& s, const QString& path) {
    // Filled by the branches that take an error out-parameter; only the bool each branch returns
    // reaches the caller.
    store::Error err;
    if (writer == "counts") {
        find::Counts c(path);
        // Loading first keeps the prepared content, and the added count makes the saved bytes
        // differ from it, which the caller checks.
        c.load();
        c.add(QStringLiteral("你好！"));
        return c.save();
    }
    if (writer == "chat window") {
        follow::Anchors a;
        follow::Anchor one;
        one.title = QStringLiteral("客服工作台");
        one.client = QRect(10, 20, 800, 600);
        // Only the first anchor is set; the second stays as default-constructed.
        a.point[0] = one;
        return follow::save(path, a, &err);
    }
    if (writer == "export") {
        store::Written how;
        return store::writeNamed(path, exchange::exportPhrases(s), &how, &err);
    }
    if (writer == "import") {
        // A one-row CSV that changes slot 4 of set 1, so applying it rewrites Data1.dat, the file
        // fileOf gives for "import".
        const exchange::Plan plan =
            exchange::planImport(s, QByteArrayLiteral("set,slot,text\n1,4,改过的\n"));
        return exchange::applyImport(s, plan, QDateTime::currentDateTime()).ok;
    }
    if (writer == "editor save") return s.saveSlot(2, 5, QStringLiteral("新的"), &err);
    return s.writeMousePoint(1, 321, 654, &err);
}

} // namespace

// Each slot checks one rule over the program's writers or over its data folder, and each row works
// in a fresh temporary folder.
class TestFileRules : public QObject {
    Q_OBJECT
private slots:
    void rewriteKeepsLinkAndRights_data();
    void rewriteKeepsLinkAndRights();
    void dataFolderPrivate_data();
    void dataFolderPrivate();
    void exportOverAHardLinkSaysSo();
    void vanishedPhraseFileWrittenWhole_data();
    void vanishedPhraseFileWrittenWhole();
};

// Six writers, each rewritten through a link and as a plain file, give twelve rows.
void TestFileRules::rewriteKeepsLinkAndRights_data() {
    QTest::addColumn<QString>("writer");
    QTest::addColumn<bool>("linked");
    for (const char* writer :
         {"counts", "chat window", "export", "import", "editor save", "calibration"})
        for (const bool linked : {true, false})
            QTest::addRow("%s, %s", writer, linked ? "through a link" : "a plain file")
                << QString::fromLatin1(writer) << linked;
}

void TestFileRules::rewriteKeepsLinkAndRights() {
    QFETCH(QString, writer);
    QFETCH(bool, linked);
#ifdef Q_OS_WIN
    if (linked)
        QSKIP("no symbolic links on Windows here: making one needs a privilege, and "
              "QFile::link makes a shortcut");
#endif
    test::TempDataDir data;
    // Holds the link target outside the data folder. A rewrite that replaced the link instead of
    // following it would leave the file here untouched.
    QTemporaryDir elsewhere; // a synced folder, a dotfiles repository
    store::Store s(data.path());
    // Starting the store first creates the data files, so most writers rewrite a file the program
    // made itself; loadBackup must succeed before any writer runs.
    s.ShuTop();
    QVERIFY(s.loadBackup());

    const QString path = data.file(fileOf(writer));
    const QString real = linked ? elsewhere.path() + '/' + fileOf(writer) : path;
    // Where the store made the file, its bytes are the starting content. Otherwise Counts.txt gets
    // a counts header, so Counts::load accepts it and the save adds to it, and every other file
    // gets arbitrary bytes.
    QByteArray initial = QFileInfo::exists(path) ? test::readFile(path)
                         : writer == "counts"    ? QByteArrayLiteral("Replydeck counts 1\n")
                                                 : QByteArrayLiteral("old\n");
    // The store's own file is replaced by a link to the copy elsewhere; removing it first lets
    // QFile::link create the name.
    if (linked) {
        QFile::remove(path);
        QVERIFY(test::writeFile(real, initial));
        QVERIFY(QFile::link(real, path));
    } else {
        QVERIFY(test::writeFile(real, initial));
    }
    // Windows keeps no mode bits: there only the rewrite itself counts.
#ifndef Q_OS_WIN
    QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0640), 0);
#endif

    // The target was set to 0640, a mode the program does not give its own new files (they get
    // 0600, as dataFolderPrivate checks). Finding 640 after the rewrite therefore means the
    // owner's rights were carried over, not reset.
    QVERIFY(rewrite(writer, s, path));
    QCOMPARE(QFileInfo(path).isSymLink(), linked);
    // The target's bytes changed, so the write went through the link to its target.
    QVERIFY(test::readFile(real) != initial);
#ifndef Q_OS_WIN
    QCOMPARE(QString::number(modeOf(real), 8), QStringLiteral("640"));
#endif
    // Hidden ".*.tmp" files in the target's folder would be temporary files a rewrite left behind;
    // the list is printed on failure.
    const QStringList leftovers =
        QDir(QFileInfo(real).path())
            .entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(' ')));
}

// Four starting states: no folder yet; a folder whose files are opened to 0755 and 0644; the same
// with Data2.dat moved out and linked back; and a folder owned by another user.
void TestFileRules::dataFolderPrivate_data() {
    QTest::addColumn<QString>("before");
    QTest::newRow("a first start") << QStringLiteral("nothing");
    QTest::newRow("an earlier version's open folder") << QStringLiteral("open");
    QTest::newRow("a phrase file linked in from a shared folder") << QStringLiteral("linked");
    QTest::newRow("another user's folder") << QStringLiteral("other");
}

void TestFileRules::dataFolderPrivate() {
    QFETCH(QString, before);
#ifdef Q_OS_WIN
    QSKIP("not on Windows, which keeps no mode bits or owners of this kind: the data folder "
          "there is private by its place in the user's own profile");
#else
    if (before == "other" && ::geteuid() != 0) QSKIP("making another user's folder needs root");
    QTemporaryDir home, shared;
    // The trailing slash matters, because the refusal's error path is compared with this exact
    // string.
    const QString dir = home.path() + QStringLiteral("/Replydeck/");
    const QByteArray nativeDir = QFile::encodeName(dir);
    const QString sharedFile = shared.path() + QStringLiteral("/Data2.dat");
    // Every state but "nothing" first lets one store create the folder and its files. That store
    // is destroyed at the brace's end, before the rights are opened up.
    if (before != "nothing") {
        {
            store::Store first(dir);
            first.ShuTop();
        }
        QCOMPARE(::chmod(nativeDir.constData(), 0755), 0);
        for (const QString& f : QDir(dir).entryList(QDir::Files))
            QCOMPARE(::chmod(QFile::encodeName(dir + f).constData(), 0644), 0);
        if (before == "linked") {
            QVERIFY(QFile::rename(dir + "Data2.dat", sharedFile));
            QVERIFY(QFile::link(sharedFile, dir + "Data2.dat"));
        }
        // Hands the folder to another uid and gid; this needs root, hence the skip above.
        if (before == "other") QCOMPARE(::chown(nativeDir.constData(), 65534, 65534), 0);
    }

    store::Store s(dir);
    if (before == "other") {
        // ShuTop must throw store::Failure for a folder of another owner; if it returns normally,
        // the row fails.
        try {
            s.ShuTop();
            QFAIL("another user's data folder was used");
        } catch (const store::Failure& f) {
            QCOMPARE(f.error.path, dir);
            QVERIFY2(f.error.text().contains("another user"), qPrintable(f.error.text()));
        }
        // A refused folder leaves no rights to check.
        return;
    }
    s.ShuTop();
    QCOMPARE(QString::number(modeOf(dir), 8), QStringLiteral("700"));
    // Every file must be 0600 except a Data2.dat reached through a link. modeOf follows the link,
    // and the target in the shared folder keeps the 0644 given above, so the program leaves alone
    // the rights of a file outside its folder.
    for (const QString& f : QDir(dir).entryList(QDir::Files)) {
        const bool viaLink = QFileInfo(dir + f).isSymLink();
        QCOMPARE(viaLink, before == "linked" && f == "Data2.dat");
        QCOMPARE(QString::number(modeOf(dir + f), 8),
                 viaLink ? QStringLiteral("644") : QStringLiteral("600"));
    }
#endif
}

// A file with a second name: written whole under a new inode, the other
// name keeps the old content, and the message says so.
void TestFileRules::exportOverAHardLinkSaysSo() {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/phrases.csv");
    const QString other = dir.path() + QStringLiteral("/copy.csv");
    QVERIFY(test::writeFile(path, "old\n"));
#ifdef Q_OS_WIN
    QVERIFY(CreateHardLinkW(
        reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(other).utf16()),
        reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), nullptr));
#else
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
#endif
    store::Written how;
    store::Error err;
    // writeNamed puts a new file under path, so the two names now lead to different files: path
    // holds the new bytes and other the old.
    QVERIFY(store::writeNamed(path, "new\n", &how, &err));
    QCOMPARE(test::readFile(path), QByteArray("new\n"));
    QCOMPARE(test::readFile(other), QByteArray("old\n"));
    // how describes the last write, and its text for this path must name the hard links.
    QVERIFY2(how.text(path).contains(QStringLiteral("hard links")), qPrintable(how.text(path)));
    // A file of one name says nothing of the kind.
    QVERIFY(store::writeNamed(other, "newer\n", &how, &err));
    QVERIFY2(!how.text(other).contains(QStringLiteral("hard links")), qPrintable(how.text(other)));
}

// A phrase file that goes while the program runs is written whole at the
// next save, never as the one slot saved.
void TestFileRules::vanishedPhraseFileWrittenWhole_data() {
    // Set 1 is a panel set and set 6 the library; both are saved through saveSlot.
    QTest::addColumn<int>("set");
    QTest::newRow("panel set") << 1;
    QTest::newRow("backup library") << 6;
}

void TestFileRules::vanishedPhraseFileWrittenWhole() {
    QFETCH(int, set);
    test::TempDataDir data;
    store::Store s(data.path());
    s.ShuTop();
    QVERIFY(s.loadBackup());
    const QString path = data.file(store::Store::fileName(set));
    // The whole file as the program wrote it becomes the expected content before it is removed.
    QByteArray expected = test::readFile(path);
    QVERIFY(QFile::remove(path));
    // Only slot 3 changes, yet the whole file must come back.
    QVERIFY(s.saveSlot(set, 3, QStringLiteral("新的")));
    // Slot 3's 200-byte record starts at 3 * 200 - 1 = 599. The two characters of 新的 take four GBK
    // bytes, and 196 spaces pad the record to 200.
    expected.replace(3 * 200 - 1, 200, store::toGbk(QStringLiteral("新的")) + QByteArray(196, ' '));
    // Compared as hex, so a mismatch prints readable bytes.
    QCOMPARE(test::readFile(path).toHex(), expected.toHex());
}

QTEST_GUILESS_MAIN(TestFileRules)
#include "tst_file_rules.moc"
