#include "platform/x11/clipboardwatch.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTimer>

#include <cstdlib>

#include "platform/x11/xlib.h"

namespace rd::x11 {

namespace {

quint32 internAtom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<quint16>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply) return 0;
    const quint32 a = reply->atom;
    std::free(reply);
    return a;
}

} // namespace

ClipboardWatch::~ClipboardWatch() {
    if (active_ && qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

bool ClipboardWatch::start(std::function<void(quint64)> read) {
    xcb_connection_t* c = qtConnection();
    if (!c || active_) return active_;
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (!setup) return false;
    idMask_ = setup->resource_id_mask;
    ownBase_ = setup->resource_id_base;
    clipboard_ = internAtom(c, "CLIPBOARD");
    // The forms a program pastes text in; TARGETS and the like only ask
    // which forms there are, and a clipboard manager asks those too.
    for (const char* name : {"UTF8_STRING", "STRING", "TEXT", "COMPOUND_TEXT",
                             "text/plain;charset=utf-8", "text/plain"})
        if (const quint32 a = internAtom(c, name)) textTargets_.append(a);
    if (!clipboard_) return false;
    read_ = std::move(read);
    qGuiApp->installNativeEventFilter(this);
    active_ = true;
    return true;
}

bool ClipboardWatch::sameClient(quint64 a, quint64 b) const {
    if (!a || !b) return false;
    if (!idMask_) return a == b;
    return (a & ~quint64(idMask_)) == (b & ~quint64(idMask_));
}

bool ClipboardWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7f) != XCB_SELECTION_REQUEST) return false;
    const auto* r = static_cast<const xcb_selection_request_event_t*>(message);
    if (r->selection != clipboard_ || !textTargets_.contains(r->target)) return false;
    const quint64 requestor = r->requestor;
    // Qt reading its own clipboard never gets here; a request from another
    // of our own windows would be no read by another program either.
    if (sameClient(requestor, ownBase_ | 1u)) return false;
    // Told once Qt has answered the request: whoever is told may change the
    // clipboard, which must not happen in the middle of the answer.
    QTimer::singleShot(0, &reports_, [this, requestor] {
        if (read_) read_(requestor);
    });
    return false;
}

} // namespace rd::x11
