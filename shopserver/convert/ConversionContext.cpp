/*
 * Holds the state of a conversion, with one instance shared by the process: a confidence that
 * lowerConfidence stops at 0, a log of limited size, and diagnostics that go to a callback if one
 * is set, else to the standard streams.
 */
#include "shopserver/convert/ConversionContext.h"

#include <algorithm>
#include <cstdio>

namespace kez {

ConversionContext& ConversionContext::process()
{
    static ConversionContext context;
    return context;
}

void ConversionContext::lowerConfidence(std::int32_t n, std::string_view message)
{
    conversionLog.confidence = std::max(0, conversionLog.confidence - n);
    appendToLog(message);
}

void ConversionContext::loseConfidence(std::string_view message)
{
    conversionLog.confidence = 0;
    appendToLog(message);
}

void ConversionContext::appendToLog(std::string_view message)
{
    // A message that doesn't fit is dropped whole, though a shorter one may still follow.
    if (conversionLog.text.size() + message.size() <= kLogLimit)
        conversionLog.text += message;
}

void ConversionContext::diagnose(DiagnosticStream stream, std::string_view text) const
{
    if (diagnostics) {
        diagnostics(stream, text);
        return;
    }
    std::FILE* file = stream == DiagnosticStream::Output ? stdout : stderr;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

}  // namespace kez
