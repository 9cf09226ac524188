// The label template reader on any bytes: a template it accepts writes out to a file it accepts again,
// as the same element tree, and writing that again gives the same bytes.
#include "FuzzCheck.h"

#include <labels/Fr3Reader.h>
#include <labels/Fr3Writer.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const auto report = Fr3Reader::read(bytes, &error);
    if (!report) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    // What objects the label has must be answerable for any accepted template.
    report->objects();
    report->pageLayout();

    const QByteArray written = Fr3Writer::toBytes(*report);
    const auto again = Fr3Reader::read(written, &error);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->root == report->root);
    FUZZ_CHECK(Fr3Writer::toBytes(*again) == written);
    return 0;
}
