#include "projecttable.h"
#include "tablefile.h"

#include <QtTest>

#include <string>
#include <vector>

namespace
{

using Rows = std::vector<std::vector<std::string>>;

// The project table as plain rows of strings: what ProjectTable must behave
// like, whatever it packs inside. Row 0 is the header row.
struct Model {
    static constexpr std::int32_t cols = 5;
    static constexpr std::int32_t rowCount = 1000;
    Rows rows;
    std::int32_t panzahl = 0;

    std::string cell(std::int32_t c, std::int32_t r) const
    {
        if (r < 0 || static_cast<std::size_t>(r) >= rows.size() || c < 0 ||
            static_cast<std::size_t>(c) >= rows[r].size())
            return {};
        return rows[r][c];
    }
    void set(std::int32_t c, std::int32_t r, const std::string &text)
    {
        if (static_cast<std::size_t>(r) >= rows.size())
            rows.resize(r + 1);
        if (static_cast<std::size_t>(c) >= rows[r].size())
            rows[r].resize(c + 1);
        rows[r][c] = text;
    }
    // A row moved up takes every cell of the columns; an empty one arrives
    // as a blank.
    void takeOver(std::int32_t to, std::int32_t from)
    {
        for (std::int32_t c = 0; c < cols; ++c) {
            const std::string text = cell(c, from);
            set(c, to, text.empty() ? " " : text);
        }
    }
    void clearRow(std::int32_t r)
    {
        if (static_cast<std::size_t>(r) < rows.size())
            rows[r].clear();
    }
};

QByteArray int32Bytes(qint32 value)
{
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((quint32(value) >> shift) & 0xFF));
    return bytes;
}

// The table file of rows 1..panzahl as the file format lays it out.
QByteArray fileOf(const Model &model)
{
    QByteArray out = int32Bytes(Model::rowCount) + int32Bytes(Model::cols);
    for (std::int32_t r = 1; r <= model.panzahl; ++r) {
        for (std::int32_t c = 0; c < Model::cols; ++c) {
            const QByteArray text = QByteArray::fromStdString(model.cell(c, r)).left(254);
            out += char(text.size() + 1) + text + '#';
        }
    }
    return out;
}

// The cell records of the texts: length byte, text, "#".
QByteArray records(const QList<QByteArray> &texts)
{
    QByteArray out;
    for (const QByteArray &text : texts)
        out += char(text.size() + 1) + text + '#';
    return out;
}

// "1|Alpha|5|15|20" -> the five cells.
std::vector<std::string> cellsOf(const QString &row)
{
    std::vector<std::string> cells;
    for (const QString &text : row.split('|'))
        cells.push_back(text.toLatin1().toStdString());
    return cells;
}

// Deletes row r as the project list does: the rows below move up, the last
// is emptied and the numbers in column 0 are renewed.
template <typename Table> void deleteRow(Table &table, std::int32_t &panzahl, std::int32_t r)
{
    for (std::int32_t k = r; k <= panzahl - 1; ++k)
        table.takeOverRow(k, k + 1);
    table.clearRow(panzahl);
    --panzahl;
    for (std::int32_t k = 1; k <= panzahl; ++k)
        table.setCell(Column::PNr, k, std::to_string(k));
}

struct ModelTable {
    Model &m;
    void takeOverRow(std::int32_t to, std::int32_t from) { m.takeOver(to, from); }
    void clearRow(std::int32_t r) { m.clearRow(r); }
    void setCell(std::int32_t c, std::int32_t r, const std::string &text) { m.set(c, r, text); }
};

} // namespace

class TestProjectTable : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
};

void TestProjectTable::sequences_data()
{
    // Steps: "load ROW;ROW;..." (a table file of these rows, each "c0|c1|..."),
    // "insert NAME|TAKT|SUM|MIN" (a new last project), "change ROW COL TEXT",
    // "delete ROW", "moveup ROW" (row ROW taken over into row ROW - 1) and
    // "save" (saved and loaded back into a fresh table).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("lastSave"); // the bytes of the last "save", if given

    const QByteArray head = int32Bytes(1000) + int32Bytes(5);
    QTest::newRow("loaded row with an empty last cell moves up")
        << QStringList{"load 1|Alpha|5|15|20;2|Beta|10|30|", "delete 1", "save"}
        << head + records({"1", "Beta", "10", "30", " "});
    QTest::newRow("insert, change, delete, save and go on")
        << QStringList{"load 1|A|5|15|1", "insert B|10|30|0",
                       "insert C|1|1|7",  "change 2 1 ",
                       "delete 1",        "save",
                       "insert D|5|15|0", "delete 2",
                       "change 2 4 99",   "save"}
        << QByteArray();
    QTest::newRow("rows with empty cells move up over each other")
        << QStringList{"load 1|A|||;2||5||;3|C|||9",
                       "moveup 2",
                       "moveup 3",
                       "change 1 4 12",
                       "save",
                       "delete 3",
                       "delete 1",
                       "save"}
        << QByteArray();
    QTest::newRow("a new table from nothing") << QStringList{"insert A|5|15|1",
                                                             "insert B|5|15|2",
                                                             "insert C|5|15|3",
                                                             "delete 3",
                                                             "delete 1",
                                                             "moveup 1",
                                                             "save"}
                                              << QByteArray();
    QTest::newRow("the only project deleted, a new one saved")
        << QStringList{"load 1|Muster Projekt|5|15|1", "delete 1", "save", "insert Neu|1|1|0",
                       "save"}
        << head + records({"1", "Neu", "1", "1", "0"});
    QTest::newRow("long names, cut on saving")
        << QStringList{"insert " + QString(300, 'x') + "|5|15|1", "insert kurz|5|15|2", "delete 1",
                       "change 1 1 " + QString(254, 'y'), "save"}
        << QByteArray();
}

void TestProjectTable::sequences()
{
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, lastSave);

    ProjectTable table;
    std::int32_t panzahl = 0;
    Model model;
    QByteArray saved;
    for (const QString &step : steps) {
        const QString op = step.section(' ', 0, 0);
        const QString arg = step.section(' ', 1);
        if (op == "load") {
            model = Model();
            model.rows.emplace_back(); // the header row
            for (const QString &row : arg.split(';'))
                model.rows.push_back(cellsOf(row));
            model.panzahl = static_cast<std::int32_t>(model.rows.size() - 1);
            table = ProjectTable();
            panzahl = 1;
            gridladenBytes(table, panzahl, fileOf(model).toStdString());
        } else if (op == "insert") {
            const auto cells = cellsOf(arg);
            ++panzahl;
            ++model.panzahl;
            table.setCell(Column::PNr, panzahl, std::to_string(panzahl));
            model.set(0, model.panzahl, std::to_string(model.panzahl));
            for (std::int32_t c = 1; c <= 4; ++c) {
                table.setCell(c, panzahl, cells[c - 1]);
                model.set(c, model.panzahl, cells[c - 1]);
            }
        } else if (op == "change") {
            const std::int32_t r = step.section(' ', 1, 1).toInt();
            const std::int32_t c = step.section(' ', 2, 2).toInt();
            const std::string text = step.section(' ', 3).toLatin1().toStdString();
            table.setCell(c, r, text);
            model.set(c, r, text);
        } else if (op == "delete") {
            deleteRow(table, panzahl, arg.toInt());
            ModelTable m{model};
            deleteRow(m, model.panzahl, arg.toInt());
        } else if (op == "moveup") {
            table.takeOverRow(arg.toInt() - 1, arg.toInt());
            model.takeOver(arg.toInt() - 1, arg.toInt());
        } else if (op == "save") {
            saved = QByteArray::fromStdString(tableFileBytes(table, panzahl));
            QCOMPARE(saved, fileOf(model));
            table = ProjectTable();
            std::int32_t count = panzahl;
            gridladenBytes(table, count, saved.toStdString());
            QCOMPARE(count, panzahl);
            // What the file does not hold is gone from the model as well:
            // the header row and the rows past the count.
            model.clearRow(0);
            for (auto r = static_cast<std::size_t>(std::max(panzahl, 0) + 1); r < model.rows.size();
                 ++r)
                model.rows[r].clear();
            for (auto &cells : model.rows) {
                for (auto &text : cells)
                    text = text.substr(0, 254);
            }
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }

        QCOMPARE(panzahl, model.panzahl);
        for (std::int32_t r = 0; r <= panzahl + 1; ++r) {
            // One column past the count too: it reads empty.
            for (std::int32_t c = 0; c <= Model::cols; ++c) {
                const std::string expected = c < Model::cols ? model.cell(c, r) : std::string();
                QVERIFY2(table.cell(c, r) == expected && table.cellView(c, r) == expected,
                         qPrintable(QString("after \"%1\": cell (%2, %3) is \"%4\", not \"%5\"")
                                        .arg(step.left(40))
                                        .arg(c)
                                        .arg(r)
                                        .arg(QString::fromStdString(table.cell(c, r)))
                                        .arg(QString::fromStdString(expected))));
            }
        }
    }
    if (!lastSave.isNull())
        QCOMPARE(saved, lastSave);
}

QTEST_APPLESS_MAIN(TestProjectTable)
#include "tst_projecttable.moc"
