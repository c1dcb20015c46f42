/*
 * Creates and tears down the program's windows, and wires them to the tray, the team link, the
 * find window and the desktop. A FormRef creates its window on first use and runs Form_Load.
 * Unload forgets it so the next use builds a new one. Program routes each WindowId to its FormRef,
 * and start() decides from the one-copy lock which parts a run gets. Only a first copy that has
 * not ended gets the team link, the tray, the settings timer and the finder. A second copy stops
 * at its notice.
 */
#include "app/program.h"

#include "autotalk/tsz.h"
#include "autotalk/tuo.h"
#include "autotalk/tuo3.h"
#include "autotalk/zhlp.h"
#include "editor/ed.h"
#include "exchange/inprogram.h"
#include "find/finder.h"
#include "forms/forms.h"
#include "integration/tray.h"
#include "library/blb.h"
#include "panel/bl.h"
#include "panel/notices.h"
#include "platform/system.h"
#include "store/settings.h"
#include "team/config.h"
#include "team/link.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QIcon>
#include <QTimer>

#include <algorithm>

namespace rd {

template <class F> FormRef<F>::~FormRef() {
    delete form_;
}

template <class F> F& FormRef<F>::operator()() {
    if (form_) return *form_;
    // Form_Load may end the run (a start-up failure), which unloads this very
    // window; it stays valid until the event loop deletes it.
    F* f = new F(program_);
    // Stored before prepare and Form_Load, so a reference made from inside Form_Load gets this
    // same window instead of building a second one.
    form_ = f;
    program_.prepare(f);
    f->Form_Load();
    return *f;
}

template <class F> void FormRef<F>::Show() {
    F& f = (*this)();
    // A Form_Load that ended the run leaves the window loaded but never shown.
    if (!program_.ended) f.show();
}

template <class F> void FormRef<F>::Unload() {
    if (!form_) return;
    F* f = form_;
    // Cleared first, so a reference made by Form_Unload or later creates a new window rather than
    // reaching this one.
    form_ = nullptr;
    f->stopTimers();
    f->hide();
    f->Form_Unload();
    // An unload may come from the window's own event handler.
    f->deleteLater();
}

// The members are defined only in this file, so each window class used through FormRef needs its
// instantiation here.
template class FormRef<BlForm>;
template class FormRef<ZqdForm>;
template class FormRef<ZStopForm>;
template class FormRef<OkForm>;
template class FormRef<EdForm>;
template class FormRef<BlBForm>;
template class FormRef<ZHlpForm>;
template class FormRef<TszForm>;
template class FormRef<Tuo1Form>;
template class FormRef<Tuo2Form>;
template class FormRef<Tuo3Form>;

Program::Program(Desktop& desktop, const QString& dataDir) : Run(desktop, dataDir, *this) {
    // Cleared again in the destructor, so the desktop, which outlives the program in main, never
    // calls into a destroyed Program.
    desk.monitorsChanged = [this] { onMonitorsChanged(); };
}

Program::~Program() {
    desk.monitorsChanged = nullptr;
}

void Program::onMonitorsChanged() {
    if (ended) return;
    // A monitor of another scale draws the windows anew: shapes follow.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<forms::Form*>(w)) f->invalidateShape();
    // Only a loaded, visible panel is told; a hidden or unloaded one is left alone.
    if (BlForm* panel = bl.get(); panel && panel->isVisible()) panel->monitorsChanged();
}

QIcon Program::icon() {
    // The sizes a title bar, task switcher or tray draws. Every window carries
    // every size of its icon to the display (converted and copied for each
    // window made), so the larger ones, 1.5 MiB decoded, are left to the icon
    // theme the desktop file names.
    QIcon icon;
    // Six sizes, each a separate skin picture named by its size, for example icon16.png.
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(forms::skin(QStringLiteral("icon%1.png").arg(size)));
    return icon;
}

void Program::prepare(QWidget* w) {
    if (auto* f = qobject_cast<forms::Form*>(w)) {
        // The desktop, not the program: a form unloaded at the end of a run
        // is deleted later, and may still apply a shape after the program
        // has gone.
        Desktop& d = desk;
        f->prepareNative = [&d](QWidget* native) { d.prepareFloatingWindow(native); };
        f->applyShape = [&d](QWidget* window, const QRegion& devicePixels) {
            return d.setWindowShape(window, devicePixels);
        };
    }
}

// The order matters: settings are loaded before the panel, whose Form_Load does the rest of the
// start, and the parts below need a live first copy.
void Program::start(bool atLogin) {
    if (atLogin && instanceLock.previousInstance()) {
        // The agent already has a panel; a login start has nothing to add.
        end(0);
        return;
    }
    follow.loadSettings();
    sender.loadSettings();
    bl();
    if (!ended && !instanceLock.previousInstance()) {
        startTeam();
        buildTray();
        teamSettings_ = std::make_unique<QTimer>();
        teamSettings_->setInterval(team::Watcher::IntervalMs);
        // Polls the settings file every team::Watcher::IntervalMs so a change made by another
        // command is followed without a restart.
        QObject::connect(teamSettings_.get(), &QTimer::timeout, [this] { teamSettingsTick(); });
        teamSettings_->start();
    }
    // A second copy only shows its notice.
    if (ended || zStop.Loaded()) return;
    // The finder exists only in a first copy that did not end, and main serves control requests
    // only when it exists.
    finder = std::make_unique<find::Finder>(*this);
    finder->start(openFindAtStart);
}

void Program::startTeam() {
    // Any old link is stopped before a new one is made. A config with an empty folder leaves no
    // link at all, and teamSet and teamTaking then answer false.
    if (teamLink) teamLink->stop();
    teamLink.reset();
    QString why;
    const team::Config config = team::readConfig(settingsFile, &why);
    if (config.folder.isEmpty()) return;
    teamLink = std::make_unique<team::Link>(
        *this, config,
        [this](const QString& text) { return finder ? finder->counts().count(text) : 0; }, nullptr,
        teamLaunch);
    teamSet = [this](int set) { return teamLink && teamLink->readOnly(set); };
    teamTaking = [this](int set) { return teamLink && teamLink->applying(set); };
    QObject::connect(teamLink.get(), &team::Link::told, [this](const QString& message) {
        if (tellAgent) tellAgent(message);
    });
    QObject::connect(teamLink.get(), &team::Link::statusChanged, [this] { updateTeamEntries(); });
    teamLink->start();
}

void Program::teamSettingsTick() {
    const team::Config now = team::readConfig(settingsFile);
    if (now.folder.isEmpty() && !teamLink) return;
    const team::Config was = teamLink ? teamLink->config() : team::Config{};
    // Only folder, lead and agent count as a change; when all three match, the running link is
    // kept.
    if (now.folder == was.folder && now.lead == was.lead && now.agent == was.agent) return;
    startTeam();
    updateTeamEntries();
}

void Program::chooseTeamFolder(bool leave) {
    QString folder;
    if (!leave) {
        folder = QFileDialog::getExistingDirectory(
            nullptr, QCoreApplication::translate("rd::Program", "The team folder"),
            teamLink ? teamLink->config().folder : QString());
        // An empty choice means the dialog was cancelled, so nothing is written. Leaving writes
        // the empty folder on purpose.
        if (folder.isEmpty()) return;
    }
    QString why;
    if (!team::writeFolder(settingsFile, folder, &why)) {
        showError(why);
        return;
    }
    store::Error err;
    // Left, the team's sets are this desk's own again.
    if (leave && !team::removeRecord(store.DataDir, &err)) showError(err.text());
    startTeam();
    updateTeamEntries();
}

void Program::updateTeamEntries() {
    // Called before the tray exists, from startTeam, this does nothing.
    if (!teamStatus_) return;
    const bool on = teamLink != nullptr;
    teamStatus_->setVisible(on);
    teamPublish_->setVisible(on);
    teamLeave_->setVisible(on);
    if (on) teamStatus_->setText(teamLink->statusText());
}

void Program::buildTray() {
    tray = std::make_unique<Tray>();
    tray->addToggle(QCoreApplication::translate("rd::Program", "Start at login"), autostart.isOn(),
                    [this](bool on) {
                        store::Error err;
                        // Returning false reports to the tray that the toggle did not take.
                        if (autostart.set(on, &err)) return true;
                        showError(err.text());
                        return false;
                    });
    tray->addToggle(QCoreApplication::translate("rd::Program", "Follow the chat window"),
                    follow.enabled(), [this](bool on) {
                        QString why;
                        if (follow.setEnabled(on, &why)) return true;
                        // Following stays as asked for this run; only storing it failed.
                        showError(why);
                        return true;
                    });
    tray->addSeparator();
    // A disabled entry that only shows the link's status text. It is filled in by
    // updateTeamEntries and hidden when there is no link.
    teamStatus_ = tray->addEntry(QString(), [] {});
    teamStatus_->setEnabled(false);
    teamPublish_ =
        tray->addEntry(QCoreApplication::translate("rd::Program", "Publish to the team"), [this] {
            if (teamLink) teamLink->publish();
        });
    tray->addEntry(QCoreApplication::translate("rd::Program", "Team folder…"),
                   [this] { chooseTeamFolder(false); });
    teamLeave_ = tray->addEntry(QCoreApplication::translate("rd::Program", "Leave the team"),
                                [this] { chooseTeamFolder(true); });
    updateTeamEntries();
    tray->addSeparator();
    tray->setClickEntry(
        tray->addEntry(QCoreApplication::translate("rd::find::Finder", "Find a phrase…"), [this] {
            if (finder) finder->open();
        }));
    tray->addEntry(QCoreApplication::translate("rd::exchange", "Export phrases…"),
                   [this] { exchange::exportFromMenu(*this, exchange::dialogPrompts()); });
    tray->addEntry(QCoreApplication::translate("rd::exchange", "Import phrases…"),
                   [this] { exchange::importFromMenu(*this, exchange::dialogPrompts()); });
    tray->addSeparator();
    tray->addEntry(QCoreApplication::translate("rd::Program", "Quit"), [this] { quit(); });
    tray->show(icon());
}

void Program::quit() {
    // A loaded panel in a live run ends through its exit button so that its place is stored.
    // Otherwise the run just ends with status 0.
    if (BlForm* panel = bl.get(); panel && !ended) {
        panel->An_Down(7); // the exit button
        return;
    }
    end(0);
}

template <class Fn> decltype(auto) Program::withRef(WindowId w, Fn&& f) {
    switch (w) {
    case WindowId::bl:
        return f(bl);
    case WindowId::zQD:
        return f(zQD);
    case WindowId::zStop:
        return f(zStop);
    case WindowId::ok:
        return f(ok);
    case WindowId::ED:
        return f(ED);
    case WindowId::blB:
        return f(blB);
    case WindowId::zHlp:
        return f(zHlp);
    case WindowId::Tsz:
        return f(Tsz);
    case WindowId::Tuo1:
        return f(Tuo1);
    case WindowId::Tuo2:
        return f(Tuo2);
    case WindowId::Tuo3:
        return f(Tuo3);
    }
    // Reached only for a value outside the enumeration.
    Q_UNREACHABLE();
}

forms::Form& Program::load(WindowId w) {
    return withRef(w, [](auto& ref) -> forms::Form& { return ref(); });
}

forms::Form* Program::loaded(WindowId w) const {
    // The const_cast is needed because withRef is not const. The lambda only calls get(), so
    // nothing is loaded.
    return const_cast<Program*>(this)->withRef(w,
                                               [](auto& ref) -> forms::Form* { return ref.get(); });
}

void Program::show(WindowId w) {
    withRef(w, [](auto& ref) { ref.Show(); });
}

void Program::unload(WindowId w) {
    withRef(w, [](auto& ref) { ref.Unload(); });
}

void Program::unloadAll() {
    // The settings timer, the team link and the finder are stopped before any window is unloaded.
    // The panel goes last.
    if (teamSettings_) teamSettings_->stop();
    if (teamLink) teamLink->stop();
    if (finder) finder->stop();
    Tuo1.Unload();
    Tuo2.Unload();
    Tsz.Unload();
    ED.Unload();
    zHlp.Unload();
    blB.Unload();
    Tuo3.Unload();
    ok.Unload();
    zQD.Unload();
    zStop.Unload();
    bl.Unload();
}

void Program::showNewText(int set, const std::vector<int>& changed) {
    // The library window is updated slot by slot, and only if it is loaded. Any other set goes to
    // the panel, and only while the run lives.
    if (set == store::LibrarySet) {
        if (BlBForm* library = blB.get())
            for (int slot : changed)
                library->showNewText(slot);
        return;
    }
    if (BlForm* panel = bl.get(); panel && !ended) panel->showNewText(set);
}

void Program::openEditor(int set, int slot, int leftTw, int topTw, const QString& text) {
    if (isTeamSet(set)) {
        // Nothing is typed yet, so nothing is lost.
        if (tellAgent) tellAgent(EdForm::teamSetText());
        return;
    }
    // The current set and slot are narrowed to 16 bits. Callers keep them within that range.
    CurSet = std::int16_t(set);
    CurSlot = std::int16_t(slot);
    // Placed and filled before it is shown, so it never flashes at 0, 0.
    EdForm& ed = ED();
    ed.place(set, slot, leftTw, topTw, text);
    ED.Show();
    ed.takeKeyboard();
    // Tells the panel, which is loaded if needed, and the library if it is loaded, that the editor
    // is open.
    editorOpen(true);
}

void Program::editorOpen(bool open) {
    bl().editorOpen(open);
    if (BlBForm* library = blB.get()) library->editorOpen(open);
}

void Program::editorClosed() {
    // Panel and library are told before the editor goes, so they stop treating it as open.
    editorOpen(false);
    ED.Unload();
}

void Program::sendPhrase(const QString& text, int badgeLeftTw, int badgeTopTw,
                         const QString& counted) {
    // Referring to bl loads the panel if it is not loaded; flashBadge and targetsOnCrosshairs do
    // the same with their windows.
    bl().SendPhrase(text, badgeLeftTw, badgeTopTw, counted);
}

void Program::flashBadge(int leftTw, int topTw) {
    ok().Flash(leftTw, topTw);
}

bool Program::targetsOnCrosshairs() {
    // Both checks run so that both warnings can show at once.
    const bool bad1 = Tsz().IF_Ero1();
    const bool bad2 = Tsz().IF_Ero2();
    return bad1 || bad2;
}

void Program::keepBesidePanel(const QList<QRect>& monitors) {
    BlForm* panel = bl.get();
    if (!panel) return;
    // A form's twip box is turned into pixels and tested against each monitor. With an empty
    // monitor list no window counts as on a monitor, so each loaded one is moved.
    const auto onSomeMonitor = [&](const forms::Form& f) {
        const QRect r(forms::twipsToPixels(f.Left()), forms::twipsToPixels(f.Top()),
                      forms::twipsToPixels(f.Width()), forms::twipsToPixels(f.Height()));
        return std::any_of(monitors.begin(), monitors.end(),
                           [&](const QRect& m) { return m.intersects(r); });
    };
    const int left = panel->Left(), top = panel->Top();
    // A library window with zero width is never moved.
    if (BlBForm* b = blB.get(); b && b->Width() > 0 && !onSomeMonitor(*b))
        b->Move(left + BlBForm::OffsetLeftTw, top + BlBForm::OffsetTopTw);
    if (TszForm* t = Tsz.get(); t && !onSomeMonitor(*t))
        t->Move(left + TszForm::OffsetLeftTw, top + TszForm::OffsetTopTw);
}

void Program::toggleLibrary() {
    // Loads the library if needed. A visible one is only hidden, not unloaded, and a hidden one is
    // shown only when ReadyToShow says so.
    if (blB().Visible())
        blB().hide();
    else if (blB().ReadyToShow())
        blB.Show();
}

} // namespace rd
