#pragma once

#include "timesheet.h"

#include <string>

// The time sheet as a PDF to attach to an invoice: A4 with a letter's
// margins, drawn with QPainter on Qt's own QPdfWriter. The same content as
// the page (sender and client, the chart, the overview with the amounts,
// each project's days, the Einzelnachweis and the weeks), its text real text
// that a reader can select and a PDF text extractor finds. A table row is
// never split across pages; a table that goes on over a page repeats its
// head; every page says "Seite 1 von 2" at its foot.
//
// It needs a QGuiApplication (for the fonts), not a display: the command
// line runs it on Qt's offscreen platform. It writes no file.
std::string timeSheetPdf(const TimeSheet &sheet);
