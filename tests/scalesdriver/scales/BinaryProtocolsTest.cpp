// The binary and coded scale types read through the real link: a simulated scale on a pseudo-terminal (or
// loopback TCP) answers, and the scale list drives the scale object as the add-in and the plain exports do.
#include "CScalesManager.h"
#include "IScalesObject.h"
#include "ResultPrinter.h"
#include "ScalesFactory.h"
#include "ScriptedSimProtocol.h"
#include "SimEndpoint.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using enum ScalesResult;

using Bytes = std::vector<std::uint8_t>;
constexpr int kBaud = 9600;
constexpr double kUntouched = -7.0;

Bytes repeated(const Bytes& request, int times) {
    Bytes all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), request.begin(), request.end());
    return all;
}

// Bits per character on the wire: the even-parity types carry a parity bit, type 17 two stop bits.
int bitsPerChar(int type) {
    switch (type) {
    case 0:
    case 10:
        return 11;
    case 17:
        return 12;
    default:
        return 10;
    }
}

struct Outputs {
    ScalesResult result = ScalesResult::Ok;
    double weight = kUntouched;
    double price = kUntouched;
    double cost = kUntouched;
    int stable = -1;
};

// One simulated scale and the list that reads it.
struct SimulatedScale {
    std::unique_ptr<SimEndpoint> sim;
    CScalesManager list;
    std::string name;
    ScalesResult opened = ScalesResult::Ok;

    SimulatedScale(int type, std::unique_ptr<SimProtocol> protocol, bool tcp = false, int leaveConnect = 0) {
        list.SetFactory(CreateScalesObject);
        sim = tcp ? SimEndpoint::ListenTcp(std::move(protocol), kBaud)
                  : SimEndpoint::OpenPty(std::move(protocol), kBaud);
        sim->SetBitsPerChar(bitsPerChar(type));
        name = tcp ? sim->Host() : sim->SlavePath();
        opened = list.AddScales(name.c_str(), tcp ? sim->Port() : kBaud, type, tcp, "1", leaveConnect);
    }
    SimulatedScale(int type, SimReading reading, SimFault fault = SimFault::None, bool tcp = false)
        : SimulatedScale(type, configuredProtocol(type, reading, fault), tcp) {}

    // A streaming scale sends its first frame as soon as the endpoint exists, so the reading and the
    // fault must be in place before then.
    static std::unique_ptr<SimProtocol> configuredProtocol(int type, SimReading reading, SimFault fault) {
        auto protocol = makeSimProtocol(type);
        protocol->SetReading(reading);
        protocol->SetFault(fault);
        return protocol;
    }

    Outputs Weigh() {
        Outputs out;
        out.result = list.GetWeight("1", out.weight, out.price, out.cost, out.stable);
        return out;
    }
};

// Failures name the case instead of dumping its bytes.
template <typename Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

void ExpectOutputs(const Outputs& got, const Outputs& want) {
    EXPECT_EQ(got.result, want.result);
    EXPECT_DOUBLE_EQ(got.weight, want.weight);
    EXPECT_DOUBLE_EQ(got.price, want.price);
    EXPECT_DOUBLE_EQ(got.cost, want.cost);
    EXPECT_EQ(got.stable, want.stable);
}

// The requests as the scales' protocols define them, written out apart from the driver's own tables.
const Bytes kVta5Request{0x00, 0x00, 0x03};
const Bytes kAddressedRequest{0x3C, 0x00, 0x21, 0x3E};
const Bytes kMassakRequest{0x45};
const Bytes kCasRequest{0x05, 0x12};
const Bytes kCasLp16Request{0x01, 0x89};
const Bytes kCamryRequest{0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00};

struct GoodCase {
    const char* name;
    int type;
    SimReading reading;
    Bytes request;
    Outputs want;
    bool tcp = false;
};

class BinaryGoodFrame : public testing::TestWithParam<GoodCase> {};

TEST_P(BinaryGoodFrame, DecodesTheSimulatedReadingAndSendsTheRequestOnce) {
    const GoodCase& c = GetParam();
    SimulatedScale scale(c.type, c.reading, SimFault::None, c.tcp);
    ASSERT_EQ(scale.opened, Ok);
    scale.sim->ClearReceived();
    ExpectOutputs(scale.Weigh(), c.want);
    EXPECT_EQ(scale.sim->Received(), c.request);
}

INSTANTIATE_TEST_SUITE_P(
    Types, BinaryGoodFrame,
    testing::Values(
        // Grams, hundredths per kilogram and hundredths as the scale sends them; always stable.
        GoodCase{"Vta5", 0, {1.234, 120.50, 148.70, false}, kVta5Request, {Ok, 1234, 12050, 14870, 1}},
        GoodCase{"VnACi", 1, {1.234, 0, 0, false}, kAddressedRequest, {Ok, 1234, 0, 0, 0}},
        GoodCase{"VnACiNegative", 1, {-0.5, 0, 0, true}, kAddressedRequest, {Ok, -500, 0, 0, 1}},
        GoodCase{"VnACiHeavy", 1, {1234.5, 0, 0, true}, kAddressedRequest, {Ok, 1234500, 0, 0, 1}},
        GoodCase{"Vn220", 4, {12.345, 0, 0, true}, kAddressedRequest, {Ok, 12345, 0, 0, 1}},
        GoodCase{"Vn220Negative", 4, {-0.5, 0, 0, false}, kAddressedRequest, {Ok, -500, 0, 0, 0}},
        GoodCase{"Massak", 10, {1.5, 0, 0, true}, kMassakRequest, {Ok, 1500, 0, 0, 0}},
        GoodCase{"Cas", 13, {1.5, 120.50, 180.75, true}, kCasRequest, {Ok, 1.5, 120.5, 180.75, 1}},
        GoodCase{"CasUnstable", 13, {-0.25, 10, 0, false}, kCasRequest, {Ok, -0.25, 10, 0, 0}},
        GoodCase{"CasLp16", 14, {2.0, 99.99, 199.98, true}, kCasLp16Request, {Ok, 2000, 9999, 19998, 1}},
        GoodCase{"CasLp16Negative", 14, {-1.0, 0, 0, false}, kCasLp16Request, {Ok, -1000, 0, 0, 0}},
        GoodCase{
            "CasLp16OverTcp", 14, {0.75, 50, 37.5, true}, kCasLp16Request, {Ok, 750, 5000, 3750, 1}, true},
        GoodCase{"Camry", 17, {0.125, 120.50, 15.06, false}, kCamryRequest, {Ok, 0.125, 120.5, 15.06, 1}},
        GoodCase{"Ocs", 18, {1.05, 0, 0, true}, {}, {Ok, 1.05, 0, 0, 1}},
        GoodCase{"OcsNegative", 18, {-1.05, 0, 0, false}, {}, {Ok, -1.05, 0, 0, 0}},
        GoodCase{"OcsHeavy", 18, {123.4, 0, 0, true}, {}, {Ok, 123.4, 0, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// A streamed type-18 frame with its check byte computed.
Bytes ocs(std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5, std::uint8_t b6,
          std::uint8_t status) {
    Bytes frame{0x7F, 0x00, b2, b3, b4, b5, b6, status, 0x00};
    for (int i = 2; i <= 8; ++i)
        frame[1] ^= frame[i];
    return frame;
}

Bytes withZeros(Bytes head, std::size_t size) {
    head.resize(size, 0x00);
    return head;
}

// The characters of a frame written in groups separated by "|".
Bytes text(std::string_view groups) {
    Bytes frame;
    for (char c : groups)
        if (c != '|')
            frame.push_back(static_cast<std::uint8_t>(c));
    return frame;
}

// A type-13 frame: ACK SOH STX, cost (8), three spare, stability letter, weight (7), five spare, price (8),
// one spare, ETX EOT.
Bytes cas(std::string_view cost, char stability, std::string_view weight, std::string_view price) {
    Bytes frame{0x06, 0x01, 0x02};
    const auto add = [&](std::string_view part) {
        frame.insert(frame.end(), part.begin(), part.end());
    };
    add(cost);
    add("   ");
    frame.push_back(static_cast<std::uint8_t>(stability));
    add(weight);
    add(" kg  ");
    add(price);
    frame.insert(frame.end(), {' ', 0x03, 0x04});
    return frame;
}

struct LiteralCase {
    const char* name;
    int type;
    Bytes frame;
    Outputs want;
};

class BinaryLiteralFrame : public testing::TestWithParam<LiteralCase> {};

TEST_P(BinaryLiteralFrame, DecodesExactly) {
    const LiteralCase& c = GetParam();
    // The reply goes out whenever a request ends; type 18 has none, so its frame is streamed.
    static const std::map<int, Bytes> triggers = {{0, {0x03}},
                                                  {1, {0x3E}},
                                                  {4, {0x3E}},
                                                  {10, {0x45}},
                                                  {13, {0x12}},
                                                  {14, {0x89}},
                                                  {17, {0x03, 0x00, 0x00, 0x00, 0x00, 0x00}}};
    std::unique_ptr<SimProtocol> protocol;
    if (c.type == 18)
        protocol = ScriptedSimProtocol::Streaming(c.frame, 20);
    else
        protocol = std::make_unique<ScriptedSimProtocol>(c.frame, triggers.at(c.type));
    SimulatedScale scale(c.type, std::move(protocol));
    ASSERT_EQ(scale.opened, Ok);
    ExpectOutputs(scale.Weigh(), c.want);
}

constexpr double U = kUntouched;

INSTANTIATE_TEST_SUITE_P(
    Frames, BinaryLiteralFrame,
    testing::Values(
        // Raw digits, least significant first: weight 001234, price 012050, cost 014870.
        LiteralCase{"Vta5DigitOrder",
                    0,
                    {4, 3, 2, 1, 0, 0, 0, 5, 0, 2, 1, 0, 0, 7, 8, 4, 1, 0},
                    {Ok, 1234, 12050, 14870, 1}},
        // Cost equal to weight is taken only when price x weight confirms it.
        LiteralCase{"Vta5EqualCostConfirmed",
                    0,
                    {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0},
                    {Ok, 1000, 1000, 1000, 1}},
        LiteralCase{"Vta5EqualCostRefused",
                    0,
                    {0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
                    {LinkFailed, U, U, U, 1}},
        // Blanks, a minus sign and digits to the end; anything else in the six characters is no weight.
        LiteralCase{"VnACiMinusAfterBlank",
                    1,
                    {0x3C, 0x00, ' ', '-', '1', '2', '3', '4', 0x01, 0x3E},
                    {Ok, -123400, 0, 0, 0}},
        LiteralCase{"VnACiMinusInTheMiddle",
                    1,
                    {0x3C, 0x00, '1', '2', '-', '3', '4', '5', 0x07, 0x3E},
                    {NoAnswer, 0, 0, 0, 0}},
        LiteralCase{
            "VnACiPoint", 1, {0x3C, 0x00, ' ', '1', '.', '2', '3', '4', 0x00, 0x3E}, {NoAnswer, 0, 0, 0, 0}},
        // Nothing but a minus sign is no number: a failed reading, not a weight of zero.
        LiteralCase{"VnACiMinusOnly",
                    1,
                    {0x3C, 0x00, '1', '2', '3', '4', '5', '-', 0x04, 0x3E},
                    {NoAnswer, 0, 0, 0, 0}},
        LiteralCase{"Vn220Code3", 4, {0x3C, 0x00, 0x02, 0x46, 0x80, 0x03, 0x3E}, {Ok, 24680, 0, 0, 0}},
        LiteralCase{
            "Vn220NegativeStable", 4, {0x3C, 0x00, 0x02, 0x46, 0x80, 0x27, 0x3E}, {Ok, -24680, 0, 0, 1}},
        LiteralCase{"Vn220Code0", 4, {0x3C, 0x00, 0x02, 0x46, 0x80, 0x00, 0x3E}, {Ok, 24680000, 0, 0, 0}},
        LiteralCase{
            "Vn220BlanksAsZeros", 4, {0x3C, 0x00, 0xFD, 0x12, 0x34, 0x02, 0x3E}, {Ok, 12340, 0, 0, 0}},
        LiteralCase{"MassakMinusOne", 10, {0xFF, 0xFF}, {Ok, -1, 0, 0, 0}},
        LiteralCase{"MassakPositive", 10, {0xE8, 0x03}, {Ok, 1000, 0, 0, 0}},
        LiteralCase{"Cas", 13, cas("  180.75", 'S', "  1.500", "  120.50"), {Ok, 1.5, 120.5, 180.75, 1}},
        // Each field is blank or wholly a number right-aligned in it; a frame with any other is damaged.
        LiteralCase{"CasFieldsThatAreNoWholeNumbers",
                    13,
                    cas(" 12.3 kg", 'U', " - 0.5 ", "1 000.00"),
                    {NoAnswer, 0, 0, 0, 0}},
        LiteralCase{
            "CasSignAndPointOnly", 13, cas("  180.75", 'S', "   -.  ", "  120.50"), {NoAnswer, 0, 0, 0, 0}},
        // A blank field is the scale's error answer; the other fields are still delivered.
        LiteralCase{"CasMissingWeight",
                    13,
                    cas("  180.75", 'S', "       ", "  120.50"),
                    {ErrorStatus, 0, 120.5, 180.75, 1}},
        LiteralCase{"CasLp16", 14, withZeros({0x01, 0x80, 0xAA, 0x40, 0xE8, 0x03}, 18), {Ok, 1000, 0, 0, 1}},
        LiteralCase{"CasLp16NegativeStatusC0",
                    14,
                    withZeros({0x01, 0x80, 0xAA, 0xC0, 0xE8, 0x03}, 18),
                    {Ok, -1000, 0, 0, 1}},
        LiteralCase{
            "CasLp16SignedPriceAndCost",
            14,
            withZeros({0x01, 0x80, 0xAA, 0x00, 0xFF, 0xFF, 0x39, 0x30, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF},
                      18),
            {Ok, 65535, 12345, -1, 0}},
        LiteralCase{"CasLp16ErrorStatus",
                    14,
                    withZeros({0x01, 0x80, 0xAA, 0x41, 0xE8, 0x03}, 18),
                    {ErrorStatus, 0, 0, 0, 0}},
        // ASCII digits least significant first: 000125 g, 12050 and 015015 hundredths.
        LiteralCase{"CamryDigitOrder", 17, text("521000|05021|510510"), {Ok, 0.125, 120.5, 150.15, 1}},
        // Each group: blanks above its digits. A byte that is neither is no reading.
        LiteralCase{"CamryBlankPadding", 17, text("521   |0502 |10510 "), {Ok, 0.125, 20.5, 15.01, 1}},
        LiteralCase{"CamryLetterInCost", 17, text("521000|05021|10510x"), {NoAnswer, U, U, U, 1}},
        // Display 0 0 1. 0 5 from byte 6 down: the shifted 1 carries the point.
        LiteralCase{"OcsShiftedDigit", 18, ocs('5', '0', '!', '0', '0', 0x01), {Ok, 1.05, 0, 0, 1}},
        LiteralCase{"OcsMinusAndShiftedNine", 18, ocs('5', '(', '-', ' ', ' ', 0x00), {Ok, -9.5, 0, 0, 0}},
        // Frames whose framing and check pass but whose fixed characters are noise answer 3, never a weight.
        LiteralCase{"Vta5ByteAboveNine",
                    0,
                    {4, 3, 2, 1, 0, 0, 0, 5, 0, 2, 1, 0, 0, 7, 8, 4, 1, 0x3A},
                    {NoAnswer, U, U, U, 1}},
        LiteralCase{"VnACiLetterInWeight",
                    1,
                    {0x3C, 0x00, '1', '2', 'A', '4', '5', '6', 0x04, 0x3E},
                    {NoAnswer, 0, 0, 0, 0}},
        LiteralCase{"CamryLetterInWeight", 17, text("52x000|05021|510510"), {NoAnswer, U, U, U, 1}},
        LiteralCase{"CamryBlankWeight", 17, text("      |05021|510510"), {NoAnswer, U, U, U, 1}},
        LiteralCase{"OcsLetterOnDisplay", 18, ocs('5', '0', 'A', '0', '0', 0x01), {NoAnswer, 0, 0, 0, 0}},
        LiteralCase{"OcsTwoPoints", 18, ocs('5', '!', '!', '0', '0', 0x01), {NoAnswer, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    int type;
    SimFault fault;
    Outputs want;
    Bytes requests; // everything the scale received: one request per attempt made
};

class BinaryBadFrame : public testing::TestWithParam<BadCase> {};

TEST_P(BinaryBadFrame, IsRejected) {
    const BadCase& c = GetParam();
    SimulatedScale scale(c.type, SimReading{1.5, 20, 30, true}, c.fault);
    ASSERT_EQ(scale.opened, Ok);
    scale.sim->ClearReceived();
    ExpectOutputs(scale.Weigh(), c.want);
    EXPECT_EQ(scale.sim->Received(), c.requests);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BinaryBadFrame,
    testing::Values(
        // A refused frame in the last attempt reports 1; the caller's values stay.
        BadCase{
            "Vta5Inconsistent", 0, SimFault::Garbage, {LinkFailed, U, U, U, 1}, repeated(kVta5Request, 3)},
        BadCase{"VnACiWrongEnd",
                1,
                SimFault::BrokenCheck,
                {NoAnswer, 0, 0, 0, 0},
                repeated(kAddressedRequest, 3)},
        BadCase{"VnACiLeadingJunk", 1, SimFault::Shifted, {Ok, 1500, 0, 0, 1}, kAddressedRequest},
        // Stability is taken from every complete frame, even one then refused.
        BadCase{"Vn220WrongEnd",
                4,
                SimFault::BrokenCheck,
                {NoAnswer, 0, 0, 0, 1},
                repeated(kAddressedRequest, 3)},
        // The weighing ends at the first half-byte that is no digit and no blank.
        BadCase{"Vn220HalfByteTen", 4, SimFault::Garbage, {NoAnswer, 0, 0, 0, 1}, kAddressedRequest},
        BadCase{
            "MassakCutShort", 10, SimFault::BrokenCheck, {NoAnswer, U, U, U, 0}, repeated(kMassakRequest, 3)},
        BadCase{"CasWrongEtx", 13, SimFault::BrokenCheck, {NoAnswer, 0, 0, 0, 0}, repeated(kCasRequest, 3)},
        BadCase{"CasMissingField", 13, SimFault::ErrorStatus, {ErrorStatus, 0, 20, 30, 1}, kCasRequest},
        BadCase{"CasLp16WrongHeader",
                14,
                SimFault::BrokenCheck,
                {NoAnswer, 0, 0, 0, 0},
                repeated(kCasLp16Request, 3)},
        BadCase{"CasLp16ErrorStatus", 14, SimFault::ErrorStatus, {ErrorStatus, 0, 0, 0, 0}, kCasLp16Request},
        BadCase{
            "CamryCutShort", 17, SimFault::BrokenCheck, {NoAnswer, U, U, U, 1}, repeated(kCamryRequest, 3)},
        BadCase{"OcsBrokenCheckByte", 18, SimFault::BrokenCheck, {NoAnswer, 0, 0, 0, 0}, {}},
        BadCase{"OcsNoNumberOnDisplay", 18, SimFault::Garbage, {NoAnswer, 0, 0, 0, 0}, {}},
        BadCase{"OcsShiftedStreamResynchronises", 18, SimFault::Shifted, {Ok, 1.5, 0, 0, 1}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BinaryPackedDecimal, HalfByteTenClosesAKeptLink) {
    SimulatedScale scale(4, makeSimProtocol(4), false, 1);
    scale.sim->SetFault(SimFault::Garbage);
    ASSERT_EQ(scale.opened, Ok);
    ASSERT_EQ(scale.list.FindScales("1")->GetLinkState(), IScalesLink::kLinkOpen);
    EXPECT_EQ(scale.Weigh().result, NoAnswer);
    EXPECT_EQ(scale.list.FindScales("1")->GetLinkState(), IScalesLink::kLinkClosed);

    // The next weighing opens the line again.
    scale.sim->SetFault(SimFault::None);
    scale.sim->SetReading({0.75, 0, 0, true});
    ExpectOutputs(scale.Weigh(), {Ok, 750, 0, 0, 1});
}

struct CommandCase {
    const char* name;
    int type;
    ScalesResult (*command)(CScalesManager&);
    ScalesResult result;
    Bytes sent;
};

class BinaryCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(BinaryCommand, WritesItsBytes) {
    const CommandCase& c = GetParam();
    SimulatedScale scale(c.type, SimReading{});
    ASSERT_EQ(scale.opened, Ok);
    scale.sim->ClearReceived();
    EXPECT_EQ(c.command(scale.list), c.result);
    scale.sim->WaitReceived(c.sent.size(), 1000);
    EXPECT_EQ(scale.sim->Received(), c.sent);
}

const Bytes kPrice54321{0x00, 0x00, 0x02, 0x01, 0x02, 0x03, 0x04, 0x05, 0x00};

INSTANTIATE_TEST_SUITE_P(
    Commands, BinaryCommand,
    testing::Values(
        CommandCase{"Vta5Tare", 0, [](CScalesManager& l) { return l.PressT("1"); }, Ok, {0x00, 0x00, 0x01}},
        // The price goes twice; only its five lowest digits fit the command.
        CommandCase{"Vta5PriceTwice", 0, [](CScalesManager& l) { return l.SetPrice("1", 54321); }, Ok,
                    repeated(kPrice54321, 2)},
        CommandCase{"Vta5PriceLowestFiveDigits", 0,
                    [](CScalesManager& l) { return l.SetPrice("1", 7654321); }, Ok, repeated(kPrice54321, 2)},
        CommandCase{"Vta5PriceZero", 0, [](CScalesManager& l) { return l.SetPrice("1", 0); }, Ok,
                    repeated({0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 2)},
        CommandCase{
            "Vta5NegativePrice", 0, [](CScalesManager& l) { return l.SetPrice("1", -1); }, NegativePrice, {}},
        CommandCase{
            "VnACiTare", 1, [](CScalesManager& l) { return l.PressT("1"); }, Ok, {0x3C, 0x00, 0x54, 0x3E}},
        CommandCase{
            "Vn220Tare", 4, [](CScalesManager& l) { return l.PressT("1"); }, Ok, {0x3C, 0x00, 0x54, 0x3E}},
        CommandCase{"CasLp16NoTare", 14, [](CScalesManager& l) { return l.PressT("1"); }, NotSupported, {}},
        CommandCase{
            "VnACiNoPrice", 1, [](CScalesManager& l) { return l.SetPrice("1", 100); }, NotSupported, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BinaryCommandDirect, NegativePriceNeverReachesTheScale) {
    SimulatedScale scale(0, SimReading{});
    scale.sim->ClearReceived();
    EXPECT_EQ(scale.list.FindScales("1")->SetPrice(-5), NegativePrice);
    EXPECT_TRUE(scale.sim->Received().empty());
}

} // namespace
