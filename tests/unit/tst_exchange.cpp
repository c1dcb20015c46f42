// The phrases as a spreadsheet file: reading and checking it, export and
// import against a data folder, backups, and the command line without a
// display.
#include "exchange/cli.h"
#include "exchange/csv.h"
#include "exchange/exchange.h"
#include "store/change.h"
#include "store/store.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

#include <atomic>
#include <optional>
#include <thread>

#ifndef Q_OS_WIN
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace rd::exchange;
using rd::store::Store;
using rd::test::readFile;
using rd::test::TempDataDir;
using rd::test::writeFile;

namespace {

using Lines = QList<int>;
using Slots = std::vector<std::pair<int, int>>;

// The header an export writes; the rows appended to it in the tests form files with CR LF line
// ends.
const QByteArray Header = "set,slot,text\r\n";
// The UTF-8 byte-order mark an export starts with; a file that starts with it is read as UTF-8
// even when its bytes would also read as GBK.
const QByteArray Mark = "\xEF\xBB\xBF";

// A folder as a first start leaves it: every phrase file seeded.
void seed(Store& s) {
    // Both calls are needed: the tests rely on the default phrases, such as set 1 slot 2 and the
    // library's numbered ones, being in place.
    s.ShuTop();
    s.loadBackup();
}

// Maps each of the six phrase file names to the file's bytes, so that whole folders can be
// compared with one QCOMPARE.
QMap<QString, QByteArray> dataFiles(const QString& dir) {
    QMap<QString, QByteArray> files;
    for (int n = 1; n <= 6; ++n)
        files[Store::fileName(n)] = readFile(dir + Store::fileName(n));
    return files;
}

QString slotText(const QString& dir, int set, int slot) {
    // A fresh Store reads what is on disk rather than what an earlier Store holds in memory; shown
    // turns the stored field into the text a row displays.
    Store s(dir);
    seed(s);
    return rd::store::shown(s.table(set)[slot]);
}

// A console that keeps what a command says.
struct Captured {
    QByteArray input;
    QByteArray output;
    QStringList info;
    QStringList errors;
    Console console() {
        Console c;
        // The whole prepared input is handed over at once and reading always succeeds; this is
        // what a command reads when given '-'.
        c.readInput = [this](QByteArray* in) {
            *in = input;
            return true;
        };
        c.writeOutput = [this](const QByteArray& bytes) {
            // Output is appended, so several writes by one command add up to the bytes an export
            // sends to standard output.
            output += bytes;
            return true;
        };
        // Info and error lines are kept apart, so a test can check which stream a message went to.
        c.info = [this](const QString& l) { info << l; };
        c.error = [this](const QString& l) { errors << l; };
        return c;
    }
};

#ifdef Q_OS_WIN
// A read-only file is read-only for every user on Windows: nothing to take.
class NoPermissionOverride {
public:
    // Does nothing, so the tests that use it run the same way on Windows.
    NoPermissionOverride() {}
    ~NoPermissionOverride() {}
};
#else
// Takes CAP_DAC_OVERRIDE out of this thread's effective capabilities, so
// that file permissions hold for root too; put back on destruction.
class NoPermissionOverride {
public:
    NoPermissionOverride() {
        // A version 3 header carries 64 capability bits in two 32-bit data words, hence the
        // two-element arrays; pid 0 names the calling thread.
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        // If the current capabilities cannot be read, nothing is changed and active_ stays false.
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        // CAP_DAC_OVERRIDE is below 32, so its bit is in the first word; only the effective set is
        // lowered, and the permitted set still holds it, so it can be raised again.
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        active_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~NoPermissionOverride() {
        // Restores only when the lowering took effect.
        if (active_) syscall(SYS_capset, &header_, saved_);
    }

private:
    __user_cap_header_struct header_{};
    // The capabilities as they were before lowering, written back by the destructor.
    __user_cap_data_struct saved_[2]{};
    // True only when capset succeeded.
    bool active_ = false;
};
#endif

} // namespace

// Lets a Slots vector serve as a QTest data column.
Q_DECLARE_METATYPE(Slots)

class TestExchange : public QObject {
    Q_OBJECT

private slots:
    // The reading and writing of CSV text comes first, then import and export against data folders
    // from exportWritesEverySlot on, then the command runners from commandsSeedMissingFolder on.
    void readCsv_data();
    void readCsv();
    void quotedTextKeepsCommasQuotesAndBreaks();
    void encodings_data();
    void encodings();
    void commandNamesTheEncoding();
    void spreadsheetProofFields_data();
    void spreadsheetProofFields();
    void textConstantsAreRead_data();
    void textConstantsAreRead();
    void gb18030CharacterIsNamed();
    void longValueIsCutBetweenCharacters();
    void slotLists_data();
    void slotLists();
    void commandNamesChangedSlots();

    void exportWritesEverySlot();
    void roundTripWritesNothing();
    void roundTripIntoAnotherFolder();
    void spreadsheetEditChangesOneRegion();
    void unstorableCharacters();
    void errorsWriteNothing();
    void emptyTextEmptiesSlot();
    void failingWriteChangesNothing();
    void keepsTenNewestBackups();
    void backupsPrunedByTimeMade();
    void reportListsFirstHundredProblems_data();
    void reportListsFirstHundredProblems();
    void importsIntoOneFolderTakeTurns();
    void exportWritesWhereTheUserPoints_data();
    void exportWritesWhereTheUserPoints();

    void commandsSeedMissingFolder();
    void commandFailures_data();
    void commandFailures();
    void importIsHandedToRunningCopy();
};

void TestExchange::readCsv_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<Lines>("lines");    // the lines of the problems, in order
    QTest::addColumn<QString>("reason"); // a word of the first problem's reason

    QTest::newRow("empty file") << QByteArray() << 0 << Lines{1} << "empty";
    QTest::newRow("only a byte-order mark") << Mark << 0 << Lines{1} << "empty";
    QTest::newRow("header only") << Header << 0 << Lines{} << "";
    QTest::newRow("header without line end") << QByteArray("set,slot,text") << 0 << Lines{} << "";
    // Header names are matched regardless of case and surrounding blanks, and LF alone ends a
    // line.
    QTest::newRow("header in other case and blanks")
        << QByteArray(" Set , SLOT ,Text\n1,1,a\n") << 1 << Lines{} << "";
    QTest::newRow("missing header: first row still checked")
        << QByteArray("1,1,a\n9,1,b\n") << 1 << Lines{1, 2} << "header";
    QTest::newRow("different header")
        << QByteArray("set,slot,phrase\n1,1,a\n") << 1 << Lines{1} << "header";
    QTest::newRow("set not a number") << Header + "x,1,a\r\n" << 0 << Lines{2} << "not a number";
    QTest::newRow("set 0") << Header + "0,1,a\r\n" << 0 << Lines{2} << "no set 0";
    QTest::newRow("set 7") << Header + "7,1,a\r\n" << 0 << Lines{2} << "no set 7";
    // A leading minus makes the set not a number, rather than out of range.
    QTest::newRow("negative set") << Header + "-1,1,a\r\n" << 0 << Lines{2} << "not a number";
    QTest::newRow("slot not a number") << Header + "1,1.0,a\r\n" << 0 << Lines{2} << "not a number";
    QTest::newRow("slot 0") << Header + "1,0,a\r\n" << 0 << Lines{2} << "no slot 0";
    QTest::newRow("slot 31 of a panel set") << Header + "5,31,a\r\n" << 0 << Lines{2} << "1 to 30";
    QTest::newRow("slot 100 of the library") << Header + "6,100,a\r\n" << 1 << Lines{} << "";
    QTest::newRow("slot 101 of the library") << Header + "6,101,a\r\n"
                                             << 0 << Lines{2} << "1 to 100";
    QTest::newRow("same slot twice") << Header + "2,5,a\r\n2,6,b\r\n2,05,c\r\n"
                                     << 2 << Lines{4} << "first on line 2";
    QTest::newRow("text of 101 characters") << Header + "1,1," + QByteArray(101, 'x') + "\r\n"
                                            << 0 << Lines{2} << "101 characters";
    // Length counts characters, not bytes: 100 Chinese characters take 300 bytes in UTF-8 and
    // still fit.
    QTest::newRow("text of 100 Chinese characters")
        << Header + "1,1," + QStringLiteral("好").repeated(100).toUtf8() + "\r\n"
        << 1 << Lines{} << "";
    // Blanks after the 100th character are not counted against the limit.
    QTest::newRow("blanks after the 100th are padding anyway")
        << Header + "1,1," + QByteArray(100, 'x') + "   \r\n"
        << 1 << Lines{} << "";
    QTest::newRow("two values") << Header + "1,1\r\n" << 0 << Lines{2} << "3 values";
    QTest::newRow("four values") << Header + "1,1,a,b\r\n" << 0 << Lines{2} << "3 values";
    QTest::newRow("quote not closed") << Header + "1,1,ok\r\n1,2,\"abc\r\n1,3,x\r\n"
                                      << 1 << Lines{3} << "not closed";
    QTest::newRow("text after a closing quote") << Header + "1,1,\"ab\"c\r\n1,2,x\r\n"
                                                << 1 << Lines{2} << "after the closing";
    QTest::newRow("quote inside an unquoted value") << Header + "1,1,ab\"c\r\n1,2,x\r\n"
                                                    << 1 << Lines{2} << "not quoted";
    // ',,' and blank lines give neither rows nor problems.
    QTest::newRow("empty rows are passed over") << Header + "1,1,a\r\n,,\r\n\r\n1,2,b\r\n\r\n"
                                                << 2 << Lines{} << "";
    QTest::newRow("line ends LF and a last line without one")
        << QByteArray("set,slot,text\n1,1,a\n1,2,b") << 2 << Lines{} << "";
    QTest::newRow("text constant not closed") << Header + "1,1,=\"abc\r\n1,2,x\r\n"
                                              << 1 << Lines{2} << "text constant";
    QTest::newRow("text after a text constant") << Header + "1,1,=\"ab\"c\r\n1,2,x\r\n"
                                                << 1 << Lines{2} << "text constant";
    // A zero character is named by line and column, never taken for a blank.
    QTest::newRow("zero characters in texts")
        << Header + "1,1,ab" + '\0' + "cd\r\n1,2,x\r\n1,3," + '\0' + "\r\n"
        << 0 << Lines{2, 4} << "column 7 holds a zero character";
    // Columns count characters: '1,1,' is 4 and 好 one more, so the zero character after its two
    // GBK bytes is at column 6; '1,1,ab' above puts it at 7. Neither file keeps any row, not even
    // its good lines.
    QTest::newRow("zero character in a GBK file")
        << QByteArray("set,slot,text\n1,1,") + rd::store::toGbk(QStringLiteral("好")) + '\0' + "\n"
        << 0 << Lines{2} << "column 6 holds a zero character";
    // A spreadsheet's "Unicode text": refused as a whole, with what to do.
    const QString unicodeText = QStringLiteral("set,slot,text\r\n1,1,你好\r\n");
    QStringEncoder le(QStringEncoder::Utf16LE);
    QStringEncoder be(QStringEncoder::Utf16BE);
    // The same text in both UTF-16 byte orders, used with and without a mark in the rows below.
    const QByteArray utf16le = le(unicodeText);
    const QByteArray utf16be = be(unicodeText);
    QTest::newRow("UTF-16 LE with a byte-order mark")
        << QByteArray("\xFF\xFE") + utf16le << 0 << Lines{1} << "save it as \"CSV UTF-8\"";
    QTest::newRow("UTF-16 BE with a byte-order mark")
        << QByteArray("\xFE\xFF") + utf16be << 0 << Lines{1} << "save it as \"CSV UTF-8\"";
    QTest::newRow("UTF-16 LE without one") << utf16le << 0 << Lines{1} << "UTF-16";
    QTest::newRow("UTF-16 BE without one") << utf16be << 0 << Lines{1} << "UTF-16";
    QTest::newRow("every error is listed with its line")
        << Header + "1,1,a\r\n1,\"two\r\nlines\",b\r\n8,1,c\r\n1,1,d\r\n1,2," +
               QByteArray(120, 'y') + "\r\n"
        << 1 << Lines{3, 5, 6, 7} << "not a number";
}

void TestExchange::readCsv() {
    QFETCH(QByteArray, file);
    QFETCH(int, rows);
    QFETCH(Lines, lines);
    QFETCH(QString, reason);
    // Problems and their reasons are gathered into one message, so a failed comparison shows
    // everything readCsv reported.
    const Parsed parsed = rd::exchange::readCsv(file);
    Lines found;
    QStringList reasons;
    for (const Problem& p : parsed.problems) {
        found << p.line;
        reasons << QStringLiteral("%1: %2").arg(p.line).arg(p.reason);
    }
    QVERIFY2(found == lines, qPrintable(reasons.join(QLatin1Char('\n'))));
    // The reason word is checked against the first problem only; rows with no problems have no
    // reason to check.
    if (!lines.isEmpty())
        QVERIFY2(parsed.problems.front().reason.contains(reason), qPrintable(reasons.front()));
    QCOMPARE(int(parsed.rows.size()), rows);
}

void TestExchange::quotedTextKeepsCommasQuotesAndBreaks() {
    const QByteArray file = Header + "1,1,\"a, b\"\r\n"
                                     "1,2,\"he said \"\"hi\"\"\"\r\n"
                                     "1,3,\"two\r\nlines\"\r\n"
                                     "1,4,\"lf\nonly\"\r\n"
                                     "1,5,\"\"\r\n"
                                     "1,6, plain \r\n"
                                     "1,7,x\r\n";
    const Parsed parsed = rd::exchange::readCsv(file);
    QVERIFY(parsed.problems.empty());
    QCOMPARE(int(parsed.rows.size()), 7);
    // Quotes are removed, doubled quotes become one, line breaks inside quotes stay as they are,
    // and unquoted blanks are kept.
    const QStringList texts = {"a, b", "he said \"hi\"", "two\r\nlines", "lf\nonly", "", " plain ",
                               "x"};
    const QList<int> lines = {2, 3, 4, 6, 8, 9, 10};
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(parsed.rows[i].text, texts[i]);
        QCOMPARE(parsed.rows[i].slot, i + 1);
        QCOMPARE(parsed.rows[i].line, lines[i]); // lines inside quotes are counted
    }
}

// Which encoding a file is read in. A short GBK file is often valid UTF-8
// as well ("谢谢" is D0BB D0BB, which UTF-8 reads as "лл"): each such row
// says so, and the test makes sure its bytes really read both ways.
void TestExchange::encodings_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("bothReadings"); // valid UTF-8 and GBK without a mark
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QStringList>("texts");
    // Numbers each text as set 1, slot i + 1, with csvField quoting it as an export would.
    const auto rows = [](const QStringList& texts) {
        QString out;
        for (qsizetype i = 0; i < texts.size(); ++i)
            out += QStringLiteral("1,%1,%2\r\n").arg(i + 1).arg(csvField(texts[i]));
        return out;
    };
    // gbk and utf8 build the same rows in either encoding, after the plain header.
    const auto gbk = [&](const QStringList& texts) {
        return Header + rd::store::toGbk(rows(texts));
    };
    const auto utf8 = [&](const QStringList& texts) { return Header + rows(texts).toUtf8(); };
    const auto add = [](const char* name, const QByteArray& file, bool both, Encoding e,
                        const QStringList& texts) {
        QTest::newRow(name) << file << both << int(e) << texts;
    };
    const QStringList welcome{QStringLiteral("您好，欢迎光临！")};
    add("GBK, as a Chinese spreadsheet saves CSV", gbk(welcome), false, Encoding::Gbk, welcome);
    add("UTF-8 with a byte-order mark", Mark + utf8(welcome), false, Encoding::Utf8WithMark,
        welcome);
    add("UTF-8 without one", utf8(welcome), false, Encoding::Utf8, welcome);
    // GBK that reads as Cyrillic or Greek letters in UTF-8.
    for (const char* t : {"谢谢", "小写", "位", "笑笑", "未"}) {
        const QStringList texts{QString::fromUtf8(t)};
        add(t, gbk(texts), true, Encoding::Gbk, texts);
    }
    // This text's GBK bytes are not valid UTF-8, so bothReadings is false.
    add("鞋子, not UTF-8", gbk({QStringLiteral("鞋子")}), false, Encoding::Gbk,
        {QStringLiteral("鞋子")});
    const QStringList mixed{QStringLiteral("谢谢OK"), QStringLiteral("iPhone位"),
                            QStringLiteral("Hi 小写abc"), QStringLiteral("尾"),
                            QStringLiteral("plain")};
    // ASCII mixed in over several rows does not change the choice: the whole file is still read as
    // GBK.
    add("ASCII and GBK mixed, over rows", gbk(mixed), true, Encoding::Gbk, mixed);
    // UTF-8 that GBK reads too, into rare characters.
    const QStringList thanks{QStringLiteral("谢谢")};
    add("UTF-8 Chinese", utf8(thanks), true, Encoding::Utf8, thanks);
    const QStringList russian{QStringLiteral("Привет, мир")};
    add("UTF-8 Russian", utf8(russian), true, Encoding::Utf8, russian);
    const QStringList greek{QStringLiteral("Γειά σου κόσμε")};
    add("UTF-8 Greek", utf8(greek), true, Encoding::Utf8, greek);
    const QStringList french{QStringLiteral("Crème brûlée, café")};
    add("UTF-8 French", utf8(french), true, Encoding::Utf8, french);
    const QStringList ascii{QStringLiteral("OK, thanks")};
    // Pure ASCII reads the same either way and is reported as plain UTF-8.
    add("ASCII", utf8(ascii), true, Encoding::Utf8, ascii);
    // The mark decides: the letters GBK would read as 谢谢 stay letters.
    const QStringList letters{QStringLiteral("лл")};
    add("UTF-8 with a mark, GBK-like bytes", Mark + utf8(letters), false, Encoding::Utf8WithMark,
        letters);
}

void TestExchange::encodings() {
    QFETCH(QByteArray, file);
    QFETCH(bool, bothReadings);
    QFETCH(int, encoding);
    QFETCH(QStringList, texts);
    // Decoding the whole file statelessly sets hasError on any invalid UTF-8 sequence, which makes
    // both false.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8(file);
    // The file counts as GBK when decoding it yields no replacement character.
    const bool gbk = !rd::store::fromGbk(file).contains(QChar::ReplacementCharacter);
    // Both readings count only for a file without a mark; comparing this with bothReadings makes
    // sure each row's bytes really are ambiguous or really are not.
    const bool both = !file.startsWith(Mark) && !utf8.hasError() && gbk;
#ifdef Q_OS_WIN
    // Windows' table of code page 936 also maps the user-defined areas, so
    // more UTF-8 reads as GBK there as well; the choice below is the same.
    if (bothReadings) QVERIFY(both);
#else
    QCOMPARE(both, bothReadings);
#endif
    const Parsed parsed = rd::exchange::readCsv(file);
    QVERIFY(parsed.problems.empty());
    QCOMPARE(int(parsed.encoding), encoding);
    QStringList got;
    for (const Row& r : parsed.rows)
        got << r.text;
    // The texts must come back as written, which the wrong reading could not give.
    QCOMPARE(got, texts);
}

// The command says which reading it took.
void TestExchange::commandNamesTheEncoding() {
    TempDataDir dir;
    QVERIFY(
        writeFile(dir.file("f.csv"), Header + rd::store::toGbk(QStringLiteral("1,1,谢谢\r\n"))));
    Captured out;
    // The data folder does not exist yet and is seeded by the command; status 0 is success.
    QCOMPARE(runImport(dir.file("data/"), dir.file("f.csv"), out.console()), 0);
    // The first info line names the file and the reading chosen for it.
    QVERIFY2(out.info.first() == dir.file("f.csv") + ": read as GBK.",
             qPrintable(out.info.join('\n')));
    QCOMPARE(slotText(dir.file("data/"), 1, 1), QStringLiteral("谢谢"));
}

// Texts that Calc, Excel or WPS would turn into a number, a date, a time,
// a percentage, a truth value or a formula (each tried in Calc 7.4 with the
// English and the Chinese locale), and texts they would split.
void TestExchange::spreadsheetProofFields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    // Each text is expected as a quoted text constant, ="text" with its quotes doubled for CSV, so
    // a spreadsheet keeps it as text.
    const QStringList misread =
        QStringLiteral("00123456|13800138000123456789|=1+1|=_=|1/2|+86 138|-5元|12:30|TRUE|"
                       "false|50%|99.9%|1e5|(123)|$5|￥5|12.30|1:2:3|9:00 AM|Jan 2|1-2|10-20|"
                       "2024.1.2|1月2日|2024年1月2日|１２３|@SUM(1)|-abc|  42  ")
            .split(QLatin1Char('|'));
    for (const QString& t : misread)
        QTest::newRow(qPrintable(t)) << t << QStringLiteral("\"=\"\"%1\"\"\"").arg(t);
    // Quotes in the text are doubled twice: once inside the text constant and once more for the
    // CSV field.
    QTest::newRow("formula with quotes")
        << QStringLiteral("=\"a\",b") << QStringLiteral("\"=\"\"=\"\"\"\"a\"\"\"\",b\"\"\"");
    // Separators need only ordinary CSV quoting.
    QTest::newRow("comma") << QStringLiteral("a,b") << QStringLiteral("\"a,b\"");
    QTest::newRow("semicolon") << QStringLiteral("好;的") << QStringLiteral("\"好;的\"");
    QTest::newRow("tab") << QStringLiteral("好\t的") << QStringLiteral("\"好\t的\"");
    QTest::newRow("semicolon and tab") << QStringLiteral("a;b\tc") << QStringLiteral("\"a;b\tc\"");
    // These are written as they stand, unquoted.
    for (const char* t : {"您好！", "添加语句-1", "3Q", "abc123", "一月", "12月发货", "#N/A"})
        QTest::newRow(t) << QString::fromUtf8(t) << QString::fromUtf8(t);
}

void TestExchange::spreadsheetProofFields() {
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(csvField(text), field);
    // writeCsv asks the function for every set and slot; only set 2 slot 7 gets the text, and
    // every other slot is empty.
    const QByteArray file =
        writeCsv([&text](int set, int slot) { return set == 2 && slot == 7 ? text : QString(); });
    QVERIFY(file.contains("\r\n2,7," + field.toUtf8() + "\r\n"));
    // Read back exactly.
    const Parsed parsed = rd::exchange::readCsv(file);
    QVERIFY(parsed.problems.empty());
    // Rows come in set order, 30 to a panel set, so set 2 slot 7 is index 30 + 6 = 36.
    QCOMPARE(parsed.rows[30 + 6].text, text);
}

void TestExchange::textConstantsAreRead_data() {
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("text");
    // A text constant is turned back into its text whether or not the whole field was also quoted
    // for CSV.
    QTest::newRow("not quoted for the file") << QByteArray("=\"00123456\"") << "00123456";
    QTest::newRow("quoted for the file") << QByteArray("\"=\"\"00123456\"\"\"") << "00123456";
    QTest::newRow("quote inside") << QByteArray("=\"a\"\"b\"") << "a\"b";
    QTest::newRow("comma inside, quoted for the file") << QByteArray("\"=\"\"a,b\"\"\"") << "a,b";
    QTest::newRow("empty constant") << QByteArray("=\"\"") << "";
    QTest::newRow("Chinese") << QStringLiteral("=\"1月2日\"").toUtf8() << "1月2日";
    // Anything else that starts with = is the text as it stands.
    QTest::newRow("a formula's text") << QByteArray("=1+1") << "=1+1";
    // Two constants joined by & are not one constant, so the field stays as written.
    QTest::newRow("two constants joined")
        << QByteArray("\"=\"\"a\"\"&\"\"b\"\"\"") << "=\"a\"&\"b\"";
    QTest::newRow("lone quote inside") << QByteArray("\"=\"\"a\"\"b\"\"\"") << "=\"a\"b\"";
}

void TestExchange::textConstantsAreRead() {
    QFETCH(QByteArray, field);
    QFETCH(QString, text);
    // A second good row follows, so a constant that swallowed the line end would show up as a
    // missing row.
    const Parsed parsed = rd::exchange::readCsv(Header + "1,1," + field + "\r\n1,2,x\r\n");
    QStringList reasons;
    for (const Problem& p : parsed.problems)
        reasons << p.reason;
    QVERIFY2(parsed.problems.empty(), qPrintable(reasons.join('\n')));
    QCOMPARE(int(parsed.rows.size()), 2);
    QCOMPARE(parsed.rows[0].text, text);
}

void TestExchange::gb18030CharacterIsNamed() {
    TempDataDir dir;
    Store s(dir.path());
    seed(s);
    // A spreadsheet saving "GB18030" writes an emoji as four bytes, which
    // GBK has no character for.
#ifdef Q_OS_WIN
    // Qt for MinGW has no GB18030 encoder (it is built without ICU): the same
    // bytes by hand, GBK and the emoji's four bytes.
    const QByteArray file = "set,slot,text\r\n1,1," + rd::store::toGbk(QStringLiteral("好的")) +
                            "\x94\x39\xFC\x36\r\n1,2," + rd::store::toGbk(QStringLiteral("您好")) +
                            "\r\n";
#else
    QStringEncoder gb18030("GB18030");
    QVERIFY(gb18030.isValid());
    const QByteArray file = gb18030(QStringLiteral("set,slot,text\r\n1,1,好的😀\r\n1,2,您好\r\n"));
#endif
    // On either platform the file must hold the emoji's four bytes before the plan is checked.
    QVERIFY(file.contains("\x94\x39\xFC\x36"));
    // planImport only plans against the store; the test reads the encoding and problems it reports
    // without anything being written.
    const Plan plan = planImport(s, file);
#ifdef Q_OS_WIN
    // Abort ends the test at the first failing check on Windows, so the expected failure is
    // recorded once.
    QEXPECT_FAIL("",
                 "a known fault of the Windows build: Qt for MinGW has no GB18030 decoder "
                 "(no ICU), so such a file is read as GBK and the emoji is not named",
                 Abort);
#endif
    QCOMPARE(int(plan.encoding), int(Encoding::Gb18030));
    QCOMPARE(int(plan.problems.size()), 1);
    QCOMPARE(plan.problems[0].line, 2);
    // The character is named as itself and by its code point, with no replacement character.
    QVERIFY2(plan.problems[0].reason.contains(QStringLiteral("\"😀\" (U+1F600)")),
             qPrintable(plan.problems[0].reason));
    QVERIFY(!plan.problems[0].reason.contains(QChar::ReplacementCharacter));
}

void TestExchange::longValueIsCutBetweenCharacters() {
    // The value is quoted in the message up to its 20th place, where an
    // emoji's two halves stand.
    const QString set = QString(19, QLatin1Char('x')) + QStringLiteral("😀yyyy");
    // The too-long value is in the set column, so the problem quotes it: 19 x's, then the emoji in
    // places 20 and 21, so a cut after place 20 would split it.
    const Parsed parsed =
        rd::exchange::readCsv(Header + set.toUtf8() + "," + QByteArray("1,a\r\n"));
    QCOMPARE(int(parsed.problems.size()), 1);
    const QString reason = parsed.problems[0].reason;
    // The quote stops after the 19 x's and adds an ellipsis, dropping the whole emoji.
    QVERIFY2(reason.contains(QString(19, QLatin1Char('x')) + QStringLiteral("…")),
             qPrintable(reason));
    // Every surrogate in the reason must have its partner beside it.
    for (qsizetype i = 0; i < reason.size(); ++i) {
        const QChar c = reason[i];
        const bool paired = c.isHighSurrogate()
                                ? i + 1 < reason.size() && reason[i + 1].isLowSurrogate()
                            : c.isLowSurrogate() ? i > 0 && reason[i - 1].isHighSurrogate()
                                                 : true;
        QVERIFY2(paired, qPrintable(QStringLiteral("half a character at %1").arg(i)));
    }
}

void TestExchange::slotLists_data() {
    QTest::addColumn<Slots>("list");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << Slots{{2, 5}} << "set 2 slot 5";
    // Sorted by set, set 1's slots 2, 5, 6 and 7 become '2, 5-7', and the library, set 6, is named
    // last as the backup library.
    QTest::newRow("runs and the library") << Slots{{6, 3}, {1, 7}, {1, 2}, {1, 5}, {1, 6}}
                                          << "set 1 slots 2, 5-7; backup library slot 3";
    Slots twenty;
    for (int slot = 1; slot <= 20; ++slot)
        twenty.emplace_back(1, slot);
    // Twenty slots are still within the limit, so all are named, as one run.
    QTest::newRow("twenty are all named") << twenty << "set 1 slots 1-20";
    Slots many;
    for (int slot = 100; slot >= 1; --slot)
        many.emplace_back(6, slot);
    many.emplace_back(3, 30);
    // 101 slots: the first twenty after sorting are set 3 slot 30 and library slots 1–19, leaving
    // 81 counted.
    QTest::newRow("the first twenty, then a count")
        << many << "set 3 slot 30; backup library slots 1-19 and 81 more";
}

void TestExchange::slotLists() {
    QFETCH(Slots, list);
    QFETCH(QString, text);
    QCOMPARE(slotList(list), text);
}

void TestExchange::commandNamesChangedSlots() {
    TempDataDir dir;
    QVERIFY(writeFile(dir.file("f.csv"), Header + "1,1,一\r\n1,2,二\r\n1,3,三\r\n6,9,九\r\n"));
    Captured out;
    QCOMPARE(runImport(dir.file("data/"), dir.file("f.csv"), out.console()), 0);
    // The message counts the slots, lists them as slotList does and names the backup folder inside
    // the data folder.
    QVERIFY2(out.info.join('\n').contains(
                 "4 slots changed: set 1 slots 1-3; backup library slot 9. The files as they "
                 "were are in the backup " +
                 dir.file("data/backups/")),
             qPrintable(out.info.join('\n')));
}

void TestExchange::exportWritesEverySlot() {
    TempDataDir dir;
    Store s(dir.path());
    seed(s);
    // Outer blanks are dropped on save; the comma, quotes and CR LF inside stay and force quoting
    // in the export.
    QVERIFY(s.saveSlot(4, 30, QStringLiteral("  a,\"b\"\r\nc  ")));
    const QByteArray csv = exportPhrases(s);
    // An export starts with the mark and the header and ends with the library's last slot, empty
    // here.
    QVERIFY(csv.startsWith(Mark + Header));
    QVERIFY(csv.endsWith("6,100,\r\n"));
    QCOMPARE(csv.count("\r\n"), 1 + SlotRows + 1); // the header, the rows, one break in a text
    // A seeded set 1 leaves slot 1 empty and has a default text in slot 2.
    QVERIFY(csv.contains("\r\n1,1,\r\n1,2,你好！\r\n"));
    QVERIFY(csv.contains("\r\n4,30,\"a,\"\"b\"\"\r\nc\"\r\n5,1,\r\n"));
    QVERIFY(csv.contains("\r\n6,1,添加语句-1\r\n"));
    // Read back, every slot is there once and in order.
    const Parsed parsed = rd::exchange::readCsv(csv);
    QVERIFY(parsed.problems.empty());
    QCOMPARE(int(parsed.rows.size()), SlotRows);
    // For sets 1–5 the index is 30 × (set − 1) + slot − 1: 29 is set 1 slot 30, 119 is set 4 slot
    // 30; 150 starts the library, whose slot 100 is index 249.
    QCOMPARE(parsed.rows[29].set, 1);
    QCOMPARE(parsed.rows[150].set, 6);
    QCOMPARE(parsed.rows[249].slot, 100);
    QCOMPARE(parsed.rows[119].text, QStringLiteral("a,\"b\"\r\nc"));
}

void TestExchange::roundTripWritesNothing() {
    TempDataDir dir;
    Store s(dir.path());
    seed(s);
    QVERIFY(s.saveSlot(2, 7, QStringLiteral("  前后有空格  ")));
    QVERIFY(s.saveSlot(6, 50, QStringLiteral("引号\"和,逗号\r\n换行")));
    // A region holding bytes that are no character reads as U+FFFD, which
    // code page 936 cannot hold; an unchanged row must still pass.
    QByteArray damaged = readFile(dir.file("Data5.dat"));
    // Slot 2's region starts at byte 2 × 200 − 1 = 399; its first two bytes are overwritten.
    damaged[2 * 200 - 1] = char(0x81);
    damaged[2 * 200] = char(0x20);
    QVERIFY(writeFile(dir.file("Data5.dat"), damaged));
    // A new Store reads the damaged file, so the export below carries the U+FFFD text.
    Store loaded(dir.path());
    seed(loaded);
    const auto before = dataFiles(dir.path());

    QStringList lines;
    // Importing the store's own export must find every row equal to what is stored, and so write
    // nothing.
    QCOMPARE(
        importFile(loaded, "all.csv", exportPhrases(loaded), QDateTime::currentDateTime(), &lines),
        0);
    QCOMPARE(dataFiles(dir.path()), before);
    QVERIFY2(lines.join(' ').contains("No slot changed"), qPrintable(lines.join('\n')));
    QVERIFY(!QDir(dir.file("backups")).exists()); // nothing written, nothing to back up
}

void TestExchange::roundTripIntoAnotherFolder() {
    TempDataDir from;
    Store a(from.path());
    seed(a);
    // One slot per set, at 3, 6, … 18, each holding quotes and a line break.
    for (int set = 1; set <= 6; ++set)
        QVERIFY(a.saveSlot(set, set * 3, QStringLiteral("第%1组，\"换\"\r\n行").arg(set)));
    QVERIFY(a.saveSlot(1, 2, QString())); // a default emptied
    QVERIFY(a.saveSlot(6, 100, QStringLiteral("字").repeated(100)));

    TempDataDir to;
    Store b(to.path());
    seed(b);
    QStringList lines;
    // The six slots, the emptied default and the full library slot make 8 changes; afterwards both
    // folders' files match byte for byte.
    QCOMPARE(importFile(b, "all.csv", exportPhrases(a), QDateTime::currentDateTime(), &lines), 0);
    QCOMPARE(dataFiles(to.path()), dataFiles(from.path()));
    QVERIFY2(lines.join(' ').contains("8 slots changed"), qPrintable(lines.join('\n')));
}

void TestExchange::spreadsheetEditChangesOneRegion() {
    TempDataDir dir;
    Store s(dir.path());
    seed(s);
    const auto before = dataFiles(dir.path());
    // Opened in a spreadsheet, one cell changed, saved as CSV: GBK, no
    // byte-order mark, LF line ends, texts quoted only where needed.
    QString text = QString::fromUtf8(exportPhrases(s).mid(3));
    // mid(3) above dropped the mark; CR LF becomes LF, as the spreadsheet saves it.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The seeded row for set 3 slot 5 is found by its shown text and replaced whole.
    const QString old = QStringLiteral("\n3,5,") + rd::store::shown(s.PhraseSet3[5]) + "\n";
    QVERIFY(text.contains(old));
    text.replace(old, QStringLiteral("\n3,5,最低价格：9折，包邮\n"));
    // The edited text goes back as GBK, with no mark.
    const QByteArray file = rd::store::toGbk(text);

    QStringList lines;
    // The import's time names the backup folder, as yyyyMMdd-hhmmss.
    const QDateTime when(QDate(2026, 12, 13), QTime(1, 2, 3));
    QCOMPARE(importFile(s, "edited.csv", file, when, &lines), 0);
    QVERIFY2(lines.join(' ').contains("1 slot changed"), qPrintable(lines.join('\n')));
    const auto after = dataFiles(dir.path());
    for (auto it = before.begin(); it != before.end(); ++it) {
        const QByteArray& was = it.value();
        const QByteArray& now = after[it.key()];
        QCOMPARE(now.size(), was.size());
        for (qsizetype i = 0; i < was.size(); ++i) {
            // Slot 5's region is bytes 999 to 1198 of Data3.dat; any difference outside it fails
            // with its offset.
            const bool inSlot = it.key() == "Data3.dat" && i >= 5 * 200 - 1 && i < 6 * 200 - 1;
            if (!inSlot && was[i] != now[i])
                QFAIL(qPrintable(QStringLiteral("%1 changed at offset %2").arg(it.key()).arg(i)));
        }
    }
    QVERIFY(after["Data3.dat"] != before["Data3.dat"]);
    QCOMPARE(slotText(dir.path(), 3, 5), QStringLiteral("最低价格：9折，包邮"));
    // The backup holds the files as they were.
    const QString backup = dir.file("backups/20261213-010203/");
    QVERIFY2(lines.join(' ').contains(backup), qPrintable(lines.join('\n')));
    for (auto it = before.begin(); it != before.end(); ++it)
        QCOMPARE(readFile(backup + it.key()), it.value());
    // Mouse.dat is backed up alongside the phrase files.
    QCOMPARE(readFile(backup + "Mouse.dat"), readFile(dir.file("Mouse.dat")));
}

void TestExchange::unstorableCharacters() {
    TempDataDir dir;
    Store s(dir.path());
    seed(s);
    // Row 1 holds the emoji twice, row 2 Korean, row 3 a literal question mark.
    const QByteArray file =
        Header + QStringLiteral("1,1,好😀好😀\r\n1,2,한국어\r\n1,3,x?y\r\n").toUtf8();
    const Plan plan = planImport(s, file);
    QCOMPARE(int(plan.problems.size()), 2);
    QCOMPARE(plan.problems[0].line, 2);
    QVERIFY2(plan.problems[0].reason.contains(QStringLiteral("\"😀\" (U+1F600)")),
             qPrintable(plan.problems[0].reason));
    // A character that repeats is named once in its row's reason.
    QCOMPARE(plan.problems[0].reason.count(QStringLiteral("U+")), 1); // each character once
    QCOMPARE(plan.problems[1].line, 3);
    QVERIFY2(plan.problems[1].reason.contains(QStringLiteral("\"한\" (U+D55C)")),
             qPrintable(plan.problems[1].reason));
    // A plan with problems holds no changes.
    QVERIFY(plan.changes.empty());
}

void TestExchange::errorsWriteNothing() {
    TempDataDir dir;
    Store s(dir.path());
    seed(s);
    const auto before = dataFiles(dir.path());
    // Good rows before and after the bad one: none of them is written.
    const QByteArray file = Header + "1,1,新的\r\n2,31,x\r\n6,1,也是新的\r\n";
    QStringList lines;
    // Status 1 is failure: nothing at all is written, and no backup folder is made.
    QCOMPARE(importFile(s, "bad.csv", file, QDateTime::currentDateTime(), &lines), 1);
    QCOMPARE(dataFiles(dir.path()), before);
    QVERIFY(!QDir(dir.file("backups")).exists());
    // One line for the bad row, starting with file name and line number, and one closing line.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith("bad.csv:3: there is no slot 31 in set 2"), qPrintable(lines[0]));
    QVERIFY2(lines[1].contains("Nothing was imported"), qPrintable(lines[1]));
    // The store's memory keeps set 1 slot 1 empty as well.
    QCOMPARE(rd::store::shown(s.PhraseSet1[1]), QString());
}

void TestExchange::emptyTextEmptiesSlot() {
    TempDataDir dir;
    Store s(dir.path());
    seed(s);
    // Present rows replace their slots, an empty text empties; absent slots stay.
    const QByteArray file = Header + "1,2,\r\n1,3,\"\"\r\n6,4,四\r\n";
    QStringList lines;
    QCOMPARE(importFile(s, "f.csv", file, QDateTime::currentDateTime(), &lines), 0);
    QCOMPARE(slotText(dir.path(), 1, 2), QString());
    QCOMPARE(slotText(dir.path(), 1, 3), QString());
    QCOMPARE(slotText(dir.path(), 1, 4), QStringLiteral("对不起！"));
    QCOMPARE(slotText(dir.path(), 6, 4), QStringLiteral("四"));
    QCOMPARE(slotText(dir.path(), 6, 1), QStringLiteral("添加语句-1"));
    QCOMPARE(readFile(dir.file("Data1.dat")).mid(2 * 200 - 1, 200), QByteArray(200, ' '));
}

void TestExchange::failingWriteChangesNothing() {
    TempDataDir dir;
    Store s(dir.path());
    seed(s);
    const auto before = dataFiles(dir.path());
    const QString set2slot3 = s.PhraseSet2[3];
    // Data2.dat comes first and is replaced; Data4.dat cannot be: nothing of
    // the import may stay.
    const QByteArray file = Header + "2,3,第一\r\n4,1,第二\r\n4,2,第三\r\n6,1,第四\r\n";
    // Owner read only, so writing Data4.dat fails once the permission override is taken away.
    QVERIFY(QFile::setPermissions(dir.file("Data4.dat"), QFile::ReadOwner));

    QStringList lines;
    int status = 0;
    {
        // Scoped, so the capability is back before the permissions are restored.
        NoPermissionOverride asAnyUser;
        status = importFile(s, "f.csv", file, QDateTime::currentDateTime(), &lines);
    }
    // Restored before any check, since a failing check returns from the test at once.
    QFile::setPermissions(dir.file("Data4.dat"), QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(status, 1);
    const QString said = lines.join('\n');
    QVERIFY2(said.contains("Nothing was imported: Replydeck cannot write \"" +
                           dir.file("Data4.dat") + "\""),
             qPrintable(said));
    QVERIFY2(said.contains("The phrase files are as they were before."), qPrintable(said));
    // Data2.dat, already replaced, is back as it was, and so is the store's memory.
    QCOMPARE(dataFiles(dir.path()), before);
    QCOMPARE(s.PhraseSet2[3], set2slot3);
    QCOMPARE(rd::store::shown(s.PhraseSet4[1]), QString());
    // No change.pending file is left in the folder.
    QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("change.pending"))));
    // The backup was made before anything was written.
    QCOMPARE(QDir(dir.file("backups")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

void TestExchange::keepsTenNewestBackups() {
    TempDataDir dir;
    Store s(dir.path());
    seed(s);
    // A folder of the user's inside backups must survive pruning and not count among those kept.
    QVERIFY(QDir().mkpath(dir.file("backups/mine")));
    const QDateTime start(QDate(2026, 1, 31), QTime(23, 59, 50));
    // i = 0 and 1 share the starting second, i = 2 adds two seconds, and i = 10 to 12 cross
    // midnight.
    for (int i = 0; i < 13; ++i) {
        // The first two in the same second get separate folders; the last
        // three fall on the next day.
        const QDateTime when = start.addSecs(i < 2 ? 0 : i);
        QStringList lines;
        const QByteArray file = Header + QStringLiteral("1,1,第%1次\r\n").arg(i).toUtf8();
        QCOMPARE(importFile(s, "f.csv", file, when, &lines), 0);
    }
    QStringList kept = QDir(dir.file("backups")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QVERIFY(kept.removeOne("mine")); // never anything of the user's
    QCOMPARE(kept.size(), BackupsKept);
    // 13 backups made and ten kept: the three oldest go, among them the '-2' folder made for the
    // repeated second.
    for (const char* gone : {"20260131-235950", "20260131-235950-2", "20260131-235952"})
        QVERIFY2(!kept.contains(gone), gone);
    for (const char* still : {"20260131-235953", "20260131-235959", "20260201-000002"})
        QVERIFY2(kept.contains(still), still);
    // The newest backup holds the slot as it was before the last import.
    const QByteArray previous = rd::store::toGbk(QStringLiteral("第11次"));
    // The folder made by the last import (i = 12) holds slot 1 as import 11 left it, at slot 1's
    // offset 199.
    QCOMPARE(readFile(dir.file("backups/20260201-000002/Data1.dat")).mid(199, previous.size()),
             previous);
}

void TestExchange::backupsPrunedByTimeMade() {
    // Ten backups named after the clock (made while it ran ahead): the one
    // made now is older by name, but it is the newest and is kept.
    TempDataDir dir;
    Store s(dir.path());
    seed(s);
    // Ten folders named for a later time than the import's, so by name each sorts after the new
    // backup.
    for (int i = 0; i < BackupsKept; ++i)
        QVERIFY(QDir().mkpath(dir.file(QStringLiteral("backups/20991231-2359%1").arg(i + 10))));
    QStringList lines;
    const QDateTime now(QDate(2026, 12, 13), QTime(9, 45, 0));
    QCOMPARE(importFile(s, "f.csv", Header + "1,1,x\r\n", now, &lines), 0);
    const QStringList kept = QDir(dir.file("backups")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(kept.size(), BackupsKept);
    QVERIFY2(kept.contains("20261213-094500"), qPrintable(kept.join(' ')));
    // The report names a backup that is there, holding the files.
    QVERIFY2(lines.join('\n').contains(dir.file("backups/20261213-094500/")),
             qPrintable(lines.join('\n')));
    QVERIFY(QFile::exists(dir.file("backups/20261213-094500/Data1.dat")));
    // The oldest made went.
    QVERIFY(!kept.contains("20991231-235910"));
}

void TestExchange::reportListsFirstHundredProblems_data() {
    QTest::addColumn<int>("bad");
    QTest::addColumn<int>("listed");
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("a hundred") << 100 << 100;
    QTest::newRow("a hundred and one") << 101 << 100;
    QTest::newRow("fifty thousand") << 50000 << 100;
}

void TestExchange::reportListsFirstHundredProblems() {
    QFETCH(int, bad);
    QFETCH(int, listed);
    TempDataDir dir;
    Store s(dir.path());
    seed(s);
    QByteArray file = Header;
    // Every line has set 9, so problem k is on line k + 1.
    for (int i = 0; i < bad; ++i)
        file += "9,1,x\r\n";
    QStringList lines;
    QCOMPARE(importFile(s, "f.csv", file, QDateTime::currentDateTime(), &lines), 1);
    // The problems listed, "and N more" when there are more, the closing line.
    const int more = bad > listed ? 1 : 0;
    // Output lines: the listed problems, one 'and N more' line when some are left out, and a
    // closing line.
    QCOMPARE(lines.size(), listed + more + 1);
    QVERIFY(lines.at(listed - 1).startsWith(QStringLiteral("f.csv:%1:").arg(listed + 1)));
    if (more)
        QCOMPARE(lines.at(listed),
                 QStringLiteral("f.csv: … and %1 more problems.").arg(bad - listed));
    // The closing line gives the full count, 50000 in the largest row, while only 100 are listed.
    QVERIFY2(lines.last().contains(QString::number(bad)), qPrintable(lines.last()));
}

void TestExchange::importsIntoOneFolderTakeTurns() {
    // A second import waits for the first and plans against what it wrote,
    // instead of mixing both files.
    TempDataDir dir;
    TempDataDir csvDir;
    Captured first;
    // The export seeds the folder before the lock and the holder's Store use it.
    QCOMPARE(runExport(dir.path(), "-", first.console()), 0);
    QVERIFY(writeFile(csvDir.file("b.csv"), Header + "1,1,second\r\n1,2,second\r\n"));

    std::optional<ImportLock> held;
    // Held in an optional, so the test can release the lock at a point of its choosing.
    held.emplace(dir.path());
    // tryLock(0) takes the lock without waiting; it must be free.
    QVERIFY(held->tryLock(0));
    // Meanwhile the holder writes slot 1 as the other file would.
    Store holder(dir.path());
    seed(holder);
    // Slot 1 already holds the CSV's text, so an import planned after this write changes only slot
    // 2.
    QVERIFY(holder.saveSlot(1, 1, QStringLiteral("second")));

    Captured second;
    std::atomic<bool> done{false};
    int status = -1;
    std::thread command([&] {
        status = runImport(dir.path(), csvDir.file("b.csv"), second.console());
        done = true;
    });
    // 300 ms for the command to finish had it not waited; still running means it is blocked on the
    // lock.
    QTest::qWait(300);
    const bool waited = !done;
    // Releasing the lock lets the waiting import go on; the thread is joined before status is
    // read.
    held.reset();
    command.join();
    QVERIFY2(waited, "the second import did not wait for the first");
    QCOMPARE(status, 0);
    // Planned after the first: only slot 2 was still to change.
    QVERIFY2(second.info.join('\n').contains("1 slot changed"), qPrintable(second.info.join('\n')));
    QCOMPARE(slotText(dir.path(), 1, 2), QStringLiteral("second"));
}

void TestExchange::exportWritesWhereTheUserPoints_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said"); // a part of the command's line
    QTest::newRow("plain file") << "file"
                                << "written to";
    QTest::newRow("link to a synced file") << "link"
                                           << "through the link";
    QTest::newRow("link to a file not made yet") << "dangling"
                                                 << "through the link";
    QTest::newRow("pipe") << "fifo"
                          << "pipe or device";
}

void TestExchange::exportWritesWhereTheUserPoints() {
    // A link stays a link and its target gets the phrases; a pipe gets them
    // directly and stays a pipe.
    QFETCH(QString, kind);
    QFETCH(QString, said);
#ifdef Q_OS_WIN
    if (kind == "link" || kind == "dangling")
        QSKIP("no symbolic links on Windows here: making one needs a privilege, and "
              "QFile::link makes a shortcut");
    if (kind == "fifo") QSKIP("Windows has no named pipes in the file system");
#endif
    TempDataDir dir;
    TempDataDir elsewhere;
    const QString path = elsewhere.file("phrases.csv");
    const QString target = elsewhere.file("synced/phrases.csv");
    QVERIFY(QDir().mkpath(elsewhere.file("synced")));
    if (kind == "link" || kind == "dangling") {
        // link: the target exists with old content; dangling: it does not exist yet.
        if (kind == "link") QVERIFY(writeFile(target, "old content"));
        QVERIFY(QFile::link(target, path));
    } else if (kind == "fifo") {
#ifndef Q_OS_WIN
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    }
    QByteArray piped;
    std::thread reader;
    // Opening a pipe for writing blocks until a reader opens it, so the reader runs in its own
    // thread before the export.
    if (kind == "fifo")
        reader = std::thread([&] {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) piped = f.readAll();
        });
    Captured out;
    const int status = runExport(dir.path(), path, out.console());
    if (reader.joinable()) reader.join();
    QCOMPARE(status, 0);
    QVERIFY2(out.info.join('\n').contains(said), qPrintable(out.info.join('\n')));
    Captured plain;
    // The bytes written to '-' are what every kind of target must receive.
    QCOMPARE(runExport(dir.path(), "-", plain.console()), 0);
    const QFileInfo after(path);
    if (kind == "fifo") {
        QCOMPARE(piped, plain.output);
#ifndef Q_OS_WIN
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
#endif
    } else if (kind == "file") {
        QCOMPARE(readFile(path), plain.output);
    } else {
        // The link is still a link afterwards, and its target holds the phrases.
        QVERIFY(after.isSymLink());
        QCOMPARE(readFile(target), plain.output);
    }
}

void TestExchange::commandsSeedMissingFolder() {
    TempDataDir parent;
    // A path three levels below an existing folder; the export creates and seeds it.
    const QString dataDir = parent.file("not/yet/Replydeck/");
    Captured out;
    QCOMPARE(runExport(dataDir, "-", out.console()), 0);
    QVERIFY(out.errors.isEmpty());
    for (const char* name : {"Data1.dat", "Data5.dat", "Data6.dat", "Mouse.dat"})
        QVERIFY2(QFile::exists(dataDir + name), name);
    QVERIFY(out.output.contains(QStringLiteral("\r\n1,2,你好！\r\n").toUtf8()));
    QVERIFY(out.output.contains(QStringLiteral("\r\n6,3,添加语句-3\r\n").toUtf8()));

    TempDataDir other;
    Captured in;
    // With '-', the CSV is read from the console's input.
    in.input = Header + QStringLiteral("6,3,从标准输入\r\n").toUtf8();
    QCOMPARE(runImport(other.file("new/"), "-", in.console()), 0);
    QVERIFY(in.errors.isEmpty());
    QCOMPARE(slotText(other.file("new/"), 6, 3), QStringLiteral("从标准输入"));
    // Slots the CSV does not name keep their seeded defaults.
    QCOMPARE(slotText(other.file("new/"), 1, 2), QStringLiteral("你好！"));
    QVERIFY2(in.info.join(' ').contains("1 slot changed"), qPrintable(in.info.join('\n')));

    // Export to a file.
    Captured toFile;
    QCOMPARE(runExport(dataDir, parent.file("out.csv"), toFile.console()), 0);
    // Export to a file writes the same bytes as to standard output.
    QCOMPARE(readFile(parent.file("out.csv")), out.output);
}

void TestExchange::commandFailures_data() {
    QTest::addColumn<bool>("exporting");
    QTest::addColumn<QString>("file");       // inside the test's folder
    QTest::addColumn<QByteArray>("content"); // written to the file unless null
    // What each line on standard error holds; %1 is the file's full path.
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("import: every bad row, each with its line")
        << false << "bad.csv"
        << QByteArray(Header + "1,x,a\r\n1,1," + QByteArray(101, 'a') + "\r\n")
        << QStringList{"%1:2: the slot \"x\" is not a number", "%1:3: the text has 101 characters",
                       "Nothing was imported: 2 errors found"};
    QTest::newRow("import: a missing file")
        << false << "nope.csv" << QByteArray() << QStringList{"%1"};
    QTest::newRow("export: a folder that does not exist")
        << true << "no/such/folder/x.csv" << QByteArray() << QStringList{"%1"};
}

void TestExchange::commandFailures() {
    QFETCH(bool, exporting);
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, errors);
    TempDataDir dir;
    const QString path = dir.file(file);
    if (!content.isNull()) QVERIFY(writeFile(path, content));
    Captured out;
    const int status = exporting ? runExport(dir.file("data/"), path, out.console())
                                 : runImport(dir.file("data/"), path, out.console());
    QCOMPARE(status, 1);
    QCOMPARE(out.errors.size(), errors.size());
    for (qsizetype i = 0; i < errors.size(); ++i)
        QVERIFY2(out.errors[i].contains(errors[i].arg(path)), qPrintable(out.errors[i]));
    // A failing command says nothing on the info stream.
    QVERIFY(out.info.isEmpty());
}

void TestExchange::importIsHandedToRunningCopy() {
    TempDataDir dir;
    QVERIFY(writeFile(dir.file("f.csv"), Header + "1,1,x\r\n"));
    QString gotName;
    QByteArray gotFile;
    // The hand-over receives the file name and bytes and returns true, so its status and lines
    // stand for the command's.
    const HandOver running = [&](const QString& name, const QByteArray& file, int* status,
                                 QStringList* lines) {
        gotName = name;
        gotFile = file;
        *status = 1;
        *lines = QStringList{"f.csv:2: from the running copy"};
        return true;
    };
    Captured out;
    QCOMPARE(runImport(dir.file("data/"), dir.file("f.csv"), out.console(), running), 1);
    QCOMPARE(gotName, dir.file("f.csv"));
    QCOMPARE(gotFile, Header + "1,1,x\r\n");
    // With status 1, the running copy's lines come out as errors.
    QCOMPARE(out.errors, QStringList{"f.csv:2: from the running copy"});
    // The running copy did the work: the command touched no data folder.
    QVERIFY(!QDir(dir.file("data")).exists());

    // Returning false means no running copy took the import, so it runs here.
    const HandOver none = [](const QString&, const QByteArray&, int*, QStringList*) {
        return false;
    };
    Captured local;
    QCOMPARE(runImport(dir.file("data/"), dir.file("f.csv"), local.console(), none), 0);
    QCOMPARE(slotText(dir.file("data/"), 1, 1), QStringLiteral("x"));
}

// No display is needed: these tests run with a GUI-less application.
QTEST_GUILESS_MAIN(TestExchange)
#include "tst_exchange.moc"
