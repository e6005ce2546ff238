#pragma once

// What a document window keeps about its verification run beyond the
// properties every part of the window shares (DocumentState): the run's
// input page and typed address as they were when the run started, the
// attempts of a typed address, and the failures already reported once.
// Main thread only.

#include "run/connection_log.h"

#include <QSet>
#include <QString>

#include <memory>

struct RunControlState {
    // The input page the run was started on (0 the list, 1 the typed
    // address). The end, the cancel and the watchdog act on this page, not on
    // the page shown when they run: switching pages during a run must not
    // turn a single test into a list run.
    int page = 0;
    // The typed address and its mail exchangers, taken when the run started
    // and when its lookup answered; the address field is read-only meanwhile.
    QString singleAddress;
    QString singleExchangers;
    // The attempt number of the typed address's current connection; an error
    // reported with a higher number starts the next attempt.
    qint64 singleAttempt = 0;
    // Rule patterns found invalid; each is reported once per window.
    QSet<QString> invalidRulePatterns;
    // The connection-log file could not be written; reported once until a
    // line reaches it again.
    bool logFileFailing = false;
    // The connection log's file, kept open while lines come.
    std::unique_ptr<connectionlog::Writer> logWriter = std::make_unique<connectionlog::Writer>();
    // The time of the log's lines.
    connectionlog::LineClock logClock;
};
