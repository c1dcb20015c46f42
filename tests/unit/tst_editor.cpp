// The phrase editor: opening from the panel and from the library, saving
// into the one slot, a save that fails, and the text box's limit.
#include "editor/ed.h"
#include "library/blb.h"
#include "panel/bl.h"
#include "support/harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace rd;
using rd::test::Harness;

namespace {

// The 200-byte region of slot k in "Data<n>.dat".
QByteArray slotBytes(const Harness& h, int n, int k) {
    QFile f(h.dir.file(store::Store::fileName(n)));
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Slot k's region begins at byte 200k − 1 of the file, so slot 1 starts at 199 and slot 3 at
    // 599; a file that cannot be opened gives an empty array.
    f.seek(qint64(k) * store::SlotStride - 1);
    return f.read(store::SlotStride);
}

// Reads a whole phrase file, so that a test can compare it byte for byte before and after an
// action; a file that cannot be opened reads as empty.
QByteArray fileBytes(const Harness& h, int n) {
    QFile f(h.dir.file(store::Store::fileName(n)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Types text as the agent would: Latin letters key by key, '\n' as the
// Return key, Chinese through an input method's commit.
void typeInto(QWidget* w, const QString& text) {
    for (QChar c : text) {
        if (c == QLatin1Char('\n')) {
            // A newline goes in as the Return key rather than as text, so the box handles it as a
            // pressed key.
            QTest::keyClick(w, Qt::Key_Return);
        } else if (c.unicode() < 0x80) {
            QTest::keyClicks(w, QString(c));
        } else {
            // Each character from 0x80 up arrives as its own commit string, with no preedit before
            // it.
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QCoreApplication::sendEvent(w, &commit);
        }
    }
}

// Shows panel set n and opens the editor on row k through the edit icon.
EdForm& openFromPanel(Harness& h, int n, int k) {
    BlForm& bl = h.prog->bl();
    // An_Down is called only when SetOpen for n is not 1, so a set already open is left as it is;
    // L1_MouseMove(k) then puts the edit icon beside row k before ImHD_MouseDown presses it.
    if (bl.SetOpen[std::size_t(n)] != 1) bl.An_Down(n);
    bl.L1_MouseMove(k);
    bl.ImHD_MouseDown();
    return h.prog->ED();
}

// Scrolls the library and opens the editor on row k by its number.
EdForm& openFromLibrary(Harness& h, int k, int scroll = 0) {
    BlBForm& blB = h.prog->blB();
    // The scroll value is set before the press because the editor's position depends on the
    // scrolled pixels, as the library rows of opens_data work out.
    blB.VScroll1->SetValue(scroll);
    blB.LB_MouseDown(k);
    return h.prog->ED();
}

void save(Harness& h) {
    // Presses the save picture, then flushes, so that anything the save posts to the event loop
    // has run before the caller checks.
    h.prog->ED().ImCun_MouseDown();
    Harness::flush();
}

} // namespace

// Every test except questionBox builds its own Harness and starts it to the panel before acting;
// each _data function feeds rows to the test of the same name.
class TestEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opens_data();
    void opens();
    void noSetShownOpensNothing();
    void saves_data();
    void saves();
    void librarySaveLeavesPanelAlone();
    void panelSaveAfterLibraryEditWritesPanelSet();
    void failedSaveKeepsEditor_data();
    void failedSaveKeepsEditor();
    void saveHover();
    void onlySavingCloses();
    void textLimit_data();
    void textLimit();
    void countShowsCharactersUsed_data();
    void countShowsCharactersUsed();
    void saveWarnsBeforeLoss_data();
    void saveWarnsBeforeLoss();
    void failedSaveCanBeAbandoned_data();
    void failedSaveCanBeAbandoned();
    void questionBox_data();
    void questionBox();
};

void TestEditor::opens_data() {
    QTest::addColumn<bool>("fromLibrary");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("scroll");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QPoint>("offsetTw"); // from the opener's window
    // Panel: 300 twips right of the panel, 240 below the edit icon, which
    // stands one pixel above the row's bar (bar top = 16 (k - 1)).
    QTest::newRow("panel set 3 row 7")
        << false << 3 << 7 << 0 << QStringLiteral("  包邮哦  ") << QPoint(300, 95 * 15 + 240);
    // For row 7 the bar top is 16 × 6 = 96 pixels and the icon 95, giving 95 × 15 + 240 twips; row
    // 1's icon stands at −1, one pixel above its bar at 0.
    QTest::newRow("panel set 1 row 1")
        << false << 1 << 1 << 0 << QStringLiteral("您好") << QPoint(300, -1 * 15 + 240);
    // Row 30's bar top is 16 × 29 = 464, so the icon is at 463; the slot is stored empty, so the
    // box must open empty.
    QTest::newRow("panel set 5 empty row 30")
        << false << 5 << 30 << 0 << QString() << QPoint(300, 463 * 15 + 240);
    // Library: 75 twips right, the row's label top (1 + 14 (k - 1)) + 495 -
    // the scrolled pixels.
    QTest::newRow("library row 5")
        << true << 6 << 5 << 0 << QStringLiteral("亲，在的") << QPoint(75, 57 * 15 + 495);
    // Row 72's label top is 1 + 14 × 71 = 995 pixels, and scrolling by 995 brings it to the list's
    // top, leaving only the 495-twip offset; row 5's top is 1 + 14 × 4 = 57.
    QTest::newRow("library row 72 scrolled to the end")
        << true << 6 << 72 << 995 << QStringLiteral("x") << QPoint(75, 995 * 15 + 495 - 995 * 15);
    // Row 40's label top is 1 + 14 × 39 = 547 pixels, less the 175 scrolled, plus the 495 twips.
    QTest::newRow("library row 40 one page down")
        << true << 6 << 40 << 175 << QString() << QPoint(75, 547 * 15 + 495 - 175 * 15);
}

void TestEditor::opens() {
    QFETCH(bool, fromLibrary);
    QFETCH(int, set);
    QFETCH(int, row);
    QFETCH(int, scroll);
    QFETCH(QString, stored);
    QFETCH(QPoint, offsetTw);

    Harness h;
    h.startToPanel();
    QVERIFY(h.prog->store.saveSlot(set, row, stored));
    BlForm& bl = h.prog->bl();
    BlBForm& blB = h.prog->blB();
    blB.ShuTop();
    h.prog->blB.Show();
    // The edit icon's timer must be running before the open, so that its stop afterwards is shown
    // to come from the editor.
    QVERIFY(bl.TimHD->Enabled());

    EdForm& ed = fromLibrary ? openFromLibrary(h, row, scroll) : openFromPanel(h, set, row);
    // The opener is the window the offsets in opens_data are measured from: the library for
    // library opens, the panel otherwise.
    const forms::Form& opener = fromLibrary ? static_cast<forms::Form&>(blB) : bl;

    QCOMPARE(h.prog->CurSet, set);
    QCOMPARE(h.prog->CurSlot, row);
    QVERIFY(ed.isVisible());
    // Both positions are in twips; the editor's Left and Top must equal the opener's plus the
    // row's offset.
    QCOMPARE(QPoint(ed.Left(), ed.Top()), QPoint(opener.Left(), opener.Top()) + offsetTw);
    QCOMPARE(ed.size(), QSize(186, 140));
    // The box shows the stored text without its outer blanks, as the padded phrase in the first
    // row checks.
    QCOMPARE(ed.Text2->Text(), stored.trimmed());
    QCOMPARE(ed.Text2->MaxLength(), 500);
    QCOMPARE(ed.Text2->geometry(), QRect(20, 20, 146, 100));
    QCOMPARE(ed.ImCun->geometry(), QRect(53, 121, 81, 17));
    // Takes the keyboard: a window that accepts focus, the focus in the box.
    QVERIFY(ed.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(ed.windowFlags() & Qt::WindowDoesNotAcceptFocus));
    QVERIFY(!ed.Keyed());
    // Focus may reach the box only after events have been processed, so it is polled rather than
    // checked once.
    QTRY_VERIFY(ed.Text2->hasFocus());
    QCOMPARE(QApplication::focusWidget(), ed.Text2);
    // While the editor is open, both opener windows are disabled and the edit icon's timer is
    // stopped; the save tests check that all three come back.
    QVERIFY(!bl.isEnabled());
    QVERIFY(!blB.isEnabled());
    QVERIFY(!bl.TimHD->Enabled());
    // The send timers are left alone.
    QVERIFY(h.errors.isEmpty());
}

void TestEditor::noSetShownOpensNothing() {
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    // A library edit leaves CurSet at 6; with no panel set shown the icon's
    // press must not turn into a library edit.
    openFromLibrary(h, 4);
    save(h);
    QCOMPARE(h.prog->CurSet, 6);
    bl.ImHD_MouseDown();
    // With no editor loaded and the panel still enabled with its timer running, the press was
    // ignored entirely.
    QVERIFY(!h.prog->ED.Loaded());
    QVERIFY(bl.isEnabled());
    QVERIFY(bl.TimHD->Enabled());
}

void TestEditor::saves_data() {
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("stored"); // the slot before the edit
    QTest::addColumn<bool>("clear");     // empty the box first
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // what the row shows afterwards

    QTest::newRow("unchanged text loses its blanks")
        << 2 << 4 << QStringLiteral("   亲，请稍等   ") << false << QString()
        << QStringLiteral("亲，请稍等");
    QTest::newRow("empty text empties the slot")
        << 1 << 9 << QStringLiteral("要删的") << true << QString() << QString();
    // The 100th character is 'Z', so an expected text ending in 'Z' shows the cut falls exactly
    // after character 100, neither one early nor one late.
    const QString long150 = QString(150, QLatin1Char('a')).replace(99, 1, QLatin1Char('Z'));
    QTest::newRow("150 characters keep 100")
        << 4 << 30 << QString() << true << long150 << long150.left(100);
    // Nothing is cleared: the Return typed after the stored line must be saved as CR LF between
    // the two lines.
    QTest::newRow("line break kept as CR LF")
        << 3 << 2 << QStringLiteral("第一行") << false << QStringLiteral("\n第二行")
        << QStringLiteral("第一行\r\n第二行");
    // Set 6 stands for the library; row 100 is its last slot, far past the panel's 30.
    QTest::newRow("library row") << 6 << 100 << QStringLiteral("旧的") << true
                                 << QStringLiteral("新的备用语句")
                                 << QStringLiteral("新的备用语句");
}

void TestEditor::saves() {
    QFETCH(int, set);
    QFETCH(int, row);
    QFETCH(QString, stored);
    QFETCH(bool, clear);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    Harness h;
    h.startToPanel();
    QVERIFY(h.prog->store.saveSlot(set, row, stored));
    BlForm& bl = h.prog->bl();
    BlBForm& blB = h.prog->blB();
    blB.ShuTop();

    // Set 6 is opened through the library, any other set through the panel.
    EdForm& ed = set == 6 ? openFromLibrary(h, row) : openFromPanel(h, set, row);
    if (clear) {
        // Ctrl+A and then Delete empty the box through the keyboard, as a user would.
        QTest::keyClick(ed.Text2, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(ed.Text2, Qt::Key_Delete);
    }
    typeInto(ed.Text2, typed);
    // The answer is queued before the save, so a question, if one is asked, is answered without
    // blocking the test.
    h.answers << 1; // "Save as it will be stored", should a question come
    save(h);

    QVERIFY(h.errors.isEmpty());
    // Of these rows, only the 150-character text is over 100, so only it raises a question.
    QCOMPARE(h.questions.size(), typed.size() > 100 ? 1 : 0);
    QVERIFY(!h.prog->ED.Loaded());
    // The store keeps the text in its field form; the file's slot region must begin with that
    // field in GBK, and on failure the message shows the region in hex.
    const QString field = store::field(expected);
    QCOMPARE(h.prog->store.table(set)[row], field);
    QVERIFY2(slotBytes(h, set, row).startsWith(store::toGbk(field)),
             slotBytes(h, set, row).toHex().constData());
    forms::Label& label = set == 6 ? blB.L1(row) : bl.L1(row);
    QCOMPARE(label.Caption(), expected);

    if (set != 6) {
        // The whole list was laid out again: the bar follows the new text.
        const int bar = expected.isEmpty() ? 15 : bl.L1(row).Width() + 22;
        // An empty row's bar is 15 wide and a filled one is the label's width plus 22, so the bar
        // follows the caption's new width.
        QCOMPARE(bl.ImB(row).Width(), bar);
        QCOMPARE(bl.ImB(row).Top(), 16 * (row - 1));
        if (expected.isEmpty()) {
            // An emptied row, hovered, offers the add tooltip and has BackStyle 0, the value a
            // highlighted row does not have.
            bl.L1_MouseMove(row);
            bl.ImHD_MouseMove();
            QCOMPARE(bl.ImHD->ToolTipText(), QStringLiteral("添加"));
            QCOMPARE(bl.L1(row).BackStyle(), 0);
        }
    }
    // Both windows take the mouse again and the edit icon animates.
    QVERIFY(bl.isEnabled());
    QVERIFY(blB.isEnabled());
    QVERIFY(bl.TimHD->Enabled());
}

void TestEditor::librarySaveLeavesPanelAlone() {
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    QVERIFY(h.prog->store.saveSlot(2, 6, QStringLiteral("面板第六行")));
    bl.An_Down(2);
    bl.L1_MouseMove(6); // the icon beside row 6, row 6 highlighted
    QCOMPARE(bl.L1(6).BackStyle(), 1);
    // Every row's bar and caption and the whole set 2 file are snapshotted, so any relayout or
    // write caused by the library save shows up as a difference.
    QList<QRect> bars;
    QStringList texts;
    for (int k = 1; k <= 30; ++k) {
        bars << bl.ImB(k).geometry();
        texts << bl.L1(k).Caption();
    }
    const QByteArray set2 = fileBytes(h, 2);

    EdForm& ed = openFromLibrary(h, 6);
    ed.Text2->SetText(QStringLiteral("备用第六行"));
    save(h);

    QCOMPARE(h.prog->blB().L1(6).Caption(), QStringLiteral("备用第六行"));
    QCOMPARE(bl.L1(6).BackStyle(), 1); // no relayout cleared the highlight
    for (int k = 1; k <= 30; ++k) {
        QCOMPARE(bl.ImB(k).geometry(), bars[k - 1]);
        QCOMPARE(bl.L1(k).Caption(), texts[k - 1]);
    }
    QCOMPARE(fileBytes(h, 2), set2);
    // CurSet stays at the library's 6 after a library save.
    QCOMPARE(h.prog->CurSet, 6);
}

void TestEditor::panelSaveAfterLibraryEditWritesPanelSet() {
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    // Set 4 is shown while the library is edited, so the panel save that follows must not go to
    // the library merely because CurSet was left at 6.
    bl.An_Down(4);
    openFromLibrary(h, 3).Text2->SetText(QStringLiteral("库里的"));
    save(h);
    const QByteArray library = fileBytes(h, 6);

    EdForm& ed = openFromPanel(h, 4, 3);
    // Opening from the panel moves CurSet back to the panel's set.
    QCOMPARE(h.prog->CurSet, 4);
    ed.Text2->SetText(QStringLiteral("面板的"));
    save(h);

    // The panel save leaves the library file unchanged, and PhraseBackup and the library's caption
    // still hold the library text.
    QCOMPARE(fileBytes(h, 6), library);
    QCOMPARE(h.prog->store.PhraseBackup[3], store::field(QStringLiteral("库里的")));
    QCOMPARE(h.prog->blB().L1(3).Caption(), QStringLiteral("库里的"));
    QVERIFY(slotBytes(h, 4, 3).startsWith(store::toGbk(QStringLiteral("面板的"))));
    QCOMPARE(bl.L1(3).Caption(), QStringLiteral("面板的"));
}

void TestEditor::failedSaveKeepsEditor_data() {
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("row");
    QTest::newRow("panel set") << 1 << 5;
    QTest::newRow("library") << 6 << 12;
}

void TestEditor::failedSaveKeepsEditor() {
    QFETCH(int, set);
    QFETCH(int, row);
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    BlBForm& blB = h.prog->blB();
    const QString fileName = store::Store::fileName(set);
    const QString path = h.dir.file(fileName);
    // The slot's field is taken before the failure, to show that a failed save leaves the store's
    // table untouched.
    const QString before = h.prog->store.table(set)[row];
    forms::Label& label = set == 6 ? blB.L1(row) : bl.L1(row);

    EdForm& ed = set == 6 ? openFromLibrary(h, row) : openFromPanel(h, set, row);
    const QString shownBefore = label.Caption();
    // The file cannot be written: a folder stands where it was.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkdir(path));
    const QString typed = QStringLiteral("刚打的字，不能丢");
    ed.Text2->SetText(typed);
    ed.ImCun_MouseDown();
    Harness::flush();

    // Exactly one error, naming the file; the program neither ends nor calls its end routine.
    QCOMPARE(h.errors.size(), 1);
    QVERIFY2(h.errors[0].contains(fileName), qPrintable(h.errors[0]));
    QVERIFY(!h.prog->ended);
    QCOMPARE(h.endCalls, 0);
    // The editor stays open with the typed text, and both windows stay disabled as they were
    // during editing.
    QVERIFY(h.prog->ED.Loaded());
    QVERIFY(ed.isVisible());
    QCOMPARE(ed.Text2->Text(), typed);
    QCOMPARE(h.prog->store.table(set)[row], before);
    QCOMPARE(label.Caption(), shownBefore);
    QVERIFY(!bl.isEnabled());
    QVERIFY(!blB.isEnabled());
    QVERIFY(!bl.TimHD->Enabled());

    // The cause is gone: the same press saves.
    QVERIFY(QDir().rmdir(path));
    save(h);
    // The error count is still one, so the second press reported nothing new.
    QCOMPARE(h.errors.size(), 1);
    QVERIFY(!h.prog->ED.Loaded());
    QCOMPARE(label.Caption(), typed);
    QVERIFY(slotBytes(h, set, row).startsWith(store::toGbk(typed)));
    QVERIFY(bl.isEnabled());
    QVERIFY(blB.isEnabled());
    QVERIFY(bl.TimHD->Enabled());
}

void TestEditor::saveHover() {
    Harness h;
    h.startToPanel();
    EdForm& ed = openFromPanel(h, 1, 1);
    // cacheKey identifies a pixmap's data, so equal keys show that ImCun carries the same image as
    // Pc(0) or Pc(1).
    const qint64 normal = ed.Pc(0).Picture().cacheKey();
    const qint64 hover = ed.Pc(1).Picture().cacheKey();
    // The two keys must differ, or the hover checks below could not tell the two states apart.
    QVERIFY(normal != hover);
    QCOMPARE(ed.ImCun->Picture().cacheKey(), normal);
    ed.ImCun_MouseMove();
    QCOMPARE(ed.ImCun->Picture().cacheKey(), hover);
    // Moving onto the text box, or onto the window itself, brings the normal picture back.
    ed.Text2_MouseMove();
    QCOMPARE(ed.ImCun->Picture().cacheKey(), normal);
    ed.ImCun_MouseMove();
    ed.Form_MouseMove();
    QCOMPARE(ed.ImCun->Picture().cacheKey(), normal);
    QVERIFY(!ed.Pc(0).Visible());
    QVERIFY(!ed.Pc(1).Visible());
}

void TestEditor::onlySavingCloses() {
    Harness h;
    h.startToPanel();
    EdForm& ed = openFromPanel(h, 2, 2);
    // With no failed save behind it, a close is refused: close() returns false and the editor
    // stays loaded.
    QVERIFY(!ed.close());
    QVERIFY(ed.isVisible());
    QVERIFY(h.prog->ED.Loaded());
}

void TestEditor::textLimit_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("length");
    // 497 characters leave room for exactly 3 under the 500 limit, so each input below runs past
    // it.
    const QString room3(497, QLatin1Char('a'));
    // Typing 'bcdef' keeps only 'bcd'; the expected text is always (start + input).left(length).
    QTest::newRow("typed past the limit") << "type" << room3 << QStringLiteral("bcdef") << 500;
    QTest::newRow("pasted past the limit") << "paste" << room3 << QStringLiteral("您好呀亲") << 500;
    QTest::newRow("input method commit past the limit")
        << "commit" << room3 << QStringLiteral("请稍等一下") << 500;
    // In an empty box the 3-character commit fits whole.
    QTest::newRow("input method commit with room")
        << "commit" << QString() << QStringLiteral("请稍等") << 3;
}

void TestEditor::textLimit() {
    QFETCH(QString, how);
    QFETCH(QString, start);
    QFETCH(QString, input);
    QFETCH(int, length);
    Harness h;
    h.startToPanel();
    EdForm& ed = openFromPanel(h, 1, 3);
    ed.Text2->SetText(start);
    if (how == QLatin1String("type")) {
        QTest::keyClicks(ed.Text2, input);
    } else if (how == QLatin1String("paste")) {
        QApplication::clipboard()->setText(input);
        ed.Text2->paste();
    } else {
        // A preedit comes first and then the commit, in the order an input method sends them; the
        // limit must hold on the committed text.
        QInputMethodEvent preedit(input, {});
        QCoreApplication::sendEvent(ed.Text2, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(input);
        QCoreApplication::sendEvent(ed.Text2, &commit);
    }
    QCOMPARE(ed.Text2->Text().size(), length);
    // What is kept is the start followed by as much of the input as fits.
    QCOMPARE(ed.Text2->Text(), (start + input).left(length));
}

void TestEditor::countShowsCharactersUsed_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("over");

    // The count is out of the 100 characters a slot holds, not the box's 500.
    QTest::newRow("slot text as opened")
        << QStringLiteral("亲，您好") << QString() << "4/100" << false;
    QTest::newRow("typed Latin and Chinese")
        << QString() << QStringLiteral("ok好的") << "4/100" << false;
    // 'a\nb' counts as 4 because the line break is counted as CR and LF, the way it is stored.
    QTest::newRow("line break counts as stored (CR LF)")
        << QString() << QStringLiteral("a\nb") << "4/100" << false;
    QTest::newRow("exactly full") << QString(99, QLatin1Char('x')) << "y"
                                  << "100/100" << false;
    // 102 of 100 is past the field, and only then is the count drawn in red.
    QTest::newRow("past the field, in red") << QString(100, QLatin1Char('x')) << "yz"
                                            << "102/100" << true;
}

void TestEditor::countShowsCharactersUsed() {
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, count);
    QFETCH(bool, over);
    Harness h;
    h.startToPanel();
    QVERIFY(h.prog->store.saveSlot(1, 6, start));
    // Set 2 is shown first, so the editor is reached on set 1 after another set was open.
    h.prog->bl().An_Down(2);
    EdForm& ed = openFromPanel(h, 1, 6);
    // The box opens holding the slot's text before anything is typed.
    QCOMPARE(ed.Text2->Text(), start);
    typeInto(ed.Text2, typed);
    QCOMPARE(ed.LCount->Caption(), count);
    QVERIFY(ed.LCount->isVisible());
    // Inside the window, clear of the text box and the save picture.
    QVERIFY(ed.rect().contains(ed.LCount->geometry()));
    QVERIFY(!ed.LCount->geometry().intersects(ed.Text2->geometry()));
    QVERIFY(!ed.LCount->geometry().intersects(ed.ImCun->geometry()));
    // The count's text must fit the label's width in the label's own font.
    QVERIFY(ed.LCount->fontMetrics().horizontalAdvance(count) <= ed.LCount->width());
    // The label is grabbed and scanned for any pixel of exactly (255, 0, 0); the scan stops at the
    // first one found.
    const QImage shot = ed.LCount->grab().toImage();
    bool red = false;
    for (int y = 0; y < shot.height() && !red; ++y)
        for (int x = 0; x < shot.width() && !red; ++x)
            red = shot.pixelColor(x, y) == QColor(255, 0, 0);
    QCOMPARE(red, over);
}

void TestEditor::saveWarnsBeforeLoss_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer"); // 0 back to editing, 1 save as stored
    QTest::addColumn<QString>("mentions");
    QTest::addColumn<QString>("stored"); // what the row shows afterwards; empty: unsaved

    // The first 100 characters are 'a' and the last 30 are 'b', so a save as stored keeps only the
    // a's, and the question must mention the 30 characters lost.
    const QString long130 = QString(100, QLatin1Char('a')) + QString(30, QLatin1Char('b'));
    QTest::newRow("130 characters, back to editing") << long130 << 0 << "30" << QString();
    QTest::newRow("130 characters, saved as stored")
        << long130 << 1 << "30" << QString(100, QLatin1Char('a'));
    QTest::newRow("characters GBK lacks, back to editing")
        << QStringLiteral("Straße 😀") << 0 << QStringLiteral("ß 😀") << QString();
    // Each character GBK cannot hold is stored as one '?', the emoji included.
    QTest::newRow("characters GBK lacks, saved as stored")
        << QStringLiteral("Straße 😀") << 1 << QStringLiteral("ß 😀") << QStringLiteral("Stra?e ?");
    // An answer of -1 is a closed question, treated like going back to editing.
    QTest::newRow("question closed without an answer") << long130 << -1 << "30" << QString();
}

void TestEditor::saveWarnsBeforeLoss() {
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, mentions);
    QFETCH(QString, stored);
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    EdForm& ed = openFromPanel(h, 1, 7);
    // The file bytes before the save, used to show that nothing was written when the agent goes
    // back.
    const QByteArray before = fileBytes(h, 1);
    ed.Text2->SetText(typed);
    h.answers << answer;
    save(h);

    // Every row asks exactly one question, and it names what would be lost.
    QCOMPARE(h.questions.size(), 1);
    QVERIFY2(h.questions.first().contains(mentions), qPrintable(h.questions.first()));
    QVERIFY(h.errors.isEmpty());
    if (stored.isEmpty()) {
        // Nothing written; the agent is back in the editor with her text.
        QVERIFY(h.prog->ED.Loaded());
        QCOMPARE(ed.Text2->Text(), typed);
        QCOMPARE(fileBytes(h, 1), before);
        QVERIFY(!bl.isEnabled());
    } else {
        QVERIFY(!h.prog->ED.Loaded());
        QCOMPARE(bl.L1(7).Caption(), stored);
        QVERIFY(bl.isEnabled());
    }
}

void TestEditor::failedSaveCanBeAbandoned_data() {
    QTest::addColumn<QString>("how"); // "close": the window manager's close; "esc": the Esc key
    QTest::addColumn<int>("answer");  // 0 copy and discard, 1 discard, 2 keep editing
    QTest::addColumn<bool>("leaves");

    QTest::newRow("copied to the clipboard, then discarded") << "close" << 0 << true;
    QTest::newRow("discarded") << "close" << 1 << true;
    QTest::newRow("kept editing") << "close" << 2 << false;
    QTest::newRow("question closed without an answer") << "close" << -1 << false;
    // Esc in the box leads to the same question as closing the window.
    QTest::newRow("Esc, copied and discarded") << "esc" << 0 << true;
}

void TestEditor::failedSaveCanBeAbandoned() {
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, leaves);
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    BlBForm& blB = h.prog->blB();
    const QString path = h.dir.file(store::Store::fileName(1));
    EdForm& ed = openFromPanel(h, 1, 5);
    const QString before = bl.L1(5).Caption();
    // The save keeps failing: a folder stands where the file was.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkdir(path));
    const QString typed = QStringLiteral("刚打的字，不能丢");
    ed.Text2->SetText(typed);
    save(h);
    QCOMPARE(h.errors.size(), 1);
    // SaveFailed records the failure before the close is tried.
    QVERIFY(ed.SaveFailed());
    // The clipboard is given known text, so the test can tell whether answer 0 replaced it.
    h.desk.clipboardSetText(QStringLiteral("earlier"));

    h.answers << answer;
    if (how == QLatin1String("esc"))
        QTest::keyClick(ed.Text2, Qt::Key_Escape);
    else
        ed.close();
    Harness::flush();

    QCOMPARE(h.questions.size(), 1);
    QCOMPARE(h.prog->ED.Loaded(), !leaves);
    // Only answer 0 copies the typed text; every other answer leaves 'earlier' in place.
    QCOMPARE(h.desk.clipboardText(), answer == 0 ? typed : QStringLiteral("earlier"));
    // Back to the panel as after a save, the row as the file had it.
    QCOMPARE(bl.isEnabled(), leaves);
    QCOMPARE(blB.isEnabled(), leaves);
    QCOMPARE(bl.TimHD->Enabled(), leaves);
    // The row keeps the caption it had before, since nothing was saved.
    QCOMPARE(bl.L1(5).Caption(), before);
    QVERIFY(!h.prog->ended);
    if (!leaves) QCOMPARE(ed.Text2->Text(), typed);
}

// The program's own question box: Esc and the window's close give no answer
// (-1), never one of those offered, so a question whose last answer loses
// text cannot be answered with it by accident.
void TestEditor::questionBox_data() {
    QTest::addColumn<QString>("action"); // "esc", "close", "enter" or "click N"
    QTest::addColumn<int>("answer");

    QTest::newRow("Esc") << "esc" << -1;
    QTest::newRow("window closed") << "close" << -1;
    QTest::newRow("Enter takes the first answer") << "enter" << 0;
    QTest::newRow("the last answer pressed") << "click 1" << 1;
}

void TestEditor::questionBox() {
    QFETCH(QString, action);
    QFETCH(int, answer);
    FakeDesktop desk;
    rd::test::TempDataDir dir;
    Program prog(desk, dir.path());
    bool acted = false;
    QStringList shownButtons;
    // prog.ask shows the box modally, so this timer, started before the call, is what acts on the
    // box from inside its event loop.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The box is found as the active modal widget; acted makes sure the action is taken only
        // once.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || acted) return;
        acted = true;
        // The visible buttons' texts are recorded before acting, for the check that only the
        // offered answers show.
        for (QAbstractButton* b : box->buttons())
            if (b->isVisible()) shownButtons << b->text();
        if (action == QLatin1String("esc")) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (action == QLatin1String("close")) {
            box->close();
        } else if (action == QLatin1String("enter")) {
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            // 'click 1' becomes the button text 'answer 1', and the button with that text is
            // clicked.
            const QString text = QStringLiteral("answer %1").arg(action.section(' ', 1).toInt());
            for (QAbstractButton* b : box->buttons())
                if (b->text() == text) b->click();
        }
        // A box that ignored what was done is ended by hand, as no answer.
        QTimer::singleShot(500, box, [box] { box->done(0); });
    });
    poll.start();
    // ask returns the index of the chosen answer, or -1 when none was chosen, as the rows of
    // questionBox_data expect.
    const int got = prog.ask(QStringLiteral("A question?"),
                             {QStringLiteral("answer 0"), QStringLiteral("answer 1")});
    QVERIFY(acted);
    QCOMPARE(got, answer);
    // Only the answers offered show.
    QCOMPARE(shownButtons, (QStringList{QStringLiteral("answer 0"), QStringLiteral("answer 1")}));
}

// The editor tests need a full QApplication for widgets, focus, input-method events and the
// clipboard.
QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
