#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>

#include <functional>

namespace rd::x11 {

// Who reads the text this program holds on the clipboard. Qt answers every
// SelectionRequest for CLIPBOARD itself; this filter only looks at the
// requests for a text form of it that come from another client's window and
// reports each, from the event loop, after Qt has answered it.
class ClipboardWatch final : public QAbstractNativeEventFilter {
public:
    ClipboardWatch() = default;
    ~ClipboardWatch() override;
    ClipboardWatch(const ClipboardWatch&) = delete;
    ClipboardWatch& operator=(const ClipboardWatch&) = delete;

    // Starts watching on Qt's connection; false without one.
    bool start(std::function<void(quint64 window)> read);
    bool active() const { return active_; }
    // Whether two windows were made by one client connection: the server
    // gives each client a block of ids with the same high bits.
    bool sameClient(quint64 a, quint64 b) const;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override;

private:
    // Reports still queued when the watch ends go with it.
    QObject reports_;
    bool active_ = false;
    std::function<void(quint64)> read_;
    quint32 clipboard_ = 0;
    QList<quint32> textTargets_;
    quint32 idMask_ = 0; // the bits of an id a client chooses itself
    quint32 ownBase_ = 0;
};

} // namespace rd::x11
