/*
 * Routes a text to one of two converters by its type and hands the HTML back, either as a
 * ConversionResult or, through the convert overloads that each pass on to the next, as a new
 * zero-terminated array.
 */
#include "shopserver/convert/Convert.h"

#include <cstring>

#include "shopserver/convert/IsoArticleConverter.h"
#include "shopserver/convert/TableRecordConverter.h"

namespace kez {

ConversionResult convertArticle(std::string_view data, Convert::Type type,
                                ConversionContext& context)
{
    ConversionResult converted;
    if (type == Convert::TableRecords) {
        TableRecordConverter converter(context);
        // writeHtml runs only when parse succeeded; either failure clears the text, so result 1
        // comes with an empty one.
        if (!converter.parse(data) || !converter.writeHtml(converted.text)) {
            converted.result = 1;
            converted.text.clear();
        }
        converted.complete = converter.complete();
        return converted;
    }
    converted.text.reserve(2 * data.size());  // the HTML of an article is about twice its text
    IsoArticleConverter(context, type == Convert::BlockTree).run(data, converted.text);
    return converted;
}

std::int32_t Convert::convert(const char* text, char** out, Type type)
{
    return convert(text, text ? std::strlen(text) : 0, out, type);
}

std::int32_t Convert::convert(const char* data, std::size_t length, char** out, Type type)
{
    return convert(data, length, out, type, ConversionContext::process());
}

std::int32_t Convert::convert(const char* data, std::size_t length, char** out, Type type,
                              ConversionContext& context)
{
    // Null data gives an empty view whatever the length says, so for ISO text *out still receives
    // a one-byte array holding just the terminating zero.
    ConversionResult converted =
        convertArticle(std::string_view(data ? data : "", data ? length : 0), type, context);
    *out = new char[converted.text.size() + 1];
    std::memcpy(*out, converted.text.c_str(), converted.text.size() + 1);
    return converted.result;
}

}  // namespace kez
