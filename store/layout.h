#pragma once

#include "store/store.h"

#include <QByteArray>
#include <QString>

// How a phrase file lays out its slots, for the store's own files.
namespace rd::store::layout {

// Where slot k's 200-byte region starts.
qint64 offset(int k);
// The whole 200-byte region of a slot: the field's bytes, then blanks.
QByteArray region(const QString& fieldText);
// The field a region read from a file holds.
QString text(QByteArray region);
// A whole phrase file of count slots from a table.
QByteArray file(const PhraseTable& table, int count);

} // namespace rd::store::layout
