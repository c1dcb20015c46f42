#pragma once

#include <QByteArray>
#include <QString>

// The argument of the control socket's "import" request: a JSON object with
// the command's data folder, the file's name and its bytes in base64.
namespace rd::exchange {

// Names of more characters are shortened by the command: every line of a
// report names the file, and the report must fit an answer.
constexpr qsizetype MaxImportName = 1000;

struct ImportRequest {
    bool ok = false;
    QString refusal; // why, when !ok
    QString dir;
    QString name;
    QByteArray file;
};

// Refuses anything but the three strings, a name longer than MaxImportName,
// base64 that is not strict (what decodes must encode back to the same
// text) and a file larger than MaxImportBytes.
ImportRequest parseImportRequest(const QString& argument);

// The request for these, the name shortened to MaxImportName from its end.
QString importRequest(const QString& dir, const QString& name, const QByteArray& file);

} // namespace rd::exchange
