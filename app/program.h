#pragma once

#include "app/random.h"
#include "follow/follower.h"
#include "integration/autostart.h"
#include "platform/desktop.h"
#include "platform/instancelock.h"
#include "send/sequence.h"
#include "store/store.h"

#include <QIcon>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace rd {

class Program;
class BlForm;
class ZqdForm;
class ZStopForm;
class OkForm;
class EdForm;
class BlBForm;
class ZHlpForm;
class TszForm;
class Tuo1Form;
class Tuo2Form;
class Tuo3Form;
class Tray;
namespace find {
class Finder;
}

// A window of the program by name. Referring to it loads it (running its
// Form_Load) when it is not loaded; Unload destroys it, and the next
// reference loads it anew.
template <class F> class FormRef {
public:
    explicit FormRef(Program& p) : program_(p) {}
    ~FormRef();
    FormRef(const FormRef&) = delete;
    FormRef& operator=(const FormRef&) = delete;

    F& operator()();
    F* operator->() { return &(*this)(); }
    bool Loaded() const { return form_ != nullptr; }
    // The window if it is loaded, without loading it.
    F* get() const { return form_; }
    // Loads when needed, then shows without taking the focus.
    void Show();
    // Hides, stops its timers and releases the window.
    void Unload();

private:
    Program& program_;
    F* form_ = nullptr;
};

// One run of the program: the state the windows share and the windows
// themselves. Tests build a fresh one with a fake desktop and a temporary
// data folder.
class Program {
public:
    Program(Desktop& desktop, const QString& dataDir);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Desktop& desk;
    store::Store store;
    // One copy per data folder; tests give each run its own lock file.
    InstanceLock instanceLock;
    // A value in [0, 1) for where the second copy's notice shows; seeded
    // from the clock, fixed by tests.
    std::function<double()> random = seededRandom();

    // Shown for a failure, or for an action the program had to stop; the
    // default is a message box.
    std::function<void(const QString&)> showError;
    // Also given every failure that ends the run, as one line; the default
    // prints it on stderr, as programs started from a terminal do.
    std::function<void(const QString&)> printError;
    // Asks the agent a question with the given answers (the first is the
    // default); returns the index of the answer, -1 when the question was
    // closed without one. The default is a message box.
    std::function<int(const QString& text, const QStringList& answers)> ask;
    // Ends the run with an exit status; the default leaves the event loop.
    std::function<void(int)> endRun;
    // Tells the agent why something she asked for did not happen, without
    // stopping her work; the default is a message box that does not block.
    std::function<void(const QString&)> tellAgent;
    // A short piece of advice shown beside a screen point for a few seconds.
    std::function<void(QPoint, const QString&)> showHint;
    bool ended = false;
    int exitCode = 0;
    // Runs for every phrase handed to the chat program (panel, library and
    // find window alike).
    std::function<void(const QString&)> phraseSent;
    // The settings file; tests give each run its own.
    QString settingsFile;
    // Open the find window as soon as the panel shows (`replydeck --find`).
    bool openFindAtStart = false;

    // The slot the editor writes: CurSet 1..5 a panel set, 6 the library;
    // CurSlot also follows the panel row under the pointer.
    std::int16_t CurSet = 0;
    std::int16_t CurSlot = 0;

    // Target points that follow the chat window.
    follow::Follower follow{*this};
    // Every send under way, driven by the windows' timers.
    SendSequence sending{*this};

    FormRef<BlForm> bl{*this};
    FormRef<ZqdForm> zQD{*this};
    FormRef<ZStopForm> zStop{*this};
    FormRef<OkForm> ok{*this};
    FormRef<EdForm> ED{*this};
    FormRef<BlBForm> blB{*this};
    FormRef<ZHlpForm> zHlp{*this};
    FormRef<TszForm> Tsz{*this};
    FormRef<Tuo1Form> Tuo1{*this};
    FormRef<Tuo2Form> Tuo2{*this};
    FormRef<Tuo3Form> Tuo3{*this};
    // The find window and its hotkey; made by start() in a first copy.
    // Declared after the windows so that it goes first.
    std::unique_ptr<find::Finder> finder;

    // Start at login: the entry this run turns on and off from its tray menu.
    Autostart autostart;
    // The tray icon and its menu; made once the panel has started.
    std::unique_ptr<Tray> tray;

    // Starts the program: loads the main panel, whose Form_Load does the
    // rest, then puts the icon into the tray. Started at login, a run that
    // finds a copy already running ends quietly instead of showing the
    // second-copy notice.
    void start(bool atLogin = false);
    // Unloads every loaded window and ends the run with the given status.
    void end(int code);
    // Ends the run as the panel's exit button does, storing the panel's
    // place first (the tray's "Quit", `replydeck --quit`).
    void quit();
    // Reports a failure clearly and ends with a non-zero status.
    void fail(const QString& message);

    // The program's icon in every size drawn for it.
    static QIcon icon();
    // Gets a new window ready: platform hints; used by FormRef.
    void prepare(class QWidget* w);

    // Monitors were added, removed or changed while the program runs.
    void onMonitorsChanged();

private:
    // The tray menu: every command of this program that has no button on
    // a window gets its entry here.
    void buildTray();
};

} // namespace rd
