/*
 * Runs the program with CreateProcessW, its output and errors going to two temporary files that
 * are read back and deleted after it ends. Arguments are first joined into one command line,
 * quoted so that the child splits them as given, and paths of the build machine are translated
 * when running under wine. Text stays UTF-8 until Wide converts it for the system calls. The
 * status starts at -1 and changes only on a normal exit.
 */
#include <windows.h>

#include <fstream>
#include <iterator>

#include "tests/process.h"
#include "tests/process_windows.h"

namespace {

// A file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One argument as the C runtime of the started program splits its command
// line again: quoted when it holds a blank, a tab or a quote, or is empty,
// with the backslashes before a quote doubled.
std::string Quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string out = "\"";
  // Each round takes a run of backslashes and the character after it; the loop ends only when a
  // run, perhaps an empty one, reaches the end of the argument.
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < arg.size() && arg[i] == '\\') {
      ++i;
      ++backslashes;
    }
    if (i == arg.size()) {
      // Doubled because the closing quote follows: a lone trailing backslash would escape it.
      out.append(backslashes * 2, '\\');
      break;
    }
    if (arg[i] == '"') {
      // Twice the run plus one, which escapes the quote itself: one backslash before a quote
      // becomes three.
      out.append(backslashes * 2 + 1, '\\');
    } else {
      // Before any other character backslashes are literal and stay as they are.
      out.append(backslashes, '\\');
    }
    out += arg[i];
  }
  return out + "\"";
}

// A cross build names its programs by their paths on the build machine
// ("/work/build/quorix.exe"). Under wine, whose kernel32 knows where that
// machine's files appear, such a path becomes the Windows name of the file.
std::string TargetPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  using ToDosName = WCHAR*(CDECL*)(const char*);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  // Windows' own kernel32 does not export this function, so outside wine the path is returned
  // unchanged.
  FARPROC found = kernel ? GetProcAddress(kernel, "wine_get_dos_file_name") : nullptr;
  if (found == nullptr) return path;
  auto toDosName = reinterpret_cast<ToDosName>(reinterpret_cast<void (*)()>(found));
  WCHAR* wide = toDosName(path.c_str());
  if (wide == nullptr) return path;
  // A length of -1 makes the size include the closing zero, hence size - 1 below; the second call
  // writes that zero over the string's own terminator.
  int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string name(size > 0 ? size - 1 : 0, '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide, -1, name.data(), size, nullptr, nullptr);
  HeapFree(GetProcessHeap(), 0, wide);
  return name.empty() ? path : name;
}

std::string TemporaryFile(const char* prefix) {
  char directory[MAX_PATH + 1];
  char name[MAX_PATH + 1];
  // With 0 as its number, GetTempFileNameA picks an unused name and creates the file, which the
  // caller has to delete. An empty result means failure.
  if (GetTempPathA(sizeof directory, directory) == 0 || GetTempFileNameA(directory, prefix, 0, name) == 0) return "";
  return name;
}

// The environment block of this process with `extra` (NAME=value) added.
std::wstring EnvironmentWith(const std::vector<std::string>& extra) {
  std::wstring block;
  if (wchar_t* current = GetEnvironmentStringsW()) {
    // Entries follow one another, each closed by a zero, and an empty one ends the block. The + 1
    // copies an entry's zero along with it.
    for (const wchar_t* entry = current; *entry; entry += wcslen(entry) + 1) block.append(entry, wcslen(entry) + 1);
    FreeEnvironmentStringsW(current);
  }
  for (const std::string& setting : extra) block += Wide(setting) + L'\0';
  // The extra zero closes the whole block.
  return block + L'\0';
}

HANDLE Inheritable(const std::string& name, DWORD access, DWORD disposition) {
  // The handle must be marked inheritable for the child to receive it as a standard stream. The
  // sharing flags let the file be opened or deleted while another handle to it is still open.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return CreateFileA(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::wstring Wide(const std::string& utf8) {
  // The length is passed explicitly, so no closing zero is counted. An empty string gives size 0
  // and skips the second call.
  int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string CommandLineOf(const std::string& runner, const std::string& program, const std::vector<std::string>& args) {
  std::string commandLine;
  if (!runner.empty()) commandLine = Quoted(TargetPath(runner)) + " ";
  commandLine += Quoted(TargetPath(program));
  // Only the runner and the program go through TargetPath; an argument that begins with a slash
  // reaches the program as written.
  for (const std::string& arg : args) commandLine += " " + Quoted(arg);
  return commandLine;
}

ProcessResult RunProcess(const std::string& directory, const std::string& runner, const std::string& program,
                         const std::vector<std::string>& args, const ProcessOptions& options) {
  std::string commandLine = CommandLineOf(runner, program, args);

  std::string outName = TemporaryFile("qo");
  std::string errName = TemporaryFile("qe");
  HANDLE in = Inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = Inheritable(outName, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = Inheritable(errName, GENERIC_WRITE, CREATE_ALWAYS);

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = options.closeInput ? INVALID_HANDLE_VALUE : in;
  startup.hStdOutput = options.closeOutput ? INVALID_HANDLE_VALUE : out;
  startup.hStdError = err;
  PROCESS_INFORMATION child = {};
  ProcessResult result{-1, "", ""};
  // CreateProcessW may write to its command line, so it gets a buffer of its own rather than a
  // constant.
  std::wstring wideCommandLine = Wide(commandLine);
  std::wstring environment = EnvironmentWith(options.environment);
  // With no application name given, the first word of the command line names the program. The
  // Unicode flag must match the wide environment block.
  bool started = CreateProcessW(nullptr, wideCommandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                environment.data(), Wide(directory).c_str(), &startup, &child);
  // The child holds its own inherited copies, so the parent's can go whether or not it started.
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (started) {
    if (WaitForSingleObject(child.hProcess, static_cast<DWORD>(options.timeoutSeconds) * 1000) != WAIT_OBJECT_0) {
      // This code is not below 0xC0000000, so the check further down leaves the status at -1 for a
      // program that ran out of time.
      TerminateProcess(child.hProcess, 0xC0000001u);
      // Termination is not immediate; waiting again ensures the process has ended before its
      // output is read.
      WaitForSingleObject(child.hProcess, INFINITE);
    }
    DWORD status = 0;
    // An exception that ended the program leaves its code (0xC0000005 and
    // the like) as the status: not a normal exit.
    if (GetExitCodeProcess(child.hProcess, &status) && status < 0xC0000000u) result.status = static_cast<int>(status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    result.output = Slurp(outName);
    result.errors = Slurp(errName);
  } else {
    result.errors = "cannot start " + commandLine + " (error " + std::to_string(GetLastError()) + ")";
  }
  DeleteFileA(outName.c_str());
  DeleteFileA(errName.c_str());
  return result;
}
