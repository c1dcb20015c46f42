#include "find/finder.h"

#include "find/findform.h"
#include "run/run.h"
#include "screens/screens.h"
#include "store/settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeySequence>
#include <QSet>

namespace rd::find {

namespace {
constexpr int FocusPollMs = 20;
constexpr int SaveDelayMs = 1000;
const QString DefaultHotkey = QStringLiteral("Ctrl+Alt+Space");
constexpr int BadgeWidthPx = 20;
constexpr int BadgeMarginPx = 4;

// The texts of every slot that holds a phrase, as the rows show them.
template <class Visit> void eachPhrase(const store::Store& s, Visit visit) {
    auto& store = const_cast<store::Store&>(s);
    for (int set = 1; set <= store::LibrarySet; ++set) {
        const int last = store::slotCount(set);
        const store::PhraseTable& table = store.table(set);
        for (int slot = 1; slot <= last; ++slot) {
            const QString text = store::shown(table[slot]);
            if (!text.isEmpty()) visit(set, slot, text);
        }
    }
}
} // namespace

Finder::Finder(Run& p) : prog(p), counts_(p.store.Folder.countsFile()) {
    focusTimer.setInterval(FocusPollMs);
    connect(&focusTimer, &QTimer::timeout, this, &Finder::focusTick);
    saveTimer.setSingleShot(true);
    saveTimer.setInterval(SaveDelayMs);
    connect(&saveTimer, &QTimer::timeout, this, &Finder::saveTick);
    connect(&prog.sender, &Sender::phraseSent, this, [this](const QString& phrase) {
        counted(phrase);
        // In send mode 1 the panel's send waits for the agent's click, as
        // long as that takes; a logout meanwhile must not lose the count, so
        // it is stored now, before the wait begins.
        if (prog.sending.state() == SendSequence::State::WaitingForClick && !stopped_) {
            saveTimer.stop();
            storeCounts();
        }
    });
}

Desktop& Finder::desk() {
    return prog.desk;
}

Finder::~Finder() {
    stop();
}

void Finder::start(bool openWhenShown) {
    if (QString why; !counts_.load(&why)) {
        if (counts_.unread())
            qWarning("Replydeck: %s cannot be read now (%s); it is not replaced, and the send "
                     "counts of this run are added to it once it can be",
                     qPrintable(counts_.path()), qPrintable(why));
        else
            qWarning("Replydeck: %s is damaged (%s); the send counts start again from zero",
                     qPrintable(counts_.path()), qPrintable(why));
    }

    // The texts are copied for the worker; the tables stay the main thread's.
    QStringList texts;
    eachPhrase(prog.store,
               [&](int, int, const QString& t) { texts << QString(t.constData(), t.size()); });
    worker_ = std::async(std::launch::async, [texts] {
        QElapsedTimer clock;
        clock.start();
        Prepared out;
        out.pinyin = std::make_unique<Pinyin>();
        for (const QString& t : texts)
            if (!out.spellings.contains(t)) out.spellings.insert(t, out.pinyin->spell(t));
        out.ms = double(clock.nsecsElapsed()) / 1e6;
        return out;
    });

    grabHotkey();

    // The window is made once the panel shows, so that even the first
    // opening only shows it.
    openWhenShown_ = openWhenShown;
    forms::Form& bl = prog.windows.load(WindowId::bl);
    if (bl.isVisible())
        QTimer::singleShot(0, this, &Finder::panelShown);
    else
        bl.installEventFilter(this);
}

void Finder::panelShown() {
    if (stopped_ || prog.ended) return;
    prepareWindow();
    if (openWhenShown_) {
        openWhenShown_ = false;
        open();
    }
}

void Finder::prepareWindow() {
    if (window_) return;
    window_ = new FindForm(*this);
    phrases();
    window_->prepare();
}

bool Finder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched == prog.windows.loaded(WindowId::bl)) {
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, &Finder::panelShown);
    }
    return QObject::eventFilter(watched, event);
}

QString Finder::hotkeyText() const {
    // Read as written: QSettings would split "Ctrl+Alt+," at its comma.
    const auto values = settings::read(prog.settingsFile);
    return values.value(QStringLiteral("hotkey"), DefaultHotkey).trimmed();
}

void Finder::grabHotkey() {
    const QString text = hotkeyText();
    if (text.isEmpty()) return; // the agent switched the hotkey off
    const QKeySequence keys = QKeySequence::fromString(text, QKeySequence::PortableText);
    const bool valid = keys.count() == 1 && keys[0].key() != Qt::Key_unknown && keys[0].key() != 0;
    QString reason = tr("it is not a key combination");
    if (valid && prog.desk.grabHotkey(
                     keys, [this] { open(); }, &reason))
        return;
    const QString message =
        tr("The find window's hotkey %1 cannot be used: %2. Replydeck runs on without it. "
           "Choose another key with the setting \"hotkey\" in %3, or bind a shortcut of your "
           "desktop to the command \"replydeck --find\".")
            .arg(text, reason, prog.settingsFile);
    qWarning("Replydeck: %s", qPrintable(message));
    if (prog.tellAgent) prog.tellAgent(message);
}

void Finder::stop() {
    if (stopped_) return;
    stopped_ = true;
    focusTimer.stop();
    saveTimer.stop();
    prog.desk.ungrabHotkey();
    if (window_) {
        window_->hide();
        delete window_;
        window_ = nullptr;
    }
    if (counts_.dirty()) storeCounts();
}

void Finder::waitForPinyin() {
    if (!worker_.valid()) return;
    Prepared done = worker_.get();
    pinyin_ = std::move(done.pinyin);
    for (auto it = done.spellings.begin(); it != done.spellings.end(); ++it)
        spellings_.insert(it.key(), std::move(it.value()));
    pinyinMs_ = done.ms;
}

const std::vector<Phrase>& Finder::phrases() {
    // The start-up spelling finishes long before an agent's first search; if
    // not, this waits for it.
    waitForPinyin();
    if (!pinyin_) pinyin_ = std::make_unique<Pinyin>();
    phrases_.clear();
    eachPhrase(prog.store, [&](int set, int slot, const QString& text) {
        auto it = spellings_.constFind(text);
        // A phrase saved since start-up is spelled once, here.
        if (it == spellings_.constEnd()) it = spellings_.insert(text, pinyin_->spell(text));
        phrases_.push_back({set, slot, text, text.toCaseFolded(), *it});
    });
    return phrases_;
}

QList<int> Finder::search(const QString& query) {
    return find::search(phrases_, query, [this](const QString& t) { return counts_.count(t); });
}

void Finder::open() {
    if (stopped_ || prog.ended) return;
    prepareWindow();
    if (window_->isVisible()) {
        window_->raise();
        prog.desk.activateWindow(window_->winId());
        return;
    }
    // A paste still waiting for the focus is given up.
    if (prog.sending.state() == SendSequence::State::PastingOnFocus) prog.sending.stop();
    previous_ = prog.desk.focusedWindow();
    phrases();
    window_->present(prog.desk.cursorPos());
}

void Finder::close(bool giveFocusBack) {
    if (window_ && window_->isVisible()) window_->hide();
    if (giveFocusBack && previous_) prog.desk.activateWindow(previous_);
}

void Finder::send(const QString& text, const QString& phrase) {
    const quint64 target = previous_;
    close(true);
    if (text.isEmpty()) return;
    const QPoint at = badgePlace(target);
    const Sender::Phrase out{text, phrase, forms::pixelsToTwips(at.x()),
                             forms::pixelsToTwips(at.y())};
    if (prog.sender.mode() == SendMode::Manual) {
        // No click to wait for: the agent was typing in that window.
        prog.sender.pasteOnFocus(out, target, &focusTimer);
        return;
    }
    // The automatic send (and a copy alone for any other mode) is the panel's.
    prog.windows.sendPhrase(text, out.badgeLeftTw, out.badgeTopTw, phrase);
}

QPoint Finder::badgePlace(quint64 window) {
    // Window places and the pointer are screen pixels; the badge is placed in
    // the desktop's logical ones.
    const QList<screens::Monitor> monitors = screens::current();
    const QRect r = prog.desk.windowRect(window);
    if (r.isEmpty()) return screens::toLogical(prog.desk.cursorPos(), monitors);
    const QPoint topRight = screens::toLogical(QPoint(r.right() + 1, r.top()), monitors);
    return QPoint(topRight.x() - BadgeWidthPx - BadgeMarginPx, topRight.y() + BadgeMarginPx);
}

void Finder::focusTick() {
    prog.sending.focusTick();
}

void Finder::counted(const QString& text) {
    counts_.add(text);
    if (!saveTimer.isActive() && !stopped_) saveTimer.start();
}

void Finder::storeCountsNow() {
    if (counts_.dirty()) storeCounts();
}

void Finder::saveTick() {
    // Not while a send goes on (its clicks and paste come on timer ticks,
    // which a slow disk's flush would hold up): a second later instead.
    if (!stopped_ && prog.sending.busy()) {
        saveTimer.start();
        return;
    }
    storeCounts();
}

void Finder::storeCounts() {
    // Texts no phrase holds any more (edited away) are dropped; while the
    // library's phrases are unknown (its file unreadable) nothing can be told
    // apart, so nothing is.
    if (prog.store.BackupRead) {
        QSet<QString> current;
        eachPhrase(prog.store, [&](int, int, const QString& t) { current.insert(t); });
        counts_.retain([&](const QString& t) { return current.contains(t); });
    }
    QString error;
    if (counts_.save(&error)) return;
    qWarning("Replydeck: the send counts were not stored in %s: %s", qPrintable(counts_.path()),
             qPrintable(error));
    // Told once a run: a read-only folder would otherwise say it at every send.
    if (countsFailureTold_ || stopped_) return;
    countsFailureTold_ = true;
    prog.tellAgent(tr("The send counts could not be stored in %1: %2")
                       .arg(QDir::toNativeSeparators(counts_.path()), error));
}

} // namespace rd::find
