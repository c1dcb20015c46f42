#pragma once

// A small window toolkit on top of Qt Widgets, shaped like the window code it
// serves: windows placed in twips, controls in pixels, picture buttons,
// control arrays with a hidden template, window timers and named handlers.

#include <QBitmap>
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace rd::forms {

// Window positions and sizes are twips, always 15 to a pixel.
constexpr int TwipsPerPixel = 15;
int twipsToPixels(double twips);
// Screen pixels to twips; a point read from a damaged settings file may be
// far off screen, and its twips must still be a number a window can take.
int pixelsToTwips(std::int64_t pixels);

// The magenta key colour: invisible and click-through on keyed windows.
constexpr QRgb KeyColour = 0xFFFF00FF;

// "宋体" 9 pt with named CJK fallbacks, 12 px, no anti-aliasing (fringe
// pixels next to magenta would stay visible and clickable).
QFont songFont();

// Loads :/skins/<name>; a missing picture is a plain stand-in of the given
// size so a window still shows and keeps its geometry.
QPixmap skin(const QString& name, QSize fallbackSize = {});

// Lets pending window events run once.
void DoEvents();

// The solid part of a picture: every pixel that is not the key colour.
QRegion shapeOf(const QImage& picture);

using Handler = std::function<void()>;

// Base of every control: pixel geometry inside its container, mouse handlers
// for any button, and a note to its window whenever what it shows changes.
class Control : public QWidget {
    Q_OBJECT
public:
    explicit Control(QWidget* parent);

    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    void Move(int left, int top);
    void Move(int left, int top, int width, int height);
    bool Visible() const { return isVisibleTo(parentWidget()); }
    void SetVisible(bool v) { setVisible(v); }
    void ZOrder() { raise(); }
    void SetToolTipText(const QString& t) { setToolTip(t); }
    QString ToolTipText() const { return toolTip(); }

    Handler MouseDown;
    Handler MouseMove;
    Handler MouseUp;

    void setVisible(bool visible) override;
    // Repaints, and tells the window that its shape must be rebuilt.
    void changed();
    void reshape();
    // True when nothing this control shows can alter the window's shape.
    virtual bool overSolidPicture() const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};

// Image control: shows its picture from the top-left corner, unstretched and
// cut at the control's size. Without a picture it draws nothing, so a
// picture button's hit area lets its hover picture show through.
class Image final : public Control {
    Q_OBJECT
public:
    explicit Image(QWidget* parent);
    void SetPicture(const QPixmap& p);
    const QPixmap& Picture() const { return picture_; }
    void copyFrom(const Image& o);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap picture_;
    bool solidPicture_ = false;
};

// Label control.
class Label final : public Control {
    Q_OBJECT
public:
    enum class Align { Left, Center };
    explicit Label(QWidget* parent);

    void SetCaption(const QString& c);
    const QString& Caption() const { return caption_; }
    void SetForeColor(QColor c);
    void SetBackColor(QColor c);
    // BackStyle 0 = transparent, 1 = opaque.
    void SetBackStyle(int style);
    int BackStyle() const { return backStyle_; }
    void SetAlignment(Align a);
    void SetAutoSize(bool on);
    // With AutoSize: at most this many lines are sized for and shown, the
    // rest of a caption with line breaks is cut off (0: every line).
    void SetMaxLines(int lines);
    void SetFont(const QFont& f);
    void copyFrom(const Label& o);
    bool overSolidPicture() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void fit();
    QString caption_;
    QColor fore_{Qt::black};
    QColor back_{Qt::white};
    int backStyle_ = 0;
    Align align_ = Align::Left;
    bool autoSize_ = false;
    int maxLines_ = 0;
};

// Picture box: a container with a picture that keeps what is drawn on it.
class PictureBox final : public Control {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent);
    void SetPicture(const QPixmap& p);
    // Draws a one-pixel rectangle outline from (x1, y1) to (x2, y2) inclusive.
    void Line(int x1, int y1, int x2, int y2, QColor colour);
    const QImage& Surface() const { return surface_; }
    // The picture has no key-colour pixel.
    bool Solid() const { return solid_; }
    // Fractional top for sliding panels: kept as given, shown rounded.
    void SetTopF(double top);
    double TopF() const { return topF_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    QImage surface_;
    bool solid_ = false;
    double topF_ = 0;
    bool settingTop_ = false;
};

// Multi-line text box. Line breaks read as CR LF, as the phrase files keep
// them; at most MaxLength characters, whether typed or pasted.
class TextBox final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent);
    QString Text() const;
    void SetText(const QString& t);
    void SetMaxLength(int n) { maxLength_ = n; }
    int MaxLength() const { return maxLength_; }
    void SetBackColor(QColor c);
    void Move(int left, int top, int width, int height) { setGeometry(left, top, width, height); }
    Handler MouseMove;

protected:
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    int room() const;
    void insertLimited(const QString& text);
    int maxLength_ = 0;
};

// Vertical scroll bar whose change event fires when its value is set: on a
// click, and for a dragged thumb only when it is released.
class VScrollBar final : public QScrollBar {
    Q_OBJECT
public:
    explicit VScrollBar(QWidget* parent);
    int Value() const { return value(); }
    void SetValue(int v) { setValue(v); }
    void SetMax(int v) { setMaximum(v); }
    void SetLargeChange(int v) { setPageStep(v); }
    void Move(int left, int top, int width, int height) { setGeometry(left, top, width, height); }
    Handler Change;
};

// Window timer: Enabled, Interval and the handler it calls.
class Timer final : public QObject {
    Q_OBJECT
public:
    Timer(QObject* parent, Handler onTick);
    void SetEnabled(bool on);
    bool Enabled() const { return timer_.isActive() || dozing_; }
    void SetInterval(int ms);
    int Interval() const { return timer_.interval(); }

    // For a tick that would change nothing on screen for a while: the system
    // timer stops, so the process is not woken for nothing, but the timer
    // stays enabled. Wake() starts it again and tells how many ticks it slept
    // through, for the owner to catch up on.
    void Doze();
    int Wake();
    bool Dozing() const { return dozing_; }

private:
    QTimer timer_;
    Handler tick_;
    QElapsedTimer dozed_;
    bool dozing_ = false;
};

// Control array: element 0 is the hidden design template; further elements
// are created from it at run time and take over its properties.
template <class T> class ControlArray {
public:
    explicit ControlArray(QWidget* parent) : parent_(parent) { items_[0] = new T(parent); }
    T& operator()(int i) {
        auto it = items_.find(i);
        Q_ASSERT_X(it != items_.end(), "ControlArray", "element not loaded");
        return *it->second;
    }
    bool Has(int i) const { return items_.count(i) != 0; }
    T& Load(int i) {
        Q_ASSERT(!Has(i));
        T* t = new T(items_[0]->parentWidget());
        t->copyFrom(*items_[0]);
        t->hide();
        items_[i] = t;
        return *t;
    }
    // Adds element i without a template (arrays whose elements all exist at design time).
    T& Add(int i) {
        Q_ASSERT(!Has(i));
        items_[i] = new T(parent_);
        return *items_[i];
    }
    int UBound() const { return items_.rbegin()->first; }

private:
    QWidget* parent_;
    std::map<int, T*> items_;
};

// A top-level window. Its own position and size are twips; the background
// picture lies at its top-left corner; Form_Load runs when it is loaded.
class Form : public QWidget {
    Q_OBJECT
public:
    // name: the window's name (object name and X11 window role); title: for humans.
    Form(const QString& name, const QString& title);
    ~Form() override;

    // A position set in twips reads back as set; once the window has been
    // moved by other means (a drag) it reads as its pixels times 15.
    int Left() const;
    int Top() const;
    // Moves the window to a screen pixel position, as a drag does.
    void dragTo(QPoint topLeft);
    // Records a position (twips) the window was moved to by other means.
    void movedTo(int left, int top) {
        leftTw_ = left;
        topTw_ = top;
    }
    int Width() const { return widthTw_; }
    int Height() const { return heightTw_; }
    void Move(int left, int top);
    void Move(int left, int top, int width, int height);

    void SetPicture(const QPixmap& p);
    void SetBackColor(QColor c);
    bool Visible() const { return isVisible(); }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool on) { setEnabled(on); }

    virtual void Form_Load() {}
    virtual void Form_MouseDown() {}
    virtual void Form_MouseMove() {}
    virtual void Form_Unload() {}

    // Always on top, never taking the keyboard from the chat program
    // (unless takesFocus), no task-list entry.
    void SetTopmost(bool takesFocus = false);
    // Makes the key colour invisible and click-through.
    void SetKeyColour();
    bool Keyed() const { return keyed_; }

    // Starts moving the window with the pointer while the button is held;
    // `done` runs when the button is released.
    void Drag(Handler done = {});
    bool Dragging() const { return dragging_; }

    // Coalesces shape rebuilds into one per event-loop turn.
    void invalidateShape();
    void rebuildShape();
    int shapeRebuilds() const { return shapeRebuilds_; }
    // The visible, clickable part in device pixels relative to the window's
    // corner, as last rebuilt.
    const QRegion& shape() const { return shape_; }
    // Hook for the platform layer: sets the shape in device pixels; false
    // when it cannot, and the window then uses Qt's mask.
    std::function<bool(QWidget*, const QRegion&)> applyShape;

    // Stops every timer of the window (before it is unloaded).
    void stopTimers();

    // Hook for the platform layer (task-list hints) before first show.
    std::function<void(QWidget*)> prepareNative;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

private:
    void place();
    QRegion shape_;
    bool screenWatched_ = false;
    QPixmap picture_;
    QColor back_{Qt::lightGray};
    int leftTw_ = 0, topTw_ = 0, widthTw_ = 0, heightTw_ = 0;
    bool keyed_ = false;
    bool shapePending_ = false;
    int shapeRebuilds_ = 0;
    bool dragging_ = false;
    QPoint dragOffset_;
    QPoint pressPos_;
    Handler dragDone_;
    bool prepared_ = false;
};

} // namespace rd::forms
