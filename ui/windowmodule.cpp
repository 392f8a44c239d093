#include "window.h"

#include "taktomaterror.h"

#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace
{

// The module's file name. Without a "/" the dynamic loader looks where the
// program's run path says: its own folder ($ORIGIN), and for a program in
// the build folder also that folder, so a copy of the built program elsewhere
// still finds the window (install/ and ui/CMakeLists.txt set the run path).
const char *const moduleName = "taktomat-fenster.so";

} // namespace

namespace
{

// The module beside the program, by the program's own path. The loader's
// search by name starts from the object that calls dlopen; where a library
// stands between (a sanitizer's run-time catches dlopen), the program's run
// path is not asked at all.
std::string besideTheProgram()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
        return std::string();
    const std::string program(path, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/') + 1) + moduleName;
}

void *loadModule()
{
    // RTLD_LAZY: a function of Qt is looked up when first called, as for a
    // program linked with Qt, not all of them before the window shows.
    const int flags = RTLD_LAZY | RTLD_LOCAL;
    const std::string beside = besideTheProgram();
    if (!beside.empty() && ::access(beside.c_str(), F_OK) == 0)
        if (void *module = dlopen(beside.c_str(), flags))
            return module;
    if (void *module = dlopen(moduleName, flags))
        return module;
#ifdef TAKTOMAT_BUILD_FOLDER
    // A copy of the built program in a folder of its own (the program tests,
    // the start-up benchmark) takes the module of its build.
    return dlopen(TAKTOMAT_BUILD_FOLDER "/taktomat-fenster.so", flags);
#else
    return nullptr;
#endif
}

} // namespace

std::string windowTimeSheetPdf(const TimeSheet &sheet)
{
    void *module = loadModule();
    auto *draw = module ? reinterpret_cast<int (*)(const TimeSheet *, std::string *)>(
                              dlsym(module, "taktomatTimeSheetPdf"))
                        : nullptr;
    if (!draw) {
        const char *why = dlerror();
        throw TaktomatError(std::string("Das PDF kann nicht gezeichnet werden: ") +
                            (why ? why : moduleName));
    }
    std::string bytes;
    if (draw(&sheet, &bytes) != 0)
        throw TaktomatError("Das PDF konnte nicht gezeichnet werden.");
    return bytes;
}

int startWindow(int argc, char *argv[])
{
    void *module = loadModule();
    auto *window =
        module ? reinterpret_cast<int (*)(int, char **)>(dlsym(module, "taktomatWindow")) : nullptr;
    if (!window) {
        const char *why = dlerror();
        std::fprintf(stderr, "taktomat: Das Fenster l\xC3\xA4sst sich nicht laden: %s\n",
                     why ? why : moduleName);
        return 1;
    }
    // Not closed: the window's objects and Qt's end handlers live in it until
    // the process ends.
    return window(argc, argv);
}
