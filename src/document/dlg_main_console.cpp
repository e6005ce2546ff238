// The connection log's console: the window shows the lines its run writes
// (VerificationRun::ShowLog, consoleLine).

#include "document/dlg_main.h"

#include "app/core/failures.h"
#include "app/gui/required.h"
#include "run/connection_log.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

void Dlg_Main::Console_AddLine(const QString &line)
{
    catchAndLog(QStringLiteral("[Dlg_Main] ShowLog (method)"), CatchKinds::Common, [&] {
        QPlainTextEdit *console = ED_Log();
        if (!console)
            throw NilObjectException(QStringLiteral("no console"));
        if (Display_InBatch()) {
            // The lines of a display batch go in at its end in one piece; the
            // console is emptied where one line at a time would have emptied
            // it, and only what comes after that is kept.
            DeferredConsole &deferred = m_deferredConsole;
            if (!deferred.active) {
                deferred.active = true;
                deferred.blocks = console->document()->blockCount();
            }
            deferred.text += line;
            deferred.blocks += connectionlog::consoleBreaks(line);
            if (deferred.blocks > connectionlog::kConsoleLineLimit) {
                deferred.text.clear();
                deferred.clear = true;
                deferred.blocks = 1;
            }
            return;
        }
        QTextCursor end(console->document());
        end.movePosition(QTextCursor::End);
        end.insertText(line);
        if (console->document()->blockCount() > connectionlog::kConsoleLineLimit)
            console->clear();
        console->verticalScrollBar()->setValue(console->verticalScrollBar()->maximum());
    });
}

void Dlg_Main::Console_Flush()
{
    if (!m_deferredConsole.active)
        return;
    const DeferredConsole deferred = std::exchange(m_deferredConsole, DeferredConsole());
    QPlainTextEdit &console = requireControl(ED_Log());
    if (deferred.clear)
        console.clear();
    if (!deferred.text.isEmpty()) {
        QTextCursor end(console.document());
        end.movePosition(QTextCursor::End);
        end.insertText(deferred.text);
    }
    console.verticalScrollBar()->setValue(console.verticalScrollBar()->maximum());
}
