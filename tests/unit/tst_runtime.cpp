// The runtime folder of the control socket is never one that other users
// own or can write to.
#include "platform/system.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets or clears an environment variable while it lives.
struct EnvVar {
    // The variable's name, the value it had before and whether it was set at all, kept for the
    // destructor.
    QByteArray name, before;
    bool wasSet;
    // A null `value` unsets the variable, while an empty but non-null one sets it to the empty
    // string. `before` alone cannot tell "unset" from "set to empty", which is why `wasSet` is
    // recorded.
    EnvVar(const char* n, const QByteArray& value) : name(n), wasSet(qEnvironmentVariableIsSet(n)) {
        before = qgetenv(n);
        if (value.isNull())
            qunsetenv(n);
        else
            qputenv(n, value);
    }
    // Puts back the old value, or unsets the variable if it was not set before, so a later row
    // starts from the same environment.
    ~EnvVar() {
        if (wasSet)
            qputenv(name.constData(), before);
        else
            qunsetenv(name.constData());
    }
};

} // namespace

class TestRuntime : public QObject {
    Q_OBJECT
private slots:
    void neverAShared_data();
    void neverAShared();
};

// Rows run from best to last resort: the session folder only when it is ours and 0700; else
// `replydeck-<uid>` in the temporary folder when absent or ours and closed; else one under
// `~/.cache`; else nothing.
void TestRuntime::neverAShared_data() {
    QTest::addColumn<QString>("runtime");  // XDG_RUNTIME_DIR: "" unset, "open" 0755, "own" 0700
    QTest::addColumn<QString>("taken");    // what stands at replydeck-<uid> in the temporary folder
    QTest::addColumn<QString>("expected"); // "runtime", "temp", "home", "none"
    QTest::newRow("session folder") << "own"
                                    << ""
                                    << "runtime";
    QTest::newRow("no session folder") << ""
                                       << ""
                                       << "temp";
    QTest::newRow("session folder open to others") << "open"
                                                   << ""
                                                   << "temp";
    QTest::newRow("ours already") << ""
                                  << "own"
                                  << "temp";
    QTest::newRow("open to others") << ""
                                    << "open"
                                    << "home";
    QTest::newRow("a link") << ""
                            << "link"
                            << "home";
    QTest::newRow("a file") << ""
                            << "file"
                            << "home";
    QTest::newRow("another user's") << ""
                                    << "other"
                                    << "home";
    // With no cache folder to be had either, nothing: never the other user's.
    QTest::newRow("another user's, open to others, no cache folder") << ""
                                                                     << "other, no cache"
                                                                     << "none";
}

void TestRuntime::neverAShared() {
    QFETCH(QString, runtime);
    QFETCH(QString, taken);
    QFETCH(QString, expected);
    // `chown` to another owner fails for an unprivileged user, so those rows only run as root.
    if (taken.startsWith("other") && ::geteuid() != 0)
        QSKIP("making another user's folder needs root");
    QTemporaryDir tmp, home, session;
    const QString sessionDir = session.path() + "/run";
    QVERIFY(QDir().mkdir(sessionDir));
    // The session folder is made even for rows that leave `XDG_RUNTIME_DIR` unset; there its mode
    // does not matter.
    QVERIFY(::chmod(QFile::encodeName(sessionDir).constData(), runtime == "open" ? 0755 : 0700) ==
            0);
    // These guards restore `TMPDIR`, `HOME` and `XDG_RUNTIME_DIR` when the function returns,
    // including on an early `QSKIP`-free return or a failed check.
    const EnvVar tmpdir("TMPDIR", QFile::encodeName(tmp.path()));
    const EnvVar homeDir("HOME", QFile::encodeName(home.path()));
    // An empty `runtime` gives a null array, which unsets the variable.
    const EnvVar xdg("XDG_RUNTIME_DIR",
                     runtime.isEmpty() ? QByteArray() : QFile::encodeName(sessionDir));
    const QString inTemp = tmp.path() + QStringLiteral("/replydeck-%1").arg(::getuid());
    const QByteArray native = QFile::encodeName(inTemp);
    if (taken == "own" || taken == "open" || taken.startsWith("other")) {
        QCOMPARE(::mkdir(native.constData(), 0700), 0);
        if (taken == "open") QCOMPARE(::chmod(native.constData(), 0777), 0);
        // Both "other" rows give the folder away; the last one also opens it to everyone.
        if (taken.startsWith("other")) QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
        if (taken == "other, no cache") {
            QCOMPARE(::chmod(native.constData(), 0777), 0);
            // A plain file at `~/.cache` keeps the fallback folder from being made, leaving no
            // acceptable place.
            QFile cache(home.path() + "/.cache"); // a file where the folder belongs
            QVERIFY(cache.open(QIODevice::WriteOnly));
        }
    } else if (taken == "link") {
        // The link points at a real folder we own, so only a check that does not follow links can
        // refuse it.
        QVERIFY(QDir().mkdir(tmp.path() + "/elsewhere"));
        QCOMPARE(
            ::symlink(QFile::encodeName(tmp.path() + "/elsewhere").constData(), native.constData()),
            0);
    } else if (taken == "file") {
        QFile f(inTemp);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    const QString folder = rd::sys::runtimeFolder();
    if (expected == "none") {
        // With no folder, a file path inside it is empty too, never a path in a rejected place.
        QCOMPARE(folder, QString());
        QCOMPARE(rd::sys::runtimeFile("replydeck.sock"), QString());
        return;
    }
    const QString want =
        expected == "runtime" ? sessionDir
        : expected == "temp"
            ? inTemp
            : home.path() + QStringLiteral("/.cache/replydeck-run-%1").arg(::getuid());
    QCOMPARE(folder, want);
    struct stat st {};
    // `lstat` looks at the entry itself, so a link to a good folder fails `S_ISDIR`. The owner
    // must be us and the `077` mask must leave no group or other bits.
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_uid, ::getuid());
    QCOMPARE(st.st_mode & 077, 0u);
}

QTEST_GUILESS_MAIN(TestRuntime)
#include "tst_runtime.moc"
