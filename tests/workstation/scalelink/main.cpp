#include "scalelink/ScaleLink.h"
#include "scalelink/ScaleTypes.h"
#include "station/ScaleState.h"
#include "station/WorkstationConfig.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>

// The link's port and timers need an application and its event loop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Started by a test as another workstation: it opens the scale's port as the workstation does, says
    // so, and holds the port until it is killed.
    if (const QByteArray port = qgetenv("SCALELINK_HOLD_PORT"); !port.isEmpty()) {
        ScaleState state;
        WorkstationConfig config;
        ScaleLink link(state, config);
        if (!link.open(QString::fromLocal8Bit(port), ScaleTypeBta60))
            return 1;
        std::puts("open");
        std::fflush(stdout);
        return app.exec();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
