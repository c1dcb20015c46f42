// Finding a phrase from the keyboard: matching and order over the default
// phrases, blanks and their filling, the counts file, the hotkey, and the
// find window's sends on the recording desktop.
#include "find/blanks.h"
#include "find/counts.h"
#include "find/finder.h"
#include "find/findform.h"
#include "find/search.h"
#include "integration/tray.h"
#include "library/blb.h"
#include "panel/bl.h"
#include "panel/notices.h"
#include "platform/writetrap.h"
#include "store/gbk.h"
#include "support/harness.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QtTest>

#include <csignal>

#ifdef Q_OS_WIN
#include <QApplication>
#include <QProcess>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace rd;
using rd::test::Harness;

namespace {

// The writer of killBeforeRenameKeepsOldFile: killed with the new counts file
// written and flushed, not renamed.
void saveCountsAndDie(const QString& path) {
    // Loads what the parent saved first, so the new file would hold the old count plus fifty more;
    // the parent later checks that none of these fifty reach Counts.txt.
    find::Counts c(path);
    c.load();
    for (int i = 0; i < 50; ++i)
        c.add(QStringLiteral("谢谢！"));
    // The trap is armed only after the counts are built, just before the save it is meant to end.
    sys::setKillAtWrite(1);
    // When the trap acts, save does not return. If it does return, the child exits with 3 (or main
    // returns 3), and the parent's check for a kill then fails.
    c.save();
}

#ifdef Q_OS_WIN
// Windows has no fork: the writer is this program started again with the
// counts file in its environment.
const char* const CountsWriter = "RD_FIND_COUNTS_WRITER";
#endif

// Handed to the fake desktop as the focused window. The find window must remember it, give it the
// focus back and paste into it.
constexpr quint64 ChatWindow = 0x2a00007; // the window the agent was typing in
// Stored as the store's two click points; an automatic send clicks Point1 and then Point2
// (modeTwoIsTheAutomaticSend).
constexpr QPoint Point1{300, 400};
constexpr QPoint Point2{520, 430};

// The default phrases of sets 1..5 and the library, as the find window has them.
struct Defaults {
    Harness h;
    find::Finder* finder = nullptr;
    Defaults() {
        // Starting up to the panel loads the default phrases into the finder that the tests
        // search.
        h.startToPanel();
        finder = h.prog->finder.get();
    }
    // Turns search's result, indices into phrases() in ranked order, into the phrases' texts, so
    // tests compare plain strings.
    QStringList texts(const QString& query) {
        const auto& phrases = finder->phrases();
        QStringList out;
        for (int i : finder->search(query))
            out << phrases[std::size_t(i)].text;
        return out;
    }
};

// Builds a Phrase the way search and matchWord need it: the case-folded text for Latin words and
// the pinyin spelling for Chinese ones.
find::Phrase phrase(find::Pinyin& py, int set, int slot, const QString& text) {
    return {set, slot, text, text.toCaseFolded(), py.spell(text)};
}

// A program whose find window is open over the chat program.
struct Open {
    Harness h;
    find::Finder* finder = nullptr;
    find::FindForm* window = nullptr;

    // The send mode and both click points go into the store after the start, so every send made
    // below uses them.
    explicit Open(std::int32_t sendMode) {
        h.startToPanel();
        store::Store& s = h.prog->store;
        s.SendMode = sendMode;
        s.Point1X = Point1.x();
        s.Point1Y = Point1.y();
        s.Point2X = Point2.x();
        s.Point2Y = Point2.y();
        finder = h.prog->finder.get();
        h.prog->bl().TimHD->SetEnabled(false);
        // The chat window is focused and given a rectangle before the hotkey. The finder then
        // records it as the previous focus, and the badge test computes from its rectangle.
        h.desk.setFocusedWindow(ChatWindow);
        h.desk.setWindowRect(ChatWindow, QRect(100, 200, 600, 400));
        h.desk.placeCursor(QPoint(640, 480));
        // Clears the desktop's recorded calls so each test counts only what follows. The hotkey
        // press comes after the clear, so its own calls are recorded.
        h.desk.clear();
        h.desk.pressHotkey();
        // Fetched only after the press: before it, window() may be null, as other tests allow.
        window = finder->window();
    }
    // Sets the query directly, with no key events or input method involved.
    void type(const QString& query) { window->setQuery(query); }
    // The window gives the focus back, and the poll for it runs.
    void waitForFocus(int ticks = 1) {
        // Runs focusTick by hand, once per tick, but only while the poll's timer is active; ticks
        // after the poll has ended do nothing.
        for (int i = 0; i < ticks; ++i)
            if (finder->focusTimer.isActive()) finder->focusTick();
    }
    QStringList pastes() const {
        QStringList out;
        for (const auto& p : h.desk.pastes())
            out << p.text;
        return out;
    }
};

// What an input method sends while the agent composes (the letters shown
// in the query, not yet in its text) and when she commits.
void compose(QLineEdit* line, const QString& preedit) {
    // A preedit with no attributes. The line edit shows the letters, but its text stays the
    // committed query.
    QInputMethodEvent e(preedit, {});
    QCoreApplication::sendEvent(line, &e);
}
void commit(QLineEdit* line, const QString& text) {
    // An empty preedit with a commit string, as an input method sends when the agent accepts the
    // letters.
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(line, &e);
}

// The panel's send waits no more (as after the agent's right click), so the
// counts may be stored.
void sendOver(BlForm& bl) {
    // Counts are not written while the panel's send goes on. Stopping these three timers ends the
    // send, so the next saveTick writes.
    bl.TimIF->SetEnabled(false);
    bl.Tim1->SetEnabled(false);
    bl.Tim2->SetEnabled(false);
}

} // namespace

// Each slot builds its own harness or pinyin table, so no row depends on another's state.
class TstFind : public QObject {
    Q_OBJECT
private slots:
    // Every spelling and matching test needs the pinyin table; an empty table fails here once
    // instead of in every row.
    void initTestCase() {
        find::Pinyin py;
        QVERIFY2(py.available(), "the pinyin table is empty");
    }

    // ------------------------------------------------------------- spelling
    void readings_data() {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QStringList>("expected"); // each of these is among them
        QTest::newRow("plain") << "发" << QStringList{"fa"};
        QTest::newRow("u-umlaut both ways") << "绿" << QStringList{"lu", "lv"};
        QTest::newRow("two readings: xing and hang") << "行" << QStringList{"xing", "hang"};
        QTest::newRow("two readings: zhang and chang") << "长" << QStringList{"zhang", "chang"};
        QTest::newRow("every reading of 行") << "行" << QStringList{"xing", "hang", "heng"};
        QTest::newRow("厦 of 厦门 too") << "厦" << QStringList{"sha", "xia"};
        QTest::newRow("every reading of 落") << "落" << QStringList{"luo", "la", "lao"};
        QTest::newRow("了 as le and liao") << "了" << QStringList{"le", "liao"};
        QTest::newRow("ü in a longer syllable") << "略" << QStringList{"lve", "lue"};
        QTest::newRow("嗯 as typed") << "嗯" << QStringList{"en", "n", "ng"};
        QTest::newRow("compatibility ideograph as its unified one")
            << "\uF92C" // 郎, as GBK also holds it
            << QStringList{"lang"};
        QTest::newRow("latin letter") << "E" << QStringList{"e"};
        QTest::newRow("full-width letter") << "Ｍ" << QStringList{"m"};
        QTest::newRow("digit") << "5" << QStringList{"5"};
    }
    void readings() {
        QFETCH(QString, character);
        QFETCH(QStringList, expected);
        find::Pinyin py;
        QStringList got;
        // toUcs4().first() takes the row's single code point as it is, so the compatibility
        // ideograph is looked up under its own value.
        for (const auto& r : py.readings(character.toUcs4().first()))
            got << QString::fromStdString(r);
        // Only containment is checked, since a character may have more readings than the row
        // lists.
        for (const QString& e : expected)
            QVERIFY2(got.contains(e), qPrintable(got.join(',')));
    }

    void punctuationHasNoSpelling() {
        find::Pinyin py;
        // The full-width exclamation mark and the times sign have no reading, so no pinyin query
        // matches them.
        QVERIFY(py.readings(U'！').empty());
        QVERIFY(py.readings(U'×').empty());
        // A character of GBK that no Mandarin reading is given for (a unit
        // made in Japan, "decagram"): found by itself only.
        QVERIFY(py.readings(U'兙').empty());
        // options(0) is the number of readings at the first position; zero means the character is
        // found only by typing it.
        QCOMPARE(py.spell(QStringLiteral("兙")).options(0), 0);
    }

    void everydayReadingFirst_data() {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("rare"); // one reading only dictionaries give
        QTest::newRow("行") << "行"
                            << "xing"
                            << "heng";
        QTest::newRow("厦") << "厦"
                            << "sha"
                            << "xia";
        QTest::newRow("落") << "落"
                            << "luo"
                            << "lao";
        QTest::newRow("还") << "还"
                            << "hai"
                            << "fu";
    }
    void everydayReadingFirst() {
        QFETCH(QString, character);
        QFETCH(QString, first);
        QFETCH(QString, rare);
        find::Pinyin py;
        const find::Spelling s = py.spell(character);
        // The first option at position 0 must be the everyday reading and must be flagged as such.
        QCOMPARE(QString::fromLatin1(s.option(0, 0)), first);
        QVERIFY(s.everyday(0, 0));
        // Searches the options at position 0 for the rare reading; reaching options(0) means it is
        // missing.
        int k = 0;
        while (k < s.options(0) && s.option(0, k) != rare.toStdString())
            ++k;
        QVERIFY2(k < s.options(0), qPrintable(rare));
        // The rare reading is offered but not flagged as everyday, which is what ranks a match
        // needing it lower (everydayReadingsRankFirst).
        QVERIFY(!s.everyday(0, k));
    }

    void everyGbkIdeographIsSpelled() {
        // Decoded by the program's own code-page converter: each of its
        // ideographs but the few with no Mandarin reading has a spelling.
        find::Pinyin py;
        int ideographs = 0;
        QString unspelled;
        // Walks every lead and trail byte of GBK's two-byte range. Pairs that decode to anything
        // but one character, or to a character that is not a Han letter, are skipped.
        for (int lead = 0x81; lead <= 0xfe; ++lead)
            for (int trail = 0x40; trail <= 0xfe; ++trail) {
                const char bytes[2]{char(lead), char(trail)};
                const QString c =
                    store::gbk::decode(QByteArrayView(bytes, 2), store::gbk::active());
                if (c.size() != 1 || c.at(0).script() != QChar::Script_Han || !c.at(0).isLetter())
                    continue;
                ++ideographs;
                if (py.readings(c.at(0).unicode()).empty()) unspelled += c;
            }
        // The floor on decoded ideographs keeps a broken converter, which would decode few of
        // them, from passing with an empty list of unspelled ones.
        QVERIFY2(ideographs > 20900, qPrintable(QString::number(ideographs)));
        // On failure the unspelled characters themselves are printed.
        QVERIFY2(unspelled.size() <= 30, qPrintable(unspelled));
    }

    // ---------------------------------------------------- matching and order
    void firstMatch_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("first");
        QTest::newRow("initials") << "nh"
                                  << "你好！";
        QTest::newRow("full pinyin") << "xiexie"
                                     << "谢谢！";
        QTest::newRow("syllables as words") << "xie xie"
                                            << "谢谢！";
        QTest::newRow("Chinese substring") << "谢谢"
                                           << "谢谢！";
        QTest::newRow("syllable and initial mixed") << "xiex"
                                                    << "谢谢！";
    }
    // A fresh harness per row, so no count from another row changes the order.
    void firstMatch() {
        QFETCH(QString, query);
        QFETCH(QString, first);
        Defaults d;
        const QStringList got = d.texts(query);
        QVERIFY2(!got.isEmpty(), "no match");
        QCOMPARE(got.first(), first);
    }

    void everyPhraseWithFahuo_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("initials") << "fh";
        QTest::newRow("full") << "fahuo";
        QTest::newRow("two words") << "fa huo";
        QTest::newRow("Chinese") << "发货";
    }
    void everyPhraseWithFahuo() {
        QFETCH(QString, query);
        Defaults d;
        const QStringList got = d.texts(query);
        // Counts the default phrases holding 发货 and requires each of them in the result, so none
        // is missed.
        int holding = 0;
        for (const auto& p : d.finder->phrases()) {
            if (!p.text.contains(QStringLiteral("发货"))) continue;
            ++holding;
            QVERIFY2(got.contains(p.text), qPrintable(p.text));
        }
        // At least three such phrases exist, so the check is not empty.
        QVERIFY(holding >= 3);
        // Only the joined full pinyin "fahuo" and the Chinese "发货" are held to the two characters
        // standing side by side. The spaced query and the initials are checked for coverage only.
        if (!query.contains(QLatin1Char(' ')) && query != QLatin1String("fh")) {
            // In one word the syllables must follow each other: 发 then 货.
            for (const QString& t : got)
                QVERIFY2(t.contains(QStringLiteral("发货")), qPrintable(t));
        }
    }

    void latinIsCaseInsensitive() {
        Defaults d;
        // The lowercase result is the reference; upper and mixed case must give the same list in
        // the same order.
        const QStringList lower = d.texts(QStringLiteral("ems"));
        QCOMPARE(d.texts(QStringLiteral("EMS")), lower);
        QCOMPARE(d.texts(QStringLiteral("Ems")), lower);
        int holding = 0;
        for (const auto& p : d.finder->phrases())
            if (p.text.contains(QStringLiteral("EMS"))) {
                ++holding;
                QVERIFY(lower.contains(p.text));
            }
        // Exactly two default phrases hold "EMS", and both must be found.
        QCOMPARE(holding, 2);
    }

    void mixedQueryNarrows() {
        Defaults d;
        // Pinyin and Latin in one query: every word must match.
        const QStringList got = d.texts(QStringLiteral("shentong ems"));
        // Exactly one default phrase matches both "shentong" and "ems".
        QCOMPARE(got, QStringList{QStringLiteral(
                          "申通不可以到达的地区，我们一般改发为EMS，但是需要您补一下邮费哦。")});
        // Initials together with the Latin word find the same phrase, and the Latin word removes
        // some of what "st" alone finds.
        const QStringList initials = d.texts(QStringLiteral("st EMS"));
        QVERIFY(initials.contains(got.first()));
        QVERIFY(initials.size() < d.texts(QStringLiteral("st")).size());
    }

    void nothingMatches() {
        Defaults d;
        QVERIFY(d.texts(QStringLiteral("qqqqqq")).isEmpty());
        // One word that matches nothing empties the whole result, though "xiexie" alone matches.
        QVERIFY(d.texts(QStringLiteral("xiexie zzzzz")).isEmpty());
        QVERIFY(d.texts(QStringLiteral("不存在的话")).isEmpty());
    }

    void emptyPhrasesNeverShow() {
        Defaults d;
        // An empty query lists the phrases, and none of those listed is blank.
        const QStringList all = d.texts(QString());
        QVERIFY(!all.isEmpty());
        for (const QString& t : all)
            QVERIFY(!t.trimmed().isEmpty());
        // The library's three sample rows are there, the 97 empty ones not.
        int library = 0;
        // Set 6 is the library.
        for (const auto& p : d.finder->phrases())
            library += p.set == 6 ? 1 : 0;
        QCOMPARE(library, 3);
    }

    void otherReadingsMatch_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::newRow("yinhang") << "开户银行"
                                 << "yinhang";
        QTest::newRow("yinxing too") << "开户银行"
                                     << "yinxing";
        QTest::newRow("changdu") << "长度"
                                 << "changdu";
        QTest::newRow("lv") << "绿色"
                            << "lvse";
        QTest::newRow("lu") << "绿色"
                            << "luse";
        QTest::newRow("across Latin") << "EMS快递"
                                      << "emskd";
        QTest::newRow("厦门 as xiamen") << "厦门仓发货"
                                        << "xiamen";
        QTest::newRow("厦门 as shamen") << "厦门仓发货"
                                        << "shamen";
        QTest::newRow("落下 as laxia") << "东西落下了"
                                       << "laxia";
        QTest::newRow("落下 as luoxia") << "东西落下了"
                                        << "luoxia";
        QTest::newRow("落下 by initials") << "东西落下了"
                                          << "lx";
        QTest::newRow("行 as heng") << "道行"
                                    << "daoheng";
    }
    void otherReadingsMatch() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        find::Pinyin py;
        // Each row builds its one phrase and asks only that the query match it in some way.
        QVERIFY(find::matchWord(phrase(py, 1, 1, text), query) != find::Match::None);
    }

    void order() {
        // Most sent, then starting with the match, then shorter, then set and row.
        find::Pinyin py;
        // Traced for "nh" with no counts: 3 and 2 both start with the match and have three
        // characters, so set 1 comes before the library's set 6. Next comes 1 with four
        // characters, then the longer 4, then 0, whose match is inside. 5 does not match and is
        // left out.
        std::vector<find::Phrase> ps{
            phrase(py, 2, 5, QStringLiteral("请问您好吗")),       // 0: inside, long
            phrase(py, 1, 9, QStringLiteral("您好，亲")),         // 1: start, 4
            phrase(py, 6, 1, QStringLiteral("您好！")),           // 2: start, 3, library
            phrase(py, 1, 3, QStringLiteral("您好啊")),           // 3: start, 3, set 1
            phrase(py, 3, 7, QStringLiteral("你好呀，很久没见")), // 4: start, long
            phrase(py, 4, 2, QStringLiteral("谢谢")),             // 5: no match
        };
        auto none = [](const QString&) { return 0; };
        QCOMPARE(find::search(ps, QStringLiteral("nh"), none), (QList<int>{3, 2, 1, 4, 0}));
        // Two sends of phrase 0 put it first, above every phrase that starts with the match.
        auto sent = [](const QString& t) { return t == QStringLiteral("请问您好吗") ? 2 : 0; };
        QCOMPARE(find::search(ps, QStringLiteral("nh"), sent), (QList<int>{0, 3, 2, 1, 4}));
        // A second word that matches nothing empties the result.
        QCOMPARE(find::search(ps, QStringLiteral("nh zzz"), none), QList<int>{});
    }

    void everydayReadingsRankFirst() {
        // At the same count, a phrase that the characters' everyday readings
        // spell comes before one that needs a reading only dictionaries give,
        // though it is longer.
        find::Pinyin py;
        std::vector<find::Phrase> ps{
            phrase(py, 1, 1, QStringLiteral("厦门")),       // 0: xia is rare for 厦
            phrase(py, 1, 2, QStringLiteral("夏门口见面")), // 1: xia men, everyday
            phrase(py, 1, 3, QStringLiteral("谢谢")),       // 2: no match
        };
        auto none = [](const QString&) { return 0; };
        // For "xiamen", phrase 1 (five characters, all everyday readings) ranks before phrase 0
        // (two characters), whose 厦 needs the rare xia. The initials "xm" rank the two the same
        // way.
        QCOMPARE(find::search(ps, QStringLiteral("xiamen"), none), (QList<int>{1, 0}));
        QCOMPARE(find::search(ps, QStringLiteral("xm"), none), (QList<int>{1, 0}));
        // "shamen" spells 厦门 with the everyday sha, and nothing in phrase 1, so phrase 0 alone
        // matches.
        QCOMPARE(find::search(ps, QStringLiteral("shamen"), none), (QList<int>{0}));
        // Typed as text it is no guess at a reading: shorter first again.
        QCOMPARE(find::search(ps, QStringLiteral("门"), none), (QList<int>{0, 1}));
        // A count still ranks above everything.
        auto sent = [](const QString& t) { return t == QStringLiteral("厦门") ? 1 : 0; };
        QCOMPARE(find::search(ps, QStringLiteral("xiamen"), sent), (QList<int>{0, 1}));
    }

    void places() {
        QCOMPARE(find::place(3, 12), QStringLiteral("3-12"));
        // Set 6 is shown with 备 in place of its number.
        QCOMPARE(find::place(6, 45), QStringLiteral("备-45"));
    }

    // --------------------------------------------------------------- blanks
    void blanksOfEveryDefaultPhrase() {
        // Every default phrase holding a blank, with its blanks in order.
        // The tildes of 3-3 ("哦~您的眼光") and 4-26 ("恳请谅解~~~谢谢哦")
        // trail a word and are none.
        const QMap<QString, QStringList> expected{
            {"1-21", {"******"}}, {"2-2", {"×××", "×××"}}, {"3-5", {"×××", "×××", "~"}},
            {"3-6", {"×××"}},     {"3-10", {"×××"}},       {"3-18", {"×××"}},
            {"3-26", {"×××"}},    {"3-27", {"~~"}},        {"4-13", {"×××"}},
            {"4-15", {"×××"}},    {"5-18", {"***"}},
        };
        Defaults d;
        QMap<QString, QStringList> found;
        // Gathers the blanks of every default phrase under its place. Comparing the two QMaps
        // fails on a missing phrase, an extra one or blanks in another order.
        for (const auto& p : d.finder->phrases()) {
            QStringList blanks;
            for (const auto& piece : find::splitBlanks(p.text))
                if (piece.blank) blanks << piece.text;
            if (!blanks.isEmpty()) found.insert(find::place(p.set, p.slot), blanks);
        }
        QCOMPARE(found, expected);
    }

    // Everyday phrases: the blanks an agent fills and the tildes that only
    // make a phrase sound friendly. Pieces are listed in order, a blank in
    // brackets; text next to text is one piece.
    void blankRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("blanks");
        QTest::addColumn<QStringList>("pieces");
        // Each row gives its pieces as UTF-8 literals, turned here into a QStringList. The blank
        // count is given apart from the pieces, so the two are checked against each other.
        const auto row = [](const char* name, const char* text, int blanks,
                            std::initializer_list<const char*> pieces) {
            QStringList list;
            for (const char* p : pieces)
                list << QString::fromUtf8(p);
            QTest::newRow(name) << QString::fromUtf8(text) << blanks << list;
        };
        // A tilde that trails a word.
        row("address", "亲～", 0, {"亲～"});
        row("two at the end", "好的～～", 0, {"好的～～"});
        row("ASCII tilde at the end", "在的~", 0, {"在的~"});
        row("before more words", "亲～请稍等", 0, {"亲～请稍等"});
        row("before punctuation", "亲~~，在的", 0, {"亲~~，在的"});
        row("before a space", "嗯嗯~ 马上帮您查", 0, {"嗯嗯~ 马上帮您查"});
        row("three between words", "恳请谅解~~~谢谢哦", 0, {"恳请谅解~~~谢谢哦"});
        row("after a Latin word", "OK~收到", 0, {"OK~收到"});
        row("both kinds trailing", "好哒~～", 0, {"好哒~～"});
        row("range of days", "预计3~5天送达", 0, {"预计3~5天送达"});
        // A tilde where a value goes.
        row("after 是", "您的订单号是~，请核对", 1, {"您的订单号是", "[~]", "，请核对"});
        row("after a colon", "运单号：～～～", 1, {"运单号：", "[～～～]"});
        row("after 为", "退款金额为~", 1, {"退款金额为", "[~]"});
        row("before a counter", "共~件", 1, {"共", "[~]", "件"});
        row("at the start", "~元", 1, {"[~]", "元"});
        row("discount", "给您打个～折吧", 1, {"给您打个", "[～]", "折吧"});
        row("agent's number", "我是~~号客服", 1, {"我是", "[~~]", "号客服"});
        row("between spaces", "单号 ～ 已发出", 1, {"单号 ", "[～]", " 已发出"});
        row("date", "~月~日发货", 2, {"[~]", "月", "[~]", "日发货"});
        row("percent", "优惠~％", 1, {"优惠", "[~]", "％"});
        row("amount and a friendly end", "满~元包邮哦亲～", 1, {"满", "[~]", "元包邮哦亲～"});
        row("two values", "金额为~，运费~元", 2, {"金额为", "[~]", "，运费", "[~]", "元"});
        row("tilde kinds apart", "~～", 2, {"[~]", "[～]"});
        // Times signs and stars.
        row("one times sign", "打×折", 1, {"打", "[×]", "折"});
        row("one star is no blank", "5*3", 0, {"5*3"});
        row("two stars", "我是**号", 1, {"我是", "[**]", "号"});
        row("at both ends", "×好*** ", 2, {"[×]", "好", "[***]", " "});
        row("friendly tilde before a times blank", "亲~~一共是×××元", 1,
            {"亲~~一共是", "[×××]", "元"});
        row("none", "你好！", 0, {"你好！"});
    }
    void blankRules() {
        QFETCH(QString, text);
        QFETCH(int, blanks);
        QFETCH(QStringList, pieces);
        const QList<find::Piece> split = find::splitBlanks(text);
        QStringList got;
        // Blanks are printed in brackets, so a row compares one list of strings; the count from
        // blankCount must agree with it.
        for (const auto& p : split)
            got << (p.blank ? QLatin1Char('[') + p.text + QLatin1Char(']') : p.text);
        QCOMPARE(got, pieces);
        QCOMPARE(find::blankCount(split), blanks);
    }

    void fillText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("filled");
        QTest::newRow("one") << "一共是×××元" << QStringList{"58"} << "一共是58元";
        QTest::newRow("two") << "满×××元包邮，打×××折" << QStringList{"99", "8"}
                             << "满99元包邮，打8折";
        QTest::newRow("empty keeps the blank")
            << "满×××元打×××折" << QStringList{"", "8"} << "满×××元打8折";
        QTest::newRow("missing keeps the blank") << "我是***号" << QStringList{} << "我是***号";
        QTest::newRow("value with blank characters") << "打~折" << QStringList{"**"} << "打**折";
    }
    void fillText() {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QFETCH(QString, filled);
        // fill gives the values to the blanks in order. An empty or missing value leaves that
        // blank's own text, and a value made of blank characters goes in as it is, without being
        // split again.
        QCOMPARE(find::fill(find::splitBlanks(text), values), filled);
    }

    // --------------------------------------------------------------- counts
    void countsRoundTrip() {
        test::TempDataDir dir;
        const QString path = dir.file(QStringLiteral("Counts.txt"));
        find::Counts c(path);
        // Tab, backslash, newline and carriage return are the characters a line-per-entry file
        // must escape to read them back unchanged.
        const QString odd = QStringLiteral("a\tb\\n\nc\r");
        c.add(QStringLiteral("你好！"));
        c.add(QStringLiteral("你好！"));
        c.add(odd);
        // The last values include an empty string and the odd text, so both must survive the file.
        c.setLastValues(QStringLiteral("一共是×××元"), {QStringLiteral("58"), QString(), odd});
        // add and setLastValues mark the counts as changed, and a successful save clears the mark.
        QVERIFY(c.dirty());
        QVERIFY(c.save());
        QVERIFY(!c.dirty());

        find::Counts back(path);
        QVERIFY(back.load());
        QCOMPARE(back.count(QStringLiteral("你好！")), 2);
        QCOMPARE(back.count(odd), 1);
        QCOMPARE(back.count(QStringLiteral("谢谢！")), 0);
        QCOMPARE(back.lastValues(QStringLiteral("一共是×××元")),
                 (QStringList{QStringLiteral("58"), QString(), odd}));
        // Writing what was read back gives the same content, so nothing was lost or changed on the
        // way.
        QCOMPARE(back.serialise(), c.serialise());
        QVERIFY(test::readFile(path).startsWith("Replydeck counts 1\n"));
    }

    void damagedFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("other header") << QByteArray("Counts 2\n3\t你好！\n");
        QTest::newRow("count not a number") << QByteArray("Replydeck counts 1\nx\t你好！\n");
        QTest::newRow("negative count") << QByteArray("Replydeck counts 1\n-3\t你好！\n");
        QTest::newRow("no text") << QByteArray("Replydeck counts 1\n3\n");
        QTest::newRow("bad escape") << QByteArray("Replydeck counts 1\n3\ta\\q\n");
        QTest::newRow("not UTF-8") << QByteArray("Replydeck counts 1\n3\t\xc4\xe3\n");
        QTest::newRow("count too big") << QByteArray("Replydeck counts 1\n99999999999\t你好！\n");
    }
    void damagedFile() {
        QFETCH(QByteArray, bytes);
        // Counts.txt is written before the start, so the program reads the damaged file during
        // startToPanel.
        Harness h;
        QVERIFY(test::writeFile(h.dir.file(QStringLiteral("Counts.txt")), bytes));
        h.startToPanel();
        QVERIFY(!h.prog->ended);
        // A damaged counts file is not an error the agent is shown; the program runs on with no
        // counts.
        QVERIFY(h.errors.isEmpty());
        find::Finder& f = *h.prog->finder;
        QCOMPARE(f.counts().count(QStringLiteral("你好！")), 0);
        // Nothing else is lost: the phrases are there and a send counts again.
        QCOMPARE(store::shown(h.prog->store.PhraseSet1[2]), QStringLiteral("你好！"));
        // A send from the panel counts from zero, since nothing of the damaged file was kept.
        h.prog->bl().SendPhrase(QStringLiteral("你好！"), 0, 0);
        QCOMPARE(f.counts().count(QStringLiteral("你好！")), 1);
    }

    void missingFileIsZero() {
        test::TempDataDir dir;
        find::Counts c(dir.file(QStringLiteral("Counts.txt")));
        // A missing file loads as empty counts and load returns true, unlike the unreadable files
        // of unreadableCountsAreNeverReplaced.
        QVERIFY(c.load());
        QCOMPARE(c.count(QStringLiteral("你好！")), 0);
    }

    void killBeforeRenameKeepsOldFile() {
        test::TempDataDir dir;
        const QString path = dir.file(QStringLiteral("Counts.txt"));
        // The parent's file holds one count of 你好！; the child adds fifty 谢谢！ that must never
        // arrive.
        find::Counts old(path);
        old.add(QStringLiteral("你好！"));
        QVERIFY(old.save());
        const QByteArray before = test::readFile(path);

#ifdef Q_OS_WIN
        // The child is this test program started again. main sees CountsWriter in its environment
        // and runs saveCountsAndDie instead of the tests.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(CountsWriter), path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        // The child has two minutes at most to start and be ended.
        QVERIFY2(child.waitForFinished(120000), qPrintable(child.errorString()));
        // platform/win/files.cpp ends the process with TerminateProcess and
        // status 9, as a forced end would.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 9);
#else
        // The forked child runs only saveCountsAndDie. _exit ends it without running exit handlers
        // or Qt's cleanup in the copied process.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            saveCountsAndDie(path);
            _exit(3);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // A child killed by SIGKILL, not one that exited with 3, proves that the trap ended the
        // save.
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGKILL);
#endif
        // The file is byte for byte what it was, and it still loads.
        QCOMPARE(test::readFile(path), before);
        find::Counts back(path);
        QVERIFY(back.load());
        QCOMPARE(back.count(QStringLiteral("你好！")), 1);
        QCOMPARE(back.count(QStringLiteral("谢谢！")), 0);
        // The dead writer's temporary file goes with the next write.
        QCOMPARE(QDir(dir.path())
                     .entryList({QStringLiteral(".Counts.txt.*")}, QDir::Files | QDir::Hidden)
                     .size(),
                 1);
        // Adding one count makes the next save write, and a successful save clears every hidden
        // file matching .Counts.txt.*.
        back.add(QStringLiteral("谢谢！"));
        QVERIFY(back.save());
        QVERIFY(QDir(dir.path())
                    .entryList({QStringLiteral(".Counts.txt.*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    }

    // A counts file out of reach at start (a link into a synced folder not
    // mounted yet, something else under its name for a moment) is never
    // replaced by this run's counts: they wait beside it and are added to it
    // once it can be read.
    void unreadableCountsAreNeverReplaced_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("link to a folder not mounted yet") << QStringLiteral("link");
        QTest::newRow("a folder in its place") << QStringLiteral("folder");
        QTest::newRow("a pipe in its place") << QStringLiteral("fifo");
    }

    void unreadableCountsAreNeverReplaced() {
        QFETCH(QString, obstacle);
#ifdef Q_OS_WIN
        if (obstacle == QLatin1String("link"))
            QSKIP("no symbolic links on Windows here: making one needs a privilege, and "
                  "QFile::link makes a shortcut");
        if (obstacle == QLatin1String("fifo"))
            QSKIP("Windows has no named pipes in the file system");
#endif
        test::TempDataDir dir;
        const QString path = dir.file(QStringLiteral("Counts.txt"));
        // sync is not created until the real file comes back below, so a link into it dangles
        // until then.
        const QString mount = dir.file(QStringLiteral("sync"));
        const QByteArray stored = "Replydeck counts 1\n7\t谢谢！\n";
        QString real = path;
        if (obstacle == QLatin1String("link")) {
            // The link points inside the missing folder; real is where the file will appear once
            // sync exists.
            QVERIFY(QFile::link(mount + QStringLiteral("/Counts.txt"), path));
            real = mount + QStringLiteral("/Counts.txt");
        } else if (obstacle == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else {
#ifndef Q_OS_WIN
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
        }

        find::Counts c(path);
        // load fails and unread records it; from then on save must not write over the path.
        QVERIFY(!c.load());
        QVERIFY(c.unread());
        c.add(QStringLiteral("你好！"));
        c.add(QStringLiteral("你好！"));
        QString why;
        // The save fails but keeps this run's counts at keptPath, which the message names in
        // native separators.
        QVERIFY(!c.save(&why));
        QVERIFY2(why.contains(QDir::toNativeSeparators(c.keptPath())), qPrintable(why));
        QVERIFY(QFileInfo::exists(c.keptPath()));

        // A new run meanwhile still counts what the first kept aside.
        {
            // A second Counts on the same path, as another run would make, fails to load the file
            // yet counts the two kept aside.
            find::Counts next(path);
            QVERIFY(!next.load());
            QCOMPARE(next.count(QStringLiteral("你好！")), 2);
        }

        // The real file comes back.
        if (obstacle == QLatin1String("link")) {
            // Creating sync makes the link resolve; for the other obstacles, removing them frees
            // the path.
            QVERIFY(QDir().mkdir(mount));
        } else if (obstacle == QLatin1String("folder")) {
            QVERIFY(QDir().rmdir(path));
        } else {
            QVERIFY(QFile::remove(path));
        }
        // The real file arrives with seven 谢谢！, written from elsewhere.
        QVERIFY(test::writeFile(real, stored));
        c.add(QStringLiteral("你好！"));
        // Traced: the seven 谢谢！ in the real file stay, and 你好！ adds the 2 kept aside to the 1 just
        // made, for 3. The kept file is then gone.
        QVERIFY(c.save());
        QVERIFY(!c.unread());
        QVERIFY(!QFileInfo::exists(c.keptPath()));
        // A save through a link leaves the link in place.
        if (obstacle == QLatin1String("link")) QVERIFY(QFileInfo(path).isSymLink());
        find::Counts back(path);
        QVERIFY(back.load());
        QCOMPARE(back.count(QStringLiteral("谢谢！")), 7);
        QCOMPARE(back.count(QStringLiteral("你好！")), 3);
    }

    void countsBelongToTheText() {
        Harness h;
        h.startToPanel();
        find::Finder& f = *h.prog->finder;
        BlForm& bl = h.prog->bl();
        // These panel calls send 你好！ and count it at once, before any save.
        bl.An_MouseDown(1);
        bl.L1_MouseMove(2);
        bl.L1_MouseDown(2); // "你好！"
        QCOMPARE(f.counts().count(QStringLiteral("你好！")), 1);
        // The library's rows count as well.
        h.prog->blB().L1_MouseDown(1);
        QCOMPARE(f.counts().count(QStringLiteral("添加语句-1")), 1);
        // Edited to another text: that text starts at zero, and the old one
        // is not stored any more.
        QVERIFY(h.prog->store.saveSlot(1, 2, QStringLiteral("您好呀！")));
        // Counts follow the text, not the slot, so the new text starts with no count of its own.
        QCOMPARE(f.counts().count(QStringLiteral("您好呀！")), 0);
        // sendOver comes first, since counts are not written while the panel's send goes on.
        sendOver(bl);
        f.saveTick();
        find::Counts stored(f.counts().path());
        QVERIFY(stored.load());
        // After the edit no phrase holds 你好！, so its count stays out of the file; the library's
        // text is still a phrase and keeps its 1.
        QCOMPARE(stored.count(QStringLiteral("你好！")), 0);
        QCOMPARE(stored.count(QStringLiteral("添加语句-1")), 1);
    }

    void manualSendStoresTheCountBeforeTheWait() {
        // Send mode 1 waits for the agent's click, maybe until a logout: the
        // count is on disk before the wait begins, with no timer run.
        Harness h;
        // The mode is set both before and after the start, so mode 1 holds whatever the start
        // loads into the store.
        h.prog->store.SendMode = 1;
        h.startToPanel();
        h.prog->store.SendMode = 1;
        BlForm& bl = h.prog->bl();
        bl.An_MouseDown(1);
        bl.L1_MouseMove(2);
        bl.L1_MouseDown(2);           // "你好！"
        // The count is read from disk while the send still waits, with no saveTick called.
        QVERIFY(bl.TimIF->Enabled()); // waiting for the click
        find::Counts stored(h.prog->finder->counts().path());
        QVERIFY(stored.load());
        QCOMPARE(stored.count(QStringLiteral("你好！")), 1);
    }

    // A library that could not be read at start: its phrases' counts are not
    // taken for counts of phrases edited away.
    void unreadableLibraryKeepsItsCounts() {
        Harness h;
        const QString library = h.dir.file(QStringLiteral("Data6.dat"));
        find::Counts earlier(h.dir.file(QStringLiteral("Counts.txt")));
        for (int i = 0; i < 3; ++i)
            earlier.add(QStringLiteral("库里的短语"));
        QVERIFY(earlier.save());
        // A folder named Data6.dat makes the library unreadable, which BackupRead reports as
        // false.
        QVERIFY(QDir().mkdir(library));
        h.startToPanel();
        QVERIFY(!h.prog->store.BackupRead);
        find::Finder& f = *h.prog->finder;
        // A send changes the counts, so the save below writes the file at all.
        h.prog->bl().SendPhrase(QStringLiteral("你好！"), 0, 0);
        sendOver(h.prog->bl());
        f.saveTick();
        find::Counts stored(f.counts().path());
        QVERIFY(stored.load());
        // The three counts of the library phrase survive. An unread library's texts cannot be told
        // apart from texts edited away, so their counts are kept.
        QCOMPARE(stored.count(QStringLiteral("库里的短语")), 3);
        QCOMPARE(stored.count(QStringLiteral("你好！")), 1);
    }

    // The counts file is not written while a send goes on; a second later.
    void countsWaitForASendToEnd_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("automatic send") << 2;
        QTest::newRow("paste once the focus is back") << 1;
    }
    void countsWaitForASendToEnd() {
        QFETCH(int, mode);
        // Open sets the send mode; Enter on "nh" then sends 你好！ and counts it.
        Open o(mode);
        o.type(QStringLiteral("nh"));
        o.window->enter();
        const QString path = o.finder->counts().path();
        // A saveTick during the send writes nothing and keeps the save timer running to try again.
        o.finder->saveTick();
        QVERIFY(!QFile::exists(path));
        QVERIFY(o.finder->saveTimer.isActive());
        // The send ends.
        BlForm& bl = o.h.prog->bl();
        // Tim2_Timer is ticked until the send ends, eight times at most. waitForFocus(1) then lets
        // mode 1 paste, since the chat window is still the focused one.
        for (int i = 0; i < 8 && bl.Tim2->Enabled(); ++i)
            bl.Tim2_Timer();
        o.waitForFocus(1);
        QVERIFY(!bl.Tim2->Enabled());
        QVERIFY(!o.finder->focusTimer.isActive());
        // Only now, with no send and no focus poll left, does the tick write the file.
        o.finder->saveTick();
        find::Counts stored(path);
        QVERIFY(stored.load());
        QCOMPARE(stored.count(QStringLiteral("你好！")), 1);
    }

    void countsStoredAtMostOnceASecondAndAtExit() {
        Harness h;
        h.startToPanel();
        // Automatic sends; send mode 1 stores before its wait for the click
        // (manualSendStoresTheCountBeforeTheWait).
        h.prog->store.SendMode = 2;
        find::Finder& f = *h.prog->finder;
        const QString path = f.counts().path();
        BlForm& bl = h.prog->bl();
        bl.SendPhrase(QStringLiteral("你好！"), 0, 0);
        // Not inside the send: the file comes a second later.
        QVERIFY(!QFile::exists(path));
        QVERIFY(f.saveTimer.isActive());
        // Saves are spaced one second apart.
        QCOMPARE(f.saveTimer.interval(), 1000);
        bl.SendPhrase(QStringLiteral("你好！"), 0, 0);
        // The timer is stopped and its tick run by hand once the send is over, so both sends land
        // in one file, as a count of 2.
        f.saveTimer.stop();
        sendOver(bl);
        f.saveTick();
        find::Counts stored(path);
        QVERIFY(stored.load());
        QCOMPARE(stored.count(QStringLiteral("你好！")), 2);
        // A send just before exit is stored by the exit.
        bl.SendPhrase(QStringLiteral("谢谢！"), 0, 0);
        // end(0) writes the pending 谢谢！ with no timer involved.
        h.prog->end(0);
        QVERIFY(stored.load());
        QCOMPARE(stored.count(QStringLiteral("谢谢！")), 1);
        // The next run orders by them.
        h.make();
        // The program made again by make works on the same folder, and its start reads the stored
        // counts.
        h.startToPanel();
        QCOMPARE(h.prog->finder->counts().count(QStringLiteral("你好！")), 2);
    }

    void mostSentComesFirst() {
        Defaults d;
        const QString thanks = QStringLiteral("感谢您的提醒、谢谢您的建议。");
        // Before any sends the thanks phrase is not the top hit for "xiexie"; three sends put it
        // first.
        QVERIFY(d.texts(QStringLiteral("xiexie")).first() != thanks);
        for (int i = 0; i < 3; ++i)
            d.h.prog->bl().SendPhrase(thanks, 0, 0);
        QCOMPARE(d.texts(QStringLiteral("xiexie")).first(), thanks);
    }

    // --------------------------------------------------------------- hotkey
    void hotkeyGrabbed_data() {
        QTest::addColumn<QString>("setting"); // the file's line; empty: none written
        QTest::addColumn<QString>("grabbed");
        QTest::newRow("default") << ""
                                 << "Ctrl+Alt+Space";
        QTest::newRow("from the settings file") << "hotkey=Ctrl+Shift+F"
                                                << "Ctrl+Shift+F";
        // A comma is a key, not a list: written by hand, or quoted by QSettings.
        QTest::newRow("comma by hand") << "hotkey=Ctrl+Alt+,"
                                       << "Ctrl+Alt+,";
        QTest::newRow("comma quoted") << "hotkey=\"Ctrl+Alt+,\""
                                      << "Ctrl+Alt+,";
    }
    void hotkeyGrabbed() {
        QFETCH(QString, setting);
        QFETCH(QString, grabbed);
        Harness h;
        if (!setting.isEmpty()) {
            // The settings file's folder may not exist yet, so it is created before the one line
            // under [General] is written.
            QVERIFY(QDir().mkpath(QFileInfo(h.prog->settingsFile).absolutePath()));
            QVERIFY(
                rd::test::writeFile(h.prog->settingsFile, "[General]\n" + setting.toUtf8() + '\n'));
        }
        h.startToPanel();
        // The fake desktop records which key was grabbed, and a usable key brings no notice.
        QCOMPARE(h.desk.grabbedHotkey(), grabbed);
        QVERIFY(h.notices.isEmpty());
        QVERIFY(h.desk.pressHotkey());
        QVERIFY(h.prog->finder->window()->isVisible());
        h.prog->end(0);
        // Ending the program releases the grab.
        QVERIFY(h.desk.grabbedHotkey().isEmpty());
    }

    void hotkeyTakenGivesOneClearMessage_data() {
        QTest::addColumn<QString>("setting");
        QTest::newRow("held by another program") << "Ctrl+Alt+Space";
        QTest::newRow("not a key") << "Ctrl+Nonsense+";
    }
    void hotkeyTakenGivesOneClearMessage() {
        QFETCH(QString, setting);
        Harness h;
        {
            // Written through QSettings, whose object is destroyed at the brace, so the file is on
            // disk before the start.
            QSettings s(h.prog->settingsFile, QSettings::IniFormat);
            s.setValue(QStringLiteral("hotkey"), setting);
        }
        // Ctrl+Alt+Space is held elsewhere. The "not a key" row's setting differs from it, yet it
        // must bring the same single notice.
        h.desk.setHotkeyTaken(QStringLiteral("Ctrl+Alt+Space"));
        h.startToPanel();
        // Exactly one notice, naming the setting's value, the key's name in quotes and the file,
        // so the agent knows what to change.
        QCOMPARE(h.notices.size(), 1);
        const QString m = h.notices.first();
        QVERIFY2(m.contains(setting), qPrintable(m));
        QVERIFY2(m.contains(QStringLiteral("\"hotkey\"")), qPrintable(m));
        QVERIFY2(m.contains(h.prog->settingsFile), qPrintable(m));
        QVERIFY(h.errors.isEmpty());
        // The program goes on without it.
        QVERIFY(!h.prog->ended);
        QVERIFY(h.prog->bl().isVisible());
        // No hotkey was grabbed, so pressing it does nothing, while finder->open still opens the
        // window.
        QVERIFY(!h.desk.pressHotkey());
        h.prog->finder->open();
        QVERIFY(h.prog->finder->window()->isVisible());
    }

    void secondCopyGrabsNothing() {
        Harness h;
        // A second copy makes no finder at start and grabs no hotkey, so it takes nothing from the
        // first copy.
        h.setPreviousInstance(true);
        h.prog->start();
        QVERIFY(!h.prog->finder);
        QCOMPARE(h.desk.count(QStringLiteral("grabHotkey")), 0);
    }

    void findAtStartOpensOnceThePanelShows() {
        Harness h;
        h.prog->openFindAtStart = true;
        h.prog->start();
        // At start the window is not shown yet.
        QVERIFY(!h.prog->finder->window() || !h.prog->finder->window()->isVisible());
        BlForm& bl = h.prog->bl();
        // After these ticks of the panel's timer, QTRY_VERIFY runs the event loop until the window
        // shows.
        for (int i = 0; i < 11; ++i)
            bl.TimKs_Timer();
        QTRY_VERIFY(h.prog->finder->window() && h.prog->finder->window()->isVisible());
    }

    // ----------------------------------------------------- the find window
    void windowNameAndFocus() {
        Open o(1);
        QVERIFY(o.window->isVisible());
        QCOMPARE(o.window->objectName(), QStringLiteral("search"));
        // A window role is X11's alone: Qt keeps none elsewhere.
#ifndef Q_OS_WIN
        QCOMPARE(o.window->windowRole(), QStringLiteral("search"));
#endif
        // The window takes activation and focus, so the keys typed go into its query line.
        QVERIFY(!o.window->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(!(o.window->windowFlags() & Qt::WindowDoesNotAcceptFocus));
        // The chat window focused before the hotkey is the one the finder will give the focus back
        // to.
        QCOMPARE(o.finder->previousFocus(), ChatWindow);
        // The first phrase is chosen; Up and Down move the choice.
        o.type(QStringLiteral("xiexie"));
        QCOMPARE(o.window->chosenText(), QStringLiteral("谢谢！"));
        QCOMPARE(o.window->chosenPlace(), QStringLiteral("1-3"));
        o.window->moveChoice(1);
        QVERIFY(o.window->chosenText() != QStringLiteral("谢谢！"));
        // Moving up past the first row stops at the first.
        o.window->moveChoice(-5);
        QCOMPARE(o.window->chosenText(), QStringLiteral("谢谢！"));
    }

    void escapeClosesAndGivesFocusBack() {
        Open o(1);
        // The find window is made the focused one, as a window manager would, and the calls
        // recorded so far are cleared.
        o.h.desk.setFocusedWindow(o.window->winId());
        o.h.desk.clear();
        QTest::keyClick(o.window->queryLine(), Qt::Key_Escape);
        QVERIFY(!o.window->isVisible());
        QCOMPARE(o.h.desk.count(QStringLiteral("activateWindow")), 1);
        // The last recorded call is the activation, with the chat window's id as its first
        // argument.
        QCOMPARE(o.h.desk.calls().last().args.first().toULongLong(), ChatWindow);
        QCOMPARE(o.h.desk.count(QStringLiteral("clipboardSetText")), 0);
    }

    void modeOnePastesOnceTheFocusIsBack() {
        Open o(1);
        // With activation refused, the find window stays focused after it closes.
        o.h.desk.setActivationRefused(true); // the window manager is slow
        o.h.desk.setFocusedWindow(o.window->winId());
        QTest::keyClicks(o.window->queryLine(), QStringLiteral("nh"));
        QCOMPARE(o.window->chosenText(), QStringLiteral("你好！"));
        QTest::keyClick(o.window->queryLine(), Qt::Key_Return);
        QVERIFY(!o.window->isVisible());
        // Enter copies at once and shows the badge; the paste waits for the focus.
        QCOMPARE(o.h.desk.clipboardText(), QStringLiteral("你好！"));
        QVERIFY(o.h.prog->ok().isVisible());
        // Three poll ticks while the wrong window is focused paste nothing.
        o.waitForFocus(3);
        QVERIFY(o.pastes().isEmpty()); // not into the wrong window
        o.h.desk.setFocusedWindow(ChatWindow);
        // Once the chat window is focused, one tick pastes and ends the poll.
        o.waitForFocus(1);
        QCOMPARE(o.pastes(), QStringList{QStringLiteral("你好！")});
        QVERIFY(!o.finder->focusTimer.isActive());
        // No click was needed, none was made, and no panel wait remains.
        QCOMPARE(o.h.desk.count(QStringLiteral("leftClick")), 0);
        QVERIFY(!o.h.prog->bl().TimIF->Enabled());
        QCOMPARE(o.finder->counts().count(QStringLiteral("你好！")), 1);
    }

    void modeOneGivesUpWhenTheFocusNeverComesBack() {
        Open o(1);
        o.h.desk.setActivationRefused(true);
        // The focus goes to some other window and never returns to the chat window.
        o.h.desk.setFocusedWindow(0x999);
        o.type(QStringLiteral("nh"));
        o.window->enter();
        // Up to 200 ticks, within which the poll must stop by itself.
        o.waitForFocus(200);
        QVERIFY(!o.finder->focusTimer.isActive());
        QVERIFY(o.pastes().isEmpty());
        // The text stays on the clipboard for the agent to paste by hand.
        QCOMPARE(o.h.desk.clipboardText(), QStringLiteral("你好！"));
    }

    void modeOneEndsAWaitingPanelSend() {
        Open o(1);
        // A panel send in mode 1 waits on TimIF for the click.
        o.h.prog->bl().SendPhrase(QStringLiteral("谢谢！"), 0, 0);
        QVERIFY(o.h.prog->bl().TimIF->Enabled());
        o.type(QStringLiteral("nh"));
        o.window->enter();
        o.waitForFocus(1);
        // The find window's send ends that wait, and only its own text is pasted.
        QVERIFY(!o.h.prog->bl().TimIF->Enabled());
        QCOMPARE(o.pastes(), QStringList{QStringLiteral("你好！")});
    }

    void modeTwoIsTheAutomaticSend() {
        Open o(2);
        o.type(QStringLiteral("nh"));
        o.window->enter();
        BlForm& bl = o.h.prog->bl();
        // Mode 2 hands the send to the panel's Tim2 and starts no focus poll.
        QVERIFY(bl.Tim2->Enabled());
        QVERIFY(!o.finder->focusTimer.isActive());
        // Four ticks make the two clicks, at Point1 and then Point2, and the paste.
        for (int i = 0; i < 4; ++i)
            bl.Tim2_Timer();
        QCOMPARE(o.h.desk.clicks(), (QList<QPoint>{Point1, Point2}));
        QCOMPARE(o.pastes(), QStringList{QStringLiteral("你好！")});
        QVERIFY(!bl.Tim2->Enabled());
        QCOMPARE(o.finder->counts().count(QStringLiteral("你好！")), 1);
    }

    void otherModeCopiesOnly() {
        // 7 is neither mode 1 nor mode 2, so the text is only copied: no timer starts and nothing
        // is pasted.
        Open o(7);
        o.type(QStringLiteral("nh"));
        o.window->enter();
        QCOMPARE(o.h.desk.clipboardText(), QStringLiteral("你好！"));
        QVERIFY(!o.finder->focusTimer.isActive());
        QVERIFY(!o.h.prog->bl().Tim2->Enabled());
        QVERIFY(!o.h.prog->bl().TimIF->Enabled());
        QVERIFY(o.pastes().isEmpty());
    }

    void badgeBesideTheFocusedWindow() {
        Open o(1);
        o.type(QStringLiteral("nh"));
        o.window->enter();
        OkForm& badge = o.h.prog->ok();
        // Traced from the chat window's rectangle: left is 100 + 600 - 20 - 4 = 676 and top is 200
        // + 4 = 204, each times 15, giving 10140 and 3060.
        QVERIFY(badge.isVisible());
        // Inside the top right corner of the chat window (100,200 600x400).
        QCOMPARE(badge.Left(), (100 + 600 - 20 - 4) * 15);
        QCOMPARE(badge.Top(), (200 + 4) * 15);
    }

    void blankIsFilledBeforeSending() {
        Open o(1);
        // "yigongshi" finds the 3-18 phrase, which holds one ××× blank.
        o.type(QStringLiteral("yigongshi"));
        QCOMPARE(o.window->chosenPlace(), QStringLiteral("3-18"));
        const QString stored = o.h.prog->store.PhraseSet3[18];
        QTest::keyClick(o.window->queryLine(), Qt::Key_Return);
        // Enter on a phrase with blanks opens the fill-in row instead of sending, and the window
        // stays open.
        QVERIFY(o.window->filling());
        QVERIFY(o.window->isVisible());
        QCOMPARE(o.window->fields().size(), 1);
        QLineEdit* field = o.window->fields().first();
        // The field has the focus unless the window is not the active one.
        QVERIFY(field->hasFocus() || !o.window->isActiveWindow());
        QTest::keyClicks(field, QStringLiteral("58"));
        // Return in the last field sends the filled text: it is copied at once and pasted once the
        // focus is back.
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!o.window->isVisible());
        const QString filled = QStringLiteral(
            "已经为您修改好了价格，一共是58元，您方便时付款就可以了，感谢您购买我们的商品?");
        QCOMPARE(o.h.desk.clipboardText(), filled);
        o.waitForFocus(1);
        QCOMPARE(o.pastes(), QStringList{filled});
        // The stored phrase never changes, and the send counts for it.
        QCOMPARE(o.h.prog->store.PhraseSet3[18], stored);
        QCOMPARE(o.finder->counts().count(store::shown(stored)), 1);
        // The count goes to the stored phrase, and the filled text gets none.
        QCOMPARE(o.finder->counts().count(filled), 0);

        // Next time the last value is proposed, selected.
        o.h.desk.setFocusedWindow(ChatWindow);
        // The chat window is focused again before this press, so it is the window to return to.
        o.h.desk.pressHotkey();
        o.type(QStringLiteral("yigongshi"));
        o.window->enter();
        QCOMPARE(o.window->fields().first()->text(), QStringLiteral("58"));
        // The proposed value is selected, so typing replaces it at once.
        QCOMPARE(o.window->fields().first()->selectedText(), QStringLiteral("58"));
    }

    // In every send mode a filled-in text counts for the phrase with the
    // blanks, which keeps its count when the counts are next saved.
    void filledSendCountsItsPhrase_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("paste into the focused window") << 1;
        QTest::newRow("automatic send") << 2;
        QTest::newRow("copy only") << 7;
    }
    void filledSendCountsItsPhrase() {
        QFETCH(int, mode);
        Open o(mode);
        const QString phrase = store::shown(o.h.prog->store.PhraseSet3[18]);
        o.type(QStringLiteral("yigongshi"));
        o.window->enter();
        QVERIFY(o.window->filling());
        // The field is filled directly, and the second enter sends.
        o.window->fields().first()->setText(QStringLiteral("58"));
        o.window->enter();
        QVERIFY(!o.window->filling());
        QCOMPARE(o.finder->counts().count(phrase), 1);
        sendOver(o.h.prog->bl());
        // With the panel's part ended by sendOver and the paste poll stopped, nothing is left
        // running, so saveTick writes the file.
        o.finder->focusTimer.stop();
        o.finder->saveTick();
        QVERIFY(QFile::exists(o.finder->counts().path()));
        // The save keeps the phrase's count in memory as well, still 1.
        QCOMPARE(o.finder->counts().count(phrase), 1);
        // A panel press afterwards counts the text it sends, as always.
        o.h.prog->bl().SendPhrase(QStringLiteral("你好！"), 0, 0);
        // The panel's send of another text leaves the phrase's count alone.
        QCOMPARE(o.finder->counts().count(QStringLiteral("你好！")), 1);
        QCOMPARE(o.finder->counts().count(phrase), 1);
    }

    void fillInRowKeys() {
        Open o(1);
        // Both words must match; 3-5 holds three blanks: ×××, ××× and ~.
        o.type(QStringLiteral("zuida yishang"));
        QCOMPARE(o.window->chosenPlace(), QStringLiteral("3-5"));
        o.window->enter();
        QCOMPARE(o.window->fields().size(), 3);
        auto fields = o.window->fields();
        fields[0]->setText(QStringLiteral("300"));
        fields[2]->setText(QStringLiteral("九"));
        // Esc goes back to the list with the query kept; nothing is sent.
        o.window->escape();
        QVERIFY(!o.window->filling());
        QVERIFY(o.window->isVisible());
        QCOMPARE(o.window->query(), QStringLiteral("zuida yishang"));
        QCOMPARE(o.h.desk.count(QStringLiteral("clipboardSetText")), 0);
        // Again, filled; the empty middle field sends its blank unchanged.
        o.window->enter();
        // The fields are made anew on each enter, so they are fetched and filled again.
        fields = o.window->fields();
        fields[0]->setText(QStringLiteral("300"));
        fields[2]->setText(QStringLiteral("九"));
        o.window->enter();
        // The empty middle field leaves its ××× in the sent text.
        QVERIFY(o.h.desk.clipboardText().startsWith(
            QStringLiteral("我最大的折扣权利是就是300元以上打×××折扣，要不我给您打个九折扣吧")));
        // The last values keep the empty middle one as an empty string.
        QCOMPARE(o.finder->counts().lastValues(store::shown(o.h.prog->store.PhraseSet3[5])),
                 (QStringList{QStringLiteral("300"), QString(), QStringLiteral("九")}));
    }

    void editedPhraseIsFoundByItsNewText() {
        Open o(1);
        // The window is closed before the edit, and the hotkey opens it again over the new texts.
        o.window->escape();
        // Library slot 40 gets new text, which is then found by its initials.
        QVERIFY(o.h.prog->store.saveSlot(6, 40, QStringLiteral("顺丰包邮")));
        o.h.desk.pressHotkey();
        o.type(QStringLiteral("sfby"));
        QCOMPARE(o.window->chosenText(), QStringLiteral("顺丰包邮"));
        QCOMPARE(o.window->chosenPlace(), QStringLiteral("备-40"));
    }

    // The list follows the letters being composed, as if they were typed.
    void composingFilters_data() {
        QTest::addColumn<QString>("committed");
        QTest::addColumn<QString>("preedit");
        QTest::addColumn<QString>("same"); // the typed query with the same list
        QTest::newRow("initials") << ""
                                  << "nh"
                                  << "nh";
        QTest::newRow("syllables with the separator shown") << ""
                                                            << "ni'hao"
                                                            << "nihao";
        QTest::newRow("syllables with a blank shown") << ""
                                                      << "fa huo"
                                                      << "fahuo";
        QTest::newRow("after a committed word") << "fahuo "
                                                << "kuai di"
                                                << "fahuo kuaidi";
        QTest::newRow("Chinese shown while composing") << ""
                                                       << "发货"
                                                       << "发货";
    }
    void composingFilters() {
        QFETCH(QString, committed);
        QFETCH(QString, preedit);
        QFETCH(QString, same);
        Open o(1);
        o.type(committed);
        // The match count for the committed query alone, for comparison below.
        const int before = o.window->matchCount();
        compose(o.window->queryLine(), preedit);
        // query() is only the committed text, while searched(), from which the list is built, is
        // the committed text joined with the preedit; the row's column "same" gives its expected
        // value.
        QCOMPARE(o.window->query(), committed); // nothing committed yet
        QCOMPARE(o.window->searched(), same);
        const QList<int> expected = o.finder->search(same);
        QVERIFY(!expected.isEmpty());
        // The composed letters narrow the list below the committed query's.
        QVERIFY(expected.size() < before);
        QCOMPARE(o.window->matchCount(), int(expected.size()));
        QCOMPARE(o.window->chosenText(), o.finder->phrases()[std::size_t(expected[0])].text);
        // The composition given up: the committed query's list again.
        compose(o.window->queryLine(), QString());
        QCOMPARE(o.window->matchCount(), before);
        QCOMPARE(o.h.desk.count(QStringLiteral("clipboardSetText")), 0);
    }

    // Enter while composing is the input method's: it commits the letters
    // (as fcitx and ibus do), which sends nothing; the next Enter sends.
    void enterWhileComposingCommits() {
        Open o(1);
        // Two preedits in a row, as an input method updates them while the agent types.
        compose(o.window->queryLine(), QStringLiteral("n"));
        compose(o.window->queryLine(), QStringLiteral("nh"));
        QCOMPARE(o.window->chosenText(), QStringLiteral("你好！"));
        const int composed = o.window->matchCount();
        // The commit turns the preedit into the query; the list stays as it was and nothing is
        // copied.
        commit(o.window->queryLine(), QStringLiteral("nh"));
        QCOMPARE(o.window->query(), QStringLiteral("nh"));
        QCOMPARE(o.window->searched(), QStringLiteral("nh"));
        QCOMPARE(o.window->matchCount(), composed);
        QVERIFY(o.window->isVisible());
        QCOMPARE(o.h.desk.count(QStringLiteral("clipboardSetText")), 0);
        // Only this Return, after the commit, sends.
        QTest::keyClick(o.window->queryLine(), Qt::Key_Return);
        QCOMPARE(o.h.desk.clipboardText(), QStringLiteral("你好！"));
    }

    // Wherever the lines of the fill-in row break, closing punctuation ends
    // a line instead of starting one, and nothing is lost or drawn outside.
    void fillInRowNeverStartsALineWithClosingPunctuation() {
        Open o(1);
        o.window->escape();
        // Ten closing marks, so n % 10 picks a different one for each of ten lengths in turn.
        const QString closing = QStringLiteral("，。、；：？！）》”");
        int lines = 0;
        // Filler of 20 to 44 characters moves the line breaks to many places around the closing
        // mark and the blank.
        for (int n = 20; n <= 44; ++n) {
            const QString text = QStringLiteral("换行测试") + QString(n, QChar(0x6D4B)) +
                                 closing[n % closing.size()] + QStringLiteral("单号×××，") +
                                 QString(20, QChar(0x597D)) + QStringLiteral("。");
            // Each text is saved to library slot 40 and found by its first four characters, typed
            // as Chinese.
            QVERIFY(o.h.prog->store.saveSlot(6, 40, text));
            o.h.desk.pressHotkey();
            o.type(QStringLiteral("换行测试"));
            QCOMPARE(o.window->chosenText(), text);
            o.window->enter();
            QVERIFY(o.window->filling());
            // The labels share a parent with the first field. Sorted by row and then by x, they
            // give the shown text in reading order.
            QWidget* area = o.window->fields().first()->parentWidget();
            QList<QLabel*> labels = area->findChildren<QLabel*>();
            std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) {
                return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
            });
            QString shown;
            for (QLabel* label : labels) {
                shown += label->text();
                // No label reaches past the row's width.
                QVERIFY2(label->geometry().right() <= area->width(), qPrintable(label->text()));
                // Only a label at x 0 starts a line, and each such label below the first line
                // counts one wrap.
                if (label->x() != 0) continue;
                if (label->y() > labels.first()->y()) ++lines;
                QVERIFY2(
                    !closing.contains(label->text().front()),
                    qPrintable(
                        QStringLiteral("%1: a line starts with \"%2\"").arg(n).arg(label->text())));
            }
            // The labels hold the whole text except its blank, which the field stands in for, so
            // nothing else was dropped.
            QCOMPARE(shown, QString(text).remove(QStringLiteral("×××")));
            // The first escape leaves the fill-in row for the list, and the second closes the
            // window, so the next press opens it again.
            o.window->escape();
            o.window->escape();
        }
        QVERIFY(lines > 0); // the texts did wrap
    }

    // A left click on the tray icon opens the find window; the menu stays
    // on the right button.
    void trayClickOpensFind() {
        Harness h;
        h.startToPanel();
        QVERIFY(h.prog->tray);
        find::Finder* finder = h.prog->finder.get();
        QVERIFY(!finder->window() || !finder->window()->isVisible());
        // Context is the right button, so nothing opens.
        emit h.prog->tray->icon().activated(QSystemTrayIcon::Context);
        QVERIFY(!finder->window() || !finder->window()->isVisible());
        // Trigger, the left click, opens the window.
        emit h.prog->tray->icon().activated(QSystemTrayIcon::Trigger);
        QVERIFY(finder->window() && finder->window()->isVisible());
    }
};

#ifdef Q_OS_WIN
int main(int argc, char* argv[]) {
    // A child started by killBeforeRenameKeepsOldFile gets a QCoreApplication with no GUI, saves,
    // and is ended by the trap. 3 is returned only if it is not, and the parent's check for 9 then
    // fails.
    if (qEnvironmentVariableIsSet(CountsWriter)) {
        QCoreApplication app(argc, argv);
        saveCountsAndDie(qEnvironmentVariable(CountsWriter));
        return 3;
    }
    QApplication app(argc, argv);
    // A fixed 96 DPI keeps pixel sizes the same on every machine for the geometry the tests
    // compare.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TstFind test;
    // Sets the test's source path as QTEST_MAIN would, since this main replaces it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#else
// QTEST_MAIN suffices here, because killBeforeRenameKeepsOldFile forks its writer instead of
// starting the program again.
QTEST_MAIN(TstFind)
#endif
#include "tst_find.moc"
