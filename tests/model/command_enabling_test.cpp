// The command table of a document window: for each state (idle with and
// without rows, a selection, the single-address page, loading, saving,
// running) what the toolbar, the menus and the single-address page offer.

#include "model/command_enabling.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One state, named, built from the idle list page.
struct State {
    const char *name;
    CommandState state;
};

CommandState listPage(qint64 rows, qint64 selected = 0)
{
    CommandState s;
    s.page = 0;
    s.rows = rows;
    s.selectedRows = selected;
    return s;
}

CommandState singlePage(const char *typed, bool valid, qint64 rows = 0)
{
    CommandState s;
    s.page = 1;
    s.rows = rows;
    s.typedAddressEmpty = std::string(typed).empty();
    s.typedAddressValid = valid;
    return s;
}

template <class F>
CommandState with(CommandState s, F change)
{
    change(s);
    return s;
}

// The toolbar's items in order, as "+" (enabled) or "-":
// Start Stop Reset Import Export Delete Find Help Preferences.
std::string toolbar(const CommandEnabling &e)
{
    std::string t;
    for (const bool on : {e.start, e.stop, e.reset, e.import, e.exportResults, e.remove, e.find, e.help,
                          e.preferences})
        t += on ? '+' : '-';
    return t;
}

// The window's menu items: Import Close Save Verify Export Find FindAgain
// Print Paste, then the Verify item's caption.
std::string menus(const CommandEnabling &e)
{
    std::string t;
    for (const bool on : {e.menuImport, e.menuClose, e.menuSave, e.menuVerify, e.menuExport, e.menuFind,
                          e.menuFindAgain, e.menuPrint, e.menuPaste})
        t += on ? '+' : '-';
    return t + (e.verifyStops ? " Stop" : " Start");
}

// Test, Cancel (back to the list) and the instructions' links.
std::string page(const CommandEnabling &e)
{
    std::string t;
    for (const bool on : {e.testButton, e.cancelButton, e.instructionLinks})
        t += on ? '+' : '-';
    return t;
}

} // namespace

// Every command present: the rules themselves.
TEST(CommandEnablingTest, EachStateOffersWhatCanBeDone)
{
    const auto running = [](CommandState &s) { s.running = true; };
    const auto loading = [](CommandState &s) { s.loading = true; };
    const auto saving = [](CommandState &s) { s.saving = true; };
    const auto listFocusedWithText = [](CommandState &s) {
        s.listFocused = true;
        s.clipboardHasText = true;
    };
    const struct {
        State state;
        const char *toolbar; // Start Stop Reset Import Export Delete Find Help Preferences
        const char *menus;   // Import Close Save Verify Export Find FindAgain Print Paste, caption
        const char *page;    // Test Cancel Links
    } cases[] = {
        {{"idle, empty list", listPage(0)}, "---+---++", "+++--+-+- Start", "-++"},
        {{"idle, rows", listPage(5)}, "+-+++-+++", "++++++-+- Start", "-++"},
        {{"idle, rows, a selection", listPage(5, 2)}, "+-+++++++", "++++++-+- Start", "-++"},
        {{"idle, list focused, text to paste", with(listPage(5), listFocusedWithText)}, "+-+++-+++",
         "++++++-++ Start", "-++"},
        {{"idle, find may go on", with(listPage(5), [](CommandState &s) { s.findNext = true; })}, "+-+++-+++",
         "++++++++- Start", "-++"},
        {{"single page, empty field", singlePage("", false, 5)}, "--++---++", "+++-++-+- Start", "-++"},
        {{"single page, not an address", singlePage("someone@", false)}, "--++-+-++", "+++--+-+- Start", "-++"},
        {{"single page, an address", singlePage("someone@example.org", true)}, "+-++-+-++", "++++-+-+- Start",
         "+++"},
        // A load appends rows: others may be added and Import may replace
        // the list (stopping the load), but no run, sort, removal or print.
        {{"loading", with(listPage(5, 2), loading)}, "---++-+++", "+-+-++--- Start", "-++"},
        {{"loading into an empty list", with(listPage(0), loading)}, "---+---++", "+-+--+--- Start", "-++"},
        {{"saving", with(listPage(5, 2), saving)}, "----+-+++", "----++-+- Start", "-+-"},
        {{"running a list", with(with(listPage(5, 2), running), listFocusedWithText)}, "-+--+--+-",
         "--++++-+- Stop", "---"},
        {{"running a typed address", with(singlePage("someone@example.org", true), running)}, "-+-----+-",
         "--++-+-+- Stop", "---"},
    };
    for (const auto &c : cases) {
        const CommandEnabling e = commandEnabling(c.state.state, CommandAvailability::all());
        EXPECT_EQ(toolbar(e), c.toolbar) << c.state.name;
        EXPECT_EQ(menus(e), c.menus) << c.state.name;
        EXPECT_EQ(page(e), c.page) << c.state.name;
        // The toolbar never offers what its menu item refuses.
        EXPECT_TRUE(!e.start || e.menuVerify) << c.state.name;
        EXPECT_TRUE(!e.import || e.menuImport) << c.state.name;
        EXPECT_TRUE(!e.exportResults || e.menuExport) << c.state.name;
        EXPECT_TRUE(!e.find || e.menuFind) << c.state.name;
        EXPECT_TRUE(!e.preferences || e.menuPreferences) << c.state.name;
        EXPECT_TRUE(!e.help || e.menuSupport) << c.state.name;
    }
}

// A command whose work is not in the program is never offered, in any state.
TEST(CommandEnablingTest, MissingCommandsAreNeverOffered)
{
    CommandAvailability none;
    for (const CommandState &state :
         {listPage(0), listPage(5, 2), with(listPage(5), [](CommandState &s) {
              s.findNext = true;
              s.listFocused = true;
              s.clipboardHasText = true;
          }),
          singlePage("a@b.test", true)}) {
        const CommandEnabling e = commandEnabling(state, none);
        EXPECT_FALSE(e.exportResults || e.menuExport);
        EXPECT_FALSE(e.find || e.menuFind || e.menuFindAgain);
        EXPECT_FALSE(e.help || e.menuSupport);
        EXPECT_FALSE(e.preferences || e.menuPreferences);
        EXPECT_FALSE(e.menuSave || e.menuPrint || e.menuPaste);
        EXPECT_FALSE(e.menuAbout || e.menuCheckForUpdates || e.menuWhatsNew);
    }
    // The window's own commands do not depend on the others.
    const CommandEnabling e = commandEnabling(listPage(5, 1), none);
    EXPECT_TRUE(e.start && e.reset && e.import && e.remove && e.menuImport && e.menuClose && e.menuVerify);
}
