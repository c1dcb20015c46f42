#pragma once

#include "find/counts.h"
#include "find/pinyin.h"
#include "find/search.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <future>
#include <memory>
#include <vector>

namespace rd {
class Desktop;
class Run;
} // namespace rd

namespace rd::find {

class FindForm;

// Finding a phrase from the keyboard: the find window, its global hotkey, the
// pinyin of every phrase, the send counts and the sending of a chosen phrase
// into the window that had the focus.
class Finder final : public QObject {
    Q_OBJECT
public:
    explicit Finder(Run& p);
    ~Finder() override;

    // After the panel's start-up: reads the counts, spells the phrases on a
    // worker thread and grabs the hotkey from the settings file. With
    // openWhenShown the find window opens as soon as the panel shows.
    void start(bool openWhenShown = false);
    // At exit: stores the counts, releases the hotkey, closes the window.
    void stop();
    // Stores changed counts at once: the process ends outside the event
    // loop (the X connection was lost).
    void storeCountsNow();

    // Opens the find window, or brings it forward when it is open.
    void open();
    FindForm* window() const { return window_; }
    Desktop& desk();

    // The non-empty phrases of sets 1..5 and the library, spelled.
    const std::vector<Phrase>& phrases();
    // The phrases as of the last phrases(), without looking again.
    const std::vector<Phrase>& current() const { return phrases_; }
    QList<int> search(const QString& query);
    Counts& counts() { return counts_; }

    // The window closes and gives the focus back; then the text goes out by
    // the send mode and counts for the stored phrase it came from (a filled-in
    // text counts for the phrase with the blanks). Called by the find window.
    void send(const QString& text, const QString& phrase);
    // The window closes; with giveFocusBack the window that had the focus
    // gets it again.
    void close(bool giveFocusBack);

    // The window that had the focus when the find window opened.
    quint64 previousFocus() const { return previous_; }

    // Send mode 1: drives the paste once the window that had the focus has
    // it again, polled every 20 ms for at most 2 s.
    QTimer focusTimer;
    void focusTick();
    // Counts are stored at most once a second, never while a send goes on.
    QTimer saveTimer;
    void saveTick();

    // The hotkey in the settings file (default Ctrl+Alt+Space).
    QString hotkeyText() const;
    // Milliseconds the worker spent spelling the phrases at start-up, once
    // it has finished (else -1).
    double pinyinStartMs() const { return pinyinMs_; }
    // Waits for the start-up spelling to finish.
    void waitForPinyin();

private:
    void panelShown();
    void prepareWindow();
    void counted(const QString& text);
    void storeCounts();
    void grabHotkey();
    // Beside the top-right corner of that window, or at the pointer.
    QPoint badgePlace(quint64 window);
    bool eventFilter(QObject* watched, QEvent* event) override;

    struct Prepared {
        std::unique_ptr<Pinyin> pinyin;
        QHash<QString, Spelling> spellings;
        double ms = 0;
    };

    Run& prog;
    Counts counts_;
    FindForm* window_ = nullptr;
    std::future<Prepared> worker_;
    std::unique_ptr<Pinyin> pinyin_;
    QHash<QString, Spelling> spellings_;
    double pinyinMs_ = -1;
    std::vector<Phrase> phrases_;
    quint64 previous_ = 0;
    bool openWhenShown_ = false;
    bool stopped_ = false;
    bool countsFailureTold_ = false; // a failed counts write is told once a run
};

} // namespace rd::find
