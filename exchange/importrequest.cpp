/*
 * Encodes and decodes the JSON text that carries a file from the import command to a running copy.
 * importRequest() writes the folder, the name and the bytes in base64; parseImportRequest()
 * accepts only text within the size limits and fills the refusal for anything else.
 */
#include "exchange/importrequest.h"

#include "exchange/exchange.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace rd::exchange {

ImportRequest parseImportRequest(const QString& argument) {
    ImportRequest r;
    // Set first so that every early return carries it; cleared only once all checks pass.
    r.refusal = QStringLiteral("malformed import request");
    const QJsonObject request = QJsonDocument::fromJson(argument.toUtf8()).object();
    const QJsonValue name = request.value(QLatin1String("name"));
    const QJsonValue file = request.value(QLatin1String("file"));
    const QJsonValue dir = request.value(QLatin1String("dir"));
    if (!name.isString() || !file.isString() || !dir.isString() ||
        name.toString().size() > MaxImportName)
        return r;
    const QByteArray encoded = file.toString().toLatin1();
    const auto bytes =
        QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // Re-encoding the decoded bytes must give back the exact text, so a second spelling of the
    // same bytes is refused.
    if (bytes.decodingStatus != QByteArray::Base64DecodingStatus::Ok ||
        bytes.decoded.toBase64() != encoded)
        return r;
    // Checked after decoding, so the limit applies to the file itself and not to its base64, which
    // is about a third larger.
    if (bytes.decoded.size() > MaxImportBytes) {
        r.refusal = QStringLiteral("file larger than 4 MB");
        return r;
    }
    r.ok = true;
    r.refusal.clear();
    r.dir = dir.toString();
    r.name = name.toString();
    r.file = bytes.decoded;
    return r;
}

QString importRequest(const QString& dir, const QString& name, const QByteArray& file) {
    // Keeps the end of the name, where the file's own name is, so the result is exactly
    // MaxImportName characters: a 1500-character path becomes "…" plus its last 999 characters.
    const QString shortName =
        name.size() <= MaxImportName ? name : QStringLiteral("…") + name.right(MaxImportName - 1);
    const QJsonObject o{{QLatin1String("dir"), dir},
                        {QLatin1String("name"), shortName},
                        {QLatin1String("file"), QString::fromLatin1(file.toBase64())}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace rd::exchange
