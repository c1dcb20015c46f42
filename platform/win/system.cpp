#include "platform/system.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <malloc.h>
#include <string>

#include <windows.h>

#include <sddl.h>
#include <shlobj.h>

namespace rd {

namespace {

const wchar_t* const runKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t* const runValue = L"Replydeck";

QString knownFolder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    QString out;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)))
        out = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    CoTaskMemFree(path);
    return out;
}

QString reasonOf(LSTATUS code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const QString reason = n ? QString::fromWCharArray(text, int(n)).trimmed() : QString();
    if (text) LocalFree(text);
    return reason;
}

// The Run value's text for a program: the quoted path and --at-login, as
// the installer writes it too.
QString runCommand(const QString& program) {
    return QLatin1Char('"') + QDir::toNativeSeparators(program) + QStringLiteral("\" --at-login");
}

// The user's security id as text (S-1-5-21-...), empty when unknown.
QString sidOf(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return QString();
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(int(size), '\0');
    QString sid;
    if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        wchar_t* text = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
            sid = QString::fromWCharArray(text);
            LocalFree(text);
        }
    }
    CloseHandle(token);
    return sid;
}

bool holdsPhraseFiles(const QString& folder) {
    // No "insert a disk" box for an empty drive D.
    DWORD previous = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous);
    bool found = false;
    for (int n = 1; n <= 6 && !found; ++n) {
        const QString file = QDir::toNativeSeparators(folder + QStringLiteral("Data%1.dat").arg(n));
        const DWORD a = GetFileAttributesW(reinterpret_cast<const wchar_t*>(file.utf16()));
        found = a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
    }
    SetThreadErrorMode(previous, nullptr);
    return found;
}

} // namespace

namespace sys {

// The data folder is in the system's own form (C:\Users\...\), as every
// message that names one of its files shows it.
QString dataFolder() {
    // The folder of the older tool when it holds the agent's phrase files,
    // else the user's own application data.
    const QString legacy = QStringLiteral("D:/Replydeck/");
    if (holdsPhraseFiles(legacy)) return QDir::toNativeSeparators(legacy);
    return QDir::toNativeSeparators(knownFolder(FOLDERID_RoamingAppData) +
                                    QStringLiteral("/Replydeck/"));
}

QString settingsFolder() {
    return knownFolder(FOLDERID_RoamingAppData) + QStringLiteral("/Replydeck");
}

int endOfRun(int status) {
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), UINT(status));
    return status;
}

bool folderNotifies(const QString& folder) {
    const QString native = QDir::toNativeSeparators(QDir::cleanPath(folder));
    // \\server\share\...: a network share, however it is reached.
    if (native.startsWith(QLatin1String("\\\\"))) return false;
    if (native.size() < 2 || native.at(1) != QLatin1Char(':')) return false;
    const std::wstring root = native.left(2).toStdWString() + L"\\";
    const UINT type = GetDriveTypeW(root.c_str());
    return type == DRIVE_FIXED || type == DRIVE_REMOVABLE || type == DRIVE_RAMDISK;
}

QString autostartFolder() {
    // Start at login lives in the registry here (loginstart.h); the Startup
    // folder is where a user would look for anything file-based.
    return knownFolder(FOLDERID_Startup);
}

QString runtimeFile(const QString& name) {
    // %TEMP% is the user's own (%LOCALAPPDATA%\Temp).
    return QDir(QDir::tempPath()).filePath(name);
}

QString userId() {
    const QString sid = sidOf(GetCurrentProcess());
    return sid.isEmpty() ? QStringLiteral("user") : sid;
}

QString userName() {
    wchar_t name[257];
    DWORD size = DWORD(std::size(name));
    if (GetUserNameW(name, &size) && size > 0) return QString::fromWCharArray(name, int(size) - 1);
    return QString();
}

qint64 processId() {
    return qint64(GetCurrentProcessId());
}

bool processAlive(qint64 pid) {
    if (pid <= 0 || pid > 0xffffffffLL) return false;
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    // Someone else's process that we may not open is alive all the same.
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

bool processGone(qint64 pid) {
    if (pid <= 0 || pid > 0xffffffffLL) return false;
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER; // no such process
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

bool peerIsSameUser(qintptr socketDescriptor) {
    // A local socket is a named pipe here; its descriptor is the pipe's
    // handle. The server's DACL already admits only this user
    // (QLocalServer::UserAccessOption); the client end checks the server.
    auto pipe = reinterpret_cast<HANDLE>(socketDescriptor);
    if (!pipe || pipe == INVALID_HANDLE_VALUE) return false;
    ULONG pid = 0;
    if (!GetNamedPipeClientProcessId(pipe, &pid)) return false;
    if (pid == GetCurrentProcessId() && !GetNamedPipeServerProcessId(pipe, &pid)) return false;
    HANDLE peer = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!peer) return false;
    const QString theirs = sidOf(peer);
    CloseHandle(peer);
    return !theirs.isEmpty() && theirs == sidOf(GetCurrentProcess());
}

void forgetFontPages() {
    // Windows maps the fonts in its own font service, not in this process.
}

void returnFreedMemory() {
    _heapmin();
}

void useParentConsole() {
    // A redirected stream (a file, a pipe) is already there and stays; so
    // are the console's handles that replydeck.com hands down, which this
    // process may write to once it shares that console.
    const bool out = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN;
    const bool err = GetFileType(GetStdHandle(STD_ERROR_HANDLE)) != FILE_TYPE_UNKNOWN;
    if (!AttachConsole(ATTACH_PARENT_PROCESS) || (out && err)) return;
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return;
    if (!out) SetStdHandle(STD_OUTPUT_HANDLE, console);
    if (!err) SetStdHandle(STD_ERROR_HANDLE, console);
}

bool writeStd(StdStream to, const QByteArray& utf8) {
    HANDLE h = GetStdHandle(to == StdStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (!h || h == INVALID_HANDLE_VALUE) return false;
    DWORD mode = 0;
    if (!GetConsoleMode(h, &mode)) {
        // A file or a pipe: the bytes as they are.
        const char* p = utf8.constData();
        qsizetype left = utf8.size();
        while (left > 0) {
            DWORD n = 0;
            if (!WriteFile(h, p, DWORD(std::min<qsizetype>(left, 1 << 20)), &n, nullptr) || !n)
                return false;
            p += n;
            left -= n;
        }
        return true;
    }
    // A console shows characters: its code page (936 in a Chinese console,
    // 437 or 65001 elsewhere) never comes into it.
    QString text = QString::fromUtf8(utf8);
    if (text.startsWith(QChar(0xfeff))) text.remove(0, 1);
    const auto* p = reinterpret_cast<const wchar_t*>(text.utf16());
    qsizetype left = text.size();
    while (left > 0) {
        qsizetype chunk = std::min<qsizetype>(left, 8192);
        // A character of two halves stays whole.
        if (chunk < left && QChar::isHighSurrogate(p[chunk - 1])) --chunk;
        DWORD n = 0;
        if (!WriteConsoleW(h, p, DWORD(chunk), &n, nullptr) || !n) return false;
        p += n;
        left -= n;
    }
    return true;
}

void commandLineDone() {
    // replydeck.com hands down an event to set when the windows start.
    const QByteArray value = qgetenv("RD_CONSOLE_DONE");
    qunsetenv("RD_CONSOLE_DONE");
    bool ok = false;
    const qulonglong handle = value.toULongLong(&ok);
    if (ok && handle) {
        auto* event = reinterpret_cast<HANDLE>(quintptr(handle));
        SetEvent(event);
        CloseHandle(event);
    }
    // Closing the console window must not end the panel.
    FreeConsole();
}

bool loginStartInList() {
    return true;
}

QString loginStartEntry() {
    return QStringLiteral("HKEY_CURRENT_USER\\") + QString::fromWCharArray(runKey) +
           QLatin1Char('\\') + QString::fromWCharArray(runValue);
}

bool loginStartOn(const QString& program) {
    wchar_t value[2048];
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, runKey, runValue, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return false;
    // Another copy of the program (an older install) is not this one.
    return QString::fromWCharArray(value).compare(runCommand(program), Qt::CaseInsensitive) == 0;
}

bool setLoginStart(bool on, const QString& program, QString* reason) {
    HKEY key = nullptr;
    LSTATUS r = RegCreateKeyExW(HKEY_CURRENT_USER, runKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                &key, nullptr);
    if (r == ERROR_SUCCESS) {
        if (on) {
            const std::wstring command = runCommand(program).toStdWString();
            r = RegSetValueExW(key, runValue, 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(command.c_str()),
                               DWORD((command.size() + 1) * sizeof(wchar_t)));
        } else {
            r = RegDeleteValueW(key, runValue);
            if (r == ERROR_FILE_NOT_FOUND) r = ERROR_SUCCESS;
        }
        RegCloseKey(key);
    }
    if (r != ERROR_SUCCESS && reason) *reason = reasonOf(r);
    return r == ERROR_SUCCESS;
}

} // namespace sys

} // namespace rd
