/*
 * Draws a TimeSheet as an A4 PDF with QPdfWriter and returns the file's bytes. Pages holds the
 * layout state: the vertical position, the page number, the fonts and the footer. It offers
 * paragraphs and tables that never split across a page. content() lays out the letter head, the
 * notes, a stacked-bar chart of booked minutes per day, the overview table with optional amounts,
 * and one section per project. timeSheetPdf runs content() twice. The first pass only counts
 * pages; the second paints them, with "Seite n von N" at each foot.
 */
#include "timesheetpdf.h"

#include "historyfile.h"
#include "money.h"
#include "textcodec.h"
#include "timeformat.h"
#include "timesheetamounts.h"
#include "timesheetchart.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <functional>
#include <vector>

namespace
{

// The bytes are read as UTF-8, which is what the sheet's text helpers return.
QString text(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Project labels are kept in Windows-1252, so they are converted to UTF-8 first.
QString name(const std::string &cp1252)
{
    return text(cp1252ToUtf8(cp1252));
}

// Writer units: 300 dots an inch.
constexpr double dotsPerInch = 300.0;
// Converts millimetres into writer dots at 300 dpi. For example, 25.4 mm gives 300 dots and 10 mm
// gives about 118.1.
double mm(double millimetres)
{
    return millimetres * dotsPerInch / 25.4;
}

// A letter's margins (DIN 5008 keeps 25 mm on the left, 20 on the right).
const QMarginsF pageMargins(25, 20, 20, 15);
// The strip at the foot of the printable area that is kept for "Seite n von N". Content stops at
// the writer's height minus this.
const double footerHeight = mm(10);

// share is a fraction of the text width. The shares of one table are meant to add up to 1, which
// is why overview() gives the first column whatever the others leave.
struct Column {
    QString title;
    double share; // of the text width
    Qt::Alignment align;
};

// A bold row uses the bold cell font and gets a black rule along its top edge.
struct Row {
    QStringList cells;
    bool bold = false;
};

// The pages, drawn twice: once to count them (nothing painted), once for
// real with "Seite n von N" at each foot.
class Pages
{
public:
    // `writer` is measured; with `draw` it is painted on, else only the pages
    // are counted.
    Pages(QPdfWriter *writer, bool draw, int pageCount)
        : m_metrics(writer), m_writer(draw ? writer : nullptr), m_pageCount(pageCount)
    {
        // The painter starts only in the drawing pass. The counting pass still measures text
        // against the writer, so both passes agree on sizes.
        if (m_writer)
            m_painter.begin(m_writer);
        // Width and height are the writer's paintable area inside the page margins, in dots.
        m_width = writer->width();
        m_bottom = writer->height() - footerHeight;
        // Every other font is derived from this one, differing only in size or weight.
        m_normal.setFamily(QStringLiteral("Liberation Sans"));
        m_normal.setPointSizeF(9.5);
        m_small = m_normal;
        m_small.setPointSizeF(8);
        m_bold = m_normal;
        m_bold.setBold(true);
        m_heading = m_bold;
        m_heading.setPointSizeF(12);
        m_title = m_bold;
        m_title.setPointSizeF(18);
        m_cell = m_normal;
        m_cell.setPointSizeF(8.5);
        m_cellBold = m_cell;
        m_cellBold.setBold(true);
    }

    // Draws the last page's footer and returns how many pages were used. The counting pass's
    // result becomes the drawing pass's total.
    int finish()
    {
        footer();
        if (m_painter.isActive())
            m_painter.end();
        return m_page;
    }

    double width() const { return m_width; }
    double y() const { return m_y; }
    void skip(double height) { m_y += height; }
    bool drawing() const { return m_writer != nullptr; }

    // Any kind not listed, such as "normal", gives the normal font.
    QFont font(const char *kind) const
    {
        const std::string k = kind;
        return k == "title"     ? m_title
               : k == "heading" ? m_heading
               : k == "bold"    ? m_bold
               : k == "small"   ? m_small
                                : m_normal;
    }

    double lineHeight(const QFont &f) const { return metrics(f).height(); }

    // Room for `height` on this page, else a new one.
    void need(double height)
    {
        // The m_y > 0 test stops an endless page break: a block taller than a page is drawn at the
        // top of a fresh page instead.
        if (m_y + height > m_bottom && m_y > 0)
            newPage();
    }

    // The footer goes onto the page being left, before the writer moves on. m_page advances in
    // both passes, so their counts match.
    void newPage()
    {
        footer();
        if (m_writer)
            m_writer->newPage();
        ++m_page;
        m_y = 0;
    }

    // A paragraph, wrapped to the width, kept on one page.
    void paragraph(const QString &s, const QFont &f, Qt::Alignment align = Qt::AlignLeft,
                   double gapAfter = -1)
    {
        // A box of the text width and practically unlimited height, used to learn how tall the
        // wrapped paragraph is.
        const QRectF box(0, 0, m_width, 1e6);
        const double h = metrics(f).boundingRect(box, Qt::TextWordWrap | align, s).height();
        need(h);
        if (drawing()) {
            m_painter.setFont(f);
            m_painter.drawText(QRectF(0, m_y, m_width, h), Qt::TextWordWrap | align, s);
        }
        // Without a gap, 0.3 of a line follows the paragraph; a gap of 0 sets the next block right
        // below it.
        m_y += h + (gapAfter < 0 ? lineHeight(f) * 0.3 : gapAfter);
    }

    // A table; a row never split, the head again on each new page.
    void table(const std::vector<Column> &columns, const std::vector<Row> &rows)
    {
        const double pad = mm(1.2);
        // A row is as tall as its tallest cell, wrapped to the column width minus padding on both
        // sides, plus top and bottom padding. Cells beyond the number of columns are ignored.
        const auto heightOf = [&](const QStringList &cells, const QFont &f) {
            double h = 0;
            for (int c = 0; c < cells.size() && c < static_cast<int>(columns.size()); ++c) {
                const double w = columns[static_cast<std::size_t>(c)].share * m_width - 2 * pad;
                h = std::max(h, metrics(f)
                                    .boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap, cells[c])
                                    .height());
            }
            return h + 2 * pad;
        };
        QStringList titles;
        for (const Column &c : columns)
            titles << c.title;
        const double headHeight = heightOf(titles, m_cellBold);
        const auto head = [&] {
            drawRow(columns, titles, m_cellBold, headHeight, pad, true);
            m_y += headHeight;
        };
        // Keeps the head together with the first row, so no head is left alone at a page's foot.
        need(headHeight + (rows.empty() ? 0 : heightOf(rows.front().cells, m_cell)));
        head();
        for (const Row &row : rows) {
            const QFont &f = row.bold ? m_cellBold : m_cell;
            const double h = heightOf(row.cells, f);
            // A row that would cross the bottom moves whole to a new page, where the head is drawn
            // again first.
            if (m_y + h > m_bottom) {
                newPage();
                head();
            }
            drawRow(columns, row.cells, f, h, pad, false);
            // Drawn at m_y before the row's height is added, so the rule runs along the top of a
            // total row.
            if (drawing() && row.bold) {
                m_painter.setPen(QPen(Qt::black, mm(0.3)));
                m_painter.drawLine(QPointF(0, m_y), QPointF(m_width, m_y));
            }
            m_y += h;
        }
        // A gap of 0.6 normal lines separates the table from what follows.
        m_y += lineHeight(m_normal) * 0.6;
    }

    QPainter &painter() { return m_painter; }

private:
    // Metrics are always taken against the writer, so measuring and painting use the same
    // resolution.
    QFontMetricsF metrics(const QFont &f) const { return QFontMetricsF(f, m_metrics); }

    void drawRow(const std::vector<Column> &columns, const QStringList &cells, const QFont &f,
                 double h, double pad, bool isHead)
    {
        if (!drawing())
            return;
        if (isHead)
            m_painter.fillRect(QRectF(0, m_y, m_width, h), QColor("#eef1f5"));
        m_painter.setFont(f);
        m_painter.setPen(Qt::black);
        double x = 0;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const double w = columns[c].share * m_width;
            // A row with fewer cells leaves the remaining columns empty, but x still advances so
            // later columns stay in place.
            if (static_cast<int>(c) < cells.size())
                m_painter.drawText(QRectF(x + pad, m_y + pad, w - 2 * pad, h - 2 * pad),
                                   Qt::TextWordWrap | columns[c].align | Qt::AlignTop,
                                   cells[static_cast<int>(c)]);
            x += w;
        }
        // A thin grey rule under every row, head included.
        m_painter.setPen(QPen(QColor("#cccccc"), mm(0.15)));
        m_painter.drawLine(QPointF(0, m_y + h), QPointF(m_width, m_y + h));
        m_painter.setPen(Qt::black);
    }

    // Positioned inside the strip below m_bottom; the counting pass draws nothing here.
    void footer()
    {
        if (!drawing())
            return;
        m_painter.setFont(m_small);
        m_painter.setPen(QColor("#444444"));
        m_painter.drawText(QRectF(0, m_bottom + footerHeight * 0.3, m_width, footerHeight * 0.7),
                           Qt::AlignHCenter | Qt::AlignBottom,
                           QStringLiteral("Seite %1 von %2").arg(m_page).arg(m_pageCount));
        m_painter.setPen(Qt::black);
    }

    // The writer is always used for measuring; m_writer is null in the counting pass.
    QPdfWriter *m_metrics;
    QPdfWriter *m_writer;
    int m_pageCount = 0;
    QPainter m_painter;
    // Page numbers start at 1, so after k new pages finish() returns k + 1.
    int m_page = 1;
    double m_y = 0;
    double m_width = 0;
    double m_bottom = 0;
    QFont m_normal, m_small, m_bold, m_heading, m_title, m_cell, m_cellBold;
};

// Puts the clock-style time and the hours in hundredths side by side. The non-breaking space keeps
// "h" from wrapping away from its number.
QString hours(std::int64_t minutes, std::int64_t hundredths)
{
    return text(hoursMinutes(minutes)) + QStringLiteral(" ") + text(hundredthsText(hundredths)) +
           QStringLiteral("\u00A0h");
}

// For figures without a shown value of their own, the hundredths come from roundedHundredths.
QString hours(std::int64_t minutes)
{
    return hours(minutes, roundedHundredths(minutes));
}

// Booked minutes per day as stacked bars, with the hours at the left and the
// days below; the legend under it.
void chart(Pages &pages, const TimeSheet &sheet)
{
    // 50 mm plus two lines for the legend are reserved in both passes; only the drawing pass
    // computes and paints the contents.
    const double height = mm(50);
    const QFont small = pages.font("small");
    const double line = pages.lineHeight(small);
    pages.need(height + 2 * line);
    const double top = pages.y();
    if (pages.drawing()) {
        QPainter &p = pages.painter();
        const ChartAxis axis = chartAxis(sheet);
        const std::int64_t firstDay = sheet.request.from.dayNumber();
        // Counts days inclusively, so 1 to 30 November gives 30.
        const std::int64_t dayCount = sheet.request.to.dayNumber() - firstDay + 1;
        const double left = mm(10), plotWidth = pages.width() - left;
        // The baseline leaves 1.4 lines below it for the day labels; the plot uses the height
        // minus two lines.
        const double base = top + height - line * 1.4, plotHeight = height - line * 2;
        // The axis top in minutes; for example, axis.hours = 8 maps 480 minutes to the top of the
        // plot.
        const double minutesTop = static_cast<double>(axis.hours * 60);
        p.setFont(small);
        // A grid line with an hour label every axis.step hours, from 0 up to axis.hours.
        for (std::int64_t h = 0; h <= axis.hours; h += axis.step) {
            const double y = base - plotHeight * static_cast<double>(h * 60) / minutesTop;
            p.setPen(QPen(QColor("#cccccc"), mm(0.15)));
            p.drawLine(QPointF(left, y), QPointF(pages.width(), y));
            p.setPen(QColor("#333333"));
            p.drawText(QRectF(0, y - line / 2, left - mm(1.5), line),
                       Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(h) + QStringLiteral(" h"));
        }
        // Each day gets an equal slot. A bar fills 70 % of it but is never narrower than one dot,
        // and it is centred in the slot.
        const double slot = plotWidth / static_cast<double>(dayCount);
        const double bar = std::max(slot * 0.7, 1.0);
        const ChartLegend legend = chartLegend(sheet);
        const auto bars = chartBars(sheet, legend);
        // A running total per day stacks each legend entry on the earlier ones. For example, 90
        // and then 60 minutes on one day draw the second bar from 90 up to 150.
        std::map<std::int64_t, std::int64_t> stacked;
        for (std::size_t e = 0; e < bars.size(); ++e)
            for (const auto &[day, booked] : bars[e]) {
                const std::int64_t below = stacked[day];
                stacked[day] += booked;
                const double y0 = base - plotHeight * static_cast<double>(below) / minutesTop;
                const double y1 =
                    base - plotHeight * static_cast<double>(below + booked) / minutesTop;
                const double x =
                    left + static_cast<double>(day - firstDay) * slot + (slot - bar) / 2;
                p.fillRect(QRectF(x, y1, bar, y0 - y1),
                           QColor(QString::fromLatin1(legend.entries[e].colour)));
            }
        p.setPen(QColor("#333333"));
        for (std::int64_t d = 0; d < dayCount; ++d) {
            const CivilDate date = CivilDate::fromDayNumber(firstDay + d);
            // Ranges longer than 31 days label only the first of each month, with day and month.
            // Shorter ranges label every day with its number.
            if (dayCount > 31 && date.day != 1)
                continue;
            const QString label = dayCount > 31 ? text(date.dayMonth()) : QString::number(date.day);
            // The label box is three slots wide and centred on its day's slot, so a label wider
            // than one slot is not clipped.
            p.drawText(QRectF(left + static_cast<double>(d) * slot - slot, base + line * 0.2,
                              3 * slot, line),
                       Qt::AlignHCenter | Qt::AlignTop, label);
        }
        // The legend: a square of each colour and its name, in a row.
        double x = left;
        double y = top + height;
        // Measured on the painter's device, so the legend's wrapping matches what is drawn.
        const QFontMetricsF fm(small, p.device());
        for (const ChartLegend::Entry &entry : legend.entries) {
            const QString label = text(entry.name);
            const double w = line * 0.8 + mm(1) + fm.horizontalAdvance(label) + mm(4);
            // An entry that would pass the right edge starts a new legend line at the plot's left.
            if (x + w > pages.width()) {
                x = left;
                y += line;
            }
            p.fillRect(QRectF(x, y + line * 0.15, line * 0.7, line * 0.7),
                       QColor(QString::fromLatin1(entry.colour)));
            p.drawText(QRectF(x + line * 0.8 + mm(1), y, w, line), Qt::AlignLeft | Qt::AlignTop,
                       label);
            x += w;
        }
    }
    // Advances the position by the same amount in both passes, keeping the page counts equal.
    pages.skip(height + 2 * line);
}

// Lays out the sender right-aligned in small type, then the client, the title, the period line
// and, if set, the creation date.
void head(Pages &pages, const TimeSheet &sheet)
{
    const QFont small = pages.font("small");
    QStringList sender, client;
    for (const std::string &line : senderLines(sheet))
        sender << text(line);
    for (const std::string &line : clientLines(sheet))
        client << text(line);
    if (!sender.isEmpty())
        pages.paragraph(sender.join(u'\n'), small, Qt::AlignRight, pages.lineHeight(small));
    if (!client.isEmpty())
        pages.paragraph(client.join(u'\n'), pages.font("normal"), Qt::AlignLeft,
                        pages.lineHeight(small) * 2);
    pages.paragraph(QStringLiteral("Zeitnachweis"), pages.font("title"));
    QString period = text(timeSheetRange(sheet));
    // The project's own label is used when the sheet holds exactly one project; otherwise the
    // requested name is used.
    if (sheet.request.oneProject)
        period += QStringLiteral(" \u00B7 Projekt ") +
                  (sheet.projects.size() == 1 ? name(projectLabel(sheet.projects.front()))
                                              : name(sheet.request.project));
    if (sheet.request.eachRun)
        period += QStringLiteral(" \u00B7 mit Einzelnachweis");
    pages.paragraph(period, pages.font("normal"), Qt::AlignLeft, 0);
    if (sheet.createdOn)
        pages.paragraph(QStringLiteral("erstellt am ") + text(sheet.createdOn->german()),
                        pages.font("normal"));
    pages.skip(pages.lineHeight(small));
}

void notes(Pages &pages, const TimeSheet &sheet)
{
    const QFont bold = pages.font("bold");
    if (sheet.historyUnreadable)
        pages.paragraph(text(unreadableHistoryText()), bold);
    for (const std::string &problem : billingProblems(sheet))
        pages.paragraph(QStringLiteral("Achtung: ") + text(problem), bold);
    // Damaged history lines are mentioned only on the internal copy, never on the client's.
    if (sheet.linesDamaged > 0 && !sheet.request.clientCopy)
        pages.paragraph(QStringLiteral("Hinweis: %1 besch\u00E4digte Zeile(n) im Verlauf "
                                       "\u00FCbersprungen.")
                            .arg(sheet.linesDamaged),
                        pages.font("normal"));
}

// The first column's share is whatever the others leave. With both the unit column and amounts
// that is 1 − 0.76 = 0.24; without either it is 1 − 0.43 = 0.57.
void overview(Pages &pages, const TimeSheet &sheet)
{
    const bool internal = !sheet.request.clientCopy;
    const bool money = sheet.withAmounts;
    std::vector<Column> columns{{QStringLiteral("Projekt"), 0, Qt::AlignLeft},
                                {QStringLiteral("gearbeitet"), 0.14, Qt::AlignRight},
                                {QStringLiteral("gebucht"), 0.14, Qt::AlignRight},
                                {QStringLiteral("Abrechnungs\u00ADzeit"), 0.15, Qt::AlignRight}};
    if (internal)
        columns.push_back({QStringLiteral("Einheit / Rundung"), 0.09, Qt::AlignRight});
    if (money) {
        columns.push_back({QStringLiteral("Stundensatz"), 0.12, Qt::AlignRight});
        columns.push_back({QStringLiteral("Betrag"), 0.12, Qt::AlignRight});
    }
    double rest = 1;
    for (const Column &c : columns)
        rest -= c.share;
    columns[0].share = rest;
    std::vector<Row> rows;
    for (const ProjectSheet &p : sheet.projects) {
        Row r;
        const std::string earlier = earlierNamesText(p);
        r.cells << name(projectLabel(p)) + (earlier.empty() ? QString()
                                                            : QStringLiteral(" (") + text(earlier) +
                                                                  QStringLiteral(")"))
                << hours(p.worked, p.workedShown) << hours(p.booked, p.bookedShown)
                << (p.billingKnown ? hours(p.billing, p.billingShown)
                                   : QStringLiteral("nicht berechenbar"));
        if (internal)
            r.cells << QStringLiteral("%1 / %2").arg(p.taktRund).arg(p.sumRund);
        if (money)
            r.cells << (p.hasRate           ? text(euroText(p.rate))
                        : p.badRate.empty() ? QStringLiteral("kein Stundensatz")
                                            : QStringLiteral("ung\u00FCltig"))
                    << (p.hasRate ? text(euroText(p.amount)) : QString());
        rows.push_back(r);
    }
    Row total;
    total.bold = true;
    total.cells << QStringLiteral("Gesamt") << hours(sheet.worked, sheet.workedShown)
                << hours(sheet.booked, sheet.bookedShown)
                << hours(sheet.billing, sheet.billingShown);
    // Empty cells keep the total's amount under the amount column.
    if (internal)
        total.cells << QString();
    if (money)
        total.cells << QString() << text(euroText(sheet.totals.net));
    rows.push_back(total);
    pages.paragraph(QStringLiteral("\u00DCbersicht"), pages.font("heading"));
    pages.table(columns, rows);

    // The table of sums is drawn only when the sheet carries amounts.
    if (!money)
        return;
    std::vector<Column> sums{{QString(), 0.7, Qt::AlignLeft}, {QString(), 0.3, Qt::AlignRight}};
    std::vector<Row> lines{{{text(netSumLabel(sheet)), text(euroText(sheet.totals.net))}, false}};
    // Under the small-business rule, the sentence replaces the tax and gross lines.
    if (sheet.billingData.smallBusiness) {
        lines.push_back({{text(smallBusinessSentence), QString()}, false});
    } else {
        lines.push_back({{text(taxLabel(sheet)), text(euroText(sheet.totals.tax))}, false});
        lines.push_back(
            {{QStringLiteral("Summe brutto"), text(euroText(sheet.totals.gross))}, true});
    }
    sums[0].title = QStringLiteral("Betr\u00E4ge");
    sums[1].title = QStringLiteral("Euro");
    pages.table(sums, lines);
}

void project(Pages &pages, const TimeSheet &sheet, const ProjectSheet &p)
{
    const bool internal = !sheet.request.clientCopy;
    // The heading stays with the head of its table.
    pages.need(pages.lineHeight(pages.font("heading")) * 4);
    pages.paragraph(text(projectHeading(p)), pages.font("heading"));
    const std::vector<Column> dayColumns{{QStringLiteral("Datum"), 0.5, Qt::AlignLeft},
                                         {QStringLiteral("gearbeitet"), 0.25, Qt::AlignRight},
                                         {QStringLiteral("gebucht"), 0.25, Qt::AlignRight}};
    std::vector<Row> rows;
    const DayHours dh = dayHours(p);
    // i walks dh.worked and dh.booked alongside p.days, so their entries must come in the same
    // order as the days.
    std::size_t i = 0;
    for (const auto &[day, f] : p.days) {
        rows.push_back({{text(CivilDate::fromDayNumber(day).german()),
                         text(hoursMinutes(f.worked)) + QStringLiteral(" ") + text(dh.worked[i]) +
                             QStringLiteral("\u00A0h"),
                         text(hoursMinutes(f.booked)) + QStringLiteral(" ") + text(dh.booked[i]) +
                             QStringLiteral("\u00A0h")},
                        false});
        ++i;
    }
    rows.push_back(
        {{QStringLiteral("Summe"), hours(p.worked, p.workedShown), hours(p.booked, p.bookedShown)},
         true});
    // The unit and rounding are named only on the internal copy; the client's copy shows only the
    // billing time.
    rows.push_back(
        {{QStringLiteral("Abrechnungszeit") +
              (internal ? QStringLiteral(" (Arbeitseinheit %1, Summenrundung %2)")
                              .arg(p.taktRund)
                              .arg(p.sumRund)
                        : QString()),
          QString(),
          p.billingKnown ? hours(p.billing, p.billingShown) : QStringLiteral("nicht berechenbar")},
         false});
    if (sheet.withAmounts)
        rows.push_back(
            {{QStringLiteral("Betrag"),
              p.hasRate ? text(euroText(p.rate)) + QStringLiteral("/h") : QString(),
              p.hasRate ? text(euroText(p.amount))
                        : (p.badRate.empty() ? QStringLiteral("kein Stundensatz")
                                             : QStringLiteral("Stundensatz ung\u00FCltig"))},
             false});
    // Hand changes are listed only on the internal copy.
    if (p.handChanged != 0 && internal)
        rows.push_back({{text(handChangedText(p)), QString(), QString()}, false});
    pages.table(dayColumns, rows);

    if (sheet.request.eachRun && !p.runs.empty()) {
        pages.paragraph(QStringLiteral("Einzelnachweis"), pages.font("bold"));
        const std::vector<Column> runColumns{
            {QStringLiteral("Tag"), 0.16, Qt::AlignLeft},
            {QStringLiteral("Beginn\u2013Ende"), 0.2, Qt::AlignLeft},
            {QStringLiteral("gez\u00E4hlt"), 0.1, Qt::AlignRight},
            {QStringLiteral("gebucht"), 0.1, Qt::AlignRight},
            {QStringLiteral("Notiz"), 0.44, Qt::AlignLeft}};
        std::vector<Row> runs;
        for (std::size_t r = 0; r < p.runs.size(); ++r) {
            const HistoryLine &run = p.runs[r];
            // runShares runs parallel to runs, one share for each run at the same index.
            const RunShare &share = p.runShares[r];
            QString note = text(withMark(run.note, runShareMark(run, share)));
            // Carriage returns are removed from the note so they do not disturb the cell's text
            // layout.
            note.remove(u'\r');
            runs.push_back(
                {{text(runDayText(run)), text(runTimesText(run)), text(hoursMinutes(share.worked)),
                  text(hoursMinutes(share.booked)), note},
                 false});
        }
        pages.table(runColumns, runs);
    }
    // The week table comes only with the per-run details and only when the project has days.
    if (sheet.request.eachRun && !p.days.empty()) {
        const std::vector<Column> weekColumns{{QStringLiteral("Woche"), 0.2, Qt::AlignLeft},
                                              {QStringLiteral("Tage"), 0.2, Qt::AlignLeft},
                                              {QStringLiteral("gearbeitet"), 0.3, Qt::AlignRight},
                                              {QStringLiteral("gebucht"), 0.3, Qt::AlignRight}};
        pages.paragraph(QStringLiteral("Wochen"), pages.font("bold"));
        std::vector<Row> weeks;
        for (const WeekFigures &w : weekFigures(p, sheet.request))
            weeks.push_back(
                {{text(weekText(w)), text(weekDaysText(w)), hours(w.worked), hours(w.booked)},
                 false});
        pages.table(weekColumns, weeks);
    }
}

// Without a history, or without any project in the range, only the head, the notes and one
// sentence are drawn.
void content(Pages &pages, const TimeSheet &sheet)
{
    head(pages, sheet);
    notes(pages, sheet);
    if (!sheet.historyExists) {
        pages.paragraph(text(noHistoryText()), pages.font("normal"));
        return;
    }
    if (sheet.projects.empty()) {
        pages.paragraph(QStringLiteral("Keine Zeitnahmen in diesem Zeitraum."),
                        pages.font("normal"));
        return;
    }
    pages.paragraph(QStringLiteral("Gebuchte Zeit je Tag"), pages.font("heading"));
    chart(pages, sheet);
    overview(pages, sheet);
    for (const ProjectSheet &p : sheet.projects)
        project(pages, sheet, p);
}

// Both writers get the same resolution, page layout and title, so the counting pass measures
// exactly what the drawing pass paints.
void setUp(QPdfWriter &writer, const TimeSheet &sheet)
{
    writer.setResolution(static_cast<int>(dotsPerInch));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, pageMargins,
                                     QPageLayout::Millimeter));
    writer.setTitle(QStringLiteral("Zeitnachweis ") + text(timeSheetRange(sheet)));
    writer.setCreator(QStringLiteral("Taktomat"));
}

} // namespace

// Returns the finished PDF's bytes, which the caller writes to a file.
std::string timeSheetPdf(const TimeSheet &sheet)
{
    // First the pages are counted, for "Seite 1 von 2", then drawn.
    int pageCount = 0;
    {
        // The counting pass writes into a buffer that is thrown away; only its page count is kept.
        QBuffer none;
        none.open(QIODevice::WriteOnly);
        QPdfWriter measure(&none);
        setUp(measure, sheet);
        Pages counting(&measure, false, 0);
        content(counting, sheet);
        pageCount = counting.finish();
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        setUp(writer, sheet);
        Pages pages(&writer, true, pageCount);
        content(pages, sheet);
        pages.finish();
    }
    return buffer.data().toStdString();
}
