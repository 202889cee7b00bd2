// run_program.cpp - child processes with captured output, and on a pseudo-terminal.
#include "run_program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brdtest {
namespace {

// Runs in the forked child and never returns: either the program replaces the process, or the
// child ends with 127, the status a shell gives for a command it cannot find.
[[noreturn]] void exec(const std::vector<std::string> &argv,
                       const std::vector<std::pair<std::string, std::string>> &env) {
  for (const auto &[name, value] : env)
    setenv(name.c_str(), value.c_str(), 1);
  std::vector<char *> args;
  for (const std::string &a : argv)
    args.push_back(const_cast<char *>(a.c_str()));
  // execv finds the end of the arguments by this null pointer.
  args.push_back(nullptr);
  execv(args[0], args.data());
  // _exit, not exit: the child holds a copy of the parent's unflushed stdio buffers, which exit
  // would write a second time.
  _exit(127);
}

std::string read_all(int fd) {
  std::string text;
  char chunk[4096];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      text.append(chunk, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return text; // end of file, or EIO once a terminal's last writer has gone
  }
}

// Waits again when a signal interrupts; a child killed by a signal gives -1, not an exit status.
int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// mkstemp replaces the XXXXXX in place and creates the file, so runs at the same time get
// different names.
std::string temp_file(const char *stem) {
  std::string path = std::string(P_tmpdir) + "/" + stem + "XXXXXX";
  int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  return path;
}

// Deletes the file after reading it, so each capture can be read once.
std::string slurp(const std::string &path) {
  std::string text;
  if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
      text.append(chunk, n);
    std::fclose(f);
  }
  std::remove(path.c_str());
  return text;
}

} // namespace

Outcome run_program(const std::vector<std::string> &argv,
                    const std::vector<std::pair<std::string, std::string>> &env) {
  // Files rather than pipes: nothing waits on a full pipe.
  std::string out = temp_file("brdctl_out"), err = temp_file("brdctl_err");
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_TRUNC);
    int e = open(err.c_str(), O_WRONLY | O_TRUNC);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    exec(argv, env);
  }
  Outcome run;
  // The captures are complete only after the child has ended, so wait before reading them.
  run.status = wait_for(pid);
  run.out = slurp(out);
  run.err = slurp(err);
  return run;
}

Outcome run_on_terminal(const std::vector<std::string> &argv,
                        const std::vector<std::pair<std::string, std::string>> &env) {
  int master = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 120;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) exec(argv, env);
  Outcome run;
  if (pid < 0) return run;
  // Read before waiting: a child that fills the terminal's buffer blocks until someone reads, and
  // would never exit.
  run.out = read_all(master);
  close(master);
  run.status = wait_for(pid);
  return run;
}

std::vector<std::string> screen_of(const std::string &bytes) {
  std::vector<std::string> lines(1);
  size_t column = 0;
  for (char c : bytes) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      std::string &line = lines.back();
      // Grows the line only past its end; elsewhere the character is replaced, so "ab\rc" gives
      // "cb".
      if (line.size() <= column) line.resize(column + 1, ' ');
      line[column++] = c;
    }
  }
  // A final new line opens an empty line that is not counted: "a\n" is one line.
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

} // namespace brdtest
