/*
 * Lets an import command hand its file to a copy of the program already running on the same data
 * folder, and serves that request inside the running copy. The command side builds the request
 * text with importRequest(), sends it over the control socket and decodes a JSON reply that holds
 * an exit status and report lines. The server side parses the request, refuses a copy on another
 * data folder, imports through importIntoProgram() and packs its result into that reply. Both
 * sides share the OtherFolder refusal text, which is how the command tells a copy on another
 * folder from a failed import.
 */
#include "exchange/handover.h"

#include "exchange/cli.h"
#include "exchange/importrequest.h"
#include "exchange/inprogram.h"
#include "integration/control.h"
#include "run/run.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace rd::exchange {

namespace {

// Registered on the server and prefixed to every request text, so both sides must use this same
// name.
const QString ImportCommand = QStringLiteral("import");
// The refusal of a copy whose data folder is not the command's.
const QString OtherFolder = QStringLiteral("another data folder");

// 250 flushed writes take a second or two; a slow disk may take far longer.
constexpr int AnswerTimeoutMs = 120 * 1000;

QString compact(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QJsonObject object(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// canonicalFilePath() is empty for a path that does not exist, so two missing folders never count
// as the same folder, even when spelled alike.
bool sameFolder(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

void addImportCommand(ControlServer& server, Run& prog) {
    server.addCommand(ImportCommand, [&prog](const QString& argument) {
        const ImportRequest request = parseImportRequest(argument);
        if (!request.ok) return ControlServer::Reply{false, request.refusal};
        // Canonical paths let two spellings of one folder, relative or through a link, count as
        // the same folder.
        if (!sameFolder(request.dir, prog.store.DataDir))
            return ControlServer::Reply{false, OtherFolder};
        QStringList lines;
        const int status = importIntoProgram(prog, request.name, request.file, &lines);
        // The reply is ok even when the import failed: status 1 in the JSON carries that failure,
        // and a false reply is kept for refusals made before any import.
        return ControlServer::Reply{
            true, compact({{QLatin1String("status"), status},
                           {QLatin1String("lines"), QJsonArray::fromStringList(lines)}})};
    });
}

bool handOverToRunningCopy(const QString& dataDir, const QString& fullName, const QByteArray& file,
                           int* status, QStringList* lines) {
    const QString& fileName = fullName;
    const QString request =
        ImportCommand + QLatin1Char(' ') + importRequest(dataDir, fullName, file);
    // Waits up to two minutes for the copy's answer.
    const Answer a = sendRequest(request, AnswerTimeoutMs);
    // A copy on another data folder, or one from before imports were handed
    // over, leaves the import to the command.
    if (!a.reached ||
        (!a.ok && (a.text == OtherFolder || a.text == ControlServer::UnknownCommand))) {
        // Only the other-folder refusal sets a status; when no copy is reached or the copy does
        // not know the command, status is left as it was.
        if (a.reached && a.text == OtherFolder) *status = RunsElsewhere;
        return false;
    }
    const QJsonObject reply = object(a.text);
    const QJsonValue code = reply.value(QLatin1String("status"));
    // A status that is not a whole number becomes Failed through toInt's default.
    if (a.ok && code.isDouble()) {
        *status = code.toInt(Failed);
        lines->clear();
        for (const QJsonValue& line : reply.value(QLatin1String("lines")).toArray())
            lines->append(line.toString());
        return true;
    }
    *status = Failed;
    *lines = QStringList{
        QCoreApplication::translate("rd::exchange",
                                    "%1: the running Replydeck took the file but gave no report "
                                    "(%2); look at its rows and at the newest folder in backups.")
            .arg(fileName, a.text.isEmpty() ? QStringLiteral("?") : a.text)};
    // True after this fallback too: the copy took the file and may have written slots, so the
    // command must not import it a second time.
    return true;
}

} // namespace rd::exchange
