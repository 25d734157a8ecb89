#pragma once
// Reading the command lines of the tools.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kez::tools {

// A decimal int32 that is the whole text.
inline bool parseNumber(std::string_view text, std::int32_t& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// A decimal number from low to high, the whole text.
inline bool parseNumber(std::string_view text, std::int32_t& value, std::int32_t low,
                        std::int32_t high)
{
    std::int32_t number = 0;
    if (!parseNumber(text, number) || number < low || number > high)
        return false;
    value = number;
    return true;
}

// Whether an argument asks for help.
inline bool isHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// Whether any argument asks for help.
inline bool wantsHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (isHelp(argv[i]))
            return true;
    return false;
}

// Whether an argument is an option (a folder or file named like one is given as "./-name").
inline bool isOption(std::string_view arg) { return arg.size() > 1 && arg.front() == '-'; }

// The usage text asked for: standard output, exit 0.
inline int printHelp(const char* usage)
{
    std::fputs(usage, stdout);
    return 0;
}

// The usage text after a wrong command line: standard error, exit 2.
inline int usageError(const char* usage)
{
    std::fputs(usage, stderr);
    return 2;
}

// The start of a tool's main(): --help anywhere prints the usage (exit 0), and a command line
// `wellFormed` turns down prints it on standard error (exit 2). The exit code when the tool ends
// there; none when it goes on.
template <class Check>
std::optional<int> checkCommandLine(int argc, char** argv, const char* usage, Check wellFormed)
{
    if (wantsHelp(argc, argv))
        return printHelp(usage);
    if (!wellFormed())
        return usageError(usage);
    return std::nullopt;
}

// A tool's failure: "program: text" on standard error, exit 1.
inline int fail(const char* program, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", program, text.c_str());
    return 1;
}

// What a windowed program says when no display can be opened and it was not asked to run
// headless.
inline void noteNoDisplay(const char* program)
{
    std::fprintf(stderr,
                 "%s: no display could be opened (DISPLAY names none, or its X server does not "
                 "answer); running headless: give --headless to ask for that, --screenshot FILE "
                 "to see the window, or run under xvfb-run\n",
                 program);
}

}  // namespace kez::tools
