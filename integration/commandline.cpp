/*
 * Builds the parser with its options and runs it against the arguments. Usage errors get status 2.
 * Help and version are answered by run itself. The other actions then run in the order they were
 * added, and the first status one returns ends the run. An empty result tells the caller to start
 * the panel.
 */
#include "integration/commandline.h"

#include "integration/appinfo.h"
#include "integration/autostart.h"
#include "integration/quit.h"

namespace rd {

namespace {

// Any value but on or off, including an empty one, is a usage error before the entry is touched.
// Success prints the result and returns 0; a store failure prints its text and returns Failed.
std::optional<int> autostartAction(const QCommandLineParser& parser, CommandLine::Streams io) {
    const QString value = parser.value(QStringLiteral("autostart"));
    bool on = false;
    if (value == QLatin1String("on")) {
        on = true;
    } else if (value != QLatin1String("off")) {
        return CommandLine::usageError(
            io, CommandLine::tr("--autostart takes \"on\" or \"off\", not \"%1\".").arg(value));
    }
    Autostart autostart;
    store::Error err;
    if (!autostart.set(on, &err)) {
        io.err << err.text() << Qt::endl;
        return CommandLine::Failed;
    }
    io.out << (on ? CommandLine::tr("Replydeck now starts at login (%1).").arg(autostart.path())
                  : CommandLine::tr("Replydeck no longer starts at login."))
           << Qt::endl;
    return 0;
}

} // namespace

CommandLine::CommandLine() {
    parser_.setApplicationDescription(
        tr("A floating panel of canned replies for shop chat: a pressed phrase is pasted into "
           "the chat program."));
    // Qt's own wording (and its translation) for the two standard options,
    // without the --help-all of QCommandLineParser: the options of Qt's GUI
    // are not taken, as the command line is read before the GUI exists.
    addOption(
        QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                           QCoreApplication::translate("QCommandLineParser",
                                                       "Displays help on commandline options.")));
    addOption(QCommandLineOption(
        {QStringLiteral("v"), QStringLiteral("version")},
        QCoreApplication::translate("QCommandLineParser", "Displays version information.")));
    // The action runs only when the option is set; on|off is the value name shown in help.
    addOption(QCommandLineOption(QStringLiteral("autostart"),
                                 tr("Start Replydeck at login (on) or not (off)."),
                                 QStringLiteral("on|off")),
              autostartAction);
    // The parser is not needed; the copy is waited for the default time.
    addOption(QCommandLineOption(QStringLiteral("quit"),
                                 tr("Ask the copy that runs to quit, and wait until it has.")),
              [](const QCommandLineParser&, Streams io) { return quit::runningCopy(io); });
    // Written into the autostart entry, not meant to be typed.
    QCommandLineOption atLogin(QStringLiteral("at-login"),
                               tr("Started by the login session: quiet when a copy runs."));
    atLogin.setFlags(QCommandLineOption::HiddenFromHelp);
    // Added without an action, so run skips it; atLogin reads it afterwards.
    addOption(atLogin);
}

void CommandLine::addOption(const QCommandLineOption& option, Action action) {
    parser_.addOption(option);
    // The first name keys the action, and run later passes it to isSet.
    if (action) actions_.emplace_back(option.names().first(), std::move(action));
}

int CommandLine::usageError(Streams io, const QString& message) {
    // An application name of Replydeck gives replydeck, as the command is typed.
    const QString program = QCoreApplication::applicationName().toLower();
    io.err << program << QStringLiteral(": ") << message << Qt::endl
           << tr("Try \"%1 --help\" for more information.").arg(program) << Qt::endl;
    return Usage;
}

std::optional<int> CommandLine::run(const QStringList& arguments, Streams io) {
    // Unknown options or a missing value end here, before any action runs.
    if (!parser_.parse(arguments)) return usageError(io, parser_.errorText());
    if (!parser_.positionalArguments().isEmpty())
        return usageError(
            io, tr("Unexpected argument \"%1\".").arg(parser_.positionalArguments().first()));
    // Help and version come before every action: with --help --quit, the help is printed and
    // nothing quits.
    if (parser_.isSet(QStringLiteral("help"))) {
        io.out << parser_.helpText();
        // helpText is written without Qt::endl, so the stream is flushed by hand.
        io.out.flush();
        return 0;
    }
    if (parser_.isSet(QStringLiteral("version"))) {
        io.out << QCoreApplication::applicationName() << QLatin1Char(' ') << appinfo::version()
               << Qt::endl;
        return 0;
    }
    // Insertion order decides: with --autostart on --quit, the autostart action always returns a
    // status, so quit never runs.
    for (const auto& [name, action] : actions_) {
        if (!parser_.isSet(name)) continue;
        if (auto status = action(parser_, io)) return status;
    }
    return std::nullopt;
}

} // namespace rd
