#include "store/store.h"

#include "platform/privatefolder.h"
#include "platform/system.h"
#include "store/change.h"
#include "store/fileio.h"
#include "store/gbk.h"
#include "store/layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <limits>
#include <utility>

namespace rd::store {

namespace layout {

qint64 offset(int k) {
    return qint64(k) * SlotStride - 1;
}

// The whole 200-byte region of a slot: the field's bytes, then blanks, so
// that no byte of an earlier, longer text survives behind it.
QByteArray region(const QString& fieldText) {
    QByteArray bytes = toGbk(fieldText);
    Q_ASSERT(bytes.size() <= SlotStride);
    bytes.truncate(SlotStride);
    bytes.append(SlotStride - bytes.size(), ' ');
    return bytes;
}

// Older files hold only the field's own bytes in a region, followed by
// whatever a longer text left there, so reading stops after 100 characters.
// A region cut short by the end of the file reads as blanks from there on,
// and so does a zero byte: a slot written past the end of a short file
// leaves zeros in the gap before it. (No GBK character has a zero byte.)
QString text(QByteArray region) {
    region.replace('\0', ' ');
    return fromGbk(region).left(FieldLength).leftJustified(FieldLength, QLatin1Char(' '));
}

// A new phrase file: zeros before slot 1, then each slot's region, the same
// bytes that writing the slots one by one into an empty file gives.
QByteArray file(const PhraseTable& table, int count) {
    QByteArray content(offset(1), '\0');
    content.reserve(offset(count + 1));
    for (int k = 1; k <= count; ++k)
        content += region(table[k]);
    return content;
}

} // namespace layout

namespace {

QByteArray le32(std::int32_t v) {
    QByteArray bytes(4, '\0');
    qToLittleEndian<std::int32_t>(v, bytes.data());
    return bytes;
}

// A number cut short by the end of the file has zeros for its missing bytes.
std::int32_t numberAt(const QByteArray& data, qsizetype offset) {
    char bytes[4] = {};
    for (qsizetype i = 0; i < 4 && offset + i < data.size(); ++i)
        bytes[i] = data.at(offset + i);
    return qFromLittleEndian<std::int32_t>(bytes);
}

constexpr qsizetype MouseSize = 33;

struct MouseVariable {
    MouseField field;
    std::int32_t Store::*variable;
    std::int32_t initial;
};
constexpr std::array<MouseVariable, 5> MouseFields{{
    {MouseField::Point1X, &Store::Point1X, 500},
    {MouseField::Point1Y, &Store::Point1Y, 600},
    {MouseField::Point2X, &Store::Point2X, 600},
    {MouseField::Point2Y, &Store::Point2Y, 600},
    {MouseField::SendMode, &Store::SendMode, 1},
}};

void fillDefaults(Store& store, int n) {
    switch (n) {
    case 1:
        return store.s1Xs();
    case 2:
        return store.s2Xs();
    case 3:
        return store.s3Xs();
    case 4:
        return store.s4Xs();
    default:
        return store.s5Xs();
    }
}

bool readSlots(Store& store, int n, int count, bool skipFailures, Error* err) {
    store.DataFile = store.Folder.phraseFile(n);
    io::Reader file;
    if (!file.open(store.DataFile, err)) return false;
    PhraseTable& table = store.table(n);
    for (int k = 1; k <= count; ++k) {
        QByteArray region;
        if (!file.readAt(layout::offset(k), SlotStride, &region, err)) {
            if (skipFailures) continue;
            return false;
        }
        table[k] = layout::text(region);
    }
    return true;
}

int toTwips(qint64 pixels) {
    return int(std::clamp<qint64>(pixels * TopTwipsPerPixel, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

} // namespace

QString Error::text() const {
    QString why = reason.trimmed();
    while (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    // The action was marked for translation where the error was made.
    const QByteArray source = action.toUtf8();
    return QCoreApplication::translate("rd::store::Error", "Replydeck cannot %1 \"%2\": %3.")
        .arg(QCoreApplication::translate("rd::store::Error", source.constData()), path, why);
}

Failure::Failure(Error e) : std::runtime_error(e.text().toStdString()), error(std::move(e)) {}

QString field(const QString& text) {
    return text.leftJustified(FieldLength, QLatin1Char(' '), true);
}

FieldLoss fieldLoss(const QString& text) {
    FieldLoss loss;
    const QString kept = field(text);
    // Only the blanks of the padding go unnoticed; a line break or a wide
    // space cut off is text lost.
    const QStringView rest = QStringView(text).mid(kept.size());
    if (std::any_of(rest.begin(), rest.end(), [](QChar c) { return c != QLatin1Char(' '); }))
        loss.cut = int(rest.toUcs4().size());
    for (qsizetype i = 0; i < kept.size();) {
        const qsizetype len =
            kept.at(i).isHighSurrogate() && i + 1 < kept.size() && kept.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        const QString one = kept.mid(i, len);
        i += len;
        if (one == QLatin1String("?") || loss.replaced.contains(one)) continue;
        if (fromGbk(toGbk(one)) != one) loss.replaced += one;
    }
    return loss;
}

QString shown(const QString& field) {
    qsizetype begin = 0;
    qsizetype end = field.size();
    while (begin < end && field.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && field.at(end - 1) == QLatin1Char(' '))
        --end;
    return field.mid(begin, end - begin);
}

QByteArray toGbk(const QString& text) {
    return gbk::encode(text, gbk::active());
}

QString fromGbk(const QByteArray& bytes) {
    return gbk::decode(bytes, gbk::active());
}

std::int32_t roundEven(double v) {
    if (std::isnan(v)) return 0;
    v = std::clamp(v, double(std::numeric_limits<std::int32_t>::min()),
                   double(std::numeric_limits<std::int32_t>::max()));
    double whole = std::floor(v);
    const double rest = v - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return static_cast<std::int32_t>(whole);
}

PhraseTable::PhraseTable(int last) : items_(std::size_t(last + 1), field(QString())) {
    Q_ASSERT(last >= 0);
}

QString& PhraseTable::operator[](int i) {
    Q_ASSERT_X(i >= 0 && i <= last(), "PhraseTable", "index outside the declared range");
    return items_[std::size_t(i)];
}

const QString& PhraseTable::operator[](int i) const {
    Q_ASSERT_X(i >= 0 && i <= last(), "PhraseTable", "index outside the declared range");
    return items_[std::size_t(i)];
}

Store::Store(QString dataDir) : DataDir(std::move(dataDir)), Folder(DataDir) {}

QString Store::defaultDataDir() {
    return sys::dataFolder();
}

QString Store::fileName(int n) {
    Q_ASSERT(n >= 1 && n <= LibrarySet);
    return DataFolder::phraseName(n);
}

PhraseTable& Store::table(int n) {
    Q_ASSERT_X(n >= 1 && n <= LibrarySet, "Store::table", "no such phrase table");
    switch (n) {
    case 1:
        return PhraseSet1;
    case 2:
        return PhraseSet2;
    case 3:
        return PhraseSet3;
    case 4:
        return PhraseSet4;
    case 5:
        return PhraseSet5;
    default:
        return PhraseBackup;
    }
}

void Store::ShuTop() {
    // The program ends on a Failure; until then nobody may see half a start.
    const std::array<PhraseTable, PanelSets> before{PhraseSet1, PhraseSet2, PhraseSet3, PhraseSet4,
                                                    PhraseSet5};
    try {
        Error err;
        if (!io::makePath(DataDir, &err)) throw Failure(err);
        QString why;
        if (!sys::keepDataFolderPrivate(DataDir, &why))
            throw Failure(Error{DataDir, why, QStringLiteral("use")});
        // A change of many slots that a kill cut off is undone first.
        const QString recovered = recoverChange(DataDir);
        if (!recovered.isEmpty()) Notices << recovered;
        // A link into a folder that is not there yet is refused before
        // anything at all is written.
        QStringList started;
        for (int n = 1; n <= PanelSets; ++n)
            started << Folder.phraseFile(n);
        for (const QString& path : started << Folder.mouseFile() << Folder.topFile()) {
            DataFile = path;
            if (io::danglingLink(DataFile, QStringLiteral("read"), &err)) throw Failure(err);
        }
        io::removeLeftovers(DataDir);
        for (int n = 1; n <= PanelSets; ++n) {
            DataFile = Folder.phraseFile(n);
            if (!io::exists(DataFile)) {
                fillDefaults(*this, n);
                if (!io::createFile(DataFile, layout::file(table(n), SetSlots), &err))
                    throw Failure(err);
            }
            if (!readSlots(*this, n, SetSlots, false, &err)) throw Failure(err);
        }
        loadMouse();
    } catch (const Failure&) {
        for (int n = 1; n <= PanelSets; ++n)
            table(n) = before[std::size_t(n - 1)];
        throw;
    }
}

void Store::loadMouse() {
    Error err;
    DataFile = Folder.mouseFile();
    if (!io::exists(DataFile)) {
        QByteArray content(MouseSize, '\0');
        for (const MouseVariable& f : MouseFields)
            content.replace(int(f.field) - 1, 4, le32(f.initial));
        if (!io::createFile(DataFile, content, &err)) throw Failure(err);
    }
    io::Reader file;
    QByteArray data;
    if (!file.open(DataFile, &err) || !file.readAt(0, MouseSize, &data, &err)) throw Failure(err);
    for (const MouseVariable& f : MouseFields)
        this->*f.variable = numberAt(data, int(f.field) - 1);
}

Store::Position Store::JiYiKs(int leftTw, int topTw, const std::function<bool(QPoint)>& keep) {
    Error err;
    DataFile = Folder.topFile();
    if (!io::exists(DataFile)) {
        const QByteArray content = le32(roundEven(leftTw / double(TopTwipsPerPixel))) +
                                   le32(roundEven(topTw / double(TopTwipsPerPixel)));
        if (!io::createFile(DataFile, content, &err)) throw Failure(err);
    }
    io::Reader file;
    QByteArray data;
    if (!file.open(DataFile, &err) || !file.readAt(0, 8, &data, &err)) throw Failure(err);
    const qint64 x = numberAt(data, 0);
    const qint64 y = numberAt(data, 4);
    if (!keep || !keep(QPoint(int(x), int(y)))) return {leftTw, topTw};
    // Always 15 twips to the pixel, whatever the screen reports.
    return {toTwips(x), toTwips(y)};
}

bool Store::JiYiClose(int leftTw, int topTw, Error* err) {
    DataFile = Folder.topFile();
    return io::writeAt(DataFile, 0,
                       le32(roundEven(leftTw / double(TopTwipsPerPixel))) +
                           le32(roundEven(topTw / double(TopTwipsPerPixel))),
                       err);
}

bool Store::loadBackup(Error* err) {
    DataFile = Folder.phraseFile(LibrarySet);
    if (!io::exists(DataFile)) {
        PhraseTable seeded(PhraseBackup.last());
        seeded[1] = field(QStringLiteral("添加语句-1"));
        seeded[2] = field(QStringLiteral("添加语句-2"));
        seeded[3] = field(QStringLiteral("添加语句-3"));
        if (!io::createFile(DataFile, layout::file(seeded, LibrarySlots), err)) return false;
    }
    // A slot that fails to read keeps what it held; a file that cannot be
    // opened at all is reported, never shown as an empty library.
    if (!readSlots(*this, LibrarySet, LibrarySlots, true, err)) return false;
    BackupRead = true;
    return true;
}

bool Store::saveSlot(int n, int k, const QString& text, Error* err) {
    if (slotCount(n) == 0) {
        if (err)
            *err = io::errorFor(
                DataDir,
                QCoreApplication::translate("rd::store::Error", "store phrase set %1 in").arg(n),
                EINVAL);
        return false;
    }
    PhraseTable& t = table(n);
    const QString previous = t[k];
    DataFile = Folder.phraseFile(n);
    if (k < 1) {
        if (err)
            *err = io::errorFor(
                DataFile, QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "write")), EINVAL);
        return false;
    }
    t[k] = field(text);
    QByteArray stored;
    const bool known = n != LibrarySet || BackupRead;
    if (known && !io::exists(DataFile)) {
        // The file went while the program ran (a sync client, a user): it is
        // written whole from the phrases shown, never as this one slot.
        if (!io::createFile(DataFile, layout::file(t, slotCount(n)), err)) {
            t[k] = previous;
            return false;
        }
        t[k] = layout::text(layout::region(t[k])); // what the file holds
        return true;
    }
    if (!io::writeAt(DataFile, layout::offset(k), layout::region(t[k]), err, &stored)) {
        // The window must not show as saved what the file does not hold.
        t[k] = previous;
        return false;
    }
    t[k] = layout::text(stored);
    return true;
}

bool Store::writeMousePoint(int point, std::int32_t x, std::int32_t y, Error* err) {
    Q_ASSERT(point == 1 || point == 2);
    const MouseField fx = point == 1 ? MouseField::Point1X : MouseField::Point2X;
    const MouseField fy = point == 1 ? MouseField::Point1Y : MouseField::Point2Y;
    const qsizetype at = qsizetype(fx) - 1;
    const qsizetype gap = qsizetype(fy) - qsizetype(fx) - 4;
    DataFile = Folder.mouseFile();
    // The bytes between the fields are kept as they are in the file.
    QByteArray between(gap, '\0');
    {
        io::Reader file;
        QByteArray old;
        if (file.open(DataFile, nullptr) && file.readAt(at + 4, gap, &old, nullptr))
            between.replace(0, old.size(), old);
    }
    if (!io::writeAt(DataFile, at, le32(x) + between + le32(y), err)) return false;
    (point == 1 ? Point1X : Point2X) = x;
    (point == 1 ? Point1Y : Point2Y) = y;
    return true;
}

bool Store::writeMouseField(MouseField field, std::int32_t value, Error* err) {
    for (const MouseVariable& f : MouseFields) {
        if (f.field != field) continue;
        DataFile = Folder.mouseFile();
        if (!io::writeAt(DataFile, int(field) - 1, le32(value), err)) return false;
        this->*f.variable = value;
        return true;
    }
    Q_ASSERT_X(false, "Store::writeMouseField", "no such field");
    if (err)
        *err = io::errorFor(Folder.mouseFile(),
                            QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "write")), EINVAL);
    return false;
}

} // namespace rd::store
