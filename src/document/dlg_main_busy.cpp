// What the document window's state refuses: the one test behind every
// command that adds to, replaces, reorders or removes from the list, starts
// a run or writes the document, and behind the enabling of those commands.
//
// The workers of a run and the sort before it hold row numbers: a list that
// changes under them would let a result land on another address. A save
// reads the whole list. A load appends rows while it runs: other loads may
// add beside it, and replacing the list stops it, but nothing may reorder or
// remove rows under it, no run starts before it ends, and nothing prints the
// list before it is whole.

#include "document/dlg_main.h"

#include "lookup/lookup_slot.h"
#include "smtp/verifier.h"

bool Dlg_Main::List_RefusesChange(ListChange change) const
{
    // A stop that still marks its rows is part of the run.
    const bool running = RunControl.Status_Processing || RunControl.Status_Sorting || RunControl.cancelAtWork;
    const bool saving = Status_Saving_Document;
    const bool loading = Status_LoadingDocument || Loading_isRunning();
    switch (change) {
    case ListChange::Add:
    case ListChange::Replace:
        return running || saving;
    case ListChange::Reorder:
    case ListChange::Remove:
    case ListChange::Run:
        return running || saving || loading;
    case ListChange::Save:
        return saving;
    case ListChange::Print:
        return loading;
    }
    return true;
}

void Dlg_Main::Workers_DeliverLateReports()
{
    if (RunControl.Status_Processing || RunControl.Status_Sorting || RunControl.cancelAtWork)
        return;
    for (const std::unique_ptr<cLookUp> &slot : RunControl.Lookup) {
        if (slot)
            slot->queue().deliverPending();
    }
    for (const std::unique_ptr<cVerifier> &slot : RunControl.MailVerifier) {
        if (slot)
            slot->queue().deliverPending();
    }
}
