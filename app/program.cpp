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

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QToolTip>

namespace rd {

template <class F> FormRef<F>::~FormRef() {
    delete form_;
}

template <class F> F& FormRef<F>::operator()() {
    if (form_) return *form_;
    // Form_Load may end the run (a start-up failure), which unloads this very
    // window; it stays valid until the event loop deletes it.
    F* f = new F(program_);
    form_ = f;
    program_.prepare(f);
    f->Form_Load();
    return *f;
}

template <class F> void FormRef<F>::Show() {
    F& f = (*this)();
    if (!program_.ended) f.show();
}

template <class F> void FormRef<F>::Unload() {
    if (!form_) return;
    F* f = form_;
    form_ = nullptr;
    f->stopTimers();
    f->hide();
    f->Form_Unload();
    // An unload may come from the window's own event handler.
    f->deleteLater();
}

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

Program::Program(Desktop& desktop, const QString& dataDir)
    : desk(desktop), store(dataDir), instanceLock(InstanceLock::fileIn(store.DataDir)) {
    showError = [](const QString& message) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Replydeck"), message);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
    };
    printError = [](const QString& line) { sys::printLine(sys::StdStream::Error, line); };
    ask = [](const QString& text, const QStringList& answers) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Replydeck"), text);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        QList<QAbstractButton*> buttons;
        for (const QString& a : answers)
            buttons << box.addButton(a, QMessageBox::ActionRole);
        if (!buttons.isEmpty()) box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
        // Esc and the window's close are no answer at all, never one of the
        // answers offered (the box would take the last one for them).
        QAbstractButton* none = box.addButton(QMessageBox::Cancel);
        none->hide();
        box.setEscapeButton(none);
        box.exec();
        return int(buttons.indexOf(box.clickedButton()));
    };
    endRun = [](int code) { QCoreApplication::exit(code); };
    tellAgent = [](const QString& message) {
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Replydeck"), message);
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    };
    showHint = [](QPoint at, const QString& text) {
        QToolTip::showText(at, text, nullptr, QRect(), 8000);
    };
    desk.monitorsChanged = [this] { onMonitorsChanged(); };
    settingsFile = settings::file();
}

Program::~Program() {
    desk.monitorsChanged = nullptr;
}

void Program::onMonitorsChanged() {
    if (ended) return;
    // A monitor of another scale draws the windows anew: shapes follow.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<forms::Form*>(w)) f->invalidateShape();
    if (BlForm* panel = bl.get(); panel && panel->isVisible()) panel->monitorsChanged();
}

QIcon Program::icon() {
    // The sizes a title bar, task switcher or tray draws. Every window carries
    // every size of its icon to the display (converted and copied for each
    // window made), so the larger ones, 1.5 MiB decoded, are left to the icon
    // theme the desktop file names.
    QIcon icon;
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

void Program::start(bool atLogin) {
    if (atLogin && instanceLock.previousInstance()) {
        // The agent already has a panel; a login start has nothing to add.
        end(0);
        return;
    }
    follow.loadSettings();
    bl();
    if (!ended && !instanceLock.previousInstance()) buildTray();
    // A second copy only shows its notice.
    if (ended || zStop.Loaded()) return;
    finder = std::make_unique<find::Finder>(*this);
    finder->start(openFindAtStart);
}

void Program::buildTray() {
    tray = std::make_unique<Tray>();
    tray->addToggle(QCoreApplication::translate("rd::Program", "Start at login"), autostart.isOn(),
                    [this](bool on) {
                        store::Error err;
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

void Program::end(int code) {
    if (ended) return;
    ended = true;
    exitCode = code;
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
    if (endRun) endRun(code);
}

void Program::quit() {
    if (BlForm* panel = bl.get(); panel && !ended) {
        panel->An_Down(7); // the exit button
        return;
    }
    end(0);
}

void Program::fail(const QString& message) {
    if (ended) return;
    // One line on stderr first: a box may never be seen, a terminal keeps it.
    if (printError) printError(QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    if (showError) showError(message);
    end(1);
}

} // namespace rd
