/*
 * Gives each caption one access key in two passes: the first picks the leftmost ASCII digit or
 * letter whose upper case no earlier caption has taken, and the second copies the caption with "&"
 * before that character and every existing "&" doubled.
 */
#include "accesskeys.h"

#include <set>

namespace
{

bool canBeKey(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

} // namespace

QStringList withAccessKeys(const QStringList &captions)
{
    std::set<char16_t> taken;
    QStringList result;
    for (const QString &caption : captions) {
        qsizetype keyAt = -1;
        for (qsizetype i = 0; i < caption.size(); ++i) {
            const QChar c = caption.at(i);
            // Upper case makes "n" and "N" the same key. When every candidate is taken, keyAt
            // stays -1 and no "&" is inserted.
            if (canBeKey(c) && taken.count(c.toUpper().unicode()) == 0) {
                keyAt = i;
                taken.insert(c.toUpper().unicode());
                break;
            }
        }
        QString marked;
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (i == keyAt)
                marked += u'&';
            marked += caption.at(i);
            if (caption.at(i) == u'&')
                marked += u'&';
        }
        result.append(marked);
    }
    return result;
}
