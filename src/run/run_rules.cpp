// The user's rules: which active rules hold for an address, and what a
// holding rule writes into a row of the list or into the typed address's
// result.

#include "run/verification_run.h"

#include "app/core/exception_log.h"
#include "model/queue_model.h"
#include "model/user_rules.h"
#include "run/run_support.h"


// True only when wildcardSearch reports Holds, so a value that makes no valid pattern and a value
// that does not match both give false here, with nothing reported.
bool VerificationRun::RegexSearch(const QString &address, const QString &value, int mode)
{
    return userrules::wildcardSearch(address, value, mode) == userrules::Outcome::Holds;
}

// Every active rule whose mark decides (valid or bad) and whose condition
// holds is applied, in rule order. A rule with another mark, or whose value
// makes no valid pattern, does not hold; an invalid pattern is reported once.
bool VerificationRun::CheckWithRules(qint64 row, const QString &address, bool apply)
{
    return catchAndLog(
        QStringLiteral("[Dlg_Main] CheckWithRules (method)"), CatchKinds::Common,
        [&] {
            const TextTable &rules = runsupport::settings().CustomRules;
            const qint64 last = rules.rowBound();
            bool held = false;
            // Rules are read from row 1 through rowBound inclusive, so row 0 is never treated as a
            // rule; cells 1 to 4 hold the condition, the value, the mark and the active flag.
            for (qint64 rule = 1; rule <= last; ++rule) {
                // A rule is active only when its fourth cell is exactly "1"; any other text, empty
                // included, skips it.
                if (rules.cell(rule, 4) != QLatin1String("1"))
                    continue;
                const QString mark = rules.cell(rule, 3);
                const bool valid = mark == QLatin1String(userrules::kMarkValid);
                if (!valid && mark != QLatin1String(userrules::kMarkBad))
                    continue;
                const QString value = rules.cell(rule, 2);
                const userrules::Outcome outcome = userrules::conditionHolds(rules.cell(rule, 1), value, address);
                // Invalid patterns are remembered by their value text, so two rules sharing one
                // bad value are reported once, under the number of the first such rule met.
                if (outcome == userrules::Outcome::InvalidPattern) {
                    // Logged as a failure of no listed kind is: its number
                    // and message.
                    if (!invalidRulePatterns.contains(value)) {
                        invalidRulePatterns.insert(value);
                        Log_Exception(QStringLiteral("[Dlg_Main] CheckWithRules (method)"),
                                      unhandledExceptionText(0, QStringLiteral("Invalid rule pattern (rule #%1): %2")
                                                                    .arg(rule)
                                                                    .arg(userrules::patternError(value))));
                    }
                    continue;
                }
                if (outcome != userrules::Outcome::Holds)
                    continue;
                // The loop does not stop at the first holding rule, so every later holding rule is
                // applied as well; with apply false the call only tests, writing and emitting
                // nothing.
                held = true;
                if (apply) {
                    applyRule(row, address, rule, valid);
                    Q_EMIT repaintAsked();
                }
            }
            return held;
        },
        false);
}

// True only for a list row in range whose lookup-outcome cell is the rules text and whose result
// code is "2" or "-2", the pair applyRule writes; row -1 (the typed address) always gives false.
bool VerificationRun::holdsRuleVerdict(qint64 row) const
{
    const QueueListModel &list = queueList();
    if (row < 0 || row >= list.count())
        return false;
    const QString code = list.cell(row, EntryCell::kResultCode);
    return list.cell(row, EntryCell::kLookupOutcome) == Multilingua::kRules()
        && (code == QLatin1String("2") || code == QLatin1String("-2"));
}

void VerificationRun::applyRule(qint64 row, const QString &address, qint64 rule, bool valid)
{
    const QString number = QString::number(rule);
    // The first "%1" in the catalogue text is replaced by the rule number, so rule 3 puts "3"
    // there.
    const QString note = catalogue::replaceFirst(
        valid ? Multilingua::kMarkedAsValidByRule() : Multilingua::kMarkedAsBadByRule(), QStringLiteral("%1"), number);
    // Row -1 is the typed address: the note goes to the single-entry status and signals, the run
    // ends at once, and no list row is touched.
    if (row == -1) {
        Status_SingleEntrySMTPResponse = note;
        ShowLog(QStringLiteral("~ <") + address + QStringLiteral("> ") + note + u'\r', -1);
        Q_EMIT singleResult(note, !valid);
        Q_EMIT singlePicture(valid ? EntryPicture::Icon_OK_Thick : EntryPicture::Icon_KO_Thick);
        Q_EMIT countsChanged();
        Verify_Finish();
        return;
    }
    QueueListModel &list = queueList();
    // Read before the result-code cell is overwritten below: only a row that had no code yet
    // raises Status_Verified_Count, so a second holding rule on the same row does not count it
    // twice.
    const QString before = list.cell(row, EntryCell::kResultCode);
    Entry_Update(row, EntryCell::kLookupOutcome, Multilingua::kRules());
    // For a valid address and rule 7, the progress cell gets the good text, then " (", the first
    // character of the rules text, "7" and ")".
    Entry_Update(row, EntryCell::kProgress,
                 (valid ? Multilingua::kGood() : Multilingua::kBad()) + QStringLiteral(" (")
                     + runsupport::firstCharacter(Multilingua::kRules()) + number + u')');
    list.setTag(row, EntryCell::kVerifierStatus, note);
    Entry_Update(row, EntryCell::kResultCode, valid ? QStringLiteral("2") : QStringLiteral("-2"));
    list.setPicture(row, valid ? EntryPicture::Icon_OK_Thick : EntryPicture::Icon_KO_Thick);
    if (before.isEmpty())
        Status_Verified_Count += 1;
    showProgress();
    Q_EMIT documentChanged();
    // The good or bad count rises only when Entry_Verified returns false for the row's address
    // cell.
    if (!Entry_Verified(list.cell(row, EntryCell::kAddress)))
        (valid ? Good_Count : Bad_Count) += 1;
    Q_EMIT countsChanged();
    Entry_Update(row, EntryCell::kLookupDone, Multilingua::kDone());
    Entry_Update(row, EntryCell::kDetail, note);
    ShowLog(QStringLiteral("~ <") + address
                + (valid ? QStringLiteral("> Marked as valid by rule #") : QStringLiteral("> Marked as bad by rule #"))
                + number + u'\r',
            0);
}
