// The command line of the real program, run without any display: each
// option, wrong ones, and start at login turned on and off from it.
#include "integration/appinfo.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Outcome of one run of the program. Status stays -1 when the run timed out, or when it ended by a
// crash or a signal instead of a normal exit.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Runs the program with no display at all and the given language.
Run runProgram(const QStringList& args, const QString& configHome,
               const QString& lang = QStringLiteral("C"), const QStringList& prefix = {},
               const QString& runtimeDir = {}) {
    // Starts from the test's own environment and removes every display variable, so the program
    // cannot reach any GUI. It also removes LANGUAGE, LC_ALL and LC_MESSAGES, which would
    // otherwise override LANG and leave the given language without effect.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), lang);
    // Points XDG_CONFIG_HOME at the test's temporary folder, so any autostart entry lands in the
    // place entryPath computes and not in the user's real configuration.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    // Overridden only when a runtime folder is given; otherwise the inherited value stays.
    if (!runtimeDir.isEmpty()) env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    QProcess p;
    p.setProcessEnvironment(env);
    const QString program = QStringLiteral(RD_PROGRAM);
    // A prefix wraps the program. Its first element is started, and the rest come before the
    // program path. For example, {"env", "DISPLAY=:93.0"} runs "env DISPLAY=:93.0 <program> args".
    if (prefix.isEmpty()) {
        p.start(program, args);
    } else {
        p.start(prefix.first(), prefix.mid(1) + QStringList{program} + args);
    }
    Run r;
    // Allows 20000 ms. A hung run is killed and reaped, and returns status -1 with "did not end: "
    // ahead of its stderr, so callers fail on the status with a readable reason.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("did not end: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }
    // After a crash or kill the exit code means nothing, so it maps to -1 and can never equal an
    // expected status.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Mirrors where the program keeps its login entry. For example, configHome "/tmp/x" gives
// "/tmp/x/autostart/<id>.desktop".
QString entryPath(const QString& configHome) {
    return configHome + QStringLiteral("/autostart/") + rd::appinfo::id() +
           QStringLiteral(".desktop");
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void options_data();
    void options();
    void chineseHelpAndErrors();
    void readOnlyAutostartFolder_data();
    void readOnlyAutostartFolder();
    void noDisplayInUserLanguage_data();
    void noDisplayInUserLanguage();
    void manualPageNamesEveryOption();
    void findLeavesABusyCopyAlone();
};

// Each row gives the arguments, whether a login entry exists before the run, the expected exit
// status (0 success, 2 wrong usage), the patterns for stdout and stderr, and whether the entry
// must exist afterwards.
void TestCommandLine::options_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("entryBefore");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // regex over stdout ("" = must be empty)
    QTest::addColumn<QString>("err"); // regex over stderr ("" = must be empty)
    QTest::addColumn<bool>("entryAfter");

    // Needs the usage line at the very start and the --autostart line somewhere later. The part
    // (.|\n)* spans lines, because "." alone stops at a newline.
    const QString helpOut = QStringLiteral("^Usage: \\S*replydeck \\[options\\]\\n(.|\\n)*"
                                           "--autostart <on\\|off> +Start Replydeck at login");
    // Anchored with $, so the hint must be the last thing on stderr. Each usage-error pattern
    // below appends it.
    const QString usage = QStringLiteral("\\nTry \"replydeck --help\" for more information.\\n$");
    QTest::newRow("--help") << QStringList{"--help"} << false << 0 << helpOut << "" << false;
    QTest::newRow("-h") << QStringList{"-h"} << false << 0 << helpOut << "" << false;
    QTest::newRow("--version") << QStringList{"--version"} << false << 0
                               << QStringLiteral("^Replydeck %1\\n$")
                                      .arg(QRegularExpression::escape(rd::appinfo::version()))
                               << "" << false;
    QTest::newRow("-v") << QStringList{"-v"} << false << 0 << "^Replydeck \\S+\\n$"
                        << "" << false;
    QTest::newRow("--autostart on")
        << QStringList{"--autostart", "on"} << false << 0 << "starts at login \\(.*\\.desktop\\)"
        << "" << true;
    // Turning the entry on while it already exists still succeeds and keeps it.
    QTest::newRow("--autostart=on twice")
        << QStringList{"--autostart=on"} << true << 0 << "starts at login"
        << "" << true;
    QTest::newRow("--autostart off")
        << QStringList{"--autostart", "off"} << true << 0 << "no longer starts at login"
        << "" << false;
    // Turning it off when there is nothing to remove is still a success, with the same message.
    QTest::newRow("--autostart off when off")
        << QStringList{"--autostart", "off"} << false << 0 << "no longer starts at login"
        << "" << false;
    // A bad value exits with 2 and leaves the existing entry in place: the entry exists both
    // before and after.
    QTest::newRow("--autostart bad value")
        << QStringList{"--autostart", "yes"} << true << 2 << ""
        << QStringLiteral("^replydeck: --autostart takes \"on\" or \"off\", not \"yes\"\\.") + usage
        << true;
    QTest::newRow("--autostart without value")
        << QStringList{"--autostart"} << false << 2 << ""
        << QStringLiteral("^replydeck: Missing value after '--autostart'\\.") + usage << false;
    QTest::newRow("unknown long option") << QStringList{"--frobnicate"} << false << 2 << ""
                                         << QStringLiteral("^replydeck: Unknown option "
                                                           "'frobnicate'\\.") +
                                                usage
                                         << false;
    QTest::newRow("unknown short option") << QStringList{"-q"} << false << 2 << ""
                                          << "^replydeck: Unknown option 'q'\\." << false;
    // One unknown option fails the whole command before --autostart acts, so no entry is created.
    QTest::newRow("unknown option before a good one")
        << QStringList{"--bogus", "--autostart", "on"} << false << 2 << ""
        << "Unknown option 'bogus'" << false;
    QTest::newRow("stray argument") << QStringList{"now"} << false << 2 << ""
                                    << "^replydeck: Unexpected argument \"now\"\\." << false;
    // A negative lookahead at the start matches only if "at-login" appears nowhere in the help
    // text. The option the entry's Exec line uses must stay unlisted.
    QTest::newRow("login option hidden")
        << QStringList{"--help"} << false << 0 << "^(?!(.|\\n)*at-login)"
        << "" << false;
}

// Seeds an entry when the row asks for one, then runs the program and checks the status, both
// streams and the entry's presence.
void TestCommandLine::options() {
    QFETCH(QStringList, args);
    QFETCH(bool, entryBefore);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(bool, entryAfter);
    QTemporaryDir config;
    const QString entry = entryPath(config.path());
    if (entryBefore) {
        QVERIFY(QDir().mkpath(QFileInfo(entry).path()));
        QFile f(entry);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=Replydeck\nExec=old --at-login\n");
    }

    // Without a display: a program that reached its GUI would fail here.
    const Run r = runProgram(args, config.path());
    // Both streams go into every failure message, so a mismatch shows what the program actually
    // said.
    const QString said = QStringLiteral("stdout: %1\nstderr: %2").arg(r.out, r.err);
    QVERIFY2(r.status == status, qPrintable(QStringLiteral("status %1; ").arg(r.status) + said));
    // An empty pattern means the stream must be empty. An empty regex would match anything, so it
    // is handled apart.
    if (out.isEmpty()) {
        QVERIFY2(r.out.isEmpty(), qPrintable(said));
    } else {
        QVERIFY2(QRegularExpression(out).match(r.out).hasMatch(), qPrintable(said));
    }
    if (err.isEmpty()) {
        QVERIFY2(r.err.isEmpty(), qPrintable(said));
    } else {
        QVERIFY2(QRegularExpression(err).match(r.err).hasMatch(), qPrintable(said));
    }
    QCOMPARE(QFile::exists(entry), entryAfter);
    // The Exec line is checked only when this run created the entry. A seeded entry carries
    // "Exec=old --at-login" and would not match.
    if (entryAfter && !entryBefore) {
        QFile f(entry);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // Starts this very program, quietly when a copy already runs.
        QVERIFY2(text.contains("\nExec=" + QFile::encodeName(QStringLiteral(RD_PROGRAM)) +
                               " --at-login\n"),
                 text.constData());
    }
}

// Runs with LANG set to zh_CN.UTF-8 and checks the program's own help string, Qt's built-in help
// string, and the error hint after an unknown option (status 2). German then checks that an
// untranslated language falls back to English.
void TestCommandLine::chineseHelpAndErrors() {
    QTemporaryDir config;
    const QString zh = QStringLiteral("zh_CN.UTF-8");
    Run r = runProgram({QStringLiteral("--help")}, config.path(), zh);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains(QStringLiteral("登录时启动 Replydeck")), qPrintable(r.out));
    // Qt's own part of the help is Chinese as well.
    QVERIFY2(r.out.contains(QStringLiteral("显示版本信息")), qPrintable(r.out));
    r = runProgram({QStringLiteral("--bogus")}, config.path(), zh);
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(QStringLiteral("请运行“replydeck --help”")), qPrintable(r.err));
    // Any other language is English.
    r = runProgram({QStringLiteral("--help")}, config.path(), QStringLiteral("de_DE.UTF-8"));
    QVERIFY2(r.out.contains(QStringLiteral("Start Replydeck at login")), qPrintable(r.out));
}

void TestCommandLine::readOnlyAutostartFolder_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("action");
    QTest::newRow("on") << "on"
                        << "create";
    QTest::newRow("off") << "off"
                         << "remove";
}

// Makes the autostart folder read-only and expects status 1 with one exact stderr line, and no
// change to whether the entry exists. For "off", an entry is seeded first, so there is something
// to remove.
void TestCommandLine::readOnlyAutostartFolder() {
    QFETCH(QString, value);
    QFETCH(QString, action);
    QTemporaryDir config;
    const QString folder = config.path() + QStringLiteral("/autostart");
    const QString entry = entryPath(config.path());
    QVERIFY(QDir().mkpath(folder));
    if (value == QLatin1String("off")) {
        QFile f(entry);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=Replydeck\nExec=replydeck\n");
    }
    // Records only the entry's presence, for comparison after the failed run.
    const QByteArray before = QFile::exists(entry) ? QByteArray("present") : QByteArray();
    // Gives others read and search access to the configuration folder, so an unprivileged user
    // started through setpriv can reach the autostart folder inside it.
    QVERIFY(QFile::setPermissions(config.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ReadOther |
                                                     QFile::ExeOther));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther));
    // Root may write anywhere: run as the unprivileged user instead.
    QStringList prefix;
    // Permission bits do not stop root. When running as root, the program is started through
    // setpriv as nobody/nogroup with supplementary groups cleared. Without setpriv the test is
    // skipped.
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty()) QSKIP("running as root without setpriv");
        prefix = QStringList{setpriv, QStringLiteral("--reuid=nobody"),
                             QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups")};
    }
    const Run r = runProgram({QStringLiteral("--autostart"), value}, config.path(),
                             QStringLiteral("C"), prefix);
    // Write access comes back right after the run, before any check can return early, so the
    // temporary folder can still be deleted.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A write failure gives status 1, apart from the 2 that usage errors give.
    QVERIFY2(r.status == 1, qPrintable(QStringLiteral("status %1: %2").arg(r.status).arg(r.err)));
    QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    // One line naming what, where and the system's reason.
    QCOMPARE(r.err,
             QStringLiteral("Replydeck cannot %1 \"%2\": Permission denied.\n").arg(action, entry));
    // A failed create leaves no entry, and a failed remove leaves the entry in place.
    QCOMPARE(QFile::exists(entry) ? QByteArray("present") : QByteArray(), before);
}

// Started without a usable display: one line in the user's language, status 1.
void TestCommandLine::noDisplayInUserLanguage_data() {
    // Each row gives LANG, an optional command that wraps the program, and the exact line expected
    // on stderr.
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("prefix");
    QTest::addColumn<QString>("line");
    // Runs the program through env with DISPLAY set to ":93.0". The message must name that display
    // as one that cannot be opened.
    const QStringList unreachable{QStringLiteral("env"), QStringLiteral("DISPLAY=:93.0")};
    QTest::newRow("no DISPLAY, Chinese")
        << "zh_CN.UTF-8" << QStringList{}
        << QStringLiteral("Replydeck 需要 X11 显示，但未设置 DISPLAY 变量。\n");
    QTest::newRow("unreachable display, Chinese")
        << "zh_CN.UTF-8" << unreachable
        << QStringLiteral("Replydeck 需要 X11 显示，但无法打开 DISPLAY 变量指定的显示“:93.0”。\n");
    QTest::newRow("no DISPLAY, English")
        << "C" << QStringList{}
        << QStringLiteral("Replydeck needs an X11 display, and the DISPLAY variable is not set.\n");
}

// No arguments, so the program goes for its window. It must print the single expected line,
// nothing on stdout, and exit with 1.
void TestCommandLine::noDisplayInUserLanguage() {
    QFETCH(QString, lang);
    QFETCH(QStringList, prefix);
    QFETCH(QString, line);
    QTemporaryDir config;
    const Run r = runProgram({}, config.path(), lang, prefix);
    QCOMPARE(r.status, 1);
    QCOMPARE(r.err, line);
    QVERIFY(r.out.isEmpty());
}

// Every option that --help lists has its entry in the manual page, and the
// page names every file the program keeps.
void TestCommandLine::manualPageNamesEveryOption() {
    // The manual page is found through the RD_SOURCE_DIR environment variable. If it is unset or
    // the page is missing, opening fails and the file name is shown.
    QFile page(qEnvironmentVariable("RD_SOURCE_DIR") + QStringLiteral("/integration/replydeck.1"));
    QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
    const QString man = QString::fromUtf8(page.readAll());
    // Returns the text from "\n.SH NAME\n" up to the next "\n.SH ", or to the end, and an empty
    // string when the heading is absent. The search for the end starts at from + 1 to skip the
    // heading's own "\n.SH ". For example, a section at 500 with the next one at 1200 gives
    // mid(500, 700).
    const auto section = [&man](const QString& name) {
        const qsizetype from = man.indexOf(QStringLiteral("\n.SH ") + name + QLatin1Char('\n'));
        const qsizetype to = man.indexOf(QStringLiteral("\n.SH "), from + 1);
        return from < 0 ? QString() : man.mid(from, to < 0 ? -1 : to - from);
    };
    const QString options = section(QStringLiteral("OPTIONS"));
    QVERIFY(!options.isEmpty());

    QTemporaryDir config;
    const Run r = runProgram({QStringLiteral("--help")}, config.path());
    QCOMPARE(r.status, 0);
    QStringList names;
    // Matches help lines that begin with two spaces, an optional "-x, " short form, then "--name",
    // and captures the name. For example, "  -v, --version" yields "version". The multiline option
    // lets ^ match at each line.
    QRegularExpression option(QStringLiteral("^  (?:-\\w, )?--([a-z][a-z-]*)"),
                              QRegularExpression::MultilineOption);
    for (auto m = option.globalMatch(r.out); m.hasNext();)
        names << m.next().captured(1);
    // Needing at least six names keeps a pattern that finds nothing from passing the loop below
    // vacuously.
    QVERIFY2(names.size() >= 6, qPrintable(r.out));
    for (const QString& name : names) {
        QString troff = name;
        // troff writes hyphens as "\-". So "foo-bar" becomes "foo\-bar", and the entry must
        // contain "\-\-foo\-bar" in a .BR line. The space or newline after it keeps a longer
        // option with the same start from counting.
        troff.replace(QLatin1Char('-'), QLatin1String("\\-"));
        // In the tag line of an entry: ".BR \-\-name" or ".BR \-n ", " \-\-name".
        const QRegularExpression entry(QStringLiteral("\\n\\.BR [^\\n]*\\\\-\\\\-%1( |\\n)")
                                           .arg(QRegularExpression::escape(troff)));
        QVERIFY2(
            entry.match(options).hasMatch(),
            qPrintable(QStringLiteral("--%1 is not in the OPTIONS of the manual page").arg(name)));
    }
    // A plain substring check for each data file and the two folders. If the FILES heading is
    // missing, the section is empty and every check fails.
    const QString files = section(QStringLiteral("FILES"));
    for (const char* file : {"Data1.dat", "Data6.dat", "Mouse.dat", "Top.dat", "Counts.txt",
                             "ChatWindow.txt", "backups/", "Replydeck.conf", "autostart/"})
        QVERIFY2(files.contains(QLatin1String(file)), file);
}

void TestCommandLine::findLeavesABusyCopyAlone() {
    // A copy that takes the request but does not answer in time (busy for
    // seconds) opens its window later; no second copy is started, which
    // could only show the second-copy notice (here: fail for want of a display).
    QTemporaryDir config;
    // The runtime folder gets owner-only access, as the XDG base directory specification requires
    // of a runtime directory.
    QTemporaryDir runtime;
    QVERIFY(QFile::setPermissions(runtime.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QLocalServer busy;
    // The server listens where --find is expected to look: the runtime folder plus the real user
    // id. It accepts connections but never replies.
    QVERIFY(busy.listen(runtime.path() + QStringLiteral("/replydeck-%1.sock").arg(::getuid())));
    const Run r = runProgram({QStringLiteral("--find")}, config.path(), QStringLiteral("C"), {},
                             runtime.path());
    // Success, a stderr that mentions "busy", and no DISPLAY message. A DISPLAY message would show
    // that a second copy tried to open a window.
    QVERIFY2(r.status == 0, qPrintable(QStringLiteral("status %1: %2").arg(r.status).arg(r.err)));
    QVERIFY2(r.err.contains(QStringLiteral("busy")), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("DISPLAY")), qPrintable(r.err));
}

// QCoreApplication-based main, so the test process itself needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
