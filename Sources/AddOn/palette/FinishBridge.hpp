#pragma once
// The finishing palette's "ACAPI" object: the guard every finishing function runs under, and
// the progress a long zone update pushes into the page.
#include <functional>

#include "GS/Ref.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "JS/Values.hpp"

class RoomBookDG;

// The body of a finishing function: the argument's text when it takes one, else empty.
using FinishBody = std::function<GS::UniString(const GS::UniString& argument)>;

// The common guard: "unavailable" while the host has the palette disabled or another call runs;
// with takesString, "argument" for no argument or a plain value that is no string; the palette
// busy while the body runs; "exception" for whatever escapes. The reply text as a page value.
GS::Ref<JS::Base> CallFinishFunction(RoomBookDG& palette, bool takesString, const FinishBody& body,
                                     const GS::Ref<JS::Base>& argument);

// The progress callback of a zone update: each call runs the page's setFinishUpdateProgress.
struct PushFinishUpdateProgress {
    RoomBookDG* palette = nullptr;
    GS::UniString progressId;

    void operator()(const GS::UniString& stage, UInt32 current, UInt32 total) const;
};

// The script one progress call runs in the page.
GS::UniString MakeFinishProgressScript(const GS::UniString& stage, UInt32 current, UInt32 total,
                                       const GS::UniString& progressId);
