// GoogleTest main for tests without widgets: a QCoreApplication exists so that
// timers, threads with event loops and QStandardPaths behave as in the program.
#include "test_env.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testenv::isolateHome();
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
