// Start at login: the autostart entry, its tray toggle, and a login start
// that finds a copy already running.
#include "integration/appinfo.h"
#include "integration/autostart.h"
#include "integration/tray.h"
#include "panel/notices.h"
#include "support/harness.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace rd;
using rd::test::Harness;
using rd::test::readFile;
using rd::test::writeFile;

namespace {

// Finds a tray menu action by its visible text; null when the run has no tray or no such entry, so
// callers check the result before use.
QAction* trayEntry(Program& prog, const QString& text) {
    if (!prog.tray) return nullptr;
    for (QAction* a : prog.tray->menu().actions())
        if (a->text() == text) return a;
    return nullptr;
}

} // namespace

// Tests Autostart directly on temporary folders, then its tray toggle and a start at login through
// a Harness.
class TestAutostart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entryIsValidDesktopEntry_data();
    void entryIsValidDesktopEntry();
    void onOffAndTwice();
    void disabledBySessionCountsAsOff_data();
    void disabledBySessionCountsAsOff();
    void unusableFolderFailsClearly_data();
    void unusableFolderFailsClearly();
    void unfitProgramPathsRefused_data();
    void unfitProgramPathsRefused();
    void entryWrittenThroughALink();
    void relativeConfigHomeIgnored();
    void trayTogglesEntry();
    void trayToggleFailureKeepsState();
    void loginStartWithRunningCopyEndsQuietly();
    void loginStartWithoutCopyStartsPanel();
};

void TestAutostart::entryIsValidDesktopEntry_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    // Each row pairs a program path with the Exec line expected. A plain path stands bare; one
    // with a space, dollar, quote or backslash is quoted and its escapes backslashed, each
    // escaping backslash itself doubled in the file; a percent sign doubles to %% without quotes.
    QTest::newRow("installed") << "/usr/bin/replydeck"
                               << "/usr/bin/replydeck --at-login";
    QTest::newRow("space") << "/opt/my apps/replydeck"
                           << "\"/opt/my apps/replydeck\" --at-login";
    QTest::newRow("dollar and quote") << "/home/a$b/\"x\"/replydeck"
                                      << "\"/home/a\\\\$b/\\\\\"x\\\\\"/replydeck\" --at-login";
    QTest::newRow("percent") << "/opt/100%/replydeck"
                             << "/opt/100%%/replydeck --at-login";
    QTest::newRow("backslash") << "/opt/a\\b/replydeck"
                               << "\"/opt/a\\\\\\\\b/replydeck\" --at-login";
}

void TestAutostart::entryIsValidDesktopEntry() {
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QTemporaryDir dir;
    Autostart a(dir.path() + QStringLiteral("/autostart"), program);
    store::Error err;
    QVERIFY2(a.set(true, &err), qPrintable(err.text()));
    const QString text = QString::fromUtf8(readFile(a.path()));
    // The Exec and Icon lines are matched between line breaks, so a longer line with the same
    // start cannot pass.
    QVERIFY2(text.contains(QStringLiteral("\nExec=") + exec + QLatin1Char('\n')), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("\nIcon=") + appinfo::id() + QLatin1Char('\n')));
    QCOMPARE(QFileInfo(a.path()).fileName(), appinfo::id() + QStringLiteral(".desktop"));
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The own checks above still run where the validator is missing.
    if (validator.isEmpty()) QSKIP("desktop-file-validate is not installed");
    QProcess p;
    p.start(validator, {a.path()});
    QVERIFY(p.waitForFinished());
    const QByteArray said = p.readAllStandardOutput() + p.readAllStandardError();
    // Needs a zero exit and no "error" in either stream; warnings pass.
    QVERIFY2(p.exitCode() == 0 && !said.contains("error"), said.constData());
}

void TestAutostart::onOffAndTwice() {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/config/autostart");
    Autostart a(folder, QStringLiteral("/usr/bin/replydeck"));
    QVERIFY(!a.isOn());
    store::Error err;
    // The folder and its parent are made as needed.
    QVERIFY2(a.set(true, &err), qPrintable(err.text()));
    QVERIFY(a.isOn());
    const QByteArray first = readFile(a.path());
    QVERIFY(first.startsWith("[Desktop Entry]\n"));
    // Twice: the same one entry, and no temporary file left beside it.
    QVERIFY2(a.set(true, &err), qPrintable(err.text()));
    QCOMPARE(readFile(a.path()), first);
    // Hidden files are listed too, so a temporary file left beside the entry would show.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList{appinfo::id() + QStringLiteral(".desktop")});
    QVERIFY(a.set(false, &err));
    QVERIFY(!QFile::exists(a.path()));
    QVERIFY(!a.isOn());
    // Off when already off is no failure.
    QVERIFY(a.set(false, &err));
}

void TestAutostart::disabledBySessionCountsAsOff_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("on");
    QTest::newRow("hidden") << QByteArray("Hidden=true") << false;
    QTest::newRow("gnome disabled") << QByteArray("X-GNOME-Autostart-enabled=false") << false;
    QTest::newRow("gnome enabled") << QByteArray("X-GNOME-Autostart-enabled=true") << true;
}

void TestAutostart::disabledBySessionCountsAsOff() {
    QFETCH(QByteArray, line);
    QFETCH(bool, on);
    QTemporaryDir dir;
    // The entry goes straight into the existing temporary folder, written by hand with one session
    // key added.
    Autostart a(dir.path(), QStringLiteral("/usr/bin/replydeck"));
    QVERIFY(
        writeFile(a.path(), "[Desktop Entry]\nType=Application\nExec=replydeck\n" + line + "\n"));
    // Hidden=true or X-GNOME-Autostart-enabled=false counts as off; an enabled key keeps it on.
    QCOMPARE(a.isOn(), on);
}

void TestAutostart::unusableFolderFailsClearly_data() {
    QTest::addColumn<bool>("on");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestAutostart::unusableFolderFailsClearly() {
    QFETCH(bool, on);
    // The autostart "folder" is a plain file: even root cannot use it. (A
    // read-only folder is tested with the command line, as an ordinary user.)
    QTemporaryDir dir;
    const QString blocker = dir.path() + QStringLiteral("/autostart");
    QVERIFY(writeFile(blocker, "not a folder"));
    Autostart a(blocker, QStringLiteral("/usr/bin/replydeck"));
    store::Error err;
    // Off: there is no entry to remove, so that is done.
    QCOMPARE(a.set(on, &err), !on);
    if (!on) {
        // Turning off leaves the blocking file as it was.
        QCOMPARE(readFile(blocker), QByteArray("not a folder"));
        return;
    }
    const QString message = err.text();
    QVERIFY2(message.contains(blocker), qPrintable(message));
    // ENOTDIR is the reason for a path whose folder part is a plain file; the message names both
    // the path and that reason.
    QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(ENOTDIR))), qPrintable(message));
    QCOMPARE(readFile(blocker), QByteArray("not a folder"));
}

void TestAutostart::unfitProgramPathsRefused_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("line break") << "/opt/a\nb/replydeck";
    QTest::newRow("carriage return") << "/opt/a\rb/replydeck";
    QTest::newRow("tab") << "/opt/a\tb/replydeck";
    // Bytes that are not UTF-8 reach Qt as replacement characters, or as no
    // path at all.
    QTest::newRow("not UTF-8") << QString::fromUtf8("/opt/a\xff/replydeck");
    QTest::newRow("unknown") << "";
}

void TestAutostart::unfitProgramPathsRefused() {
    QFETCH(QString, program);
    QTemporaryDir dir;
    Autostart a(dir.path() + QStringLiteral("/autostart"), program);
    store::Error err;
    // Refused before anything is written: the error speaks of a plain path and no entry file
    // appears, for the empty path as well.
    QVERIFY(!a.set(true, &err));
    QVERIFY2(err.text().contains(QStringLiteral("plain path")), qPrintable(err.text()));
    QVERIFY(!QFile::exists(a.path()));
}

void TestAutostart::entryWrittenThroughALink() {
    // A dotfiles repository links the entry in: the link stays, its target
    // gets the entry.
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/autostart");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/dotfiles")));
    const QString target = dir.path() + QStringLiteral("/dotfiles/replydeck.desktop");
    Autostart a(folder, QStringLiteral("/usr/bin/replydeck"));
    // QFile::link makes the entry path a link to a target that does not exist yet; the write must
    // follow it.
    QVERIFY(QFile::link(target, a.path()));
    store::Error err;
    QVERIFY2(a.set(true, &err), qPrintable(err.text()));
    QVERIFY(QFileInfo(a.path()).isSymLink());
    // The target holds exactly the text entry() builds.
    QCOMPARE(readFile(target), a.entry());
    QVERIFY(a.isOn());
}

void TestAutostart::relativeConfigHomeIgnored() {
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "relative/config");
    const QString folder = Autostart::defaultFolder();
    // The old value is put back before the comparison, so a failing check does not leave the
    // relative value for later tests.
    qputenv("XDG_CONFIG_HOME", before);
    QCOMPARE(folder, QDir::homePath() + QStringLiteral("/.config/autostart"));
}

void TestAutostart::trayTogglesEntry() {
    Harness h;
    h.prog->start();
    QAction* entry = trayEntry(*h.prog, QStringLiteral("Start at login"));
    QVERIFY(entry);
    QVERIFY(entry->isCheckable());
    QVERIFY(!entry->isChecked());
    entry->trigger();
    QVERIFY(entry->isChecked());
    QVERIFY(h.prog->autostart.isOn());
    // The tray writes the entry for the harness's program path with the login flag.
    QVERIFY(readFile(h.prog->autostart.path()).contains("Exec=/usr/bin/replydeck --at-login\n"));
    entry->trigger();
    QVERIFY(!entry->isChecked());
    QVERIFY(!QFile::exists(h.prog->autostart.path()));
    QVERIFY(h.errors.isEmpty());

    // A new run shows the entry as it stands.
    QVERIFY(h.prog->autostart.set(true, nullptr));
    h.make();
    h.prog->start();
    QVERIFY(trayEntry(*h.prog, QStringLiteral("Start at login"))->isChecked());
}

void TestAutostart::trayToggleFailureKeepsState() {
    Harness h;
    const QString blocker = h.dir.file(QStringLiteral("blocker"));
    QVERIFY(writeFile(blocker, "x"));
    // The autostart folder would lie under a plain file, so neither folder can be made and the
    // toggle fails.
    h.prog->autostart =
        Autostart(blocker + QStringLiteral("/autostart"), QStringLiteral("/usr/bin/replydeck"));
    h.prog->start();
    QAction* entry = trayEntry(*h.prog, QStringLiteral("Start at login"));
    QVERIFY(entry);
    entry->trigger();
    // The mark says what is true, and the agent is told why.
    QVERIFY(!entry->isChecked());
    QCOMPARE(h.errors.size(), 1);
    QVERIFY2(h.errors[0].contains(blocker), qPrintable(h.errors[0]));
    // A failed toggle ends no run.
    QVERIFY(!h.prog->ended);
}

void TestAutostart::loginStartWithRunningCopyEndsQuietly() {
    Harness h;
    // Another lock holder stands for a running copy; start(true) is a start at login.
    h.setPreviousInstance(true);
    h.prog->start(true);
    QVERIFY(h.prog->ended);
    QCOMPARE(h.prog->exitCode, 0);
    // No notice, no panel, no tray icon, and nothing touched.
    QVERIFY(!h.prog->zStop.Loaded());
    QVERIFY(!h.prog->bl.Loaded());
    QVERIFY(!h.prog->tray);
    QVERIFY(h.errors.isEmpty());
    // The data folder stays empty: not even settings or lock files are made there.
    QVERIFY(QDir(h.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // A start by hand still shows the notice.
    h.make();
    h.prog->start();
    QVERIFY(h.prog->zStop.Loaded());
    QVERIFY(!h.prog->tray);
}

// With no other copy, a start at login brings up the panel, its companion window and the tray
// icon.
void TestAutostart::loginStartWithoutCopyStartsPanel() {
    Harness h;
    h.prog->start(true);
    QVERIFY(!h.prog->ended);
    QVERIFY(h.prog->bl.Loaded());
    QVERIFY(h.prog->zQD.Loaded());
    QVERIFY(h.prog->tray);
}

QTEST_MAIN(TestAutostart)
#include "tst_autostart.moc"
