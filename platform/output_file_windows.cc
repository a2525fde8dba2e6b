// The report file on Windows.
#define _CRT_RAND_S  // rand_s, for names no other program can guess
#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/output_file.h"

namespace {

// The names of the report files that were created and not yet committed,
// for the exit and the console's Ctrl+C handler: fixed buffers, so that the
// handler, which runs on a thread of its own, touches no heap.
constexpr int kPendingSlots = 4;
constexpr size_t kPendingPathSize = 4352;
wchar_t pendingPaths[kPendingSlots][kPendingPathSize];
volatile LONG pendingUsed[kPendingSlots];

// Ctrl+C, Ctrl+Break, a closed console window, a logoff or a shutdown: the
// report file is removed, then the system ends the program as it would
// have.
BOOL WINAPI StopOnConsoleEvent(DWORD) {
  RemoveUncommittedReports();
  return FALSE;
}

int RememberPending(const std::wstring& path) {
  if (path.size() >= kPendingPathSize) return -1;
  static bool installed = false;
  if (!installed) installed = SetConsoleCtrlHandler(StopOnConsoleEvent, TRUE) != 0;
  for (int slot = 0; slot < kPendingSlots; ++slot) {
    if (pendingUsed[slot]) continue;
    path.copy(pendingPaths[slot], path.size());
    pendingPaths[slot][path.size()] = L'\0';
    InterlockedExchange(&pendingUsed[slot], 1);
    return slot;
  }
  return -1;
}

void ForgetPending(int slot) {
  if (slot >= 0) InterlockedExchange(&pendingUsed[slot], 0);
}

// The system's text for `error`, without its line end.
std::string ErrorText(DWORD error) {
  char* text = nullptr;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = length > 0 && text != nullptr ? std::string(text, length) : std::string();
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n' || reason.back() == ' '))
    reason.pop_back();
  if (reason.empty()) reason = "Windows error " + std::to_string(error);
  return reason;
}

CreatedOutput Failure(DWORD error) {
  CreatedOutput result;
  result.outcome = CreatedOutput::kFailed;
  result.reason = ErrorText(error);
  return result;
}

CreatedOutput Refused() {
  CreatedOutput result;
  result.outcome = CreatedOutput::kProtected;
  return result;
}

FileIdentity IdentityOfHandle(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  if (!GetFileInformationByHandle(handle, info)) return {};
  return {true, info->dwVolumeSerialNumber,
          (static_cast<uint64_t>(info->nFileIndexHigh) << 32) | info->nFileIndexLow};
}

// An existing file or directory opened for its identity and name only.
HANDLE OpenForQuery(const std::wstring& path) {
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

FileIdentity IdentifyDirectory(const std::wstring& path) {
  HANDLE handle = OpenForQuery(path);
  if (handle == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info;
  FileIdentity identity = IdentityOfHandle(handle, &info);
  CloseHandle(handle);
  return identity;
}

// The name as the C runtime's fopen would read it: in the ANSI code page.
std::wstring Wide(const char* name) {
  int size = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
  std::wstring wide(size > 0 ? static_cast<size_t>(size) : 1, L'\0');
  if (size > 0) MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), size);
  wide.resize(wide.size() - 1);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(size > 0 ? static_cast<size_t>(size) : 1, '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, narrow.data(), size, nullptr, nullptr);
  narrow.resize(narrow.size() - 1);
  return narrow;
}

// The whole path of `name`; `name` itself when the system cannot tell.
std::wstring FullPath(const std::wstring& name) {
  DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return name;
  std::wstring full(size, L'\0');
  DWORD length = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return name;
  full.resize(length);
  return full;
}

// The path of the open file with every link followed; empty when the system
// cannot tell.
std::wstring FinalPath(HANDLE handle) {
  DWORD size = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (size == 0) return L"";
  std::wstring path(size, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, path.data(), size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= size) return L"";
  path.resize(length);
  return path;
}

size_t LastSeparator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

std::wstring DirectoryOf(const std::wstring& path) {
  size_t at = LastSeparator(path);
  if (at == std::wstring::npos) return L".";
  if (at == 0 || (at == 2 && path[1] == L':')) return path.substr(0, at + 1);  // a root
  return path.substr(0, at);
}

std::wstring LeafOf(const std::wstring& path) {
  size_t at = LastSeparator(path);
  return at == std::wstring::npos ? path : path.substr(at + 1);
}

bool WriteAll(HANDLE handle, const char* bytes, size_t size) {
  while (size > 0) {
    DWORD chunk = size > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(size);
    DWORD put = 0;
    if (!WriteFile(handle, bytes, chunk, &put, nullptr) || put == 0) return false;
    bytes += put;
    size -= put;
  }
  return true;
}

class WindowsReportFile : public OutputFile {
 public:
  // `partial`: the new file beside the old report, moved to `final` on
  // Commit; empty when the report is written in place.
  WindowsReportFile(HANDLE handle, bool disk, std::wstring partial, std::wstring final, int slot)
      : handle_(handle), disk_(disk), partial_(std::move(partial)), final_(std::move(final)), slot_(slot) {
    buffer_.reserve(kBufferSize);
  }

  ~WindowsReportFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    Discard();
  }

  void Write(const char* bytes, size_t size) override {
    if (handle_ == INVALID_HANDLE_VALUE || failed_) return;
    if (buffer_.size() + size > kBufferSize) {
      Flush();
      if (failed_) return;  // nothing after a gap
      if (size >= kBufferSize) {
        if (!WriteAll(handle_, bytes, size)) failed_ = true;
        return;
      }
    }
    buffer_.append(bytes, size);
  }

  bool Commit() override {
    if (handle_ == INVALID_HANDLE_VALUE) return false;
    Flush();
    bool ok = !failed_;
    if (ok && disk_ && !FlushFileBuffers(handle_)) ok = false;
    if (!CloseHandle(handle_)) ok = false;
    handle_ = INVALID_HANDLE_VALUE;
    if (ok && !partial_.empty()) {
      if (!MoveFileExW(partial_.c_str(), final_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
      } else {
        partial_.clear();
      }
    }
    Discard();
    return ok;
  }

 private:
  static constexpr size_t kBufferSize = size_t{64} << 10;

  void Flush() {
    if (!buffer_.empty() && !failed_ && !WriteAll(handle_, buffer_.data(), buffer_.size())) failed_ = true;
    buffer_.clear();
  }

  // Removes the new file when it did not take the old report's place.
  void Discard() {
    ForgetPending(slot_);
    slot_ = -1;
    if (!partial_.empty()) DeleteFileW(partial_.c_str());
    partial_.clear();
  }

  HANDLE handle_;
  bool disk_;
  std::wstring partial_;
  std::wstring final_;
  int slot_;
  bool failed_ = false;
  std::string buffer_;
};

// Opens the report where it is, as a C library's "w" would, except that an
// existing file is emptied only once it is known to be none of `keep`.
CreatedOutput WriteInPlace(const std::wstring& name, const ProtectedFiles& keep) {
  HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Failure(GetLastError());
  bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  BY_HANDLE_FILE_INFORMATION info;
  if (disk && WouldTouchProtected(IdentityOfHandle(handle, &info), FileIdentity{}, "", keep)) {
    CloseHandle(handle);
    return Refused();
  }
  if (disk && !SetEndOfFile(handle)) {
    DWORD error = GetLastError();
    CloseHandle(handle);
    return Failure(error);
  }
  CreatedOutput result;
  result.outcome = CreatedOutput::kCreated;
  result.file = std::make_unique<WindowsReportFile>(handle, disk, L"", name, -1);
  return result;
}

// A name no other program can have chosen, beside `leaf` in `directory`.
std::wstring PartialName(const std::wstring& directory, const std::wstring& leaf) {
  unsigned int random[2] = {0, 0};
  for (unsigned int& part : random)
    if (rand_s(&part) != 0) part = GetTickCount() ^ (GetCurrentProcessId() << 16);
  wchar_t suffix[20];
  wsprintfW(suffix, L"%08x%08x", random[0], random[1]);
  std::wstring separator = !directory.empty() && (directory.back() == L'\\' || directory.back() == L'/') ? L"" : L"\\";
  return directory + separator + L"." + leaf.substr(0, 200) + L".quorix-" + suffix;
}

}  // namespace

CreatedOutput CreateReportFile(const char* name, const ProtectedFiles& keep) {
  std::wstring wide = Wide(name);
  std::wstring final;
  BY_HANDLE_FILE_INFORMATION info{};
  FileIdentity identity;
  HANDLE existing = OpenForQuery(wide);
  if (existing != INVALID_HANDLE_VALUE) {
    bool disk = GetFileType(existing) == FILE_TYPE_DISK;
    identity = IdentityOfHandle(existing, &info);
    if (disk) final = FinalPath(existing);
    CloseHandle(existing);
    // A device, a pipe or a console is written as it is.
    if (!disk) return WriteInPlace(wide, keep);
    if (WouldTouchProtected(identity, FileIdentity{}, "", keep)) return Refused();
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Failure(ERROR_ACCESS_DENIED);
    // A report that may not be written is not replaced either.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return Failure(ERROR_ACCESS_DENIED);
  } else {
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return Failure(error);
  }
  if (final.empty()) final = FullPath(wide);
  std::wstring directory = DirectoryOf(final);
  std::wstring leaf = LeafOf(final);

  // A name with a colon names a stream of a file: the file before the colon
  // is what it would change.
  size_t colon = leaf.find(L':');
  if (colon != std::wstring::npos) {
    std::wstring host = leaf.substr(0, colon);
    std::wstring hostPath = directory + L"\\" + host;
    if (WouldTouchProtected(IdentifyDirectory(hostPath), IdentifyDirectory(directory), Utf8(host).c_str(), keep))
      return Refused();
    return WriteInPlace(wide, keep);
  }
  if (WouldTouchProtected(identity, IdentifyDirectory(directory), Utf8(leaf).c_str(), keep)) return Refused();

  // The new report, created exclusively under a fresh name. Others may read
  // it, and delete it, as they may the old one.
  std::wstring partial;
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    partial = PartialName(directory, leaf);
    handle = CreateFileW(partial.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // A directory that may not be written may still hold a report that may.
    if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) return WriteInPlace(wide, keep);
    return Failure(error);
  }
  int slot = RememberPending(partial);
  CreatedOutput result;
  result.outcome = CreatedOutput::kCreated;
  result.file = std::make_unique<WindowsReportFile>(handle, true, partial, final, slot);
  return result;
}

void RemoveUncommittedReports() {
  for (int slot = 0; slot < kPendingSlots; ++slot) {
    if (!pendingUsed[slot]) continue;
    DeleteFileW(pendingPaths[slot]);
    InterlockedExchange(&pendingUsed[slot], 0);
  }
}
