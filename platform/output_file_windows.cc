// The report file on Windows.
#define _CRT_RAND_S  // rand_s, for names no other program can guess
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/output_file.h"

namespace {

// Ctrl+C, Ctrl+Break, a closed console window, a logoff or a shutdown: the
// report file is removed, then the system ends the program as it would
// have.
BOOL WINAPI StopOnConsoleEvent(DWORD) {
  StopMakingPartials();
  RemoveUncommittedReports();
  return FALSE;
}

// The system's text for `error`, without its line end.
std::string ErrorText(DWORD error) {
  char* text = nullptr;
  DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = length > 0 && text != nullptr ? std::string(text, length) : std::string();
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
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
  return {true, info->dwVolumeSerialNumber, (static_cast<uint64_t>(info->nFileIndexHigh) << 32) | info->nFileIndexLow};
}

// An existing file or directory opened for its identity and name only.
HANDLE OpenForQuery(const std::wstring& path) {
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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

bool Fail(DWORD error, std::string* reason) {
  *reason = ErrorText(error);
  return false;
}

CreatedOutput Created(ReportTarget target) {
  CreatedOutput result;
  result.outcome = CreatedOutput::kCreated;
  result.file = NewReportFile(std::move(target));
  return result;
}

HANDLE AsHandle(NativeHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// Opens the report where it is, as a C library's "w" would, except that an
// existing file is emptied only once it is known to be none of `keep`.
CreatedOutput WriteInPlace(const std::wstring& name, const ProtectedFiles& keep) {
  HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Failure(GetLastError());
  bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  BY_HANDLE_FILE_INFORMATION info;
  if (disk && WouldTouchProtected(IdentityOfHandle(handle, &info), keep)) {
    CloseHandle(handle);
    return Refused();
  }
  if (disk && !SetEndOfFile(handle)) {
    DWORD error = GetLastError();
    CloseHandle(handle);
    return Failure(error);
  }
  ReportTarget target;
  target.handle = reinterpret_cast<NativeHandle>(handle);
  target.final = name;
  target.sync = disk;
  return Created(std::move(target));
}

// A name no other program can have chosen, beside `leaf` in `directory`.
std::wstring PartialName(const std::wstring& directory, const std::wstring& leaf) {
  unsigned int random[2] = {0, 0};
  for (unsigned int& part : random)
    if (rand_s(&part) != 0) part = GetTickCount() ^ (GetCurrentProcessId() << 16);
  wchar_t suffix[20];
  wsprintfW(suffix, L"%08x%08x", random[0], random[1]);
  std::wstring separator = !directory.empty() && (directory.back() == L'\\' || directory.back() == L'/') ? L"" : L"\\";
  return directory + separator + PartialPrefix(leaf) + suffix;
}

// Where the report `name` lies: its final path with links followed, the
// directory and the name in it, and whether a file is there now.
struct Resolved {
  std::wstring final;
  std::wstring directory;
  std::wstring leaf;
};

Resolved Resolve(const std::wstring& wide, HANDLE existing) {
  Resolved where;
  if (existing != INVALID_HANDLE_VALUE && GetFileType(existing) == FILE_TYPE_DISK) where.final = FinalPath(existing);
  if (where.final.empty()) where.final = FullPath(wide);
  where.directory = DirectoryOf(where.final);
  where.leaf = LeafOf(where.final);
  return where;
}

}  // namespace

CreatedOutput CreateReportFile(const char* name, const ProtectedFiles& keep) {
  if (*name == '\0') return Failure(ERROR_PATH_NOT_FOUND);  // no name: no file to create
  std::wstring wide = Wide(name);
  BY_HANDLE_FILE_INFORMATION info{};
  FileIdentity identity;
  HANDLE existing = OpenForQuery(wide);
  Resolved where;
  if (existing != INVALID_HANDLE_VALUE) {
    bool disk = GetFileType(existing) == FILE_TYPE_DISK;
    identity = IdentityOfHandle(existing, &info);
    where = Resolve(wide, existing);
    CloseHandle(existing);
    // A device, a pipe or a console is written as it is.
    if (!disk) return WriteInPlace(wide, keep);
    if (WouldTouchProtected(identity, keep)) return Refused();
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Failure(ERROR_ACCESS_DENIED);
    // A report that may not be written is not replaced either.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return Failure(ERROR_ACCESS_DENIED);
  } else {
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return Failure(error);
    where = Resolve(wide, INVALID_HANDLE_VALUE);
  }

  // A name with a colon names a stream of a file: the file before the colon
  // is what it would change.
  size_t colon = where.leaf.find(L':');
  if (colon != std::wstring::npos) {
    std::wstring hostPath = where.directory + L"\\" + where.leaf.substr(0, colon);
    if (WouldTouchProtected(IdentifyDirectory(hostPath), keep)) return Refused();
    return WriteInPlace(wide, keep);
  }

  int stale = RemoveStalePartials(where.directory, where.leaf);
  // The new report, created exclusively under a fresh name. Others may read
  // it; while it is open nobody may delete it, which is what tells other
  // runs that it is no stale one.
  std::wstring partial;
  HANDLE handle = INVALID_HANDLE_VALUE;
  // The console's handler runs on a thread of its own: a stop meanwhile
  // waits for the file to be noted.
  if (!MakingPartial()) return Failure(ERROR_OPERATION_ABORTED);
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    partial = PartialName(where.directory, where.leaf);
    handle = CreateFileW(partial.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    PartialMade();
    // A directory that may not be written may still hold a report that may.
    if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) {
      CreatedOutput result = WriteInPlace(wide, keep);
      result.staleRemoved = stale;
      return result;
    }
    return Failure(error);
  }
  ReportTarget target;
  target.handle = reinterpret_cast<NativeHandle>(handle);
  target.partial = partial;
  target.final = where.final;
  target.slot = RememberPending(partial, target.handle);
  PartialMade();
  target.sync = true;
  CreatedOutput result = Created(std::move(target));
  result.staleRemoved = stale;
  return result;
}

OutputPlace LocateReportFile(const char* name) {
  std::wstring wide = Wide(name);
  HANDLE existing = OpenForQuery(wide);
  Resolved where = Resolve(wide, existing);
  if (existing != INVALID_HANDLE_VALUE) CloseHandle(existing);
  OutputPlace place;
  place.directory = IdentifyDirectory(where.directory);
  size_t colon = where.leaf.find(L':');
  place.leaf = Utf8(colon == std::wstring::npos ? where.leaf : where.leaf.substr(0, colon));
  return place;
}

namespace native {

bool WriteAll(NativeHandle file, const char* bytes, size_t size, std::string* reason) {
  while (size > 0) {
    DWORD chunk = size > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(size);
    DWORD put = 0;
    if (!WriteFile(AsHandle(file), bytes, chunk, &put, nullptr)) return Fail(GetLastError(), reason);
    if (put == 0) return Fail(ERROR_WRITE_FAULT, reason);
    bytes += put;
    size -= put;
  }
  return true;
}

bool Sync(NativeHandle file, std::string* reason) {
  return FlushFileBuffers(AsHandle(file)) || Fail(GetLastError(), reason);
}

void StartWriteback(NativeHandle) {}  // the system writes the cache behind on its own

bool Close(NativeHandle file, std::string* reason) {
  return CloseHandle(AsHandle(file)) || Fail(GetLastError(), reason);
}

bool SyncAll(const std::vector<NativeHandle>& handles, std::string* reason) {
  for (NativeHandle handle : handles)
    if (!Sync(handle, reason)) return false;
  return true;
}

void SyncFolderOf(const NativePath&) {}  // the rename is written through by the system

// An open old report would keep it from being replaced there.
NativeHandle Pin(const NativePath&) { return kNoHandle; }
void Unpin(NativeHandle) {}

bool Replace(NativeHandle file, const NativePath&, const NativePath& final, bool* refused, std::string* reason, bool) {
  // Renamed through its own handle: nobody else may delete or move it.
  size_t bytes = sizeof(FILE_RENAME_INFO) + final.size() * sizeof(wchar_t);
  std::vector<char> buffer(bytes, 0);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->FileNameLength = static_cast<DWORD>(final.size() * sizeof(wchar_t));
  final.copy(rename->FileName, final.size());
  if (SetFileInformationByHandle(AsHandle(file), FileRenameInfo, rename, static_cast<DWORD>(bytes))) return true;
  DWORD error = GetLastError();
  *refused = error == ERROR_ACCESS_DENIED;
  return Fail(error, reason);
}

bool CopyInPlace(NativeHandle file, const NativePath& final, std::string* reason) {
  HANDLE to = CreateFileW(final.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  if (to == INVALID_HANDLE_VALUE) return Fail(GetLastError(), reason);
  LARGE_INTEGER start{};
  bool ok = SetFilePointerEx(AsHandle(file), start, nullptr, FILE_BEGIN) || Fail(GetLastError(), reason);
  std::vector<char> chunk(1 << 16);
  while (ok) {
    DWORD got = 0;
    if (!ReadFile(AsHandle(file), chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) {
      ok = Fail(GetLastError(), reason);
      break;
    }
    if (got == 0) break;
    ok = WriteAll(reinterpret_cast<NativeHandle>(to), chunk.data(), got, reason);
  }
  if (ok && !SetEndOfFile(to)) ok = Fail(GetLastError(), reason);
  if (ok && !FlushFileBuffers(to)) ok = Fail(GetLastError(), reason);
  CloseHandle(to);
  return ok;
}

void RemovePending(const PathChar* path, NativeHandle file) {
  if (file == kNoHandle) {
    DeleteFileW(path);
    return;
  }
  // Still open, and shared with nobody for deletion: it goes as the handle
  // is closed, at the latest when the process ends.
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  SetFileInformationByHandle(AsHandle(file), FileDispositionInfo, &disposition, sizeof disposition);
}

std::vector<NativePath> ListDirectory(const NativePath& directory) {
  std::vector<NativePath> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// A live run's partial file is open without sharing deletion: deleting it
// fails.
bool RemoveIfUnheld(const NativePath& path) { return DeleteFileW(path.c_str()) != 0; }

void InstallStopHandlers() {
  static bool installed = false;
  if (!installed) installed = SetConsoleCtrlHandler(StopOnConsoleEvent, TRUE) != 0;
}

void WritesStart() {}
void WritesEnd() {}

}  // namespace native
