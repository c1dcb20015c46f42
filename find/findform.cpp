/*
 * The find window: a query line over a two-column match list, a hint line, and a fill area that
 * takes the list's place when the chosen phrase has blanks. Every change to the query, including
 * an input method's uncommitted letters, calls refresh, which rebuilds MatchModel from
 * Finder::current() and Finder::search and selects the first row. Enter sends a plain phrase
 * through Finder::send, or opens one field per blank, prefilled with the values last stored in
 * Finder::counts(); a second Enter stores the values and sends the filled text, counted for the
 * phrase with the blanks. Escape leaves the fill area first, then closes the window and gives the
 * focus back.
 */
#include "find/findform.h"

#include "find/finder.h"
#include "forms/forms.h"
#include "platform/desktop.h"
#include "screens/screens.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QTreeView>

namespace rd::find {

namespace {

// The colours of the program's pictures.
constexpr QRgb Cream = 0xfffff3d6;
constexpr QRgb DarkRed = 0xff7a1114;
constexpr QRgb Gold = 0xffe6b422;
constexpr QRgb RowText = 0xff000040;   // the panel's dark blue
constexpr QRgb RowMark = 0xffffff00;   // the panel's yellow highlight
constexpr QRgb FieldBack = 0xffffffc0; // the editor's text box

constexpr int WidthPx = 480;
constexpr int HeightPx = 330;
constexpr int Margin = 10;
constexpr int QueryHeight = 24;
// 10 + 24 + 6 = 40 px from the top.
constexpr int ListTop = Margin + QueryHeight + 6;
constexpr int HintHeight = 16;
// 330 - 40 - 16 - 10 - 4 = 260 px, leaving room for the hint line below the list.
constexpr int ListHeight = HeightPx - ListTop - HintHeight - Margin - 4;
constexpr int PlaceColumn = 52;
constexpr int LineStep = 26;
constexpr int FieldMin = 48;

QPalette findPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor::fromRgb(Cream));
    p.setColor(QPalette::Base, QColor::fromRgb(FieldBack));
    p.setColor(QPalette::AlternateBase, QColor::fromRgb(Cream));
    p.setColor(QPalette::Text, QColor::fromRgb(RowText));
    p.setColor(QPalette::WindowText, QColor::fromRgb(DarkRed));
    p.setColor(QPalette::Highlight, QColor::fromRgb(RowMark));
    p.setColor(QPalette::HighlightedText, QColor::fromRgb(RowText));
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, QColor::fromRgb(RowMark));
        p.setColor(group, QPalette::HighlightedText, QColor::fromRgb(RowText));
    }
    return p;
}

bool isEnter(const QKeyEvent* k) {
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// Punctuation that closes what stands before it, which Chinese typesetting
// never puts at the start of a line.
bool closingPunctuation(const QString& character) {
    static const QString closing =
        QStringLiteral("，。、；：？！）》」』】〕〗〉”’…—～％,.;:?!)]}>");
    // Only a grapheme of one UTF-16 unit can match, so a cluster of several units is never treated
    // as closing punctuation.
    return character.size() == 1 && closing.contains(character.front());
}

// The letters being composed as one word of the query: a pinyin input method
// shows "ni'hao" or "ni hao" for the letters "nihao".
QString composedWord(QString preedit) {
    // "ni'hao" and "ni hao" both become "nihao", the letters the search expects.
    preedit.remove(QLatin1Char('\''));
    preedit.remove(QLatin1Char(' '));
    return preedit;
}

} // namespace

// The order holds indexes into *phrases, and the pointer is kept, not the vector, so both are
// replaced inside one reset and the view drops every old index.
void MatchModel::set(const std::vector<Phrase>* phrases, QList<int> order) {
    beginResetModel();
    phrases_ = phrases;
    order_ = std::move(order);
    endResetModel();
}

int MatchModel::rowCount(const QModelIndex& parent) const {
    // A flat list: no row has children.
    return parent.isValid() ? 0 : int(order_.size());
}

int MatchModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

const Phrase* MatchModel::phrase(int row) const {
    // An empty list's current row is -1, which gives null here, so chosenText and chosenPlace
    // return an empty string.
    if (!phrases_ || row < 0 || row >= order_.size()) return nullptr;
    return &(*phrases_)[std::size_t(order_[row])];
}

QVariant MatchModel::data(const QModelIndex& index, int role) const {
    const Phrase* p = phrase(index.row());
    if (!p) return {};
    // Column 0 shows where the phrase is stored, and column 1 shows its text.
    if (role == Qt::DisplayRole) return index.column() == 0 ? place(p->set, p->slot) : p->text;
    if (role == Qt::ToolTipRole && index.column() == 1) return p->text;
    if (role == Qt::ForegroundRole && index.column() == 0) return QColor::fromRgb(DarkRed);
    return {};
}

FindForm::FindForm(Finder& finder) : QWidget(nullptr), finder_(finder) {
    setObjectName(QStringLiteral("search"));
    setWindowRole(QStringLiteral("search"));
    setWindowTitle(tr("Replydeck: find a phrase"));
    // Hiding or closing this window must not end the program when no other window is visible.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setPalette(findPalette());
    setAutoFillBackground(true);
    setFont(forms::songFont());
    setFixedSize(WidthPx, HeightPx);

    query_ = new QLineEdit(this);
    query_->setGeometry(Margin, Margin, WidthPx - 2 * Margin, QueryHeight);
    query_->setPlaceholderText(tr("Chinese, pinyin or initials: nh, xiexie, fahuo ems"));
    query_->installEventFilter(this);
    connect(query_, &QLineEdit::textChanged, this, &FindForm::refresh);

    list_ = new QTreeView(this);
    list_->setGeometry(Margin, ListTop, WidthPx - 2 * Margin, ListHeight);
    list_->setModel(&model_);
    list_->setRootIsDecorated(false);
    list_->setHeaderHidden(true);
    list_->setUniformRowHeights(true);
    // The list never takes the focus, so every key stays in the query line, where eventFilter
    // moves the choice.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setTextElideMode(Qt::ElideRight);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->header()->setStretchLastSection(true);
    list_->header()->resizeSection(0, PlaceColumn);
    connect(list_, &QTreeView::doubleClicked, this, [this] { enter(); });

    // Shares the list's rectangle and is shown in its place while the blanks are filled.
    fill_ = new QWidget(this);
    fill_->setGeometry(Margin, ListTop, WidthPx - 2 * Margin, ListHeight);
    fill_->hide();

    hint_ = new QLabel(this);
    hint_->setGeometry(Margin, HeightPx - Margin - HintHeight, WidthPx - 2 * Margin, HintHeight);
    hint_->setFont(forms::songFont());
}

void FindForm::present(QPoint pointer) {
    // Any fill left from an earlier opening is undone and the query and composition are emptied
    // before refresh, so the list starts from an empty query.
    closeFill();
    query_->clear();
    preedit_.clear();
    refresh();
    // Centred on the monitor under the pointer (its pixels may be scaled).
    QScreen* screen = QGuiApplication::screenAt(screens::toLogical(pointer, screens::current()));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // On an available area 1920 px wide from x 0, the window goes to x = (1920 - 480) / 2 =
        // 720.
        move(area.x() + (area.width() - WidthPx) / 2, area.y() + (area.height() - HeightPx) / 2);
    }
    prepare();
    // Reset so that changeEvent closes the window only after this showing has really been active.
    wasActive_ = false;
    show();
    raise();
    activateWindow();
    query_->setFocus(Qt::ActiveWindowFocusReason);
}

void FindForm::prepare() {
    // Runs its work once: after the native window exists, the calls from present return here.
    if (testAttribute(Qt::WA_WState_Created)) return;
    winId();
    finder_.desk().prepareFloatingWindow(this);
    // One drawing off screen loads what a first showing would: the style,
    // the glyphs of the phrases, the backing pixmaps.
    refresh();
    grab();
}

void FindForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Asked as the user's own action: a window manager's focus-stealing
    // prevention would otherwise keep the focus where it was.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) finder_.desk().activateWindow(winId());
    });
}

void FindForm::setQuery(const QString& text) {
    query_->setText(text);
}

QString FindForm::query() const {
    return query_->text();
}

QString FindForm::searched() const {
    QString text = query_->text();
    // The composed letters go in at the cursor, so the list follows the input method before the
    // commit; "fahuo " with "e'm's" being composed searches "fahuo ems".
    if (!preedit_.isEmpty()) text.insert(query_->cursorPosition(), composedWord(preedit_));
    return text;
}

int FindForm::matchCount() const {
    return model_.rowCount();
}

void FindForm::refresh() {
    model_.set(&finder_.current(), finder_.search(searched()));
    // The best match is chosen at once, so Enter sends it without a key press first.
    if (model_.rowCount() > 0) list_->setCurrentIndex(model_.index(0, 0));
    hint_->setText(tr("Phrases found: %n. Up/Down choose, Enter sends, Esc closes.", nullptr,
                      model_.rowCount()));
}

QString FindForm::chosenText() const {
    const Phrase* p = model_.phrase(list_->currentIndex().row());
    return p ? p->text : QString();
}

QString FindForm::chosenPlace() const {
    const Phrase* p = model_.phrase(list_->currentIndex().row());
    return p ? place(p->set, p->slot) : QString();
}

void FindForm::moveChoice(int delta) {
    const int rows = model_.rowCount();
    if (rows == 0) return;
    // The move is clamped: PageDown from row 0 of 3 rows lands on row 2.
    const int row = qBound(0, list_->currentIndex().row() + delta, rows - 1);
    list_->setCurrentIndex(model_.index(row, 0));
}

void FindForm::enter() {
    if (filling_) {
        QStringList values;
        for (QLineEdit* f : fields_)
            values << f->text();
        // Stored under the text with the blanks, so the next fill of that phrase opens with these
        // values.
        finder_.counts().setLastValues(fillText_, values);
        const QString filled = fill(pieces_, values);
        // The values and the filled text are taken before closeFill deletes the fields and clears
        // pieces_.
        const QString phrase = fillText_;
        closeFill();
        finder_.send(filled, phrase);
        return;
    }
    const QString text = chosenText();
    if (text.isEmpty()) return;
    // A phrase with any blank is filled in before it is sent.
    if (blankCount(splitBlanks(text)) > 0) {
        openFill(text);
        return;
    }
    finder_.send(text, text);
}

void FindForm::escape() {
    if (filling_) {
        closeFill();
        return;
    }
    finder_.close(true);
}

void FindForm::openFill(const QString& text) {
    filling_ = true;
    fillText_ = text;
    pieces_ = splitBlanks(text);
    const QStringList last = finder_.counts().lastValues(text);
    int blank = 0;
    for (const Piece& p : pieces_) {
        if (!p.blank) continue;
        auto* field = new QLineEdit(fill_);
        field->setPlaceholderText(p.text);
        // The n-th field takes the n-th stored value; fields beyond the stored values start empty,
        // and extra stored values are ignored.
        field->setText(blank < last.size() ? last[blank] : QString());
        field->installEventFilter(this);
        // Each keystroke lays the area out again, because a field widens with its text.
        connect(field, &QLineEdit::textChanged, this, &FindForm::layoutFill);
        fields_ << field;
        ++blank;
    }
    layoutFill();
    list_->hide();
    // With the query line disabled, keys and the input method go to the fields.
    query_->setEnabled(false);
    fill_->show();
    hint_->setText(tr("Tab: next blank. Enter sends the filled phrase, Esc goes back."));
    if (!fields_.isEmpty()) {
        fields_.first()->setFocus(Qt::OtherFocusReason);
        fields_.first()->selectAll();
    }
}

void FindForm::layoutFill() {
    // The phrase flows over the lines of the area, with a field in place of
    // each blank. Texts are cut into labels that fit what is left of a line.
    qDeleteAll(fillWidgets_);
    fillWidgets_.clear();
    const QFontMetrics fm(font());
    const int width = fill_->width();
    // Where a line ends for anything but closing punctuation.
    const int lineEnd = width - fm.horizontalAdvance(QChar(0x3002));
    int x = 0, y = 4, blank = 0;
    auto newLine = [&] {
        x = 0;
        y += LineStep;
    };
    for (const Piece& p : pieces_) {
        if (p.blank) {
            QLineEdit* field = fields_[blank++];
            const QString shown = field->text().isEmpty() ? p.text : field->text();
            // The width is the text's advance plus 14, at least 48 and at most the area: 20 px of
            // text gives 48, and 100 px gives 114.
            const int w = qMin(width, qMax(FieldMin, fm.horizontalAdvance(shown) + 14));
            // A field that would pass the line's end starts the next line, unless it is already
            // first on its line.
            if (x > 0 && x + w > lineEnd) newLine();
            // Three pixels up and 22 high centres the field on the 16 px line of the labels.
            field->setGeometry(x, y - 3, w, 22);
            x += w + 2;
            continue;
        }
        QString run;
        int runStart = x;
        auto flush = [&] {
            if (run.isEmpty()) return;
            auto* label = new QLabel(run, fill_);
            label->setFont(font());
            label->setGeometry(runStart, y, fm.horizontalAdvance(run) + 1, 16);
            label->show();
            fillWidgets_ << label;
            run.clear();
        };
        // Whole characters (an emoji or a letter with its accent is never
        // cut); closing punctuation may hang into the reserve at the end
        // of a line rather than start the next one.
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, p.text);
        for (qsizetype from = 0; from < p.text.size();) {
            qsizetype to = characters.toNextBoundary();
            // When no further boundary is found, the rest of the text is taken, so the loop always
            // ends.
            if (to <= from) to = p.text.size();
            const QString c = p.text.mid(from, to - from);
            from = to;
            const int w = fm.horizontalAdvance(c);
            // Closing punctuation may run to the full width; any other character breaks at
            // lineEnd.
            if (x + w > (closingPunctuation(c) ? width : lineEnd)) {
                flush();
                newLine();
                // The next label begins at the start of the new line.
                runStart = x;
            }
            run += c;
            x += w;
        }
        flush();
        // One pixel of space follows each piece of text.
        x += 1;
    }
    for (QLineEdit* f : fields_)
        f->show();
}

void FindForm::closeFill() {
    if (!filling_) return;
    filling_ = false;
    // The labels and fields are deleted, the list and query come back, and refresh selects the
    // first match again.
    qDeleteAll(fillWidgets_);
    fillWidgets_.clear();
    qDeleteAll(fields_);
    fields_.clear();
    pieces_.clear();
    fill_->hide();
    list_->show();
    query_->setEnabled(true);
    query_->setFocus(Qt::OtherFocusReason);
    refresh();
}

bool FindForm::inputMethod(QInputMethodEvent* event) {
    // The line takes the event first (a commit changes its text and so the
    // list); then the list follows what is being composed.
    preedit_ = event->preeditString();
    // Calling the line's own event handler skips this filter, so there is no recursion. preedit_
    // is set first so that refresh sees the composition; after a commit it is empty and the
    // letters are in the line's text.
    const bool taken = static_cast<QObject*>(query_)->event(event);
    refresh();
    return taken;
}

bool FindForm::eventFilter(QObject* watched, QEvent* event) {
    // The query line's input method events go through inputMethod; the fields get theirs
    // unchanged.
    if (watched == query_ && event->type() == QEvent::InputMethod)
        return inputMethod(static_cast<QInputMethodEvent*>(event));
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* k = static_cast<QKeyEvent*>(event);
    // Enter and Escape act the same in the query line and in every field.
    if (isEnter(k)) {
        enter();
        return true;
    }
    if (k->key() == Qt::Key_Escape) {
        escape();
        return true;
    }
    // Arrows and page keys move the choice only from the query line; in a field they keep their
    // editing meaning.
    if (watched == query_) {
        switch (k->key()) {
        case Qt::Key_Up:
            moveChoice(-1);
            return true;
        case Qt::Key_Down:
            moveChoice(1);
            return true;
        case Qt::Key_PageUp:
            moveChoice(-10);
            return true;
        case Qt::Key_PageDown:
            moveChoice(10);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindForm::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) {
        wasActive_ = true;
    } else if (wasActive_ && isVisible()) {
        // The agent went to another window: she chose where the focus goes.
        wasActive_ = false;
        finder_.close(false);
    }
}

void FindForm::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(DarkRed));
    const QRect r = rect();
    // A 3 px dark red band lines each edge, and a one-pixel gold rectangle is drawn just inside
    // it.
    p.drawRect(QRect(r.left(), r.top(), r.width(), 3));
    p.drawRect(QRect(r.left(), r.bottom() - 2, r.width(), 3));
    p.drawRect(QRect(r.left(), r.top(), 3, r.height()));
    p.drawRect(QRect(r.right() - 2, r.top(), 3, r.height()));
    p.setPen(QColor::fromRgb(Gold));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(3, 3, -4, -4));
}

} // namespace rd::find
