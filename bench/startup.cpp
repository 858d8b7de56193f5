// The executable from its start to its idle event loop, on an X display:
// it is started with a SIGTERM already on its way, which it hears only once
// its launch is done, so the time to its exit is the start-up to the idle
// loop plus a quit with nothing to wind down.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <filesystem>
#include <string>

extern char** environ;

namespace {

// Whether the process's signal mask holds SIGTERM ("SigBlk" in its status).
bool blocksTermination(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigBlk:")) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
  return false;
}

void BM_StartToIdleLoopAndQuit(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs an X display: run it inside tests/support/desktop-session");
    return;
  }
  const std::string config = (std::filesystem::temp_directory_path() / "quellmar-bench-startup").string();
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  std::string program = QUELLMAR_EXECUTABLE;
  char* arguments[] = {program.data(), nullptr};
  for (auto _ : state) {
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0) {
      state.SkipWithError("could not start quellmar");
      return;
    }
    // Sent once main has blocked it (before that, its default action would end the process).
    while (!blocksTermination(child)) std::this_thread::sleep_for(std::chrono::microseconds(50));
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("quellmar did not end with status 0");
      return;
    }
  }
  std::filesystem::remove_all(config);
}
BENCHMARK(BM_StartToIdleLoopAndQuit)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

}  // namespace
