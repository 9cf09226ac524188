// Method calls through the Native API: results, outputs, parameter rules and bad input.
#include "NativeFixture.h"

#include <SimEndpoint.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sys/wait.h>

namespace {

// The weight ranges the test accepts for readings from the EMU port. Each bound is widened by 1e-9
// so that doubles printed at an edge, such as 2.999, still count as inside.
bool InEmulatorBands(double kg) {
    const auto between = [&](double low, double high) {
        return kg >= low - 1e-9 && kg <= high + 1e-9;
    };
    return between(0.080, 0.109) || between(2.0, 2.999) || between(19.0, 21.999) || between(95.0, 104.999);
}

// Each description is followed by "|", so one error X gives "X|". An exact match against that text
// also checks that there was only one error.
std::string Errors(const CNativeHost::CallResult& result) {
    std::string text;
    for (const HostError& error : result.errors)
        text += error.description + "|";
    return text;
}

// Runs the built host tool; its standard output, and its exit status.
std::string RunTool(const std::string& arguments, int& status) {
    // stderr is merged into the captured text, so error messages can be searched along with the
    // results.
    const std::string command = std::string(ADDIN_HOST_TOOL) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer{};
    size_t got = 0;
    // The output is read in 4096-byte chunks until fread returns 0 at end of stream.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), got);
    // WEXITSTATUS takes the tool's exit code from the wait status that pclose returns.
    status = WEXITSTATUS(::pclose(pipe));
    return output;
}

} // namespace

TEST(NativeCalls, EmulatorReadingsPriceAndTheFixedAnswers) {
    NativeAddIn addIn;
    addIn.Start();
    NativeValues v;
    EXPECT_EQ(
        addIn.Call("ОткрытьПорт", {v.Text("EMU"), NativeValues::Int(9600), NativeValues::Int(20)}).retVal,
        "0");
    // The method is found by its all-lower-case name, as SETSCALESTYPE below is found by an
    // all-upper-case one, so method names match whatever their letter case.
    EXPECT_EQ(addIn.Call("установитьцену", {v.Text("EMU"), NativeValues::Int(15000)}).retVal, "0");
    for (int i = 0; i < 20; ++i) {
        std::vector<tVariant> params{v.Text("EMU"), v.Text("old"), {}, {}, {}};
        // Method index 5 is called as a function, and the host writes the outputs back into
        // params. The second parameter goes in as the text "old" but comes back as a real, so the
        // paramTypes check shows that the outputs replace what was passed in.
        const auto reading = addIn.host.CallIndex(5, true, params);
        ASSERT_TRUE(reading.ok);
        EXPECT_TRUE(reading.retVal == "0" || reading.retVal == "3") << reading.retVal;
        EXPECT_EQ(reading.paramTypes,
                  (std::vector<TYPEVAR>{VTYPE_PWSTR, VTYPE_R8, VTYPE_R8, VTYPE_R8, VTYPE_I4}));
        EXPECT_TRUE(InEmulatorBands(params[1].dblVal)) << params[1].dblVal;
        // The price, set as 15000, comes back as 150.0.
        EXPECT_DOUBLE_EQ(params[2].dblVal, 150.0);
        // The cost is price times weight, cut to hundredths. For a weight of 0.0871, 150 × 0.0871
        // = 13.065, which cuts to 13.06. The tolerance is a little over 0.01 so that the double
        // arithmetic on either side cannot tip a case over.
        EXPECT_NEAR(params[3].dblVal, std::trunc(150.0 * params[1].dblVal * 100) / 100, 0.0100001);
        EXPECT_TRUE(params[4].lVal == 0 || params[4].lVal == 1);
    }
    // A negative price returns 4, and scale type 3 passed to SETSCALESTYPE returns 5.
    EXPECT_EQ(addIn.Call("SetPrice", {v.Text("EMU"), NativeValues::Int(-5)}).retVal, "4");
    EXPECT_EQ(addIn.Call("SETSCALESTYPE", {NativeValues::Int(3)}).retVal, "5");
    EXPECT_EQ(addIn.Call("PressT", {v.Text("EMU")}).retVal, "0");
    // On a port that was never opened, GetWeight returns 8 and zeroes every output. The port name
    // is echoed back as a quoted text.
    EXPECT_EQ(addIn.Call("GetWeight", {v.Text("nowhere"), {}, {}, {}, {}}).params,
              (std::vector<std::string>{"\"nowhere\"", "0", "0", "0", "0"}));
    EXPECT_EQ(addIn.Call("GetWeight", {v.Text("nowhere"), {}, {}, {}, {}}).retVal, "8");

    // Procedures: ClosePort closes; the others do nothing as procedures, or are refused.
    EXPECT_TRUE(addIn.CallAsProc("PressT", {v.Text("EMU")}).ok);
    // ClosePort is called as a procedure. Afterwards PressT on EMU returns 8, the same answer as
    // for a port that was never opened.
    EXPECT_TRUE(addIn.CallAsProc("закрытьпорт", {v.Text("EMU")}).ok);
    EXPECT_EQ(addIn.Call("PressT", {v.Text("EMU")}).retVal, "8");
    const auto asProc =
        addIn.CallAsProc("OpenPort", {v.Text("EMU"), NativeValues::Int(1), NativeValues::Int(20)});
    EXPECT_FALSE(asProc.ok);
    // OpenPort may only be called as a function; calling it as a procedure fails with one error
    // naming both of its names.
    EXPECT_EQ(Errors(asProc), "Метод OpenPort (ОткрытьПорт) вызывается только как функция|");
    std::vector<tVariant> closeParams{v.Text("EMU")};
    // Index 1 is ClosePort, as the error text confirms; called as a function it is refused because
    // it returns no value.
    const auto asFunc = addIn.host.CallIndex(1, true, closeParams);
    EXPECT_FALSE(asFunc.ok);
    EXPECT_EQ(Errors(asFunc), "Метод ClosePort (ЗакрытьПорт) не возвращает значения|");
    addIn.host.Close();
    // After Close, the host's memory counters must show that the add-in allocated memory and that
    // nothing is still outstanding. ForeignFrees must stay at zero.
    EXPECT_GT(addIn.host.Memory().Allocations(), 0u);
    EXPECT_EQ(addIn.host.Memory().Outstanding(), 0u);
    EXPECT_EQ(addIn.host.Memory().ForeignFrees(), 0u);
}

TEST(NativeCalls, ParameterTypesAcceptedOrRefusedWithTheirMessage) {
    NativeAddIn addIn;
    addIn.Start();
    NativeValues v;
    tVariant i64 = NativeValues::Of(VTYPE_I8);
    i64.llVal = 20;
    tVariant big64 = NativeValues::Of(VTYPE_I8);
    // 2^40 fits in a 64-bit integer but is above the 32-bit range that the error message quotes.
    big64.llVal = 1LL << 40;
    tVariant u32 = NativeValues::Of(VTYPE_UI4);
    // 3000000000 fits in an unsigned 32-bit value but is above 2147483647.
    u32.ulVal = 3000000000u;
    tVariant i2 = NativeValues::Of(VTYPE_I2);
    i2.shortVal = 20;
    tVariant boolean = NativeValues::Of(VTYPE_BOOL);
    boolean.bVal = true;
    const std::string port = "Метод OpenPort (ОткрытьПорт), параметр ";
    struct Case {
        const char* what;
        std::vector<tVariant> params;
        // An empty text means the call must succeed. The loop tells the two kinds of case apart by
        // checking the text's first character.
        const char* error; // empty: accepted
    };
    const Case cases[] = {
        {"all as the platform passes numbers",
         {v.Text("EMU"), NativeValues::Int(9600), NativeValues::Int(20)},
         ""},
        {"whole reals", {v.Text("EMU"), NativeValues::Real(9600.0), NativeValues::Real(20.0)}, ""},
        {"other integer types", {v.Text("EMU"), i64, i2}, ""},
        {"a number as the port", {NativeValues::Int(7), NativeValues::Int(9600), NativeValues::Int(20)}, ""},
        {"a real as the port", {NativeValues::Real(1.5), NativeValues::Int(9600), NativeValues::Int(20)}, ""},
        {"a fraction",
         {v.Text("EMU"), NativeValues::Real(9600.5), NativeValues::Int(20)},
         "2 (скорость): ожидается целое число"},
        {"a text for a number",
         {v.Text("EMU"), v.Text("9600"), NativeValues::Int(20)},
         "2 (скорость): ожидается целое число"},
        {"too big a real",
         {v.Text("EMU"), NativeValues::Real(3e9), NativeValues::Int(20)},
         "2 (скорость): ожидается целое число от -2147483648 до 2147483647"},
        {"too big an integer",
         {v.Text("EMU"), NativeValues::Int(9600), big64},
         "3 (тип весов): ожидается целое число от -2147483648 до 2147483647"},
        {"too big unsigned",
         {v.Text("EMU"), u32, NativeValues::Int(20)},
         "2 (скорость): ожидается целое число от -2147483648 до 2147483647"},
        {"not a number",
         {v.Text("EMU"), NativeValues::Real(std::nan("")), NativeValues::Int(20)},
         "2 (скорость): ожидается целое число"},
        {"undefined port",
         {NativeValues::Of(VTYPE_EMPTY), NativeValues::Int(9600), NativeValues::Int(20)},
         "1 (порт): ожидается строка или число"},
        {"boolean port",
         {boolean, NativeValues::Int(9600), NativeValues::Int(20)},
         "1 (порт): ожидается строка или число"},
        {"date type",
         {v.Text("EMU"), NativeValues::Of(VTYPE_TM), NativeValues::Int(20)},
         "2 (скорость): ожидается целое число"},
        {"null text buffer with a length",
         {[] {
              // A text type whose pointer is null but whose length is 5 must be refused as a port,
              // not read.
              tVariant t = NativeValues::Of(VTYPE_PWSTR);
              t.wstrLen = 5;
              return t;
          }(),
          NativeValues::Int(9600), NativeValues::Int(20)},
         "1 (порт): ожидается строка или число"},
    };
    for (const Case& c : cases) {
        const auto result = addIn.Call("OpenPort", c.params);
        if (*c.error == '\0') {
            EXPECT_TRUE(result.ok) << c.what << ": " << Errors(result);
            EXPECT_EQ(result.retVal, "0") << c.what;
            EXPECT_TRUE(result.errors.empty()) << c.what;
        } else {
            EXPECT_FALSE(result.ok) << c.what;
            // Each refused call must carry exactly one error, with the message prefix built in
            // port followed by the parameter's number, name and rule.
            ASSERT_EQ(result.errors.size(), 1u) << c.what;
            EXPECT_EQ(result.errors[0].description, port + c.error) << c.what;
            EXPECT_EQ(result.errors[0].code, ADDIN_E_FAIL);
            // A nonzero scode is what makes the calling script receive an exception.
            EXPECT_NE(result.errors[0].scode, 0) << "the script gets an exception";
            EXPECT_EQ(result.errors[0].source, "Vesokom");
        }
    }
    // The numbers given as ports became their decimal texts.
    EXPECT_EQ(addIn.Call("PressT", {v.Text("7")}).retVal, "0");
    EXPECT_EQ(addIn.Call("PressT", {v.Text("1.5")}).retVal, "0");
}

TEST(NativeCalls, BadInputNeverCrashesAndLeavesNothingAllocated) {
    NativeAddIn addIn;
    addIn.Start();
    NativeValues v;
    IComponentBase* object = addIn.host.Object();
    // Counts that differ from GetNParams, and no array at all.
    const auto fewer = addIn.Call("OpenPort", {v.Text("EMU"), NativeValues::Int(9600)});
    EXPECT_FALSE(fewer.ok);
    EXPECT_EQ(Errors(fewer), "Метод OpenPort (ОткрытьПорт): ожидается параметров: 3, передано: 2|");
    EXPECT_FALSE(addIn.Call("PressT", {v.Text("EMU"), v.Text("extra")}).ok);
    tVariant ret{};
    // Direct calls with a null parameter array and a nonzero count, a null return slot, method
    // index 99 or -1 must all return false.
    EXPECT_FALSE(object->CallAsFunc(0, &ret, nullptr, 3));
    EXPECT_FALSE(object->CallAsFunc(0, nullptr, nullptr, 0));
    EXPECT_FALSE(object->CallAsFunc(99, &ret, nullptr, 0));
    EXPECT_FALSE(object->CallAsProc(-1, nullptr, 0));
    EXPECT_FALSE(object->CallAsProc(1, nullptr, 1));

    // A text is read by its stated length: what follows it (no terminator) is not part of the name.
    EXPECT_EQ(
        addIn.Call("OpenPort", {v.Unterminated("EMUXYZ", 3), NativeValues::Int(9600), NativeValues::Int(20)})
            .retVal,
        "0");
    // Only the three stated characters became the port name, so EMU is open and EMUXYZ is not (8).
    EXPECT_EQ(addIn.Call("PressT", {v.Text("EMU")}).retVal, "0");
    EXPECT_EQ(addIn.Call("PressT", {v.Text("EMUXYZ")}).retVal, "8");
    // An empty port name still yields a completed call.
    EXPECT_TRUE(addIn.Call("GetWeight", {v.Text(""), {}, {}, {}, {}}).ok);
    // A 100000-character port name can be opened and closed.
    const std::string longName(100000, 'x');
    EXPECT_TRUE(
        addIn.Call("OpenPort", {v.Text(longName), NativeValues::Int(9600), NativeValues::Int(20)}).ok);
    EXPECT_TRUE(addIn.Call("ЗакрытьПорт", {v.Text(longName)}).ok);

    // Names without a terminator within reach are simply not found.
    std::u16string unterminated(1000, u'W');
    // A name with no terminator within the lookup's reach is not found, and neither is the empty
    // name; both give -1.
    EXPECT_EQ(object->FindProp(unterminated.c_str()), -1);
    EXPECT_EQ(object->FindMethod(u""), -1);
    // Null locale and language texts are accepted without effect.
    object->SetLocale(nullptr);
    object->SetUserInterfaceLanguageCode(nullptr);
    EXPECT_TRUE(object->Init(nullptr)) << "a platform without a connection gets no events and no messages";
    // After Init with no connection, a wrong parameter count is still refused.
    EXPECT_FALSE(addIn.Call("OpenPort", {v.Text("EMU")}).ok);
    addIn.host.Close();
    // Even after all this bad input, nothing is left allocated and ForeignFrees stays at zero.
    EXPECT_EQ(addIn.host.Memory().Outstanding(), 0u);
    EXPECT_EQ(addIn.host.Memory().ForeignFrees(), 0u);
}

// Each case runs the real tool against a simulated scale behind a pseudo-terminal, checking the
// OpenPort, GetWeight and ClosePort commands end to end.
TEST(NativeHostTool, ReadsSimulatedScalesWithTheComModesCommands) {
    struct Case {
        int type;
        const char* expected;
    };
    // One text type and one binary type, each on its own pseudo-terminal.
    for (const Case& c : {Case{2, "out[1]=1234  out[2]=0  out[3]=0  out[4]=0"},
                          Case{14, "out[1]=1234  out[2]=10000  out[3]=12340  out[4]=1"}}) {
        auto protocol = makeSimProtocol(c.type);
        SimReading reading;
        reading.weight = 1.234;
        reading.price = 100;
        reading.cost = 123.4;
        protocol->SetReading(reading);
        // The simulator keeps the master side open for the whole loop iteration, so the tool can
        // open the slave path as its port.
        auto sim = SimEndpoint::OpenPty(std::move(protocol), 9600);
        const std::string port = sim->SlavePath();
        int status = -1;
        const std::string output =
            RunTool("--native --library " + std::string(VESOKOM_LIBRARY) + " \"OpenPort " + port + " 9600 " +
                        std::to_string(c.type) + "\" \"GetWeight " + port + "\" \"закрытьпорт " + port + "\"",
                    status);
        // The exit status is checked first, and the full output is printed if any expectation
        // fails.
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("Native API, class Vesokom, version 2000), Init true"), std::string::npos)
            << output;
        EXPECT_NE(output.find("OpenPort(\"" + port + "\", 9600, " + std::to_string(c.type) + ") = 0"),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find("GetWeight(\"" + port + "\") = 0  " + c.expected), std::string::npos) << output;
        EXPECT_NE(output.find("закрытьпорт(\"" + port + "\") done"), std::string::npos) << output;
    }
    int status = -1;
    // "x" is not an integer, so the call is refused. The tool prints the false result with its
    // message.
    const std::string refused =
        RunTool("--native --library " + std::string(VESOKOM_LIBRARY) + " \"OpenPort EMU x 20\"", status);
    EXPECT_NE(
        refused.find("[false: Метод OpenPort (ОткрытьПорт), параметр 2 (скорость): ожидается целое число]"),
        std::string::npos)
        << refused;
    // A refused call is still a normal run, so the tool exits with status 0.
    EXPECT_EQ(status, 0);
}
