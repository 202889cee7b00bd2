// run_program.h - runs a program as a user would from a shell: arguments, environment
// additions, standard output and error captured (or the program on a pseudo-terminal).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace brdtest {

struct Outcome {
  int status = -1; // the exit status; -1 when the program did not exit
  std::string out, err;
};

/// Runs `argv` with `env` added to the environment, standard input from /dev/null.
Outcome run_program(const std::vector<std::string> &argv,
                    const std::vector<std::pair<std::string, std::string>> &env = {});

/// The same on a pseudo-terminal (standard input, output and error): what it drew.
Outcome run_on_terminal(const std::vector<std::string> &argv,
                        const std::vector<std::pair<std::string, std::string>> &env = {});

/// What a terminal shows after `bytes`: carriage returns go back to the line's start,
/// new lines move down, text overwrites.
std::vector<std::string> screen_of(const std::string &bytes);

} // namespace brdtest
