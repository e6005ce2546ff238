/*
 * Wires the info windows into the application shell. It fills a hook set whose callbacks create or
 * reuse the about and support-chat windows, start an update check, or open a What's New window. It
 * hands that set to the shell and registers the review form as the review prompt's form provider.
 */
#include "info/info_install.h"

#include "app/gui/shell_services.h"
#include "app/gui/review.h"
#include "info/dlg_about.h"
#include "info/dlg_review.h"
#include "info/dlg_support_chat.h"
#include "info/dlg_version_history.h"
#include "info/maker_web_server.h"
#include "info/version_checker.h"
#include "texts/catalogue.h"

namespace info {

void installInto(ShellServices &app)
{
    InfoWindowHooks hooks;
    hooks.showAbout = [] {
        Dlg_About *about = Dlg_About::instance();
        about->show();
        about->raise();
        about->activateWindow();
    };
    hooks.supportChatWindow = []() -> QWidget * { return Dlg_Support_Chat::instance(); };
    hooks.startUpdateCheck = [](bool interactive) {
        cVersionChecker::create()->Check(StoreSKU(), QString::fromLatin1(catalogue::kProductName), interactive);
    };
    hooks.showWhatsNew = [] {
        // The empty older version asks for the notes up to the running version.
        Dlg_VersionHistory::showNew(kStandardButtons::kWhatsNewBtn(), StoreSKU(), QString(),
                                    cVersionChecker::currentVersionText());
    };
    app.setInfoWindows(std::move(hooks));
    moReview::setReviewFormProvider([]() -> QWidget * { return Dlg_Review::instance(); });
}

} // namespace info
