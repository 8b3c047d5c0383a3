// Preloaded into the program under test (LD_PRELOAD): each fork() the program makes through the C library is noted
// in the file $KEZ_FORK_NOTE, one line per fork naming the library that asked for it, and then made as asked.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" __attribute__((visibility("default"))) pid_t fork() {
  using TFork = pid_t (*)();
  static const auto real = reinterpret_cast<TFork>(dlsym(RTLD_NEXT, "fork"));
  if (const char* note = std::getenv("KEZ_FORK_NOTE")) {
    Dl_info who{};
    const char* caller = dladdr(__builtin_return_address(0), &who) && who.dli_fname ? who.dli_fname : "?";
    const int fd = open(note, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      const char* slash = std::strrchr(caller, '/');
      const char* name = slash ? slash + 1 : caller;
      (void)!write(fd, name, std::strlen(name));
      (void)!write(fd, "\n", 1);
      close(fd);
    }
  }
  return real ? real() : -1;
}
