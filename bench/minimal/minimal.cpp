// The reference for the start-up benchmark: the least Qt Widgets program of
// Taktomat's size. A fixed window of 191 x 165 pixels of client area that
// stays on top, with a menu bar of three menus, a list of one item and a status
// bar, and nothing else: no files, no timer, no start-up work.

#include <QApplication>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStringListModel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint);

    for (const char *title : {"Projekt", "Hilfe / Info", "OnTop"})
        window.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("eins"));

    auto *client = new QWidget(&window);
    auto *list = new QListView(client);
    list->setModel(new QStringListModel({QStringLiteral("Muster Projekt")}, list));
    list->setGeometry(10, 22, 170, 81);
    window.setCentralWidget(client);

    window.statusBar()->showMessage(QStringLiteral("minimal"));

    // 191 x 165 below the menu bar, as Taktomat's client area.
    window.setFixedSize(191, 165 + window.menuBar()->sizeHint().height());
    window.show();
    return app.exec();
}
