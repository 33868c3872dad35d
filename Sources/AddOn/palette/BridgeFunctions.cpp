/*
 * Serves the small requests of the palette page: the filter presets, highlighting elements, the
 * switch for following the selection, and the fixed busy reply. The calls from the page catch
 * their exceptions or use a wrapper with fallback texts, so the page gets a value back.
 * Highlighting raises a flag shared within this file, which other code reads through
 * IsIgnoringSelectionChanges to tell the palette's own selection changes from the user's.
 */
#include "palette/BridgeFunctions.hpp"

#include <exception>

#include "API/Navigation.hpp"
#include "CommonFunction.hpp"
#include "SyncSettings.hpp"
#include "palette/PaletteJson.hpp"

namespace {

// Continues the object that MakeBusyReply opens and closes it with the last brace, so it must
// start with a member and must not be used alone.
const char* const BusyReplyTail =
    R"("ok":false,"success":false,"checked":0,"totalSelected":0,"truncated":false,"common":null,"elements":[],)"
    R"("count":0,"values":[],"source":"none","selectionCount":0,"properties":[]})";

// A plain flag and not a counter: IgnoringSelectionChanges objects must not be nested, since the
// end of the inner one would clear it for the outer one too.
bool ignoreSelectionChanges = false;

GS::Ref<JS::Base> Bool(bool value) { return GS::NewRef<JS::Value>(value); }

// Labels and queries are free text, so both are escaped; a bare quote would end the JSON string
// early. No presets give {"presets":[]}.
GS::UniString PresetsJson()
{
    SyncSettings settings;
    settings.Load(false);
    GS::UniString out = "{\"presets\":[";
    const GS::Array<FilterPreset>& presets = settings.GetFilterPresets();
    for (UIndex i = 0; i < presets.GetSize(); ++i) {
        if (i > 0) out += ",";
        out += "{\"label\":\"" + JsonEscape(presets[i].label) + "\",\"query\":\"" + JsonEscape(presets[i].query) + "\"}";
    }
    out += "]}";
    return out;
}

// Clears the flag however the highlight ends.
struct IgnoringSelectionChanges {
    IgnoringSelectionChanges() { ignoreSelectionChanges = true; }
    ~IgnoringSelectionChanges() { ignoreSelectionChanges = false; }
};

}  // namespace

GS::UniString MakeBusyReply(bool busy)
{
    return GS::UniString(busy ? R"({"status":"busy","message":"Archicad is busy; retry the request",)"
                              : R"({"status":"error","message":"Model read failed",)") +
           BusyReplyTail;
}

GS::Ref<JS::Base> GetFilterPresets()
{
    // Both fallback texts have the shape of a normal reply without presets, so the page can parse
    // each case alike.
    return ReplyOrExceptionText([] { return GS::Ref<JS::Base>(GS::NewRef<JS::Value>(PresetsJson())); },
                                R"({"presets":[]})", R"({"presets":[]})");
}

bool IsIgnoringSelectionChanges() { return ignoreSelectionChanges; }

GS::Ref<JS::Base> HighlightElements(GS::Ref<JS::Base> argument)
{
    try {
        const GS::Ref<JS::Value> value = GS::DynamicCast<JS::Value>(argument);
        if (value == nullptr) return Bool(false);
        const GS::UniString& text = value->GetString();
        // The page's JSON array is read as pairs of quotes; an unpaired last quote is ignored.
        GS::Array<API_Guid> guids;
        // In ["X","Y"] the quotes stand at 1, 3, 5 and 7. The first pair yields the one character
        // at 2, and the search goes on from 4 and finds the next opening quote at 5.
        UIndex open = text.FindFirst(u'"');
        while (open != GS::MaxUIndex) {
            const UIndex close = text.FindFirst(u'"', open + 1);
            if (close == GS::MaxUIndex) break;
            const API_Guid guid = APIGuidFromString(text.GetSubstring(open + 1, close - open - 1).ToUtf8().c_str());
            // A text that gives no GUID is skipped, and the others are still highlighted.
            if (guid != APINULLGuid) guids.Push(guid);
            open = text.FindFirst(u'"', close + 1);
        }
        if (guids.IsEmpty()) return Bool(false);
        // Has to be a named object: it keeps the flag up through both host calls until the
        // function returns.
        const IgnoringSelectionChanges ignoring;
        const GSErrCode highlighted = HighlightElementList(guids);
        // Zooming is tried even when the highlight failed; the reply is true only if both worked.
        const GSErrCode zoomed = ACAPI_View_ZoomToElements(guids);
        return Bool(highlighted == NoError && zoomed == NoError);
    } catch (...) {
        return Bool(false);
    }
}

GS::Ref<JS::Base> SetCatchSelectionChanges(bool catchChanges)
{
    try {
        SyncSettings settings;
        // Loaded before the one value is changed, so that Save does not write out a freshly
        // constructed object.
        settings.Load(true);
        settings.SetCatchSelectionChanges(catchChanges);
        settings.Save();
    } catch (...) {
        // The page's switch stays as the user set it either way.
    }
    return Bool(true);
}
