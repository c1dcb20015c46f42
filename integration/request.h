#pragma once

#include <QByteArray>
#include <QString>

namespace rd {

// A request to the running copy as a peer sent it so far: one line of UTF-8,
// "<command>" or "<command> <argument>", ended by a line feed.
struct Request {
    enum State { Incomplete, TooLong, Complete };
    State state = Incomplete;
    QString name;
    QString argument;
};

// What the first maxBytes of buffered hold: a whole request, the start of
// one, or more than a request may take without its line end.
Request parseRequest(const QByteArray& buffered, qint64 maxBytes);

} // namespace rd
