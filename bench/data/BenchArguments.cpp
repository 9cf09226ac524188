/*
 * Parses a benchmark's command line against a list of options built by chained calls. Each option
 * keeps its name, whether it takes the next argument, and a callback that writes into a variable
 * the caller owns. parse walks argv once and matches each argument exactly against the names. The
 * callbacks hold references to their targets, so the targets must outlive parse.
 */
#include "BenchArguments.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

BenchArguments::BenchArguments(const char* program, const char* usage)
    : program(program)
    , usage(usage) {}

BenchArguments& BenchArguments::text(const char* option, QString& target) {
    options.push_back({option, true, [&target](const char* value) {
                           // The value is converted with the local 8-bit encoding, the one the
                           // system used for argv.
                           target = QString::fromLocal8Bit(value);
                       }});
    return *this;
}

BenchArguments& BenchArguments::number(const char* option, int& target, int minimum) {
    options.push_back({option, true, [&target, minimum](const char* value) {
                           // atoi gives 0 for text that is not a number, so "--n abc" with minimum
                           // 1 stores 1 rather than failing.
                           target = std::max(minimum, std::atoi(value));
                       }});
    return *this;
}

BenchArguments& BenchArguments::number(const char* option, long long& target, long long minimum) {
    options.push_back({option, true, [&target, minimum](const char* value) {
                           target = std::max(minimum, std::atoll(value));
                       }});
    return *this;
}

BenchArguments& BenchArguments::number(const char* option, double& target, double minimum) {
    options.push_back({option, true, [&target, minimum](const char* value) {
                           target = std::max(minimum, std::atof(value));
                       }});
    return *this;
}

BenchArguments& BenchArguments::flag(const char* option, bool& target) {
    // A flag takes no value and can only set its target to true; the callback ignores the null it
    // receives.
    options.push_back({option, false, [&target](const char*) {
                           target = true;
                       }});
    return *this;
}

std::optional<int> BenchArguments::parse(int argc, char** argv) const {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Help is handled when it is reached: an unknown argument before it is refused first, and
        // arguments after it are never read.
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            std::fputs(usage, stdout);
            return 0;
        }
        const auto option =
            std::find_if(options.begin(), options.end(), [arg](const Option& o) { return o.name == arg; });
        // An option that needs a value but comes last is refused rather than reading past argv.
        if (option == options.end() || (option->takesValue && i + 1 >= argc)) {
            std::fprintf(stderr, "%s: %s %s\n\n%s", program,
                         option == options.end() ? "unknown argument" : "no value after", arg, usage);
            return 2;
        }
        // The ++i consumes the value, so a value that starts with "--" is stored, not parsed as an
        // option.
        option->take(option->takesValue ? argv[++i] : nullptr);
    }
    return std::nullopt;
}
