// Deadlines for tests that wait for the log's writer or a child process: a
// wait that never ends fails the test in seconds, not at ctest's timeout.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace test_deadline {

constexpr int kSeconds = 30;  // far above any wait of ours, even under the sanitizers

inline const char* waitingFor = "";

inline void Expired(int) {
  const char* head = "\ndeadline passed while waiting for ";
  (void)!write(2, head, std::strlen(head));
  (void)!write(2, waitingFor, std::strlen(waitingFor));
  (void)!write(2, "\n", 1);
  _exit(1);
}

// Ends the test program with a message when the scope lasts longer than seconds.
class Deadline {
 public:
  explicit Deadline(const char* what, int seconds = kSeconds) {
    waitingFor = what;
    signal(SIGALRM, Expired);
    alarm(static_cast<unsigned>(seconds));
  }
  ~Deadline() { alarm(0); }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
};

// waitpid with a deadline: a child that has not ended by then is killed, and -1 comes back.
inline pid_t WaitForChild(pid_t child, int* status, int seconds = kSeconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const pid_t ended = waitpid(child, status, WNOHANG);
    if (ended != 0) return ended;
    if (std::chrono::steady_clock::now() > end) {
      kill(child, SIGKILL);
      waitpid(child, status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace test_deadline
