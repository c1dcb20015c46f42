#include "send/sender.h"

#include "store/settings.h"

namespace rd {

namespace {
const QString CheckedPasteKey = QStringLiteral("checkedPaste");
} // namespace

Sender::Sender(Desktop& desk, SendSequence& sequence, const store::Store& store,
               const QString& settingsFile)
    : desk_(desk), sequence_(sequence), store_(store), settingsFile_(settingsFile) {
    desk_.clipboardRead = [this](quint64 window) { sequence_.clipboardRead(window); };
}

Sender::~Sender() {
    desk_.clipboardRead = nullptr;
}

void Sender::loadSettings() {
    checkedPaste_ = true;
    if (settingsFile_.isEmpty()) return;
    const QString v = settings::read(settingsFile_).value(CheckedPasteKey);
    // Anything but a plain false keeps the default.
    checkedPaste_ = v.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

bool Sender::checking() {
    return checkedPaste_ && desk_.clipboardReadsSeen();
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
        if (countLater) route.clicks.sent = [this, counted] { Q_EMIT phraseSent(counted); };
        sequence_.startClicks(std::move(route.clicks));
    }
    // Told once the send is under way: a listener sees what it waits for.
    if (!countLater) Q_EMIT phraseSent(counted);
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
