#include "window.h"

// A program that holds the window itself.
int startWindow(int argc, char *argv[])
{
    return taktomatWindow(argc, argv);
}
