#include "app/program.h"
#include "exchange/cli.h"
#include "exchange/handover.h"
#include "find/finder.h"
#include "integration/appinfo.h"
#include "integration/commandline.h"
#include "integration/control.h"
#include "integration/quit.h"
#include "integration/translations.h"
#include "platform/desktop.h"
#include "platform/endsignals.h"
#include "platform/system.h"
#include "team/cli.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QTextStream>
#include <QTimer>

#include <optional>

namespace {

// --export FILE and --import FILE: the phrases in and out of a CSV file,
// without a display.
std::optional<int> phraseCommand(const QCommandLineParser& parser, rd::CommandLine::Streams io) {
    namespace ex = rd::exchange;
    const bool exporting = parser.isSet(QStringLiteral("export"));
    if (exporting && parser.isSet(QStringLiteral("import")))
        return rd::CommandLine::usageError(
            io,
            QCoreApplication::translate("rd::exchange", "give only one of --export and --import"));
    // Named in the messages as the system writes paths (C:\x.csv, not C:/x.csv).
    const QString file = QDir::toNativeSeparators(
        parser.value(exporting ? QStringLiteral("export") : QStringLiteral("import")));
    if (file.isEmpty())
        return rd::CommandLine::usageError(
            io,
            QCoreApplication::translate("rd::exchange", "%1 needs a file name (- for standard %2)")
                .arg(exporting ? QStringLiteral("--export") : QStringLiteral("--import"),
                     exporting ? QCoreApplication::translate("rd::exchange", "output")
                               : QCoreApplication::translate("rd::exchange", "input")));
    io.out.flush();
    const ex::Console console = ex::standardConsole();
    const QString dataDir = rd::store::Store::defaultDataDir();
    const auto handOver = [&dataDir](const QString& name, const QByteArray& bytes, int* status,
                                     QStringList* lines) {
        return ex::handOverToRunningCopy(dataDir, name, bytes, status, lines);
    };
    return exporting ? ex::runExport(dataDir, file, console)
                     : ex::runImport(dataDir, file, console, handOver);
}

void addPhraseOptions(rd::CommandLine& cli) {
    cli.addOption(
        QCommandLineOption(
            QStringLiteral("export"),
            QCoreApplication::translate(
                "rd::exchange", "Write every phrase to FILE as CSV (- is standard output)."),
            QStringLiteral("FILE")),
        phraseCommand);
    cli.addOption(
        QCommandLineOption(
            QStringLiteral("import"),
            QCoreApplication::translate(
                "rd::exchange", "Read phrases from the CSV file FILE (- is standard input)."),
            QStringLiteral("FILE")),
        phraseCommand);
}

} // namespace

int main(int argc, char** argv) {
    // --help, --export - and the other commands answer in the console they
    // were typed in.
    if (argc > 1) rd::sys::useParentConsole();
    bool atLogin = false;
    bool find = false;
    // A plain start has no command line to read: it goes straight to its
    // first window.
    if (argc > 1) {
        // The command line is read before anything needs a display, so its
        // actions (--help, --autostart, --export...) work without one.
        QCoreApplication core(argc, argv);
        rd::appinfo::applyTo(core);
        const rd::Translations translations;
        rd::CommandLine cli;
        addPhraseOptions(cli);
        rd::team::addOptions(cli);
        cli.addOption(QCommandLineOption(
            QStringLiteral("find"),
            QCoreApplication::translate("rd::find::Finder",
                                        "Open the find window (of the copy that runs, if any).")));
        rd::StdDevice outDevice(rd::sys::StdStream::Output);
        rd::StdDevice errDevice(rd::sys::StdStream::Error);
        QTextStream out(&outDevice);
        QTextStream err(&errDevice);
        if (auto status = cli.run(QCoreApplication::arguments(), {out, err})) return *status;
        atLogin = cli.atLogin();
        // `replydeck --find` opens the find window of the copy that runs,
        // or starts one that opens it.
        find = cli.parser().isSet(QStringLiteral("find"));
        if (find) {
            const rd::Answer a = rd::sendRequest(QStringLiteral("find"));
            if (a.ok) return 0;
            // A copy that took the request but is busy opens the window when
            // it can; a second copy could only show the second-copy notice.
            if (a.reached && a.text == rd::NoAnswer) {
                rd::sys::printLine(rd::sys::StdStream::Error,
                                   QCoreApplication::translate("rd::find::Finder",
                                                               "Replydeck is busy; its find window "
                                                               "opens as soon as it answers."));
                return 0;
            }
            if (a.reached) {
                rd::sys::printLine(rd::sys::StdStream::Error,
                                   QStringLiteral("Replydeck: ") + a.text);
                return 1;
            }
        }
    }
    // Without a display Qt would abort; one line says what is missing, in
    // the user's language.
    if (!rd::desktopProblem().isEmpty()) {
        QCoreApplication core(argc, argv);
        const rd::Translations translations;
        rd::sys::printLine(rd::sys::StdStream::Error, rd::desktopProblem());
        return 1;
    }
    rd::sys::commandLineDone();

    // The panel's run: everything it made is closed and stored when this
    // returns.
    const int status = [&argc, argv, find, atLogin] {
        QApplication app(argc, argv);
        rd::appinfo::applyTo(app);
        rd::Translations translations;
        QApplication::setQuitOnLastWindowClosed(false);

        const std::unique_ptr<rd::Desktop> desktop = rd::makeDesktop();
        rd::Program program(*desktop, rd::store::Store::defaultDataDir());
        program.openFindAtStart = find;
        program.start(atLogin);
        // The icon's pictures are decoded once the first window is on its way;
        // the windows made so far take it then.
        QApplication::setWindowIcon(rd::Program::icon());
        if (program.ended) return program.exitCode;
        // Asking for the fonts reads every font the system has: after the first
        // window, which draws no text.
        QTimer::singleShot(0, [] {
            if (QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty())
                rd::sys::printLine(rd::sys::StdStream::Error,
                                   QCoreApplication::translate(
                                       "main",
                                       "Replydeck: no font with Chinese characters is installed, "
                                       "so phrases show as boxes; install the packages "
                                       "fonts-arphic-uming and fonts-wqy-zenhei."));
        });

        // Requests of other commands to this copy; a second copy serves none.
        rd::ControlServer control;
        if (program.finder) {
            control.addCommand(QStringLiteral("find"), [&program](const QString&) {
                if (program.finder) program.finder->open();
                return rd::ControlServer::Reply{};
            });
            rd::exchange::addImportCommand(control, program);
            rd::quit::addCommand(control, [&program] { program.quit(); });
            QString error;
            if (!control.listen(&error))
                qWarning("Replydeck: other commands cannot reach this copy (%s): %s",
                         qPrintable(rd::ControlServer::socketPath()), qPrintable(error));
        }
        // SIGTERM and SIGHUP (a shutdown, a logout) end the program as its own
        // exit does, storing the counts; the panel's place is stored only by the
        // exit button, as always.
        const rd::sys::EndRequests endRequests([&program](int) { program.end(0); });
        // Qt ends the process with exit() when the X connection is lost.
        rd::sys::atProcessExit([&program] {
            if (program.finder) program.finder->storeCountsNow();
        });
        const int code = QApplication::exec();
        rd::sys::atProcessExit({});
        return code;
    }();
    return rd::sys::endOfRun(status);
}
