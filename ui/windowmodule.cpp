#include "window.h"

#include "taktomaterror.h"

#include <cstdio>
#include <dlfcn.h>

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

void *loadModule()
{
    // RTLD_LAZY: a function of Qt is looked up when first called, as for a
    // program linked with Qt, not all of them before the window shows.
    return dlopen(moduleName, RTLD_LAZY | RTLD_LOCAL);
}

} // namespace

std::string windowTimeSheetPdf(const TimeSheet &sheet)
{
    void *module = loadModule();
    auto *draw = module ? reinterpret_cast<int (*)(const TimeSheet *, std::string *)>(
                              dlsym(module, "taktomatTimeSheetPdf"))
                        : nullptr;
    if (!draw)
        throw TaktomatError(std::string("Das PDF kann nicht gezeichnet werden: ") + dlerror());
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
        std::fprintf(stderr, "taktomat: Das Fenster l\xC3\xA4sst sich nicht laden: %s\n",
                     dlerror());
        return 1;
    }
    // Not closed: the window's objects and Qt's end handlers live in it until
    // the process ends.
    return window(argc, argv);
}
