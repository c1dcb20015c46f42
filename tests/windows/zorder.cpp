// Lists the visible top-level windows of the Wine session in z-order, topmost
// first, one line each: "<title>\t<extended style in hex>". Under Wine the X
// stacking of windows that no window manager handles does not follow the
// Windows z-order, so tests/windows/run.sh asks Windows' own view here.
// Usage: zorder.exe OUTFILE
#include <windows.h>

#include <cstdio>

namespace {

BOOL CALLBACK listWindow(HWND w, LPARAM out) {
    if (!IsWindowVisible(w)) return TRUE;
    wchar_t title[256] = {};
    GetWindowTextW(w, title, 256);
    char utf8[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::fprintf(reinterpret_cast<std::FILE*>(out), "%s\t%08lx\n", utf8,
                 static_cast<unsigned long>(GetWindowLongPtrW(w, GWL_EXSTYLE)));
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    std::FILE* out = _wfopen(argv[1], L"wb");
    if (!out) return 1;
    EnumWindows(listWindow, reinterpret_cast<LPARAM>(out));
    std::fclose(out);
    return 0;
}
