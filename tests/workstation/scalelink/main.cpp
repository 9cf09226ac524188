#include <QCoreApplication>

#include <gtest/gtest.h>

// The link's port and timers need an application and its event loop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
