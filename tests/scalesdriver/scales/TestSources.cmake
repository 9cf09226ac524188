# The scale layer's test sources, named once for the test build and for the ThreadSanitizer build.
set(scales_test_files
    AnswerMatchingTest.cpp
    BinaryProtocolsTest.cpp
    CProfileFileTest.cpp
    EventTextTest.cpp
    FakeLink.h
    FrameCollectorTest.cpp
    FreshnessTest.cpp
    LinkTest.cpp
    PolledExchangeTest.cpp
    ReaderThreadScalesTest.cpp
    ScalesEmulyatorTest.cpp
    ScalesManagerTest.cpp
    TestScales.h
    TextProtocolsTest.cpp)
