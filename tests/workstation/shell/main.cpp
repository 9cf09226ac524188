#include "shell/RussianInterface.h"

#include <QApplication>

#include <gtest/gtest.h>

// Widget tests need one QApplication for the whole run, in the locale the workstation sets up for itself.
int main(int argc, char** argv) {
    prepareRussianLocale();
    QApplication app(argc, argv);
    useRussianLocale(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
