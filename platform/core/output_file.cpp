// Writing a file inside a folder through the folder's descriptor, by a
// temporary file and a rename, so that no link and no half-written file counts.
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Puts bytes into a temporary file in the target folder and gives them their final name only once
// they are all written and the file is closed. Renaming replaces an existing file; linking refuses
// one. The steps after the folder is opened go through its descriptor, so they stay in that folder
// even if its path changes meanwhile.
constexpr int kTemporaryAttempts = 100;  // names tried for the temporary file

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, and the caller reports errno.
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool IsPlainFileName(const std::string& name) {
  // The length 2 keeps the zero byte in the searched set; in a name it would cut c_str() short.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

bool WriteFileIn(const std::string& directory, const std::string& name, const std::string& bytes,
                 bool replace, std::string* error) {
  const std::string shown = directory.empty() ? name : directory + "/" + name;
  auto fail = [&](int why) {
    if (error != nullptr) *error = shown + ": " + std::strerror(why);
    return false;
  };
  if (!IsPlainFileName(name)) return fail(EINVAL);
  const int folder =
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return fail(errno);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < kTemporaryAttempts && fd < 0; ++attempt) {
    // Process 42 writing "a.csv" tries ".a.csv.new42-0" first, then "-1" if that exists.
    temporary = "." + name + ".new" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    // Closing the folder could change errno.
    const int why = errno;
    ::close(folder);
    return fail(why);
  }
  bool ok = WriteAll(fd, bytes);
  int why = ok ? 0 : errno;
  // close can report a write error late; an earlier error is kept instead.
  if (::close(fd) != 0 && ok) ok = false, why = errno;
  if (ok && replace && ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
    ok = false, why = errno;
  }
  // linkat fails if the name exists, where a rename would silently replace it.
  if (ok && !replace && ::linkat(folder, temporary.c_str(), folder, name.c_str(), 0) != 0) {
    ok = false, why = errno;
  }
  // After a link the temporary is a second name of the finished file; after a failure it is a
  // leftover.
  if (!ok || !replace) ::unlinkat(folder, temporary.c_str(), 0);
  ::close(folder);
  return ok || fail(why);
}

}  // namespace platform
