// The MX lookup through the system's `dig` tool.

#include "lookup/lookup_slot.h"

#include "app/core/failures.h"
#include "lookup/dig_reply.h"
#include "lookup/lookup_texts.h"
#include "lookup/shell_command.h"
#include "texts/internet.h"

#include <QLoggingCategory>

namespace {

// The commands run, for debugging ("corvane.lookup.dig.debug=true").
Q_LOGGING_CATEGORY(lcDig, "corvane.lookup.dig", QtInfoMsg)

// The arguments of one `dig` command: "@server" when a server is given, the
// name and the query words.
QStringList digArguments(const QString &server, const QString &name, const QStringList &query)
{
    QStringList arguments;
    if (!server.isEmpty())
        arguments << u'@' + server;
    arguments << name << query;
    return arguments;
}

ShellResult runDig(const cLookUp::DigSetup &dig, const QStringList &arguments)
{
    // The command as it reads in the log; the program gets the list itself.
    qCDebug(lcDig).noquote() << "dig" << arguments.join(u' ');
    return runProgram(dig.program, arguments, dig.timeoutMs, dig.stop);
}

bool stopRequested(const cLookUp::DigSetup &dig)
{
    return dig.stop && dig.stop->load();
}

} // namespace

QString cLookUp::Lookup_NS(QString &result, const QString &domain, const DigSetup &dig)
{
    return catchAndLog(
        QStringLiteral("[cLookup] Lookup_NS (method)"), CatchKinds::Common,
        [&]() -> QString {
            result = lookuptexts::badAddressText(domain);
            // Only a strict host name goes to the tool; anything else (blank,
            // a single label, blanks, control or shell characters, a leading
            // "-") keeps the bad-address text and runs nothing.
            const QString name = reDevuvod::Internet_HostNameToAce(domain);
            if (domain.trimmed().isEmpty() || !domain.contains(u'.') || name.isEmpty())
                return result;
            const QString server = DNSServer_isValid(dig.server) ? dig.server.trimmed() : QString();

            const ShellResult mx = runDig(dig, digArguments(server, name, {QStringLiteral("mx")}));
            const QString status = DigReply::status(mx.output);
            const bool statusFailed = status.contains(QStringLiteral("FAIL"), Qt::CaseInsensitive);
            if (mx.exitCode == 0 && !statusFailed && DigReply::hasAnswerSection(mx.output)) {
                const QStringList lines = DigReply::exchangerLines(mx.output, name);
                // No accepted record: nothing of the bad-address text may pass
                // for a host.
                result = lines.isEmpty() ? QString() : SortExchangers(lines.join(u'\r'));
                return mx.output;
            }
            if (mx.exitCode == 0 && !statusFailed) {
                if (stopRequested(dig))
                    return mx.output;
                const ShellResult a =
                    runDig(dig, digArguments(server, name, {QStringLiteral("a"), QStringLiteral("+short")}));
                const QStringList hosts = a.exitCode == 0 ? DigReply::addressLines(a.output) : QStringList();
                result = hosts.isEmpty() ? lookuptexts::exitCodeErrorText(a.exitCode) : hosts.join(u',');
                return a.output;
            }
            if (status.compare(QStringLiteral("NOERROR"), Qt::CaseInsensitive) != 0)
                result = u'[' + status + u']';
            else
                result = lookuptexts::exitCodeErrorText(mx.exitCode);
            return mx.output;
        },
        QString());
}
