#include "tablefile.h"

#include "atomicfile.h"
#include "fileerror.h"
#include "projecttable.h"
#include "regularfile.h"
#include "taktomaterror.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// A record's length byte counts the text and its "#": at most 255, so a cell
// keeps at most 254 bytes of text in the file.
constexpr std::size_t maxCellText = 254;

// A column count above this comes from a damaged or hostile file: written
// back as it stands, 2,147,483,647 columns would make a file of gigabytes.
constexpr std::int32_t maxPlainColCount = 255;

void putInt32(std::string &out, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

std::int32_t getInt32(const unsigned char *in)
{
    const std::uint32_t bits =
        in[0] | (in[1] << 8) | (in[2] << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
    return static_cast<std::int32_t>(bits);
}

// The table file's bytes held in memory.
class MemorySource
{
public:
    explicit MemorySource(const std::string &bytes) : m_bytes(bytes) {}

    // Copies up to n bytes; fewer only at the end.
    std::size_t read(unsigned char *to, std::size_t n)
    {
        n = std::min(n, m_bytes.size() - m_pos);
        std::memcpy(to, m_bytes.data() + m_pos, n);
        m_pos += n;
        return n;
    }

private:
    const std::string &m_bytes;
    std::size_t m_pos = 0;
};

// The table file read through a buffer, so a file of any size costs no more
// memory than its cells.
class FileSource
{
public:
    FileSource(int fd, const std::string &path, std::size_t bufferSize)
        : m_fd(fd), m_path(path), m_buffer(bufferSize)
    {
    }

    std::size_t read(unsigned char *to, std::size_t n)
    {
        if (m_end - m_pos >= n) { // the common case: all of it in the buffer
            std::memcpy(to, m_buffer.data() + m_pos, n);
            m_pos += n;
            return n;
        }
        std::size_t done = 0;
        while (done < n) {
            if (m_pos == m_end && !fill())
                break;
            const std::size_t take = std::min(n - done, m_end - m_pos);
            std::memcpy(to + done, m_buffer.data() + m_pos, take);
            m_pos += take;
            done += take;
        }
        return done;
    }

private:
    bool fill()
    {
        for (;;) {
            const ssize_t got = ::read(m_fd, m_buffer.data(), m_buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throwFileError(errno, m_path);
            m_pos = 0;
            m_end = static_cast<std::size_t>(got);
            return got > 0;
        }
    }

    int m_fd;
    const std::string &m_path;
    std::vector<unsigned char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
};

// The bytes of the table file, record by record: the header, then for rows
// 1..panzahl and columns 0..ColCount-1 one record per cell.
class TableFileWriter
{
public:
    TableFileWriter(const ProjectTable &table, std::int32_t panzahl)
        : m_table(table), m_panzahl(panzahl)
    {
    }

    // Appends the next bytes to `out` until it holds at least `atLeast` bytes
    // or the file is complete. Returns whether bytes are left to come.
    bool next(std::string &out, std::size_t atLeast)
    {
        if (!m_headerDone) {
            putInt32(out, m_table.RowCount());
            putInt32(out, m_table.ColCount());
            m_headerDone = true;
        }
        const std::int32_t cols = m_table.ColCount();
        while (m_row <= m_panzahl) {
            // The records go straight into room made in `out` a block at a
            // time; a record takes at most maxCellText + 2 bytes.
            constexpr std::size_t block = 65536;
            const std::size_t start = out.size();
            out.resize(start + block);
            char *p = out.data() + start;
            char *const last = out.data() + start + block - (maxCellText + 2);
            while (p <= last && m_row <= m_panzahl) {
                for (; m_col < cols && p <= last; ++m_col) {
                    const std::string_view text =
                        m_table.cellView(m_col, static_cast<std::int32_t>(m_row));
                    // The window takes no more than 254 characters; a longer
                    // text is cut, so the length byte always matches the
                    // bytes that follow.
                    const std::size_t n = std::min(text.size(), maxCellText);
                    *p++ = static_cast<char>(n + 1);
                    // A cell never written is an empty view without storage.
                    if (n > 0)
                        std::memcpy(p, text.data(), n);
                    p += n;
                    *p++ = '#';
                }
                if (m_col >= cols) {
                    m_col = 0;
                    ++m_row;
                }
            }
            out.resize(static_cast<std::size_t>(p - out.data()));
            if (out.size() >= atLeast)
                break;
        }
        return m_row <= m_panzahl;
    }

private:
    const ProjectTable &m_table;
    const std::int64_t m_panzahl;
    bool m_headerDone = false;
    std::int64_t m_row = 1;
    std::int32_t m_col = 0;
};

// Reads the header and the cell records into the table (see gridladen).
template <typename Source>
void readTable(ProjectTable &table, std::int32_t &panzahl, Source &source)
{
    unsigned char header[8];
    if (source.read(header, sizeof header) < sizeof header)
        throwEndOfFile();
    const std::int32_t rowCount = getInt32(header);
    const std::int32_t colCount = getInt32(header + 4);
    // A table has at least one row and one column: a count below 1 from the
    // file counts as 1. For the columns this also keeps the position of the
    // cells below from standing still.
    table.setColCount(std::max(colCount, 1));
    table.setRowCount(std::max(rowCount, 1));

    const std::int64_t cols = table.ColCount();
    std::int64_t col = 0;
    std::int64_t row = 1;
    std::int64_t completeRows = 0; // rows whose every cell came in whole
    std::int64_t lastTextCol = -1; // the last column that holds a text
    unsigned char record[255];
    while (row <= INT32_MAX) {
        unsigned char length = 0;
        if (source.read(&length, 1) == 0)
            break;
        const std::size_t got = source.read(record, length);
        // The last byte of a record, normally "#", is dropped whatever it is.
        // A last record cut short by the end of the file keeps the text bytes
        // that are there: when only the "#" is missing, that is the whole text.
        const std::size_t textLength = length == 0 ? 0 : std::min<std::size_t>(got, length - 1u);
        table.setCellText(static_cast<std::int32_t>(col), static_cast<std::int32_t>(row),
                          std::string_view(reinterpret_cast<const char *>(record), textLength));
        if (textLength > 0 && col > lastTextCol)
            lastTextCol = col;
        // A length byte of 0 ends the load after its empty cell; a short
        // record has met the end of the file.
        if (length == 0 || got < length)
            break;
        if (++col == cols) {
            completeRows = row;
            col = 0;
            ++row;
        }
    }

    // An absurd column count shrinks to the columns that hold texts (at least
    // a project row's five); every text stays in its row and column, and the next
    // save writes rows of that many cells, which load back row for row.
    if (table.ColCount() > maxPlainColCount)
        table.setColCount(
            std::max<std::int32_t>(Column::Count, static_cast<std::int32_t>(lastTextCol + 1)));

    // The count lives in the settings file and may have been lost or reset;
    // the rows that the file holds in full are kept, so the next save writes
    // them all again. Without a complete row a count of 0 or less stays.
    if (completeRows > 0 && completeRows > panzahl)
        panzahl = static_cast<std::int32_t>(completeRows);
    if (panzahl < INT32_MAX)
        table.clearRow(panzahl + 1);
}

} // namespace

std::string tableFileBytes(const ProjectTable &table, std::int32_t panzahl)
{
    std::string bytes;
    TableFileWriter writer(table, panzahl);
    while (writer.next(bytes, std::string::npos)) {
    }
    return bytes;
}

void datensichern(const ProjectTable &table, std::int32_t panzahl, const std::string &path)
{
    // Handed to the file in pieces of about 64 KiB: 100,000 projects make a
    // file of some 5 MB, which is never held in memory whole.
    constexpr std::size_t pieceSize = 65536;
    TableFileWriter writer(table, panzahl);
    AtomicFile::write(path,
                      [&writer](std::string &piece) { return writer.next(piece, pieceSize); });
}

void gridladen(ProjectTable &table, std::int32_t &panzahl, const std::string &path)
{
    // Read only: the load needs no more. A table file that may not be
    // written is refused all the same, as it always was (the program never
    // shows projects it cannot save), and the error names why: no permission
    // (EACCES), a read-only file system (EROFS). Only a regular file is a
    // table file: a pipe or a device in its place is refused without waiting
    // for it.
    const FileDescriptor file = openRegularFile(path, O_RDONLY);
    if (!file.isOpen())
        throwFileError(errno, path);
    const int fd = file.get();

    struct stat st;
    if (::fstat(fd, &st) != 0)
        throwFileError(errno, path);
    // Root may write a read-only file; its permissions still say no.
    if ((st.st_mode & 0222) == 0)
        throwFileError(EACCES, path);
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        throwFileError(errno, path);

    // A buffer of 64 KiB, or for a smaller file its size and one byte more
    // (38 bytes for the sample table): a small table costs little memory.
    constexpr std::size_t bufferSize = 65536;
    const bool small = st.st_size >= 0 && static_cast<std::uintmax_t>(st.st_size) < bufferSize;
    FileSource source(fd, path, small ? static_cast<std::size_t>(st.st_size) + 1 : bufferSize);
    // Room for the rows the settings announce (no more than the file can
    // hold, two bytes a cell) and for their texts, which take less than the
    // file's bytes: one allocation each instead of growing step by step.
    if (st.st_size > 0) {
        const auto size = static_cast<std::uintmax_t>(st.st_size);
        const auto rows = std::min<std::uintmax_t>(panzahl > 0 ? panzahl : 0, size / 2) + 2;
        table.reserve(static_cast<std::int32_t>(std::min<std::uintmax_t>(rows, INT32_MAX)),
                      static_cast<std::size_t>(std::min<std::uintmax_t>(size, SIZE_MAX)));
    }
    readTable(table, panzahl, source);
}

void gridladenBytes(ProjectTable &table, std::int32_t &panzahl, const std::string &bytes)
{
    MemorySource source(bytes);
    readTable(table, panzahl, source);
}
