#include "forms.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

static void initSkinResources() {
    Q_INIT_RESOURCE(skins);
}

namespace rd::forms {

int pixelsToTwips(std::int64_t pixels) {
    return int(std::clamp<std::int64_t>(pixels * TwipsPerPixel, INT32_MIN, INT32_MAX));
}

int twipsToPixels(double twips) {
    return int(std::lround(twips / TwipsPerPixel));
}

QFont songFont() {
    QFont f;
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"),
                   QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                   QStringLiteral("WenQuanYi Zen Hei")});
    f.setPixelSize(12);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

QPixmap skin(const QString& name, QSize fallbackSize) {
    static bool initialised = false;
    if (!initialised) {
        initSkinResources();
        initialised = true;
    }
    QPixmap p(QStringLiteral(":/skins/") + name);
    if (p.isNull() && fallbackSize.isValid() && !fallbackSize.isEmpty()) {
        p = QPixmap(fallbackSize);
        p.fill(QColor(128, 0, 0));
    }
    return p;
}

void DoEvents() {
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------- Control

Control::Control(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void Control::Move(int left, int top) {
    move(left, top);
}
void Control::Move(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
}

void Control::setVisible(bool visible) {
    const bool was = isVisibleTo(parentWidget());
    QWidget::setVisible(visible);
    if (was != visible) reshape();
}

void Control::changed() {
    update();
    // What a hidden control shows cannot change the window's shape.
    if (isVisible() && !overSolidPicture()) reshape();
}

bool Control::overSolidPicture() const {
    return false;
}

bool Label::overSolidPicture() const {
    // A label draws no key colour; lying wholly on a solid picture it can
    // change what shows but never where the window is see-through.
    const auto* box = qobject_cast<const PictureBox*>(parentWidget());
    return box && box->Solid() && QRect(QPoint(0, 0), box->Surface().size()).contains(geometry());
}

void Control::reshape() {
    if (auto* f = qobject_cast<Form*>(window())) f->invalidateShape();
}

// A control takes the mouse events over it whether or not it handles them:
// a press on a picture is not a press on the window's face (which would drag
// the window), and a move over it is not a move over the face.
void Control::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (MouseDown) MouseDown();
}
void Control::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (MouseMove) MouseMove();
}
void Control::mouseReleaseEvent(QMouseEvent* e) {
    if (MouseUp) MouseUp();
    e->ignore();
}
void Control::moveEvent(QMoveEvent*) {
    changed();
}
void Control::resizeEvent(QResizeEvent*) {
    changed();
}

// ---------------------------------------------------------------- Image

Image::Image(QWidget* parent) : Control(parent) {}

namespace {
bool scanForKeyColour(const QPixmap& p) {
    const QImage img = p.toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] | 0xFF000000) == KeyColour) return true;
    }
    return false;
}

// Animations hand the same few frames over and over, every tick: scan each
// picture once. Copies of a pixmap share its cache key.
bool hasKeyColour(const QPixmap& p) {
    static QHash<qint64, bool> known;
    const auto it = known.constFind(p.cacheKey());
    if (it != known.constEnd()) return *it;
    if (known.size() > 256) known.clear();
    const bool found = scanForKeyColour(p);
    known.insert(p.cacheKey(), found);
    return found;
}
} // namespace

void Image::SetPicture(const QPixmap& p) {
    // Swapping one solid frame for another of the same size (an animation)
    // leaves the window's shape as it is: repaint only.
    const bool solid = !p.isNull() && !hasKeyColour(p);
    const bool sameShape = solid && solidPicture_ && p.size() == picture_.size();
    picture_ = p;
    solidPicture_ = solid;
    if (sameShape)
        update();
    else
        changed();
}

void Image::copyFrom(const Image& o) {
    setGeometry(o.geometry());
    picture_ = o.picture_;
    solidPicture_ = o.solidPicture_;
}

void Image::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
}

// ---------------------------------------------------------------- Label

Label::Label(QWidget* parent) : Control(parent) {
    setFont(songFont());
}

void Label::SetCaption(const QString& c) {
    if (c == caption_) return;
    caption_ = c;
    fit();
    changed();
}
void Label::SetForeColor(QColor c) {
    fore_ = c;
    changed();
}
void Label::SetBackColor(QColor c) {
    back_ = c;
    if (backStyle_) changed();
}
void Label::SetBackStyle(int style) {
    if (style == backStyle_) return;
    backStyle_ = style;
    changed();
}
void Label::SetAlignment(Align a) {
    align_ = a;
    changed();
}
void Label::SetAutoSize(bool on) {
    autoSize_ = on;
    fit();
}
void Label::SetMaxLines(int lines) {
    maxLines_ = lines;
    fit();
    changed();
}
void Label::SetFont(const QFont& f) {
    setFont(f);
    fit();
    changed();
}

void Label::copyFrom(const Label& o) {
    setGeometry(o.geometry());
    setFont(o.font());
    caption_ = o.caption_;
    fore_ = o.fore_;
    back_ = o.back_;
    backStyle_ = o.backStyle_;
    align_ = o.align_;
    autoSize_ = o.autoSize_;
    maxLines_ = o.maxLines_;
    fit();
}

void Label::fit() {
    if (!autoSize_) return;
    const QFontMetrics fm(font());
    QString measured = caption_;
    if (maxLines_ > 0) {
        QStringList lines = caption_.split(QLatin1Char('\n'));
        if (lines.size() > maxLines_) {
            lines = lines.mid(0, maxLines_);
            measured = lines.join(QLatin1Char('\n'));
            if (measured.endsWith(QLatin1Char('\r'))) measured.chop(1);
        }
    }
    QSize s = measured.isEmpty() ? QSize(0, fm.height()) : fm.size(0, measured);
    resize(s);
}

void Label::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (backStyle_) p.fillRect(rect(), back_);
    p.setPen(fore_);
    p.setFont(font());
    const int align = Qt::AlignTop | (align_ == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft);
    p.drawText(rect(), align, caption_);
}

// ---------------------------------------------------------------- PictureBox

PictureBox::PictureBox(QWidget* parent) : Control(parent) {}

void PictureBox::SetPicture(const QPixmap& p) {
    surface_ = p.toImage().convertToFormat(QImage::Format_RGB32);
    solid_ = !surface_.isNull() && !hasKeyColour(p);
    changed();
}

void PictureBox::Line(int x1, int y1, int x2, int y2, QColor colour) {
    if (surface_.isNull()) return;
    QPainter p(&surface_);
    p.setPen(colour);
    p.drawRect(QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized().adjusted(0, 0, -1, -1));
    update(QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized());
}

void PictureBox::SetTopF(double top) {
    topF_ = top;
    settingTop_ = true;
    move(x(), int(std::lround(top)));
    settingTop_ = false;
}

void PictureBox::moveEvent(QMoveEvent* e) {
    if (!settingTop_) topF_ = y();
    Control::moveEvent(e);
}

void PictureBox::paintEvent(QPaintEvent* e) {
    if (surface_.isNull()) return;
    QPainter p(this);
    p.drawImage(e->rect(), surface_, e->rect());
}

// ---------------------------------------------------------------- TextBox

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(songFont());
    setFrameShape(QFrame::Box);
}

QString TextBox::Text() const {
    QString t = toPlainText();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

void TextBox::SetText(const QString& t) {
    QString plain = t;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(plain);
    moveCursor(QTextCursor::End);
}

void TextBox::SetBackColor(QColor c) {
    QPalette pal = palette();
    pal.setColor(QPalette::Base, c);
    setPalette(pal);
}

// Characters still allowed; a line break counts as the two it is stored as.
int TextBox::room() const {
    if (maxLength_ <= 0) return INT_MAX;
    QString selected = textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return maxLength_ - int(Text().size()) + int(selected.size());
}

void TextBox::insertLimited(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    int left = room();
    QString keep;
    for (QChar c : t) {
        const int cost = c == QLatin1Char('\n') ? 2 : 1;
        if (cost > left) break;
        left -= cost;
        keep.append(c);
    }
    if (!keep.isEmpty() || textCursor().hasSelection()) textCursor().insertText(keep);
}

void TextBox::insertFromMimeData(const QMimeData* source) {
    if (source && source->hasText()) insertLimited(source->text());
}

void TextBox::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    const bool newline = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const bool printable = !t.isEmpty() && t.at(0).isPrint();
    if ((newline || printable) && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        insertLimited(newline ? QStringLiteral("\n") : t);
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TextBox::inputMethodEvent(QInputMethodEvent* e) {
    if (e->commitString().isEmpty()) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    // Keep the pre-edit handling of Qt but cut the committed text to the room left.
    QString commit = e->commitString();
    const int left = room();
    if (commit.size() > left) commit.truncate(std::max(0, left));
    QInputMethodEvent cut(e->preeditString(), e->attributes());
    cut.setCommitString(commit, e->replacementStart(), e->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cut);
}

void TextBox::mouseMoveEvent(QMouseEvent* e) {
    if (MouseMove) MouseMove();
    QPlainTextEdit::mouseMoveEvent(e);
}

// ---------------------------------------------------------------- VScrollBar

VScrollBar::VScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
    setTracking(false);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QScrollBar::valueChanged, this, [this] {
        if (Change) Change();
    });
}

// ---------------------------------------------------------------- Timer

Timer::Timer(QObject* parent, Handler onTick) : QObject(parent), tick_(std::move(onTick)) {
    // Qt's default coarse timers may fire 5 % late, and the steps of a send
    // would add that up: a paste planned at 1 s came 70 ms late.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (tick_) tick_();
    });
}

void Timer::SetEnabled(bool on) {
    if (on && !Enabled()) timer_.start();
    if (!on) {
        timer_.stop();
        dozing_ = false;
    }
}

void Timer::Doze() {
    if (!timer_.isActive()) return;
    timer_.stop();
    dozing_ = true;
    dozed_.start();
}

int Timer::Wake() {
    if (!dozing_) return 0;
    dozing_ = false;
    timer_.start();
    const int interval = std::max(1, timer_.interval());
    return int(std::min<qint64>(dozed_.elapsed() / interval, std::numeric_limits<int>::max()));
}

void Timer::SetInterval(int ms) {
    timer_.setInterval(ms);
}

// ---------------------------------------------------------------- Form

Form::Form(const QString& name, const QString& title) : QWidget(nullptr) {
    setObjectName(name);
    setWindowTitle(title);
    setWindowRole(name);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_QuitOnClose, false);
    setMouseTracking(true);
    setWindowFlags(Qt::FramelessWindowHint);
}

Form::~Form() = default;

void Form::Move(int left, int top) {
    Move(left, top, widthTw_, heightTw_);
}

void Form::Move(int left, int top, int width, int height) {
    leftTw_ = left;
    topTw_ = top;
    widthTw_ = width;
    heightTw_ = height;
    place();
}

void Form::place() {
    const QSize size(std::max(1, twipsToPixels(widthTw_)), std::max(1, twipsToPixels(heightTw_)));
    const bool resized = size != this->size();
    setFixedSize(size);
    move(twipsToPixels(leftTw_), twipsToPixels(topTw_));
    // The shape is in window coordinates: a move alone leaves it as it is,
    // and a window that follows the pointer must not be grabbed at every step.
    if (resized) invalidateShape();
}

// Qt's idea of a top-level window's position can be stale after a window
// manager reparents it, so the window keeps its own: set by Move and by the
// drag, the only two ways the program moves a window.
int Form::Left() const {
    return leftTw_;
}

int Form::Top() const {
    return topTw_;
}

void Form::dragTo(QPoint topLeft) {
    leftTw_ = topLeft.x() * TwipsPerPixel;
    topTw_ = topLeft.y() * TwipsPerPixel;
    move(topLeft);
}

void Form::SetPicture(const QPixmap& p) {
    picture_ = p;
    update();
    invalidateShape();
}

void Form::SetBackColor(QColor c) {
    back_ = c;
    update();
    invalidateShape();
}

void Form::SetTopmost(bool takesFocus) {
    Qt::WindowFlags f = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (!takesFocus) {
        f |= Qt::Tool | Qt::WindowDoesNotAcceptFocus;
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    const bool wasVisible = isVisible();
    setWindowFlags(f);
    if (wasVisible) show();
}

void Form::SetKeyColour() {
    keyed_ = true;
    SetBackColor(QColor::fromRgb(KeyColour));
}

void Form::invalidateShape() {
    if (!keyed_ || shapePending_) return;
    shapePending_ = true;
    QMetaObject::invokeMethod(this, &Form::rebuildShape, Qt::QueuedConnection);
}

void Form::rebuildShape() {
    shapePending_ = false;
    if (!keyed_) return;
    ++shapeRebuilds_;
    // grab() draws the window as the screen shows it, in device pixels at
    // the window's ratio, so the shape follows every drawn pixel, glyph
    // edges included, at any scale.
    shape_ = shapeOf(grab().toImage());
    if (applyShape && applyShape(this, shape_)) return;
    // Qt's mask is in logical pixels and exact only at ratio 1.
    const qreal ratio = devicePixelRatio();
    if (ratio == 1.0) {
        setMask(shape_);
        return;
    }
    QRegion logical;
    for (const QRect& r : shape_)
        logical +=
            QRect(QPoint(int(std::floor(r.left() / ratio)), int(std::floor(r.top() / ratio))),
                  QPoint(int(std::ceil((r.right() + 1) / ratio)) - 1,
                         int(std::ceil((r.bottom() + 1) / ratio)) - 1));
    setMask(logical);
}

QRegion shapeOf(const QImage& picture) {
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    // Runs of solid pixels, one band per row; a row equal to the one above
    // only makes that band taller, which keeps the region small.
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> runs, previous;
    qsizetype previousStart = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        runs.clear();
        for (int x = 0; x < img.width();) {
            if ((line[x] | 0xFF000000) == KeyColour) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < img.width() && (line[x] | 0xFF000000) != KeyColour)
                ++x;
            runs.emplace_back(start, x - start);
        }
        if (!runs.empty() && runs == previous) {
            for (qsizetype i = previousStart; i < qsizetype(rects.size()); ++i)
                rects[size_t(i)].setHeight(rects[size_t(i)].height() + 1);
            continue;
        }
        previousStart = qsizetype(rects.size());
        for (const auto& [x, w] : runs)
            rects.emplace_back(x, y, w, 1);
        previous.swap(runs);
    }
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

void Form::stopTimers() {
    for (Timer* t : findChildren<Timer*>())
        t->SetEnabled(false);
}

void Form::Drag(Handler done) {
    dragging_ = true;
    // Where the face was pressed, in window coordinates: the window's own
    // idea of its position can lag behind a window manager's reparenting.
    dragOffset_ = pressPos_;
    dragDone_ = std::move(done);
}

void Form::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), back_);
    if (!picture_.isNull()) p.drawPixmap(0, 0, picture_);
}

void Form::mousePressEvent(QMouseEvent* e) {
    pressPos_ = e->position().toPoint();
    Form_MouseDown();
}

void Form::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_) {
        dragTo(e->globalPosition().toPoint() - dragOffset_);
        return;
    }
    Form_MouseMove();
}

void Form::mouseReleaseEvent(QMouseEvent*) {
    if (!dragging_) return;
    dragging_ = false;
    Handler done = std::move(dragDone_);
    dragDone_ = nullptr;
    if (done) done();
}

void Form::showEvent(QShowEvent* e) {
    if (!prepared_ && prepareNative) {
        prepared_ = true;
        prepareNative(this);
    }
    QWidget::showEvent(e);
    // A window moved to a monitor of another scale is drawn anew at that
    // scale, and its shape must follow.
    if (QWindow* w = windowHandle(); w && !screenWatched_) {
        screenWatched_ = true;
        connect(w, &QWindow::screenChanged, this, &Form::invalidateShape);
    }
    invalidateShape();
}

bool Form::event(QEvent* e) {
    if (e->type() == QEvent::ScreenChangeInternal) invalidateShape();
    return QWidget::event(e);
}

} // namespace rd::forms
