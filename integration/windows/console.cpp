// replydeck.com, the console entry of the Windows program. A command typed in
// a console ("replydeck --export x.csv" in cmd or PowerShell) finds it before
// replydeck.exe, as .COM comes first in PATHEXT. It starts replydeck.exe
// beside it with the same arguments and the same standard handles, waits for
// it and returns its exit status: the console waits for the command, shows
// what it prints before the next prompt, and %errorlevel% is its status.
// When replydeck.exe goes on to its windows instead (no option ended it), it
// sets the event handed down in RD_CONSOLE_DONE and this returns at once.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

void say(const std::wstring& text) {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0, n = 0;
    if (GetConsoleMode(err, &mode)) {
        WriteConsoleW(err, text.c_str(), DWORD(text.size()), &n, nullptr);
        return;
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    WriteFile(err, bytes.data(), DWORD(bytes.size()), &n, nullptr);
}

// The system's own words for an error, in the user's language.
std::wstring reasonOf(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason = n ? std::wstring(text, n) : std::to_wstring(code);
    if (text) LocalFree(text);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r'))
        reason.pop_back();
    return reason;
}

} // namespace

int main() {
    std::wstring exe(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, exe.data(), DWORD(exe.size()));
        if (n == 0) return 1;
        if (n < exe.size()) {
            exe.resize(n);
            break;
        }
        exe.resize(exe.size() * 2);
    }
    const size_t dot = exe.find_last_of(L".\\");
    if (dot != std::wstring::npos && exe[dot] == L'.') exe.resize(dot);
    exe += L".exe";

    // The arguments as typed: the command line less the program's name, read
    // as CommandLineToArgvW reads it.
    const wchar_t* rest = GetCommandLineW();
    if (*rest == L'"') {
        ++rest;
        while (*rest && *rest != L'"')
            ++rest;
        if (*rest) ++rest;
    } else {
        while (*rest && *rest != L' ' && *rest != L'\t')
            ++rest;
    }
    std::wstring command = L"\"" + exe + L"\"" + rest;

    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE done = CreateEventW(&inherited, TRUE, FALSE, nullptr);
    if (done) {
        wchar_t value[32];
        std::swprintf(value, 32, L"%llu",
                      static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(done)));
        SetEnvironmentVariableW(L"RD_CONSOLE_DONE", value);
    }
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    for (HANDLE h : {start.hStdInput, start.hStdOutput, start.hStdError})
        if (h && h != INVALID_HANDLE_VALUE)
            SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &start, &process)) {
        say(L"replydeck: " + exe + L": " + reasonOf(GetLastError()) + L"\r\n");
        return 1;
    }
    CloseHandle(process.hThread);
    // Ctrl+C is the program's to handle; this one only reports its status.
    SetConsoleCtrlHandler(nullptr, TRUE);
    HANDLE events[2] = {process.hProcess, done};
    const DWORD which = WaitForMultipleObjects(done ? 2 : 1, events, FALSE, INFINITE);
    DWORD status = 0;
    if (which == WAIT_OBJECT_0 && !GetExitCodeProcess(process.hProcess, &status)) status = 1;
    return int(status);
}
