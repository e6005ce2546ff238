// Corvane: checks lists of e-mail addresses without sending mail.
#include "app/main_app.h"

int main(int argc, char **argv)
{
    Main app(argc, argv);
    return app.Run();
}
