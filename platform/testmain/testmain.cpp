/*
 * Runs the linked tests while one Qt application object lives.
 */
#include <gtest/gtest.h>

#ifdef SCOPIX_TEST_GUI
#include <QApplication>
using TestApp = QApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already taken its own flags out of argv.
    TestApp app(argc, argv);
    return RUN_ALL_TESTS();
}
