// Reader-thread scales raise their readings through the platform's connection, and Done ends them.
#include "NativeFixture.h"

#include <SimEndpoint.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The same rate is given to the simulated line and to OpenPort.
constexpr int kBaud = 9600;

// A simulated scale on a pseudo-terminal, paired with a started add-in that has already called
// OpenPort on it. `sim` is declared first, so it is destroyed last, after the add-in that reads it
// is gone.
struct StreamingScale {
    std::unique_ptr<SimEndpoint> sim;
    NativeAddIn addIn;
    std::string port;
    std::string opened;

    StreamingScale(int type, double kg, double price, double cost, SimFault fault = SimFault::None) {
        auto protocol = makeSimProtocol(type);
        SimReading reading;
        reading.weight = kg;
        reading.price = price;
        reading.cost = cost;
        protocol->SetReading(reading);
        protocol->SetFault(fault);
        sim = SimEndpoint::OpenPty(std::move(protocol), kBaud);
        port = sim->SlavePath();
        addIn.Start();
        NativeValues v;
        // Holds OpenPort's return text; the tests expect "0".
        opened =
            addIn.Call("OpenPort", {v.Text(port), NativeValues::Int(kBaud), NativeValues::Int(type)}).retVal;
    }

    // Each round asks the event log for at least `seen` events, one more than the round before,
    // waiting up to 200 ms, and rescans all of them for `data`. The first match decides by its
    // source and message; five seconds without a match give false.
    bool WaitFor(const std::string& data) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (size_t seen = 1; std::chrono::steady_clock::now() < end; ++seen) {
            for (const HostEvent& event :
                 addIn.host.Connection().EventLog().WaitForEvents(seen, std::chrono::milliseconds(200)))
                if (event.data == data)
                    return event.source == "EventScales" && event.message == "NewData";
        }
        return false;
    }
};

} // namespace

TEST(NativeEvents, ReaderScalesRaiseTheirReadingsAsExternalEvents) {
    StreamingScale sbarco(15, 1.234, 150, 185.1);
    ASSERT_EQ(sbarco.opened, "0");
    EXPECT_TRUE(sbarco.WaitFor("  1.234; 150.00; 185.10;"));

    StreamingScale vn220(5, 1.234, 0, 0);
    ASSERT_EQ(vn220.opened, "0");
    EXPECT_TRUE(vn220.WaitFor("1234"));
}

TEST(NativeEvents, DoneEndsTheReadersBeforeItReturns) {
    struct Case {
        int type;
        SimFault fault;
        const char* data; // a reading to see before Done; null when the scale is silent
    };
    const Case cases[] = {
        {15, SimFault::None, "  2.500;  10.00;  25.00;"},
        {15, SimFault::Silent, nullptr},
        {5, SimFault::None, "2500"},
        {5, SimFault::Silent, nullptr},
    };
    for (const Case& c : cases) {
        StreamingScale scale(c.type, 2.5, 10, 25, c.fault);
        ASSERT_EQ(scale.opened, "0") << c.type;
        if (c.data != nullptr) {
            ASSERT_TRUE(scale.WaitFor(c.data)) << c.type;
        }
        // With a silent scale the reader is waiting for bytes when Done comes.
        scale.addIn.host.Done();
        // Counts the events logged by the time Done returns; any reader still running would add
        // more during the 300 ms pause.
        const size_t afterDone = scale.addIn.host.Connection().EventLog().Events().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(scale.addIn.host.Connection().EventLog().Events().size(), afterDone)
            << "no event after Done";
        scale.addIn.host.Close();
        // After Close, every block taken from the host's memory manager must have been freed.
        EXPECT_EQ(scale.addIn.host.Memory().Outstanding(), 0u);
    }
}
