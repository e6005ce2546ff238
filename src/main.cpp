// Corvane: checks lists of e-mail addresses without sending mail.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setOrganizationName(QStringLiteral("Orvenal"));
    QApplication::setApplicationVersion(QStringLiteral("3.8.7"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Untitled"));
    window.resize(620, 700);
    window.setCentralWidget(new QLabel(QStringLiteral("Corvane"), &window));
    window.show();
    return app.exec();
}
