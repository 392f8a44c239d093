/*
 * Builds one project's evaluation report: fixed lines on taking the text elsewhere, a blank line,
 * then its name, work unit and booked minutes.
 */
#include "evaluationreport.h"

std::string evaluationReport(const std::string &name, const std::string &workUnit,
                             const std::string &bookedMinutes)
{
    const std::string crlf = "\r\n";
    // The literal breaks after "\xFC" so the hex escape ends there and does not take the "b" that
    // follows as another hex digit.
    return "Die folgenden Angaben bitte in eine andere" + crlf +
           "Anwendung \xFC"
           "bernehmen, hier weiter bearbeiten" +
           crlf + "oder unter ... .txt speichern." + crlf + " " + crlf + "Projekt: " + name + crlf +
           "AE(min): " + workUnit + crlf + "Zeit   : " + bookedMinutes + crlf;
}
