// Vesokom.zip: the manifest the platform reads and the library it names.
#include "NativeFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(NativePackage, HoldsTheManifestAndTheLibraryItNames) {
    DriverCopy unpacked; // its temporary folder receives the archive's files
    std::filesystem::remove(unpacked.LibraryPath());
    const std::string command = "cd '" + unpacked.Folder() + "' && cmake -E tar xf '" VESOKOM_PACKAGE "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const std::string manifest = unpacked.ReadFile("MANIFEST.XML");
    EXPECT_EQ(manifest.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(manifest.find("<bundle xmlns=\"http://v8.1c.ru/8.2/addin/bundle\" name=\"Vesokom\">"),
              std::string::npos);
    // The architecture the library was built for (x86_64 on amd64), not a fixed one.
    EXPECT_NE(manifest.find("<component os=\"Linux\" path=\"libVesokom.so\" type=\"native\" arch=\"" +
                            std::string(VESOKOM_MANIFEST_ARCH) + "\"/>"),
              std::string::npos);
    EXPECT_EQ(ReadAll(unpacked.LibraryPath()), ReadAll(VESOKOM_LIBRARY))
        << "the package carries the built library";

    // The unpacked library is a component the Native API host attaches.
    CNativeHost host;
    std::string error;
    ASSERT_TRUE(host.Load(unpacked.LibraryPath(), error)) << error;
    ASSERT_TRUE(host.CreateObject(error)) << error;
    EXPECT_TRUE(host.Init());
    EXPECT_EQ(host.ExtensionName(), "Vesokom");
}
