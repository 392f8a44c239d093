#include "cp1252.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace
{

const char *const codePage = "windows-1252";

} // namespace

QString fromCp1252(const std::string &bytes)
{
    QStringDecoder decoder(codePage);
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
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
    // One decoder for the whole list: the project list may hold many names.
    QStringDecoder decoder(codePage);
    QStringList result;
    result.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string &text : texts)
        result.append(
            decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size()))));
    return result;
}

std::string toCp1252(const QString &text)
{
    QStringEncoder encoder(codePage);
    const QByteArray whole = encoder.encode(text);
    if (!encoder.hasError())
        return whole.toStdString();

    // Some character has no byte: the encoder would write 0x1A for it. Go
    // character by character (a surrogate pair is one character) and put "?"
    // where the encoder fails. A fresh encoder each time: resetState() does
    // not bring back an ICU-backed encoder that has failed.
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        QStringEncoder one(codePage);
        const QByteArray byte = one.encode(QStringView(text).mid(i, n));
        if (one.hasError() || byte.size() != 1)
            result += '?';
        else
            result += byte.at(0);
        i += n;
    }
    return result;
}
