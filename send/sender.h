#pragma once

#include "platform/desktop.h"
#include "send/sequence.h"
#include "store/store.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace rd {

// How a pressed phrase reaches the chat program; the values are those
// "Mouse.dat" stores.
enum class SendMode : std::int32_t {
    Manual = 1,    // pasted at the agent's next left click
    Automatic = 2, // click the input box, paste, click the send button
};

// The one way a phrase goes out, whichever window it was chosen in: it puts
// the phrase on the clipboard, has the sent badge flash, chooses by the send
// mode how the paste follows, and tells every listener of each phrase sent.
class Sender final : public QObject {
    Q_OBJECT
public:
    // settingsFile is read at loadSettings(); empty: the defaults.
    Sender(Desktop& desk, SendSequence& sequence, const store::Store& store,
           const QString& settingsFile);
    ~Sender() override;
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    // How an automatic send with a checked paste goes on from step to step:
    // each step as soon as the one it needs is done, or the classic 500 ms
    // steps whatever happened (sendPace in the settings file).
    enum class Pace { Fast, Classic };

    // Reads checkedPaste (on unless a plain false) and sendPace (fast unless
    // it names the classic 500 ms steps) from the settings file.
    void loadSettings();
    bool checkedPaste() const { return checkedPaste_; }
    void setCheckedPaste(bool on) { checkedPaste_ = on; }
    Pace pace() const { return pace_; }
    void setPace(Pace p) { pace_ = p; }
    // Whether the sends starting now are checked: asked for, and the desktop
    // tells who reads the clipboard.
    bool checking();
    // Whether the click runs starting now go at the fast pace: they are
    // checked, and the pace is fast. A send that is not checked keeps the
    // classic 500 ms steps whatever the pace says.
    bool fast();

    // The send mode "Mouse.dat" holds; nothing for a damaged value, with
    // which a phrase is only put on the clipboard.
    std::optional<SendMode> mode() const;

    // The sent badge at a window place (twips); set by the run.
    std::function<void(int leftTw, int topTw)> flashBadge;

    // One phrase to send.
    struct Phrase {
        QString text;    // what is pasted
        QString counted; // the phrase it was made from (blanks unfilled); empty: text
        int badgeLeftTw = 0, badgeTopTw = 0;
    };
    // How the panel's send goes on once the phrase is on the clipboard.
    struct Route {
        SendTick wait, paste; // send mode 1: the click watched, then the paste
        // Automatic: whether the points may be clicked, and the run.
        std::function<bool()> mayClick;
        SendSequence::ClickRun clicks;
    };
    // An automatic send pressed while another runs at the fast pace waits
    // for it to end (within moments): were it to take over, the chat program
    // could still read the first paste and take this text twice. It is
    // dropped when a send of another kind has taken over by then.
    void send(const Phrase& phrase, Route route);
    // The find window's send in send mode 1: no click to wait for, a paste
    // into `window` once the focus is back there, polled on `tick`.
    void pasteOnFocus(const Phrase& phrase, quint64 window, const SendTick& tick);

Q_SIGNALS:
    // A phrase went out: at once, or with a checked automatic send once the
    // send button was pressed on a phrase the chat program took.
    void phraseSent(const QString& phrase);

private:
    void put(const Phrase& phrase);
    void sendWaiting();

    Desktop& desk_;
    SendSequence& sequence_;
    const store::Store& store_;
    const QString& settingsFile_;
    bool checkedPaste_ = true;
    Pace pace_ = Pace::Fast;
    struct Waiting {
        Phrase phrase;
        Route route;
    };
    QList<Waiting> waiting_;
};

} // namespace rd
