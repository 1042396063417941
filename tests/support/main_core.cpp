/*
 * Runs the core suites under a QCoreApplication, then waits for Qt's pool threads before
 * returning.
 */
#include "ThreadsAtExit.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    int status = 0;
    {
        QCoreApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    WaitForPoolThreadsToEnd();
    return status;
}
