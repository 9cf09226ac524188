#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A benchmark's command line: each option names where its value goes; --help prints the usage, and
// anything unknown or missing its value is refused with the usage.
class BenchArguments {
public:
    BenchArguments(const char* program, const char* usage);

    BenchArguments& text(const char* option, QString& target);
    // A number below `minimum` is raised to it, so that a run never divides by nothing.
    BenchArguments& number(const char* option, int& target, int minimum);
    BenchArguments& number(const char* option, long long& target, long long minimum);
    BenchArguments& number(const char* option, double& target, double minimum);
    BenchArguments& flag(const char* option, bool& target);

    // Empty when the benchmark should run; else the exit code (0 after --help, 2 after a refusal).
    std::optional<int> parse(int argc, char** argv) const;

private:
    struct Option {
        std::string name;
        bool takesValue;
        std::function<void(const char*)> take;
    };
    const char* program;
    const char* usage;
    std::vector<Option> options;
};
