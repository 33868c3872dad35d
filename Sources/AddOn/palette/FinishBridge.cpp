/*
 * Publishes the finishing functions to the page as members of one "ACAPI" object and runs them
 * under a common guard. A page call goes through the registered lambda to CallFinishFunction,
 * whose guard checks availability and argument, marks the palette busy and runs the body. The
 * body's JSON text, or an error text in its place, goes back as a string value. In the other
 * direction, the progress callback runs a script in the same browser.
 */
#include "palette/FinishBridge.hpp"

#include <utility>

#include "API/ErrorCodes.hpp"
#include "dialogs/RoomBookDG.hpp"
#include "palette/FinishFavoritesBridge.hpp"
#include "palette/FinishJson.hpp"
#include "palette/FinishProfileMethods.hpp"
#include "palette/FinishPropertiesBridge.hpp"
#include "palette/ZoneFinishFields.hpp"

namespace {

// Holds the palette's busy flag for one scope, so that the flag is cleared on a return as well as
// on an exception. It is a plain flag and no counter: a nested instance would clear it for the
// outer one too, which is why GuardedReply tests busy first.
struct FinishBusy {
    explicit FinishBusy(RoomBookDG& palette) : palette_(palette) { palette_.busy = true; }
    ~FinishBusy() { palette_.busy = false; }
    // A copy would clear the flag at its own end, while the first holder is still at work.
    FinishBusy(const FinishBusy&) = delete;
    FinishBusy& operator=(const FinishBusy&) = delete;

private:
    RoomBookDG& palette_;
};

GS::UniString GuardedReply(RoomBookDG& palette, bool takesString, const FinishBody& body,
                           const GS::Ref<JS::Base>& argument)
{
    // The argument is not looked at while the call is refused.
    if (RoomBookDG::GetDisableCount() != 0 || palette.busy) return MakeFinishErrorJson("unavailable", APIERR_GENERAL);
    try {
        // Stays empty for a function that takes no string; whatever the page passed is then
        // ignored.
        GS::UniString text;
        if (takesString) {
            // A JavaScript object or array is no plain value: the cast throws.
            const GS::Ref<JS::Value> value = GS::DynamicCast<JS::Value>(argument);
            if (value == nullptr || value->GetType() != JS::Value::STRING)
                return MakeFinishErrorJson("argument", APIERR_BADPARS);
            text = value->GetString();
        }
        // Set after the argument checks, so a refused call leaves the flag alone. When the body
        // throws, the flag is already cleared before the catch block builds its reply.
        const FinishBusy busy(palette);
        return body(text);
    } catch (...) {
        return MakeFinishErrorJson("exception", APIERR_GENERAL);
    }
}

}  // namespace

GS::Ref<JS::Base> CallFinishFunction(RoomBookDG& palette, bool takesString, const FinishBody& body,
                                     const GS::Ref<JS::Base>& argument)
{
    return GS::NewRef<JS::Value>(GuardedReply(palette, takesString, body, argument));
}

GS::UniString MakeFinishProgressScript(const GS::UniString& stage, UInt32 current, UInt32 total,
                                       const GS::UniString& progressId)
{
    // The typeof test makes the script do nothing in a page that has not defined the function.
    GS::UniString script =
        "if (typeof window.setFinishUpdateProgress === 'function') window.setFinishUpdateProgress({\"stage\":";
    // The escaped text brings its own quotes. Stage walls, 3 of 10 and id a1 give
    // {"stage":"walls","current":3,"total":10,"progressId":"a1"}.
    script += JsonEscapeFinish(stage);
    script += GS::UniString::Printf(",\"current\":%u,\"total\":%u,\"progressId\":", current, total);
    script += JsonEscapeFinish(progressId);
    script += "});";
    return script;
}

void PushFinishUpdateProgress::operator()(const GS::UniString& stage, UInt32 current, UInt32 total) const
{
    // A default-constructed callback has no palette and drops the progress.
    if (palette == nullptr) return;
    palette->browser.ExecuteJS(MakeFinishProgressScript(stage, current, total, progressId));
}

bool RoomBookDG::RegisterACAPIJavaScriptObject(RoomBookDG& palette)
{
    const GS::Ref<JS::Object> acapi = GS::NewRef<JS::Object>("ACAPI");
    // The registered functions keep this plain pointer, so the palette has to outlive them.
    RoomBookDG* const self = &palette;
    // The body is captured by value because the page calls it after this method and its locals are
    // gone.
    const auto add = [&](const GS::UniString& name, bool takesString, FinishBody body) {
        acapi->AddItem(name, GS::NewRef<JS::Function>(name, [self, takesString, body](GS::Ref<JS::Base> argument) {
                           return CallFinishFunction(*self, takesString, body, argument);
                       }));
    };
    add("GetFinishProperties", false, [](const GS::UniString&) { return BuildFinishPropertiesReply(); });
    add("GetFinishZoneInventory", false, [](const GS::UniString&) { return BuildFinishZoneInventoryReply(); });
    add("CheckFinishFavorites", false, [](const GS::UniString&) { return BuildFinishFavoritesCheckReply(); });
    add("CreateMissingFinishFavorites", true,
        [](const GS::UniString& argument) { return CreateFinishFavoritesForNames(argument); });
    add("ApplyFinishDescriptions", true,
        [](const GS::UniString& argument) { return ApplyFinishDescriptionsToProperties(argument); });
    add("GetFinishOptions", false, [](const GS::UniString&) { return BuildFinishOptionsReply(); });
    const std::pair<const char*, bool> profileMethods[] = {
        {"GetFinishProfiles", true}, {"OpenFinishProfile", true},   {"GetFinishState", false},
        {"SaveFinishType", true},    {"SaveFinishProfile", true},   {"AddFinishType", false},
        {"DeleteFinishType", true},  {"UpdateFinishZones", true},   {"UpdateAllFinishZones", false},
    };
    for (const auto& [name, takesArgument] : profileMethods) RegisterFinishProfileMethod(acapi, palette, name, takesArgument);
    // Handed over last, when the object has all its functions.
    return palette.browser.RegisterAsynchJSObject(acapi);
}
