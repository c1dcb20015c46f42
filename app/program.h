#pragma once

#include "integration/autostart.h"
#include "run/run.h"

#include <QIcon>
#include <QString>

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
namespace team {
class Link;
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

// The program: one run (run/run.h) and every window of it. It answers the
// calls the windows make on each other, and is the only code that knows every
// window's class. Tests build a fresh one with a fake desktop and a temporary
// data folder.
class Program final : public Windows, public Run {
public:
    Program(Desktop& desktop, const QString& dataDir);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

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

    // The team this desk follows (the settings' teamFolder); made by start()
    // in a first copy, none without a team folder.
    std::unique_ptr<team::Link> teamLink;
    // Runs the team's work off the GUI thread; tests run it by hand. Empty:
    // a thread of its own for each.
    std::function<void(std::function<void()>)> teamLaunch;

    // Start at login: the entry this run turns on and off from its tray menu.
    Autostart autostart;
    // The tray icon and its menu; made once the panel has started.
    std::unique_ptr<Tray> tray;

    // Starts the program: loads the main panel, whose Form_Load does the
    // rest, then puts the icon into the tray. Started at login, a run that
    // finds a copy already running ends quietly instead of showing the
    // second-copy notice.
    void start(bool atLogin = false);
    // Ends the run as the panel's exit button does, storing the panel's
    // place first (the tray's "Quit", `replydeck --quit`).
    void quit();

    // The program's icon in every size drawn for it.
    static QIcon icon();
    // Gets a new window ready: platform hints; used by FormRef.
    void prepare(class QWidget* w);

    // The team settings' timer: `replydeck --team` changes the team folder
    // while this copy runs, which then follows the new one (or none).
    void teamSettingsTick();

    // Monitors were added, removed or changed while the program runs.
    void onMonitorsChanged();

    // Windows
    forms::Form& load(WindowId w) override;
    forms::Form* loaded(WindowId w) const override;
    void show(WindowId w) override;
    void unload(WindowId w) override;
    void unloadAll() override;
    void showNewText(int set, const std::vector<int>& changed) override;
    void openEditor(int set, int slot, int leftTw, int topTw, const QString& text) override;
    void editorClosed() override;
    void sendPhrase(const QString& text, int badgeLeftTw, int badgeTopTw,
                    const QString& counted) override;
    void flashBadge(int leftTw, int topTw) override;
    bool targetsOnCrosshairs() override;
    void toggleLibrary() override;
    void keepBesidePanel(const QList<QRect>& monitors) override;

private:
    // The tray menu: every command of this program that has no button on
    // a window gets its entry here.
    void buildTray();
    // Follows the team folder of the settings, when there is one.
    void startTeam();
    // The tray's choice of a team folder (empty: none).
    void chooseTeamFolder(bool leave);
    // The tray's team entries as the team link stands.
    void updateTeamEntries();
    std::unique_ptr<class QTimer> teamSettings_;
    class QAction* teamStatus_ = nullptr;
    class QAction* teamPublish_ = nullptr;
    class QAction* teamLeave_ = nullptr;
    // Calls f with the window reference of that name.
    template <class Fn> decltype(auto) withRef(WindowId w, Fn&& f);
    void editorOpen(bool open);
};

} // namespace rd
