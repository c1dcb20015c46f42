#include "send/sender.h"

#include "store/settings.h"

#include <QTimer>

namespace rd {

namespace {
const QString CheckedPasteKey = QStringLiteral("checkedPaste");
const QString SendPaceKey = QStringLiteral("sendPace");
// The value of sendPace that keeps the classic 500 ms steps.
const QLatin1String ClassicPace("classic");
} // namespace

Sender::Sender(Desktop& desk, SendSequence& sequence, const store::Store& store,
               const QString& settingsFile)
    : desk_(desk), sequence_(sequence), store_(store), settingsFile_(settingsFile) {
    desk_.clipboardRead = [this](quint64 window) { sequence_.clipboardRead(window); };
    // From the event loop: the run that ended may still be on the stack.
    sequence_.clicksEnded = [this] {
        if (!waiting_.isEmpty()) QTimer::singleShot(0, this, &Sender::sendWaiting);
    };
}

Sender::~Sender() {
    desk_.clipboardRead = nullptr;
    sequence_.clicksEnded = nullptr;
}

void Sender::loadSettings() {
    checkedPaste_ = true;
    pace_ = Pace::Fast;
    if (settingsFile_.isEmpty()) return;
    const QHash<QString, QString> values = settings::read(settingsFile_);
    // Anything but a plain false keeps the default.
    checkedPaste_ =
        values.value(CheckedPasteKey).compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    // The classic steps only when named; anything else keeps the default.
    if (values.value(SendPaceKey).trimmed().compare(ClassicPace, Qt::CaseInsensitive) == 0)
        pace_ = Pace::Classic;
}

bool Sender::checking() {
    return checkedPaste_ && desk_.clipboardReadsSeen();
}

bool Sender::fast() {
    return pace_ == Pace::Fast && checking();
}

std::optional<SendMode> Sender::mode() const {
    switch (store_.SendMode) {
    case static_cast<std::int32_t>(SendMode::Manual):
        return SendMode::Manual;
    case static_cast<std::int32_t>(SendMode::Automatic):
        return SendMode::Automatic;
    default:
        return std::nullopt;
    }
}

void Sender::put(const Phrase& phrase) {
    desk_.clipboardClear();
    desk_.clipboardSetText(phrase.text);
    sequence_.textPut();
    if (flashBadge) flashBadge(phrase.badgeLeftTw, phrase.badgeTopTw);
}

void Sender::send(const Phrase& phrase, Route route) {
    if (phrase.text.isEmpty()) return;
    const QString counted = phrase.counted.isEmpty() ? phrase.text : phrase.counted;
    const std::optional<SendMode> m = mode();
    if (m == SendMode::Automatic && sequence_.fastRun(SendSequence::Clicks::Phrase)) {
        // Not even on the clipboard yet: the running send's paste may still
        // be read.
        waiting_.append({phrase, std::move(route)});
        return;
    }
    const bool checked = m && checking();
    // A checked automatic send counts once its send button was pressed.
    const bool countLater = checked && *m == SendMode::Automatic;
    put(phrase);
    // Without a valid mode (only a damaged settings file gives none) the
    // phrase is on the clipboard for a paste by hand.
    if (m == SendMode::Manual) {
        sequence_.checkNextPaste(checked);
        sequence_.waitForClick(route.wait, route.paste);
    } else if (m == SendMode::Automatic && (!route.mayClick || route.mayClick())) {
        route.clicks.checked = checked;
        route.clicks.fast = checked && pace_ == Pace::Fast;
        if (countLater) route.clicks.sent = [this, counted] { Q_EMIT phraseSent(counted); };
        sequence_.startClicks(std::move(route.clicks));
    }
    // Told once the send is under way: a listener sees what it waits for.
    if (!countLater) Q_EMIT phraseSent(counted);
}

void Sender::sendWaiting() {
    if (waiting_.isEmpty() || sequence_.fastRun(SendSequence::Clicks::Phrase)) return;
    // Another send took over: the agent has moved on from these.
    if (sequence_.busy()) {
        waiting_.clear();
        return;
    }
    Waiting next = waiting_.takeFirst();
    send(next.phrase, std::move(next.route));
    // One that started no run (its points refused) leaves no end to wait for.
    if (!waiting_.isEmpty() && !sequence_.busy()) QTimer::singleShot(0, this, &Sender::sendWaiting);
}

void Sender::pasteOnFocus(const Phrase& phrase, quint64 window, const SendTick& tick) {
    if (phrase.text.isEmpty()) return;
    // A panel send still waiting for a click would paste this phrase a
    // second time there, so that wait ends.
    sequence_.endWaitingPaste();
    put(phrase);
    sequence_.checkNextPaste(checking());
    sequence_.pasteOnFocus(window, tick);
    Q_EMIT phraseSent(phrase.counted.isEmpty() ? phrase.text : phrase.counted);
}

} // namespace rd
