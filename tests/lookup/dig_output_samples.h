/*
 * Holds captured dig replies as string constants, so the parsing tests run without a DNS server.
 * The samples are a two-record MX answer, one led by a CNAME, an NXDOMAIN reply with no answer
 * section, and the error text printed when no server answers. Each keeps dig's real layout:
 * tab-separated answer lines between a ";; ANSWER SECTION:" header and the next blank line.
 * withAnswers builds further cases by swapping kTwoMx's answer lines for others, so the rest of
 * the reply stays that of the two-record sample.
 */
#pragma once

// Outputs of `dig` (BIND 9.18) captured against a loopback dnsmasq.

#include <QString>

namespace digsample {

// "dig @127.53.1.2 a.test mx": two MX records, preference 5 listed first.
inline const QString kTwoMx = QStringLiteral(
    "\n"
    "; <<>> DiG 9.18.49-1~deb12u3-Debian <<>> @127.53.1.2 a.test mx\n"
    "; (1 server found)\n"
    ";; global options: +cmd\n"
    ";; Got answer:\n"
    ";; ->>HEADER<<- opcode: QUERY, status: NOERROR, id: 34266\n"
    ";; flags: qr aa rd ra; QUERY: 1, ANSWER: 2, AUTHORITY: 0, ADDITIONAL: 1\n"
    "\n"
    ";; OPT PSEUDOSECTION:\n"
    "; EDNS: version: 0, flags:; udp: 1232\n"
    ";; QUESTION SECTION:\n"
    ";a.test.\t\t\t\tIN\tMX\n"
    "\n"
    ";; ANSWER SECTION:\n"
    "a.test.\t\t\t0\tIN\tMX\t5 mx2.a.test.\n"
    "a.test.\t\t\t0\tIN\tMX\t10 mx1.a.test.\n"
    "\n"
    ";; Query time: 0 msec\n"
    ";; SERVER: 127.53.1.2#53(127.53.1.2) (UDP)\n"
    ";; WHEN: Sun Dec 13 19:20:48 UTC 2026\n"
    ";; MSG SIZE  rcvd: 87\n"
    "\n");

// "dig @127.53.1.2 alias.test mx": a CNAME to a.test, then a.test's records.
inline const QString kCname = QStringLiteral(
    "\n"
    "; <<>> DiG 9.18.49-1~deb12u3-Debian <<>> @127.53.1.2 alias.test mx\n"
    "; (1 server found)\n"
    ";; global options: +cmd\n"
    ";; Got answer:\n"
    ";; ->>HEADER<<- opcode: QUERY, status: NOERROR, id: 54156\n"
    ";; flags: qr aa rd ra; QUERY: 1, ANSWER: 3, AUTHORITY: 0, ADDITIONAL: 1\n"
    "\n"
    ";; OPT PSEUDOSECTION:\n"
    "; EDNS: version: 0, flags:; udp: 1232\n"
    ";; QUESTION SECTION:\n"
    ";alias.test.\t\t\tIN\tMX\n"
    "\n"
    ";; ANSWER SECTION:\n"
    "alias.test.\t\t0\tIN\tCNAME\ta.test.\n"
    "a.test.\t\t\t0\tIN\tMX\t5 mx2.a.test.\n"
    "a.test.\t\t\t0\tIN\tMX\t10 mx1.a.test.\n"
    "\n"
    ";; Query time: 0 msec\n"
    ";; SERVER: 127.53.1.2#53(127.53.1.2) (UDP)\n"
    ";; WHEN: Sun Dec 13 19:20:48 UTC 2026\n"
    ";; MSG SIZE  rcvd: 111\n"
    "\n");

// "dig @127.53.1.2 nx.test mx": NXDOMAIN, no answer section.
inline const QString kNxDomain = QStringLiteral(
    "\n"
    "; <<>> DiG 9.18.49-1~deb12u3-Debian <<>> @127.53.1.2 nx.test mx\n"
    "; (1 server found)\n"
    ";; global options: +cmd\n"
    ";; Got answer:\n"
    ";; ->>HEADER<<- opcode: QUERY, status: NXDOMAIN, id: 40627\n"
    ";; flags: qr rd ra; QUERY: 1, ANSWER: 0, AUTHORITY: 0, ADDITIONAL: 1\n"
    "\n"
    ";; OPT PSEUDOSECTION:\n"
    "; EDNS: version: 0, flags:; udp: 1232\n"
    ";; QUESTION SECTION:\n"
    ";nx.test.\t\t\tIN\tMX\n"
    "\n"
    ";; Query time: 0 msec\n"
    ";; SERVER: 127.53.1.2#53(127.53.1.2) (UDP)\n"
    ";; WHEN: Sun Dec 13 19:20:48 UTC 2026\n"
    ";; MSG SIZE  rcvd: 36\n"
    "\n");

// "dig @127.53.1.3 x.test mx" with nothing listening: exit code 9.
inline const QString kNoServer = QStringLiteral(
    ";; communications error to 127.53.1.3#53: connection refused\n"
    ";; communications error to 127.53.1.3#53: connection refused\n"
    ";; communications error to 127.53.1.3#53: connection refused\n"
    "\n"
    "; <<>> DiG 9.18.49-1~deb12u3-Debian <<>> @127.53.1.3 x.test mx\n"
    "; (1 server found)\n"
    ";; global options: +cmd\n"
    ";; no servers could be reached\n");

// kTwoMx with its answer lines replaced.
inline QString withAnswers(const QString &answerLines)
{
    // The copy is edited, so kTwoMx itself stays the same for every other test.
    QString out = kTwoMx;
    // The search text must match both answer lines exactly, tabs included, or nothing is replaced
    // and the two-record reply comes back unchanged. The header's ANSWER count and message size
    // are left as they were, so only answer-line parsing can rely on the result. For example,
    // passing "a.test.\t0\tIN\tMX\t10 x.test.\n" leaves one answer line, followed by the blank
    // line that closes the section.
    out.replace(QStringLiteral("a.test.\t\t\t0\tIN\tMX\t5 mx2.a.test.\n"
                               "a.test.\t\t\t0\tIN\tMX\t10 mx1.a.test.\n"),
                answerLines);
    // An empty answerLines gives a NOERROR reply whose answer section holds only its header and
    // the closing blank line.
    return out;
}

} // namespace digsample
