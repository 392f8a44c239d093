/*
 * Starts the window and draws the time sheet's PDF by calling the linked functions directly,
 * loading no module; a failed drawing throws TaktomatError.
 */
#include "window.h"

#include "taktomaterror.h"

// A program that holds the window itself.
int startWindow(int argc, char *argv[])
{
    return taktomatWindow(argc, argv);
}

std::string windowTimeSheetPdf(const TimeSheet &sheet)
{
    std::string bytes;
    // A status other than 0 means the drawing threw, and the bytes are then not used.
    if (taktomatTimeSheetPdf(&sheet, &bytes) != 0)
        throw TaktomatError("Das PDF konnte nicht gezeichnet werden.");
    return bytes;
}
