/*
 * Runs the program in a forked child whose output and errors go to two temporary files, which are
 * read back and deleted once it has ended. Files, unlike pipes, need no draining while the parent
 * waits. The parent prepares arguments and environment, forks, then polls until the child ends or
 * its time runs out.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/process.h"

namespace {
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

ProcessResult RunProcess(const std::string& directory, const std::string& runner, const std::string& program,
                         const std::vector<std::string>& args, const ProcessOptions& options) {
  // mkstemp fills in the Xs in place, so these are writable arrays, and they later serve as the
  // names to read and delete.
  char outName[] = "/tmp/quorix-out-XXXXXX";
  char errName[] = "/tmp/quorix-err-XXXXXX";
  int out = mkstemp(outName);
  int err = mkstemp(errName);
  std::vector<std::string> words = options.prefix;
  if (!runner.empty()) words.push_back(runner);
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into `words`, which must not change from here on.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Everything the child needs is made before the fork: another thread of
  // the test may hold the heap's lock at that moment.
  std::vector<std::string> environment = options.environment;
  auto replaced = [&](const char* setting) {
    for (const std::string& extra : environment) {
      size_t equals = extra.find('=');
      // The comparison includes the '=', so "A=1" replaces "A=0" but not "AB=0". Each added entry
      // must therefore hold one.
      if (std::strncmp(setting, extra.c_str(), equals + 1) == 0) return true;
    }
    return false;
  };
  std::vector<char*> envp;
  for (char** setting = environ; *setting != nullptr; ++setting)
    if (!replaced(*setting)) envp.push_back(*setting);
  for (std::string& setting : environment) envp.push_back(setting.data());
  envp.push_back(nullptr);
  struct rlimit limit = {static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
  pid_t child = fork();
  if (child == 0) {
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (in > 2) close(in);
    close(out);
    close(err);
    close_range(3, ~0U, 0);  // nothing of the test's own reaches the program
    // Closed only after the redirections, which would otherwise open the descriptor again.
    if (options.closeInput) close(0);
    if (options.closeOutput) close(1);
    if (options.fileSizeLimit > 0) {
      // An ignored signal stays ignored across exec. The limit also covers the captured output
      // files.
      signal(SIGXFSZ, SIG_IGN);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    // _exit skips the exit handlers and buffers copied from the test. The caller sees 126 or 127
    // as an ordinary status.
    if (chdir(directory.c_str()) != 0) _exit(126);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out);
  close(err);
  int raw = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  bool stopped = false;
  while (waitpid(child, &raw, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      // Reaps the killed child, so that its files are final before they are read.
      waitpid(child, &raw, 0);
      stopped = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ProcessResult result{WIFEXITED(raw) && !stopped ? WEXITSTATUS(raw) : -1, Slurp(outName), Slurp(errName)};
  unlink(outName);
  unlink(errName);
  return result;
}
