#pragma once
// The JSON texts the palette pages receive are built by hand; these keep them valid.
#include <exception>

#include "GS/Array.hpp"
#include "GS/Ref.hpp"
#include "GS/UniString.hpp"

// The text as the body of a JSON string: quote, backslash, line feed, carriage return and tab
// by their short escapes, every other code unit below 0x20 as \u00xx; the rest unchanged.
GS::UniString JsonEscape(const GS::UniString& text);
// ["a","b"]: each item escaped, no blanks.
GS::UniString JsonStringArray(const GS::Array<GS::UniString>& items);
// A page's array payload ["first","second",…] read by its first four double quotes, with no
// escape undone: the texts between the first two and between the next two. False when the
// payload holds fewer than four quotes.
bool FirstTwoQuoted(const GS::UniString& payload, GS::UniString& first, GS::UniString& second);

#include "JS/Values.hpp"

// The body's reply, or a JSON text naming the kind of exception it threw: the host library's
// own exceptions are no std::exception.
template <class Body>
GS::Ref<JS::Base> ReplyOrExceptionText(Body body, const char* standardReply, const char* otherReply)
{
    try {
        return body();
    } catch (const std::exception&) {
        return GS::NewRef<JS::Value>(standardReply);
    } catch (...) {
        return GS::NewRef<JS::Value>(otherReply);
    }
}
