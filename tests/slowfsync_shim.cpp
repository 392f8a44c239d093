// Preloaded (LD_PRELOAD) under the process that tst_killsave kills in a run's
// save point. Every fsync waits a millisecond first, as a slow disk makes it
// wait, so the random kill moments fall into every gap of the save point:
// after the table file's rename (its folder is flushed next), during the
// history's append, during the settings file's save, before the journal goes.

#include <dlfcn.h>
#include <unistd.h>

extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const Fsync real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    ::usleep(1000);
    return real(fd);
}
