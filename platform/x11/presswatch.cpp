#include "platform/x11/presswatch.h"

#include "platform/x11/connection.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/x11/xlib.h"

#include <X11/extensions/XInput2.h>

namespace rd::x11 {

namespace {

// A field of an event as it lies on the wire. The first 32 bytes of an XInput
// 2 event keep their wire layout in xcb's copy (xcb inserts its full sequence
// number only after them), and every field read here lies in them.
template <class T> T wireField(const void* event, std::size_t offset) {
    T v;
    std::memcpy(&v, static_cast<const char*>(event) + offset, sizeof v);
    return v;
}
// XInput 2 events: time at 12 and detail (the button) at 16; a raw event has
// the source device at 20, a device event the event window at 24.
constexpr std::size_t XiTime = 12, XiDetail = 16, XiRawSource = 20;

// How long a click the program sent itself may take to come back as a press.
constexpr qint64 syntheticPressMs = 1000;

// The XTest pointer's device id, or -1.
int xtestPointer(Display* d) {
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(d, XIAllDevices, &count);
    int id = -1;
    for (int i = 0; i < count && id < 0; ++i)
        if (devices[i].use == XISlavePointer && devices[i].name &&
            std::strstr(devices[i].name, "XTEST"))
            id = devices[i].deviceid;
    if (devices) XIFreeDeviceInfo(devices);
    return id;
}

void selectXi(Display* d, Window w, const std::vector<int>& types) {
    unsigned char bits[(XI_LASTEVENT >> 3) + 1] = {};
    for (const int type : types)
        bits[type >> 3] = static_cast<unsigned char>(bits[type >> 3] | 1 << (type & 7));
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(d, w, &mask, 1);
    XFlush(d);
}

} // namespace

PressWatch::PressWatch(Connection& connection) : connection_(connection) {}

PressWatch::~PressWatch() {
    if (active_ && qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

bool PressWatch::start() {
    Display* qt = qtDisplay();
    Display* own = connection_.get();
    if (!qt || !own) return false;
    int opcode = 0, event = 0, error = 0;
    int major = 2, minor = 2;
    // The version is asked on our own connection: Qt has announced its
    // own on its connection, and asking there again could contradict it.
    if (!XQueryExtension(own, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(own, &major, &minor) != Success || major < 2)
        return false;
    xiOpcode_ = opcode;
    xtestDevice_ = xtestPointer(own);
    qGuiApp->installNativeEventFilter(this);
    active_ = true;
    watchMotion(false);
    return true;
}

void PressWatch::clickSent() {
    ++syntheticPending_;
    syntheticSince_.start();
}

// Raw events of the master pointer on the root: each press once, from
// whatever device, even while another program holds a grab; raw motion
// only while a followed pointer rests. Never XIAllDevices here: that mask
// would replace the one Qt keeps on the root for device changes.
void PressWatch::watchMotion(bool on) {
    Display* qt = qtDisplay();
    if (!qt) return;
    std::vector<int> types{XI_RawButtonPress, XI_RawButtonRelease};
    if (on) {
        types.push_back(XI_RawMotion);
        motionSeen_ = false;
    }
    selectXi(qt, XDefaultRootWindow(qt), types);
    motionSelected_ = on;
}

bool PressWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    const int kind = e->response_type & 0x7f;
    if (kind == XCB_BUTTON_PRESS) {
        // A core press can only reach Qt's connection on its own windows.
        const auto* b = static_cast<const xcb_button_press_event_t*>(message);
        presses_.ownPress(b->time, b->detail);
    } else if (kind == XCB_GE_GENERIC) {
        const auto* ge = static_cast<const xcb_ge_generic_event_t*>(message);
        if (ge->extension == xiOpcode_) xiEvent(message, ge->event_type);
    }
    return false; // Qt still handles every event
}

void PressWatch::xiEvent(const void* e, int type) {
    const auto time = wireField<std::uint32_t>(e, XiTime);
    const auto button = static_cast<int>(wireField<std::uint32_t>(e, XiDetail));
    switch (type) {
    case XI_RawButtonPress: {
        const int source = wireField<std::uint16_t>(e, XiRawSource);
        bool synthetic = false;
        if (button == PressRecorder::LeftButton && source == xtestDevice_ &&
            syntheticPending_ > 0) {
            synthetic = syntheticSince_.elapsed() < syntheticPressMs;
            --syntheticPending_;
        }
        presses_.rawPress(time, button, synthetic);
        break;
    }
    case XI_ButtonPress: // Qt's own selection on its windows
        presses_.ownPress(time, button);
        break;
    case XI_RawButtonRelease:
        presses_.rawRelease(button);
        break;
    case XI_RawMotion:
        // One event is enough to know; the rest of the move is polled.
        motionSeen_ = true;
        if (motionSelected_) {
            watchMotion(false);
            if (onMotion) onMotion();
        }
        break;
    default:
        break;
    }
}

} // namespace rd::x11
