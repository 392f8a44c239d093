#include "cp1252.h"

#include "textcodec.h"

#include <QByteArray>
#include <QFile>

QString fromCp1252(const std::string &bytes)
{
    return QString::fromStdString(cp1252ToUtf8(bytes));
}

QString fromCp1252(const std::string &text, PathSpan path)
{
    if (path.length == 0 || path.offset > text.size() || path.length > text.size() - path.offset)
        return fromCp1252(text);
    const QByteArray name(text.data() + path.offset, static_cast<qsizetype>(path.length));
    return fromCp1252(text.substr(0, path.offset)) + QFile::decodeName(name) +
           fromCp1252(text.substr(path.offset + path.length));
}

QStringList fromCp1252(const std::vector<std::string> &texts)
{
    QStringList result;
    result.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string &text : texts)
        result.append(fromCp1252(text));
    return result;
}

std::string toCp1252(const QString &text)
{
    // Qt's UTF-8 is well-formed: a lone surrogate comes out as U+FFFD, which
    // becomes "?" like every other character the code page cannot hold (a
    // surrogate pair is one character, one "?").
    std::string bytes;
    utf8ToCp1252(text.toStdString(), bytes);
    return bytes;
}
