// Corvane: checks lists of e-mail addresses without sending mail.
#include "app/main_app.h"
#include "info/info_install.h"
#include "platform/web_sandbox.h"
#include "program/window_hooks.h"

int main(int argc, char **argv)
{
    // The embedded web views of the web windows share their drawing contexts
    // with the rest of the program; this must be set before the application
    // object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // As root the web engine's sandbox cannot start, and the engine would end
    // the program at the first web window: it runs without it there.
    platform::disableWebSandboxForRoot();
    Main app(argc, argv);
    program::installWindows(app);
    info::installInto(app);
    return app.Run();
}
