#pragma once

#include "platform/system.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QIODevice>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>
#include <vector>

namespace rd {

// The program's command line. It is read under a QCoreApplication, before
// any window exists, so its actions need no display. Each option may carry an
// action; options run in the order they were added, and the first action
// that returns a status ends the run with it. When none does, the panel starts.
class CommandLine final {
    Q_DECLARE_TR_FUNCTIONS(rd::CommandLine)
public:
    // Exit statuses of the command line itself.
    static constexpr int Failed = 1; // an action could not be done
    static constexpr int Usage = 2;  // the command line is wrong

    struct Streams {
        QTextStream& out;
        QTextStream& err;
    };
    using Action = std::function<std::optional<int>(const QCommandLineParser&, Streams)>;

    // --help, --version, --autostart on|off, --quit and the hidden --at-login.
    CommandLine();

    // Adds an option; without an action it is only read (isSet, value).
    void addOption(const QCommandLineOption& option, Action action = {});

    // Parses the arguments (the first one is the program) and runs the
    // actions. Returns the exit status, or nothing when the panel should start.
    std::optional<int> run(const QStringList& arguments, Streams streams);

    const QCommandLineParser& parser() const { return parser_; }
    // Started by the login session: a running copy is not an error.
    bool atLogin() const { return parser_.isSet(QStringLiteral("at-login")); }

    // Prints one line naming the program and what is wrong, then the hint.
    static int usageError(Streams streams, const QString& message);

private:
    QCommandLineParser parser_;
    std::vector<std::pair<QString, Action>> actions_;
};

// Standard output or error for a QTextStream (UTF-8): each flush goes out
// at once through sys::writeStd, which gives a console its characters.
class StdDevice final : public QIODevice {
public:
    explicit StdDevice(sys::StdStream stream) : stream_(stream) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        return sys::writeStd(stream_, QByteArray(data, size)) ? size : -1;
    }

private:
    sys::StdStream stream_;
};

} // namespace rd
