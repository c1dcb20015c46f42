#pragma once

#include "store/datafolder.h"
#include "store/facts.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace rd::store {

// A file or folder operation that failed: the path and the system's reason.
struct Error {
    QString path;
    QString reason;
    // What was attempted, as a verb phrase ("read", "write", "create",
    // "create the folder"); completes the sentence of text().
    QString action = QStringLiteral("use");
    // One sentence for a message box, naming the path and the reason.
    QString text() const;
};

// Thrown by the start-up routines (ShuTop, JiYiKs); the program shows the
// message and ends without touching anything else.
class Failure : public std::runtime_error {
public:
    explicit Failure(Error e);
    Error error;
};

// "Top.dat" keeps the panel's place in pixels; the panel gives and takes it
// in twips, always 15 to a pixel, as every window place is.
constexpr int TopTwipsPerPixel = 15;

// The numbers of "Mouse.dat", each a 32-bit field at this byte position
// (counted from 1).
enum class MouseField { Point1X = 10, Point1Y = 15, Point2X = 20, Point2Y = 25, SendMode = 30 };

// The phrase field rule: left-aligned, padded with blanks or cut to 100 characters.
QString field(const QString& text);
// What storing a text in a field would lose: characters cut off beyond the
// field's 100 (trailing blanks do not count), and the characters code page
// 936 cannot hold, which are stored as '?' (each listed once, in order).
struct FieldLoss {
    int cut = 0; // characters (not UTF-16 units) cut off
    QString replaced;
    bool any() const { return cut > 0 || !replaced.isEmpty(); }
};
FieldLoss fieldLoss(const QString& text);

// What a row shows: the field without leading and trailing blanks (U+0020 only).
QString shown(const QString& field);
// Code page 936. Characters GBK cannot hold become '?'; invalid bytes decode to U+FFFD.
QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);
// Round to the nearest whole number, ties to even.
std::int32_t roundEven(double v);

// One phrase table with its declared index range 0..last. An index outside
// it is a programming error (asserted in debug builds).
class PhraseTable {
public:
    explicit PhraseTable(int last);
    QString& operator[](int i);
    const QString& operator[](int i) const;
    int last() const { return int(items_.size()) - 1; }

private:
    std::vector<QString> items_;
};

// The data folder and everything kept in it: the five phrase sets, the backup
// library, the panel position and the target points.
class Store {
public:
    // dataDir ends with '/'; every file name is appended to it.
    explicit Store(QString dataDir);

    // $XDG_DATA_HOME/Replydeck/ (~/.local/share/Replydeck/ by default).
    static QString defaultDataDir();
    // "Data1.dat" .. "Data6.dat" for n = 1..6.
    static QString fileName(int n);

    const QString DataDir;
    // Every file of it by name.
    const DataFolder Folder;
    QString DataFile; // path of the file a routine is about to open

    PhraseTable PhraseSet1{60}, PhraseSet2{60}, PhraseSet3{60}, PhraseSet4{60}, PhraseSet5{60};
    PhraseTable PhraseBackup{110};
    // Whether a loadBackup() has read the library's file: until one has,
    // PhraseBackup does not hold the agent's phrases.
    bool BackupRead = false;
    // n = 1..5 selects PhraseSet1..5, 6 selects PhraseBackup.
    PhraseTable& table(int n);

    std::int32_t Point1X = 0, Point1Y = 0, Point2X = 0, Point2Y = 0, SendMode = 0;

    // Default phrases of sets 1..5: blank slots 1..30, then place the defaults.
    void s1Xs();
    void s2Xs();
    void s3Xs();
    void s4Xs();
    void s5Xs();

    // Start-up: folder (with missing parents, kept private), the undoing of
    // a change of many slots that was cut off, seeding of missing set files,
    // loading of sets 1..5, then "Mouse.dat". Throws Failure.
    void ShuTop();
    // What the start found and put right, one sentence each, for the agent.
    QStringList Notices;
    // Creates "Mouse.dat" with its defaults when missing and loads it. Throws Failure.
    void loadMouse();

    // "Top.dat": returns the position (twips) the panel moves to: the stored
    // place (pixels times 15) when `keep` accepts it, otherwise the given
    // left/top. Creates the file from left/top when missing. Throws Failure.
    struct Position {
        int left;
        int top;
    };
    Position JiYiKs(int leftTw, int topTw, const std::function<bool(QPoint stored)>& keep);
    // Stores the panel position (twips in, pixels stored).
    bool JiYiClose(int leftTw, int topTw, Error* err = nullptr);

    // The backup library's load: seeds "Data6.dat" with three sample rows when
    // missing, then reads slots 1..100. False, with err saying why and the
    // table as it was, when the file can be neither created nor opened; a
    // single slot that fails to read keeps what it held.
    bool loadBackup(Error* err = nullptr);

    // Stores text into slot k of table n by the field rule, writes that slot's
    // 200-byte region, flushes it and reads it back into the table. A file
    // that is gone is written whole from the table. On failure the file and
    // the table keep what they held and err says why.
    bool saveSlot(int n, int k, const QString& text, Error* err = nullptr);

    // Writes one field of "Mouse.dat", flushed. Nothing else in the file
    // changes. On success the matching variable (Point1X .. SendMode) holds
    // the value; on failure it is left alone.
    bool writeMouseField(MouseField field, std::int32_t value, Error* err = nullptr);
    // Writes target point 1 or 2 of "Mouse.dat", X and Y in one flushed
    // write (the byte between the two fields carried along as it is), so
    // that no kill can leave the new X beside the old Y. On success
    // Point<n>X and Point<n>Y hold the values; on failure they are left alone.
    bool writeMousePoint(int point, std::int32_t x, std::int32_t y, Error* err = nullptr);
};

} // namespace rd::store
