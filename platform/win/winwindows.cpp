#include "platform/win/winwindows.h"

#include <QFileInfo>
#include <QRegion>
#include <QWidget>

#include <vector>

#include <windows.h>

#include <dwmapi.h>

namespace rd::win {

namespace {

HWND hwnd(quint64 id) {
    return reinterpret_cast<HWND>(static_cast<quintptr>(id));
}

quint64 idOf(HWND w) {
    return static_cast<quint64>(reinterpret_cast<quintptr>(w));
}

QRect qrect(const RECT& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// The program's file name without ".exe", lower case: the part of a window's
// class that tells two Chromium-based programs apart.
QString programOf(HWND w) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return QString();
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    QString name;
    if (QueryFullProcessImageNameW(process, 0, path, &size))
        name = QFileInfo(QString::fromWCharArray(path, int(size))).completeBaseName().toLower();
    CloseHandle(process);
    return name;
}

bool cloaked(HWND w) {
    // A window on another virtual desktop, or a suspended store app, is
    // visible to user32 but not on the screen.
    DWORD value = 0;
    return SUCCEEDED(DwmGetWindowAttribute(w, DWMWA_CLOAKED, &value, sizeof value)) && value;
}

QRect frameOf(HWND w) {
    // Without DWM's figure GetWindowRect includes the invisible resize borders
    // of Windows 10 and later.
    RECT r{};
    if (SUCCEEDED(DwmGetWindowAttribute(w, DWMWA_EXTENDED_FRAME_BOUNDS, &r, sizeof r)))
        return qrect(r);
    return GetWindowRect(w, &r) ? qrect(r) : QRect();
}

QRect clientOf(HWND w) {
    RECT r{};
    if (!GetClientRect(w, &r)) return {};
    POINT corner{0, 0};
    ClientToScreen(w, &corner);
    return QRect(corner.x, corner.y, r.right - r.left, r.bottom - r.top);
}

BOOL CALLBACK addWindow(HWND w, LPARAM list) {
    if (!IsWindowVisible(w)) return TRUE;
    // Only windows a user can switch to: not owned tool windows and the
    // like, which a chat program's input box never lies in.
    const LONG_PTR ex = GetWindowLongPtrW(w, GWL_EXSTYLE);
    const bool own = [w] {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        return pid == GetCurrentProcessId();
    }();
    if ((ex & WS_EX_TOOLWINDOW) && !own) return TRUE;
    TopWindow t;
    t.id = idOf(w);
    wchar_t cls[256];
    const int n = GetClassNameW(w, cls, 256);
    t.windowClass = programOf(w) + QLatin1Char('.') + QString::fromWCharArray(cls, n);
    const int length = GetWindowTextLengthW(w);
    std::vector<wchar_t> title(size_t(length) + 1);
    t.title = QString::fromWCharArray(title.data(), GetWindowTextW(w, title.data(), length + 1));
    t.client = clientOf(w);
    t.frame = frameOf(w);
    t.minimised = IsIconic(w) || cloaked(w);
    t.own = own;
    reinterpret_cast<QList<TopWindow>*>(list)->append(t);
    return TRUE;
}

BOOL CALLBACK addMonitor(HMONITOR m, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(m, &info)) {
        auto* rects = reinterpret_cast<QList<QRect>*>(list);
        if (info.dwFlags & MONITORINFOF_PRIMARY)
            rects->prepend(qrect(info.rcMonitor));
        else
            rects->append(qrect(info.rcMonitor));
    }
    return TRUE;
}

} // namespace

WindowList windowList() {
    WindowList list;
    EnumWindows(addWindow, reinterpret_cast<LPARAM>(&list.windows));
    list.active = idOf(GetForegroundWindow());
    list.screens = monitorRects();
    return list;
}

QList<QRect> monitorRects() {
    QList<QRect> rects;
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&rects));
    return rects;
}

void activate(quint64 id) {
    HWND w = hwnd(id);
    if (!IsWindow(w)) return;
    if (IsIconic(w)) ShowWindow(w, SW_RESTORE);
    if (SetForegroundWindow(w) && GetForegroundWindow() == w) return;
    // Windows lets a process take the foreground only in a few cases; sharing
    // the input state of the thread that has it is the documented way for a
    // program acting on the user's own click.
    const DWORD ours = GetCurrentThreadId();
    const DWORD theirs = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    const bool attached = theirs && theirs != ours && AttachThreadInput(ours, theirs, TRUE);
    BringWindowToTop(w);
    SetForegroundWindow(w);
    if (attached) AttachThreadInput(ours, theirs, FALSE);
}

quint64 foreground() {
    return idOf(GetForegroundWindow());
}

bool focusIn(quint64 id) {
    HWND w = hwnd(id);
    if (!w) return false;
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    if (!thread || !GetGUIThreadInfo(thread, &info)) return false;
    HWND focus = info.hwndFocus ? info.hwndFocus : info.hwndActive;
    return focus && (focus == w || IsChild(w, focus));
}

QRect windowRect(quint64 id) {
    HWND w = hwnd(id);
    RECT r{};
    if (!IsWindow(w) || !GetWindowRect(w, &r)) return {};
    return qrect(r);
}

bool ownWindowAt(int x, int y) {
    // WindowFromPoint passes over hidden and disabled windows, the parts a
    // window region cuts away and windows that let clicks through, as a
    // click does.
    HWND w = WindowFromPoint(POINT{x, y});
    if (!w) return false;
    HWND top = GetAncestor(w, GA_ROOT);
    DWORD pid = 0;
    GetWindowThreadProcessId(top ? top : w, &pid);
    return pid == GetCurrentProcessId();
}

void prepareFloating(QWidget* window) {
    if (!window) return;
    HWND w = hwnd(window->winId());
    LONG_PTR ex = GetWindowLongPtrW(w, GWL_EXSTYLE);
    ex = (ex | WS_EX_TOOLWINDOW) & ~LONG_PTR(WS_EX_APPWINDOW);
    // Clicking a phrase must leave the keyboard in the chat program.
    if (window->windowFlags() & Qt::WindowDoesNotAcceptFocus) ex |= WS_EX_NOACTIVATE;
    SetWindowLongPtrW(w, GWL_EXSTYLE, ex);
    const HWND after =
        (window->windowFlags() & Qt::WindowStaysOnTopHint) ? HWND_TOPMOST : HWND_NOTOPMOST;
    SetWindowPos(w, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

bool setShape(QWidget* window, const QRegion& devicePixels) {
    if (!window) return false;
    // Built as one region from all rectangles at once: combining them one by
    // one costs a region copy each, and a glyph-edged shape has thousands.
    const int count = devicePixels.rectCount();
    std::vector<char> buffer(sizeof(RGNDATAHEADER) + sizeof(RECT) * size_t(qMax(count, 1)));
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = DWORD(count);
    data->rdh.nRgnSize = DWORD(sizeof(RECT) * size_t(count));
    const QRect bounds = devicePixels.boundingRect();
    data->rdh.rcBound = RECT{bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1};
    auto* rects = reinterpret_cast<RECT*>(data->Buffer);
    int i = 0;
    for (const QRect& r : devicePixels)
        rects[i++] = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    HRGN region = ExtCreateRegion(nullptr, DWORD(buffer.size()), data);
    if (!region) return false;
    // The window owns the region from here on, and frees it.
    if (!SetWindowRgn(hwnd(window->winId()), region, TRUE)) {
        DeleteObject(region);
        return false;
    }
    return true;
}

} // namespace rd::win
