#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace rd::find {

// How often each phrase text was sent, and the values last filled into its
// blanks, kept in "Counts.txt" of the data folder. A count belongs to the
// text: a phrase edited to another text starts at zero.
//
// The file is UTF-8 text. Its first line is "Replydeck counts 1"; every
// further line is one phrase:
//   <count> TAB <phrase> [TAB <value of blank 1> TAB <value of blank 2> ...]
// In the phrase and the values a backslash, tab, line feed and carriage
// return are written \\, \t, \n and \r. A missing or damaged file (another
// first line, a line that does not read this way) counts as empty.
class Counts {
public:
    static constexpr const char* FileName = "Counts.txt";
    // 250 phrases with their counts and fill-in values stay far below it; a
    // larger file is not one this program wrote.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    explicit Counts(QString path);

    const QString& path() const { return path_; }
    // Reads the file; false, with why, when it was there but damaged or not
    // a regular file (the counts are then empty). Never blocks.
    bool load(QString* why = nullptr);
    // Writes a temporary file next to it, flushes it and renames it over the
    // old one; `beforeRename` runs between the two (tests stop there). False
    // with the reason when that failed; the old file is then untouched.
    bool save(QString* error = nullptr, const std::function<void()>& beforeRename = {});

    int count(const QString& text) const;
    void add(const QString& text);
    QStringList lastValues(const QString& text) const;
    void setLastValues(const QString& text, const QStringList& values);
    // Forgets every text that `keep` rejects (phrases edited away).
    void retain(const std::function<bool(const QString&)>& keep);

    // Changed since the last load or save.
    bool dirty() const { return dirty_; }

    QByteArray serialise() const;
    // False (and nothing read) when the bytes are not a counts file.
    bool parse(const QByteArray& bytes);

private:
    struct Entry {
        int count = 0;
        QStringList values;
    };
    QString path_;
    QHash<QString, Entry> entries_;
    bool dirty_ = false;
};

} // namespace rd::find
