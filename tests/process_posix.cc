#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/process.h"

namespace {
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

ProcessResult RunProcess(const std::string& directory, const std::string& runner, const std::string& program,
                         const std::vector<std::string>& args) {
  char outName[] = "/tmp/quorix-out-XXXXXX";
  char errName[] = "/tmp/quorix-err-XXXXXX";
  int out = mkstemp(outName);
  int err = mkstemp(errName);
  std::vector<std::string> words;
  if (!runner.empty()) words.push_back(runner);
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child == 0) {
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (chdir(directory.c_str()) != 0) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out);
  close(err);
  int raw = 0;
  waitpid(child, &raw, 0);
  ProcessResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(outName), Slurp(errName)};
  unlink(outName);
  unlink(errName);
  return result;
}
