// Writes an address list for trying Corvane at scale:
//
//   make_address_list [-n LINES] [-d DOMAINS] [--invalid SHARE] [--duplicates SHARE]
//                     [--form text|csv|vcard] [--domain PATTERN] [--existing SHARE]
//                     [--recipients MAPFILE] OUTPUT
//
// LINES lines (vCard: contacts) over DOMAINS domains ("example%1.com" by
// default, %1 the domain's number), SHARE of them invalid and SHARE repeating
// an earlier address in other letter case. --recipients also writes the
// addresses that exist (--existing SHARE of the distinct ones), one a line:
// the recipient map of a test mail server. Prints the counts.

#include "address_list.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // The application object comes first, because process() below reads the program's arguments
    // through it.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes an address list of LINES lines over DOMAINS domains."));
    parser.addHelpOption();
    // Every option but --recipients has a default text, so parser.value gives a usable value for
    // each field of the recipe even when no flag is given.
    const QCommandLineOption lines(QStringList{QStringLiteral("n"), QStringLiteral("lines")},
                                   QStringLiteral("Lines (vCard: contacts)."), QStringLiteral("LINES"),
                                   QStringLiteral("100000"));
    const QCommandLineOption domains(QStringList{QStringLiteral("d"), QStringLiteral("domains")},
                                     QStringLiteral("Distinct domains."), QStringLiteral("DOMAINS"),
                                     QStringLiteral("97"));
    const QCommandLineOption invalid(QStringLiteral("invalid"), QStringLiteral("Share of invalid lines."),
                                     QStringLiteral("SHARE"), QStringLiteral("0.2"));
    const QCommandLineOption duplicates(QStringLiteral("duplicates"), QStringLiteral("Share of duplicate lines."),
                                        QStringLiteral("SHARE"), QStringLiteral("0.1"));
    const QCommandLineOption existing(QStringLiteral("existing"),
                                      QStringLiteral("Share of the distinct addresses that exist."),
                                      QStringLiteral("SHARE"), QStringLiteral("0.5"));
    const QCommandLineOption form(QStringLiteral("form"), QStringLiteral("text, csv or vcard."),
                                  QStringLiteral("FORM"), QStringLiteral("text"));
    const QCommandLineOption domain(QStringLiteral("domain"), QStringLiteral("Domain pattern, %1 the number."),
                                    QStringLiteral("PATTERN"), QStringLiteral("example%1.com"));
    const QCommandLineOption recipients(QStringLiteral("recipients"),
                                        QStringLiteral("Also write the existing addresses to MAPFILE."),
                                        QStringLiteral("MAPFILE"));
    parser.addOptions({lines, domains, invalid, duplicates, existing, form, domain, recipients});
    parser.addPositionalArgument(QStringLiteral("OUTPUT"), QStringLiteral("The list file to write."));
    // process() answers --help itself and ends the program with an error message on an unknown
    // option.
    parser.process(app);
    // Exactly one OUTPUT is needed; showHelp prints the usage and exits with code 2, the same code
    // as the other usage errors below.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    bench::ListRecipe recipe;
    recipe.lines = parser.value(lines).toLongLong();
    // At least one domain: a DOMAINS of 0 or one that cannot be read becomes 1.
    recipe.domains = std::max(1, parser.value(domains).toInt());
    recipe.invalidShare = parser.value(invalid).toDouble();
    recipe.duplicateShare = parser.value(duplicates).toDouble();
    recipe.existingShare = parser.value(existing).toDouble();
    recipe.domainPattern = parser.value(domain);
    // Form names are compared in lower case, so CSV or VCard work too; text and txt leave
    // recipe.form as ListRecipe sets it.
    const QString f = parser.value(form).toLower();
    if (f == QLatin1String("csv"))
        recipe.form = bench::ListForm::Csv;
    else if (f == QLatin1String("vcard") || f == QLatin1String("vcf"))
        recipe.form = bench::ListForm::VCard;
    else if (f != QLatin1String("text") && f != QLatin1String("txt")) {
        std::fprintf(stderr, "unknown form %s (text, csv or vcard)\n", qPrintable(f));
        return 2;
    }
    // The pattern must carry %1, the place where each domain's number goes.
    if (!recipe.domainPattern.contains(QLatin1String("%1"))) {
        std::fprintf(stderr, "the domain pattern needs %%1\n");
        return 2;
    }

    // counts is filled in by writeAddressList and printed at the end; a failed write exits with 1
    // and prints nothing else.
    bench::ListCounts counts;
    if (!bench::writeAddressList(parser.positionalArguments().constFirst(), recipe, &counts)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(parser.positionalArguments().constFirst()));
        return 1;
    }
    // The recipient map is built from the same recipe and written only when --recipients is given,
    // after the list; if it fails, the list stays written but the exit code is still 1.
    if (parser.isSet(recipients) && !bench::writeRecipients(parser.value(recipients), recipe)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(parser.value(recipients)));
        return 1;
    }
    // Reached only when every requested file was written.
    std::printf("%lld lines: %lld distinct addresses (%lld exist), %lld invalid, %lld duplicates\n",
                counts.lines, counts.fresh, counts.existing, counts.invalid, counts.duplicates);
    return 0;
}
