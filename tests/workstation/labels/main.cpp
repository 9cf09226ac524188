#include <QGuiApplication>

#include <gtest/gtest.h>

// Rendering needs fonts and a paint engine, so the tests run inside a (normally offscreen) application.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
