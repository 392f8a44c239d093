// Opens the window's question box and its error box in a program of its own,
// as Taktomat starts (Qt's own German translation loaded), and prints the
// texts of their buttons, one box a line:
//   question: OK|Abbrechen
//   error: OK
// tst_translations runs it once for each locale.
#include "modalboxes.h"
#include "tform1.h"
#include "translations.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    loadQtTranslations(app);

    QStringList lines;
    const auto buttonsOf = [&lines](const char *box) {
        return [&lines, box](QMessageBox &shown) {
            QStringList texts;
            for (QMessageBox::StandardButton b : {QMessageBox::Ok, QMessageBox::Cancel})
                if (QAbstractButton *button = shown.button(b))
                    texts << button->text();
            lines << QString::fromLatin1(box) + QStringLiteral(": ") + texts.join(u'|');
            shown.button(QMessageBox::Ok)->click();
        };
    };
    TForm1 form;
    ModalBoxes boxes({buttonsOf("question"), buttonsOf("error")});
    form.askOkCancel("Projekt l\xF6schen", "Muster Projekt l\xF6schen?");
    form.reportError("File not found");
    std::fputs(qPrintable(lines.join(u'\n') + u'\n'), stdout);
    return 0;
}
