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
    // 250 phrases with their counts and fill-in values stay far below it; a
    // larger file is not one this program wrote.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    explicit Counts(QString path);

    const QString& path() const { return path_; }
    // Where the counts go while the file cannot be read: "Counts.txt.kept".
    QString keptPath() const { return path_ + QStringLiteral(".kept"); }
    // Reads the file; false, with why, when it was there but damaged or
    // could not be read (the counts are then empty). Never blocks. Counts
    // kept aside by an earlier run are added.
    bool load(QString* why = nullptr);
    // Writes the file whole (flushed, renamed over the old one, through a
    // link). A file that could not be read at load is never replaced before
    // it has been: it is read again first and this run's counts are added to
    // it; while it still cannot be, they go to keptPath() instead and save
    // says so with false. False with the reason when writing failed; the old
    // file is then untouched.
    bool save(QString* error = nullptr);
    // The file was there at load but could not be read, and has not been since.
    bool unread() const { return unread_; }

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
    // Adds the other's counts to these; values filled in here win.
    void merge(const Counts& other);

private:
    struct Entry {
        int count = 0;
        QStringList values;
    };
    QString path_;
    // Reads path into entries_; false with why when it cannot be read or is
    // not a counts file (readFailed then tells which).
    bool readFile(const QString& path, QString* why, bool* readFailed);
    QHash<QString, Entry> entries_;
    bool dirty_ = false;
    bool unread_ = false;
};

} // namespace rd::find
