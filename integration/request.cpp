/*
 * Splits a peer's buffered bytes, up to the first line feed, into a trimmed command name and an
 * argument taken after the first space.
 */
#include "integration/request.h"

namespace rd {

Request parseRequest(const QByteArray& buffered, qint64 maxBytes) {
    Request r;
    const qsizetype end = buffered.indexOf('\n');
    if (end < 0 || end >= maxBytes) {
        // With no line end in time, TooLong needs maxBytes buffered; fewer stays Incomplete.
        if (buffered.size() >= maxBytes) r.state = Request::TooLong;
        return r;
    }
    r.state = Request::Complete;
    const QString line = QString::fromUtf8(buffered.constData(), end).trimmed();
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    r.name = space < 0 ? line : line.left(space);
    r.argument = space < 0 ? QString() : line.mid(space + 1);
    return r;
}

} // namespace rd
