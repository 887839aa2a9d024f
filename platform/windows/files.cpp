// Windows: a save is a new file of its own beside the old one, written, flushed with
// FlushFileBuffers and moved over the old one with MoveFileExW (write-through), so the old
// table or the new one is on disk whole at every moment. Its name carries our process id, so
// a later start can tell the leftovers of a dead process from those of one still saving.
// Paths are UTF-8 in the game and wide in every call to the system.
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <limits>

#include "platform/files.h"
#include "platform/layout.h"
#include "platform/machine_files.h"
#include "platform/windows/text.h"

namespace tav {

namespace fs = std::filesystem;

std::filesystem::path MachinePath(const std::string& path) { return fs::path(Widen(path)); }

const char kMachineSeparator = '\\';

// As the standard library's own std::filesystem::status does here: _wstat64.
PathKind QueryMachinePath(const std::string& path) {
    struct _stat64 info = {};
    if (::_wstat64(Widen(path).c_str(), &info) != 0) return PathKind::Nothing;
    return (info.st_mode & _S_IFMT) == _S_IFDIR ? PathKind::Folder : PathKind::File;
}

std::FILE* OpenToRead(const std::string& path) { return ::_wfopen(Widen(path).c_str(), L"rb"); }

namespace {

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// The system's words for an error code, on one line.
std::string SystemMessage(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length && text ? std::wstring(text, length) : L"";
    if (text) ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : Narrow(message);
}

bool FailWithLastError(std::string* error) { return Fail(error, SystemMessage(::GetLastError())); }

// A new file beside `path` that no one else uses: "<path>.new-<pid>-<n>".
HANDLE CreateSibling(const std::string& path, std::string* siblingPath) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        *siblingPath = path + ".new-" + std::to_string(::GetCurrentProcessId()) + "-" +
                       std::to_string(counter++);
        const HANDLE file = ::CreateFileW(Widen(*siblingPath).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE file, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return false;
        if (written == 0) {
            ::SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        done += written;
    }
    return true;
}

// Makes the player's folder and any missing folder above it, when the layout asks for it and
// the path is one of the player's files.
bool MakePlayerFolderFor(const std::string& gamePath, std::string* error) {
    const Layout& layout = CurrentLayout();
    if (!layout.makePlayerFolder || !IsPlayerFile(gamePath)) return true;
    std::error_code ec;
    const fs::path folder = MachinePath(layout.playerFolder);
    if (fs::is_directory(folder, ec)) return true;
    fs::create_directories(folder, ec);
    if (ec)
        return Fail(error, "cannot make the folder " + layout.playerFolder + ": " + ec.message());
    return true;
}

// Whether the process that wrote a leftover file, last written at `written`, has ended. A
// process that cannot be opened is gone (or never was); one that has exited is gone; one that
// started after the file was last written is another process that was given the same id
// (Windows hands ids out again soon; this process too may have the id of an earlier run).
// Access denied means it runs under another account:
// still running.
bool ProcessEnded(DWORD pid, const FILETIME& written) {
    const HANDLE process =
        ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return ::GetLastError() != ERROR_ACCESS_DENIED;
    bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    FILETIME created, exited, kernel, user;
    if (!ended && ::GetProcessTimes(process, &created, &exited, &kernel, &user))
        ended = ::CompareFileTime(&created, &written) > 0;
    ::CloseHandle(process);
    return ended;
}

}  // namespace

int RemoveLeftoverSaves(const std::string& gamePath) {
    const fs::path path = MachinePath(MapPath(gamePath));
    const std::string base = Narrow(path.filename().wstring());
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(L".");
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto pid = static_cast<DWORD>(LeftoverSaveOwner(
            Narrow(it->path().filename().wstring()), base, std::numeric_limits<DWORD>::max()));
        if (pid == 0) continue;
        WIN32_FILE_ATTRIBUTE_DATA info{};
        if (!::GetFileAttributesExW(it->path().c_str(), GetFileExInfoStandard, &info) ||
            (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
                0)
            continue;
        if (!ProcessEnded(pid, info.ftLastWriteTime)) continue;
        if (::DeleteFileW(it->path().c_str())) ++removed;
    }
    return removed;
}

bool WriteFileAtomically(const std::string& gamePath, const std::vector<uint8_t>& bytes,
                         std::string* error) {
    const std::string path = MapPath(gamePath);
    if (QueryPath(gamePath) == PathKind::Folder) return Fail(error, "a folder stands in its place");
    if (!MakePlayerFolderFor(gamePath, error)) return false;

    std::string temp;
    const HANDLE file = CreateSibling(path, &temp);
    if (file == INVALID_HANDLE_VALUE) return FailWithLastError(error);
    bool ok = WriteAll(file, bytes) && ::FlushFileBuffers(file);
    DWORD savedError = ok ? 0 : ::GetLastError();
    if (!::CloseHandle(file) && ok) {
        ok = false;
        savedError = ::GetLastError();
    }
    if (ok && !::MoveFileExW(Widen(temp).c_str(), Widen(path).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        savedError = ::GetLastError();
    }
    if (!ok) {
        ::DeleteFileW(Widen(temp).c_str());
        return Fail(error, SystemMessage(savedError));
    }
    return true;
}

}  // namespace tav
