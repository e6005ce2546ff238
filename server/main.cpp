// corvane-maker-server: the maker's web server of Corvane (update check,
// downloads, release notes, licence, support chat, ratings and reviews).
//
//   corvane-maker-server <configuration file>
//
// Prints one line "Listening on https://<address>:<port>" (and the public
// address when that differs) once it accepts connections;
// exits with 2 for a bad configuration and 3 when it cannot start.
#include "maker_server.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane-maker-server"));
    QTextStream err(stderr);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2 || arguments.at(1).startsWith(u'-')) {
        err << "usage: corvane-maker-server <configuration file>\n";
        return 2;
    }
    makerserver::ServerConfig config;
    QString whyNot;
    if (!makerserver::loadServerConfig(arguments.at(1), &config, &whyNot)) {
        err << "corvane-maker-server: " << whyNot << '\n';
        return 2;
    }
    makerserver::MakerServer server(config);
    if (!server.start(&whyNot)) {
        err << "corvane-maker-server: " << whyNot << '\n';
        return 3;
    }
    // Where it listens, and where its download addresses send clients when
    // that differs.
    const QString host = config.address.protocol() == QAbstractSocket::IPv6Protocol
                             ? u'[' + config.address.toString() + u']'
                             : config.address.toString();
    const QString listening = QStringLiteral("https://%1:%2").arg(host).arg(config.port);
    QString line = QStringLiteral("Listening on ") + listening;
    if (server.publicUrl() != listening)
        line += QStringLiteral(" (public address ") + server.publicUrl() + u')';
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
    return app.exec();
}
