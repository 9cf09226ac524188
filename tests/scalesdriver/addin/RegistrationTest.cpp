// Registration into the registry file, creation by ProgID, unregistration; also through the tool.
#include "DriverFixture.h"

#include <CRegistryFile.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// The class's key under CLSID. The tests look under it for ProgID, VersionIndependentProgID and
// InprocServer32, and expect it gone after unregistering.
const std::string kClassKey = "HKEY_CLASSES_ROOT\\CLSID\\{59F3FE91-3C6F-4B1A-A140-1376B390ABE7}";
// Two keys of other classes, one of them under CLSID. They are seeded into the registry file
// before every test, so the tests can check that registering and unregistering leave them in
// place.
const std::string kForeign =
    "[HKEY_CLASSES_ROOT\\Other.Class]\n@=\"Other\"\n"
    "[HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-000000000001}]\n@=\"Other\"\n";

// Each test gets its own registry file inside the driver's folder, which VESOKOM_REGISTRY points
// to. The file is seeded with kForeign, and the library is already loaded when the test body
// starts.
class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        // The variable is set with overwrite enabled, before any export is called. The tests that
        // change it later show that registration reads it at call time, not at load.
        m_registry = m_addIn.driver.Folder() + "/config/classes.reg";
        ::setenv("VESOKOM_REGISTRY", m_registry.c_str(), 1);
        // The config folder is created first, so the seed file can be written into it.
        std::filesystem::create_directories(m_addIn.driver.Folder() + "/config");
        m_addIn.driver.WriteFile("config/classes.reg", kForeign);
        std::string error;
        // An ASSERT in SetUp skips the test body if the library fails to load; the loader's
        // message is printed.
        ASSERT_TRUE(m_addIn.host.LoadLibrary(m_addIn.driver.LibraryPath(), CLSID_Vesokom, error)) << error;
    }
    // Unsetting the variable keeps later tests in the same process from writing into this
    // fixture's file.
    void TearDown() override { ::unsetenv("VESOKOM_REGISTRY"); }

    // The file is parsed again on each call, so the result reflects the last write. A parse
    // failure is only an EXPECT, so the test goes on and the lookups on the returned registry then
    // fail.
    CRegistryFile Registry() const {
        CRegistryFile registry;
        std::string error;
        EXPECT_TRUE(registry.Load(m_registry, error)) << error;
        return registry;
    }

    HostedAddIn m_addIn;
    std::string m_registry;
};

// The tool's output; run in `folder` when one is given.
std::string RunTool(const std::string& arguments, const std::string& folder = {}) {
    // The folder is wrapped in single quotes, and stderr is merged into the captured text, so the
    // tool's error messages can be searched too.
    const std::string command =
        (folder.empty() ? "" : "cd '" + folder + "' && ") + ADDIN_HOST_TOOL + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    // fgets returns at most 511 characters at a time; longer lines arrive in pieces and are joined
    // unchanged. If popen fails, the output stays empty and the searches fail instead of crashing.
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    if (pipe != nullptr)
        ::pclose(pipe);
    return output;
}

} // namespace

TEST_F(Registration, RegisterCreateByProgIdUnregister) {
    auto registerServer = m_addIn.Export<PFN_DllRegisterServer>("DllRegisterServer");
    auto unregisterServer = m_addIn.Export<PFN_DllUnregisterServer>("DllUnregisterServer");
    ASSERT_EQ(registerServer(), S_OK);
    ASSERT_EQ(registerServer(), S_OK) << "registering twice is harmless";
    CRegistryFile registry = Registry();
    EXPECT_EQ(registry.Value("HKEY_CLASSES_ROOT\\AddIn.Vesokom"), "Vesokom Class");
    EXPECT_EQ(registry.Value("HKEY_CLASSES_ROOT\\AddIn.Vesokom.1\\CLSID"),
              "{59F3FE91-3C6F-4B1A-A140-1376B390ABE7}");
    EXPECT_EQ(registry.Value(kClassKey + "\\ProgID"), "AddIn.Vesokom.1");
    EXPECT_EQ(registry.Value(kClassKey + "\\VersionIndependentProgID"), "AddIn.Vesokom");
    // The stored server path is compared with the canonical path of the library, so registration
    // writes the resolved absolute path.
    EXPECT_EQ(registry.Value(kClassKey + "\\InprocServer32"),
              std::filesystem::canonical(m_addIn.driver.LibraryPath()).string());
    // ThreadingModel is a named value under InprocServer32, read by giving the value name as the
    // second argument.
    EXPECT_EQ(registry.Value(kClassKey + "\\InprocServer32", "ThreadingModel"), "both");

    // The class is looked up by the version-independent ProgID, the versioned ProgID and the CLSID
    // in lower case. The third name therefore shows that a CLSID is found whatever its letter
    // case. A fresh host is used each time.
    for (const char* name : {"AddIn.Vesokom", "AddIn.Vesokom.1", "{59f3fe91-3c6f-4b1a-a140-1376b390abe7}"}) {
        CAddInHost host;
        std::string error;
        ASSERT_TRUE(host.LoadRegistered(m_registry, name, error)) << name << ": " << error;
        ASSERT_TRUE(host.CreateObject(error)) << error;
        EXPECT_EQ(host.Init(), S_OK);
        CAddInHost::CallResult result;
        ASSERT_TRUE(host.Call("ОткрытьПорт", {CVariant::Text("COM1"), CVariant::Int(9600), CVariant::Int(20)},
                              result, error));
        // lVal is the return code of ОткрытьПорт; 0 means the port opened.
        EXPECT_EQ(result.retVal.Value().lVal, 0) << name;
    }

    EXPECT_EQ(unregisterServer(), S_OK);
    // A second unregistration finds nothing to remove and must still return S_OK.
    EXPECT_EQ(unregisterServer(), S_OK) << "nothing left to remove is still a success";
    registry = Registry();
    EXPECT_FALSE(registry.HasKey("HKEY_CLASSES_ROOT\\AddIn.Vesokom"));
    EXPECT_FALSE(registry.HasKey("HKEY_CLASSES_ROOT\\AddIn.Vesokom.1"));
    EXPECT_FALSE(registry.HasKey(kClassKey));
    EXPECT_EQ(registry.Value("HKEY_CLASSES_ROOT\\Other.Class"), "Other") << "other classes are kept";
    EXPECT_EQ(registry.Value("HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-000000000001}"), "Other");

    CAddInHost host;
    std::string error;
    // Once unregistered, the class can no longer be found by its ProgID, and the error text names
    // the ProgID it looked for.
    EXPECT_FALSE(host.LoadRegistered(m_registry, "AddIn.Vesokom", error));
    EXPECT_NE(error.find("AddIn.Vesokom"), std::string::npos) << error;
}

// plain-file is an ordinary file, so no registry file can be created beneath it, and registration
// reports SELFREG_E_CLASS.
TEST_F(Registration, UnwritableRegistryIsReported) {
    m_addIn.driver.WriteFile("plain-file", "");
    ::setenv("VESOKOM_REGISTRY", (m_addIn.driver.Folder() + "/plain-file/classes.reg").c_str(), 1);
    EXPECT_EQ(m_addIn.Export<PFN_DllRegisterServer>("DllRegisterServer")(), SELFREG_E_CLASS);
    // A registry file that cannot be understood is left alone rather than rewritten without its lines.
    m_addIn.driver.WriteFile("config/classes.reg", "garbage\n");
    ::setenv("VESOKOM_REGISTRY", m_registry.c_str(), 1);
    EXPECT_EQ(m_addIn.Export<PFN_DllRegisterServer>("DllRegisterServer")(), SELFREG_E_CLASS);
    EXPECT_EQ(m_addIn.Export<PFN_DllUnregisterServer>("DllUnregisterServer")(), SELFREG_E_CLASS);
    // Neither failed call may rewrite the file: its bytes must be exactly the garbage that was
    // seeded.
    EXPECT_EQ(m_addIn.driver.ReadFile("config/classes.reg"), "garbage\n");
}

// Each tool run is a separate process that finds the class only through the registry file given
// with --registry.
TEST_F(Registration, TheToolRegistersFindsTheClassAndReadsAnEmulatedScale) {
    const std::string registry = "--registry " + m_registry + " ";
    EXPECT_NE(
        RunTool(registry + "--register " + m_addIn.driver.LibraryPath()).find("DllRegisterServer: S_OK"),
        std::string::npos);
    const std::string output = RunTool(registry + "--progid AddIn.Vesokom 'ОткрытьПорт COM1 9600 20' "
                                                  "'УстановитьЦену COM1 15000' 'GetWeight COM1' 'Вес' bogus");
    EXPECT_NE(output.find("Init S_OK"), std::string::npos) << output;
    EXPECT_NE(output.find("ОткрытьПорт(\"COM1\", 9600, 20) = 0"), std::string::npos) << output;
    // The price was set as 15000 and is read back as 150. The trailing blank in the searched text
    // makes sure the number ends there and is not, say, 1500.
    EXPECT_NE(output.find("out[2]=150 "), std::string::npos) << output;
    EXPECT_NE(output.find("Вес = 0"), std::string::npos) << output;
    // An unknown command is reported as an error line and does not hide the results of the earlier
    // commands.
    EXPECT_NE(output.find("error: no method or property named bogus"), std::string::npos) << output;
    EXPECT_NE(RunTool(registry + "--unregister " + m_addIn.driver.LibraryPath()).find("S_OK"),
              std::string::npos);
    // With no --progid, the tool looks up AddIn.Vesokom, which is no longer registered after the
    // unregister run.
    EXPECT_NE(RunTool(registry + "GetVersion").find("no class registered as AddIn.Vesokom"),
              std::string::npos);
}

// The tool runs in the driver's folder, and a bare file name is taken as the library in that
// folder.
TEST_F(Registration, TheToolTakesABareLibraryNameAsTheFileInItsFolder) {
    const std::string& folder = m_addIn.driver.Folder();
    const std::string registry = "--registry " + m_registry + " ";
    EXPECT_NE(RunTool(registry + "--register libVesokom.so", folder).find("DllRegisterServer: S_OK"),
              std::string::npos);
    // Registering with a bare name still stores the canonical absolute path.
    EXPECT_EQ(Registry().Value(kClassKey + "\\InprocServer32"),
              std::filesystem::canonical(m_addIn.driver.LibraryPath()).string());
    // --library loads the file directly without the registry. Only the leading part of the version
    // text is matched.
    EXPECT_NE(RunTool("--library libVesokom.so GetVersion", folder).find("GetVersion = \"3.4.1"),
              std::string::npos);
    EXPECT_NE(RunTool(registry + "--unregister libVesokom.so", folder).find("DllUnregisterServer: S_OK"),
              std::string::npos);
    EXPECT_FALSE(Registry().HasKey(kClassKey));
}

// As the header tells host programmers: registering rewrites the file, keeping every key and value of
// other classes but not the comment lines.
TEST_F(Registration, RegisteringKeepsOtherKeysButNotComments) {
    // A comment line is put ahead of the foreign keys so that the test can check it is dropped
    // when the file is rewritten.
    m_addIn.driver.WriteFile("config/classes.reg", "; written by hand\n" + kForeign);
    ASSERT_EQ(m_addIn.Export<PFN_DllRegisterServer>("DllRegisterServer")(), S_OK);
    const std::string text = m_addIn.driver.ReadFile("config/classes.reg");
    EXPECT_EQ(text.find("written by hand"), std::string::npos) << text;
    CRegistryFile registry = Registry();
    EXPECT_EQ(registry.Value("HKEY_CLASSES_ROOT\\Other.Class"), "Other");
    EXPECT_EQ(registry.Value(kClassKey + "\\ProgID"), "AddIn.Vesokom.1");
}
